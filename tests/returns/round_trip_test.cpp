// Differential tests: a remittance file, answered the way the bank answers it, read back by the
// bank's return reader, finds every item it carries: the Itaú file written for the demo payment,
// the Bradesco and generic CNAB 240 golden files read by the Bradesco and generic readers, and
// the Banco do Brasil, Banco Real, Santander, HSBC and Unibanco golden files read by theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

#include "frame/data_module.h"
#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "remittance/remittance.h"
#include "returns/return_run.h"
#include "returns/returns.h"
#include "support/db_fixture.h"
#include "support/golden.h"
#include "support/test_ui.h"

namespace kb::returns {
namespace {

// Writes text over a line from a position on; positions count characters.
void Put(std::string& line, int pos, const std::string& text) {
  std::u32string chars = ToU32(line);
  chars.replace(pos - 1, text.size(), ToU32(text));
  line = FromU32(chars);
}

// A golden file's lines.
std::vector<std::string> GoldenLines(const char* golden) {
  return SplitLines(DecodeCp1252(kb::testing::ReadGolden(golden)));
}

// The bank's answer to a remittance: the file header marked as a return (143), each record
// that carries an item's reference given the item's occurrence codes, and each segment A its
// effective date and amount (155 and 163), as the bank fills them in.
std::vector<std::string> AsReturn(std::vector<std::string> lines,
                                  const std::map<std::string, std::string>& codes) {
  Put(lines.at(0), 143, "2");
  for (std::string& line : lines) {
    const Record r(line);
    if (r.Raw(8, 1) != "3") continue;
    std::string reference;
    const std::string segment = r.Raw(14, 1);
    if (segment == "A") reference = r.Field(74, 20);
    if (segment == "J" && r.Raw(18, 2) != "52") reference = r.Field(183, 20);
    if (segment == "O") reference = r.Field(175, 20);
    if (segment == "N") reference = r.Field(196, 20);
    if (reference.empty()) continue;
    if (segment == "A") {
      Put(line, 155, r.Raw(94, 8));
      Put(line, 163, r.Raw(120, 15));
    }
    Put(line, 231, PadRight(codes.at(reference), 10));
  }
  return lines;
}

class ItauRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_returns_round_trip_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = 1",
             {{"dir", dir_.string()}});
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes payment 1's remittance file; returns its lines.
  std::vector<std::string> WriteRemittance() {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(1);
    remittance::PaymentForm* ref = &form;
    ui_.ExpectMessageContaining(ui::MsgDlgType::Information, " gerado !");
    remittance::GeraPagamentoEletronicoItau(ref, &senha);
    const std::string name = db_.QueryValue("SELECT NOME_ARQUIVO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO "
                                            "WHERE SEQUENCIAL_PAGAMENTO = 1").AsString();
    return ReadAllLines((dir_ / (name + ".REM")).string());
  }

  kbtest::TestDatabase db_{true};
  kb::testing::TestUi ui_;
  std::filesystem::path dir_;
};

