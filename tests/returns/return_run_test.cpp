// The course of a return-file run that every reader shares: the result emptied, the file
// opened and counted, bad input, damaged records, the item lookup of each reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "frame/data_module.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "returns/return_fixture.h"
#include "returns/return_run.h"

namespace kb::returns::testing {
namespace {

// Many keys of two kinds, added in turns: every key stays found after the table grows, a key
// of one kind never answers for the other, and -0 is the key 0.
TEST(ReturnAnsweredItems, KeysOfEachKindStayFoundAsTheTableGrows) {
  AnsweredItems answered;
  answered.Reserve(3000);  // fewer than come: the table still grows
  for (int key = 1; key <= 5000; ++key) {
    answered.Add("D", key * 7.0);
    if (key % 3 == 0) answered.Add("C", key + 0.5);
  }
  EXPECT_TRUE(answered.Add("D", -0.0));
  EXPECT_FALSE(answered.Add("D", 7.0));  // again: no second entry, still found
  EXPECT_FALSE(answered.Add("D", 0.0));
  for (int key = 1; key <= 5000; ++key) {
    ASSERT_TRUE(answered.Contains("D", key * 7.0)) << key;
    ASSERT_FALSE(answered.Contains("D", key * 7.0 + 1)) << key;
    ASSERT_EQ(key % 3 == 0, answered.Contains("C", key + 0.5)) << key;
    ASSERT_FALSE(answered.Contains("C", key * 7.0)) << key;
  }
  EXPECT_TRUE(answered.Contains("D", 0.0));
  EXPECT_FALSE(answered.Contains("C", 0.0));
  EXPECT_FALSE(answered.Contains("A", 7.0));
}

// Keys of a dense range and keys outside it, added before and after the range is set: each is
// added once and found, whichever way it is kept; a fraction inside the range and the keys
// just past its ends are keys of the table.
TEST(ReturnAnsweredItems, KeysOfTheDenseRangeAndOfTheTableAreOneSet) {
  AnsweredItems answered;
  answered.Reserve(100);
  EXPECT_TRUE(answered.Add("D", 105.0));  // before the range: in the table
  answered.Dense(-2.0, 200);              // keys -2 to 197
  EXPECT_FALSE(answered.Add("D", 105.0));
  EXPECT_TRUE(answered.Contains("D", 105.0));
  const double keys[] = {-2.0, -0.0, 1.0, 63.0, 64.0, 197.0, 198.0, -3.0, 10.5, 1e15};
  for (const double key : keys) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(answered.Contains("D", key));
    EXPECT_TRUE(answered.Add("D", key));
    EXPECT_FALSE(answered.Add("D", key));
    EXPECT_TRUE(answered.Contains("D", key));
    EXPECT_FALSE(answered.Contains("C", key));
  }
  EXPECT_TRUE(answered.Contains("D", 0.0));  // -0 is the key 0
  EXPECT_FALSE(answered.Add("D", 0.0));
  for (const double key : {-1.0, 2.0, 62.0, 65.0, 196.0, 10.0, 11.0})
    EXPECT_FALSE(answered.Contains("D", key)) << key;
  EXPECT_TRUE(answered.Add("C", 64.0));  // a kind first met after the range was set
  EXPECT_TRUE(answered.Contains("C", 64.0));
  EXPECT_FALSE(answered.Contains("C", 63.0));
}

TEST(ReturnRecord, PositionsCountCharactersAndShortLinesReadEmpty) {
  const Record r("001AÉ3  x  ");
  struct Case {
    int pos, len;
    const char* raw;
    const char* field;
  };
  const Case cases[] = {
      {1, 3, "001", "001"}, {4, 2, "AÉ", "AÉ"}, {6, 1, "3", "3"}, {5, 3, "É3 ", "É3"},
      {7, 5, "  x  ", "x"}, {8, 2, " x", "x"},  {7, 1, " ", ""},   {10, 5, "  ", ""},
      {12, 3, "", ""},      {231, 2, "", ""},   {1, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.len));
    EXPECT_EQ(c.raw, r.Raw(c.pos, c.len));
    EXPECT_EQ(c.field, r.Field(c.pos, c.len));
  }
  EXPECT_EQ("", Record("").Field(1, 3));
}

// One record reading line after line (its room kept from one to the next): every piece is the
// characters a cut of the line's text gives, whatever characters of two and three bytes fall
// across its words, after a longer line and after a plain one.
TEST(ReturnRecord, EachLineReadIntoOneRecordCountsItsOwnCharacters) {
  const std::vector<std::string> lines = {
      "12345678É€ção ABCDEFGHéü 3€€€€€€€€x",
      "1234567É",
      "ÉÉÉÉÉÉÉÉÉÉÉ",
      "plain ascii line of some length, no accents",
      "€1234567890123456",
      "",
      "a€",
  };
  Record r;
  for (const std::string& line : lines) {
    std::string text = line;
    r.Exchange(text);
    const int length = static_cast<int>(kb::Utf8Length(line));
    ASSERT_EQ(static_cast<size_t>(length), r.Length()) << line;
    for (int pos = 1; pos <= length + 1; ++pos)
      for (int len = 0; len <= length + 1 - pos + 1; ++len)
        ASSERT_EQ(kb::Utf8Copy(line, pos, len), r.Raw(pos, len)) << line << " " << pos << "," << len;
  }
}

