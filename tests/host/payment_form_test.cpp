// The host's payment form: the payment, the account's parameters, the items of sql_arquivo (with
// a batch condition after it), the day's remittance number and the batches.
#include "host/payment_form.h"

#include <gtest/gtest.h>

#include "support/db_fixture.h"
#include "frame/data_module.h"
#include "platform/errors.h"

namespace kb::host {
namespace {

class PaymentFormTest : public kbtest::DbTest {
 protected:
  void SetUp() override {
    kbtest::DbTest::SetUp();
    Exec("INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR, CODIGO_ISPB) VALUES "
         "(341, 'ITAU', 'CNAB 240', '60701190'), (237, 'BRADESCO', 'CNAB 240', '60746948')");
    Exec("INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) "
         "VALUES (1, 341, '0350', '1')");
    Exec("INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, "
         "DIGITO_CONTA) VALUES (1, 1, '12345', '6')");
    Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, DIRETORIO_ARQUIVO_REMESSA, "
         "RAZAO_SOCIAL_EMPRESA, CNPJ_EMPRESA, TIPO_INSCRICAO_EMPRESA, NUMERO_CONTA) "
         "VALUES (1, '/srv/remessa', 'EMPRESA TESTE', '12.345.678/0001-95', 2, '99999')");
    Exec("INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, TIPO_PESSOA, RAZAO_SOCIAL, CGC, ENDERECO, "
         "NUMERO_ENDERECO, CODIGO_BANCO, CODIGO_AGENCIA, CONTA_CORRENTE, DIGITO_CONTA_CORRENTE) VALUES "
         "(1, 'J', 'PAPELARIA', '11.222.333/0001-81', 'RUA A', '10', 237, '1234', '98765', '4')");
    Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 5, DATE '2025-06-10', 1)");
    // Title 11 is 4 days late (mora 0,25 a day, fine 2,00); title 12 is on time.
    Exec("INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, VALOR, DATA_VENCIMENTO, "
         "MULTA, MORA_DIARIA) VALUES (11, 1, 100, DATE '2025-06-06', 2, 0.25), "
         "(12, 1, 200, DATE '2025-06-12', 2, 0.25)");
    Exec("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
         "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO, LINHA_DIGITAVEL_BOLETO, "
         "RAZAO_SOCIAL_FAVORECIDO) VALUES "
         "(101, 1, 11, '01', '20', 100, NULL, NULL), "
         "(102, 1, 12, '31', '20', 200, '34191.23454 67890.123457 67890.123457 8 12340000012345', 'CEDENTE')");
    Exec("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
         "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR, RAZAO_SOCIAL_FAVORECIDO, CODIGO_BANCO) "
         "VALUES (501, 1, '01', '20', 50.5, 'FILIAL', 341)");
    form_.LoadPayment(1);
  }

  // Column values of every row of Q_Arquivo, joined with "|".
  std::vector<std::string> Rows(const std::vector<std::string>& columns) {
    std::vector<std::string> out;
    db::Query& q = *form_.Q_Arquivo;
    for (q.First(); !q.Eof(); q.Next()) {
      std::string row;
      for (const auto& c : columns) row += (row.empty() ? "" : "|") + q.FieldByName(c).AsString();
      out.push_back(row);
    }
    return out;
  }

  TF_Enviar_Pagamento_Banco form_{&frame::Data_Base()};
};

TEST_F(PaymentFormTest, PaymentAndParametersOnTheirRows) {
  db::Query& p = *form_.Q_Pagamento;
  EXPECT_EQ(341, p.FieldByName("codigo_banco").AsInteger());
  EXPECT_EQ("CNAB 240", p.FieldByName("LEIAUTE_PAGFOR").AsString());
  EXPECT_EQ("EMPRESA TESTE", p.FieldByName("razao_social_empresa").AsString());
  EXPECT_EQ("10/06/2025", p.FieldByName("data_pagamento").AsString());
  EXPECT_EQ(0, p.FieldByName("REMESSA_PIX").AsInteger());
  db::Query& par = *form_.Q_Parametro;
  EXPECT_EQ("/srv/remessa", par.FieldByName("diretorio_arquivo_remessa").AsString());
  // The parameters' own account wins; the agency comes from the account register.
  EXPECT_EQ("99999", par.FieldByName("numero_conta").AsString());
  EXPECT_EQ("6", par.FieldByName("digito_conta").AsString());
  EXPECT_EQ("0350", par.FieldByName("codigo_agencia").AsString());
  EXPECT_EQ("ITAU", par.FieldByName("BANCO").AsString());
}

TEST_F(PaymentFormTest, UnknownPaymentIsRefused) {
  try {
    form_.LoadPayment(99);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ("Pagamento 99 não encontrado", e.what());
  }
}