TEST_F(ItauRoundTripTest, EveryItemOfTheRemittanceIsFoundOnceWithItsAmount) {
  const std::vector<std::string> remittance = WriteRemittance();

  // Each item of the payment with its title and the amount the file told the bank to pay.
  struct Item {
    std::string titulo, valor;
  };
  std::map<std::string, Item> items;
  for (const auto& row : db_.QueryRows(
           "SELECT SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO "
           "FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1"))
    items[row[0].AsString()] = {row[1].AsString(), FloatToStr(row[2].AsFloat())};
  ASSERT_GE(items.size(), 10u);

  // Every item paid but two: one scheduled, one rejected.
  std::map<std::string, std::string> codes;
  for (const auto& [key, item] : items) codes[key] = "00";
  const std::string scheduled = items.begin()->first;
  const std::string rejected = std::next(items.begin())->first;
  codes[scheduled] = "BD";
  codes[rejected] = "AN";

  const std::string path = (dir_ / "retorno.ret").string();
  TextFileWriter w;
  w.Rewrite(path);
  for (const std::string& line : AsReturn(remittance, codes)) w.WriteLn(line);
  w.Close();

  host::TF_Processar_Retorno form(&frame::Data_Base());
  ReturnForm* ref = &form;
  form.Edit2->Text = path;
  ProcessarRetornoItau(ref);

  // The payees' check digits of the credits, read back from 042-043 (a blank and the digit).
  std::map<std::string, std::string> digits;
  for (const auto& row : db_.QueryRows(
           "SELECT I.SEQUENCIAL_ITEM_PAGAMENTO, F.DIGITO_CONTA_CORRENTE "
           "FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO I, KEMTO_FIN.TITULO_PAGAR T, "
           "KEMTO_MAT.FORNECEDOR F WHERE I.SEQUENCIAL_PAGAMENTO = 1 "
           "AND I.MODALIDADE_PAGAMENTO IN ('01', '41') "
           "AND T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR "
           "AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"))
    digits[row[0].AsString()] = row[1].AsString();
  ASSERT_EQ(3u, digits.size());

  std::map<std::string, int> seen;
  db::Query& q = *form.Q_Retorno;
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string key = q.FieldByName("NUMERO_PAGAMENTO").AsString();
    SCOPED_TRACE(key);
    ASSERT_TRUE(items.count(key));
    ++seen[key];
    if (digits.count(key)) {
      EXPECT_FALSE(digits[key].empty());
      EXPECT_EQ(digits[key], q.FieldByName("DIGITO_CONTA_CORRENTE").AsString());
    }
    EXPECT_EQ(items[key].titulo, q.FieldByName("NUMERO_TITULO").AsString());
    EXPECT_EQ(items[key].valor, q.FieldByName("VALOR_PAGAMENTO").AsString());
    EXPECT_EQ(key == rejected ? "REJEITADO" : "OK", q.FieldByName("SITUACAO").AsString());
    EXPECT_EQ(key == rejected ? "" : "15/03/2024", q.FieldByName("DATA_PAGAMENTO").AsString());
  }
  for (const auto& [key, item] : items) EXPECT_EQ(1, seen[key]) << "item " << key;
  EXPECT_EQ(0, form.tipo_arquivo_retorno);
  EXPECT_TRUE(form.b_processa->Enabled);
}

// The Bradesco family's files: the company reference sits at A 074, J 183, O 123 and N 018;
// the bank fills in the occurrence codes and segment A's effective date and amount.
std::vector<std::string> AsFamilyReturn(std::vector<std::string> lines) {
  Put(lines.at(0), 143, "2");
  for (std::string& line : lines) {
    const Record r(line);
    const std::string segment = r.Raw(14, 1);
    if (r.Raw(8, 1) != "3" || segment == "B" || segment == "W" ||
        (segment == "J" && r.Raw(18, 2) == "52"))
      continue;
    if (segment == "A") {
      Put(line, 155, r.Raw(94, 8));
      Put(line, 163, r.Raw(120, 15));
    }
    Put(line, 231, PadRight("00", 10));
  }
  return lines;
}

using Reader = void (*)(ReturnForm*&);

// The bank's answer, read by the reader: every title item it carries is found once, paid on
// the payment date (or on the date `dates` gives for the item) with its VALOR_BRUTO (a transfer
// item with its VALOR). The payments of the items were sent, as the file they answer was.
void ExpectEveryTitleFoundOnce(kbtest::TestDatabase& db, const std::filesystem::path& dir,
                               const std::vector<std::string>& answer, Reader reader,
                               const std::vector<int>& items,
                               const std::map<std::string, std::string>& dates = {}) {
  for (const int item : items)
    db.Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E' WHERE SEQUENCIAL_PAGAMENTO IN "
            "(SELECT SEQUENCIAL_PAGAMENTO FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO "
            "WHERE SEQUENCIAL_ITEM_PAGAMENTO = :k UNION ALL SELECT SEQUENCIAL_PAGAMENTO FROM "
            "KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE ID_ITEM_PAGAMENTO_TRANSF = :k)",
            {{"k", std::to_string(item)}});
  const std::string path = (dir / "retorno.ret").string();
  TextFileWriter w;
  w.Rewrite(path);
  for (const std::string& line : answer) w.WriteLn(line);
  w.Close();
  host::TF_Processar_Retorno form(&frame::Data_Base());
  ReturnForm* ref = &form;
  form.Edit2->Text = path;
  reader(ref);
  std::map<std::string, int> seen;
  db::Query& q = *form.Q_Retorno;
  for (q.First(); !q.Eof(); q.Next()) {
    // The item's key as a number (a reader may show the reference with its leading zeros).
    const std::string key = FloatToStr(StrToFloat(q.FieldByName("NUMERO_PAGAMENTO").AsString()));
    ++seen[key];
    EXPECT_EQ("OK", q.FieldByName("SITUACAO").AsString()) << key;
    EXPECT_EQ(dates.count(key) ? dates.at(key) : "15/03/2024",
              q.FieldByName("DATA_PAGAMENTO").AsString())
        << key;
    EXPECT_EQ(FloatToStr(db.QueryValue("SELECT VALOR_BRUTO FROM "
                                       "KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE "
                                       "SEQUENCIAL_ITEM_PAGAMENTO = :k UNION ALL "
                                       "SELECT VALOR FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA "
                                       "WHERE ID_ITEM_PAGAMENTO_TRANSF = :k",
                                       {{"k", key}})
                             .AsFloat()),
              q.FieldByName("VALOR_PAGAMENTO").AsString())
        << key;
  }
  std::map<std::string, int> want;
  for (int item : items) want[std::to_string(item)] = 1;
  EXPECT_EQ(want, seen);
}