// The files of ProcessarRetornoCNAB240 are a bank's that has no reader of its own (756) unless a
// case names another.
class ReturnRunTest : public ReturnReaderTest {
 protected:
  static std::string Header(const char* bank = "756") {
    return Line({{1, bank}, {4, "0000"}, {8, "0"}, {143, "2"}});
  }
  static std::string Batch(const char* bank = "756") {
    return Line({{1, bank}, {4, "0001"}, {8, "1"}, {12, "01"}});
  }
  static std::string Trailer(const char* bank = "756") {
    return Line({{1, bank}, {4, "0001"}, {8, "5"}});
  }
  static std::string FileTrailer(const char* bank = "756") {
    return Line({{1, bank}, {4, "9999"}, {8, "9"}});
  }
  // A segment A of item `reference`, paid, with its amount and date fields overridable.
  static std::string SegmentA(const char* reference, const char* amount = "000000000000100",
                              const char* date = "15082025", const char* bank = "756",
                              const char* favorecido = "") {
    return Line({{1, bank}, {4, "0001"}, {8, "3"}, {14, "A"}, {21, "001"}, {44, favorecido},
                 {74, reference}, {94, date}, {120, amount}, {155, date}, {163, amount}, Codes({"00"})});
  }
};

TEST_F(ReturnRunTest, SecondRunOnTheSameFormKeepsOnlyItsOwnRows) {
  Read(&ProcessarRetornoCNAB240, WriteFile({Header(), Batch(), SegmentA("101"),
                                            SegmentA("102"), Trailer(), FileTrailer()}));
  ASSERT_EQ(2u, Rows().size());
  Read(&ProcessarRetornoCNAB240,
       WriteFile({Header(), Batch(), SegmentA("103"), Trailer(), FileTrailer()}, "2.ret"));
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("103", rows[0].numero_pagamento);
  EXPECT_EQ("1", rows[0].id);
  EXPECT_EQ(2, form().repaint_count);
}

TEST_F(ReturnRunTest, MissingFileRaisesAfterTheResultIsEmptied) {
  Read(&ProcessarRetornoBrasil, Fixture("cnab240.ret"));
  ASSERT_FALSE(Rows().empty());
  EXPECT_THROW(Read(&ProcessarRetornoCNAB240, Fixture("no-such-file.ret")), EInOutError);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(form().b_processa->Enabled);
}

