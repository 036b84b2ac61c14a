// Itaú's CNAB 240 return reader: its fixture, the file kind decided by the occurrence codes,
// and the end rule of b_processa.
#include <gtest/gtest.h>

#include "returns/return_fixture.h"

namespace kb::returns::testing {
namespace {

using ItauReaderTest = ReturnReaderTest;

TEST_F(ItauReaderTest, ReadEveryDetailKindOfTheFixture) {
  Read(&ProcessarRetornoItau, Fixture("itau.ret"));
  // Item 999 (ID 4) is not in the database; the J-52 (ID 6) is looked up with the text at
  // 183,20, which is no number; item 105 (ID 7) was answered.
  const std::vector<Row> want = {
      {.id = "1", .situacao = "OK", .fornecedor = "JOSÉ DA SILVA", .banco = "341",
       .agencia = "01234", .digito_agencia = "5", .conta_corrente = "12345",
       .digito_conta_corrente = "6", .campo_total = "341/01234-5/12345-6",
       .numero_pagamento = "101", .valor_documento = "100", .valor_pagamento = "100,5",
       .tipo_documento = "0", .data_vencimento = "14/08/2025", .data_pagamento = "15/08/2025",
       .ir1 = "00", .numero_titulo = "5101", .tipo = "D", .codigo_banco = "341",
       .id_titulo_pagar_modalidade = "7101"},
      {.id = "2", .situacao = "OK", .fornecedor = "MARIA SOUZA", .banco = "1",
       .agencia = "00999", .digito_agencia = "X", .conta_corrente = "54321",
       .digito_conta_corrente = "0", .campo_total = "1/00999-X/54321-0",
       .numero_pagamento = "102", .valor_documento = "200", .valor_pagamento = "0",
       .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "20/08/2025",
       .data_pagamento = "20/08/2025", .ir1 = "BD", .numero_titulo = "5102", .tipo = "D",
       .codigo_banco = "341", .id_titulo_pagar_modalidade = "7102"},
      {.id = "3", .situacao = "REJEITADO", .fornecedor = "COMERCIAL ABC", .banco = "237",
       .agencia = "00100", .digito_agencia = "1", .conta_corrente = "777",
       .digito_conta_corrente = "7", .campo_total = "237/00100-1/777-7",
       .numero_pagamento = "103", .valor_documento = "300", .valor_pagamento = "300",
       .tipo_documento = "0", .forma_pagamento = "1", .data_vencimento = "15/08/2025",
       .ir1 = "AG", .ir2 = "IB", .numero_titulo = "5103", .tipo = "D", .codigo_banco = "341",
       .id_titulo_pagar_modalidade = "7103"},
      {.id = "5", .situacao = "OK", .fornecedor = "FORNECEDOR DE PAPEL LTDA", .banco = "341",
       .campo_total = "341/FORNECEDOR DE PAPEL LTDA", .numero_pagamento = "104",
       .valor_documento = "150", .valor_pagamento = "152,5", .tipo_documento = "0",
       .forma_pagamento = "30", .data_vencimento = "10/08/2025",
       .data_pagamento = "15/08/2025", .ir1 = "00", .numero_titulo = "5104", .tipo = "D",
       .codigo_banco = "341", .id_titulo_pagar_modalidade = "7104"},
      {.id = "8", .situacao = "OK", .fornecedor = "SANEAMENTO BASICO SA", .banco = "341",
       .agencia = "1234", .conta_corrente = "1234567", .campo_total = "341/1234-/1234567-",
       .numero_pagamento = "106", .valor_documento = "89,9", .valor_pagamento = "89,9",
       .tipo_documento = "0", .forma_pagamento = "13", .data_vencimento = "12/08/2025",
       .data_pagamento = "15/08/2025", .ir1 = "00", .numero_titulo = "5106", .tipo = "D",
       .codigo_banco = "341", .id_titulo_pagar_modalidade = "7106"},
      {.id = "9", .fornecedor = "COMPANHIA DE ENERGIA", .banco = "836",
       .campo_total = "836/COMPANHIA DE ENERGIA", .numero_pagamento = "107",
       .valor_documento = "123,45", .valor_pagamento = "123,45", .tipo_documento = "0",
       .forma_pagamento = "13", .ir1 = "BD", .numero_titulo = "5107", .tipo = "D",
       .codigo_banco = "341", .id_titulo_pagar_modalidade = "7107"},
      // The tax segments read their amounts and dates where their form writes them.
      {.id = "10", .situacao = "OK", .fornecedor = "INSS GPS", .banco = "341",
       .campo_total = "341/-/-", .numero_pagamento = "108", .valor_documento = "123,45",
       .valor_pagamento = "123,45", .tipo_documento = "0", .forma_pagamento = "17",
       .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025", .ir1 = "BD",
       .numero_titulo = "5108", .tipo = "D", .codigo_banco = "341",
       .id_titulo_pagar_modalidade = "7108"},
      {.id = "11", .situacao = "OK", .fornecedor = "RECEITA FEDERAL", .banco = "341",
       .campo_total = "341/-/-", .numero_pagamento = "109", .valor_documento = "500",
       .valor_pagamento = "510", .tipo_documento = "0", .forma_pagamento = "16",
       .data_vencimento = "31/07/2025", .data_pagamento = "15/08/2025", .ir1 = "00",
       .numero_titulo = "5109", .tipo = "D", .codigo_banco = "341",
       .id_titulo_pagar_modalidade = "7109"},
  };
  EXPECT_EQ(want, Rows());
  EXPECT_EQ(0, form().tipo_arquivo_retorno);
  EXPECT_EQ("Confirmação de Pagamentos", form().Label8->Caption);
  EXPECT_TRUE(form().b_processa->Enabled);
}

// A small Itaú file with one segment A for each set of codes (references 101 onward; 999 is not
// in the database).
std::vector<std::string> ItauFile(
    std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> details) {
  std::vector<std::string> lines = {Line({{1, "341"}, {4, "0000"}, {8, "0"}}),
                                    Line({{1, "341"}, {4, "0001"}, {8, "1"}, {12, "01"}})};
  for (const auto& [reference, codes] : details)
    lines.push_back(Line({{1, "341"}, {4, "0001"}, {8, "3"}, {14, "A"}, {21, "001"},
                          {74, reference}, {94, "15082025"}, {120, "000000000000100"},
                          {155, "15082025"}, {163, "000000000000100"}, Codes(codes)}));
  lines.push_back(Line({{1, "341"}, {4, "0001"}, {8, "5"}}));
  lines.push_back(Line({{1, "341"}, {4, "9999"}, {8, "9"}}));
  return lines;
}

TEST_F(ItauReaderTest, FileKindAndEndRule) {
  struct Case {
    const char* what;
    std::vector<std::string> file;
    std::vector<std::string> situacoes;
    int tipo;
    const char* caption;
    bool enabled;
  };
  const Case cases[] = {
      {"scheduling confirmed", ItauFile({{"101", {"BD"}}, {"102", {"AE", "BD"}}}),
       {"OK", "OK"}, 1, "Confirmação de Agendamento", false},
      {"one scheduling rejected", ItauFile({{"101", {"BD"}}, {"102", {"AG"}}}),
       {"OK", "REJEITADO"}, 1, "Confirmação de Agendamento", true},
      {"a payment in an unmatched record", ItauFile({{"101", {"BD"}}, {"999", {"AE", "00"}}}),
       {"OK"}, 0, "Confirmação de Pagamentos", true},
      // The last record is a scheduling one: the caption still names the file's final kind.
      {"payments then scheduling", ItauFile({{"101", {"00"}}, {"102", {"BD"}}}),
       {"OK", "OK"}, 0, "Confirmação de Pagamentos", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(&ProcessarRetornoItau, WriteFile(c.file));
    std::vector<std::string> situacoes;
    for (const Row& r : Rows()) situacoes.push_back(r.situacao);
    EXPECT_EQ(c.situacoes, situacoes);
    EXPECT_EQ(c.tipo, form().tipo_arquivo_retorno);
    EXPECT_EQ(c.caption, form().Label8->Caption);
    EXPECT_EQ(c.enabled, form().b_processa->Enabled);
  }
}

}  // namespace
}  // namespace kb::returns::testing
