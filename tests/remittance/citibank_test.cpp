// The Citibank writer: the demo payment's file compared byte for byte with the golden file
// derived from the record tables, its item checks, and its need of validar_cnpj_cpf.
#include "remittance/citibank.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/text.h"
#include "remittance/remittance.h"
#include "sequential_fixture.h"
#include "support/golden.h"
#include "support/sequential_items.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::MemoryRow;

TEST(CitibankRecords, EveryRecordTableCoversItsLine) {
  for (const auto& r : CitibankRecords()) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ("", record::CheckRecordTable(*r.record, r.length));
  }
}

class CitibankRunTest : public SequentialRunTest {};

TEST_F(CitibankRunTest, DemoPaymentIsWrittenAsTheGoldenFile) {
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoCitiBank, 144);
  EXPECT_TRUE(testing::MatchesGolden("citibank.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento(144, "SITUACAO"));
  EXPECT_EQ(1, Contador(144));
}

TEST_F(CitibankRunTest, ConfigurationWithoutValidarCnpjCpfStopsBeforeAnyCheck) {
  // A settled title would be logged if the checks ran.
  db_.Exec("UPDATE KEMTO_FIN.TITULO_PAGAR SET DATA_BAIXA = DATE '2024-03-01' "
           "WHERE SEQUENCIAL_TITULO_PAGAR = 14401");
  for (const char* valor : {"NULL", "'S'"}) {
    SCOPED_TRACE(valor);
    // Stored as the engine takes it: the ERP's database would refuse a text in the column.
    db_.Script(std::string("UPDATE KEMTO.CONFIG_KEMTO SET VALIDAR_CNPJ_CPF = ") + valor);
    {
      testing::TestUi ui;
      ui.ExpectMessage(ui::MsgDlgType::Error,
                       "A configuração \"validar_cnpj_cpf\" não está preenchida com um número! "
                       "Informe 1 para validar o CPF/CNPJ dos fornecedores ou 0 para não validar.");
      EXPECT_THROW(Run(GeraPagamentoEletronicoCitiBank, 144), EAbort);
    }
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(FileExists(Path()));
    ExpectPaymentUnchanged(144);
  }
  // 0 asks for no CPF/CNPJ check: the settled title alone is logged.
  db_.Exec("UPDATE KEMTO.CONFIG_KEMTO SET VALIDAR_CNPJ_CPF = 0");
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CGC = '47.091.538/0001-00' WHERE CODIGO_FORNECEDOR = 1441");
  testing::TestUi ui;
  ui.ExpectPreview();
  ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
  EXPECT_THROW(Run(GeraPagamentoEletronicoCitiBank, 144), EAbort);
  EXPECT_EQ(std::vector<std::string>{"Título já está liquidado!"}, Log());
}

TEST(CitibankItemChecks, EachCheckFailingAloneLogsItsMessage) {
  const char* kFilial =
      "Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!";
  const char* kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
  struct Case {
    const char* tipo;
    const char* modalidade;
    const char* filial;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"D", "01", "", {}},
      {"D", "073", "012", {}},
      {"D", "073", " ", {kFilial}},
      {"T", "073", "", {}},  // only a title's cheque is checked
      {"D", "73", "", {}},   // "073" exactly
      {"D", " ", "", {kModalidade}},
      {"T", "", "", {kModalidade}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.tipo) + " '" + c.modalidade + "'");
    MemoryRow item = ItemSequencial(101, c.modalidade, 10);
    item.Set("tipo", c.tipo).Set("codigo_filial", c.filial);
    EXPECT_EQ(c.want, CitibankItemFaults(item));
  }
}

TEST(CitibankFields, CountsAndValuesTooLong) {
  FileTotals totals;
  MemoryRow a = ItemSequencial(101, "01", 10);
  MemoryRow b = ItemSequencial(102, "01", 20);
  a.Set("qtd_pagamentos", 2);
  b.Set("qtd_pagamentos", 2).Set("sequencial_item_pagamento", "1234567890123456");
  const auto lines = Write(CitibankLayout(), {a, b}, &totals);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("00000002", At(lines[0], 41, 48));
  EXPECT_EQ(601u, Utf8Length(lines[1]));  // a company reference of 16 is not cut to 15
  EXPECT_EQ("000000000000002", At(lines[2], 4, 18));
  EXPECT_EQ(2, totals.qtde_registros_arquivo);
  EXPECT_EQ(1, totals.qtde_registros_controle);
  EXPECT_EQ(3, totals.qtde_registros_detalhe);
  EXPECT_DOUBLE_EQ(30, totals.valor_total_gerado.ToDouble());
}

}  // namespace
}  // namespace kb::remittance
