// Datasets: the cursor, field reads and assignments, cached-update editing, persistent fields.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/db.h"
#include "platform/db/row_store.h"
#include "support/db_fixture.h"

namespace {

using kb::Variant;
using kb::db::DataSetState;
using kb::db::FieldType;
using kb::db::MemDataSet;

class MemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Name = "Q_Retorno";
    t.DefineField("CODIGO", FieldType::Integer);
    t.DefineField("NOME", FieldType::String, 5);
    t.DefineField("VALOR", FieldType::Float);
    t.DefineField("DATA", FieldType::DateTime);
    t.Open();
  }
  void Add(int64_t code, const std::string& name) {
    t.Append();
    t.FieldByName("CODIGO").SetAsInteger(code);
    t.FieldByName("NOME").SetAsString(name);
    t.Post();
  }
  MemDataSet t;
};

TEST_F(MemTest, TextLongerThanTheFieldIsCutInCharacters) {
  Add(1, "São Paulo");
  EXPECT_EQ("São P", t.FieldByName("NOME").AsString());
}

TEST_F(MemTest, EmptyTextStoresNull) {
  Add(1, "");
  EXPECT_TRUE(t.FieldByName("NOME").IsNull());
}

TEST_F(MemTest, AssignmentsNeedEditOrInsert) {
  Add(1, "a");
  EXPECT_THROW(t.FieldByName("NOME").SetAsString("b"), kb::EDatabaseError);
  t.Edit();
  t.FieldByName("NOME").SetAsString("b");
  t.Cancel();
  EXPECT_EQ("a", t.FieldByName("NOME").AsString());
}

TEST_F(MemTest, InsertGoesBeforeTheCurrentRowAppendAtTheEnd) {
  Add(1, "a");
  Add(3, "c");
  t.First();
  t.Next();
  t.Insert();
  t.FieldByName("CODIGO").SetAsInteger(2);
  t.Post();
  std::string order;
  for (t.First(); !t.Eof(); t.Next()) order += t.FieldByName("CODIGO").AsString();
  EXPECT_EQ("123", order);
  EXPECT_EQ(3, t.RecordCount());
}

// The values of a row given at once are the row their calls one by one give: the usual values
// in place, the others converted (a number into a text field, a text into a number field, a text
// cut to its field's size or past the short form, an empty text null), the fields not given
// null; more values than fields, or one that does not convert, add no row.
TEST_F(MemTest, ARowsValuesGivenAtOnceAreTheRowOfTheirCalls) {
  using Value = MemDataSet::NewRow::Value;
  const double day = kb::EncodeDate(2024, 3, 5);
  const std::string long_text(300, 'x');
  auto number = [](double v) { return Value{Value::kNumber, v, {}}; };
  auto text = [](std::string_view v) { return Value{Value::kText, 0, v}; };
  const Value null{Value::kNull, 0, {}};
  const Value date{Value::kDate, day, {}};
  const std::vector<std::vector<Value>> rows = {
      {text("7"), text("São Paulo"), number(1234.56), date},
      {number(9), text(""), null, null},
      {text("10"), number(12.5), text("3,25"), number(day)},
      {number(-1), text(long_text)},
      {text("8"), date, null, text("05/03/2024")},
  };
  for (const std::vector<Value>& values : rows) {
    SCOPED_TRACE(t.RecordCount());
    {
      MemDataSet::NewRow row(t);
      for (const Value& v : values) {
        switch (v.kind) {
          case Value::kNull: row.Null(); break;
          case Value::kNumber: row.Float(v.number); break;
          case Value::kText: row.Text(v.text); break;
          case Value::kDate: row.DateTime(v.number); break;
        }
      }
      row.End();
    }
    {
      MemDataSet::NewRow row(t);
      row.Values(values.data(), values.size());
      row.End();
    }
    const int one = t.RecordCount() - 2, other = t.RecordCount() - 1;
    for (int f = 0; f < t.FieldCount(); ++f) EXPECT_EQ(t.RawValue(one, f), t.RawValue(other, f)) << f;
  }
  EXPECT_EQ("São P", t.RawValue(1, 1).AsString());
  EXPECT_EQ("12,5", t.RawValue(5, 1).AsString());
  EXPECT_EQ("xxxxx", t.RawValue(7, 1).AsString());

  const int before = t.RecordCount();
  const std::vector<Value> too_many(5, null);
  EXPECT_THROW(MemDataSet::NewRow(t).Values(too_many.data(), too_many.size()), kb::EDatabaseError);
  const Value not_a_number[] = {text("7"), text("ok"), text("y")};  // "y" into VALOR
  EXPECT_THROW(MemDataSet::NewRow(t).Values(not_a_number, 3), kb::EConvertError);
  EXPECT_EQ(before, t.RecordCount());
  Add(11, "b");  // a row added after those not added is whole
  EXPECT_EQ(11, t.RawValue(before, 0).AsInteger());
  EXPECT_EQ("b", t.RawValue(before, 1).AsString());
}