// A file in which the reader finds no payment record of its layout is refused before any row,
// naming the file and what it lacks: an empty file, a file of headers and trailers alone, a
// collection return, another layout's file whose header names no bank. So is a file that the
// reader of any bank leaves to the reader of the file's own bank, naming that reader. The result
// stays empty and b_processa disabled, whatever the run before left.
TEST_F(ReturnRunTest, AFileWithNoRecordOfTheReadersLayoutIsRefusedNamingIt) {
  // The fixture's lines but its payment records: a CNAB 240 file's details, the lines between
  // the header and the last line of the others.
  auto bare = [](const char* fixture, const char* bank = nullptr) {
    std::vector<std::string> lines = ReadAllLines(Fixture(fixture));
    if (bank) lines[0].replace(0, 3, bank);
    std::vector<std::string> kept;
    const bool cnab240 = lines[0].size() == 240;
    for (size_t i = 0; i < lines.size(); ++i)
      if (cnab240 ? lines[i][7] != '3' : (i == 0 || i + 1 == lines.size())) kept.push_back(lines[i]);
    return kept;
  };
  auto with = [](std::vector<std::string> lines, int pos, const std::string& text) {
    lines[0].replace(static_cast<size_t>(pos - 1), text.size(), text);
    return lines;
  };
  const std::string none = " não traz nenhum registro de pagamento do leiaute ";
  const std::string nothing_read = "! Nenhum registro foi lido.";
  const std::string ajon = none + "CNAB 240 (segmentos A, J, O ou N)" + nothing_read;
  struct Case {
    const char* what;
    Reader reader;
    std::vector<std::string> lines;
    std::string why;  // the warning after "Atenção! O arquivo de retorno PATH"; "" for another
    std::string warning = {};  // a warning that does not name the file
  };
  const std::vector<Case> cases = {
      {"generic, headers alone", &ProcessarRetornoCNAB240, bare("cnab240.ret", "756"), ajon},
      {"Banco do Brasil, headers alone", &ProcessarRetornoBrasil, bare("cnab240.ret"), ajon},
      {"Bradesco, headers alone", &ProcessarRetornoBradescoCNAB240, bare("cnab240.ret", "237"), ajon},
      {"Banco Real, headers alone", &ProcessarRetornoREAL, bare("real.ret"), ajon},
      {"Itaú, headers alone", &ProcessarRetornoItau, bare("itau.ret"), ajon},
      {"Santander, headers alone", &ProcessarRetornoSantander, bare("santander.ret"),
       none + "CNAB 240 (segmentos A, I, J, O ou N)" + nothing_read},
      {"HSBC, headers alone", &ProcessarRetornoHSBC, bare("hsbc.ret"),
       none + "CNAB 240 (segmentos A ou J)" + nothing_read},
      {"Pag-For, header and trailer", &ProcessarRetornoBradesco, bare("pagfor.ret"),
       none + "Pag-For (tipo 1, com a modalidade de pagamento nas posições 264-265)" + nothing_read},
      {"Safra, header and trailer", &ProcessarRetornoSafra, bare("safra.ret"),
       none + "Safra (tipo 1, com o tipo C, L, K ou A na posição 108)" + nothing_read},
      {"Unibanco, header and trailer", &ProcessarRetornoUnibanco, bare("unibanco.ret"),
       none + "Unibanco (tipos 1 e 2, com o valor do pagamento)" + nothing_read},
      // A collection return (segments T, U and Y) of a bank the generic reader reads.
      {"generic, a collection return", &ProcessarRetornoCNAB240,
       ReadAllLines(std::string(KB_GOLDEN_DIR) + "/cobranca/retorno_104_cnab240.ret"), ajon},
      // Another layout's file whose header names no bank where the reader's layout names it.
      {"Pag-For, Unibanco's return", &ProcessarRetornoBradesco,
       ReadAllLines(Fixture("unibanco.ret")),
       none + "Pag-For (tipo 1, com a modalidade de pagamento nas posições 264-265)" + nothing_read},
      {"Safra, Unibanco's return without its bank", &ProcessarRetornoSafra,
       with(ReadAllLines(Fixture("unibanco.ret")), 67, "           "),
       none + "Safra (tipo 1, com o tipo C, L, K ou A na posição 108)" + nothing_read},
      {"Unibanco, Safra's return without its bank", &ProcessarRetornoUnibanco,
       with(ReadAllLines(Fixture("safra.ret")), 47, std::string(30, ' ')),
       none + "Unibanco (tipos 1 e 2, com o valor do pagamento)" + nothing_read},
      // The generic reader leaves a bank's file to the bank's own reader.
      {"generic, Itaú's return", &ProcessarRetornoCNAB240, ReadAllLines(Fixture("itau.ret")), "",
       "Atenção! Este arquivo de retorno é do banco 341, que tem o seu próprio retorno "
       "(ex_processar_retorno_itau)! Nenhum registro foi lido."},
      {"generic, HSBC's return", &ProcessarRetornoCNAB240, ReadAllLines(Fixture("hsbc.ret")), "",
       "Atenção! Este arquivo de retorno é do banco 399, que tem o seu próprio retorno "
       "(ex_processar_retorno_hsbc)! Nenhum registro foi lido."},
      {"generic, Banco do Brasil's return", &ProcessarRetornoCNAB240,
       ReadAllLines(Fixture("cnab240.ret")), "",
       "Atenção! Este arquivo de retorno é do banco 001, que tem o seu próprio retorno "
       "(ex_processar_retorno_brasil)! Nenhum registro foi lido."},
  };
  std::vector<Case> all = cases;
  for (const Reader reader : {&ProcessarRetornoCNAB240, &ProcessarRetornoBrasil,
                              &ProcessarRetornoBradescoCNAB240, &ProcessarRetornoREAL,
                              &ProcessarRetornoItau, &ProcessarRetornoSantander,
                              &ProcessarRetornoHSBC, &ProcessarRetornoBradesco,
                              &ProcessarRetornoSafra, &ProcessarRetornoUnibanco})
    all.push_back({"an empty file", reader, {}, " está vazio" + nothing_read});
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFile(c.lines);
    ui.ExpectMessage(ui::MsgDlgType::Warning,
                     c.why.empty() ? c.warning : "Atenção! O arquivo de retorno " + path + c.why);
    form().b_processa->Enabled = true;
    EXPECT_THROW(Read(c.reader, path), EAbort);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(form().b_processa->Enabled);
  }
}

