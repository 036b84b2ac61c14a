// The Banco do Brasil and Banco Real CNAB 240 writers: the demo payments written through the
// exports and compared byte for byte with golden files derived from the record tables, the
// clearing code, the bar code, the DARF Simples rate, Banco Real's amounts, the item checks and
// the refusals of the run.
#include "remittance/brasil_cnab240.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/real_cnab240.h"
#include "remittance/remittance.h"
#include "support/db_fixture.h"
#include "support/golden.h"
#include "support/payment_items.h"
#include "support/remittance_run.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::AmountText;
using record::MemoryRow;

// Every record table of both layouts must fill a 240-character line. CheckRecordTable returning an
// empty string is the pass, and any other text fails the test under the record's name from
// SCOPED_TRACE.
TEST(BrasilRealRecords, EveryRecordTableCoversTheWholeLine) {
  // Banco Real's layout is a bradesco::Layout too, so one loop through RecordsOf reads both banks'
  // tables the same way.
  for (const bradesco::Layout* layout : {&brasil::BrasilLayout(), &real::RealLayout()}) {
    for (const auto& [name, record] : bradesco::RecordsOf(*layout)) {
      SCOPED_TRACE(name);
      EXPECT_EQ("", record::CheckRecordTable(*record, 240));
    }
  }
  // Banco Real's layout is expected to carry no J-52 table at all.
  EXPECT_TRUE(real::RealLayout().segmento_j52.empty());
}

// ---------------------------------------------------------------------------------------------
// Pure rules.

TEST(BrasilClearingCode, FirstRuleThatApplies) {
  struct Case {
    const char* name;
    const char* banco;
    const char* modalidade;
    const char* compensacao;
    double valor_documento, valor_bruto;
    const char* want;
  };
  // A few rows traced: bank "001" counts as bank 1 and gives "000". Modalities 05, 02 and 04 give
  // "000" whatever the code. "18" is padded on the left to "018" and no value rule applies to it.
  // "018" becomes the DOC code "700" only when both values are below 5000. With 4999.99 and
  // 4999.99 it is "700", but a document value or an amount to pay of 5000 keeps "018".
  const Case kCases[] = {
      {"favoured account at Banco do Brasil", "1", "01", "018", 9000, 9000, "000"},
      {"bank 001 is bank 1", "001", "03", "700", 100, 100, "000"},
      {"savings, whatever the code", "237", "05", "018", 9000, 9000, "000"},
      {"cheque", "237", "02", "700", 100, 100, "000"},
      {"salary card", "237", "04", "018", 100, 100, "000"},
      {"the item's code as it comes", "237", "03", "700", 9000, 9000, "700"},
      {"18 is not the text 018: zeros on the left, no value rule", "237", "03", "18", 100, 100,
       "018"},
      {"no code of its own", "237", "01", "", 100, 100, "000"},
      {"018 below 5000 in both: a DOC", "237", "03", "018", 4999.99, 4999.99, "700"},
      {"018 with a document value of 5000", "237", "03", "018", 5000, 4999.99, "018"},
      {"018 with an amount to pay of 5000", "237", "01", "018", 4999.99, 5000, "018"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The bank, modality and item code come as text, and the document value and gross amount as
    // doubles. The result is always the three-character code.
    EXPECT_EQ(c.want, brasil::CodigoCompensacao(c.banco, c.modalidade, c.compensacao,
                                                c.valor_documento, c.valor_bruto));
  }
}

TEST(BrasilDarfSimples, RateOfTheAmountOverTheGrossRevenue) {
  struct Case {
    double valor, receita;
    const char* want;
  };
  // The rate is the amount over the revenue in hundredths of a percent, left-padded to 7 digits.
  // For example, 150 / 100000 = 0.15 % gives 15, so "0000015". 100.5 / 100000 gives 10.05, written
  // as 10. 1500000 / 1000 gives 15000000, which is longer than 7 digits and is not cut.
  const Case kCases[] = {
      {150, 100000, "0000015"},
      {100.5, 100000, "0000010"},  // 10.05
      {150, 10000, "0000150"},
      {1500000, 1000, "15000000"},  // more than 7 digits: written whole, the line gets longer
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(c.want, brasil::AliquotaSimples(c.valor, c.receita));
  }
  // A revenue of zero throws rather than dividing by it. The item checks report this case with
  // their own message.
  EXPECT_THROW(brasil::AliquotaSimples(150, 0), Exception);
}

// ---------------------------------------------------------------------------------------------
// Writing items held in memory.

class BrasilFileTest : public ::testing::Test {
 protected:
  // A fixed clock keeps the dates and times the writer stamps into headers identical to the golden
  // files.
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30})); }
  // Resetting the clock keeps the fixed time from leaking into other tests.
  void TearDown() override { Clock::Reset(); }

  // Lines builds payment 18 with agreement 4321 at bank 1, groups the items into batches with
  // LotesDe and runs the CNAB 240 writer into memory. It returns the written lines, and the
  // writer's counts land in totals_.
  std::vector<std::string> Lines(std::vector<MemoryRow> itens, const cnab240::Bank& bank) {
    MemoryRow pagamento = Pagamento();
    pagamento.Set("numero_pagamento", 18);
    MemoryRow parametro = Parametro();
    parametro.Set("codigo_convenio_pagamento", "4321").Set("digito_agencia", "1")
        .Set("codigo_banco", 1);
    // The batches are worked out from itens before the items are moved into the source on the next
    // line.
    auto lotes = LotesDe(itens);
    cnab240::MemoryBatchSource source(pagamento, parametro, std::move(lotes), std::move(itens));
    record::LineList sink;
    cnab240::Writer writer(bank, source, sink, totals_);
    writer.Run();
    return sink.lines;
  }
  // Text gives the bytes of a file: each line in CP-1252 ending with CR LF. The golden files are
  // compared in this form.
  std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += EncodeCp1252(line) + "\r\n";
    return text;
  }

  // totals_ is filled by every writer run. A test that calls Lines more than once must reset it
  // first, as the amounts test does.
  FileTotals totals_;
};

