// HSBC's CNAB 240 return reader: its fixture, the file kind of the header and the end rule of
// b_processa, the transfer batches, and bad input.
#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "platform/errors.h"
#include "returns/return_fixture.h"

namespace kb::returns::testing {
namespace {

class HsbcReaderTest : public ReturnReaderTest {
 protected:
  void SetUp() override {
    ReturnReaderTest::SetUp();
    // The transfer items: 203 was already answered.
    Script("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA "
           "(ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, VALOR, RETORNO) VALUES "
           "(201, 1, 75.50, NULL), (202, 1, 99.90, NULL), (203, 1, 10, 'O')");
  }

  // What the readers may never change: the items' return marks.
  std::vector<std::string> Marks() {
    std::vector<std::string> marks;
    for (const char* sql :
         {"SELECT SEQUENCIAL_ITEM_PAGAMENTO, RETORNO FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO",
          "SELECT ID_ITEM_PAGAMENTO_TRANSF, RETORNO FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA"})
      for (const auto& row : QueryRows(sql)) marks.push_back(row[0].AsString() + row[1].AsString());
    return marks;
  }

  static std::string Header(const char* kind) {
    return Line({{1, "399"}, {4, "0000"}, {8, "0"}, {143, "2"}, {181, kind}});
  }
  static std::string Batch(const char* servico = "20", const char* forma = "01") {
    return Line({{1, "399"}, {4, "0001"}, {8, "1"}, {10, servico}, {12, forma}});
  }
  // A segment A of item `reference` with its first code, scheduled for 15/08/2025.
  static std::string SegmentA(const char* reference, const char* code,
                              const char* amount = "00000000100", const char* date = "15082025") {
    return Line({{1, "399"}, {4, "0001"}, {8, "3"}, {14, "A"}, {21, "399"}, {24, "00001"},
                 {30, "000000000001"}, {42, "1"}, {44, "FAVORECIDO"}, {74, reference},
                 {94, date}, {122, amount}, {133, "00"}, Codes({code})});
  }
  static std::vector<std::string> File(const char* kind, std::vector<std::string> details) {
    std::vector<std::string> lines = {Header(kind), Batch()};
    lines.insert(lines.end(), details.begin(), details.end());
    lines.push_back(Line({{1, "399"}, {4, "0001"}, {8, "5"}}));
    lines.push_back(Line({{1, "399"}, {4, "9999"}, {8, "9"}}));
    return lines;
  }
};

TEST_F(HsbcReaderTest, ReadEveryRecordKindOfTheFixture) {
  Read(&ProcessarRetornoHSBC, Fixture("hsbc.ret"));
  // Item 999 (ID 4) is not in the database and item 105 (ID 5) was answered. Only the first
  // code counts (101 carries "AB" second); "BD" rejects in a payment confirmation; a zero
  // scheduled date gives no status. The "50" batch carries transfers: its J is found by the text
  // at 074-089, inside its name.
  const std::vector<Row> want = {
      {.id = "1", .situacao = "OK", .fornecedor = "JOSÉ DA SILVA", .banco = "399",
       .agencia = "01234", .conta_corrente = "12345", .digito_conta_corrente = "6",
       .campo_total = "399/01234-/12345-6", .numero_pagamento = "101",
       .valor_documento = "123,45", .valor_pagamento = "123,45", .tipo_documento = "20",
       .forma_pagamento = "1", .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025",
       .ir1 = "00", .numero_titulo = "5101", .tipo = "D", .codigo_banco = "399",
       .id_titulo_pagar_modalidade = "7101"},
      {.id = "2", .situacao = "REJEITADO", .fornecedor = "MARIA SOUZA", .banco = "1",
       .agencia = "00999", .conta_corrente = "54321", .digito_conta_corrente = "0",
       .campo_total = "1/00999-/54321-0", .numero_pagamento = "102", .valor_documento = "200",
       .valor_pagamento = "200", .tipo_documento = "20", .forma_pagamento = "1",
       .data_vencimento = "20/08/2025", .ir1 = "BD", .numero_titulo = "5102", .tipo = "D",
       .codigo_banco = "399", .id_titulo_pagar_modalidade = "7102"},
      {.id = "3", .fornecedor = "COMERCIAL ABC", .banco = "237", .agencia = "00100",
       .conta_corrente = "777", .digito_conta_corrente = "7", .campo_total = "237/00100-/777-7",
       .numero_pagamento = "103", .valor_documento = "300", .valor_pagamento = "300",
       .tipo_documento = "20", .forma_pagamento = "1", .ir1 = "00", .numero_titulo = "5103",
       .tipo = "D", .codigo_banco = "399", .id_titulo_pagar_modalidade = "7103"},
      {.id = "6", .situacao = "OK", .fornecedor = "FORNECEDOR DE PAPEL LTDA", .banco = "341",
       .campo_total = "341/FORNECEDOR DE PAPEL LTDA", .numero_pagamento = "104",
       .valor_documento = "150", .valor_pagamento = "150", .tipo_documento = "20",
       .forma_pagamento = "31", .data_vencimento = "10/08/2025", .data_pagamento = "15/08/2025",
       .ir1 = "00", .numero_titulo = "5104", .tipo = "D", .codigo_banco = "399",
       .id_titulo_pagar_modalidade = "7104"},
      {.id = "7", .situacao = "OK", .fornecedor = "ANA LUCIA RAMOS", .banco = "341",
       .agencia = "00350", .conta_corrente = "12345", .digito_conta_corrente = "6",
       .campo_total = "341/00350-/12345-6", .numero_pagamento = "201", .valor_documento = "75,5",
       .valor_pagamento = "75,5", .tipo_documento = "50", .forma_pagamento = "3",
       .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025", .ir1 = "00",
       .numero_titulo = "201", .tipo = "T", .codigo_banco = "399",
       .id_titulo_pagar_modalidade = "0"},
      {.id = "8", .situacao = "OK", .fornecedor = "FAVORECIDO J202", .banco = "341",
       .campo_total = "341/FAVORECIDO J202", .numero_pagamento = "202",
       .valor_documento = "99,9", .valor_pagamento = "99,9", .tipo_documento = "50",
       .forma_pagamento = "3", .data_vencimento = "10/08/2025", .data_pagamento = "15/08/2025",
       .ir1 = "00", .numero_titulo = "202", .tipo = "T", .codigo_banco = "399",
       .id_titulo_pagar_modalidade = "0"},
  };
  EXPECT_EQ(want, Rows());
  EXPECT_EQ(0, form().tipo_arquivo_retorno);
  EXPECT_EQ("Confirmação de Pagamentos", form().Label8->Caption);
  EXPECT_TRUE(form().b_processa->Enabled);
}

TEST_F(HsbcReaderTest, FileKindOfTheHeaderAndEndRule) {
  struct Case {
    const char* what;
    std::vector<std::string> file;
    std::vector<std::string> situacoes;
    int tipo;
    const char* caption;
    bool enabled;
  };
  const Case cases[] = {
      {"consistency file, every detail scheduled",
       File("1", {SegmentA("101", "BD"), SegmentA("102", "BD")}), {"OK", "OK"}, 1,
       "Consistência de Arquivo", false},
      {"consistency file, one detail refused",
       File("1", {SegmentA("101", "BD"), SegmentA("102", "AG")}), {"OK", "REJEITADO"}, 1,
       "Consistência de Arquivo", true},
      // "00" confirms only a payment; a refused detail the bank does not know of counts for
      // nothing.
      {"consistency file, a paid detail and an unknown refused one",
       File("1", {SegmentA("101", "00"), SegmentA("999", "AG")}), {"REJEITADO"}, 1,
       "Consistência de Arquivo", true},
      {"payment confirmation, every detail paid", File("0", {SegmentA("101", "00")}), {"OK"}, 0,
       "Confirmação de Pagamentos", true},
      {"another kind confirms payments", File("7", {SegmentA("101", "00")}), {"OK"}, 7,
       "Confirmação de Pagamentos", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(&ProcessarRetornoHSBC, WriteFile(c.file));
    std::vector<std::string> situacoes;
    for (const Row& r : Rows()) situacoes.push_back(r.situacao);
    EXPECT_EQ(c.situacoes, situacoes);
    EXPECT_EQ(c.tipo, form().tipo_arquivo_retorno);
    EXPECT_EQ(c.caption, form().Label8->Caption);
    EXPECT_EQ(c.enabled, form().b_processa->Enabled);
  }
}

TEST_F(HsbcReaderTest, ItemsAndTransfersAreLookedUpWithTheirOwnStatements) {
  frame::Data_Base().EnableTrace(true);
  Read(&ProcessarRetornoHSBC,
       WriteFile({Header("0"), Batch(), SegmentA("101", "00"), SegmentA("102", "00"),
                  Batch("50"), SegmentA("201", "00"), SegmentA("203", "00"),
                  Line({{1, "399"}, {4, "9999"}, {8, "9"}})}));
  ASSERT_EQ(3u, Rows().size());
  std::vector<std::string> statements;
  for (const db::TraceEntry& e : frame::Data_Base().Trace())
    if (e.sql.find("/*PRG# 7328*/") != std::string::npos) statements.push_back(e.sql);
  ASSERT_EQ(4u, statements.size());
  for (size_t i = 0; i < statements.size(); ++i) {
    SCOPED_TRACE(statements[i]);
    const char* table = i < 2 ? "from kemto_fin.item_pagamento_eletronico"
                              : "from kemto_fin.item_pagamento_transferencia";
    const char* key = i < 2 ? "where sequencial_item_pagamento = :sequencial"
                            : "where id_item_pagamento_transf = :sequencial";
    EXPECT_NE(std::string::npos, statements[i].find(table));
    EXPECT_NE(std::string::npos, statements[i].find(key));
    EXPECT_NE(std::string::npos, statements[i].find("(retorno <> 'O' or retorno is null)"));
  }
}

TEST_F(HsbcReaderTest, BadInputEndsAsTheUserCanTell) {
  const std::vector<std::string> marks = Marks();
  const std::string missing = WriteFile({}, "missing.ret") + ".none";
  const std::string blank_kind = WriteFile(File(" ", {SegmentA("101", "00")}), "blank.ret");
  struct Case {
    const char* what;
    std::string path;
    const char* error;     // the message of the exception that ends the run, if any
    const char* warning;   // the warning the user is shown, if any
    std::vector<std::string> references;  // the rows posted
  };
  const std::vector<Case> cases = {
      {"a missing file", missing, "", nullptr, {}},
      {"a header without the file kind", blank_kind,
       "o tipo do arquivo na posição 181 do cabeçalho ('') não é um número válido", nullptr, {}},
      {"a file of another layout",
       WriteFile({"02RETORNO01PAGAMENTO      12345678000195", SegmentA("101", "00")}, "f.ret"),
       nullptr, "Atenção! O arquivo não é um arquivo de retorno no leiaute CNAB 240!", {}},
      {"a short line and an amount that is not a number",
       WriteFile(File("0", {SegmentA("101", "00"), SegmentA("102", "00").substr(0, 100),
                            SegmentA("103", "00", "000000001X3"), SegmentA("104", "00")}),
                 "bad.ret"),
       nullptr,
       "Atenção! 2 registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora do "
       "resultado:\n"
       "Linha 4: segmento A, referência 102: VALOR_PAGAMENTO: ',' não é um valor válido\n"
       "Linha 5: segmento A, referência 103: VALOR_PAGAMENTO: '000000001X3,00' não é um valor "
       "válido",
       {"101", "104"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form().b_processa->Enabled = true;
    if (c.warning) ui.ExpectMessage(ui::MsgDlgType::Warning, c.warning);
    const bool refused = c.warning && c.references.empty();
    if (c.error && std::string(c.error).empty()) {
      EXPECT_THROW(Read(&ProcessarRetornoHSBC, c.path), EInOutError);
    } else if (c.error) {
      try {
        Read(&ProcessarRetornoHSBC, c.path);
        ADD_FAILURE() << "no error";
      } catch (const EConvertError& e) {
        // The user sees which file and which position.
        EXPECT_EQ("Arquivo de retorno " + c.path + ": " + c.error, e.what());
      }
    } else if (refused) {
      EXPECT_THROW(Read(&ProcessarRetornoHSBC, c.path), EAbort);
    } else {
      Read(&ProcessarRetornoHSBC, c.path);
    }
    std::vector<std::string> references;
    for (const Row& r : Rows()) references.push_back(r.numero_pagamento);
    EXPECT_EQ(c.references, references);
    EXPECT_EQ(!c.references.empty(), form().b_processa->Enabled);
    EXPECT_EQ(marks, Marks());
  }
}

// Every matched record gives a row, also a later one of an item that already has one: a
// rejection and then the payment of the same item show both, each with its count.
TEST_F(HsbcReaderTest, ARepeatedRecordOfAnItemGivesItsOwnRow) {
  Read(&ProcessarRetornoHSBC, WriteFile(File("2", {SegmentA("101", "BD"), SegmentA("101", "00")})));
  ExpectRejectionThenPayment();
}

}  // namespace
}  // namespace kb::returns::testing