// A file of the reader's layout whose every record answers nothing is read: no row, no
// warning, and the end rule of an empty result.
TEST_F(ReturnRunTest, AFileWhoseRecordsAllAnswerNothingIsRead) {
  Script("DELETE FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO");
  const std::pair<const char*, Reader> cases[] = {
      {"real.ret", &ProcessarRetornoREAL},         {"itau.ret", &ProcessarRetornoItau},
      {"santander.ret", &ProcessarRetornoSantander}, {"unibanco.ret", &ProcessarRetornoUnibanco},
      {"cnab240.ret", &ProcessarRetornoBrasil},
  };
  for (const auto& [fixture, reader] : cases) {
    SCOPED_TRACE(fixture);
    EXPECT_NO_THROW(Read(reader, Fixture(fixture)));
    EXPECT_TRUE(Rows().empty());
  }
}

TEST_F(ReturnRunTest, FileOfAnotherLayoutIsRefused) {
  const std::vector<std::string> first_lines = {
      "02RETORNO01PAGAMENTO      12345678000195",          // a 400-position file
      Line({{1, "001"}, {4, "0001"}, {8, "1"}, {12, "01"}}),  // no file header
      "",
      "Arquivo de texto qualquer",
  };
  for (const std::string& first : first_lines) {
    SCOPED_TRACE(first);
    ui.ExpectMessage(ui::MsgDlgType::Warning,
                     "Atenção! O arquivo não é um arquivo de retorno no leiaute CNAB 240!");
    EXPECT_THROW(Read(&ProcessarRetornoItau,
                      WriteFile({first, SegmentA("101", "000000000000100", "15082025", "341"),
                                 Trailer(), FileTrailer()})),
                 EAbort);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(form().b_processa->Enabled);
  }
}

TEST_F(ReturnRunTest, InputWithoutLineEndsIsNoReturnFileAndFillsNoMemory) {
  // One line of 100 MB, and a sound header followed by a line past the limit: each is refused
  // with the reader's message, read no further than the limit.
  const std::string huge = WriteFile({std::string(100 * 1024 * 1024, '0')}, "huge.ret");
  const std::string late = WriteFile({Header("341"), Batch("341"), std::string(70000, '3'),
                                      Trailer("341"), FileTrailer("341")},
                                     "late.ret");
  // A device that never ends (nor waits, as a FIFO without a writer would) is no plain file:
  // refused before anything is read.
  EXPECT_THROW(Read(&ProcessarRetornoItau, "/dev/urandom"), EInOutError);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(form().b_processa->Enabled);
  for (const std::string& path : {huge, late}) {
    SCOPED_TRACE(path);
    ui.ExpectMessage(ui::MsgDlgType::Warning,
                     "Atenção! O arquivo não é um arquivo de retorno no leiaute CNAB 240!");
    EXPECT_THROW(Read(&ProcessarRetornoItau, path), EAbort);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(form().b_processa->Enabled);
  }
}

// A record that answers an item but cannot be read gives no row; the records after it are
// still read, and the user is told which lines were left out and why.
TEST_F(ReturnRunTest, DamagedRecordsAreSkippedAndReported) {
  const std::string path = WriteFile({
      Header("341"), Batch("341"),
      SegmentA("101", "000000000000100", "15082025", "341"),
      SegmentA("102", "000000000000100", "15082025", "341").substr(0, 100),  // cut short
      SegmentA("103", "0000000000001X0", "15082025", "341"),
      SegmentA("104", "000000000000100", "31022025", "341"),
      SegmentA("106", "000000000000100", "        ", "341"),
      SegmentA("107", "000000000000100", "15082025", "341"),
      Trailer("341"), FileTrailer("341"),
  });
  ui.ExpectMessage(
      ui::MsgDlgType::Warning,
      "Atenção! 4 registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora do "
      "resultado:\n"
      "Linha 4: segmento A, referência 102: VALOR_DOCUMENTO: '' não é um valor válido\n"
      "Linha 5: segmento A, referência 103: VALOR_DOCUMENTO: '0000000000001X0' não é um valor "
      "válido\n"
      "Linha 6: segmento A, referência 104: DATA_PAGAMENTO: '31022025' não é uma data válida\n"
      "Linha 7: segmento A, referência 106: DATA_PAGAMENTO: '' não é uma data válida");
  Read(&ProcessarRetornoItau, path);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("101", rows[0].numero_pagamento);
  EXPECT_EQ("1", rows[0].id);
  EXPECT_EQ("107", rows[1].numero_pagamento);
  EXPECT_EQ("6", rows[1].id);
  EXPECT_TRUE(form().b_processa->Enabled);
  EXPECT_EQ(1, form().Q_Retorno->RecNo());
  // The host learns how many lines were left out, so that its caller can tell (an exit code).
  EXPECT_EQ(4, form().linhas_fora_do_resultado);
}