TEST_F(BrasilFileTest, OneCreditIsAFileOfSixRecords) {
  const auto lines = Lines({ItensCredito()[0]}, brasil::BrasilCnab240Bank());
  EXPECT_TRUE(testing::MatchesGolden("brasil_credito.rem", Text(lines)));
  // One credit gives two detail records and four control records, six in all. The file total is
  // the credit's 1500.00.
  EXPECT_EQ(2, totals_.qtde_registros_detalhe);
  EXPECT_EQ(6, totals_.qtde_registros_arquivo);
  EXPECT_EQ(4, totals_.qtde_registros_controle);
  EXPECT_DOUBLE_EQ(1500.00, totals_.valor_total_gerado.ToDouble());
}

// The bar code of a boleto: its stored parts, or, without a document value, the due factor to
// the boleto's due date (DATA_VENCIMENTO_SEM_FORMATO, not DATA_VENCIMENTO_ORIGINAL), VALOR_BRUTO
// and the digit worked out.
TEST_F(BrasilFileTest, BoletoBarCodeCountsTheFactorToTheBoletosDueDate) {
  struct Case {
    const char* name;
    double valor_documento;
    TDateTime vencimento;
    const char* want;  // the digits at 5 worked out by hand (modulus 11 of the other 43)
  };
  // The free field is the 25 digits that end the 44-digit bar code.
  const std::string livre = "1090012345670350123456000";
  // Each case traced: with a document value, the stored digit 7, factor 9000 and 150.25 are used
  // as they are. Without one, the factor is counted to the due date: 03/07/2000 gives 1000 and
  // 21/02/2025 gives 9999. 22/02/2025 gives 1000 again. The check digit is worked out each time:
  // 6, 1 and 6. The value is always VALOR_BRUTO, 0000015025.
  const Case kCases[] = {
      {"stored digit, factor and value", 150.25, D(3, 7, 2000),
       "34197900000000150251090012345670350123456000"},
      {"due on 03/07/2000", 0, D(3, 7, 2000), "34196100000000150251090012345670350123456000"},
      {"due on 21/02/2025", 0, D(21, 2, 2025), "34191999900000150251090012345670350123456000"},
      {"due on 22/02/2025", 0, D(22, 2, 2025), "34196100000000150251090012345670350123456000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both banks must build the same bar code from the same item.
    for (const cnab240::Bank* bank : {&brasil::BrasilCnab240Bank(), &real::RealCnab240Bank()}) {
      MemoryRow item = Item(1807, "98", "30", 150.25);
      Boleto(item, "341", "7", "9000", c.valor_documento, livre.c_str(), c.vencimento);
      item.Set("CAMPO_LIVRE", livre).Set("valor_bruto", 150.25)
          .Set("DATA_VENCIMENTO_ORIGINAL", Variant::FromDateTime(D(1, 1, 2030)));
      // Positions 18-61 of the third line (the first detail record) are the 44 digits of the bar
      // code.
      EXPECT_EQ(c.want, At(Lines({item}, *bank)[2], 18, 61));
    }
  }
}

TEST_F(BrasilFileTest, DarfSimplesWithoutRevenueStopsTheWritingInsteadOfWritingARate) {
  MemoryRow item = Item(1812, "22", "18", 150.00);
  // The tax item carries no gross revenue, so the rate would divide by zero. Both writers throw
  // instead of writing any rate.
  Tributo(item, "6106", "29022024", D(20, 3, 2024));
  for (const cnab240::Bank* bank : {&brasil::BrasilCnab240Bank(), &real::RealCnab240Bank()})
    EXPECT_THROW(Lines({item}, *bank), Exception);
}

// Banco Real's amounts: the bank pays VALOR_BRUTO (A, J, O, N and the batch trailers); J shows
// the nominal value, the discounts and the additions, which add up to it; each tax form's
// principal is the nominal value, with its fine and interest beside it.
TEST_F(BrasilFileTest, RealPaysGrossAmountOnEveryRecordAndItsPartsAddUp) {
  struct Case {
    const char* name;
    const char* tipo;
    TDateTime hoje;
    double despesas, multa, valor_mora;
    int dias_atraso;
    double abatimento, desconto;
    TDateTime data_desconto, vencimento_original;
    double desconto_diario;
    double acrescimos, descontos;
  };
  const TDateTime kNone = 0, kHoje = D(14, 3, 2024);
  // The first case traced: expenses 5 and fine 2 make additions of 7. A rebate of 10 and 5 % of
  // 100.00 make discounts of 15. The nominal value is then 100 - 7 + 15 = 108, the boleto's value.
  // In the third case, today 14/03 with the due date 18/03 gives 4 days at 0.40, so 1.60 plus the
  // rebate of 10 makes 11.60.
  const Case kCases[] = {
      {"108.00 paid as 100.00: expenses and the fine; rebate and 5 %", "D", kHoje, 5, 2, 1, 3,
       10, 5, D(20, 3, 2024), kNone, 0, 7, 15},
      {"late without expenses: the fine and the interest", "D", kHoje, 0, 2, 1, 3, 0, 0, kNone,
       kNone, 0, 3, 0},
      {"the rebate with the discount's date past: the daily discount instead", "D", kHoje, 0, 0,
       0, 0, 10, 5, D(14, 3, 2024), D(18, 3, 2024), 0.40, 0, 11.60},
      {"no rebate: 5 % as the rebate and the daily discount", "D", kHoje, 0, 0, 0, 0, 0, 5,
       D(20, 3, 2024), D(18, 3, 2024), 0.40, 0, 6.60},
      {"a past due date gives no daily discount", "D", D(18, 3, 2024), 0, 0, 0, 0, 0, 0, kNone,
       D(16, 3, 2024), 0.40, 0, 0},
      {"a past due date beside a rebate", "D", D(18, 3, 2024), 0, 0, 0, 0, 10, 0, kNone,
       D(16, 3, 2024), 0.40, 0, 10},
      {"a transfer has neither", "T", kHoje, 5, 2, 1, 3, 10, 5, D(20, 3, 2024), D(18, 3, 2024),
       0.40, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case sets its own "today", since the daily discount counts days from this clock to the
    // original due date.
    Clock::SetFixed(c.hoje + EncodeTime(10, 20, 30, 0));
    std::vector<MemoryRow> itens;
    int key = 1950;
    // There are four items of 100.00, one per modality, so the file total must be 400.00 in every
    // case.
    for (const char* modalidade : {"01", "11", "16", "30"}) {
      MemoryRow item = Item(++key, "20", modalidade, 100.00);
      Boleto(item, "356", "1", "9653", 108.00, "0756301234500000012345678", D(12, 3, 2024));
      item.Set("tipo", c.tipo).Set("DESPESAS", c.despesas).Set("MULTA", c.multa)
          .Set("VALOR_MORA", c.valor_mora).Set("DIAS_ATRASO", c.dias_atraso)
          .Set("MORA_DIARIA", c.valor_mora > 0 ? 0.5 : 0).Set("ABATIMENTO", c.abatimento)
          .Set("DESCONTO", c.desconto).Set("TIPO_DESCONTO", "P")
          .Set("DATA_DESCONTO1",
               c.data_desconto ? Variant::FromDateTime(c.data_desconto) : Variant())
          .Set("DATA_VENCIMENTO_ORIGINAL",
               c.vencimento_original ? Variant::FromDateTime(c.vencimento_original) : Variant())
          .Set("DESCONTO_DIARIO", c.desconto_diario);
      itens.push_back(item);
    }
    // totals_ is reset because the writer adds to it, and otherwise the previous case's 400.00
    // would be counted again.
    totals_ = FileTotals{};
    const auto lines = Lines(itens, real::RealCnab240Bank());
    ASSERT_EQ(15u, lines.size());
    std::map<std::string, std::string> segment;
    for (const std::string& line : lines)
      if (At(line, 8, 8) == "3") segment.emplace(At(line, 14, 14), line);
    // The nominal value is the amount paid with the additions taken back and the discounts put
    // back, so J's parts add up to it.
    const double nominal = 100.00 - c.acrescimos + c.descontos;
    EXPECT_DOUBLE_EQ(100.00, Cents(segment["A"], 120, 134));
    const std::string& j = segment["J"];
    EXPECT_DOUBLE_EQ(nominal, Cents(j, 100, 114));
    EXPECT_DOUBLE_EQ(c.descontos, Cents(j, 115, 129));
    EXPECT_DOUBLE_EQ(c.acrescimos, Cents(j, 130, 144));
    EXPECT_DOUBLE_EQ(100.00, Cents(j, 153, 167));
    EXPECT_EQ(AmountText(c.descontos, 15), At(segment["B"], 166, 180));
    EXPECT_DOUBLE_EQ(100.00, Cents(segment["O"], 108, 122));
    const std::string& n = segment["N"];
    EXPECT_DOUBLE_EQ(100.00, Cents(n, 96, 110));
    EXPECT_DOUBLE_EQ(nominal, Cents(n, 160, 174));
    EXPECT_DOUBLE_EQ(c.multa, Cents(n, 175, 189));
    EXPECT_DOUBLE_EQ(c.valor_mora, Cents(n, 190, 204));
    for (const std::string& line : lines)
      if (At(line, 8, 8) == "5") {
        EXPECT_EQ(AmountText(100.00, 18), At(line, 24, 41));
      }
    EXPECT_DOUBLE_EQ(400.00, totals_.valor_total_gerado.ToDouble());
  }
}

// ---------------------------------------------------------------------------------------------
// Item checks: each row fails alone.

struct CheckCase {
  const char* name;
  const char* tipo;
  const char* modalidade;
  const char* finalidade;
  const char* campo_livre;
  double receita;
  std::vector<std::string> want;
};

// The item is built fresh for each case with key 1801, and the bank's parameters are left as they
// are. Both banks' fault functions take this item-and-account pair and return the messages in
// order.
void ExpectFaults(const std::vector<CheckCase>& cases,
                  std::vector<std::string> (*faults)(record::Row&, record::Row&)) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(1801, c.finalidade, c.modalidade, 10);
    item.Set("tipo", c.tipo).Set("CAMPO_LIVRE", c.campo_livre)
        .Set("valor_receita_bruta_acumulada", c.receita);
    MemoryRow conta = Parametro();
    EXPECT_EQ(c.want, faults(item, conta));
  }
}

