// The record engine, through a small context of its own: a row read by name and a few numbers.
// Steps, amounts, dates, choices, the building and the coverage check of records of any width,
// Join and Override, and the rows the tables read.
#include "record/record.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "record/row.h"
#include "support/db_fixture.h"

namespace kb::record {
namespace {

struct TestContext : Context {
  Row* row = nullptr;
  double amount = 0;
  TDateTime now = 0;
  int sequence = 0;
};

// A column of the context's row, as text.
Value Col(const char* name) {
  return Fn([name](TestContext& ctx, std::string& line) {
    AppendText(ctx.row->Value(name), line);
  });
}

std::string Eval(const Value& value, int width = 10) {
  TestContext ctx;
  return value.Evaluate(ctx, width);
}

TEST(RecordFields, StepsApplyLeftToRightCountingCharacters) {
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
    TestContext ctx;
    std::string line = "já ";
    c.value.AppendTo(ctx, 10, line);
    EXPECT_EQ(std::string("já ") + c.want, line);
  }
  EXPECT_EQ("     ", Eval(Blanks(), 5));
  EXPECT_EQ("000", Eval(Zeros(), 3));
}

TEST(RecordFields, ComputedTextsAndChoicesTakeTheLayoutsContext) {
  const Value chave = When([](TestContext& ctx) { return ctx.row->Text("modalidade") == "45"; },
                           Col("chave") | Upper | S(6), Blanks());
  MemoryRow pix{{"modalidade", "45"}, {"chave", "ação"}};
  MemoryRow ted{{"modalidade", "41"}, {"chave", "ação"}};
  TestContext ctx;
  ctx.row = &pix;
  EXPECT_EQ("AÇÃO  ", chave.Evaluate(ctx, 4));
  ctx.row = &ted;
  EXPECT_EQ("    ", chave.Evaluate(ctx, 4));  // a fill takes the field's width
  EXPECT_EQ("  ", (chave | Cut(2)).Evaluate(ctx, 4));
  // A text given back, or appended to the line.
  EXPECT_EQ("41!",
            Fn([](TestContext& c) { return c.row->Text("modalidade") + "!"; }).Evaluate(ctx, 3));
  EXPECT_EQ("x", Fn([](TestContext&) { return "x"; }).Evaluate(ctx, 1));
}

TEST(RecordFields, AmountsAreWholeCentsWithZerosOnTheLeft) {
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
    TestContext ctx;
    ctx.amount = c.value;
    EXPECT_EQ(c.want, Amount(c.n, [](TestContext& x) { return x.amount; }).Evaluate(ctx, c.n));
  }
}

TEST(RecordFields, DatesTimesAndNumbers) {
  TestContext ctx;
  ctx.now = EncodeDateTime({2024, 3, 4, 9, 5, 7});
  ctx.sequence = 12;
  const NumberSource now = [](TestContext& c) { return c.now; };
  EXPECT_EQ("04032024", Date(now).Evaluate(ctx, 8));
  EXPECT_EQ("090507", Time(now).Evaluate(ctx, 6));
  const NumberSource sequence = [](TestContext& c) { return double(c.sequence); };
  EXPECT_EQ("00012", (Number(sequence) | Z(5)).Evaluate(ctx, 5));
  EXPECT_EQ("2,5", Number([](TestContext&) { return 2.5; }).Evaluate(ctx, 3));
  ctx.now = 0;  // a missing date is day 0 of the calendar
  EXPECT_EQ("30121899", Date(now).Evaluate(ctx, 8));
}

TEST(RecordTables, CoverageCheckFindsEveryPositionMistakeAtAnyWidth) {
  struct Case {
    const char* name;
    Record record;
    int length;
    const char* want;
  };
  const Case kCases[] = {
      {"whole CNAB 240 record", {{"001-003", "341"}, {"004-240", Blanks()}}, 240, ""},
      {"whole CNAB 400 record", {{"001-001", "1"}, {"002-400", Blanks()}}, 400, ""},
      {"Citibank trailer of 100", {{"001-003", "TRL"}, {"004-100", Zeros()}}, 100, ""},
      {"gap", {{"001-003", "341"}, {"005-240", Blanks()}}, 240, "field 005-240 should start at 4"},
      {"overlap", {{"001-003", "341"}, {"003-240", Blanks()}}, 240,
       "field 003-240 should start at 4"},
      {"fixed text too short", {{"001-003", "34"}, {"004-240", Blanks()}}, 240,
       "field 001-003 holds a fixed text of another width"},
      {"record too short", {{"001-003", "341"}, {"004-239", Blanks()}}, 240,
       "the fields end at 239, not 240"},
      {"a record of 240 is no record of 400", {{"001-240", Blanks()}}, 400,
       "the fields end at 240, not 400"},
      // A position mistake in a table fails here, never while the tables are built.
      {"last before first", {{"001-003", "341"}, {"12-3", "x"}}, 240,
       "field 12-3 does not name its first and last positions"},
      {"no positions", {{"001-003", "341"}, {"abc", Blanks()}}, 240,
       "field abc does not name its first and last positions"},
      // Positions are read as "%d-%d" reads them: blanks and a plus before a number, nothing
      // after the last.
      {"numbers without zeros, blanks and a plus", {{"1-3", "341"}, {" 4- +240", Blanks()}}, 240, ""},
      {"something after the last", {{"001-003", "341"}, {"004-240 ", Blanks()}}, 240,
       "field 004-240  does not name its first and last positions"},
      {"no last", {{"001-003", "341"}, {"004-", Blanks()}}, 240,
       "field 004- does not name its first and last positions"},
      {"a negative last", {{"001-003", "341"}, {"004--240", Blanks()}}, 240,
       "field 004--240 does not name its first and last positions"},
      {"first 0", {{"000-003", "3410"}, {"004-240", Blanks()}}, 240,
       "field 000-003 does not name its first and last positions"},
      {"a number past an int", {{"001-003", "341"}, {"004-99999999999", Blanks()}}, 240,
       "field 004-99999999999 does not name its first and last positions"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, CheckRecordTable(c.record, c.length));
  }
}