std::vector<int> Items(int first, int last) {
  std::vector<int> items;
  for (int item = first; item <= last; ++item) items.push_back(item);
  return items;
}

TEST(FamilyRoundTripTest, EveryTitleOfEachGoldenFileIsFoundOnceByBothReaders) {
  kbtest::TestDatabase db(true);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_returns_family_round_trip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Golden {
    const char* name;
    std::vector<int> items;  // the title items it carries (the readers look up no transfer)
    int bank = 0;  // the bank payment 17's account was moved to when the file was written
  };
  const Golden kGoldens[] = {
      {"bradesco_cnab240.rem", Items(1601, 1619)},
      {"cnab240_748.rem", {1701, 1702, 1703, 1704, 1705, 1706}},
      {"cnab240_041.rem", {1701, 1702, 1704, 1705, 1706}, 41},
      {"cnab240_756.rem", {1701, 1702, 1704, 1705, 1706}, 756},
  };
  // Bradesco's reader reads Bradesco's file (another bank's it refuses before any row); the
  // generic reader reads the files of the banks that have no reader of their own (Bradesco's it
  // leaves to Bradesco's).
  const std::pair<const char*, Reader> kReaders[] = {
      {"Bradesco", &ProcessarRetornoBradescoCNAB240}, {"generic", &ProcessarRetornoCNAB240}};
  for (const Golden& golden : kGoldens) {
    if (golden.bank)
      db.Exec("UPDATE KEMTO_FIN.AGENCIA SET CODIGO_BANCO = :b WHERE SEQUENCIAL_AGENCIA = 170",
              {{"b", std::to_string(golden.bank)}});
    for (const auto& [reader_name, reader] : kReaders) {
      if ((reader == &ProcessarRetornoBradescoCNAB240) != (std::string(golden.name) == "bradesco_cnab240.rem"))
        continue;
      SCOPED_TRACE(std::string(golden.name) + " read by the " + reader_name + " reader");
      ExpectEveryTitleFoundOnce(db, dir, AsFamilyReturn(GoldenLines(golden.name)), reader,
                                golden.items);
    }
  }
  std::filesystem::remove_all(dir);
}

// Banco do Brasil's and Banco Real's files by their own readers: the bare item key at A 074,
// J 183, O 123 and N 018; Banco Real's reader takes a credit's amount at A 120 (VALOR_BRUTO) and
// its date at A 094, where the file has the title's due date (the payment date for these items).
TEST(FamilyRoundTripTest, BrasilAndRealGoldenFilesAreFoundOnceByTheirReaders) {
  kbtest::TestDatabase db(true);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_returns_brasil_real_round_trip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    SCOPED_TRACE("Banco do Brasil");
    ExpectEveryTitleFoundOnce(db, dir, AsFamilyReturn(GoldenLines("brasil_cnab240.rem")),
                              &ProcessarRetornoBrasil, Items(1801, 1814));
  }
  {
    SCOPED_TRACE("Banco Real");
    ExpectEveryTitleFoundOnce(db, dir, AsFamilyReturn(GoldenLines("real_cnab240.rem")),
                              &ProcessarRetornoREAL, Items(1901, 1911));
  }
  std::filesystem::remove_all(dir);
}

