// Queries on the layer: named and typed binds, the statement cache, errors, the trace, the
// host's connection and transaction, database folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/names.h"
#include "support/db_fixture.h"

namespace {

using kb::Variant;
using kb::db::Connection;
using kb::db::Database;
using kb::db::Query;

class QueryTest : public kbtest::DbTest {};

TEST_F(QueryTest, ParameterNamesMatchWithoutRegardToCase) {
  Query q(&Data_Base());
  q.SQL.Add("select RAZAO_SOCIAL NOME from KEMTO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
  Script("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Sete')");
  EXPECT_EQ(&q.ParamByName("Empresa"), &q.ParamByName("EMPRESA"));
  q.ParamByName("EMPRESA").SetAsFloat(7);
  q.Open();
  EXPECT_EQ("Sete", q.FieldByName("nome").AsString());
}

// Names compare eight bytes at a time: every pair of bytes, at the start, in the middle and at
// the end of names of each length the comparison takes apart, against a plain comparison.
TEST(NamesTest, SameNameIsAsciiCaseInsensitiveForEveryByte) {
  auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; };
  for (size_t length : {1u, 3u, 5u, 8u, 11u, 16u, 19u}) {
    for (size_t at : {size_t{0}, length / 2, length - 1}) {
      for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
          std::string x(length, 'k'), y(length, 'K');
          x[at] = static_cast<char>(a);
          y[at] = static_cast<char>(b);
          const bool same = upper(static_cast<unsigned char>(a)) == upper(static_cast<unsigned char>(b));
          ASSERT_EQ(kb::db::SameName(x, y), same) << length << " " << at << " " << a << " " << b;
        }
      }
    }
  }
  EXPECT_FALSE(kb::db::SameName("codigo", "codigo_"));
}

// The first parameters and fields live in the query itself, the others apart: a reference taken
// early stays valid while more are made, and each reads its own value.
TEST_F(QueryTest, ParametersAndFieldsKeepTheirReferencesAsMoreAreMade) {
  Query q(&Data_Base());
  q.SQL.Add("select :a A, :b B, :c C, :d D, :e E, :a || :e AE from dual");
  kb::db::Param& a = q.ParamByName("a");
  std::vector<kb::db::Param*> later;
  for (const char* name : {"b", "c", "d", "e"}) later.push_back(&q.ParamByName(name));
  a.SetAsString("1");
  for (size_t i = 0; i < later.size(); ++i) later[i]->SetAsString(std::to_string(i + 2));
  EXPECT_EQ(&a, &q.ParamByName("A"));
  EXPECT_EQ(later.back(), &q.ParamByName("E"));
  q.Open();
  kb::db::Field& first = q.FieldByName("A");
  EXPECT_EQ("15", q.FieldByName("AE").AsString());
  EXPECT_EQ("4", q.FieldByName("D").AsString());
  EXPECT_EQ(&first, &q.FieldByName("a"));
  EXPECT_EQ("1", first.AsString());
  q.Close();
  q.Open();  // opened again: the same fields
  EXPECT_EQ(&first, &q.FieldByName("A"));
  EXPECT_EQ("5", q.FieldByName("E").AsString());
}

// A field's entry is made when it is first read: fields read out of order, by index and by name,
// on one row and the next, give each row's own values.
TEST_F(QueryTest, FieldsReadInAnyOrderGiveEachRowsValues) {
  Query q(&Data_Base());
  q.SQL.Add("select 'a1' A, 'b1' B, 'c1' C from dual union all select 'a2', 'b2', 'c2' from dual");
  q.Open();
  EXPECT_EQ("c1", q.Fields(2).AsString());
  EXPECT_EQ("a1", q.FieldByName("a").AsString());
  q.Next();
  EXPECT_EQ("a2", q.Fields(0).AsString());
  EXPECT_EQ("c2", q.FieldByName("C").AsString());
  EXPECT_EQ("b2", q.FieldByName("B").Value().AsString());
  q.First();
  EXPECT_EQ("b1", q.Fields(1).AsString());
  EXPECT_THROW(q.Fields(3), kb::EDatabaseError);
}

// A name is found again, query after query, among the columns it was found in and only there:
// statements whose columns stand in other orders (made and let go of again and again, so that
// new columns may take the memory of old ones), names of every length the comparison takes
// apart, and in other cases, each give their own column.
TEST_F(QueryTest, FieldsFoundByNameAreThoseOfEachQuerysColumns) {
  const std::vector<std::string> names = {"A", "CODIGO", "RAZAO_SOCIAL", "NOME_DO_FORNECEDOR_A"};
  for (int round = 0; round < 40; ++round) {
    // Each round a statement of its own, its columns rotated by the round.
    std::vector<std::string> order;
    for (size_t i = 0; i < names.size(); ++i) order.push_back(names[(i + round) % names.size()]);
    std::string sql = "select ";
    for (size_t i = 0; i < order.size(); ++i) sql += (i ? ", '" : "'") + order[i] + "' " + order[i];
    sql += " from dual where " + std::to_string(round) + " = " + std::to_string(round);
    for (int again = 0; again < 2; ++again) {
      Query q(&Data_Base());
      q.SQL.Add(sql);
      q.Open();
      for (const std::string& name : names) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(name, q.FieldByName(name).AsString()) << sql;
        ASSERT_EQ(name, q.FieldByName(lower).AsString()) << sql;
      }
      EXPECT_EQ(nullptr, q.FindField("RAZAO"));
      EXPECT_EQ(nullptr, q.FindField("RAZAO_SOCIAL_"));
    }
    if (round % 3 == 0) Data_Base().connection().ForgetStatements();
  }
}