TEST(BrasilItemChecks, EachCheckFailingAloneLogsItsMessage) {
  using namespace brasil::mensagem;
  // Banco do Brasil reuses Bradesco's modality and purpose messages. Its other messages come from
  // brasil::mensagem.
  const std::string kModalidade = bradesco::mensagem::kModalidade;
  const std::string kFinalidade = bradesco::mensagem::kFinalidade;
  const std::string livre = "1090012345670350123456000";
  // Several rows show the dependence on the record type: salary card and savings are refused only
  // for purposes other than 30. A transfer ("T") with modality 04 passes. A title of modality 30
  // logs only the title message, even with an empty free field.
  const std::vector<CheckCase> kCases = {
      {"credit", "D", "01", "20", "", 0, {}},
      {"salary card paying salaries", "D", "04", "30", "", 0, {}},
      {"salary card paying a supplier", "D", "04", "20", "", 0, {kCartaoSalario}},
      {"savings paying a supplier", "D", "05", "20", "", 0, {kPoupanca}},
      {"savings paying salaries", "D", "05", "30", "", 0, {}},
      {"boleto of purpose 98", "D", "31", "98", livre.c_str(), 0, {}},
      {"boleto of purpose 98 without its free field", "D", "31", "98", " ", 0, {kCampoLivre}},
      {"boleto of another purpose: that alone, whatever its free field", "D", "30", "20", "", 0,
       {kTituloDiversos}},
      {"a transfer is not held to the title rules", "T", "04", "20", "", 0, {}},
      {"a transfer without a modality", "T", "  ", "20", "", 0, {kModalidade}},
      {"a title without a modality", "D", "", "20", "", 0, {kModalidade}},
      {"a modality the file has no record for", "D", "41", "20", "", 0, {kModalidade}},
      {"PIX", "T", "45", "20", "", 0, {kModalidade}},
      {"a modality of one character", "D", "1", "20", "", 0, {kModalidade}},
      {"no purpose", "T", "01", " ", "", 0, {kFinalidade}},
      {"DARF Simples without the gross revenue", "D", "18", "22", "", 0, {kReceitaBruta}},
      {"DARF Simples with it", "D", "18", "22", "", 100000, {}},
  };
  ExpectFaults(kCases, brasil::BrasilItemFaults);
}