// A lazy table is built at its first read, once, also when threads read it first together.
std::atomic<int> lazy_builds{0};
Record BuildLazyTable() {
  ++lazy_builds;
  return {{"001-003", "341"}, {"004-240", Blanks()}};
}
const LazyRecord kLazyTable(&BuildLazyTable);

TEST(RecordTables, ALazyTableIsBuiltOnceAtItsFirstRead) {
  EXPECT_EQ(0, lazy_builds.load());
  std::vector<const Record*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &kLazyTable.get(); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(1, lazy_builds.load());
  for (const Record* r : seen) EXPECT_EQ(&kLazyTable.get(), r);
  const Record& table = kLazyTable;
  EXPECT_EQ("", CheckRecordTable(table, 240));
  EXPECT_EQ(1, lazy_builds.load());
}

TEST(RecordTables, ValuesLongerThanTheirFieldLengthenTheRecord) {
  MemoryRow item{{"nome", "ABCDEFGHIJ"}};
  TestContext ctx;
  ctx.row = &item;
  const Record record = {{"001-005", Col("nome") | S(5)}, {"006-008", "END"}};
  EXPECT_EQ("ABCDEFGHIJEND", BuildRecord(record, ctx));
}

// A trailer checked before the file is written: the first field whose text would pass its
// width, whether it is an amount in cents, and the cents as a clerk reads them.
TEST(RecordTables, TheFirstFieldTooLongForItsWidthIsNamed) {
  TestContext ctx;
  ctx.amount = 9999999999999.99;
  ctx.sequence = 123;
  const NumberSource amount = [](TestContext& c) { return c.amount; };
  const NumberSource sequence = [](TestContext& c) { return double(c.sequence); };
  const Record record = {{"001-001", "9"},
                         {"002-003", Number(sequence) | Z(2)},
                         {"004-018", Amount(15, amount)},
                         {"019-032", When([](TestContext&) { return true; }, Amount(14, amount), Zeros())}};
  auto longo = FirstLongField(record, ctx);
  ASSERT_TRUE(longo.has_value());
  EXPECT_EQ("002-003", longo->positions);
  EXPECT_EQ(2, longo->width);
  EXPECT_EQ("123", longo->text);
  EXPECT_FALSE(longo->amount);
  // Of the amounts alone: the count is not made, the choice between an amount and zeros neither.
  EXPECT_FALSE(FirstLongField(record, ctx, true).has_value());
  ctx.amount = 1e15;
  longo = FirstLongField(record, ctx, true);
  ASSERT_TRUE(longo.has_value());
  EXPECT_EQ("004-018", longo->positions);
  EXPECT_EQ("100000000000000000", longo->text);
  EXPECT_TRUE(longo->amount);
  ctx.amount = 9999999999999.99;
  ctx.sequence = 12;
  longo = FirstLongField(record, ctx);
  ASSERT_TRUE(longo.has_value());
  EXPECT_EQ("019-032", longo->positions);
  EXPECT_EQ("999999999999999", longo->text);
  EXPECT_FALSE(longo->amount) << "a choice between an amount and zeros is no amount";
  const Record amounts = {{"001-014", When([](TestContext&) { return true; }, Amount(14, amount),
                                           AmountValue(Value("0") | Z(14)))}};
  longo = FirstLongField(amounts, ctx);
  ASSERT_TRUE(longo.has_value());
  EXPECT_TRUE(longo->amount);
  ctx.amount = 999999999999.99;
  EXPECT_FALSE(FirstLongField(record, ctx).has_value());
  EXPECT_FALSE(FirstLongField(amounts, ctx).has_value());
}

TEST(RecordTables, OverrideReplacesOrAddsSingleFieldsByPosition) {
  const Record base = {{"001-003", "341"}, {"004-010", Blanks()}, {"011-012", "AB"}};
  TestContext ctx;
  struct Case {
    const char* name;
    Record record;
    const char* line;
    const char* check;
  };
  const Case kCases[] = {
      {"a field of the same positions is replaced", Override(base, {{"011-012", "CD"}}),
       "341       CD", ""},
      {"a field inside a fill splits it", Override(base, {{"006-007", "XY"}}), "341  XY   AB", ""},
      {"at the start and the end of a fill", Override(base, {{"004-004", "<"}, {"010-010", ">"}}),
       "341<     >AB", ""},
      {"a field that fills a gap is added in order",
       Override(Record{{"001-003", "341"}, {"006-006", "Z"}}, {{"004-005", "45"}}), "34145Z", ""},
      {"a field past the end lengthens the table",
       Override(base, {{"013-014", "EF"}}), "341       ABEF", ""},
      {"a field across two fields is reported by the coverage check",
       Override(base, {{"010-011", "QQ"}}), "341       QQAB", "field 010-011 should start at 11"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.line, BuildRecord(c.record, ctx));
    const int length = static_cast<int>(std::string(c.line).size());
    EXPECT_EQ(c.check, CheckRecordTable(c.record, length));
  }
  // The base table is left as it was.
  EXPECT_EQ("341       AB", BuildRecord(base, ctx));
  EXPECT_EQ(3u, base.size());
}

// ---------------------------------------------------------------------------------------------
// Rows.

TEST(RecordRows, MemoryRowsReadByNameWithoutRegardToCase) {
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

TEST(RecordRows, DataSetRowsFollowTheCurrentRowAndTheReopenedColumns) {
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

}  // namespace
}  // namespace kb::record
