// The Santander CNAB 240 records, amounts, item checks and run: the demo payment 33 is written
// byte for byte as the golden file derived from the record tables; the amounts are read back at
// their positions from items held in memory.
#include "remittance/santander_cnab240.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "frame/data_module.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/remittance.h"
#include "support/db_fixture.h"
#include "support/golden.h"
#include "support/payment_items.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::MemoryRow;

std::string At(const std::string& line, int a, int b) { return Utf8Copy(line, a, b - a + 1); }
double Cents(const std::string& line, int a, int b) { return StrToInt(At(line, a, b)) / 100.0; }

TEST(SantanderRecords, EveryRecordTableCoversTheWholeLine) {
  for (const auto& [name, record] : SantanderCnab240Records()) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", record::CheckRecordTable(*record, 240));
  }
}

// ---------------------------------------------------------------------------------------------
// Records of items held in memory.

class SantanderRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30})); }
  void TearDown() override { Clock::Reset(); }

  static MemoryRow Parametros() {
    MemoryRow p = Parametro();
    p.Set("codigo_convenio_santander", "227100123").Set("identificacao_empresa", "4455")
        .Set("digito_agencia", "3").Set("codigo_banco", 33);
    return p;
  }
  static MemoryRow Santander(int key, const char* finalidade, const char* modalidade,
                             double valor_bruto) {
    MemoryRow item = Item(key, finalidade, modalidade, valor_bruto);
    item.Set("OBSERVACAO_PAGFOR", "").Set("novo_renavam", "").Set("codigo_barra_boleto", "");
    return item;
  }

  std::vector<std::string> Lines(std::vector<MemoryRow> itens, std::vector<MemoryRow> lotes = {}) {
    if (lotes.empty()) lotes = LotesDe(itens);
    MemoryRow pagamento = Pagamento();
    pagamento.Set("numero_pagamento", 33);
    cnab240::MemoryBatchSource source(std::move(pagamento), Parametros(), std::move(lotes),
                                      std::move(itens));
    record::LineList sink;
    cnab240::Writer writer(SantanderCnab240Bank(), source, sink, totals_);
    writer.Run();
    return sink.lines;
  }

  FileTotals totals_;
};