TEST(RealItemChecks, EachCheckFailingAloneLogsItsMessage) {
  // Banco Real has its own modality message but shares Bradesco's purpose message.
  const std::string kModalidade = real::mensagem::kModalidade;
  const std::string kFinalidade = bradesco::mensagem::kFinalidade;
  // Banco Real accepts more than Banco do Brasil: modality 41, 21 and any unlisted modality pass,
  // and a boleto needs no free field. Modality 19 is refused, and a missing revenue on DARF
  // Simples is refused as at Banco do Brasil.
  const std::vector<CheckCase> kCases = {
      {"TED", "D", "41", "20", "", 0, {}},
      {"DARJ, sent as a credit", "D", "21", "22", "", 0, {}},
      {"any other modality is a credit", "D", "99", "20", "", 0, {}},
      {"boleto without a free field", "D", "31", "20", "", 0, {}},
      {"no modality", "T", " ", "20", "", 0, {kModalidade}},
      {"19 has no tax form", "D", "19", "22", "", 0, {kModalidade}},
      {"no purpose", "D", "01", "", "", 0, {kFinalidade}},
      {"DARF Simples without the gross revenue", "D", "18", "22", "", 0,
       {brasil::mensagem::kReceitaBruta}},
  };
  ExpectFaults(kCases, real::RealItemFaults);
}

