// The Bradesco Pag-For writers (both versions): the demo payment's file compared byte for byte
// with golden files derived from the record tables, the item checks, and the run's mends in the
// older design.
#include "remittance/bradesco_pagfor.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "remittance/remittance.h"
#include "sequential_fixture.h"
#include "support/golden.h"
#include "support/sequential_items.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::MemoryRow;

TEST(PagForRecords, EveryRecordTableCoversTheWholeLine) {
  for (const auto& [name, record] : BradescoPagForRecords()) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", record::CheckRecordTable(*record, 500));
  }
}

class PagForRunTest : public SequentialRunTest {
 protected:
  // The run of payment 141 cancelled by its validation log: the log report, then the message.
  void ExpectCancelled() { ExpectCancelledByLog(GeraPagamentoEletronicoBradesco, 141, true); }
};

TEST_F(PagForRunTest, FirstVersionWritesTheDemoPaymentAsTheGoldenFile) {
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoBradesco, 141);
  EXPECT_TRUE(testing::MatchesGolden("pagfor_v1.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento(141, "SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento(141, "NOME_ARQUIVO"));
  EXPECT_EQ(1, Contador(141));
}

// A street number another program stored as '' is NULL, as in Oracle: the file is the one of
// a supplier without a number, byte for byte (the golden file with the address, 048-087 of
// line 2, the street alone).
TEST_F(PagForRunTest, StreetNumberStoredEmptyByAnotherProgramIsNoNumber) {
  db_.Script("UPDATE KEMTO_MAT.FORNECEDOR SET NUMERO_ENDERECO = '' WHERE CODIGO_FORNECEDOR = 1401");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoBradesco, 141);
  std::string want = testing::ReadGolden("pagfor_v1.rem");
  ASSERT_EQ("RUA CONSELHEIRO CRISPINIANO, 120", want.substr(502 + 47, 32));
  want.replace(502 + 47, 40, PadRight("RUA CONSELHEIRO CRISPINIANO", 40));
  EXPECT_EQ(want, testing::ReadBytes(Path()));
}

TEST_F(PagForRunTest, SecondVersionDiffersOnlyWhereTheFavouredPartyStands) {
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoBradescoV2, 141);
  EXPECT_TRUE(testing::MatchesGolden("pagfor_v2.rem", testing::ReadBytes(Path())));
  // The payment order to the favoured party (line 3) and the transfer (line 12) describe their
  // supplier at 002-095 in the second version, their favoured party in the first.
  const auto v1 = SplitLines(DecodeCp1252(testing::ReadGolden("pagfor_v1.rem")));
  const auto v2 = SplitLines(DecodeCp1252(testing::ReadGolden("pagfor_v2.rem")));
  ASSERT_EQ(13u, v1.size());
  ASSERT_EQ(v1.size(), v2.size());
  for (size_t i = 0; i < v1.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const bool favorecido = i + 1 == 3 || i + 1 == 12;
    EXPECT_EQ(favorecido, At(v1[i], 2, 95) != At(v2[i], 2, 95));
    EXPECT_EQ(At(v1[i], 1, 1) + At(v1[i], 96, 500), At(v2[i], 1, 1) + At(v2[i], 96, 500));
  }
}

// Item 14110 of 9 999 999 999 999,99: the items' total, 10 000 000 016 546,24, is written to
// the cent in the trailer's 17 digits (008-024). The golden file with line 11's amount paid
// (205-219) and the trailer's total changed; its document's value (195-204) is the boleto's.
TEST_F(PagForRunTest, PaymentTotalPastFifteenDigitsIsWrittenExactly) {
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 9999999999999.99 "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 14110");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoBradesco, 141);
  std::string want = testing::ReadGolden("pagfor_v1.rem");
  const size_t line11 = 10 * 502, trailer = 12 * 502;
  ASSERT_EQ("000000000132050", want.substr(line11 + 204, 15));
  want.replace(line11 + 204, 15, "999999999999999");
  ASSERT_EQ("00000000001786675", want.substr(trailer + 7, 17));
  want.replace(trailer + 7, 17, "01000000001654624");
  EXPECT_EQ(want, testing::ReadBytes(Path()));
  EXPECT_EQ("E", Pagamento(141, "SITUACAO"));
}