// A NUL byte is damage, not text: none of the line's fields reach the result rows; the line
// is named among those left out, wherever the byte stands (the line is looked at sixteen bytes
// at a time, then eight, its last bytes one by one) and whatever else the line holds.
TEST_F(ReturnRunTest, ALineWithNulBytesIsLeftOutAndNamed) {
  const std::string line = SegmentA("102", "000000000000100", "15082025", "341");
  auto with_nul = [](std::string text, size_t at) {
    text[at] = '\0';
    return text;
  };
  std::string accented = line;
  accented.replace(44, 1, "É");  // a byte past ASCII in the file
  const std::pair<const char*, std::string> cases[] = {
      {"first byte", with_nul(line, 0)},
      {"inside a word", with_nul(line, 50)},
      {"last byte", with_nul(line, line.size() - 1)},
      {"among the last bytes of a shorter line", with_nul(line.substr(0, 237), 236)},
      {"in the eight bytes after the last sixteen", with_nul(line.substr(0, 237), 228)},
      {"beside an accented letter", with_nul(accented, 60)},
  };
  for (const auto& [what, damaged] : cases) {
    SCOPED_TRACE(what);
    const std::string path = WriteFile({Header("341"), Batch("341"),
                                        SegmentA("101", "000000000000100", "15082025", "341"),
                                        damaged, Trailer("341"), FileTrailer("341")});
    ui.ExpectMessage(ui::MsgDlgType::Warning,
                     "Atenção! 1 registro(s) do arquivo de retorno não puderam ser lidos e ficaram "
                     "fora do resultado:\n"
                     "Linha 4: o registro contém bytes nulos (0x00) e não pode ser lido");
    Read(&ProcessarRetornoItau, path);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("101", rows[0].numero_pagamento);
  }
}

