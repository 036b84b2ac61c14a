// The Itaú CNAB 240 records, amounts and item checks, from items held in memory; the written
// files are compared byte for byte with golden files derived from the record tables.
#include "remittance/itau_cnab240.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/data_module.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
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

// ---------------------------------------------------------------------------------------------
// Writing into a file, as the run does.

class ItauFileTest : public ::testing::Test {
 protected:
  // The clock is fixed, and each test gets its own directory named by process id and test name, so
  // concurrent runs and separate tests never share a file.
  void SetUp() override {
    Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30}));
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_itau_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // Resets the clock and removes the directory with everything written into it.
  void TearDown() override {
    Clock::Reset();
    std::filesystem::remove_all(dir_);
  }

  // The file's bytes for these items; the batches as the host gives them unless named.
  std::string Write(std::vector<MemoryRow> itens, std::vector<MemoryRow> lotes = {},
                    MemoryRow pagamento = Pagamento()) {
    // As in Lines, an empty lotes argument means the batches come from LotesDe. The payment row
    // defaults to Pagamento().
    if (lotes.empty()) lotes = LotesDe(itens);
    cnab240::MemoryBatchSource source(std::move(pagamento), Parametro(), std::move(lotes),
                                      std::move(itens));
    // The file is always named PG140300.REM inside the test's directory. The writer goes through
    // FileSink into it, and the file is closed before its bytes are read back.
    const std::string path = (dir_ / "PG140300.REM").string();
    TextFileWriter file;
    file.Rewrite(path);
    record::FileSink sink(file);
    cnab240::Writer writer(ItauCnab240Bank(), source, sink, totals_);
    writer.Run();
    file.Close();
    return testing::ReadBytes(path);
  }

  std::vector<std::string> Lines(std::vector<MemoryRow> itens, std::vector<MemoryRow> lotes = {}) {
    // Decoding from CP-1252 before splitting makes the positions that At and Cents read count
    // characters, not bytes.
    return SplitLines(DecodeCp1252(Write(std::move(itens), std::move(lotes))));
  }

  std::filesystem::path dir_;
  FileTotals totals_;
};

// Each record table listed by ItauCnab240Records is checked against a 240-character line; an empty
// string means the table passes.
TEST(ItauRecords, EveryRecordTableCoversTheWholeLine) {
  for (const auto& [name, record] : ItauCnab240Records()) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", record::CheckRecordTable(*record, 240));
  }
}

TEST_F(ItauFileTest, OneCreditBatchOfTwoItemsGivesEightLines) {
  // Two credit items give A and B each: 4 detail records. The file header, batch header, batch
  // trailer and file trailer are the 4 control records, and the sum is the two items' gross.
  EXPECT_TRUE(testing::MatchesGolden("itau_credito.rem", Write(ItensCredito())));
  EXPECT_EQ(4, totals_.qtde_registros_detalhe);
  EXPECT_EQ(8, totals_.qtde_registros_arquivo);
  EXPECT_EQ(4, totals_.qtde_registros_controle);
  EXPECT_DOUBLE_EQ(1820.45, totals_.valor_total_gerado.ToDouble());
}

TEST_F(ItauFileTest, PaymentWithOneBatchPerModalityMatchesGolden) {
  const auto itens = ItensPagamento();
  double total = 0;
  // The expected total is the items' gross. The writer's total must match it to within 1e-9.
  for (MemoryRow item : itens) total += item.Float("VALOR_BRUTO");
  EXPECT_TRUE(testing::MatchesGolden("itau_pagamento.rem", Write(itens)));
  EXPECT_NEAR(total, totals_.valor_total_gerado.ToDouble(), 1e-9);
  // Of the 62 lines, 30 are control records: the file's header and trailer plus a header and a
  // trailer for each of 14 batches.
  EXPECT_EQ(62 - 30, totals_.qtde_registros_detalhe);
  EXPECT_EQ(62, totals_.qtde_registros_arquivo);
}

// A batch past 10^13 keeps every cent in its trailer: 9 999 999 999 999,99 + 320,45 is
// 10 000 000 000 320,44, which a double taken to 15 digits would write as ...320,40.
TEST_F(ItauFileTest, BatchSumPastTenTrillionKeepsEveryCent) {
  auto itens = ItensCredito();
  itens[0].Set("VALOR_BRUTO", 9999999999999.99);
  EXPECT_TRUE(testing::MatchesGolden("itau_credito_grande.rem", Write(itens)));
  // Cents() gives the total as integer cents, so the comparison is exact with no rounding of a
  // double.
  EXPECT_EQ(1000000000032044, totals_.valor_total_gerado.Cents());
}

// ---------------------------------------------------------------------------------------------
// Amounts: the bank pays VALOR_BRUTO; the nominal value, the discounts and the additions shown
// beside it always add up to it.