// Santander's file (the golden file of the demo payment 33) answered as the bank answers it: the
// file header marked as a return, each record that carries an item's reference (A 074, I 136,
// J 183, O 123, N 018; never B or J-52) given the occurrence code, and each segment A its
// effective date at 155.
TEST(SantanderRoundTripTest, EveryItemOfTheGoldenFileIsFoundOnceWithItsAmount) {
  kbtest::TestDatabase db(true);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_returns_santander_round_trip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> lines = GoldenLines("santander_cnab240.txt");
  ASSERT_EQ(46u, lines.size());
  Put(lines.at(0), 143, "2");
  for (std::string& line : lines) {
    const Record r(line);
    const std::string segment = r.Raw(14, 1);
    if (r.Raw(8, 1) != "3" || segment == "B" || (segment == "J" && r.Raw(18, 2) == "52"))
      continue;
    if (segment == "A") Put(line, 155, r.Raw(94, 8));
    Put(line, 231, PadRight("00", 10));
  }
  ExpectEveryTitleFoundOnce(db, dir, lines, &ProcessarRetornoSantander, Items(3301, 3312));
  std::filesystem::remove_all(dir);
}

// HSBC's file (the golden file of the demo payment 39) answered as the bank answers it: the
// return keeps the remittance's positions; the bank fills in the file kind (181: a payment
// confirmation) and the first occurrence code of each segment A and J. A segment A is dated by
// its scheduled date (094), the title's due date; a segment J by the payment date (145).
TEST(HsbcRoundTripTest, EveryTitleOfTheGoldenFileIsFoundOnceWithItsAmount) {
  kbtest::TestDatabase db(true);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_returns_hsbc_round_trip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> lines = GoldenLines("hsbc_cnab240.rem");
  Put(lines.at(0), 181, "0");
  for (std::string& line : lines) {
    const Record r(line);
    const std::string segment = r.Raw(14, 1);
    if (r.Raw(8, 1) == "3" && (segment == "A" || segment == "J")) Put(line, 231, "00");
  }
  ExpectEveryTitleFoundOnce(db, dir, lines, &ProcessarRetornoHSBC, Items(3901, 3905),
                            {{"3901", "12/03/2024"}, {"3904", "10/03/2024"}});
  std::filesystem::remove_all(dir);
}

// Unibanco's file (the golden file of the demo payment 15) answered from the reader's record
// table: each detail that carries an item's reference becomes the return record of its kind with
// that reference, the amount the detail ordered and the payment date as its due date, to be
// processed. Type 1 (a boleto of the bank's own collection, key at 044-068): a payment record
// that pays the document less its discounts plus its additions. Type 2: a tax record for a
// detail with the tax kind at 237 (key at 248-258), a bar-code record for one without the
// payee's bank data at 037-050, a document record for the others (key at 068-082).
std::vector<std::string> AsUnibancoReturn(const std::vector<std::string>& remittance) {
  std::vector<std::string> lines = {"02RETORNO08CONTAS A PAGAR"};
  for (const std::string& detail : remittance) {
    const Record r(detail);
    std::string line(500, ' ');
    if (r.Raw(1, 1) == "1") {
      const double pago = StrToFloat(r.Raw(142, 13)) - StrToFloat(r.Raw(129, 13)) +
                          StrToFloat(r.Raw(155, 13));
      Put(line, 1, "1");
      Put(line, 195, r.Raw(2, 11));
      Put(line, 215, "409");
      Put(line, 273, r.Raw(59, 10));
      Put(line, 376, "17");
      Put(line, 378, r.Raw(84, 6));
      Put(line, 399, r.Raw(84, 6));
      Put(line, 405, r.Raw(142, 13));
      Put(line, 488, PadLeft(FloatToStr(pago), 13, U'0'));
    } else if (r.Raw(1, 1) == "2") {
      const std::string data = r.Raw(89, 6);  // DDMMYY
      Put(line, 1, "2");
      Put(line, 66, r.Raw(55, 13));
      Put(line, 376, "52");
      const std::string tributo = r.Raw(237, 1);
      if (tributo == "1" || tributo == "2") {
        Put(line, 2, r.Raw(2, 11));
        Put(line, 13, r.Raw(95, 30));
        Put(line, 65, "6");
        Put(line, 334, tributo);  // 1 DARF, 2 GPS
        Put(line, 351, data.substr(4, 2) + data.substr(2, 2) + data.substr(0, 2));
        Put(line, 357, r.Raw(248, 11));
      } else if (Trim(r.Raw(37, 14)).empty()) {
        Put(line, 44, r.Raw(33, 4));
        Put(line, 65, "9");
        Put(line, 100, data);
        Put(line, 106, r.Raw(95, 30));
        Put(line, 231, r.Raw(68, 15));
        Put(line, 253, data);
      } else {
        Put(line, 44, r.Raw(33, 18));
        Put(line, 65, "0");
        Put(line, 79, r.Raw(68, 15));
        Put(line, 106, r.Raw(95, 30));
        Put(line, 253, data);
        Put(line, 351, data);
      }
    } else {
      continue;
    }
    lines.push_back(line);
  }
  lines.push_back("9");
  return lines;
}