TEST_F(QueryTest, BindsKeepTheirTypes) {
  Script("CREATE TABLE KEMTO.T_BIND (TEXTO VARCHAR2(10), VALOR NUMBER, DATA DATE)");
  Exec("INSERT INTO KEMTO.T_BIND VALUES (:t, :v, :d)",
       {{"t", "007"}, {"v", 12.5}, {"d", Variant::FromDateTime(kb::EncodeDate(2024, 1, 2))}});
  Query q(&Data_Base());
  q.SQL.Add("SELECT * FROM KEMTO.T_BIND");
  q.Open();
  EXPECT_EQ("007", q.FieldByName("TEXTO").AsString());  // text stays text, zeros kept
  EXPECT_DOUBLE_EQ(12.5, q.FieldByName("VALOR").AsFloat());
  EXPECT_EQ(kb::db::FieldType::DateTime, q.FieldByName("DATA").DataType());
  EXPECT_EQ("02/01/2024", q.FieldByName("DATA").AsString());
  EXPECT_EQ(10, q.FieldByName("TEXTO").Size());
}

// A column of an expression takes the type of its first value that is not null, in row order;
// a column of nulls only is a text column.
TEST_F(QueryTest, ExpressionColumnsTakeTheTypeOfTheirFirstValue) {
  Script("CREATE TABLE KEMTO.T_EXPR (N NUMBER, T VARCHAR2(10))");
  Script("INSERT INTO KEMTO.T_EXPR VALUES (1, NULL), (2, '2024-03-15 00:00:00'), (3, 'x'), (4, NULL)");
  struct Case {
    const char* expression;
    kb::db::FieldType type;
  };
  const Case cases[] = {
      {"CASE WHEN N >= 2 THEN N * 1.5 END", kb::db::FieldType::Float},
      {"CASE WHEN N = 1 THEN NULL WHEN N = 2 THEN N ELSE 'x' END", kb::db::FieldType::Integer},
      {"CASE WHEN N > 2 THEN 'a' ELSE NULL END", kb::db::FieldType::String},
      {"CASE WHEN N > 1 THEN T END", kb::db::FieldType::DateTime},
      {"CASE WHEN N > 9 THEN 1 END", kb::db::FieldType::String},
  };
  for (const Case& c : cases) {
    Query q(&Data_Base());
    q.SQL.Add(std::string("SELECT ") + c.expression + " E FROM KEMTO.T_EXPR ORDER BY N");
    q.Open();
    EXPECT_EQ(c.type, q.FieldByName("E").DataType()) << c.expression;
    EXPECT_EQ(4, q.RecordCount()) << c.expression;
  }
}

TEST_F(QueryTest, NullReadsOfTheErpPlatform) {
  Query q(&Data_Base());
  q.SQL.Add("select null A from dual");
  q.Open();
  auto& f = q.FieldByName("A");
  EXPECT_TRUE(f.IsNull());
  EXPECT_EQ("", f.AsString());
  EXPECT_EQ(0, f.AsFloat());
  EXPECT_EQ(0, f.AsInteger());
  EXPECT_EQ(0, f.AsDateTime());
}

// Neither is a statement the cache holds prepared again when another is prepared beside it.
TEST_F(QueryTest, AStatementRunOnceAnItemIsPreparedOnce) {
  Script("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um'), (2, 'Dois')");
  Query q(&Data_Base());
  q.SQL.Add("select RAZAO_SOCIAL from KEMTO_FIS.EMPRESA where CODIGO_EMPRESA = :c");
  q.ParamByName("c").SetAsInteger(1);
  q.Open();
  const uint64_t before = db_.connection().PrepareCount();
  const uint64_t reprepared = db_.connection().ReprepareCount();
  int others = 0;
  for (int i = 0; i < 50; ++i) {
    Query item(&Data_Base());
    item.SQL.Add("select RAZAO_SOCIAL from KEMTO_FIS.EMPRESA where CODIGO_EMPRESA = :c");
    item.ParamByName("c").SetAsInteger(1 + i % 2);
    item.Open();
    EXPECT_EQ(i % 2 ? "Dois" : "Um", item.Fields(0).AsString());
    if (i % 10 == 0) {
      Query other(&Data_Base());
      other.SQL.Add("select count(*) + " + std::to_string(i) + " from KEMTO_FIS.EMPRESA");
      other.Open();
      EXPECT_EQ(2 + i, other.Fields(0).AsInteger());
      ++others;
    }
  }
  EXPECT_EQ(before + others, db_.connection().PrepareCount());
  EXPECT_EQ(reprepared, db_.connection().ReprepareCount());
}