// The bank pays VALOR_BRUTO on every record; the nominal value, the discounts and the additions
// beside it add up to it (segment J), segment B carries the nominal value.
TEST_F(SantanderRecordsTest, EveryRecordPaysTheGrossAmountAndJsPartsAddUp) {
  struct Case {
    const char* name;
    int dias_atraso;
    double despesas, multa, mora_diaria, valor_mora, abatimento, desconto;
    const char* tipo_desconto;
    TDateTime data_desconto, vencimento_original;
    double desconto_diario;
    double acrescimos, descontos;
  };
  const TDateTime kNone = 0;
  const Case kCases[] = {
      {"late: fine and interest", 3, 0, 2.00, 0.50, 1.50, 0, 0, "", kNone, kNone, 0, 3.50, 0},
      {"expenses and a fine", 2, 5.00, 2.00, 0.25, 0.50, 0, 0, "", kNone, kNone, 0, 7.00, 0},
      {"expenses and interest without fine", 2, 5.00, 0, 0.25, 0.50, 0, 0, "", kNone, kNone, 0,
       5.50, 0},
      // 10 % of the amount paid (90.00), not of the title.
      {"percentage of the amount paid", 0, 0, 0, 0, 0, 0, 10, "P", D(15, 3, 2024), kNone, 0, 0,
       9.00},
      // With a rebate, a discount that applies replaces the daily one.
      {"rebate and discount", 0, 0, 0, 0, 0, 3.00, 5.00, "V", D(20, 3, 2024), D(18, 3, 2024),
       0.40, 0, 8.00},
      {"rebate and the daily discount", 0, 0, 0, 0, 0, 3.00, 0, "", kNone, D(18, 3, 2024), 0.40,
       0, 4.60},
      // Without one, the discount and the daily discount add up.
      {"discount and daily discount", 0, 0, 0, 0, 0, 0, 5.00, "V", D(20, 3, 2024),
       D(18, 3, 2024), 0.40, 0, 6.60},
      {"daily discount past the due date", 0, 0, 0, 0, 0, 0, 0, "", kNone, D(13, 3, 2024), 0.40,
       0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<MemoryRow> itens;
    for (const char* m : {"01", "31", "35", "16", "11"}) {
      MemoryRow item = Santander(100 + static_cast<int>(itens.size()), "20", m, 90.00);
      item.Set("DIAS_ATRASO", c.dias_atraso).Set("DESPESAS", c.despesas).Set("MULTA", c.multa)
          .Set("MORA_DIARIA", c.mora_diaria).Set("VALOR_MORA", c.valor_mora)
          .Set("ABATIMENTO", c.abatimento).Set("DESCONTO", c.desconto)
          .Set("TIPO_DESCONTO", c.tipo_desconto)
          .Set("DATA_DESCONTO1", c.data_desconto ? Variant::FromDateTime(c.data_desconto) : Variant())
          .Set("DATA_VENCIMENTO_ORIGINAL",
               c.vencimento_original ? Variant::FromDateTime(c.vencimento_original) : Variant())
          .Set("DESCONTO_DIARIO", c.desconto_diario);
      itens.push_back(item);
    }
    const auto lines = Lines(itens);
    const double nominal = 90.00 - c.acrescimos + c.descontos;
    // Batches by modality: 01 (A B), 11 (O), 16 (N B), 31 (J J-52), 35 (I).
    ASSERT_EQ(1u + 4 + 3 + 4 + 4 + 3 + 1, lines.size());
    const std::string& a = lines[2];
    const std::string& b = lines[3];
    const std::string& o = lines[6];
    const std::string& n = lines[9];
    const std::string& bn = lines[10];
    const std::string& j = lines[13];
    const std::string& i = lines[17];
    ASSERT_EQ("A", At(a, 14, 14));
    EXPECT_DOUBLE_EQ(90.00, Cents(a, 120, 134));
    EXPECT_DOUBLE_EQ(90.00, Cents(a, 163, 177));
    EXPECT_NEAR(nominal, Cents(b, 136, 150), 1e-9);
    EXPECT_DOUBLE_EQ(90.00, Cents(o, 108, 122));
    EXPECT_DOUBLE_EQ(90.00, Cents(n, 96, 110));
    EXPECT_NEAR(nominal, Cents(bn, 136, 150), 1e-9);
    ASSERT_EQ("J", At(j, 14, 14));
    EXPECT_NEAR(nominal, Cents(j, 100, 114), 1e-9);
    EXPECT_NEAR(c.descontos, Cents(j, 115, 129), 1e-9);
    EXPECT_NEAR(c.acrescimos, Cents(j, 130, 144), 1e-9);
    EXPECT_DOUBLE_EQ(90.00, Cents(j, 153, 167));
    EXPECT_NEAR(Cents(j, 153, 167),
                Cents(j, 100, 114) - Cents(j, 115, 129) + Cents(j, 130, 144), 1e-9);
    EXPECT_NEAR(nominal, Cents(j, 168, 182), 1e-9);
    ASSERT_EQ("I", At(i, 14, 14));
    EXPECT_DOUBLE_EQ(90.00, Cents(i, 113, 127));
    // Each batch trailer sums the amounts paid; the total written is the items' VALOR_BRUTO.
    for (size_t t : {4u, 7u, 11u, 15u, 18u}) {
      ASSERT_EQ("5", At(lines[t], 8, 8)) << t;
      EXPECT_DOUBLE_EQ(90.00, Cents(lines[t], 24, 41)) << t;
    }
    EXPECT_DOUBLE_EQ(450.00, totals_.valor_total_gerado.ToDouble());
  }
}

TEST_F(SantanderRecordsTest, TransferCarriesItsOwnAmountColumnsInSegmentB) {
  MemoryRow item = Santander(7, "20", "01", 80.00);
  item.Set("tipo", "T").Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("VALOR_MORA", 0.40)
      .Set("ABATIMENTO", 1.00).Set("DESCONTO", 3.00);
  const auto lines = Lines({item});
  const std::string& b = lines[3];
  EXPECT_DOUBLE_EQ(80.00, Cents(b, 136, 150));  // no additions or discounts of its own
  EXPECT_DOUBLE_EQ(1.00, Cents(b, 151, 165));
  EXPECT_DOUBLE_EQ(3.00, Cents(b, 166, 180));
  EXPECT_DOUBLE_EQ(0.40, Cents(b, 181, 195));
  EXPECT_DOUBLE_EQ(2.00, Cents(b, 196, 210));
}

TEST_F(SantanderRecordsTest, BatchesWithoutItemsAndPaymentsWithoutBatches) {
  // No batch: the file trailer alone, with no batch and itself as the only record.
  auto lines = Lines({}, {});
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("0339999", At(lines[0], 1, 7));
  EXPECT_EQ("000000000001", At(lines[0], 18, 29));
  // A batch whose reload finds no item has no batch header: its trailer counts 1.
  lines = Lines({Santander(1, "20", "01", 10)},
                {MemoryRow{{"numero_lote", 1}, {"finalidade_doc", "20"},
                           {"modalidade_pagamento", "03"}, {"qtde_lotes", 1}}});
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("0", At(lines[0], 8, 8));
  EXPECT_EQ("000001", At(lines[1], 18, 23));
  EXPECT_EQ("000003", At(lines[2], 24, 29));
}

TEST_F(SantanderRecordsTest, DarfSimplesWithoutRevenueRaisesInsteadOfWritingAPercentage) {
  MemoryRow item = Santander(1, "22", "18", 100);
  EXPECT_THROW(Lines({item}), EConvertError);
  item.Set("valor_receita_bruta_acumulada", 3000.00);
  EXPECT_EQ("0000333", At(Lines({item})[2], 158, 164));  // 3.33 %, rounded
}

// ---------------------------------------------------------------------------------------------
// Item checks.

TEST(SantanderItemChecks, EachCheckFailingAloneLogsItsMessage) {
  const char* kModalidadeTitulo = "Modalidade/Lançamento de pagamento inválida ou não preenchida!";
  const char* kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
  const char* kFinalidade = "\"Tipo de Serviço\" inválido ou não preenchido!";
  const char* kLinha = "\"Pagamento\" obriga que seja informado a linha digitável do boleto!";
  const char* kReceita =
      "É necessário informar o \"Valor Receita Bruta Acumulada\" na modalidade de pagamento!";
  struct Case {
    const char* name;
    const char* tipo;
    const char* modalidade;
    const char* finalidade;
    const char* linha;
    double receita;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"valid credit", "D", "01", "20", "", 0, {}},
      {"valid segment I transfer", "T", "35", "20", "", 0, {}},
      {"title without modality", "D", " ", "20", "", 0, {kModalidadeTitulo, kModalidade}},
      {"transfer without modality", "T", "", "20", "", 0, {kModalidade}},
      {"title without purpose", "D", "01", " ", "", 0, {kFinalidade}},
      {"transfer without purpose", "T", "01", "", "", 0, {kFinalidade}},
      // 13 is not among Santander's modalities either.
      {"bill without digitable line", "D", "13", "22", " ", 0, {kLinha, kModalidade}},
      {"modality without records", "D", "02", "20", "", 0, {kModalidade}},
      {"modality compared exactly", "T", " 01", "20", "", 0, {kModalidade}},
      {"DARF Simples without revenue", "D", "18", "22", "", 0, {kReceita}},
      {"DARF Simples with revenue", "D", "18", "22", "", 1000, {}},
      {"everything missing", "D", "", "", "", 0, {kModalidadeTitulo, kFinalidade, kModalidade}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(101, c.finalidade, c.modalidade, 10);
    item.Set("tipo", c.tipo).Set("linha_digitavel_boleto", c.linha)
        .Set("valor_receita_bruta_acumulada", c.receita);
    EXPECT_EQ(c.want, SantanderItemFaults(item));
  }
}

TEST(SantanderItemChecks, EveryAcceptedModalityHasRecords) {
  for (const char* m : {"01", "03", "05", "10", "20", "35", "30", "31", "16", "17", "18", "22",
                        "23", "24", "25", "26", "27", "11"}) {
    SCOPED_TRACE(m);
    EXPECT_NE("", SantanderRecordsOf(m));
    MemoryRow item = Item(101, "22", m, 10);
    item.Set("valor_receita_bruta_acumulada", 100);
    EXPECT_TRUE(SantanderItemFaults(item).empty());
  }
}

// ---------------------------------------------------------------------------------------------
// The whole run on the demo database: payment 33 has one batch for each group of the file.

class SantanderRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30}));
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_santander_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = 33",
             {{"dir", dir_.string() + "/"}});
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    Clock::Reset();
  }

  void Run(const std::function<void(host::TF_Enviar_Pagamento_Banco&)>& prepare = {}) {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(33);
    if (prepare) prepare(form);
    PaymentForm* ref = &form;
    GeraPagamentoEletronicoSantander(ref, &senha);
  }

  std::string Path(const char* name = "PG140300.TXT") const { return (dir_ / name).string(); }
  std::string Pagamento(const char* column) {
    return db_.QueryValue(std::string("SELECT ") + column +
                          " FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 33")
        .AsString();
  }
  void ExpectPaymentUnchanged() {
    EXPECT_EQ("A", Pagamento("SITUACAO"));
    EXPECT_EQ("", Pagamento("NOME_ARQUIVO"));
  }
  std::vector<std::string> Log() {
    std::vector<std::string> rows;
    for (const auto& row : db_.QueryRows("SELECT OBSERVACAO FROM KEMTO_FIN.LOG_REMESSA_PAGFOR"))
      rows.push_back(row[0].AsString());
    return rows;
  }

  kbtest::TestDatabase db_{true};
  std::filesystem::path dir_;
};

