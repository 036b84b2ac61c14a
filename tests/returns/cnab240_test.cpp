// The CNAB 240 return reader and its generic, Banco do Brasil, Bradesco and Banco Real members.
#include <gtest/gtest.h>

#include "platform/textfile.h"
#include "returns/return_fixture.h"

namespace kb::returns::testing {
namespace {

using Cnab240ReaderTest = ReturnReaderTest;

// The rows of cnab240.ret as the generic reader gives them (worked out from the fixture's
// fields): the detail before the first batch header has no payment form; item 999 is not in the
// database, item 105 was answered, the second J-52 (movement "0") and the reference "ABC" are
// looked up without a match, so their IDs are missing; the J-52 with a blank movement, the
// segments B and Z and the control records are passed over.
const std::vector<Row> kGenericRows = {
    {.id = "1", .situacao = "OK", .fornecedor = "JOSÉ DA SILVA", .banco = "341",
     .agencia = "01234", .digito_agencia = "5", .conta_corrente = "12345",
     .digito_conta_corrente = "6", .campo_total = "341/01234-5/12345-6",
     .numero_pagamento = "101", .valor_documento = "100,5", .valor_pagamento = "100,5",
     .tipo_documento = "0", .data_vencimento = "14/08/2025", .data_pagamento = "15/08/2025",
     .ir1 = "00", .numero_titulo = "5101", .tipo = "D", .codigo_banco = "1",
     .id_titulo_pagar_modalidade = "7101", .agendamento = "0"},
    {.id = "2", .situacao = "OK", .fornecedor = "MARIA SOUZA", .banco = "1", .agencia = "00999",
     .digito_agencia = "X", .conta_corrente = "54321", .digito_conta_corrente = "0",
     .campo_total = "1/00999-X/54321-0", .numero_pagamento = "102", .valor_documento = "200",
     .valor_pagamento = "200", .tipo_documento = "0", .forma_pagamento = "1",
     .data_vencimento = "20/08/2025", .data_pagamento = "20/08/2025", .ir1 = "BD",
     .numero_titulo = "5102", .tipo = "D", .codigo_banco = "1",
     .id_titulo_pagar_modalidade = "7102", .agendamento = "1"},
    {.id = "4", .situacao = "REJEITADO", .fornecedor = "COMERCIAL ABC", .banco = "237",
     .agencia = "00100", .digito_agencia = "1", .conta_corrente = "777",
     .digito_conta_corrente = "7", .campo_total = "237/00100-1/777-7",
     .numero_pagamento = "103", .valor_documento = "300", .valor_pagamento = "300",
     .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "15/08/2025",
     .ir1 = "AG", .ir2 = "BD", .ir3 = "AC", .numero_titulo = "5103", .tipo = "D",
     .codigo_banco = "1", .id_titulo_pagar_modalidade = "7103", .agendamento = "0"},
    {.id = "5", .situacao = "OK", .fornecedor = "FORNECEDOR DE PAPEL LTDA", .banco = "341",
     .campo_total = "341/FORNECEDOR DE PAPEL LTDA", .numero_pagamento = "104",
     .valor_documento = "150", .valor_pagamento = "150", .tipo_documento = "0",
     .forma_pagamento = "31", .data_vencimento = "10/08/2025", .data_pagamento = "15/08/2025",
     .ir1 = "00", .numero_titulo = "5104", .tipo = "D", .codigo_banco = "1",
     .id_titulo_pagar_modalidade = "7104", .agendamento = "0"},
    {.id = "8", .situacao = "OK", .fornecedor = "SANEAMENTO BASICO SA", .banco = "356",
     .agencia = "1234", .conta_corrente = "1234567", .campo_total = "356/1234-/1234567-",
     .numero_pagamento = "106", .valor_documento = "89,9", .valor_pagamento = "89,9",
     .tipo_documento = "0", .forma_pagamento = "11", .data_vencimento = "12/08/2025",
     .data_pagamento = "15/08/2025", .ir1 = "00", .numero_titulo = "5106", .tipo = "D",
     .codigo_banco = "1", .id_titulo_pagar_modalidade = "7106", .agendamento = "0"},
    {.id = "9", .fornecedor = "COMPANHIA DE ENERGIA", .banco = "836",
     .campo_total = "836/COMPANHIA DE ENERGIA", .numero_pagamento = "107",
     .valor_documento = "123,45", .valor_pagamento = "123,45", .tipo_documento = "0",
     .forma_pagamento = "11", .ir1 = "BD", .numero_titulo = "5107", .tipo = "D",
     .codigo_banco = "1", .id_titulo_pagar_modalidade = "7107"},
    {.id = "10", .fornecedor = "RECEITA FEDERAL DARF", .banco = "1", .campo_total = "1/-/-",
     .numero_pagamento = "108", .valor_documento = "456,78", .valor_pagamento = "456,78",
     .tipo_documento = "0", .forma_pagamento = "16", .ir1 = "00", .numero_titulo = "5108",
     .tipo = "D", .codigo_banco = "1", .id_titulo_pagar_modalidade = "7108"},
    {.id = "11", .situacao = "OK", .fornecedor = "SECRETARIA DA FAZENDA", .banco = "1",
     .campo_total = "1/-/-", .numero_pagamento = "00000000000000012345", .valor_documento = "10",
     .valor_pagamento = "10", .tipo_documento = "0", .forma_pagamento = "16",
     .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025", .ir1 = "00", .ir2 = "AB",
     .numero_titulo = "5345", .tipo = "D", .codigo_banco = "1",
     .id_titulo_pagar_modalidade = "7345", .agendamento = "0"},
};

// Banco do Brasil's reader reads the fixture as it stands; the generic reader reads it as the
// file of a bank that has no reader of its own (its header naming 756).
class GenericMembers : public Cnab240ReaderTest,
                       public ::testing::WithParamInterface<std::pair<Reader, const char*>> {};

TEST_P(GenericMembers, ReadEveryDetailKindOfTheFixture) {
  std::vector<std::string> lines = ReadAllLines(Fixture("cnab240.ret"));
  lines[0].replace(0, 3, GetParam().second);
  Read(GetParam().first, WriteFile(lines, "cnab240.ret"));
  EXPECT_EQ(kGenericRows, Rows());
  EXPECT_EQ(0, form().tipo_arquivo_retorno);
  EXPECT_EQ("Confirmação de Pagamentos", form().Label8->Caption);
  EXPECT_TRUE(form().b_processa->Enabled);
  EXPECT_EQ(1, form().Q_Retorno->RecNo());
  EXPECT_EQ(1, form().repaint_count);
}

INSTANTIATE_TEST_SUITE_P(GenericAndBrasil, GenericMembers,
                         ::testing::Values(std::make_pair(&ProcessarRetornoCNAB240, "756"),
                                           std::make_pair(&ProcessarRetornoBrasil, "001")));

TEST_F(Cnab240ReaderTest, BradescoPassesOverEveryJ52AndShowsReferencesAsNumbers) {
  // The generic fixture as Bradesco's file: its header names bank 237.
  std::vector<std::string> lines = ReadAllLines(Fixture("cnab240.ret"));
  lines[0].replace(0, 3, "237");
  Read(&ProcessarRetornoBradescoCNAB240, WriteFile(lines, "bradesco.ret"));
  // The J-52 with movement "0" is passed over, so the IDs after it are one lower; the
  // reference "ABC" has no digits and finds item 0.
  std::vector<Row> want = kGenericRows;
  for (Row& r : want) {
    if (std::stoi(r.id) > 7) r.id = std::to_string(std::stoi(r.id) - 1);
  }
  want.back().numero_pagamento = "12345";
  want.push_back({.id = "11", .situacao = "OK", .fornecedor = "SEM REFERENCIA", .banco = "1",
                  .agencia = "00001", .digito_agencia = "1", .conta_corrente = "2",
                  .digito_conta_corrente = "2", .campo_total = "1/00001-1/2-2",
                  .numero_pagamento = "0", .valor_documento = "2", .valor_pagamento = "2",
                  .tipo_documento = "0", .forma_pagamento = "16",
                  .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025", .ir1 = "00",
                  .numero_titulo = "5000", .tipo = "D", .codigo_banco = "1",
                  .id_titulo_pagar_modalidade = "7000", .agendamento = "0"});
  EXPECT_EQ(want, Rows());
  EXPECT_TRUE(form().b_processa->Enabled);
}

TEST_F(Cnab240ReaderTest, RealReadsSegmentAFromItsOwnPositionsAndLooksUpJ52) {
  Read(&ProcessarRetornoREAL, Fixture("real.ret"));
  // The detail before the first batch header has no payment form; item 999 (ID 5) is not in
  // the database, item 105 (ID 7) was answered, the J-52 (ID 8) is looked up with its blank
  // reference. AGENDAMENTO is never written.
  const std::vector<Row> want = {
      {.id = "1", .situacao = "OK", .fornecedor = "ANTES DO LOTE", .banco = "33",
       .agencia = "00400", .digito_agencia = "9", .conta_corrente = "321",
       .digito_conta_corrente = "1", .campo_total = "33/00400-9/321-1",
       .numero_pagamento = "109", .valor_documento = "7", .valor_pagamento = "7",
       .tipo_documento = "0", .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025",
       .ir1 = "00", .numero_titulo = "5109", .tipo = "D", .codigo_banco = "356",
       .id_titulo_pagar_modalidade = "7109"},
      {.id = "2", .situacao = "OK", .fornecedor = "JOSÉ DA SILVA", .banco = "356",
       .agencia = "01500", .digito_agencia = "2", .conta_corrente = "100200",
       .digito_conta_corrente = "3", .campo_total = "356/01500-2/100200-3",
       .numero_pagamento = "101", .valor_documento = "100", .valor_pagamento = "100",
       .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "15/08/2025",
       .data_pagamento = "15/08/2025", .ir1 = "00", .numero_titulo = "5101", .tipo = "D",
       .codigo_banco = "356", .id_titulo_pagar_modalidade = "7101"},
      {.id = "3", .situacao = "OK", .fornecedor = "MARIA SOUZA", .banco = "341",
       .agencia = "00300", .digito_agencia = "4", .conta_corrente = "2000",
       .digito_conta_corrente = "5", .campo_total = "341/00300-4/2000-5",
       .numero_pagamento = "102", .valor_documento = "200", .valor_pagamento = "200",
       .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "20/08/2025",
       .data_pagamento = "20/08/2025", .ir1 = "BD", .numero_titulo = "5102", .tipo = "D",
       .codigo_banco = "356", .id_titulo_pagar_modalidade = "7102"},
      {.id = "4", .situacao = "REJEITADO", .fornecedor = "COMERCIAL ABC", .banco = "237",
       .agencia = "00100", .digito_agencia = "1", .conta_corrente = "777",
       .digito_conta_corrente = "7", .campo_total = "237/00100-1/777-7",
       .numero_pagamento = "103", .valor_documento = "300", .valor_pagamento = "300",
       .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "15/08/2025",
       .ir1 = "AG", .ir2 = "00", .numero_titulo = "5103", .tipo = "D", .codigo_banco = "356",
       .id_titulo_pagar_modalidade = "7103"},
      {.id = "6", .fornecedor = "SEM DATA", .banco = "1", .agencia = "00002",
       .digito_agencia = "0", .conta_corrente = "10", .digito_conta_corrente = "0",
       .campo_total = "1/00002-0/10-0", .numero_pagamento = "104", .valor_documento = "5",
       .valor_pagamento = "5", .tipo_documento = "0", .forma_pagamento = "1", .ir1 = "00",
       .numero_titulo = "5104", .tipo = "D", .codigo_banco = "356",
       .id_titulo_pagar_modalidade = "7104"},
      {.id = "9", .situacao = "OK", .fornecedor = "FORNECEDOR DE PAPEL LTDA", .banco = "341",
       .campo_total = "341/FORNECEDOR DE PAPEL LTDA", .numero_pagamento = "106",
       .valor_documento = "150", .valor_pagamento = "150", .tipo_documento = "0",
       .forma_pagamento = "31", .data_vencimento = "10/08/2025",
       .data_pagamento = "16/08/2025", .ir1 = "00", .numero_titulo = "5106", .tipo = "D",
       .codigo_banco = "356", .id_titulo_pagar_modalidade = "7106"},
      {.id = "10", .situacao = "OK", .fornecedor = "RECEITA FEDERAL DARF", .banco = "356",
       .campo_total = "356/-/-", .numero_pagamento = "107", .valor_documento = "456,78",
       .valor_pagamento = "456,78", .tipo_documento = "0", .forma_pagamento = "16",
       .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025", .ir1 = "00",
       .numero_titulo = "5107", .tipo = "D", .codigo_banco = "356",
       .id_titulo_pagar_modalidade = "7107"},
      {.id = "11", .situacao = "OK", .fornecedor = "SANEAMENTO BASICO SA", .banco = "356",
       .agencia = "1234", .conta_corrente = "1234567", .campo_total = "356/1234-/1234567-",
       .numero_pagamento = "108", .valor_documento = "89,9", .valor_pagamento = "89,9",
       .tipo_documento = "0", .forma_pagamento = "16", .data_vencimento = "12/08/2025",
       .data_pagamento = "15/08/2025", .ir1 = "BD", .numero_titulo = "5108", .tipo = "D",
       .codigo_banco = "356", .id_titulo_pagar_modalidade = "7108"},
  };
  EXPECT_EQ(want, Rows());
  EXPECT_TRUE(form().b_processa->Enabled);
}

// How each member turns a reference into the item it looks up and the NUMERO_PAGAMENTO it
// shows ("" = no row).
TEST_F(Cnab240ReaderTest, ReferenceRulesOfTheMembers) {
  struct Case {
    const char* reference;
    Reader reader;
    const char* numero_pagamento;
  };
  const Case cases[] = {
      {"D101", &ProcessarRetornoCNAB240, "101"},
      {"D101", &ProcessarRetornoBradescoCNAB240, "101"},
      {"D101", &ProcessarRetornoREAL, ""},  // not a number
      {"101", &ProcessarRetornoREAL, "101"},
      {"000101", &ProcessarRetornoBrasil, "000101"},
      {"000101", &ProcessarRetornoBradescoCNAB240, "101"},
      {"000101", &ProcessarRetornoREAL, "000101"},
      {"ABC", &ProcessarRetornoCNAB240, ""},
      {"ABC", &ProcessarRetornoBradescoCNAB240, "0"},  // item 0
      {"1-0-1", &ProcessarRetornoBrasil, "101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    // The header names the reader's bank.
    const char* bank = c.reader == &ProcessarRetornoBradescoCNAB240 ? "237"
                       : c.reader == &ProcessarRetornoREAL          ? "356"
                       : c.reader == &ProcessarRetornoBrasil        ? "001"
                                                                    : "756";
    Read(c.reader, WriteFile({Line({{1, bank}, {4, "0000"}, {8, "0"}}),
                              Line({{1, "001"}, {4, "0001"}, {8, "3"}, {14, "A"},
                                    {21, "001"}, {74, c.reference}, {94, "15082025"},
                                    {120, "000000000000100"}, {155, "15082025"},
                                    {163, "000000000000100"}, Codes({"00"})}),
                              Line({{1, "001"}, {4, "0001"}, {8, "5"}}),
                              Line({{1, "001"}, {4, "9999"}, {8, "9"}})}));
    const std::vector<Row> rows = Rows();
    if (*c.numero_pagamento) {
      ASSERT_EQ(1u, rows.size());
      EXPECT_EQ(c.numero_pagamento, rows[0].numero_pagamento);
    } else {
      EXPECT_TRUE(rows.empty());
    }
  }
}

TEST_F(Cnab240ReaderTest, StatusComesFromTheFirstCodeAndThePaymentDate) {
  struct Case {
    const char* date;
    std::initializer_list<const char*> codes;
    const char* situacao;
    const char* agendamento;
    const char* data_pagamento;
  };
  const Case cases[] = {
      {"15082025", {"00"}, "OK", "0", "15/08/2025"},
      {"15082025", {"BD"}, "OK", "1", "15/08/2025"},
      {"15082025", {"AG", "00"}, "REJEITADO", "0", ""},
      {"15082025", {"  ", "00"}, "REJEITADO", "0", ""},
      {"00000000", {"00"}, "", "", ""},
      {"        ", {"00"}, "", "", ""},
      {"31022025", {"AG"}, "REJEITADO", "0", ""},  // a rejected row never reads its date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + *c.codes.begin());
    Read(&ProcessarRetornoCNAB240,
         WriteFile({Line({{1, "756"}, {4, "0000"}, {8, "0"}}),
                    Line({{1, "001"}, {4, "0001"}, {8, "3"}, {14, "A"}, {21, "001"},
                          {74, "101"}, {155, c.date}, {163, "000000000000100"},
                          Codes(c.codes)}),
                    Line({{1, "001"}, {4, "0001"}, {8, "5"}}),
                    Line({{1, "001"}, {4, "9999"}, {8, "9"}})}));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(c.situacao, rows[0].situacao);
    EXPECT_EQ(c.agendamento, rows[0].agendamento);
    EXPECT_EQ(c.data_pagamento, rows[0].data_pagamento);
  }
}

}  // namespace
}  // namespace kb::returns::testing
