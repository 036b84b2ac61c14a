// The CNAB 240 record engine and batch loop, through a small test member whose records show the
// control fields, the counters and the sums.
#include "remittance/cnab240.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/db.h"
#include "platform/errors.h"
#include "support/db_fixture.h"

namespace kb::remittance::cnab240 {
namespace {

// ---------------------------------------------------------------------------------------------
// Fields and steps.

std::string Eval(const Value& value, int width = 10) {
  Context ctx;
  return value.Evaluate(ctx, width);
}

TEST(Cnab240Fields, StepsApplyLeftToRightCountingCharacters) {
  struct Case {
    Value value;
    const char* want;
  };
  const Case kCases[] = {
      {Value("São João") | Cut(5), "São J"},
      {Value("São João") | Upper | Folded, "SAO JOAO"},
      // º and ª have no upper case: folding first gives letters that upper case then raises.
      {Value("12º ª") | Upper | Folded, "12o a"},
      {Value("12º ª") | Folded | Upper, "12O A"},
      {Value("ação") | S(6), "ação  "},
      {Value("123") | Z(2), "123"},          // Z never cuts
      {Value("ABCDEF") | S(4), "ABCDEF"},    // S never cuts
      {Value("") | Z(3), "000"},
      {Value("12.345/0001-9x") | Digits | Cut(6) | Z(8), "00123450"},
      {Value("  41 ") | Trimmed | S(4), "41  "},
      {Value("1X") | CharAt(2), "X"},
      {Value("1") | CharAt(2), ""},
      {Value("01310-100") | Cep, "01310100"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.want, Eval(c.value));
    // Built at the end of a record, the steps work on the field's own text only.
    Context ctx;
    std::string line = "já ";
    c.value.AppendTo(ctx, 10, line);
    EXPECT_EQ(std::string("já ") + c.want, line);
  }
  EXPECT_EQ("     ", Eval(Blanks(), 5));
  EXPECT_EQ("000", Eval(Zeros(), 3));
}

TEST(Cnab240Fields, ChoiceTakesTheValueItsConditionNames) {
  const Value chave = When([](Context& ctx) { return ctx.arquivo->Text("modalidade") == "45"; },
                           Q_Arquivo("chave") | Upper | S(6), Blanks());
  MemoryRow pix{{"modalidade", "45"}, {"chave", "ação"}};
  MemoryRow ted{{"modalidade", "41"}, {"chave", "ação"}};
  Context ctx;
  ctx.arquivo = &pix;
  EXPECT_EQ("AÇÃO  ", chave.Evaluate(ctx, 4));
  ctx.arquivo = &ted;
  EXPECT_EQ("    ", chave.Evaluate(ctx, 4));  // a fill takes the field's width
  EXPECT_EQ("  ", (chave | Cut(2)).Evaluate(ctx, 4));
}

TEST(Cnab240Fields, AmountsAreWholeCentsWithZerosOnTheLeft) {
  struct Case {
    double value;
    int n;
    const char* want;
  };
  const Case kCases[] = {
      {0, 15, "000000000000000"},
      {97.5, 15, "000000000009750"},
      {1.115, 9, "000000112"},  // half a cent goes away from zero
      {2.675, 9, "000000268"},
      {1215.812, 14, "00000000121581"},
      {-0.05, 3, "-005"},  // the sign stays in front: one character more
      {123456789.01, 5, "12345678901"},  // never cut
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.want, AmountText(c.value, c.n));
  }
}

TEST(Cnab240Fields, DatesTimesAndNumbers) {
  Context ctx;
  ctx.now = EncodeDateTime({2024, 3, 4, 9, 5, 7});
  ctx.counters.batch_sequence = 12;
  EXPECT_EQ("04032024", Date(Now()).Evaluate(ctx, 8));
  EXPECT_EQ("090507", Time(Now()).Evaluate(ctx, 6));
  EXPECT_EQ("00012", (Number(Num(&Counters::batch_sequence)) | Z(5)).Evaluate(ctx, 5));
  ctx.now = 0;  // a missing date is day 0 of the calendar
  EXPECT_EQ("30121899", Date(Now()).Evaluate(ctx, 8));
}

TEST(Cnab240Fields, RecordTablesMustCoverEveryPositionOnce) {
  const Record good = {{"001-003", "341"}, {"004-240", Blanks()}};
  EXPECT_EQ("", CheckRecordTable(good));
  const Record gap = {{"001-003", "341"}, {"005-240", Blanks()}};
  EXPECT_EQ("field 005-240 should start at 4", CheckRecordTable(gap));
  const Record short_text = {{"001-003", "34"}, {"004-240", Blanks()}};
  EXPECT_EQ("field 001-003 holds a fixed text of another width", CheckRecordTable(short_text));
  const Record too_short = {{"001-003", "341"}, {"004-239", Blanks()}};
  EXPECT_EQ("the fields end at 239, not 240", CheckRecordTable(too_short));
  EXPECT_THROW(Field("12-3", "x"), std::logic_error);
}

TEST(Cnab240Fields, ValuesLongerThanTheirFieldLengthenTheRecord) {
  MemoryRow item{{"nome", "ABCDEFGHIJ"}};
  Context ctx;
  ctx.arquivo = &item;
  const Record record = {{"001-005", Q_Arquivo("nome") | S(5)}, {"006-008", "END"}};
  EXPECT_EQ("ABCDEFGHIJEND", BuildRecord(record, ctx));
}

TEST(Cnab240Rows, MemoryRowsReadByNameWithoutRegardToCase) {
  MemoryRow row{{"VALOR_BRUTO", 12.5}, {"tipo", "D"}};
  EXPECT_EQ(12.5, row.Float("valor_bruto"));
  EXPECT_EQ("D", row.Text("TIPO"));
  EXPECT_EQ("D", row.Value(ColumnName("Tipo")).AsString());
  row.Set("Tipo", "T");
  EXPECT_EQ("T", row.Text("tipo"));
  EXPECT_EQ("T", row.Value(ColumnName("TIPO")).AsString());
  // A copy shares the columns until it adds one of its own.
  MemoryRow copy = row;
  copy.Set("novo", 1);
  EXPECT_EQ(1, copy.Value(ColumnName("NOVO")).AsFloat());
  EXPECT_THROW(row.Value(ColumnName("novo")), EDatabaseError);
  EXPECT_THROW(row.Value("nao_existe"), EDatabaseError);
  EXPECT_THROW(row.Value(ColumnName("nao_existe")), EDatabaseError);
}

TEST(Cnab240Rows, DataSetRowsFollowTheCurrentRowAndTheReopenedColumns) {
  kbtest::TestDatabase db;
  db::Query q(&db.database());
  q.SQL.SetText("SELECT 1 A, 'um' B UNION ALL SELECT 2, 'dois'");
  q.Open();
  DataSetRow row(q);
  const ColumnName a("a"), b("B");
  EXPECT_EQ("um", row.Text("b"));
  EXPECT_EQ("um", row.Value(b).AsString());
  q.Next();
  EXPECT_EQ(2, row.Float("A"));
  EXPECT_EQ(2, row.Value(a).AsFloat());
  EXPECT_THROW(row.Value("C"), EDatabaseError);
  EXPECT_THROW(row.Value(ColumnName("C")), EDatabaseError);
  // The same names after a reopen with the columns in another order.
  q.Close();
  q.SQL.SetText("SELECT 'tres' B, 3 A");
  q.Open();
  row.Rebind();
  EXPECT_EQ("tres", row.Text("B"));
  EXPECT_EQ("tres", row.Value(b).AsString());
  EXPECT_EQ(3, row.Value(a).AsFloat());
  q.Close();
  q.SQL.SetText("SELECT 'x' B, 1 A WHERE 1 = 0");
  q.Open();
  row.Rebind();
  EXPECT_TRUE(row.Value("A").IsNull());
  EXPECT_TRUE(row.Value(a).IsNull());
}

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

// ---------------------------------------------------------------------------------------------
// The batch loop, with a test member: every record shows its control fields; the detail shows
// the item key; the trailers show their counts and sums.

const Record kHeader = FileControl("999", "0");
const Record kLoteHeader = Join({BatchControl("999", "1"), Record{{"009-010", Q_Lote("modalidade_pagamento")}}});
const Record kDetalhe = Join({DetailControl("999", "X"), Record{{"015-017", Q_Arquivo("chave")}}});
const Record kLoteTrailer = Join({BatchControl("999", "5"),
                                  Record{{"009-014", Number(Num(&Counters::batch_record_count)) | Z(6)},
                                         {"015-032", Amount(18, Num(&Counters::batch_amount_sum))}}});
const Record kTrailer = Join({FileControl("999", "9"),
                              Record{{"009-014", Q_Lote("qtde_lotes") | Z(6)},
                                     {"015-020", Number(Num(&Counters::qtde_registros_arquivo)) | Z(6)}}});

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

class Lines : public LineSink {
 public:
  void Line(const std::string& record) override { lines.push_back(record); }
  std::vector<std::string> lines;
};

MemoryRow Lote(int numero, const char* finalidade, const char* modalidade, int qtde) {
  return MemoryRow{{"numero_lote", numero},
                   {"finalidade_doc", finalidade},
                   {"modalidade_pagamento", modalidade},
                   {"qtde_lotes", qtde}};
}

MemoryRow Item(const char* chave, const char* finalidade, const char* modalidade, double valor) {
  return MemoryRow{{"chave", chave},
                   {"FINALIDADE_DOC", finalidade},
                   {"MODALIDADE_PAGAMENTO", modalidade},
                   {"VALOR_BRUTO", valor}};
}

struct Written {
  std::vector<std::string> lines;
  Counters counters;
};

Written Write(const TestBank& bank, std::vector<MemoryRow> lotes, std::vector<MemoryRow> itens) {
  MemoryBatchSource source(MemoryRow{{"sequencial_pagamento", 1}}, MemoryRow{}, std::move(lotes),
                           std::move(itens));
  Lines sink;
  Writer writer(bank, source, sink);
  writer.Run();
  return {sink.lines, writer.counters()};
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
  EXPECT_EQ(6, run.counters.qtde_registros_detalhe);
  EXPECT_EQ(12, run.counters.qtde_registros_arquivo);
  EXPECT_EQ(6, run.counters.qtde_registros_controle);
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

TEST(Cnab240Loop, AnExceptionStopsTheWritingAndTheCountersKeepWhatWasWritten) {
  TestBank bank;
  bank.fail_on = "102";
  MemoryBatchSource source(MemoryRow{}, MemoryRow{}, {Lote(1, "20", "01", 1)},
                           {Item("101", "20", "01", 3), Item("102", "20", "01", 4)});
  Lines sink;
  Writer writer(bank, source, sink);
  EXPECT_THROW(writer.Run(), EInOutError);
  EXPECT_EQ(3u, sink.lines.size());
  EXPECT_EQ(1, writer.counters().qtde_registros_detalhe);
  EXPECT_EQ(3, writer.counters().qtde_registros_arquivo);
}

}  // namespace
}  // namespace kb::remittance::cnab240
