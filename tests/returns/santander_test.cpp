// Santander's CNAB 240 return reader: its fixture, the refusal of a remittance file, and the
// scheduling confirmations.
#include <gtest/gtest.h>

#include "platform/textfile.h"
#include "returns/return_fixture.h"

namespace kb::returns::testing {
namespace {

using SantanderReaderTest = ReturnReaderTest;

TEST_F(SantanderReaderTest, ReadEveryDetailKindOfTheFixture) {
  Read(&ProcessarRetornoSantander, Fixture("santander.ret"));
  // Item 999 (ID 4) is not in the database, item 105 (ID 6) was answered; the J-52 is passed
  // over. BANCO is the file's bank in every segment but A.
  const std::vector<Row> want = {
      {.id = "1", .situacao = "OK", .fornecedor = "JOSÉ DA SILVA", .banco = "33",
       .agencia = "01234", .digito_agencia = "5", .conta_corrente = "12345",
       .digito_conta_corrente = "6", .campo_total = "33/01234-5/12345-6",
       .numero_pagamento = "101", .valor_documento = "100", .valor_pagamento = "100,5",
       .tipo_documento = "0", .data_vencimento = "14/08/2025", .data_pagamento = "15/08/2025",
       .ir1 = "00", .numero_titulo = "5101", .tipo = "D", .codigo_banco = "33",
       .id_titulo_pagar_modalidade = "7101"},
      // A scheduling confirmation is a scheduled payment, not a rejection.
      {.id = "2", .situacao = "OK", .fornecedor = "MARIA SOUZA", .banco = "1",
       .agencia = "00999", .digito_agencia = "X", .conta_corrente = "54321",
       .digito_conta_corrente = "0", .campo_total = "1/00999-X/54321-0",
       .numero_pagamento = "102", .valor_documento = "200", .valor_pagamento = "0",
       .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "20/08/2025",
       .data_pagamento = "20/08/2025", .ir1 = "BD", .numero_titulo = "5102", .tipo = "D",
       .codigo_banco = "33", .id_titulo_pagar_modalidade = "7102"},
      {.id = "3", .situacao = "REJEITADO", .fornecedor = "COMERCIAL ABC", .banco = "237",
       .agencia = "00100", .digito_agencia = "1", .conta_corrente = "777",
       .digito_conta_corrente = "7", .campo_total = "237/00100-1/777-7",
       .numero_pagamento = "103", .valor_documento = "300", .valor_pagamento = "300",
       .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "15/08/2025",
       .ir1 = "AG", .ir2 = "AC", .numero_titulo = "5103", .tipo = "D", .codigo_banco = "33",
       .id_titulo_pagar_modalidade = "7103"},
      // FORNECEDOR holds 26 characters.
      {.id = "5", .situacao = "OK", .fornecedor = "PREFEITURA MUNICIPAL DE SA", .banco = "33",
       .campo_total = "33/PREFEITURA MUNICIPAL DE SA", .numero_pagamento = "104",
       .valor_documento = "75", .valor_pagamento = "75", .tipo_documento = "0",
       .forma_pagamento = "19", .data_vencimento = "15/08/2025",
       .data_pagamento = "15/08/2025", .ir1 = "00", .numero_titulo = "5104", .tipo = "D",
       .codigo_banco = "33", .id_titulo_pagar_modalidade = "7104"},
      {.id = "7", .situacao = "OK", .fornecedor = "FORNECEDOR DE PAPEL LTDA", .banco = "33",
       .campo_total = "33/FORNECEDOR DE PAPEL LTDA", .numero_pagamento = "106",
       .valor_documento = "150", .valor_pagamento = "152,5", .tipo_documento = "0",
       .forma_pagamento = "31", .data_vencimento = "10/08/2025",
       .data_pagamento = "15/08/2025", .ir1 = "00", .numero_titulo = "5106", .tipo = "D",
       .codigo_banco = "33", .id_titulo_pagar_modalidade = "7106"},
      {.id = "8", .situacao = "OK", .fornecedor = "SANEAMENTO BASICO SA", .banco = "33",
       .campo_total = "33/SANEAMENTO BASICO SA", .numero_pagamento = "107",
       .valor_documento = "89,9", .valor_pagamento = "89,9", .tipo_documento = "0",
       .forma_pagamento = "11", .data_vencimento = "12/08/2025",
       .data_pagamento = "15/08/2025", .ir1 = "00", .numero_titulo = "5107", .tipo = "D",
       .codigo_banco = "33", .id_titulo_pagar_modalidade = "7107"},
      {.id = "9", .situacao = "OK", .fornecedor = "RECEITA FEDERAL DARF", .banco = "33",
       .campo_total = "33/-/-", .numero_pagamento = "108", .valor_documento = "456,78",
       .valor_pagamento = "456,78", .tipo_documento = "0", .forma_pagamento = "11",
       .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025", .ir1 = "00",
       .numero_titulo = "5108", .tipo = "D", .codigo_banco = "33",
       .id_titulo_pagar_modalidade = "7108"},
  };
  EXPECT_EQ(want, Rows());
  EXPECT_EQ(0, form().tipo_arquivo_retorno);
  EXPECT_EQ("Confirmação de Pagamentos", form().Label8->Caption);
  EXPECT_TRUE(form().b_processa->Enabled);
}

TEST_F(SantanderReaderTest, RemittanceFileIsRefusedWithAnEmptyResult) {
  // A first run leaves rows and an enabled button; the refused file leaves neither.
  Read(&ProcessarRetornoSantander, Fixture("santander.ret"));
  ASSERT_FALSE(Rows().empty());
  std::vector<std::string> lines = ReadAllLines(Fixture("santander.ret"));
  lines[0] = Line({{1, "033"}, {4, "0000"}, {8, "0"}, {143, "1"}});
  const std::string path = WriteFile(lines);
  ui.ExpectMessage(ui::MsgDlgType::Warning,
                   "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!");
  EXPECT_THROW(Read(&ProcessarRetornoSantander, path), EAbort);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(form().b_processa->Enabled);
}

TEST_F(SantanderReaderTest, SchedulingConfirmationLeavesNothingToProcess) {
  const std::string path = WriteFile({
      Line({{1, "033"}, {4, "0000"}, {8, "0"}, {143, "2"}}),
      Line({{1, "033"}, {4, "0001"}, {8, "1"}, {12, "01"}}),
      Line({{1, "033"}, {4, "0001"}, {8, "3"}, {14, "A"}, {21, "033"}, {74, "101"},
            {94, "20082025"}, {120, "000000000000100"}, {155, "20082025"},
            {163, "000000000000000"}, Codes({"BD"})}),
      Line({{1, "033"}, {4, "0001"}, {8, "5"}}),
      Line({{1, "033"}, {4, "9999"}, {8, "9"}}),
  });
  form().Label8->Caption = "Confirmação de Pagamentos";  // left by an earlier run
  Read(&ProcessarRetornoSantander, path);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("OK", rows[0].situacao);
  EXPECT_EQ("20/08/2025", rows[0].data_pagamento);
  EXPECT_EQ(1, form().tipo_arquivo_retorno);
  EXPECT_EQ("Confirmação de Agendamento", form().Label8->Caption);
  EXPECT_FALSE(form().b_processa->Enabled);
}

}  // namespace
}  // namespace kb::returns::testing

namespace kb::returns::testing {
namespace {

// A J-52 whose text at 183,20 happens to be an item's key: Itaú looks every J record up,
// Santander passes the J-52 over.
TEST_F(SantanderReaderTest, J52IsLookedUpByItauAndPassedOverBySantander) {
  auto file = [this](const char* bank) {
    return WriteFile({Line({{1, bank}, {4, "0000"}, {8, "0"}, {143, "2"}}),
                      Line({{1, bank}, {4, "0001"}, {8, "1"}, {12, "31"}}),
                      Line({{1, bank}, {4, "0001"}, {8, "3"}, {14, "J"}, {18, "52"},
                            {100, "000000000000100"}, {145, "15082025"},
                            {153, "000000000000100"}, {183, "101"}, Codes({"00"})}),
                      Line({{1, bank}, {4, "0001"}, {8, "5"}}),
                      Line({{1, bank}, {4, "9999"}, {8, "9"}})},
                     std::string(bank) + ".ret");
  };
  Read(&ProcessarRetornoItau, file("341"));
  ASSERT_EQ(1u, Rows().size());
  EXPECT_EQ("101", Rows()[0].numero_pagamento);
  Read(&ProcessarRetornoSantander, file("033"));
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace kb::returns::testing