TEST_F(SantanderRunTest, DemoPaymentIsWrittenAsTheGoldenFileAndRecordedAsSent) {
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado!");
  Run();
  EXPECT_TRUE(testing::MatchesGolden("santander_cnab240.txt", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento("SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento("NOME_ARQUIVO"));
}

TEST_F(SantanderRunTest, FifthRemittanceOfTheDayIsNamedWithItsNumber) {
  // The account's fifth file of the 14th of December, the day it is written: another payment of
  // the account (of another date) took PG141204 that day.
  Clock::SetFixed(EncodeDateTime({2024, 12, 14, 9, 0, 0}));
  db_.Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET NOME_ARQUIVO = 'PG141204', "
           "SEQUENCIAL_CONTA_CORRENTE = 33 WHERE SEQUENCIAL_PAGAMENTO = 16");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path("PG141205.TXT") + " gerado!");
  Run();
  EXPECT_TRUE(FileExists(Path("PG141205.TXT")));
  EXPECT_EQ("PG141205", Pagamento("NOME_ARQUIVO"));
}

TEST_F(SantanderRunTest, ItemsTheFileWouldLeaveOutOrMiscountCancelTheRun) {
  struct Case {
    const char* name;
    const char* sql;
    const char* undo;
    const char* message;
  };
  const Case kCases[] = {
      {"modality without records",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '41' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3302",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '01' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3302",
       "Modalidade de pagamento inválida ou não preenchida!"},
      {"title without purpose",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET FINALIDADE_DOC = NULL "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3302",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET FINALIDADE_DOC = '20' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3302",
       "\"Tipo de Serviço\" inválido ou não preenchido!"},
      {"DARF Simples without revenue",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_RECEITA_BRUTA_ACUMULADA = NULL "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3307",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_RECEITA_BRUTA_ACUMULADA = 10000 "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3307",
       "É necessário informar o \"Valor Receita Bruta Acumulada\" na modalidade de pagamento!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    db_.Exec(c.sql);
    {
      testing::TestUi ui;
      ui.ExpectPreview();
      ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
      EXPECT_THROW(Run(), EAbort);
    }
    EXPECT_EQ(std::vector<std::string>{c.message}, Log());
    EXPECT_FALSE(FileExists(Path()));
    ExpectPaymentUnchanged();
    db_.Exec(c.undo);
  }
}

TEST_F(SantanderRunTest, ErrorWhileWritingIsShownAndThePaymentStaysUnsent) {
  testing::TestUi ui;
  // The file holds nothing: the amount written is not the payment's.
  ui.ExpectMessageContaining(ui::MsgDlgType::Information, "O Valor Total a Pagar não confere");
  ui.ExpectMessageContaining(ui::MsgDlgType::Error, "NAO_EXISTE");
  EXPECT_THROW(Run([](host::TF_Enviar_Pagamento_Banco& form) {
                 form.Q_Lote->SQL.SetText(
                     "SELECT NAO_EXISTE FROM KEMTO_FIN.BANCO WHERE 1 = :SEQUENCIAL_PAGAMENTO");
               }),
               EAbort);
  EXPECT_FALSE(FileExists(Path()));  // a file the run did not finish is never left to be sent
  ExpectPaymentUnchanged();
}

}  // namespace
}  // namespace kb::remittance