// The connection finds the statements of its latest texts by their lines: one query's lines
// rewritten in place, among more texts than it keeps as latest (texts that share their first
// lines, one that is another's first lines, one whose line breaks fall elsewhere), each run
// gives its own rows, prepared once until the statements are forgotten.
TEST_F(QueryTest, TextsRunInTurnEachRunTheirOwnStatement) {
  struct Text {
    std::vector<std::string> lines;
    std::vector<int64_t> rows;  // the values of V
  };
  const std::vector<Text> texts = {
      {{"select 1 v from dual"}, {1}},
      {{"select 1 v from dual", " where 1 = 0"}, {}},
      {{"select 2 v", " from dual"}, {2}},
      {{"select 2 v", " from dual", " union all select 3 v from dual"}, {2, 3}},
      {{"select 2 v from", " dual where 2 = 3"}, {}},
      {{"select 4 v from dual"}, {4}},
      {{"select 5 v from dual"}, {5}},
  };
  Query q(&Data_Base());
  auto run = [&](const Text& t) {
    q.SQL.Clear();
    for (const std::string& line : t.lines) q.SQL.Add(line);
    q.Open();
    std::vector<int64_t> rows;
    for (; !q.Eof(); q.Next()) rows.push_back(q.FieldByName("V").AsInteger());
    q.Close();
    EXPECT_EQ(t.rows, rows) << q.SQL.Text();
  };
  Connection& connection = db_.connection();
  for (int round = 0; round < 4; ++round) {
    if (round == 2) connection.ForgetStatements();
    const uint64_t prepared = connection.PrepareCount();
    for (size_t i = 0; i < texts.size(); ++i) run(texts[round % 2 ? texts.size() - 1 - i : i]);
    // The texts again in an order of their own: 1, 0, 1, 3, 2, 3 ...
    for (size_t i = 0; i + 1 < texts.size(); i += 2) {
      run(texts[i + 1]);
      run(texts[i]);
      run(texts[i + 1]);
    }
    const bool first_round = round == 0 || round == 2;
    EXPECT_EQ(first_round ? prepared + texts.size() : prepared, connection.PrepareCount()) << round;
  }
}

TEST_F(QueryTest, EngineErrorsReachTheCaller) {
  Query q(&Data_Base());
  q.SQL.Add("select * from kemto.nao_existe");
  try {
    q.Open();
    FAIL();
  } catch (const kb::EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("ORA-00942: table or view does not exist")) << e.what();
    EXPECT_NE(std::string::npos, std::string(e.what()).find("NAO_EXISTE")) << e.what();
  }
  EXPECT_FALSE(q.Active());
  // A statement that fails after some rows leaves none of them behind, also when the same
  // query had rows before.
  Script("CREATE TABLE KEMTO.T_NUMEROS (N NUMBER, TEXTO VARCHAR2(5));"
         "INSERT INTO KEMTO.T_NUMEROS VALUES (1, '1'), (2, 'x')");
  Query n(&Data_Base());
  n.SQL.Add("select to_number(texto) valor from kemto.t_numeros where n <= :ate order by n");
  n.ParamByName("ate").SetAsInteger(1);
  n.Open();
  EXPECT_EQ(1, n.RecordCount());
  n.ParamByName("ate").SetAsInteger(2);
  EXPECT_THROW(n.Open(), kb::EDatabaseError);
  EXPECT_FALSE(n.Active());
  EXPECT_EQ(0, n.RecordCount());
  EXPECT_TRUE(n.Eof());
  // A statement that gives no rows cannot be opened, but it did run.
  Exec("INSERT INTO KEMTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)");
  Query d(&Data_Base());
  d.SQL.Add("DELETE KEMTO.CLAUSULA_IN");
  EXPECT_THROW(d.Open(), kb::EDatabaseError);
  EXPECT_EQ(0, QueryValue("select count(*) from kemto.clausula_in").AsInteger());
}

// A lookup run once per item gives each run's row as a query of the same text would: its
// values and their kinds (an expression column, a date, a null), no row, a column it lacks;
// a statement without columns is refused as a query refuses it, and every run is traced.
TEST_F(QueryTest, ALookupGivesTheRowAQueryOfItsTextGives) {
  Script("CREATE TABLE KEMTO.T_ITEM (N NUMBER PRIMARY KEY, NOME VARCHAR2(20), DIA DATE, VALOR NUMBER);"
         "INSERT INTO KEMTO.T_ITEM VALUES (1, 'um', '2024-03-15 00:00:00', 1.5), (2, NULL, NULL, 7),"
         " (3, 'três', '2024-03-16 10:20:30', NULL)");
  const kb::StringList sql = {"select rownum, nome, dia, valor, n * 2 dobro from kemto.t_item",
                              " where n = :n"};
  Data_Base().EnableTrace(true);
  kb::db::Lookup lookup(&Data_Base(), sql);
  for (int n : {1, 2, 3, 4, 1, 3}) {
    SCOPED_TRACE(n);
    Query q(&Data_Base());
    q.SQL = sql;
    q.ParamByName("n").SetAsInteger(n);
    q.Open();
    lookup.ParamByName("N").SetAsInteger(n);
    ASSERT_EQ(!q.IsEmpty(), lookup.Run());
    for (const char* column : {"ROWNUM", "nome", "Dia", "VALOR", "dobro"}) {
      const Variant want = q.IsEmpty() ? Variant() : q.FieldByName(column).Value();
      EXPECT_EQ(want.type(), lookup.Value(column).type()) << column;
      EXPECT_EQ(want, lookup.Value(column)) << column;
    }
    EXPECT_TRUE(lookup.Value("nao_existe").IsNull());
  }
  EXPECT_EQ(12u, Data_Base().Trace().size());
  kb::db::Lookup none(&Data_Base(), {"DELETE KEMTO.T_ITEM WHERE N = :n"});
  none.ParamByName("n").SetAsInteger(9);
  try {
    none.Run();
    FAIL();
  } catch (const kb::EDatabaseError& e) {
    EXPECT_STREQ("Error creating cursor handle", e.what());
  }
  kb::db::Lookup missing(&Data_Base(), {"select * from kemto.nao_existe"});
  EXPECT_THROW(missing.Run(), kb::EDatabaseError);
}

