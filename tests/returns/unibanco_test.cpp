// Unibanco's return reader: its fixture, the status from the codes and the state, the
// two-digit years, and bad input.
#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "returns/return_fixture.h"

namespace kb::returns::testing {
namespace {

using UnibancoReaderTest = ReturnReaderTest;

// A Unibanco line of 500 blanks with the given fields.
std::string Uni(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string line = Line(fields);
  return PadRight(line, 500);
}

const std::string kHeader = Uni({{1, "0"}, {2, "2"}, {3, "RETORNO"}, {67, "409UNIBANCO"}});
const std::string kTrailer = Uni({{1, "9"}});

// A document record of item `reference` (15 digits) with its due date, state and first code.
std::string Documento(const char* reference, const char* due, const char* state = "52",
                      const char* code = "", const char* amount = "0000000010000") {
  return Uni({{1, "2"}, {44, "0341"}, {48, "1234"}, {52, "0000054321"}, {65, "1"},
              {66, amount}, {79, reference}, {106, "MARIA SOUZA"}, {253, due}, {351, due},
              {376, state}, {384, code}});
}

TEST_F(UnibancoReaderTest, ReadEveryRecordKindOfTheFixture) {
  Read(&ProcessarRetornoUnibanco, Fixture("unibanco.ret"));
  // The sub-kind 5 line (ID 5) counts and answers nothing; item 105 (ID 11) was answered; the
  // header and the trailer give no row. A payment record is processed with state "17" or "22",
  // every other record with "52"; any code rejects; "OK" takes the due date.
  const std::vector<Row> want = {
      {.id = "1", .situacao = "OK", .fornecedor = "JOSÉ DA SILVA", .banco = "409",
       .agencia = "0456", .conta_corrente = "123456", .digito_conta_corrente = "7",
       .campo_total = "409/0456/123456-7/JOSÉ DA SILVA", .numero_pagamento = "0000000101",
       .valor_documento = "100", .valor_pagamento = "100,5", .tipo_documento = "0",
       .data_vencimento = "14/08/2025", .data_pagamento = "14/08/2025", .numero_titulo = "5101",
       .tipo = "D", .codigo_banco = "409", .id_titulo_pagar_modalidade = "7101",
       .processar = "1"},
      {.id = "2", .fornecedor = "PEDRO ALVES", .banco = "341", .agencia = "0789",
       .conta_corrente = "321", .digito_conta_corrente = "X",
       .campo_total = "341/0789/321-X/PEDRO ALVES", .numero_pagamento = "0000012345",
       .valor_documento = "5", .valor_pagamento = "5", .tipo_documento = "0",
       .data_vencimento = "15/08/2025", .numero_titulo = "5345", .tipo = "D",
       .codigo_banco = "409", .id_titulo_pagar_modalidade = "7345", .processar = "0"},
      {.id = "3", .situacao = "OK", .fornecedor = "MARIA SOUZA", .banco = "341",
       .agencia = "1234", .digito_agencia = "5", .conta_corrente = "54321",
       .digito_conta_corrente = "X", .campo_total = "341/1234-5/54321-X",
       .numero_pagamento = "000000000000102", .valor_documento = "200",
       .valor_pagamento = "200", .tipo_documento = "0", .data_vencimento = "20/08/2025",
       .data_pagamento = "20/08/2025", .numero_titulo = "5102", .tipo = "D",
       .codigo_banco = "409", .id_titulo_pagar_modalidade = "7102", .processar = "1"},
      {.id = "4", .situacao = "REJEITADO", .fornecedor = "COMERCIAL ABC", .banco = "237",
       .agencia = "0100", .digito_agencia = "1", .conta_corrente = "777",
       .digito_conta_corrente = "7", .campo_total = "237/0100-1/777-7",
       .numero_pagamento = "000000000000103", .valor_documento = "300",
       .valor_pagamento = "300", .tipo_documento = "0", .data_vencimento = "15/08/2025",
       .ir1 = "AB", .ir2 = "CD", .numero_titulo = "5103", .tipo = "D", .codigo_banco = "409",
       .id_titulo_pagar_modalidade = "7103", .processar = "1"},
      {.id = "6", .situacao = "OK", .fornecedor = "FORNECEDOR DE PAPEL LTDA", .banco = "237",
       .campo_total = "237/FORNECEDOR DE PAPEL LTDA", .numero_pagamento = "000000000000104",
       .valor_documento = "150", .valor_pagamento = "150", .tipo_documento = "0",
       .data_vencimento = "10/08/2025", .data_pagamento = "10/08/2025", .numero_titulo = "5104",
       .tipo = "D", .codigo_banco = "409", .id_titulo_pagar_modalidade = "7104",
       .processar = "1"},
      {.id = "7", .fornecedor = "SANEAMENTO BASICO SA", .banco = "341",
       .campo_total = "341/SANEAMENTO BASICO SA", .numero_pagamento = "000000000000106",
       .valor_documento = "89,9", .valor_pagamento = "89,9", .tipo_documento = "0",
       .data_vencimento = "12/08/2025", .ir3 = "XY", .numero_titulo = "5106", .tipo = "D",
       .codigo_banco = "409", .id_titulo_pagar_modalidade = "7106", .processar = "0"},
      // Tax records: the due date read year, month, day.
      {.id = "8", .situacao = "OK", .fornecedor = "RECEITA FEDERAL", .banco = "409",
       .agencia = "0456", .conta_corrente = "123456", .digito_conta_corrente = "7",
       .campo_total = "409/DARF/RECEITA FEDERAL", .numero_pagamento = "00000000107",
       .valor_documento = "456,78", .valor_pagamento = "456,78", .tipo_documento = "0",
       .data_vencimento = "15/08/2025", .data_pagamento = "15/08/2025", .numero_titulo = "5107",
       .tipo = "D", .codigo_banco = "409", .id_titulo_pagar_modalidade = "7107",
       .processar = "1"},
      {.id = "9", .fornecedor = "INSS", .banco = "409", .agencia = "0456",
       .conta_corrente = "123456", .digito_conta_corrente = "7", .campo_total = "409/GPS/INSS",
       .numero_pagamento = "00000000108", .valor_documento = "845,2",
       .valor_pagamento = "845,2", .tipo_documento = "0", .numero_titulo = "5108", .tipo = "D",
       .codigo_banco = "409", .id_titulo_pagar_modalidade = "7108", .processar = "1"},
      {.id = "10", .situacao = "OK", .fornecedor = "PREFEITURA", .banco = "409",
       .agencia = "0456", .conta_corrente = "123456", .digito_conta_corrente = "7",
       .numero_pagamento = "00000000109", .valor_documento = "10", .valor_pagamento = "10",
       .tipo_documento = "0", .data_vencimento = "31/12/1999", .data_pagamento = "31/12/1999",
       .numero_titulo = "5109", .tipo = "D", .codigo_banco = "409",
       .id_titulo_pagar_modalidade = "7109", .processar = "1"},
  };
  EXPECT_EQ(want, Rows());
  EXPECT_TRUE(form().b_processa->Enabled);
  // The file kind and its caption are not this reader's.
  EXPECT_EQ(0, form().tipo_arquivo_retorno);
  EXPECT_EQ("Confirmação de Agendamento", form().Label8->Caption);
}

TEST_F(UnibancoReaderTest, StatusFromTheCodesTheStateAndTheStatusDate) {
  struct Case {
    const char* what;
    std::string line;
    const char* situacao;
    const char* data_pagamento;
  };
  const Case cases[] = {
      {"processed", Documento("101", "150825"), "OK", "15/08/2025"},
      {"a code rejects whatever the state", Documento("101", "150825", "17", "ZZ"), "REJEITADO",
       ""},
      {"not processed", Documento("101", "150825", "17"), "", ""},
      {"a zero status date decides nothing", Documento("101", "000000", "52", "ZZ"), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(&ProcessarRetornoUnibanco, WriteFile({kHeader, c.line, kTrailer}));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(c.situacao, rows[0].situacao);
    EXPECT_EQ(c.data_pagamento, rows[0].data_pagamento);
  }
}

TEST_F(UnibancoReaderTest, TwoDigitYearsFallInTheWindowAroundTheClocksYear) {
  Clock::SetFixed(EncodeDate(2026, 5, 4));
  struct Case {
    const char* due;
    const char* want;
  };
  const Case cases[] = {
      {"010176", "01/01/1976"}, {"311299", "31/12/1999"}, {"010100", "01/01/2000"},
      {"311275", "31/12/2075"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due);
    Read(&ProcessarRetornoUnibanco, WriteFile({kHeader, Documento("101", c.due), kTrailer}));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(c.want, rows[0].data_vencimento);
    EXPECT_EQ(c.want, rows[0].data_pagamento);
  }
}

TEST_F(UnibancoReaderTest, BadInputEndsAsTheUserCanTell) {
  const std::string missing = WriteFile({}, "missing.ret") + ".none";
  struct Case {
    const char* what;
    std::string path;
    const char* warning;  // the warning the user is shown, if any
    bool refused;         // the run ends with the silent abort after the warning
    std::vector<std::string> references;  // the rows posted
  };
  const std::vector<Case> cases = {
      {"a CNAB 240 file",
       WriteFile({Line({{1, "237"}, {4, "0000"}, {8, "0"}}), Documento("101", "150825")},
                 "cnab240.ret"),
       "Atenção! Este arquivo de retorno é do banco 237 e o retorno escolhido é o do banco 409! "
       "Nenhum registro foi lido.",
       true, {}},
      {"a return whose header names no bank where Unibanco's names it (Safra's layout)",
       WriteFile({Uni({{1, "0"}, {2, "2"}, {3, "RETORNO"}, {67, "MER"}, {77, "422"}}),
                  Documento("101", "150825"), kTrailer},
                 "safra.ret"),
       "Atenção! O arquivo não é um arquivo de retorno do banco 409: o cabeçalho não traz o "
       "código do banco nas posições 067-069!",
       true, {}},
      {"the remittance file",
       WriteFile({Uni({{1, "0"}, {2, "1"}, {3, "REMESSA"}}), Documento("101", "150825")},
                 "remessa.ret"),
       "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!", true, {}},
      {"a short line, an amount and a due date that do not convert",
       WriteFile({kHeader, Documento("101", "150825"),
                  Uni({{1, "1"}, {215, "409"}, {273, "0000000102"}}).substr(0, 300),
                  Documento("103", "150825", "52", "", "00000000001X0"),
                  Documento("104", "310225"), Documento("106", "150825"), kTrailer},
                 "bad.ret"),
       "Atenção! 3 registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora do "
       "resultado:\n"
       "Linha 3: registro de pagamento, referência 0000000102: VALOR_DOCUMENTO: '' não é um "
       "valor válido\n"
       "Linha 4: registro de documento, referência 103: VALOR_DOCUMENTO: '00000000001X0' não é "
       "um valor válido\n"
       "Linha 5: registro de documento, referência 104: DATA_PAGAMENTO: '310225' não é uma "
       "data válida",
       false, {"101", "106"}},
  };
  EXPECT_THROW(Read(&ProcessarRetornoUnibanco, missing), EInOutError);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(form().b_processa->Enabled);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.warning) ui.ExpectMessage(ui::MsgDlgType::Warning, c.warning);
    if (c.refused) {
      EXPECT_THROW(Read(&ProcessarRetornoUnibanco, c.path), EAbort);
    } else {
      Read(&ProcessarRetornoUnibanco, c.path);
    }
    std::vector<std::string> references;
    for (const Row& r : Rows()) references.push_back(r.numero_pagamento);
    EXPECT_EQ(c.references, references);
    EXPECT_EQ(!c.refused, form().b_processa->Enabled);
  }
  EXPECT_EQ(0, QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO "
                          "WHERE RETORNO = 'O' AND SEQUENCIAL_ITEM_PAGAMENTO <> 105").AsInteger());
}

// Every matched record gives a row, also a later one of an item that already has one.
TEST_F(UnibancoReaderTest, ARepeatedRecordOfAnItemGivesItsOwnRow) {
  Read(&ProcessarRetornoUnibanco,
       WriteFile({kHeader, Documento("101", "150825", "52", "ZZ"), Documento("101", "150825"), kTrailer}));
  ExpectRejectionThenPayment();
}

}  // namespace
}  // namespace kb::returns::testing