// A row written straight into the rows is the row Append, the assignments and Post make: the
// same conversions to each field's type, a text cut to its field's size, an empty text null, the
// fields not given null; an edit row under way is posted first, and a row that raises or is not
// ended is not added.
TEST_F(MemTest, ARowWrittenWholeIsTheRowOfItsAssignments) {
  auto& code = t.FieldByName("CODIGO");
  auto& name = t.FieldByName("NOME");
  auto& valor = t.FieldByName("VALOR");
  auto& data = t.FieldByName("DATA");
  t.Append();
  code.SetAsString("7");
  name.SetAsString("São Paulo");
  valor.SetAsFloat(1234.56);
  data.SetAsDateTime(kb::EncodeDate(2024, 3, 5));
  t.Post();
  t.Append();  // under way: posted before the new row
  code.SetAsInteger(8);
  {
    MemDataSet::NewRow row(t);
    row.Text("7");
    row.Text("São Paulo");
    row.Float(1234.56);
    row.DateTime(kb::EncodeDate(2024, 3, 5));
    row.End();
  }
  ASSERT_EQ(3, t.RecordCount());
  EXPECT_EQ(3, t.RecNo());
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(DataSetState::Browse, t.State());
  for (int f = 0; f < t.FieldCount(); ++f) EXPECT_EQ(t.RawValue(0, f), t.RawValue(2, f)) << f;
  EXPECT_EQ(8, t.RawValue(1, 0).AsInteger());

  {
    MemDataSet::NewRow row(t);
    row.Float(9);
    row.Text("");
    row.End();  // VALOR and DATA not given
  }
  EXPECT_EQ(9, code.AsInteger());
  EXPECT_TRUE(name.IsNull());
  EXPECT_TRUE(valor.IsNull());
  EXPECT_TRUE(data.IsNull());

  // A typed field given a text that is no number, a value past the last field, a row not ended.
  auto raises = [&](auto&& write) {
    MemDataSet::NewRow row(t);
    write(row);
  };
  EXPECT_THROW(raises([](MemDataSet::NewRow& row) { row.Text("x"); }), kb::EConvertError);
  EXPECT_THROW(raises([](MemDataSet::NewRow& row) {
                 for (int f = 0; f < 5; ++f) row.Null();
               }),
               kb::EDatabaseError);
  raises([](MemDataSet::NewRow& row) { row.Text("10"); });
  EXPECT_EQ(4, t.RecordCount());
  Add(11, "b");  // a row added after those not added is whole
  EXPECT_EQ(11, t.RawValue(4, 0).AsInteger());
  EXPECT_EQ("b", t.RawValue(4, 1).AsString());
  t.Close();
  EXPECT_THROW(MemDataSet::NewRow{t}, kb::EDatabaseError);
}

TEST_F(MemTest, DeleteKeepsTheCursorOnARow) {
  Add(1, "a");
  Add(2, "b");
  t.Last();
  t.Delete();
  EXPECT_EQ(1, t.RecordCount());
  EXPECT_EQ(1, t.FieldByName("CODIGO").AsInteger());
  t.Delete();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(t.Eof());
  EXPECT_THROW(t.Delete(), kb::EDatabaseError);
}

TEST_F(MemTest, NavigationEofAndBof) {
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  Add(1, "a");
  Add(2, "b");
  t.First();
  EXPECT_FALSE(t.Eof());
  t.Next();
  EXPECT_FALSE(t.Eof());
  t.Next();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(2, t.RecNo());
  t.Prior();
  t.Prior();
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(1, t.RecNo());
}