// A line left out as damaged never moves the rows after it, in any reader: a NUL byte in a line
// the reader passes over (a segment B, a J-52 it does not look up, a trailer) or in a record
// that answers no item (an item not in the database, one already answered, a sub-kind of no
// item) leaves every row as the whole file gives it, the later rows' IDs included.
TEST_F(ReturnRunTest, ALineLeftOutNeverMovesTheRowsAfterIt) {
  struct Case {
    const char* fixture;
    Reader reader;
    const char* bank;            // the file header's bank, put in place of the fixture's
    std::vector<size_t> lines;   // 1-based: each damaged in a run of its own
  };
  const Case cases[] = {
      // cnab240.ret: 5 segment B, 6 item 999, 11 a J-52 with a blank movement, 13 a J-52 with
      // movement "0" (looked up by the generic reader, passed over by Bradesco's).
      {"cnab240.ret", &ProcessarRetornoCNAB240, "756", {5, 6, 11, 13}},
      {"cnab240.ret", &ProcessarRetornoBrasil, nullptr, {5, 6, 11, 13}},
      {"cnab240.ret", &ProcessarRetornoBradescoCNAB240, "237", {5, 6, 11, 13}},
      // real.ret: 6 segment B, 8 item 999, 13 a J-52 (looked up with its blank reference).
      {"real.ret", &ProcessarRetornoREAL, nullptr, {6, 8, 13}},
      // itau.ret: 5 segment B, 7 item 999, 11 a J-52 (looked up), 13 segment Z.
      {"itau.ret", &ProcessarRetornoItau, nullptr, {5, 7, 11, 13}},
      // santander.ret: 5 segment B, 7 item 999, 14 a J-52 (passed over).
      {"santander.ret", &ProcessarRetornoSantander, nullptr, {5, 7, 14}},
      // hsbc.ret: 4 and 6 segments B, 8 item 999, 9 item 105 (answered).
      {"hsbc.ret", &ProcessarRetornoHSBC, nullptr, {4, 6, 8, 9}},
      // pagfor.ret: 5 item 999, 8 a tracking code of no modality.
      {"pagfor.ret", &ProcessarRetornoBradesco, nullptr, {5, 8}},
      // safra.ret: 5 a kind "K" line with occurrence "11" (not looked up), 8 reference 0.
      {"safra.ret", &ProcessarRetornoSafra, nullptr, {5, 8}},
      // unibanco.ret: 6 sub-kind 5, 12 item 105 (answered), 13 the trailer.
      {"unibanco.ret", &ProcessarRetornoUnibanco, nullptr, {6, 12, 13}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = ReadAllLines(Fixture(c.fixture));
    if (c.bank) lines[0].replace(0, 3, c.bank);
    Read(c.reader, WriteFile(lines, "inteiro.ret"));
    const std::vector<Row> whole = Rows();
    ASSERT_GT(whole.size(), 3u) << c.fixture;
    for (const size_t line : c.lines) {
      SCOPED_TRACE(std::string(c.fixture) + " line " + std::to_string(line));
      std::vector<std::string> damaged = lines;
      damaged[line - 1][20] = '\0';
      ui.ExpectMessage(ui::MsgDlgType::Warning,
                       "Atenção! 1 registro(s) do arquivo de retorno não puderam ser lidos e "
                       "ficaram fora do resultado:\nLinha " + std::to_string(line) +
                           ": o registro contém bytes nulos (0x00) e não pode ser lido");
      Read(c.reader, WriteFile(damaged));
      EXPECT_EQ(whole, Rows());
    }
  }
}

// A byte past ASCII is a letter of Windows-1252 wherever it stands in the line (in its blocks
// of sixteen bytes, in the eight after them, among its last bytes): the line is decoded, and the
// occurrence code holding it comes out as that letter.
TEST_F(ReturnRunTest, AnAccentedLetterIsDecodedWhereverItStandsInTheLine) {
  const std::string line = SegmentA("101", "000000000000100", "15082025", "341");
  struct Case {
    size_t length;  // of the line, in characters
    size_t at;      // 0-based place of the letter
    std::string ir1, ir3;
  };
  const Case cases[] = {
      {240, 235, "00", "É"},   // the last block of sixteen
      {239, 230, "É0", ""},    // the eight bytes after the blocks
      {239, 235, "00", "É"},   // the last bytes, one by one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.at));
    std::string accented = line.substr(0, c.length);
    accented.replace(c.at, 1, "É");
    Read(&ProcessarRetornoItau, WriteFile({Header("341"), Batch("341"), accented, Trailer("341"),
                                           FileTrailer("341")}));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(c.ir1, rows[0].ir1);
    EXPECT_EQ(c.ir3, rows[0].ir3);
  }
}

// A field of the host's result that no reader fills (one of the host's own, after the reader's
// columns) stays null in every row, and the reader's columns come out as ever.
TEST_F(ReturnRunTest, AFieldOfTheHostsOwnStaysNullInEveryRow) {
  db::Query& q = *form().Q_Retorno;
  q.Close();
  const size_t last = q.SQL.Count() - 1;  // "  from dual"
  q.SQL[last - 1] += ",";
  q.SQL.Insert(last, "       'x' OBSERVACAO");
  q.DefineField("OBSERVACAO", db::FieldType::String, 10);
  Read(&ProcessarRetornoItau,
       WriteFile({Header("341"), Batch("341"), SegmentA("101", "000000000000100", "15082025", "341"),
                  SegmentA("102", "000000000000250", "15082025", "341"), Trailer("341"),
                  FileTrailer("341")}));
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("101", rows[0].numero_pagamento);
  EXPECT_EQ("2,5", rows[1].valor_documento);
  for (q.First(); !q.Eof(); q.Next()) EXPECT_TRUE(q.FieldByName("OBSERVACAO").IsNull());
}

TEST_F(ReturnRunTest, UnreadableRecordOfAnUnknownItemIsNoConcern) {
  // Nothing is converted for a record that answers no item of ours.
  Read(&ProcessarRetornoCNAB240,
       WriteFile({Header(), Batch(), SegmentA("999", "XXXXXXXXXXXXXXX", "99999999"), Trailer(),
                  FileTrailer()}));
  EXPECT_TRUE(Rows().empty());
}

// The record counts as not found, as when no item answers, but the user hears of it.
TEST_F(ReturnRunTest, LookupThatFailsInTheDatabaseIsReported) {
  Script("DROP TABLE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO");
  ui.ExpectMessageContaining(ui::MsgDlgType::Warning,
                             "Linha 3: erro ao localizar o item: ");
  Read(&ProcessarRetornoCNAB240,
       WriteFile({Header(), Batch(), SegmentA("101"), Trailer(), FileTrailer()}));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(form().b_processa->Enabled);
}

// A return answers for its own payments alone: a line whose item is not of a sent payment of
// the bank and account that the file's header names answers nothing (no row; the later rows
// keep their IDs), in every reader. Where the layout's header names no account (Pag-For), or
// only the agency (Safra), the bank and the agency it names are matched.
TEST_F(ReturnRunTest, AReturnAnswersOnlyForSentPaymentsOfItsBankAndAccount) {
  struct Reader_ {
    const char* fixture;
    Reader reader;
    const char* bank;    // the file header's bank in place of the fixture's, when given
    int bank_of_file;    // the bank the file is of
    Pos agencia, conta;  // where its header names the company's account
  };
  const Reader_ readers[] = {
      {"cnab240.ret", &ProcessarRetornoCNAB240, "756", 756, {53, 5}, {59, 12}},
      {"cnab240.ret", &ProcessarRetornoBrasil, nullptr, 1, {53, 5}, {59, 12}},
      {"cnab240.ret", &ProcessarRetornoBradescoCNAB240, "237", 237, {53, 5}, {59, 12}},
      {"real.ret", &ProcessarRetornoREAL, nullptr, 356, {53, 5}, {59, 12}},
      {"itau.ret", &ProcessarRetornoItau, nullptr, 341, {53, 5}, {59, 12}},
      {"santander.ret", &ProcessarRetornoSantander, nullptr, 33, {53, 5}, {59, 12}},
      {"hsbc.ret", &ProcessarRetornoHSBC, nullptr, 399, {53, 5}, {59, 12}},
      {"pagfor.ret", &ProcessarRetornoBradesco, nullptr, 237, {}, {}},
      {"safra.ret", &ProcessarRetornoSafra, nullptr, 422, {38, 7}, {}},
      {"unibanco.ret", &ProcessarRetornoUnibanco, nullptr, 409, {26, 4}, {30, 6}},
  };
  // Payment 2: sent from account 2, at another bank.
  Script("INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) "
         "VALUES (2, 999, '0019');"
         "INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, "
         "NUMERO_CONTA) VALUES (2, 2, '12345');"
         "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (2, '2025-08-15 00:00:00', 2, 'E');");
  auto item = [](const Row& r) { return r.numero_pagamento == "0" ? 0.0 : StrToFloat(r.numero_pagamento); };
  for (const Reader_& r : readers) {
    std::vector<std::string> lines = ReadAllLines(Fixture(r.fixture));
    if (r.bank) lines[0].replace(0, 3, r.bank);
    auto named = [&](const char* agencia, const char* conta) {
      std::vector<std::string> l = lines;
      if (r.agencia.len) l[0].replace(r.agencia.at - 1, r.agencia.len, PadLeft(agencia, r.agencia.len, U'0'));
      if (r.conta.len) l[0].replace(r.conta.at - 1, r.conta.len, PadLeft(conta, r.conta.len, U'0'));
      return l;
    };
    // Payment 1, the fixture's items', sent from account 1 at the file's bank, agency 0019,
    // account 12345.
    auto sent = [&](const char* situacao, int bank) {
      PaymentAccount(bank, "0019", "12345");
      Script(std::string("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = '") + situacao +
             "' WHERE SEQUENCIAL_PAGAMENTO = 1;"
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = 1");
    };
    sent("E", r.bank_of_file);
    Read(r.reader, WriteFile(named("19", "12345"), "proprio.ret"));
    const std::vector<Row> own = Rows();
    ASSERT_GT(own.size(), 2u) << r.fixture;
    std::vector<Row> without_101;  // the rows but item 101's, each with its own ID
    for (const Row& row : own)
      if (item(row) != 101) without_101.push_back(row);
    ASSERT_LT(without_101.size(), own.size()) << r.fixture;
    // A tracked title's row (Pag-For's payment form "30") stays, naming no item: the bank
    // tracked it itself. (The generic reader's reference that is no number looks up item 0.)
    std::vector<Row> none_of_ours;
    for (const Row& row : own)
      if (r.reader == &ProcessarRetornoBradesco && item(row) == 0) none_of_ours.push_back(row);
    struct Case {
      const char* what;
      const char* situacao;
      int bank;
      std::vector<std::string> file;
      const char* moved_to;  // the payment item 101 is moved to, if any
      const std::vector<Row>& want;
    };
    const std::string other_bank = r.bank_of_file == 341 ? "237" : "341";
    const Case cases[] = {
        {"sent, named with the header's zeros", "E", r.bank_of_file, named("19", "12345"), nullptr, own},
        {"sent, the header naming no account", "E", r.bank_of_file, named("", ""), nullptr, own},
        {"not sent", "A", r.bank_of_file, named("19", "12345"), nullptr, none_of_ours},
        {"sent from another bank", "E", r.bank_of_file == 341 ? 237 : 341, named("19", "12345"),
         nullptr, none_of_ours},
        {"item 101 moved since to a payment not sent", "E", r.bank_of_file, named("19", "12345"),
         "3", without_101},
        {"item 101 moved since to a payment of another account", "E", r.bank_of_file,
         named("19", "12345"), "2", without_101},
    };
    Script("INSERT OR REPLACE INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, "
           "DATA_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (3, '2025-08-15 00:00:00', 1, 'A')");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.fixture) + ": " + c.what);
      sent(c.situacao, c.bank);
      if (c.moved_to)
        Script(std::string("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = ") +
               c.moved_to + " WHERE SEQUENCIAL_ITEM_PAGAMENTO = 101");
      Read(r.reader, WriteFile(c.file));
      EXPECT_EQ(c.want, Rows());
    }
    // A header naming another agency or account than the payment's is another account's file.
    if (r.agencia.len) {
      sent("E", r.bank_of_file);
      for (const auto& [agencia, conta] : {std::pair{"20", "12345"}, std::pair{"19", "54321"}}) {
        if (!r.conta.len && std::string(conta) != "12345") continue;
        SCOPED_TRACE(std::string(r.fixture) + ": another account, " + agencia + " " + conta);
        Read(r.reader, WriteFile(named(agencia, conta)));
        EXPECT_EQ(none_of_ours, Rows());
      }
    }
  }
}