TEST_F(PaymentFormTest, ItemsCarryTitlesTransfersAndTheTotal) {
  EXPECT_EQ((std::vector<std::string>{
                "D|101|11|1|PAPELARIA|350,5|3",
                "D|102|12|1|CEDENTE|350,5|3",
                "T|501|0|0|FILIAL|350,5|3",
            }),
            Rows({"tipo", "sequencial_item_pagamento", "sequencial_titulo_pagar", "codigo_fornecedor",
                  "razao_social_favorecido", "valor_total", "qtd_pagamentos"}));
}

// A NULL part of a concatenation counts as empty, as in Oracle: a supplier without a street
// number has its street as address, a natural person whose CPF lacks its check digits the nine
// digits and "0000".
TEST_F(PaymentFormTest, ANullPartOfTheAddressOrTheCpfCountsAsEmpty) {
  Exec("UPDATE KEMTO_MAT.FORNECEDOR SET NUMERO_ENDERECO = NULL, TIPO_PESSOA = 'F', CGC = '123.456.789'");
  form_.LoadPayment(1);
  EXPECT_EQ((std::vector<std::string>{"RUA A|1234567890000", "RUA A|1234567890000", ""}),
            Rows({"ENDERECO_FORNECEDOR", "CPF_FORNECEDOR"}));
}

TEST_F(PaymentFormTest, LateTitleCarriesMoraAndFine) {
  EXPECT_EQ((std::vector<std::string>{"4|1|2|0,25", "0|0|0|0,25", "0|0|0|0"}),
            Rows({"DIAS_ATRASO", "VALOR_MORA", "MULTA", "MORA_DIARIA"}));
}

TEST_F(PaymentFormTest, BoletoPartsComeFromTheDigitableLine) {
  db::Query& q = *form_.Q_Arquivo;
  ASSERT_TRUE(q.Locate("sequencial_item_pagamento", Variant(int64_t{102})));
  EXPECT_EQ("34198123400000123451234567890123456789012345", q.FieldByName("codigo_barra_boleto").AsString());
  EXPECT_EQ(341, q.FieldByName("codigo_banco_fornecedor").AsInteger());
  EXPECT_EQ("8", q.FieldByName("DIGITO_CODIGO_BARRA").AsString());
  EXPECT_EQ("1234", q.FieldByName("fator_vencimento").AsString());
  EXPECT_DOUBLE_EQ(123.45, q.FieldByName("VALOR_DOCUMENTO").AsFloat());
  EXPECT_EQ("1234567890123456789012345", q.FieldByName("campo_livre").AsString());
  EXPECT_EQ("12/06/2025", q.FieldByName("data_vencimento_sem_formato").AsString());
  // A credit item pays into the supplier's own account.
  ASSERT_TRUE(q.Locate("sequencial_item_pagamento", Variant(int64_t{101})));
  EXPECT_EQ(237, q.FieldByName("codigo_banco_fornecedor").AsInteger());
  EXPECT_EQ("60746948", q.FieldByName("codigo_ispb").AsString());
  EXPECT_EQ("98765", q.FieldByName("conta_corrente").AsString());
  EXPECT_EQ("RUA A, 10", q.FieldByName("endereco_fornecedor").AsString());
  EXPECT_DOUBLE_EQ(100, q.FieldByName("VALOR_DOCUMENTO").AsFloat());
}

// The wallet that the boleto checks read: Bradesco's at 24-25 of the bar code, HSBC's at 42-43 of
// a registered boleto, "CNR" for HSBC's unregistered kind; none for other banks.
TEST_F(PaymentFormTest, BoletoWalletComesFromItsBank) {
  // A digitable line for a bank and a 25-character free field (check digits are not read).
  auto line = [](const std::string& bank, const std::string& free) {
    return bank + "9" + free.substr(0, 5) + "0" + free.substr(5, 10) + "0" + free.substr(15, 10) +
           "0" + "1" + "12340000012345";
  };
  const struct {
    const char* bank;
    const char* free;
    const char* carteira;
  } cases[] = {
      {"237", "1234090000000000100123450", "09"},
      {"399", "1234567890112340012345001", "00"},
      {"399", "1234567123456789012330012", "CNR"},
      {"341", "1101234567880057123457000", ""},
  };
  for (const auto& c : cases) {
    Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = '" +
         line(c.bank, c.free) + "' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 102");
    form_.LoadPayment(1);
    db::Query& q = *form_.Q_Arquivo;
    ASSERT_TRUE(q.Locate("sequencial_item_pagamento", Variant(int64_t{102})));
    EXPECT_EQ(std::string(c.bank) + "91" + "12340000012345" + c.free,
              q.FieldByName("codigo_barra_boleto").AsString());
    EXPECT_EQ(c.carteira, q.FieldByName("carteira").AsString()) << c.bank << " " << c.free;
  }
}