// ---------------------------------------------------------------------------------------------
// The whole run on the demo database: payment 18 at Banco do Brasil, payment 19 at Banco Real.

class BrasilRealRunTest : public kbtest::RemittanceRunTest {
 protected:
  // The fixture is given payments 18 and 19, the two demo payments these runs write.
  BrasilRealRunTest() : RemittanceRunTest({18, 19}) {}
};

TEST_F(BrasilRealRunTest, DemoPaymentsAreWrittenAsTheGoldenFilesAndRecordedAsSent) {
  struct Case {
    Routine routine;
    int pagamento;
    const char* golden;
  };
  const Case kCases[] = {{GeraPagamentoEletronicoBrasil, 18, "brasil_cnab240.rem"},
                         {GeraPagamentoEletronicoReal, 19, "real_cnab240.rem"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    // The file from the previous case is removed, so that each comparison reads only what this run
    // wrote.
    std::filesystem::remove(Path());
    // The file names recorded by earlier runs are cleared, so that each case's run finds none
    // stored for any payment.
    db_.Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET NOME_ARQUIVO = NULL");
    testing::TestUi ui;
    ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
    Run(c.routine, c.pagamento);
    EXPECT_TRUE(testing::MatchesGolden(c.golden, testing::ReadBytes(Path())));
    EXPECT_EQ("E", Situacao(c.pagamento));
    // The amount check compared the amounts written with the items' total.
    EXPECT_NEAR(Total(c.pagamento), senha_.valor_total, 1e-9);
    // The amount check's figures are read back from senha_. Both the expected total and the total
    // written must equal the items' sum.
    EXPECT_NEAR(Total(c.pagamento), senha_.valor_total_gerado, 1e-9);
  }
}

TEST_F(BrasilRealRunTest, ItemsTheFileWouldLeaveOutCancelTheRun) {
  // Banco do Brasil: a modality without records, a DARF Simples without its revenue; Banco Real:
  // modality 19 and an item without a purpose.
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '41' "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1801");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_RECEITA_BRUTA_ACUMULADA = NULL "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1812");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '19' "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1904");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET FINALIDADE_DOC = NULL "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1905");
  struct Case {
    Routine routine;
    int pagamento;
    std::vector<std::string> log;
  };
  // Each run logs its two faults in the order given. The preview is shown, the run aborts, and no
  // file is left behind.
  const Case kCases[] = {
      {GeraPagamentoEletronicoBrasil, 18,
       {bradesco::mensagem::kModalidade, brasil::mensagem::kReceitaBruta}},
      {GeraPagamentoEletronicoReal, 19,
       {real::mensagem::kModalidade, bradesco::mensagem::kFinalidade}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pagamento);
    testing::TestUi ui;
    ui.ExpectPreview();
    ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
    EXPECT_THROW(Run(c.routine, c.pagamento), EAbort);
    EXPECT_FALSE(FileExists(Path()));
    EXPECT_EQ(c.log, Log());
    // The payment stays in status "A" because a cancelled run records nothing as sent.
    EXPECT_EQ("A", Situacao(c.pagamento));
  }
}