// A file of many items close together has them looked up ahead with one statement over their
// range: its rows are those the lookup of each item gives (files too short to look ahead), an
// item missing, one already returned, one answered twice and items of a payment not sent
// included. Favored names with accents before the reference leave its place where it is.
TEST_F(ReturnRunTest, ManyItemsLookedUpAheadGiveTheRowsOfTheirOwnLookups) {
  Script("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (2, '2025-08-15 00:00:00', 1, 'A');"
         "WITH RECURSIVE N(I) AS (SELECT 1000 UNION ALL SELECT I + 1 FROM N WHERE I < 1399) "
         "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
         "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) SELECT I, "
         "CASE WHEN I % 50 = 0 THEN 2 ELSE 1 END, 600000 + I, "
         "CASE WHEN I % 3 = 0 THEN NULL ELSE 800000 + I END, CASE I WHEN 1007 THEN 'O' WHEN 1008 THEN 'P' END "
         "FROM N WHERE I <> 1005");
  std::vector<std::string> details;
  for (int item = 1000; item <= 1399; ++item)
    details.push_back(SegmentA(std::to_string(item).c_str(), "000000000000100", "15082025", "001",
                               item % 2 ? "JOÃO Nº 1 — CONCEIÇÃO" : "MARIA ª"));
  details.push_back(details[10]);  // item 1010 again: answered once
  auto file = [&](size_t first, size_t last, const std::string& name) {
    std::vector<std::string> lines = {Header(), Batch()};
    lines.insert(lines.end(), details.begin() + static_cast<std::ptrdiff_t>(first),
                 details.begin() + static_cast<std::ptrdiff_t>(last));
    lines.push_back(Trailer());
    lines.push_back(FileTrailer());
    return WriteFile(lines, name);
  };
  auto lookups = [] {
    int n = 0;
    for (const db::TraceEntry& e : frame::Data_Base().Trace())
      n += e.sql.find("item_pagamento_eletronico") != std::string::npos;
    return n;
  };
  auto without_ids = [](std::vector<Row> rows) {
    for (Row& r : rows) r.id.clear();  // the detail's place in its own file
    return rows;
  };
  frame::Data_Base().EnableTrace(true);
  Read(&ProcessarRetornoCNAB240, file(0, details.size(), "todos.ret"));
  EXPECT_EQ(1, lookups());
  const std::vector<Row> ahead = without_ids(Rows());
  ASSERT_EQ(390u, ahead.size());
  std::vector<Row> alone;
  for (size_t first = 0; first < details.size(); first += 100) {
    frame::Data_Base().ClearTrace();
    const size_t last = std::min(details.size(), first + 100);
    Read(&ProcessarRetornoCNAB240, file(first, last, "parte" + std::to_string(first) + ".ret"));
    EXPECT_EQ(static_cast<int>(last - first), lookups());
    for (const Row& r : without_ids(Rows()))
      if (std::find(alone.begin(), alone.end(), r) == alone.end()) alone.push_back(r);
  }
  EXPECT_EQ(alone, ahead);
}