TEST_F(MemTest, LocateComparesAsText) {
  Add(10, "Ana");
  Add(20, "Bia");
  EXPECT_TRUE(t.Locate("CODIGO", Variant(20.0)));
  EXPECT_EQ("Bia", t.FieldByName("NOME").AsString());
  EXPECT_FALSE(t.Locate("NOME", Variant("ana")));
  EXPECT_EQ(2, t.RecNo());  // stays
  EXPECT_TRUE(t.Locate({"NOME"}, {Variant("ana")}, true));
  EXPECT_EQ(1, t.RecNo());
}

TEST_F(MemTest, TypedAssignmentsConvertTexts) {
  t.Append();
  t.FieldByName("VALOR").SetAsString("1234,56");
  t.FieldByName("DATA").SetAsString("05/03/2024");
  EXPECT_THROW(t.FieldByName("CODIGO").SetAsString("x"), kb::EConvertError);
  t.Post();
  EXPECT_DOUBLE_EQ(1234.56, t.FieldByName("VALOR").AsFloat());
  EXPECT_EQ(kb::EncodeDate(2024, 3, 5), t.FieldByName("DATA").AsDateTime());
  EXPECT_THROW(t.FieldByName("NADA"), kb::EDatabaseError);
}

TEST(QueryFieldsTest, PersistentFieldsTakeTheResultColumnsByName) {
  kbtest::TestDatabase db;
  db.Script("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto Indústria')");
  kb::db::Query q(&db.database());
  q.Name = "Q_Empresa";
  q.DefineField("razao_social", FieldType::String, 5);
  q.DefineField("codigo_empresa", FieldType::Float);
  q.SQL.Add("select * from kemto_fis.empresa");
  q.Open();
  ASSERT_EQ(2, q.FieldCount());
  EXPECT_EQ("razao_social", q.Fields(0).FieldName());
  EXPECT_EQ(1, q.Fields(1).AsInteger());
  q.Edit();
  q.Fields(0).SetAsString("Outra Empresa");
  q.Post();
  EXPECT_EQ("Outra", q.Fields(0).AsString());  // a cached update: the table is unchanged
  EXPECT_EQ("Kemto Indústria", db.QueryValue("select razao_social from kemto_fis.empresa").AsString());
  q.Close();
  q.DefineField("nao_existe", FieldType::String);
  EXPECT_THROW(q.Open(), kb::EDatabaseError);
}

// The fields defined by hand take their columns by name at every opening: after the columns
// come in another order (another text, or the same text once its statement was forgotten), and
// after a field is defined again.
TEST(QueryFieldsTest, PersistentFieldsTakeTheColumnsOfEachOpening) {
  kbtest::TestDatabase db;
  db.Script("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Sete')");
  kb::db::Query q(&db.database());
  q.Name = "Q_Empresa";
  q.DefineField("RAZAO_SOCIAL", FieldType::String);
  q.DefineField("CODIGO_EMPRESA", FieldType::Float);
  const std::vector<std::string> texts = {
      "select razao_social, codigo_empresa from kemto_fis.empresa",
      "select codigo_empresa, razao_social from kemto_fis.empresa",
      "select 'x' outra, codigo_empresa, razao_social from kemto_fis.empresa",
      "select codigo_empresa, razao_social from kemto_fis.empresa",
  };
  for (int round = 0; round < 3; ++round) {
    for (const std::string& text : texts) {
      q.SQL.Clear();
      q.SQL.Add(text);
      q.Open();
      ASSERT_EQ(2, q.FieldCount());
      EXPECT_EQ("Sete", q.Fields(0).AsString()) << text;
      EXPECT_EQ(7, q.Fields(1).AsInteger()) << text;
      q.Close();
    }
    if (round == 0) db.database().connection().ForgetStatements();
  }
  // A field defined since: the columns are found for the fields as they are now.
  q.DefineField("OUTRA", FieldType::String);
  q.SQL.Clear();
  q.SQL.Add(texts[2]);
  q.Open();
  EXPECT_EQ("x", q.FieldByName("OUTRA").AsString());
  EXPECT_EQ(7, q.FieldByName("CODIGO_EMPRESA").AsInteger());
  q.Close();
  q.SQL.Clear();
  q.SQL.Add(texts[1]);
  EXPECT_THROW(q.Open(), kb::EDatabaseError);
  q.ClearFieldDefs();
  q.Open();
  EXPECT_EQ(7, q.Fields(0).AsInteger());
}

