// The CNAB 240 structure and batch loop, through two test members: a small one whose short
// records show the control fields, the counters and the sums, and a fake bank of whole records
// made from the standard trailers, which shows how little a new CNAB 240 writer needs.
#include "remittance/cnab240.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/errors.h"

namespace kb::remittance::cnab240 {
namespace {

using record::Join;
using record::LineList;
using record::MemoryRow;
using record::Record;

// ---------------------------------------------------------------------------------------------
// Rules several members share.

TEST(Cnab240Rules, BatchConditionLinesAsTheMembersAddThem) {
  bool binds = false;
  EXPECT_EQ((std::vector<std::string>{"WHERE V.FINALIDADE_DOC = :FINALIDADE_DOC",
                                      "  AND V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO "}),
            BatchConditionLines(BatchCondition::PurposeFirst, "", &binds));
  EXPECT_TRUE(binds);
  EXPECT_EQ((std::vector<std::string>{"WHERE V.FINALIDADE_DOC = :FINALIDADE_DOC             ",
                                      "  AND V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO "}),
            BatchConditionLines(BatchCondition::PurposeFirstPadded, "20"));
  EXPECT_EQ((std::vector<std::string>{"WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ",
                                      "  AND V.FINALIDADE_DOC = :FINALIDADE_DOC "}),
            BatchConditionLines(BatchCondition::ModalityFirst, "20", &binds));
  EXPECT_TRUE(binds);
  EXPECT_EQ((std::vector<std::string>{"WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ",
                                      "  AND V.FINALIDADE_DOC is null "}),
            BatchConditionLines(BatchCondition::ModalityFirst, "", &binds));
  EXPECT_FALSE(binds);
}

TEST(Cnab240Rules, BarCodeCheckDigitIsRebuiltAtPositionFive) {
  // Position 5 holds anything; the rebuilt code holds the modulus-11 digit of the other 43.
  EXPECT_EQ("34192965400000097501090000432151500678907000",
            BarCodeWithCheckDigit("34190965400000097501090000432151500678907000"));
  EXPECT_EQ("23795966600000500003456090000001234500123450",
            BarCodeWithCheckDigit("2379X966600000500003456090000001234500123450"));
}

TEST(Cnab240Rules, PixIndicationOnlyForPixPayments) {
  struct Case {
    Variant remessa_pix;
    const char* want;
  };
  const Case kCases[] = {
      {1, "PIX                 "},
      {1.0, "PIX                 "},
      {"1", "PIX                 "},
      {0, "                    "},
      {Variant(), "                    "},
  };
  for (const auto& c : kCases) {
    MemoryRow pagamento{{"REMESSA_PIX", c.remessa_pix}};
    Context ctx;
    ctx.pagamento = &pagamento;
    EXPECT_EQ(c.want, PixIndication().Evaluate(ctx, 20));
  }
}

TEST(Cnab240Rules, StandardTrailersCoverTheWholeLine) {
  EXPECT_EQ("", record::CheckRecordTable(StandardBatchTrailer("001"), 240));
  EXPECT_EQ("", record::CheckRecordTable(StandardFileTrailer("001"), 240));
}

// ---------------------------------------------------------------------------------------------
// The batch loop, with a test member: every record shows its control fields; the detail shows
// the item key; the trailers show their counts and sums.

const Record kHeader = FileControl("999", "0");
const Record kLoteHeader =
    Join({BatchControl("999", "1"), Record{{"009-010", Q_Lote("modalidade_pagamento")}}});
const Record kDetalhe = Join({DetailControl("999", "X"), Record{{"015-017", Q_Arquivo("chave")}}});
const Record kLoteTrailer =
    Join({BatchControl("999", "5"),
          Record{{"009-014", record::Number(Num(&Counters::batch_record_count)) | record::Z(6)},
                 {"015-032", record::SumAmount(18, Sum(&Counters::batch_amount_sum))}}});
const Record kTrailer = Join(
    {FileControl("999", "9"),
     Record{{"009-014", Q_Lote("qtde_lotes") | record::Z(6)},
            {"015-020", record::Number(Num(&FileTotals::qtde_registros_arquivo)) | record::Z(6)}}});

class TestBank : public Bank {
 public:
  int records_per_item = 1;
  std::string fail_on;  // an item key whose records raise
  BatchCondition Condition() const override { return BatchCondition::PurposeFirst; }
  const Record& FileHeader() const override { return kHeader; }
  const Record& BatchHeader() const override { return kLoteHeader; }
  const Record& FileTrailer() const override { return kTrailer; }
  const Record& BatchTrailer(const Context&) const override { return kLoteTrailer; }
  void WorkOutAmounts(Context& ctx) const override {
    ctx.amounts.valor_bruto = ctx.arquivo->Float("VALOR_BRUTO");
  }
  void WriteItem(Writer& writer, Context& ctx) const override {
    if (ctx.arquivo->Text("chave") == fail_on) throw EInOutError("disco cheio");
    for (int i = 0; i < records_per_item; ++i) writer.Detail(kDetalhe);
  }
};

MemoryRow Lote(int numero, const char* finalidade, const char* modalidade, int qtde) {
  return MemoryRow{{"numero_lote", numero},
                   {"finalidade_doc", finalidade},
                   {"modalidade_pagamento", modalidade},
                   {"qtde_lotes", qtde}};
}

MemoryRow Item(const char* chave, const char* finalidade, const char* modalidade, double valor,
               double multa = 0) {
  return MemoryRow{{"chave", chave},
                   {"FINALIDADE_DOC", finalidade},
                   {"MODALIDADE_PAGAMENTO", modalidade},
                   {"VALOR_BRUTO", valor},
                   {"MULTA", multa}};
}

struct Written {
  std::vector<std::string> lines;
  FileTotals totals;
};

Written Write(const Bank& bank, std::vector<MemoryRow> lotes, std::vector<MemoryRow> itens) {
  MemoryBatchSource source(MemoryRow{{"sequencial_pagamento", 1}}, MemoryRow{}, std::move(lotes),
                           std::move(itens));
  LineList sink;
  FileTotals totals;
  Writer writer(bank, source, sink, totals);
  writer.Run();
  return {sink.lines, totals};
}

TEST(Cnab240Loop, SequenceRunsAcrossTheItemsOfABatchAndRestartsInTheNext) {
  TestBank bank;
  bank.records_per_item = 2;
  const Written run = Write(bank, {Lote(1, "20", "01", 2), Lote(2, "20", "41", 2)},
                            {Item("101", "20", "01", 10.5), Item("102", "20", "01", 0.25),
                             Item("103", "20", "41", 7)});
  const std::vector<std::string> want = {
      "99900000",
      "9990001101",    "9990001300001X101", "9990001300002X101", "9990001300003X102",
      "9990001300004X102", "99900015000006000000000000001075",
      "9990002141",    "9990002300001X103", "9990002300002X103",
      "99900025000004000000000000000700",
      "99999999000002000012",
  };
  EXPECT_EQ(want, run.lines);
  EXPECT_EQ(6, run.totals.qtde_registros_detalhe);
  EXPECT_EQ(12, run.totals.qtde_registros_arquivo);
  EXPECT_EQ(6, run.totals.qtde_registros_controle);
}

TEST(Cnab240Loop, EachBatchTakesOnlyItsPurposeAndModality) {
  TestBank bank;
  const Written run = Write(bank, {Lote(1, "20", "01", 2), Lote(2, "22", "01", 2)},
                            {Item("101", "22", "01", 1), Item("102", "20", "01", 2),
                             Item("103", "", "01", 4), Item("104", "20", "30", 8)});
  ASSERT_EQ(8u, run.lines.size());
  EXPECT_EQ("9990001300001X102", run.lines[2]);
  EXPECT_EQ("99900015000003000000000000000200", run.lines[3]);
  EXPECT_EQ("9990002300001X101", run.lines[5]);
}

TEST(Cnab240Loop, BatchWithoutItemsHasHeaderAndTrailerOnly) {
  TestBank bank;
  const Written run = Write(bank, {Lote(1, "20", "01", 2), Lote(2, "20", "30", 2)},
                            {Item("101", "20", "01", 1)});
  ASSERT_EQ(7u, run.lines.size());
  EXPECT_EQ("9990002130", run.lines[4]);
  EXPECT_EQ("99900025000002000000000000000000", run.lines[5]);
  EXPECT_EQ("99999999000002000007", run.lines[6]);
}

TEST(Cnab240Loop, NoBatchGivesTheFileTrailerAlone) {
  TestBank bank;
  const Written run = Write(bank, {}, {Item("101", "", "01", 1)});
  EXPECT_EQ((std::vector<std::string>{"99999999000000000001"}), run.lines);
}

TEST(Cnab240Loop, AnExceptionStopsTheWritingAndTheTotalsKeepWhatWasWritten) {
  TestBank bank;
  bank.fail_on = "102";
  MemoryBatchSource source(MemoryRow{}, MemoryRow{}, {Lote(1, "20", "01", 1)},
                           {Item("101", "20", "01", 3), Item("102", "20", "01", 4)});
  LineList sink;
  FileTotals totals;
  Writer writer(bank, source, sink, totals);
  EXPECT_THROW(writer.Run(), EInOutError);
  EXPECT_EQ(3u, sink.lines.size());
  EXPECT_EQ(1, totals.qtde_registros_detalhe);
  EXPECT_EQ(3, totals.qtde_registros_arquivo);
}

// ---------------------------------------------------------------------------------------------
// A new CNAB 240 writer is its record tables and a few rules: this fake bank 999 takes the
// standard file trailer as it is, and the standard batch trailer with two fields overridden (the
// sum of the fines at 042-059 and its name at 231-240).

const Record kFakeFileHeader =
    Join({FileControl("999", "0"), Record{{"009-240", record::Blanks()}}});
const Record kFakeBatchHeader = Join({
    BatchControl("999", "1"),
    Record{{"009-009", "C"},
           {"010-011", Q_Lote("finalidade_doc") | record::Z(2)},
           {"012-013", Q_Lote("modalidade_pagamento") | record::Z(2)},
           {"014-240", record::Blanks()}},
});
const Record kFakeSegment = Join({
    DetailControl("999", "A"),
    Record{{"015-034", Q_Arquivo("chave") | record::S(20)},
           {"035-049", record::Amount(15, Num(&ItemAmounts::valor_bruto))},
           {"050-240", record::Blanks()}},
});
const Record kFakeBatchTrailer = record::Override(StandardBatchTrailer("999"), {
    {"042-059", record::SumAmount(18, Sum(&Counters::batch_additions_sum))},
    {"231-240", "FAKEBANK  "},
});
const Record kFakeFileTrailer = StandardFileTrailer("999");

class FakeBank : public Bank {
 public:
  BatchCondition Condition() const override { return BatchCondition::ModalityFirst; }
  const Record& FileHeader() const override { return kFakeFileHeader; }
  const Record& BatchHeader() const override { return kFakeBatchHeader; }
  const Record& FileTrailer() const override { return kFakeFileTrailer; }
  const Record& BatchTrailer(const Context&) const override { return kFakeBatchTrailer; }
  void WorkOutAmounts(Context& ctx) const override {
    ctx.amounts.valor_bruto = ctx.arquivo->Float("VALOR_BRUTO");
    ctx.amounts.additions = ctx.arquivo->Float("MULTA");
  }
  void WriteItem(Writer& writer, Context& ctx) const override {
    ctx.counters.batch_additions_sum += ctx.amounts.additions;
    ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
    writer.Detail(kFakeSegment);
  }
};

TEST(Cnab240FakeBank, EveryRecordTableCoversTheWholeLine) {
  for (const Record* r : {&kFakeFileHeader, &kFakeBatchHeader, &kFakeSegment, &kFakeBatchTrailer,
                          &kFakeFileTrailer})
    EXPECT_EQ("", record::CheckRecordTable(*r, 240));
}

TEST(Cnab240FakeBank, WritesTheLinesOfItsTables) {
  const auto blanks = [](size_t n) { return std::string(n, ' '); };
  FakeBank bank;
  const Written run = Write(bank, {Lote(1, "20", "01", 1)},
                            {Item("101", "20", "01", 100.10, 2.00), Item("102", "20", "01", 5)});
  const std::vector<std::string> want = {
      "99900000" + blanks(232),
      "99900011" "C" "20" "01" + blanks(227),
      "9990001300001A" "101" + blanks(17) + "000000000010010" + blanks(191),
      "9990001300002A" "102" + blanks(17) + "000000000000500" + blanks(191),
      "99900015" + blanks(9) + "000004" "000000000000010510" "000000000000000200" +
          blanks(171) + "FAKEBANK  ",
      "99999999" + blanks(9) + "000001" "000006" + blanks(211),
  };
  EXPECT_EQ(want, run.lines);
  EXPECT_DOUBLE_EQ(105.10, run.totals.valor_total_gerado.ToDouble());
}

}  // namespace
}  // namespace kb::remittance::cnab240