// An expression column typed by its values takes each run's types, also when a later run of the
// same statement gives values of another type.
TEST_F(QueryTest, ExpressionColumnsAreTypedAgainAtEachRun) {
  for (const auto& [x, type] : {std::pair{1, kb::db::FieldType::Integer}, {2, kb::db::FieldType::String},
                                {1, kb::db::FieldType::Integer}, {3, kb::db::FieldType::Float}}) {
    Query q(&Data_Base());
    q.SQL.Add("select case :x when 1 then 10 when 2 then 'dez' else 1.5 end v from dual");
    q.ParamByName("x").SetAsInteger(x);
    q.Open();
    EXPECT_EQ(type, q.FieldByName("v").DataType()) << x;
  }
}

TEST_F(QueryTest, RowsAffected) {
  Exec("INSERT INTO KEMTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 1), (5, 2), (6, 3)");
  Query q(&Data_Base());
  q.SQL.Add("DELETE KEMTO.CLAUSULA_IN WHERE CHAVE = :Chave");
  q.ParamByName("Chave").SetAsInteger(5);
  q.ExecSQL();
  EXPECT_EQ(2, q.RowsAffected());
}

TEST_F(QueryTest, TraceShowsStatementsAndBindsWithSecretsHidden) {
  Data_Base().EnableTrace(true);
  Query q(&Data_Base());
  q.SQL.Add("select :usuario, :senha, :codigo from dual");
  q.ParamByName("usuario").SetAsString("ana");
  q.ParamByName("senha").SetAsString("segredo");  // named like a password
  q.ParamByName("codigo").SetAsString("123456");
  q.ParamByName("codigo").SetSecret(true);
  q.Open();
  ASSERT_EQ(1, Data_Base().Trace().size());
  const auto& e = Data_Base().Trace()[0];
  EXPECT_EQ("select :usuario, :senha, :codigo from dual\r\n", e.sql);
  ASSERT_EQ(3, e.binds.size());
  EXPECT_EQ("ana", e.binds[0].second);
  EXPECT_EQ("****", e.binds[1].second);
  EXPECT_EQ("****", e.binds[2].second);
}

TEST_F(QueryTest, LibraryStatementsRunInsideTheHostsTransaction) {
  db_.connection().StartTransaction();
  Exec("INSERT INTO KEMTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)");
  EXPECT_EQ(1, QueryValue("select count(*) from kemto.clausula_in").AsInteger());
  db_.connection().Rollback();
  EXPECT_EQ(0, QueryValue("select count(*) from kemto.clausula_in").AsInteger());
}

TEST(DatabaseTest, AHandleOfAnotherSessionIsRefused) {
  auto c = Connection::OpenMemory();
  c->set_session(2);
  Database d("Data_Base", 0);
  try {
    d.AttachHandle(c.get());
    FAIL();
  } catch (const kb::EDatabaseError& e) {
    EXPECT_STREQ("Database handle owned by a different session", e.what());
  }
  EXPECT_FALSE(d.Connected());
}

TEST(DatabaseTest, DetachingAndClosingNeverCloseTheHostsConnection) {
  auto c = Connection::OpenMemory();
  c->ExecScript("CREATE TABLE KEMTO.T (X NUMBER); INSERT INTO KEMTO.T VALUES (1)");
  {
    Database d;
    d.AttachHandle(c.get());
    Query q(&d);
    q.SQL.Add("select x from kemto.t");
    q.Open();
    d.Close();  // closes the datasets, keeps the handle
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(d.Connected());
    d.DetachHandle();
    EXPECT_FALSE(d.Connected());
  }
  EXPECT_NO_THROW(c->ExecScript("INSERT INTO KEMTO.T VALUES (2)"));
}