// Banco Real checks the supplier's CNPJ or CPF when the configuration asks for it; Banco do
// Brasil never does.
TEST_F(BrasilRealRunTest, OnlyRealChecksTheSuppliersDocument) {
  // Both suppliers get the same kind of CNPJ. Banco do Brasil writes its file anyway, and only
  // Banco Real logs the document.
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CGC = '18.192.000/0101-00' WHERE CODIGO_FORNECEDOR = 1801");
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CGC = '19.192.000/0101-00' WHERE CODIGO_FORNECEDOR = 1901");
  {
    testing::TestUi ui;
    ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
    Run(GeraPagamentoEletronicoBrasil, 18);
    EXPECT_EQ("E", Situacao(18));
  }
  testing::TestUi ui;
  ui.ExpectPreview();
  ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
  EXPECT_THROW(Run(GeraPagamentoEletronicoReal, 19), EAbort);
  EXPECT_EQ(std::vector<std::string>{"CNPJ 19.192.000/0101-00 está inválido!"}, Log());
  EXPECT_EQ("A", Situacao(19));
}

TEST_F(BrasilRealRunTest, RealWithoutTheConfigurationValueStopsBeforeAnyCheck) {
  // A row from an earlier run is put in the log, and the log is expected empty after the stop.
  db_.Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (OBSERVACAO) VALUES ('de uma execução anterior')");
  // Both a NULL and a text value count as "not a number". The run then shows the error before
  // checking any item.
  for (const char* valor : {"NULL", "'x'"}) {
    SCOPED_TRACE(valor);
    // Stored as the engine takes it: the ERP's database would refuse a text in the column.
    db_.Script(std::string("UPDATE KEMTO.CONFIG_KEMTO SET VALIDAR_CNPJ_CPF = ") + valor);
    {
      testing::TestUi ui;
      ui.ExpectMessage(ui::MsgDlgType::Error,
                       "A configuração \"validar_cnpj_cpf\" não está preenchida com um número! "
                       "Informe 1 para validar o CPF/CNPJ dos fornecedores ou 0 para não validar.");
      EXPECT_THROW(Run(GeraPagamentoEletronicoReal, 19), EAbort);
    }
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(FileExists(Path()));
    EXPECT_EQ("A", Situacao(19));
  }
}

TEST_F(BrasilRealRunTest, AFileThatLacksItemsFailsTheAmountCheck) {
  // The host's batches leave out every batch but the first.
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information,
                   "O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de "
                   "cada título!");
  // The replaced batch query returns only batch 1, so the file leaves out items. The amounts
  // written then differ from the payment's total and the file is refused.
  Run(GeraPagamentoEletronicoBrasil, 18, [](host::TF_Enviar_Pagamento_Banco& form) {
    form.Q_Lote->SQL.SetText(
        "SELECT 1 NUMERO_LOTE, '20' FINALIDADE_DOC, '01' MODALIDADE_PAGAMENTO, 1 QTDE_LOTES "
        "FROM DUAL WHERE 18 = :SEQUENCIAL_PAGAMENTO");
  });
  EXPECT_FALSE(FileExists(Path()));  // a file the check refuses is never left to be sent
  EXPECT_EQ("A", Situacao(18));
}

}  // namespace
}  // namespace kb::remittance