// Every kind of value reads back as it was stored, also in rows that outgrow the arena's chunk
// while they are built, and after rows are replaced, inserted and erased.
TEST(RowStoreTest, ValuesReadBackAsStored) {
  const std::vector<Variant> kinds = {
      Variant(), Variant(true), Variant(false), Variant(int64_t{-7}), Variant(2.5),
      Variant::FromDateTime(kb::EncodeDateTime({2024, 3, 15, 10, 30, 0})), Variant("São Paulo"),
      Variant(std::string(40, 'a')), Variant::FromBlob(std::string("\0\1\2", 3)), Variant(""),
      // Whole numbers, whole doubles and dates of each stored size; texts at each length limit.
      Variant(int64_t{-300}), Variant(int64_t{70000}), Variant(int64_t{1} << 40), Variant(100.0),
      Variant(-70000.0), Variant(4e9), Variant(-0.0), Variant::FromDateTime(kb::EncodeDate(2024, 3, 15)),
      Variant::FromDateTime(-1.5), Variant(std::string(191, 'b')), Variant(std::string(192, 'c')),
      Variant(std::string(255, 'd')), Variant(std::string(256, 'e')),
      // Zeros, held in their tag alone, keep their kind.
      Variant(int64_t{0}), Variant(0.0)};
  const Variant big(std::string(300 * 1024, 'x'));  // longer than a chunk
  kb::db::RowStore rows;
  for (int r = 0; r < 2000; ++r) {
    std::vector<Variant> row(kinds.begin(), kinds.end());
    row.push_back(r % 500 == 3 ? big : Variant(int64_t{r}));
    rows.Append(row);
  }
  EXPECT_TRUE(std::signbit(rows.Get(7, 16).AsFloat()));  // -0.0 keeps its sign
  rows.Replace(5, {Variant("novo"), Variant(int64_t{1})});
  rows.Insert(0, {Variant("primeiro"), Variant(int64_t{2})});
  rows.Erase(2);  // the row first appended second
  ASSERT_EQ(2000, rows.size());
  EXPECT_EQ("primeiro", rows.Get(0, 0).AsString());
  EXPECT_EQ((std::vector<Variant>{Variant("novo"), Variant(int64_t{1})}), rows.Row(5, 2));
  const int last = static_cast<int>(kinds.size());
  for (int r : {1, 3, 4, 1002, 1003, 1999}) {
    for (int f = 0; f < last; ++f) {
      EXPECT_EQ(kinds[f].type(), rows.Get(r, f).type()) << r << "," << f;
      EXPECT_EQ(kinds[f], rows.Get(r, f)) << r << "," << f;
      EXPECT_EQ(kinds[f].TextView(), rows.Get(r, f).TextView()) << r << "," << f;
    }
    const int appended = r == 1 ? 0 : r;
    EXPECT_EQ(appended % 500 == 3 ? big : Variant(int64_t{appended}), rows.Get(r, last)) << r;
  }
}

// A store emptied and filled again writes into the room it had, and reads back what the new rows
// hold; the room a filling leaves unused goes at the next emptying.
TEST(RowStoreTest, AStoreFilledAgainWritesIntoTheRoomItHad) {
  auto fill = [](kb::db::RowStore& rows, int count, const std::string& text) {
    for (int r = 0; r < count; ++r)
      rows.Append({Variant(int64_t{r}), Variant(text + std::to_string(r)), Variant(r * 0.5), Variant()});
  };
  kb::db::RowStore rows;
  fill(rows, 20000, "primeira ");
  const size_t room = rows.MemoryBytes();
  rows.clear();
  EXPECT_EQ(0, rows.size());
  fill(rows, 20000, "segunda ");
  EXPECT_EQ(room, rows.MemoryBytes());
  ASSERT_EQ(20000, rows.size());
  for (int r : {0, 1, 4999, 19999}) {
    EXPECT_EQ((std::vector<Variant>{Variant(int64_t{r}), Variant("segunda " + std::to_string(r)), Variant(r * 0.5),
                                    Variant()}),
              rows.Row(r, 4))
        << r;
  }
  rows.clear();
  fill(rows, 10, "terceira ");
  EXPECT_EQ("terceira 9", rows.Get(9, 1).AsString());
  rows.clear();
  EXPECT_LT(rows.MemoryBytes(), room / 2);
}

}  // namespace