TEST(DatabaseTest, WithoutHandleOrLoginOpeningFailsClearly) {
  Database d;
  Query q(&d);
  q.SQL.Add("select 1 from dual");
  try {
    q.Open();
    FAIL();
  } catch (const kb::EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("no database login is configured"));
  }
}

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kb_db_" + std::to_string(getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FolderTest, AFolderHoldsOneFilePerSchemaAndKeepsTheData) {
  {
    auto c = Connection::CreateFolder(dir_.string(), false);
    c->ExecScript("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto')");
  }
  for (const char* f : {"main.db", "KEMTO.db", "KEMTO_FIN.db", "KEMTO_MAT.db", "KEMTO_FIS.db"})
    EXPECT_TRUE(std::filesystem::exists(dir_ / f)) << f;
  auto c = Connection::OpenFolder(dir_.string());
  Database d;
  d.AttachHandle(c.get());
  Query q(&d);
  q.SQL.Add("select razao_social from kemto_fis.empresa");
  q.Open();
  EXPECT_EQ("Kemto", q.Fields(0).AsString());
}

TEST_F(FolderTest, ATransactionOverTwoSchemasIsOneCommit) {
  auto c = Connection::CreateFolder(dir_.string(), false);
  c->StartTransaction();
  c->ExecScript(
      "INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto');"
      "INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE) VALUES ('a', 1)");
  c->Rollback();
  c->StartTransaction();
  c->ExecScript(
      "INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Dois');"
      "INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE) VALUES ('b', 2)");
  c->Commit();
  c.reset();
  auto again = Connection::OpenFolder(dir_.string());
  Database d;
  d.AttachHandle(again.get());
  Query q(&d);
  q.SQL.Add("select (select count(*) from kemto_fis.empresa) || '/' || (select sum(n_value) from kemto.kemto_session) from dual");
  q.Open();
  EXPECT_EQ("1/2", q.Fields(0).AsString());
}

// A query reopened with the same text and values inside the host's transaction may take back the
// rows it had; whatever may have changed what it reads makes it run again.
TEST(QueryReopenTest, RunsAgainWhenWhatItReadsMayHaveChanged) {
  struct Case {
    const char* name;
    std::function<void(kbtest::TestDatabase&)> between;  // after the close, before the reopen
    const char* expected;                                // "count|sum|first value"
  };
  const std::vector<Case> cases = {
      {"nothing", [](kbtest::TestDatabase&) {}, "1|10|10"},
      {"a write elsewhere",
       [](kbtest::TestDatabase& db) { db.Exec("INSERT INTO KEMTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"); },
       "1|10|10"},
      {"a write to the table", [](kbtest::TestDatabase& db) { db.Exec("INSERT INTO T (N) VALUES (5)"); },
       "2|15|5"},
      {"an update of the table", [](kbtest::TestDatabase& db) { db.Exec("UPDATE T SET N = 7"); }, "1|7|7"},
      {"a trigger writing it", [](kbtest::TestDatabase& db) { db.Exec("INSERT INTO U (N) VALUES (5)"); },
       "2|15|5"},
      {"a script", [](kbtest::TestDatabase& db) { db.Script("DELETE FROM T"); }, "0||"},
      {"a block", [](kbtest::TestDatabase& db) { db.Exec("BEGIN DELETE FROM T; END;"); }, "0||"},
      {"a rollback",
       [](kbtest::TestDatabase& db) {
         db.connection().Rollback();
         db.connection().StartTransaction();
       },
       "0||"},
  };
  for (const Case& c : cases) {
    kbtest::TestDatabase db;
    db.Script(
        "CREATE TEMP TABLE T (N INTEGER); CREATE TEMP TABLE U (N INTEGER);"
        "CREATE TEMP TRIGGER U_T AFTER INSERT ON U BEGIN INSERT INTO T VALUES (NEW.N); END;");
    db.connection().StartTransaction();
    db.Exec("INSERT INTO T (N) VALUES (10)");
    Query q(&db.database());
    q.SQL.Add("SELECT COUNT(*) QTDE, SUM(N) TOTAL, MIN(N) PRIMEIRO FROM T");
    q.Open();
    ASSERT_EQ(1, q.FieldByName("QTDE").AsInteger()) << c.name;
    q.Close();
    c.between(db);
    q.Open();
    EXPECT_EQ(c.expected, q.Fields(0).AsString() + "|" + q.Fields(1).AsString() + "|" + q.Fields(2).AsString())
        << c.name;
  }
}

TEST(QueryReopenTest, EditedRowsAndTheClockAreNeverTakenBack) {
  kbtest::TestDatabase db;
  db.Script("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto')");
  db.connection().StartTransaction();
  Query q(&db.database());
  q.SQL.Add("select razao_social, to_char(sysdate, 'hh24:mi') hora from kemto_fis.empresa");
  q.Open();
  EXPECT_EQ("10:30", q.FieldByName("hora").AsString());
  q.Edit();
  q.FieldByName("razao_social").SetAsString("Outra");
  q.Post();
  q.Close();
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 15, 11, 45, 0}));
  q.Open();
  EXPECT_EQ("Kemto", q.FieldByName("razao_social").AsString());  // a cached update is not kept
  EXPECT_EQ("11:45", q.FieldByName("hora").AsString());
}