// A total past what the trailer's 17 digits hold (100 transfers of 9 999 999 999 999,99) is
// refused with the other faults of the payment, naming the total and the field; no file.
TEST_F(PagForRunTest, PaymentTotalPastTheTrailersDigitsCancelsTheRunNamingIt) {
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET VALOR = 9999999999999.99 "
           "WHERE ID_ITEM_PAGAMENTO_TRANSF = 14111");
  const char* const kColunas =
      "SEQUENCIAL_PAGAMENTO, MODALIDADE_PAGAMENTO, VALOR, TIPO_PESSOA_FAVORECIDO, CNPJ_FAVORECIDO, "
      "RAZAO_SOCIAL_FAVORECIDO, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE, "
      "DIGITO_CONTA_CORRENTE, ENDERECO, BAIRRO, CIDADE, CEP, UF";
  const char* const kDigitos =
      "(SELECT 0 N FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL "
      "SELECT 3 FROM DUAL UNION ALL SELECT 4 FROM DUAL UNION ALL SELECT 5 FROM DUAL UNION ALL "
      "SELECT 6 FROM DUAL UNION ALL SELECT 7 FROM DUAL UNION ALL SELECT 8 FROM DUAL UNION ALL "
      "SELECT 9 FROM DUAL)";
  db_.Exec(std::string("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, ") +
           kColunas + ") SELECT 20000 + D.N * 10 + U.N, " + kColunas +
           " FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA, " + kDigitos + " D, " + kDigitos +
           " U WHERE ID_ITEM_PAGAMENTO_TRANSF = 14111 AND D.N * 10 + U.N < 99");
  ExpectCancelled();
  EXPECT_EQ((std::vector<std::string>{
                "O total do pagamento 141, 1.000.000.000.012.865,75, não cabe nas posições 008-024 do "
                "trailer do arquivo, de 17 dígitos (até 999.999.999.999.999,99): divida o pagamento"}),
            Log());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged(141);
}

TEST_F(PagForRunTest, ValueTooLongForItsFieldMakesTheFileCheckRefuseIt) {
  // Supplier 1401's agency digit of two characters makes its record (line 2) one longer.
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET DIGITO_AGENCIA = '61' WHERE CODIGO_FORNECEDOR = 1401");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information,
                   "Arquivo com erro na linha 2 (Tamanho inválido).\rTente gerá-lo novamente!");
  Run(GeraPagamentoEletronicoBradesco, 141);
  EXPECT_FALSE(FileExists(Path()));  // a file the check refuses is never left to be sent
  ExpectPaymentUnchanged(141);
}

TEST_F(PagForRunTest, ErrorWhileWritingClosesTheFileAndSendsNothing) {
  // The account's parameters without the complementary account, which only the transactions
  // read: the error reaches the host after the header was written.
  testing::TestUi ui;
  EXPECT_THROW(Run(GeraPagamentoEletronicoBradesco, 141,
                   [](host::TF_Enviar_Pagamento_Banco& form) {
                     db::Query& q = *form.Q_Parametro;
                     q.Close();
                     q.SQL.SetText(
                         "SELECT PP.DIRETORIO_ARQUIVO_REMESSA, PP.IDENTIFICACAO_EMPRESA, "
                         "PP.CNPJ_EMPRESA, PP.RAZAO_SOCIAL_EMPRESA "
                         "FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO PP "
                         "WHERE PP.SEQUENCIAL_CONTA_CORRENTE = 141");
                     q.Open();
                   }),
               EDatabaseError);
  // The file, header only, is not left under the name the bank receives.
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged(141);
}

// A bill's code the items hold is checked whatever layout carries it: a digitable line with
// a wrong digit in its second block and a bar code with a wrong general digit each log a row,
// and the run stops before any file. Item 14109's bar code, right, carries its 2.450,00.
TEST_F(PagForRunTest, BillCodesWhoseCheckDigitsFailCancelTheRun) {
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET "
           "CODIGO_BARRA_BOLETO = '85650000024500002391122233300018120240300007', "
           "LINHA_DIGITAVEL_BOLETO = '856500000240500002391126223330001817202403000070' "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 14109");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET CODIGO_BARRA_BOLETO = "
           "'85670000006512800239112223330001820240300007' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 14110");
  ExpectCancelled();
  EXPECT_EQ((std::vector<std::string>{
                "A linha digitável 856500000240500002391126223330001817202403000070 da conta ou "
                "tributo não confere: o dígito do bloco 2 está incorreto!",
                "O código de barras 85670000006512800239112223330001820240300007 da conta ou "
                "tributo não confere: o dígito verificador geral (4º dígito) está incorreto!"}),
            Log());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged(141);
}

// ---------------------------------------------------------------------------------------------
// Item checks.