TEST(UnibancoRoundTripTest, EveryTitleOfTheGoldenFileIsFoundOnceWithItsAmount) {
  kbtest::TestDatabase db(true);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_returns_unibanco_round_trip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<std::string> lines = AsUnibancoReturn(GoldenLines("unibanco.rem"));
  // Every item of the remittance has its return record; the transfer 1511 is no payment item.
  ASSERT_EQ(13u, lines.size());
  ExpectEveryTitleFoundOnce(db, dir, lines, &ProcessarRetornoUnibanco, Items(1501, 1510));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb::returns

// ---------------------------------------------------------------------------------------------
// Bradesco Pag-For (both versions) and Safra: the golden files of the demo payments 141 (each
// version's file) and 143 answered as the bank answers them.

namespace kb::returns {
namespace {

// Pag-For's answer keeps the remittance's positions: the header marked as a return (106) of
// payments (068 "2"), each payment line given the code "BW" (paid) at 279.
std::vector<std::string> AsPagForReturn(std::vector<std::string> lines) {
  Put(lines.at(0), 68, "2");
  Put(lines.at(0), 106, " ");
  for (size_t i = 1; i + 1 < lines.size(); ++i) Put(lines[i], 279, "BW");
  return lines;
}

TEST(PagForSafraRoundTripTest, EveryItemOfBothPagForVersionsIsFoundOnceWithItsAmount) {
  kbtest::TestDatabase db(true);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_returns_pagfor_round_trip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Items 14107 and 14108 are tracked titles (form "30"), found by their tracking codes; 14111
  // is a transfer.
  {
    SCOPED_TRACE("first version, payment 141");
    ExpectEveryTitleFoundOnce(db, dir, AsPagForReturn(GoldenLines("pagfor_v1.rem")),
                              &ProcessarRetornoBradesco, Items(14101, 14111));
  }
  {
    SCOPED_TRACE("second version, payment 141");
    ExpectEveryTitleFoundOnce(db, dir, AsPagForReturn(GoldenLines("pagfor_v2.rem")),
                              &ProcessarRetornoBradesco, Items(14101, 14111));
  }
  std::filesystem::remove_all(dir);
}

// Safra's answer is written from the reader's record table with the remittance's reference
// (038-062), supplier, title, dates and amounts: a credit or cheque as a payment to an account
// with a document (kind "L", the amount paid at 218), a boleto as a bar-code payment ("K", at
// 358), each with the occurrence "00" and the payment date as its status date.
std::vector<std::string> AsSafraReturn(const std::vector<std::string>& remessa) {
  auto blank = [] { return std::string(400, ' '); };
  std::vector<std::string> lines;
  std::string header = blank();
  Put(header, 1, "02RETORNO11PAGTOS FORNECED");
  lines.push_back(header);
  for (size_t i = 1; i + 1 < remessa.size(); ++i) {
    const Record r(remessa[i]);
    std::string line = blank();
    Put(line, 1, "1");
    Put(line, 38, r.Raw(38, 25));
    Put(line, 63, r.Raw(63, 14));
    Put(line, 80, r.Raw(80, 10));
    Put(line, 109, "00");
    Put(line, 147, r.Raw(121, 6));
    Put(line, 296, r.Raw(264, 30));
    if (r.Field(140, 3) == "COB") {
      Put(line, 108, "K");
      Put(line, 358, r.Raw(367, 13));
      Put(line, 371, r.Raw(361, 6));
    } else {
      Put(line, 108, "L");
      Put(line, 153, r.Raw(127, 13));
      Put(line, 218, r.Raw(367, 13));
      Put(line, 247, r.Raw(143, 3));
      Put(line, 250, r.Raw(146, 7));
      Put(line, 260, r.Raw(156, 10));
      Put(line, 385, r.Raw(361, 6));
    }
    lines.push_back(line);
  }
  std::string trailer = blank();
  Put(trailer, 1, "9");
  lines.push_back(trailer);
  return lines;
}

TEST(PagForSafraRoundTripTest, EveryItemOfTheSafraFileIsFoundOnceWithItsAmount) {
  kbtest::TestDatabase db(true);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_returns_safra_round_trip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ExpectEveryTitleFoundOnce(db, dir, AsSafraReturn(GoldenLines("safra.rem")),
                            &ProcessarRetornoSafra, Items(14301, 14303));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb::returns