TEST_F(ReturnRunTest, EachReaderLooksItemsUpWithItsOwnStatement) {
  struct Case {
    Reader reader;
    const char* bank;
    const char* statement_part;
  };
  const Case cases[] = {
      {&ProcessarRetornoCNAB240, "756", "Select /*PRG #8027*/ rownum, sequencial_titulo_pagar"},
      {&ProcessarRetornoBrasil, "001", "Select /*PRG #8027*/ rownum"},
      {&ProcessarRetornoBradescoCNAB240, "237", "Select /*PRG #8027*/ rownum"},
      {&ProcessarRetornoREAL, "356", "Select /*PRG #7967*/ rownum"},
      {&ProcessarRetornoItau, "341", "Select /*PRG# 7327*/ rownum"},
      {&ProcessarRetornoSantander, "033",
       "select rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade "},
  };
  frame::Data_Base().EnableTrace(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement_part);
    frame::Data_Base().ClearTrace();
    Read(c.reader, WriteFile({Header(c.bank), Batch(c.bank),
                              SegmentA("101", "000000000000100", "15082025", c.bank),
                              Trailer(c.bank), FileTrailer(c.bank)}));
    ASSERT_EQ(1u, Rows().size());
    int lookups = 0;
    for (const db::TraceEntry& e : frame::Data_Base().Trace()) {
      if (e.sql.find("item_pagamento_eletronico") == std::string::npos) continue;
      ++lookups;
      EXPECT_NE(std::string::npos, e.sql.find(c.statement_part)) << e.sql;
      EXPECT_NE(std::string::npos, e.sql.find("(retorno <> 'O' or retorno is null)")) << e.sql;
    }
    EXPECT_EQ(1, lookups);
  }
}

}  // namespace
}  // namespace kb::returns::testing