TEST(PagForItemChecks, EachCheckFailingAloneLogsItsMessage) {
  const char* kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
  const char* kBanco = "Código banco fornecedor incorreto!";
  const char* kAgenciaConta =
      "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
  const char* kAgencia = "Verifique a Agencia e dígito da Agência!";
  const char* kContaSemDigitoAgencia =
      "Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!";
  const char* kCarteira =
      "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!";
  const char* kNossoNumero =
      "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!";
  const char* kNumeroTitulo =
      "Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não "
      "é válido!";
  const char* kCodigoBarras =
      "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!";
  const char* kFator =
      "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!";
  struct Case {
    const char* name;
    const char* tipo;
    const char* modalidade;
    const char* column;  // set to `value`; nullptr: the item as it is
    const char* value;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"every modality as it is", "D", "01", nullptr, "", {}},
      {"payment order", "D", "02", nullptr, "", {}},
      {"tracked title", "D", "30", nullptr, "", {}},
      {"Bradesco boleto", "D", "31", nullptr, "", {}},
      {"blank modality: nothing of a modality", "D", " ", "codigo_banco_fornecedor", "", {kModalidade}},
      {"modality of no Pag-For form", "D", "04", nullptr, "", {kModalidade}},
      {"modality of one digit", "T", "1", nullptr, "", {kModalidade}},
      {"transfer by DOC without bank", "T", "03", "codigo_banco_fornecedor", " ", {kBanco}},
      {"TED without account digit", "D", "07", "digito_conta_corrente", "", {kContaSemDigitoAgencia}},
      {"TED needs no agency digit", "D", "08", "digito_agencia_fornecedor", "", {}},
      {"credit without account", "D", "01", "conta_corrente", " ", {kAgenciaConta}},
      {"savings without agency digit", "D", "05", "digito_agencia_fornecedor", "", {kAgenciaConta}},
      {"payment order without agency digit", "D", "02", "digito_agencia_fornecedor", "", {kAgencia}},
      {"payment order needs no account", "D", "02", "conta_corrente", "", {}},
      {"Bradesco boleto without account digit", "D", "31", "digito_conta_corrente", "", {kAgenciaConta}},
      {"Bradesco boleto without wallet", "D", "31", "carteira", " ", {kCarteira}},
      {"a wallet of 0 is one", "D", "31", "carteira", "0", {}},
      {"Bradesco boleto without nosso número", "D", "31", "nosso_numero", "",
       {kNossoNumero, kCodigoBarras}},
      {"Bradesco boleto with a nosso número of 4", "D", "31", "nosso_numero", "1234", {kCodigoBarras}},
      {"boleto without bar-code digit", "D", "31", "DIGITO_CODIGO_BARRA", "", {kCodigoBarras}},
      {"boleto without index", "D", "31", "CODIGO_INDICE", " ", {kCodigoBarras}},
      {"boleto without due factor", "D", "31", "fator_vencimento", "", {kFator}},
      {"other bank's boleto needs no account", "D", "31", "codigo_banco_fornecedor", "341", {}},
      {"credit of document 01 with a title number that is none", "D", "01", "numero_titulo",
       "NF 12", {kNumeroTitulo}},
      {"credit of document 02 takes any title number", "D", "01", "tipo_documento", "02", {}},
      {"a transfer has no title number to check", "T", "01", "numero_titulo", "NF 12", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = ItemSequencial(101, c.modalidade, 10);
    Conta(item, "237", "2345", "0012345", "0");
    item.Set("tipo", c.tipo).Set("digito_agencia_fornecedor", "6").Set("carteira", "09")
        .Set("nosso_numero", "00000054321").Set("campo_livre", "2345090000005432100123450")
        .Set("DIGITO_CODIGO_BARRA", "5").Set("CODIGO_INDICE", "9").Set("fator_vencimento", "9666")
        .Set("tipo_documento", "01").Set("numero_titulo", "123-4/5");
    if (c.column) item.Set(c.column, c.value);
    EXPECT_EQ(c.want, PagForItemFaults(item));
  }
  // An other bank's boleto: its free field of 25 passes, of 4 logs once.
  MemoryRow boleto = ItemSequencial(102, "31", 10);
  boleto.Set("codigo_banco_fornecedor", "341").Set("DIGITO_CODIGO_BARRA", "5")
      .Set("CODIGO_INDICE", "9").Set("fator_vencimento", "9661")
      .Set("campo_livre", "1090000432150350456789000");
  EXPECT_EQ(std::vector<std::string>{}, PagForItemFaults(boleto));
  boleto.Set("campo_livre", "1090");
  EXPECT_EQ(std::vector<std::string>{kCodigoBarras}, PagForItemFaults(boleto));
}

}  // namespace
}  // namespace kb::remittance