TEST_F(ItauFileTest, BoletoPaysGrossAmountAndItsPartsAddUp) {
  struct Case {
    const char* name;
    double despesas, multa, mora_diaria, valor_mora;
    int dias_atraso;
    double abatimento, desconto;
    const char* tipo_desconto;
    TDateTime data_desconto, vencimento_original;
    double desconto_diario;
    double nominal, descontos, acrescimos;
  };
  // A zero date means "not set": the Set below writes a null Variant in its place.
  const TDateTime kNone = 0;
  // In every case nominal - descontos + acrescimos = 100.00, the gross. The fine applies only when
  // late, and expenses replace the interest: 1.00 + 2.00 = 3.00. A discount dated after today
  // counts, but one dated on the fixed day does not. The daily discount counts days to the due
  // date: 4 x 0.40 = 1.60, and 2 x 1.00 + 3.00 rebate = 5.00.
  const Case kCases[] = {
      {"fine and interest", 0, 2.00, 0.25, 0.50, 2, 0, 0, "", kNone, kNone, 0, 97.50, 0, 2.50},
      {"expenses replace the interest", 1.00, 2.00, 0.25, 0.50, 2, 0, 0, "", kNone, kNone, 0,
       97.00, 0, 3.00},
      {"expenses and interest without fine", 1.00, 0, 0.25, 0.50, 2, 0, 0, "", kNone, kNone, 0,
       98.50, 0, 1.50},
      {"not late: no fine", 0, 2.00, 0.25, 0.50, 0, 0, 0, "", kNone, kNone, 0, 100.00, 0, 0},
      {"discount before its date", 0, 0, 0, 0, 0, 0, 5.00, "V", D(20, 3, 2024), kNone, 0, 105.00,
       5.00, 0},
      {"percentage discount", 0, 0, 0, 0, 0, 0, 10, "P", D(15, 3, 2024), kNone, 0, 110.00, 10.00,
       0},
      {"discount after its date", 0, 0, 0, 0, 0, 0, 5.00, "V", D(14, 3, 2024), kNone, 0, 100.00,
       0, 0},
      {"daily discount to the due date", 0, 0, 0, 0, 0, 0, 0, "", kNone, D(18, 3, 2024), 0.40,
       101.60, 1.60, 0},
      {"rebate and discount", 0, 0, 0, 0, 0, 3.00, 5.00, "V", D(20, 3, 2024), kNone, 0, 108.00,
       8.00, 0},
      {"rebate and daily discount", 0, 0, 0, 0, 0, 3.00, 0, "", kNone, D(16, 3, 2024), 1.00,
       105.00, 5.00, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(105, "20", "31", 100.00);
    // The boleto is built with the case's nominal value. The item's VALOR_BRUTO stays 100.00, the
    // amount the bank pays.
    Boleto(item, "237", "5", "9666", c.nominal, "3456090000001234500123450", D(25, 3, 2024));
    item.Set("DESPESAS", c.despesas).Set("MULTA", c.multa).Set("MORA_DIARIA", c.mora_diaria)
        .Set("VALOR_MORA", c.valor_mora).Set("DIAS_ATRASO", c.dias_atraso)
        .Set("ABATIMENTO", c.abatimento).Set("DESCONTO", c.desconto)
        .Set("TIPO_DESCONTO", c.tipo_desconto)
        .Set("DATA_DESCONTO1", c.data_desconto ? Variant::FromDateTime(c.data_desconto) : Variant())
        .Set("DATA_VENCIMENTO_ORIGINAL",
             c.vencimento_original ? Variant::FromDateTime(c.vencimento_original) : Variant())
        .Set("DESCONTO_DIARIO", c.desconto_diario);
    const auto lines = Lines({item});
    const std::string& j = lines[2];
    ASSERT_EQ("J", At(j, 14, 14));
    EXPECT_DOUBLE_EQ(c.nominal, Cents(j, 100, 114));
    EXPECT_DOUBLE_EQ(c.descontos, Cents(j, 115, 129));
    EXPECT_DOUBLE_EQ(c.acrescimos, Cents(j, 130, 144));
    // Segment J writes the paid amount at 153-167, 100.00 in every case, whatever the nominal
    // value.
    EXPECT_DOUBLE_EQ(100.00, Cents(j, 153, 167));
    EXPECT_EQ(AmountText(100.00, 18), At(lines[5], 24, 41));  // the batch trailer's sum
  }
}

TEST_F(ItauFileTest, DailyDiscountCountsOnlyWhileTheDueDateIsAhead) {
  // First due date (DATA_VENCIMENTO_ORIGINAL) 18/03, on or after the payment date (15/03); the
  // file is written on the day shown. From the due date on there are no days left to discount,
  // with a rebate or not.
  struct Case {
    const char* name;
    TDateTime hoje;
    double abatimento, descontos;
  };
  const Case kCases[] = {
      {"two days ahead, with a rebate", D(16, 3, 2024), 3.00, 3.80},
      {"on the due date, with a rebate", D(18, 3, 2024), 3.00, 3.00},
      {"past the due date, with a rebate", D(20, 3, 2024), 3.00, 3.00},
      {"past the due date, without a rebate", D(20, 3, 2024), 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The clock is set to 10:00 of the case's day (10/24 of a day), so only the date part decides
    // the days left.
    Clock::SetFixed(c.hoje + 10.0 / 24);
    MemoryRow item = Item(105, "20", "31", 100.00);
    // The face value is 100.00 plus the expected discounts, so the amount paid stays 100.00. Two
    // days ahead, that is 2 x 0.40 + 3.00 rebate = 3.80.
    Boleto(item, "237", "5", "9666", 100.00 + c.descontos, "3456090000001234500123450",
           D(25, 3, 2024));
    item.Set("ABATIMENTO", c.abatimento).Set("DESCONTO_DIARIO", 0.40)
        .Set("DATA_VENCIMENTO_ORIGINAL", Variant::FromDateTime(D(18, 3, 2024)));
    const std::string j = Lines({item})[2];
    EXPECT_DOUBLE_EQ(c.descontos, Cents(j, 115, 129));
    EXPECT_DOUBLE_EQ(100.00 + c.descontos, Cents(j, 100, 114));
    // The discount never widens the record: J stays at 240 characters.
    EXPECT_EQ(240u, Utf8Length(j));
  }
}

TEST_F(ItauFileTest, TransferItemHasNoAdditionsOrDiscounts) {
  MemoryRow item = Item(201, "20", "30", 100.00);
  Boleto(item, "341", "2", "9654", 100.00, "1090000432151500678907000", D(13, 3, 2024));
  // A transfer ("T") carries lateness fields, yet J's additions at 130-144 stay zero and its
  // nominal value is the gross.
  item.Set("tipo", "T").Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("VALOR_MORA", 0.50);
  const std::string j = Lines({item})[2];
  EXPECT_EQ(std::string(15, '0'), At(j, 130, 144));
  EXPECT_DOUBLE_EQ(100.00, Cents(j, 100, 114));
}

TEST_F(ItauFileTest, TaxAndBillRecordsPayGrossAmount) {
  // A late DARF: principal, interest and total add up, and the total is what the bank pays.
  MemoryRow darf = Item(109, "22", "16", 1000.00);
  Tributo(darf, "0561", "29022024", D(10, 3, 2024));
  darf.Set("DIAS_ATRASO", 5).Set("MULTA", 20.00).Set("MORA_DIARIA", 1.00).Set("VALOR_MORA", 5.00);
  MemoryRow conta = Item(108, "22", "13", 200.00);
  conta.Set("linha_digitavel_boleto", "836400000011873600480008123456789015203240000018")
      .Set("DIAS_ATRASO", 1).Set("MULTA", 4.00);
  const auto lines = Lines({conta, darf});
  const std::string& o = lines[2];
  // The bill's principal is the gross less its 4.00 fine: 200.00 - 4.00 = 196.00. The total,
  // 200.00, is what the bank pays.
  EXPECT_DOUBLE_EQ(196.00, Cents(o, 107, 121));
  EXPECT_DOUBLE_EQ(200.00, Cents(o, 122, 136));
  EXPECT_EQ(AmountText(200.00, 18), At(lines[3], 24, 41));
  const std::string& n = lines[5];
  // The DARF's principal is 1000.00 - (20.00 fine + 5.00 interest) = 975.00, with the 25.00 of
  // additions beside it and 1000.00 as its total.
  EXPECT_DOUBLE_EQ(975.00, Cents(n, 64, 77));
  EXPECT_DOUBLE_EQ(25.00, Cents(n, 92, 105));
  EXPECT_DOUBLE_EQ(1000.00, Cents(n, 106, 119));
  // The trailer sums the principals, the additions and the totals the bank collects.
  EXPECT_EQ(AmountText(975.00, 14), At(lines[7], 24, 37));
  EXPECT_EQ(AmountText(25.00, 14), At(lines[7], 52, 65));
  EXPECT_EQ(AmountText(1000.00, 14), At(lines[7], 66, 79));
}

TEST_F(ItauFileTest, TaxBatchTrailerSumsAddUpAsEachSegmentNDoes) {
  // Two late items a batch; in the IPVA and DPVAT batches, whose segments N carry a discount,
  // the second with a discount before its date. Each tax form's principals and totals are read
  // from its segments N.
  struct Form {
    const char* modalidade;
    // These are the start positions of the principal and the total in each form's segment N, which
    // differ by modality. Each field is 14 digits, so it ends 13 positions later.
    int principal, total;  // first positions in segment N (14 wide)
  };
  const Form kForms[] = {{"16", 64, 106}, {"17", 44, 86},  {"18", 64, 106},
                         {"22", 83, 125}, {"25", 67, 95}, {"27", 67, 95}};
  std::vector<MemoryRow> itens;
  int key = 300;
  for (const Form& f : kForms) {
    for (int i = 0; i < 2; ++i) {
      ++key;
      // Keys 301-312 make each gross distinct (500.00 + key). Every item is late with 10.00 + 2.50
      // = 12.50 of additions, so each batch's additions are 25.00.
      MemoryRow item = Item(key, "22", f.modalidade, 500.00 + key);
      Tributo(item, "0561", "022024", D(10, 3, 2024));
      item.Set("valor_receita_bruta_acumulada", 100000.00)
          .Set("DIAS_ATRASO", 5).Set("MULTA", 10.00).Set("VALOR_MORA", 2.50);
      const std::string m = f.modalidade;
      if (i == 1 && (m == "25" || m == "27"))
        item.Set("DATA_DESCONTO1", Variant::FromDateTime(D(31, 3, 2024))).Set("DESCONTO", 7.00);
      itens.push_back(item);
    }
  }
  const auto lines = Lines(itens);
  ASSERT_EQ(2 + 6 * 6u, lines.size());
  for (size_t b = 0; b < 6; ++b) {
    const Form& f = kForms[b];
    SCOPED_TRACE(f.modalidade);
    const std::string& trailer = lines[1 + b * 6 + 5];
    ASSERT_EQ("5", At(trailer, 8, 8));
    double principals = 0, totals = 0;
    // Within batch b the two segments N sit at offsets 1 and 3 from the batch's first line, which
    // is 1 + b * 6.
    for (size_t n : {1 + b * 6 + 1, 1 + b * 6 + 3}) {
      ASSERT_EQ("N", At(lines[n], 14, 14));
      principals += Cents(lines[n], f.principal, f.principal + 13);
      totals += Cents(lines[n], f.total, f.total + 13);
    }
    const double principal_sum = Cents(trailer, 24, 37), other = Cents(trailer, 38, 51);
    const double additions = Cents(trailer, 52, 65), collected = Cents(trailer, 66, 79);
    EXPECT_NEAR(principals, principal_sum, 1e-9);
    EXPECT_NEAR(totals, collected, 1e-9);
    EXPECT_NEAR(25.00, additions, 1e-9);
    const std::string m = f.modalidade;
    if (m == "25") {
      // IPVA: its discounts at 038-051.
      EXPECT_NEAR(7.00, other, 1e-9);
      EXPECT_NEAR(collected, principal_sum + additions - other, 1e-9);
    } else if (m == "27") {
      // DPVAT: 038-051 holds no discount sum, so the trailer's sums miss its discounts.
      EXPECT_EQ(0, other);
      EXPECT_NEAR(collected, principal_sum + additions - 7.00, 1e-9);
    } else {
      // GPS repeats its principals at 038-051; the others write zeros.
      EXPECT_NEAR(m == "17" ? principal_sum : 0, other, 1e-9);
      EXPECT_NEAR(collected, principal_sum + additions, 1e-9);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Record details.

TEST_F(ItauFileTest, PayeeAccountPositions18To43) {
  struct Case {
    const char* modalidade;
    const char* banco;
    const char* agencia;
    const char* conta;
    const char* digito;
    const char* want;
  };
  // The field is laid out as shown: 000, the bank, a five-digit agency, a blank, a 12-digit
  // account, then the digit. The digit is trimmed (" 1 " gives 1), and a two-character digit fills
  // both last positions. With modalities 02 and 10 the account is zeros. With 41 the agency and
  // the account keep their first 5 and 12 characters. With 45 only 009 is written, followed by
  // blanks.
  const Case kCases[] = {
      {"01", "341", "1234", "56789", "0", "00034101234 000000056789 0"},
      {"02", "341", "123456", "56789", "0", "00034101234 000000000000 0"},
      {"10", "341", "1234", "56789", "0", "00034101234 000000000000 0"},
      {"01", "341", "1234", "5678", " 1 ", "00034101234 000000005678 1"},
      {"03", "237", "3456", "12345", "1", "00023703456 000000012345 1"},
      {"03", "237", "3456", "12345", "1X", "00023703456 0000000123451X"},
      {"03", "237", "3456", "12345", "", "00023703456 000000012345  "},
      {"41", "001", "123456", "1234567890123", "7", "00000112345 123456789012 7"},
      {"45", "260", "0001", "123", "4", "009                       "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    MemoryRow item = Item(101, "20", c.modalidade, 1);
    Conta(item, c.banco, c.agencia, c.conta, c.digito);
    // Index 2 is the item's first segment, the one after the file header and the batch header.
    EXPECT_EQ(c.want, At(Lines({item})[2], 18, 43));
  }
}

TEST_F(ItauFileTest, BatchTrailerFormFollowsTheLastSegmentWritten) {
  MemoryRow conta = Item(108, "22", "13", 187.36);
  conta.Set("linha_digitavel_boleto", "836400000011873600480008123456789015203240000018");
  // Batch 1 (purpose 10) finds no item: the default form. Batch 3 finds none either and keeps
  // the form of batch 2's last segment, O.
  const std::vector<MemoryRow> lotes = {
      MemoryRow{{"numero_lote", 1}, {"finalidade_doc", "10"}, {"modalidade_pagamento", "01"},
                {"qtde_lotes", 3}},
      MemoryRow{{"numero_lote", 2}, {"finalidade_doc", "22"}, {"modalidade_pagamento", "13"},
                {"qtde_lotes", 3}},
      MemoryRow{{"numero_lote", 3}, {"finalidade_doc", "22"}, {"modalidade_pagamento", "19"},
                {"qtde_lotes", 3}},
  };
  const auto lines = Lines({conta}, lotes);
  // The nine lines are: the file header, batch 1's header and trailer, batch 2's header, segment O
  // and trailer, batch 3's header and trailer, and the file trailer.
  ASSERT_EQ(9u, lines.size());
  // The default trailer form: bank 341, batch 0001, type 5, a count of 2 records and 36 zeros.
  EXPECT_EQ("34100015         000002" + std::string(36, '0'), At(lines[2], 1, 59));
  // Batch 2's trailer in the O form: the bill's 187.36 as 18736 cents in 15 digits, followed by
  // blanks.
  EXPECT_EQ("000000000018736   ", At(lines[5], 42, 59));
  // Batch 3 has no segment of its own, yet its trailer ends with a blank at 057, the O form's
  // layout.
  EXPECT_EQ("34100035         000002" + std::string(33, '0') + " ", At(lines[7], 1, 57));
  // The file trailer counts 3 batches and 9 records.
  EXPECT_EQ("34199999         000003000009", At(lines[8], 1, 29));
}

TEST_F(ItauFileTest, ValuesTooLongForTheirFieldLengthenTheRecord) {
  struct Case {
    const char* name;
    const char* modalidade;
    const char* column;
    std::string value;
    int line;
    size_t length;
  };
  const Case kCases[] = {
      {"account of an Itaú payee", "01", "conta_corrente", "1234567", 2, 242},
      {"company reference", "01", "sequencial_item_pagamento", "1234567890123456789012", 2, 242},
      {"key type", "45", "tipo_chave", "EMAIL", 3, 242},
      {"payee state", "01", "UF_FORNECEDOR", "SPX", 3, 241},
      {"PIX key", "45", "CHAVE_PIX", std::string(101, 'k'), 3, 241},
      {"QR code text", "47", "PIX_QRCODE", std::string(78, 'q'), 5, 241},
      {"boleto free field", "30", "campo_livre", "12345678901234567890123456", 2, 241},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(101, "20", c.modalidade, 10);
    Conta(item, "341", "1234", "56789", "0");
    item.Set(c.column, c.value);
    const auto lines = Lines({item});
    EXPECT_EQ(c.length, Utf8Length(lines[c.line]));
  }
}

TEST_F(ItauFileTest, DarfSimplesPercentageOfGrossRevenue) {
  struct Case {
    double valor, receita;
    const char* percentual;
    size_t length;
  };
  // The percentage is the value over the revenue in hundredths of a percent, rounded, in four
  // digits at 056. 450/10000 is 4.50%, giving 0450; 98.76/1000 is 987.6 hundredths, rounded to
  // 0988. The whole revenue gives 10000, five digits, and the record grows to 241.
  const Case kCases[] = {
      {450.00, 10000.00, "0450", 240},
      {1.25, 10000.00, "0001", 240},      // 1.25 hundredths of a percent
      {98.76, 1000.00, "0988", 240},      // 987.6
      {10000.00, 10000.00, "10000", 241},  // the whole revenue: five digits, a longer record
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.percentual);
    MemoryRow item = Item(111, "22", "18", c.valor);
    item.Set("valor_receita_bruta_acumulada", c.receita);
    const std::string n = Lines({item})[2];
    EXPECT_EQ(c.percentual, Utf8Copy(n, 56, Utf8Length(c.percentual)));
    EXPECT_EQ(c.length, Utf8Length(n));
  }
}

// ---------------------------------------------------------------------------------------------
// Item checks.

TEST(ItauItemChecks, EachCheckFailingAloneLogsItsMessage) {
  const char* kModalidadeTitulo = "Modalidade/Lançamento de pagamento inválida ou não preenchida!";
  const char* kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
  const char* kFinalidade = "\"Tipo de Serviço\" inválido ou não preenchido!";
  const char* kLinha = "\"Pagamento\" obriga que seja informado a linha digitável do boleto!";
  struct Case {
    const char* name;
    const char* tipo;
    const char* modalidade;
    const char* finalidade;
    const char* linha;
    double receita;
    std::vector<std::string> want;
  };
  // Titles ("D") without a modality log two messages, while transfers log only the second.
  // Modalities are matched as given, so " 01" is refused. Modality 18 requires the revenue. With
  // everything missing, the order is title modality, purpose, modality.
  const Case kCases[] = {
      {"valid credit", "D", "01", "20", "", 0, {}},
      {"valid boleto without digitable line", "D", "30", "20", "", 0, {}},
      {"title without modality", "D", " ", "20", "", 0, {kModalidadeTitulo, kModalidade}},
      {"transfer without modality", "T", "", "20", "", 0, {kModalidade}},
      {"title without purpose", "D", "01", " ", "", 0, {kFinalidade}},
      {"transfer without purpose", "T", "41", "", "", 0, {kFinalidade}},
      {"bill without digitable line", "D", "13", "22", " ", 0, {kLinha}},
      {"tax bill with digitable line", "D", "28", "22", "8567", 0, {}},
      {"modality without segments", "D", "99", "20", "", 0,
       {"Modalidade de pagamento \"99\" não é aceita no arquivo do Itaú!"}},
      {"modality with blanks around", "T", " 01", "20", "", 0,
       {"Modalidade de pagamento \" 01\" não é aceita no arquivo do Itaú!"}},
      {"DARF Simples without revenue", "D", "18", "22", "", 0,
       {"DARF Simples obriga que seja informada a receita bruta acumulada!"}},
      {"DARF Simples with revenue", "D", "18", "22", "", 1000, {}},
      {"everything missing", "D", "", "", "", 0, {kModalidadeTitulo, kFinalidade, kModalidade}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(101, c.finalidade, c.modalidade, 10);
    item.Set("tipo", c.tipo).Set("linha_digitavel_boleto", c.linha)
        .Set("valor_receita_bruta_acumulada", c.receita);
    EXPECT_EQ(c.want, ItauItemFaults(item));
  }
}

TEST(ItauItemChecks, EveryAcceptedModalityHasRecords) {
  // Each listed modality has a non-empty record list and passes the checks when it is given a
  // digitable line and a revenue. "11" and the one-digit "1" have no records.
  for (const char* m : {"01", "02", "03", "05", "06", "07", "10", "41", "43", "60", "45", "47",
                        "30", "31", "13", "19", "28", "16", "17", "18", "22", "25", "27"}) {
    SCOPED_TRACE(m);
    EXPECT_NE("", ItauRecordsOf(m));
    MemoryRow item = Item(101, "22", m, 10);
    item.Set("linha_digitavel_boleto", "1").Set("valor_receita_bruta_acumulada", 100);
    EXPECT_TRUE(ItauItemFaults(item).empty());
  }
  EXPECT_EQ("", ItauRecordsOf("11"));
  EXPECT_EQ("", ItauRecordsOf("1"));
}

// ---------------------------------------------------------------------------------------------
// The whole run on the demo database: payment 1 has one item of every modality.

class ItauRunTest : public kbtest::RemittanceRunTest {
 protected:
  // The fixture is built for demo payment 1. Run drives GeraPagamentoEletronicoItau, and prepare
  // lets a test alter the host form first.
  ItauRunTest() : RemittanceRunTest({1}) {}

  void Run(const std::function<void(host::TF_Enviar_Pagamento_Banco&)>& prepare = {}) {
    RemittanceRunTest::Run(GeraPagamentoEletronicoItau, 1, prepare);
  }

  std::string Pagamento(const char* column) {
    return db_.QueryValue(std::string("SELECT ") + column +
                          " FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1")
        .AsString();
  }
  // Reads the file counter from the parameters of account 1. An unsent run leaves it at 0; a sent
  // one raises it to 1.
  int64_t Contador() {
    return db_.QueryValue("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                          "WHERE SEQUENCIAL_CONTA_CORRENTE = 1")
        .AsInteger();
  }
  // Unsent means situation "A", no file name and an untouched counter.
  void ExpectPaymentUnchanged() {
    EXPECT_EQ("A", Pagamento("SITUACAO"));
    EXPECT_EQ("", Pagamento("NOME_ARQUIVO"));
    EXPECT_EQ(0, Contador());
  }
};

// A supplier without a street number: segment B carries its street (the database's
// street || ', ' || number gives the street alone), never blanks.
TEST_F(ItauRunTest, SupplierWithoutAStreetNumberGetsItsStreetInSegmentB) {
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET NUMERO_ENDERECO = NULL WHERE CODIGO_FORNECEDOR = 301");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run();
  const std::vector<std::string> lines = SplitLines(DecodeCp1252(testing::ReadBytes(Path())));
  ASSERT_GT(lines.size(), 3u);
  // substr is zero-based: offset 13 is position 14, the segment letter. Offset 32 for 30
  // characters is positions 033-062, the street.
  EXPECT_EQ("B", lines[3].substr(13, 1));
  EXPECT_EQ(PadRight("RUA SAO BENTO", 30), lines[3].substr(32, 30));
}

// A street number another program stored as '' is NULL, as in Oracle: the file is the one of
// a supplier without a number, byte for byte (the golden file with segment B's street, 033-062
// of line 4, the street alone).
TEST_F(ItauRunTest, StreetNumberStoredEmptyByAnotherProgramIsNoNumber) {
  db_.Script("UPDATE KEMTO_MAT.FORNECEDOR SET NUMERO_ENDERECO = '' WHERE CODIGO_FORNECEDOR = 301");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run();
  std::string want = testing::ReadGolden("itau_pagamento.rem");
  // Each golden line takes 242 bytes, a 240-character record and a two-byte line end. 3 * 242 + 32
  // is therefore position 033 of the fourth line, segment B's street.
  ASSERT_EQ("RUA SAO BENTO, 45", want.substr(3 * 242 + 32, 17));
  want.replace(3 * 242 + 32, 30, PadRight("RUA SAO BENTO", 30));
  EXPECT_EQ(want, testing::ReadBytes(Path()));
}

TEST_F(ItauRunTest, DemoPaymentIsWrittenAsTheGoldenFileAndRecordedAsSent) {
  // A row an earlier run left in the log does not cancel this one.
  db_.Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, "
           "OBSERVACAO) VALUES (1, 1, 'antiga')");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run();
  // On success the file matches the golden bytes, the payment is marked "E" with its file name,
  // and the counter goes from 0 to 1.
  EXPECT_TRUE(testing::MatchesGolden("itau_pagamento.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento("SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento("NOME_ARQUIVO"));
  EXPECT_EQ(1, Contador());
}

TEST_F(ItauRunTest, ItemsTheFileWouldLeaveOutCancelTheRun) {
  struct Case {
    const char* name;
    const char* sql;
    const char* undo;
    const char* message;
  };
  const Case kCases[] = {
      {"modality without segments",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '11' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 103",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '41' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 103",
       "Modalidade de pagamento \"11\" não é aceita no arquivo do Itaú!"},
      {"transfer without purpose",
       "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
       "SEQUENCIAL_PAGAMENTO, MODALIDADE_PAGAMENTO, VALOR, CODIGO_BANCO, CODIGO_AGENCIA, "
       "CONTA_CORRENTE, DIGITO_CONTA_CORRENTE) VALUES (901, 1, '01', 50, 341, '0501', '54321', '1')",
       "DELETE FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE ID_ITEM_PAGAMENTO_TRANSF = 901",
       "\"Tipo de Serviço\" inválido ou não preenchido!"},
  };
  // Each case breaks the demo data and expects the run to be cancelled with exactly its message,
  // no file and an unsent payment. The undo then restores the data for the next case.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    db_.Exec(c.sql);
    ExpectCancelledByLog(GeraPagamentoEletronicoItau, 1, false);
    EXPECT_EQ(std::vector<std::string>{c.message}, Log());
    EXPECT_FALSE(FileExists(Path()));
    ExpectPaymentUnchanged();
    db_.Exec(c.undo);
  }
}

TEST_F(ItauRunTest, EveryFaultOfEveryItemIsLoggedInItemOrder) {
  // Four faults in four different items: a settled title, an invalid CNPJ, a missing modality and
  // a missing digitable line.
  db_.Exec("UPDATE KEMTO_FIN.TITULO_PAGAR SET DATA_BAIXA = DATE '2024-03-01' "
           "WHERE SEQUENCIAL_TITULO_PAGAR = 3101");
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CGC = '60.174.648/0001-00' WHERE CODIGO_FORNECEDOR = 302");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = NULL "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 103");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = NULL "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 108");
  ExpectCancelledByLog(GeraPagamentoEletronicoItau, 1, false);
  // The log lists every fault, in item order, including both modality messages of item 103.
  EXPECT_EQ((std::vector<std::string>{
                "Título já está liquidado!",
                "CNPJ 60.174.648/0001-00 está inválido!",
                "Modalidade/Lançamento de pagamento inválida ou não preenchida!",
                "Modalidade de pagamento inválida ou não preenchida!",
                "\"Pagamento\" obriga que seja informado a linha digitável do boleto!",
            }),
            Log());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged();
}

TEST_F(ItauRunTest, BatchPastTheFiveDigitDetailSequenceIsRefusedBeforeAnyFile) {
  // The credit batch (01, purpose 20) gets 50 001 items of segments A and B: 100 002 detail
  // records, past the 99 999 its sequence (009-013) can number. Item 101 and 102 stand first.
  db_.Script("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 49999) "
           "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
           "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, "
           "VALOR_BRUTO) SELECT 100000 + I, 1, 3102, '01', '20', 1.00 FROM N");
  ExpectCancelledByLog(GeraPagamentoEletronicoItau, 1, false);
  // The message names the batch by modality and purpose and states the limit. The run is refused
  // before any file is created.
  EXPECT_EQ((std::vector<std::string>{
                "O lote da modalidade 01 e finalidade 20 passa de 99999 registros de detalhe, "
                "o limite do lote no CNAB 240: divida o pagamento"}),
            Log());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged();
}

// Item 101 of 9 999 999 999 999,99: the items' total has 16 significant digits, and the credit
// batch's, 10 000 000 000 320,44, is written to the cent in its trailer's 18 digits (024-041).
// The golden file with line 3's amount (segment A, 120-134) and line 7's sum changed.
TEST_F(ItauRunTest, PaymentTotalPastFifteenDigitsIsWrittenExactly) {
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 9999999999999.99 "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 101");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run();
  std::string want = testing::ReadGolden("itau_pagamento.rem");
  ASSERT_EQ("000000000150000", want.substr(2 * 242 + 119, 15));
  want.replace(2 * 242 + 119, 15, "999999999999999");
  ASSERT_EQ("000000000000182045", want.substr(6 * 242 + 23, 18));
  want.replace(6 * 242 + 23, 18, "001000000000032044");
  EXPECT_EQ(want, testing::ReadBytes(Path()));
  EXPECT_EQ("E", Pagamento("SITUACAO"));
}

// Two taxes of 999 999 999 999,99 in one batch (modality 22): each fits its segment N, the sum
// of their principals (each less its title's 72,00 of additions) not the 14 digits of the batch
// trailer's 024-037. The run is refused with the other faults of the payment, naming the batch,
// the total and the field; no file.
TEST_F(ItauRunTest, BatchTotalPastItsTrailersDigitsCancelsTheRunNamingIt) {
  // Item 120 is a copy of tax item 112, in the same batch with modality and purpose 22.
  db_.Exec("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
           "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, "
           "VALOR_BRUTO, CODIGO_RECEITA_TRIBUTO, TIPO_CONTRIBUINTE, ID_CONTRIBUINTE, NOME_CONTRIBUINTE, "
           "EXERCICIO, INSCRICAO_ESTADUAL_TRIBUTO) SELECT 120, SEQUENCIAL_PAGAMENTO, "
           "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO, "
           "CODIGO_RECEITA_TRIBUTO, TIPO_CONTRIBUINTE, ID_CONTRIBUINTE, NOME_CONTRIBUINTE, EXERCICIO, "
           "INSCRICAO_ESTADUAL_TRIBUTO FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 112");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 999999999999.99 "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO IN (112, 120)");
  ExpectCancelledByLog(GeraPagamentoEletronicoItau, 1, false);
  // Each principal is 999 999 999 999,99 less 72,00, so the two add up to 1 999 999 999 855,98.
  // That is past the trailer's 14 digits, and the message names the batch, the total, the
  // positions and the limit.
  EXPECT_EQ((std::vector<std::string>{
                "O total do lote da modalidade 22 e finalidade 22 do pagamento 1, 1.999.999.999.855,98, "
                "não cabe nas posições 024-037 do trailer do lote, de 14 dígitos (até "
                "999.999.999.999,99): divida o pagamento"}),
            Log());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged();
}

TEST_F(ItauRunTest, ValueTooLongForItsFieldMakesTheFileCheckRefuseIt) {
  // Item 104's PIX key (segment B, line 24) is one character longer than its 100.
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CHAVE_PIX = :chave WHERE CODIGO_FORNECEDOR = 304",
           {{"chave", std::string(101, 'k')}});
  testing::TestUi ui;
  // The file check reports the line and the fault. The run then removes the file and leaves the
  // payment unsent, with the counter still at 0.
  ui.ExpectMessage(ui::MsgDlgType::Information,
                   "Arquivo com erro na linha 24 (Tamanho inválido).\rTente gerá-lo novamente!");
  Run();
  EXPECT_FALSE(FileExists(Path()));  // a file the check refuses is never left to be sent
  ExpectPaymentUnchanged();
}

TEST_F(ItauRunTest, ErrorWhileWritingIsShownAndThePaymentStaysUnsent) {
  // The batches come from a query that fails once the file is open.
  testing::TestUi ui;
  // The error the query raises reaches the host's error dialog, which shows a message containing
  // the missing column's name. The run ends with EAbort.
  ui.ExpectMessageContaining(ui::MsgDlgType::Error, "NAO_EXISTE");
  EXPECT_THROW(Run([](host::TF_Enviar_Pagamento_Banco& form) {
                 form.Q_Lote->SQL.SetText(
                     "SELECT NAO_EXISTE FROM KEMTO_FIN.BANCO WHERE 1 = :SEQUENCIAL_PAGAMENTO");
               }),
               EAbort);
  ExpectPaymentUnchanged();
}

}  // namespace
}  // namespace kb::remittance