// The rows a query on "SELECT V.* FROM (...) V" kept, filtered by a condition added after the
// text, are the rows a run of the query with that condition gives, in the same order; a
// condition that cannot be decided on the held values runs the query. Whether the engine ran
// shows in the statements it prepared (each text is prepared once, on its first run).
TEST(QueryReopenTest, ConditionAfterTheTextSelectsTheKeptRowsAsARunWould) {
  struct Case {
    const char* name;
    std::vector<std::string> condition;
    std::vector<std::pair<std::string, Variant>> binds;
    bool served;
  };
  const std::vector<Case> cases = {
      {"purpose and modality", {"WHERE V.F = :F", "  AND V.M = :M "}, {{"F", "20"}, {"M", "01"}}, true},
      {"modality alone, lower case", {"where v.m = :m"}, {{"M", "03"}}, true},
      {"a null value equals nothing", {"WHERE V.F = :F"}, {{"F", ""}}, true},
      {"is null", {"WHERE V.M = :M", "  AND V.F is null "}, {{"M", "01"}}, true},
      {"a number column", {"WHERE V.N = :N"}, {{"N", 7.0}}, false},
      {"another comparison", {"WHERE V.K > :K"}, {{"K", 2.0}}, false},
      {"parentheses", {"WHERE (V.F = :F)"}, {{"F", "20"}}, false},
      {"an or", {"WHERE V.F = :F", "   OR V.M = :M"}, {{"F", "20"}, {"M", "03"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kbtest::TestDatabase db;
    db.Script(
        "CREATE TEMP TABLE T (K INTEGER PRIMARY KEY, F VARCHAR2(2), M VARCHAR2(2), N NUMBER);"
        "INSERT INTO T VALUES (5, '20', '01', 7), (1, '20', '03', 7), (3, NULL, '01', 2),"
        " (2, '20', '01', NULL), (4, '30', '01', 7), (6, '20', '03', 1)");
    db.connection().StartTransaction();
    const std::vector<std::string> text = {"SELECT V.*", "  FROM (SELECT K, F, M, N,",
                                           "               CASE WHEN F IS NULL THEN K END E,",
                                           "               CASE WHEN K < 3 THEN 'texto' ELSE K END X",
                                           "          FROM T) V"};
    Query q(&db.database());
    for (const auto& line : text) q.SQL.Add(line);
    q.Open();
    q.Close();
    for (const auto& line : c.condition) q.SQL.Add(line);
    for (const auto& [name, value] : c.binds) q.ParamByName(name).SetValue(value);
    const uint64_t prepared = db.connection().PrepareCount();
    q.Open();
    EXPECT_EQ(c.served, db.connection().PrepareCount() == prepared);

    // The same text and values on a query of its own, which runs.
    Query run(&db.database());
    run.SQL = q.SQL;
    for (const auto& [name, value] : c.binds) run.ParamByName(name).SetValue(value);
    run.Open();
    ASSERT_EQ(run.RecordCount(), q.RecordCount());
    ASSERT_EQ(run.FieldCount(), q.FieldCount());
    for (int f = 0; f < run.FieldCount(); ++f)
      EXPECT_EQ(run.Fields(f).DataType(), q.Fields(f).DataType()) << run.Fields(f).FieldName();
    for (run.First(), q.First(); !run.Eof(); run.Next(), q.Next())
      for (int f = 0; f < run.FieldCount(); ++f)
        EXPECT_EQ(run.Fields(f).Value(), q.Fields(f).Value()) << run.Fields(f).FieldName();

    // The kept rows stay for the next condition, and for the text alone.
    q.Close();
    q.SQL.SetText(run.SQL.Text());
    q.Open();
    q.Close();
    while (q.SQL.Count() > text.size()) q.SQL.Delete(q.SQL.Count() - 1);
    const uint64_t before_all = db.connection().PrepareCount();
    q.Open();
    EXPECT_EQ(6, q.RecordCount());
    EXPECT_EQ(before_all, db.connection().PrepareCount());
  }
}

// What a condition may be decided on is found with the statement of the text, once: a second
// query of that text (a form made again) filters its own kept rows as the first did, and once
// the statement cache is emptied the filtered opening runs and still gives the rows of a run.
TEST(QueryReopenTest, AnotherQueryOfTheSameTextAndAnEmptiedCacheFilterAsARunWould) {
  kbtest::TestDatabase db;
  db.Script(
      "CREATE TEMP TABLE T (K INTEGER PRIMARY KEY, M VARCHAR2(2));"
      "INSERT INTO T VALUES (1, '01'), (2, '03'), (3, '01'), (4, '03'), (5, '01')");
  db.connection().StartTransaction();
  auto keys = [](Query& q) {
    std::vector<int64_t> k;
    for (q.First(); !q.Eof(); q.Next()) k.push_back(q.FieldByName("K").AsInteger());
    return k;
  };
  auto filtered = [&](Query& q, const char* modality) {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("SELECT V.* FROM (SELECT K, M FROM T ORDER BY K DESC) V");
    q.Open();
    q.Close();
    q.SQL.Add("WHERE V.M = :M");
    q.ParamByName("M").SetAsString(modality);
    q.Open();
    return keys(q);
  };
  Query first(&db.database());
  EXPECT_EQ((std::vector<int64_t>{5, 3, 1}), filtered(first, "01"));
  Query second(&db.database());
  EXPECT_EQ((std::vector<int64_t>{4, 2}), filtered(second, "03"));
  EXPECT_EQ((std::vector<int64_t>{5, 3, 1}), filtered(second, "01"));
  // Kept rows of the second query, then the cache emptied under them.
  second.Close();
  second.SQL.Delete(1);
  second.Open();
  second.Close();
  db.connection().SetStatementCache(false);
  db.connection().SetStatementCache(true);
  second.SQL.Add("WHERE V.M = :M");
  second.ParamByName("M").SetAsString("03");
  second.Open();
  EXPECT_EQ((std::vector<int64_t>{4, 2}), keys(second));
}

// A write to a table the query reads, made after its rows were kept, makes a filtered opening
// run the query: the rows show the write.
TEST(QueryReopenTest, ConditionAfterTheTextSeesAWriteMadeSinceTheRowsWereKept) {
  kbtest::TestDatabase db;
  db.Script("CREATE TEMP TABLE T (K INTEGER PRIMARY KEY, M VARCHAR2(2), VALOR NUMBER);"
            "INSERT INTO T VALUES (1, '01', 10), (2, '01', 20), (3, '03', 30)");
  db.connection().StartTransaction();
  Query q(&db.database());
  q.SQL.Add("SELECT V.* FROM (SELECT K, M, VALOR FROM T) V");
  q.Open();
  q.Close();
  db.Exec("UPDATE T SET M = '01', VALOR = 31 WHERE K = 3");
  q.SQL.Add("WHERE V.M = :M");
  q.ParamByName("M").SetAsString("01");
  q.Open();
  ASSERT_EQ(3, q.RecordCount());
  q.Last();
  EXPECT_EQ(31, q.FieldByName("VALOR").AsInteger());
}

TEST_F(FolderTest, OutsideATransactionAReopenSeesAnotherConnectionsWrites) {
  auto first = Connection::CreateFolder(dir_.string(), false);
  auto second = Connection::OpenFolder(dir_.string());
  Database d;
  d.AttachHandle(first.get());
  Query q(&d);
  q.SQL.Add("select count(*) from kemto_fis.empresa");
  q.Open();
  EXPECT_EQ(0, q.Fields(0).AsInteger());
  q.Close();
  second->ExecScript("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto')");
  q.Open();
  EXPECT_EQ(1, q.Fields(0).AsInteger());
}

// Rows kept in one transaction, or read outside any (more than one row), answer a filtered
// reopening in a later transaction while nobody changed what they read: another connection's
// commit to the files of the query's schemas, a write of the connection's own or a rollback
// makes the opening run, and its rows show what is there. Whether the engine ran shows in the
// statements it prepared (the filtered text is new).
TEST_F(FolderTest, KeptRowsServeALaterTransactionWhileNobodyChangedWhatTheyRead) {
  enum class Read { InTransaction, Outside, AfterAWriteRolledBack };
  using Between = std::function<void(Connection& own, Connection& other, Database& d)>;
  struct Case {
    const char* name;
    Read read;
    Between between;  // after the rows were read and the transaction ended
    bool served;
    const char* codes;  // of the rows named "Kemto"
  };
  auto own_update = [](Database& d) {
    Query u(&d);
    u.SQL.Add("UPDATE KEMTO_FIS.EMPRESA SET RAZAO_SOCIAL = 'Kemto' WHERE CODIGO_EMPRESA = 3");
    u.ExecSQL();
  };
  const Between nothing = [](Connection&, Connection&, Database&) {};
  const Between other_schema = [](Connection&, Connection& other, Database&) {
    other.ExecScript("INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE) VALUES ('a', 1)");
  };
  const Between other_table = [](Connection&, Connection& other, Database&) {
    other.ExecScript("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Kemto')");
  };
  const Between own_commit = [&](Connection& own, Connection&, Database& d) {
    own.StartTransaction();
    own_update(d);
    own.Commit();
  };
  const Between own_rollback = [&](Connection& own, Connection&, Database& d) {
    own.StartTransaction();
    own_update(d);
    own.Rollback();
  };
  const Between own_other_table = [](Connection&, Connection&, Database& d) {
    Query u(&d);
    u.SQL.Add("INSERT INTO KEMTO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2)");
    u.ExecSQL();
  };
  const std::vector<Case> cases = {
      {"nothing", Read::InTransaction, nothing, true, "1"},
      {"another connection's commit to another schema", Read::InTransaction, other_schema, true, "1"},
      {"another connection's commit to the table", Read::InTransaction, other_table, false, "1|2"},
      {"a write of its own, committed", Read::InTransaction, own_commit, false, "1|3"},
      {"a write of its own, rolled back", Read::InTransaction, own_rollback, false, "1"},
      {"rows read after a write rolled back", Read::AfterAWriteRolledBack, nothing, false, "1"},
      {"outside: nothing", Read::Outside, nothing, true, "1"},
      {"outside: a commit of its own to another table of the schema", Read::Outside, own_other_table, true, "1"},
      {"outside: another connection's commit to another schema", Read::Outside, other_schema, true, "1"},
      {"outside: another connection's commit to the table", Read::Outside, other_table, false, "1|2"},
      {"outside: a write of its own", Read::Outside, own_commit, false, "1|3"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = (dir_ / std::to_string(++n)).string();
    auto own = Connection::CreateFolder(dir, false);
    own->ExecScript("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto'), (3, 'Outra')");
    auto other = Connection::OpenFolder(dir);
    Database d;
    d.AttachHandle(own.get());
    Query q(&d);
    q.SQL.Add("SELECT V.* FROM (SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KEMTO_FIS.EMPRESA ORDER BY 1) V");
    if (c.read != Read::Outside) own->StartTransaction();
    if (c.read == Read::AfterAWriteRolledBack) own_update(d);
    q.Open();
    q.Close();
    if (c.read == Read::InTransaction) own->Commit();
    if (c.read == Read::AfterAWriteRolledBack) own->Rollback();
    c.between(*own, *other, d);
    own->StartTransaction();
    q.SQL.Add("WHERE V.RAZAO_SOCIAL = :R");
    q.ParamByName("R").SetAsString("Kemto");
    const uint64_t prepared = own->PrepareCount();
    q.Open();
    EXPECT_EQ(c.served, own->PrepareCount() == prepared);
    std::string codes;
    for (q.First(); !q.Eof(); q.Next()) codes += (codes.empty() ? "" : "|") + q.Fields(0).AsString();
    EXPECT_EQ(c.codes, codes);
    own->Commit();
  }
}

// KEMTO.CLAUSULA_IN is each session's own: two clerks' lists of one key never meet, not even
// after a commit, and emptying a list empties only the session's own rows.
TEST_F(FolderTest, ValueListsAreSeenOnlyByTheConnectionThatWroteThem) {
  Connection::CreateFolder(dir_.string(), false);
  auto first = Connection::OpenFolder(dir_.string());
  auto second = Connection::OpenFolder(dir_.string());
  Database a("A"), b("B");
  a.AttachHandle(first.get());
  b.AttachHandle(second.get());
  auto run = [](Database& d, const std::string& sql) {
    Query q(&d);
    q.SQL.Add(sql);
    q.ExecSQL();
  };
  auto count = [](Database& d) {
    Query q(&d);
    q.SQL.Add("SELECT COUNT(*) N, SUM(KEMTO.CLAUSULA_IN.NUMERO) S FROM KEMTO.CLAUSULA_IN WHERE CHAVE = 6");
    q.Open();
    return q.Fields(0).AsString() + "/" + q.Fields(1).AsString();
  };
  run(a, "INSERT INTO KEMTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (6, '10')");
  first->StartTransaction();
  run(a, "INSERT INTO KEMTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (6, 5)");
  first->Commit();
  run(b, "INSERT INTO KEMTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (6, 7)");
  EXPECT_EQ("2/15", count(a));  // the text '10' converted to a number, as before
  EXPECT_EQ("1/7", count(b));
  run(b, "DELETE KEMTO.CLAUSULA_IN WHERE CHAVE = 6");
  EXPECT_EQ("2/15", count(a));
  EXPECT_EQ("0/", count(b));
  // A rollback takes back the session's rows as it does the tables'.
  first->StartTransaction();
  run(a, "DELETE KEMTO.CLAUSULA_IN WHERE CHAVE = 6");
  first->Rollback();
  EXPECT_EQ("2/15", count(a));
}

}  // namespace

// A database made once and put back: a copy takes back what was committed since, copies only
// the files that were committed to, and the statements prepared before read the copy.
TEST(DatabaseCopyTest, ACopyPutsBackWhatWasCommittedToTheFilesThatChanged) {
  kbtest::TestDatabase db;
  db.Exec("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Sete')");
  std::unique_ptr<Connection> made = Connection::OpenMemory();
  const int files = made->CopyFrom(db.connection());
  EXPECT_GT(files, 2);
  EXPECT_EQ(files, db.connection().CopyFrom(*made));  // the first copy takes every file
  Query q(&db.database());
  q.SQL.Add("SELECT COUNT(*) QTDE, MAX(RAZAO_SOCIAL) NOME FROM KEMTO_FIS.EMPRESA");
  auto read = [&] {
    q.Open();
    const std::string rows = q.Fields(0).AsString() + " " + q.Fields(1).AsString();
    q.Close();
    return rows;
  };
  EXPECT_EQ("1 Sete", read());
  db.connection().StartTransaction();
  db.Exec("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (8, 'Oito')");
  db.Exec("BEGIN UPDATE KEMTO_FIS.EMPRESA SET RAZAO_SOCIAL = 'Zero'; COMMIT; END;");
  EXPECT_EQ("2 Zero", read());
  EXPECT_THROW(db.connection().CopyFrom(*made), kb::EDatabaseError);
  db.connection().Rollback();
  EXPECT_EQ(1, db.connection().CopyFrom(*made));
  EXPECT_EQ("1 Sete", read());
  // Work rolled back leaves nothing to copy.
  db.connection().StartTransaction();
  db.Exec("DELETE FROM KEMTO_FIS.EMPRESA");
  db.connection().Rollback();
  EXPECT_EQ(0, db.connection().CopyFrom(*made));
  EXPECT_EQ("1 Sete", read());
}