TEST_F(PaymentFormTest, BatchConditionFollowsTheSavedText) {
  db::Query& q = *form_.Q_Arquivo;
  q.Close();
  q.SQL.SetText(form_.sql_arquivo);
  q.SQL.Add("WHERE V.FINALIDADE_DOC = :FINALIDADE_DOC");
  q.SQL.Add("  AND V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
  q.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(1);
  q.ParamByName("DATA_PAGAMENTO").SetAsDateTime(form_.Q_Pagamento->FieldByName("data_pagamento").AsDateTime());
  q.ParamByName("FINALIDADE_DOC").SetAsString("20");
  q.ParamByName("MODALIDADE_PAGAMENTO").SetAsString("01");
  q.Open();
  // The total still counts every item of the payment.
  EXPECT_EQ((std::vector<std::string>{"101|350,5", "501|350,5"}),
            Rows({"sequencial_item_pagamento", "valor_total"}));
}

// Each column has the same affinity in both parts of the item query, so SQLite reads the
// compound in place instead of copying every row through a co-routine (a column of another
// affinity makes every run of the item query about twice as slow); a batch seeks its own items.
TEST_F(PaymentFormTest, ItemQueryIsReadInPlaceAndABatchSeeksItsItems) {
  const auto plan = db::QueryPlan(frame::Data_Base().connection(),
                                  form_.sql_arquivo + "WHERE V.FINALIDADE_DOC = :FINALIDADE_DOC\n" +
                                      "  AND V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO \n");
  int seeks = 0;
  for (const std::string& step : plan) {
    EXPECT_EQ(std::string::npos, step.find("CO-ROUTINE")) << step;
    if (step.find("FINALIDADE_DOC=? AND MODALIDADE_PAGAMENTO=?") != std::string::npos) ++seeks;
  }
  EXPECT_EQ(2, seeks);  // the titles' items and the transfers
}

TEST_F(PaymentFormTest, BatchesArePurposeAndModalityPairs) {
  Exec("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
       "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO) VALUES "
       "(103, 1, 11, '01', '98', 1), (104, 1, 11, '01', NULL, 1)");
  db::Query& l = *form_.Q_Lote;
  l.Close();
  l.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(1);
  l.Open();
  std::vector<std::string> rows;
  for (l.First(); !l.Eof(); l.Next())
    rows.push_back(l.FieldByName("numero_lote").AsString() + "|" + l.FieldByName("finalidade_doc").AsString() +
                   "|" + l.FieldByName("modalidade_pagamento").AsString() + "|" +
                   l.FieldByName("qtde_lotes").AsString());
  EXPECT_EQ((std::vector<std::string>{"1|20|01|3", "2|20|31|3", "3|98|01|3"}), rows);
}

TEST_F(PaymentFormTest, RemittanceNumberCountsTheNamesTheAccountsFilesWereGivenThatDay) {
  // The day is 10/06/2025: the name's "PG1006". Each name is stored on a payment of account 1
  // (or of the account given) dated as given: the payment's date does not matter, the day the
  // name carries does. Account 2 writes into another folder, account 3 into account 1's.
  Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
       "DIRETORIO_ARQUIVO_REMESSA) VALUES (2, '/srv/outra'), (3, '/srv/remessa')");
  struct Name {
    const char* name;
    const char* date = "2025-06-10";
    int conta = 1;
  };
  struct Case {
    const char* what;
    std::vector<Name> names;
    int64_t want;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"one", {{"PG100605"}}, 6},
      {"past 99", {{"PG100699"}, {"PG1006100"}}, 101},
      {"payments of other dates sent today",
       {{"PG100600", "2025-06-11"}, {"PG100601", "2025-06-12"}}, 2},
      {"Santander's name, stored like the others'", {{"PG100603", "2025-06-20"}}, 4},
      {"a name typed in lower case", {{"pg100607"}}, 8},
      {"other days, other forms, an account of another folder",
       {{"PG310512"}, {"PG090630"}, {"outro_nome"}, {"PGABCD07"}, {"PG1006X1"}, {"PG1006"},
        {"PG100640", "2025-06-10", 2}},
       0},
      {"an account of the same folder", {{"PG100602"}, {"PG100609", "2025-06-10", 3}}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO > 1");
    int key = 10;
    for (const Name& n : c.names)
      Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
           "SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO) VALUES (" + std::to_string(key++) +
           ", DATE '" + n.date + "', " + std::to_string(n.conta) + ", '" + n.name + "')");
    db::Query& r = *form_.Q_Remessa;
    r.Close();
    r.ParamByName("data").SetAsDateTime(EncodeDate(2025, 6, 10));
    r.ParamByName("conta").SetAsFloat(1);
    r.Open();
    EXPECT_EQ(c.want, r.FieldByName("remessa").AsInteger());
  }
}

TEST(PasswordDialogTest, OffersItsComponentsByName) {
  TF_Enviar_Pagamento_Banco_Senha senha;
  EXPECT_EQ("REM", senha.OpenDialog1->DefaultExt);
  EXPECT_EQ(senha.OpenDialog1, senha.FindComponent("OpenDialog1"));
  EXPECT_EQ(senha.CheckCGC1, senha.FindComponent("CheckCGC1"));
  EXPECT_EQ(senha.CheckCPF1, senha.FindComponent("CheckCPF1"));
}

}  // namespace
}  // namespace kb::host
