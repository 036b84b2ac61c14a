// Database folders shared by several processes: opening only what is there (read-only when
// asked), naming a damaged file, waiting for another connection's locks, transactions atomic
// over the schema files, and the work tied to a transaction's end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/errors.h"

namespace {

using kb::db::Connection;
using kb::db::Database;
using kb::db::Query;
namespace fs = std::filesystem;

class DbFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kb_dbf_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Dir() const { return dir_.string(); }
  static int64_t Count(Connection& c, const std::string& sql) {
    Database d;
    d.AttachHandle(&c);
    Query q(&d);
    q.SQL.Add(sql);
    q.Open();
    return q.Fields(0).AsInteger();
  }
  fs::path dir_;
};

TEST_F(DbFolderTest, OpeningCreatesNothingAndNamesWhatIsMissingOrDamaged) {
  // No folder at all; an empty path, which names none (not the root's "/main.db").
  EXPECT_EQ(Dir() + "/main.db", Connection::MissingFile(Dir()));
  EXPECT_THROW(Connection::OpenFolder(Dir()), kb::EDatabaseError);
  EXPECT_FALSE(fs::exists(dir_));
  for (const auto access : {Connection::Access::ReadWrite, Connection::Access::Create}) {
    try {
      Connection::OpenFolder("", access);
      ADD_FAILURE() << "no exception";
    } catch (const kb::EDatabaseError& e) {
      EXPECT_STREQ("Cannot open database: the folder's path is empty", e.what());
    }
  }

  Connection::CreateFolder(Dir(), false);
  EXPECT_EQ("", Connection::MissingFile(Dir()));
  fs::remove(dir_ / "KEMTO_FIN.db");
  EXPECT_EQ(Dir() + "/KEMTO_FIN.db", Connection::MissingFile(Dir()));
  try {
    Connection::OpenFolder(Dir());
    ADD_FAILURE() << "no exception";
  } catch (const kb::EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("KEMTO_FIN.db")) << e.what();
  }
  EXPECT_FALSE(fs::exists(dir_ / "KEMTO_FIN.db"));  // not made again, empty

  // Garbage in a schema file, or an empty one (which the engine would take for a database
  // without tables): the error names that file, not main.db.
  struct Damage {
    std::string bytes;
    const char* said;
  };
  for (const Damage& d : {Damage{std::string(4096, 'x'), "not a database"},
                          Damage{"", "the file is empty (0 bytes)"}}) {
    std::ofstream(dir_ / "KEMTO_FIN.db", std::ios::binary | std::ios::trunc) << d.bytes;
    for (const auto access : {Connection::Access::ReadWrite, Connection::Access::ReadOnly}) {
      SCOPED_TRACE(d.said);
      try {
        Connection::OpenFolder(Dir(), access);
        ADD_FAILURE() << "no exception";
      } catch (const kb::EDatabaseError& e) {
        const std::string what = e.what();
        EXPECT_EQ(0u, what.find("Cannot open database " + Dir() + "/KEMTO_FIN.db: ")) << what;
        EXPECT_NE(std::string::npos, what.find(d.said)) << what;
      }
    }
  }
}

TEST_F(DbFolderTest, CreatingNeverTouchesAFileItDidNotMake) {
  // A folder with a schema file but no main.db is refused, the file named and kept.
  Connection::CreateFolder(Dir(), true).reset();
  fs::remove(dir_ / "main.db");
  const auto size = fs::file_size(dir_ / "KEMTO_FIN.db");
  try {
    Connection::CreateFolder(Dir(), false);
    ADD_FAILURE() << "no exception";
  } catch (const kb::EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("already holds database files (KEMTO.db, KEMTO_FIN.db"))
        << e.what();
  }
  EXPECT_EQ(size, fs::file_size(dir_ / "KEMTO_FIN.db"));
  EXPECT_EQ(Dir() + "/main.db", Connection::MissingFile(Dir()));

  // A creation that fails removes what it made, and only that.
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "data" / "schema");
  std::ofstream(dir_ / "data" / "schema" / "10_a.sql") << "CREATE TABLE KEMTO.A (X INTEGER);\n";
  std::ofstream(dir_ / "data" / "schema" / "20_b.sql") << "CREATE TABLE KEMTO.A (X INTEGER);\n";
  std::ofstream(dir_ / "notas.txt") << "do usuário";
  ::setenv("KEMTO_BANK_DATA", (dir_ / "data").c_str(), 1);
  try {
    Connection::CreateFolder(Dir(), false);
    ADD_FAILURE() << "no exception";
  } catch (const kb::EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("20_b.sql: table A already exists")) << e.what();
  }
  // Nor a folder of its own: none of novo/erp is left, the folder above it is.
  EXPECT_THROW(Connection::CreateFolder((dir_ / "novo" / "erp").string(), false), kb::EDatabaseError);
  ::unsetenv("KEMTO_BANK_DATA");
  EXPECT_TRUE(Connection::DatabaseFiles(Dir()).empty());
  EXPECT_TRUE(fs::exists(dir_ / "notas.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "novo"));
}

TEST_F(DbFolderTest, ReadOnlyOpeningRollsBackTheJournalOfAKilledRun) {
  Connection::CreateFolder(Dir(), true).reset();
  // A run killed in the middle of its transaction leaves its journal beside the files it wrote.
  const pid_t child = ::fork();
  ASSERT_LE(0, child);
  if (child == 0) {
    auto c = Connection::OpenFolder(Dir());
    // A cache of one page: the changed pages reach the files before the commit, as in a run
    // that writes many rows.
    c->ExecScript("PRAGMA KEMTO_FIN.cache_size = 1; PRAGMA KEMTO_FIS.cache_size = 1");
    c->StartTransaction();
    c->ExecScript("UPDATE KEMTO_FIS.EMPRESA SET RAZAO_SOCIAL = 'X'; "
                  "UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'X'; "
                  "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = VALOR_BRUTO + 1");
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(dir_ / "KEMTO_FIN.db-journal"));
  auto c = Connection::OpenFolder(Dir(), Connection::Access::ReadOnly);
  EXPECT_EQ(0, Count(*c, "select count(*) from kemto_fis.empresa where razao_social = 'X'"));
  EXPECT_EQ(0, Count(*c, "select count(*) from kemto_fin.pagamento_eletronico where situacao = 'X'"));
  EXPECT_FALSE(fs::exists(dir_ / "KEMTO_FIN.db-journal"));
}

TEST_F(DbFolderTest, ReadOnlyOpeningLetsNoStatementWrite) {
  Connection::CreateFolder(Dir(), true);
  auto c = Connection::OpenFolder(Dir(), Connection::Access::ReadOnly);
  Database d;
  d.AttachHandle(c.get());
  for (const char* sql :
       {"with x as (select 1 a from dual) update kemto_fis.empresa set razao_social = 'X'",
        "with x as (select 1 a from dual) delete from kemto_fis.empresa",
        "with x as (select 1 a from dual) insert into kemto_fis.empresa (codigo_empresa) select 9 from x",
        "delete kemto_fis.empresa"}) {
    SCOPED_TRACE(sql);
    Query q(&d);
    q.SQL.Add(sql);
    EXPECT_THROW(q.ExecSQL(), kb::EDatabaseError);
  }
  // A query that takes a sequence's number writes too: refused by what it would write.
  Query next(&d);
  next.SQL.Add("select kemto_fin.sq_instrucao_titulo.nextval from dual");
  try {
    next.Open();
    ADD_FAILURE() << "no exception";
  } catch (const kb::EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL takes the "
                                                            "sequence's next number, a write, and the database "
                                                            "is open read-only"))
        << e.what();
  }
  EXPECT_EQ(1, Count(*c, "select count(*) from kemto_fis.empresa where razao_social <> 'X'"));
}

TEST_F(DbFolderTest, TransactionsStayAtomicAcrossTheSchemaFiles) {
  // A commit over several schema files is atomic across them only with the rollback journal
  // (the write-ahead log makes it atomic per file): a transaction writing two files keeps a
  // journal beside each, and no log.
  auto c = Connection::CreateFolder(Dir(), false);
  c->StartTransaction();
  c->ExecScript(
      "INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto');"
      "INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE) VALUES ('teste', 1)");
  for (const char* file : {"KEMTO_FIS.db", "KEMTO.db"}) {
    EXPECT_TRUE(fs::exists(dir_ / (std::string(file) + "-journal"))) << file;
    EXPECT_FALSE(fs::exists(dir_ / (std::string(file) + "-wal"))) << file;
  }
  c->Commit();
}

TEST_F(DbFolderTest, AnotherConnectionsWriteLockIsWaitedForThenReportedBusy) {
  auto writer = Connection::CreateFolder(Dir(), false);
  auto other = Connection::OpenFolder(Dir());
  other->SetBusyTimeout(50);
  writer->StartTransaction();
  writer->LockForWriting({"KEMTO_FIN.PAGAMENTO_ELETRONICO"});
  // Another file stays free to write; the locked one is refused as busy.
  other->ExecScript("INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE) VALUES ('teste', 1)");
  other->StartTransaction();
  EXPECT_THROW(other->LockForWriting({"KEMTO_FIN.LOG_REMESSA_PAGFOR"}), kb::EDatabaseBusy);
  EXPECT_THROW(other->ExecScript("DELETE FROM KEMTO_FIN.LOG_REMESSA_PAGFOR"), kb::EDatabaseBusy);
  other->Rollback();
  // Readers read on while the lock is held.
  EXPECT_EQ(0, Count(*other, "select count(*) from kemto_fin.pagamento_eletronico"));
  writer->Rollback();
  other->StartTransaction();
  EXPECT_NO_THROW(other->LockForWriting({"KEMTO_FIN.LOG_REMESSA_PAGFOR"}));
  other->Rollback();
  EXPECT_THROW(writer->LockForWriting({"KEMTO_FIN.X; DROP TABLE Y"}), kb::EDatabaseError);
}

TEST_F(DbFolderTest, WorkTiedToTheTransactionsEnd) {
  auto c = Connection::CreateFolder(Dir(), false);
  std::vector<std::string> seen;
  auto work = [&](const std::string& name, bool refuse = false) {
    return Connection::TransactionWork{
        .before_commit =
            [&seen, name, refuse] {
              seen.push_back(name + " before");
              if (refuse) throw kb::EInOutError(name + " refused");
            },
        .after = [&seen, name](bool committed) { seen.push_back(name + (committed ? " committed" : " rolled back")); }};
  };
  EXPECT_THROW(c->AtTransactionEnd(work("none")), kb::EDatabaseError);  // no transaction open

  c->StartTransaction();
  c->AtTransactionEnd(work("a"));
  c->Commit();
  c->StartTransaction();
  c->AtTransactionEnd(work("b"));
  c->Rollback();
  EXPECT_EQ((std::vector<std::string>{"a before", "a committed", "b rolled back"}), seen);

  // A refusal before the commit stops it: the transaction stays open, its work waits; what
  // already ran before the commit does not run again.
  seen.clear();
  c->StartTransaction();
  c->ExecScript("INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE) VALUES ('teste', 5)");
  c->AtTransactionEnd(work("c"));
  c->AtTransactionEnd(work("d", true));
  EXPECT_THROW(c->Commit(), kb::EInOutError);
  EXPECT_TRUE(c->InTransaction());
  c->Rollback();
  EXPECT_EQ((std::vector<std::string>{"c before", "d before", "c rolled back", "d rolled back"}), seen);
  EXPECT_EQ(0, Count(*c, "select count(*) from kemto.clausula_in"));

  // A COMMIT inside a block ends the transaction too; closing the connection rolls back.
  seen.clear();
  c->StartTransaction();
  c->AtTransactionEnd(work("e"));
  {
    Database d;
    d.AttachHandle(c.get());
    Query q(&d);
    q.SQL.Add("BEGIN COMMIT; END;");
    q.ExecSQL();
  }
  EXPECT_TRUE(c->InTransaction());
  c->AtTransactionEnd(work("f"));
  c.reset();
  EXPECT_EQ((std::vector<std::string>{"e before", "e committed", "f rolled back"}), seen);
}

// A sequence never gives a number back, as Oracle's: numbers taken in a transaction that rolls
// back, or that is open when its connection closes, are never given again (also not to another
// connection of the folder).
TEST_F(DbFolderTest, SequencesNeverGiveANumberBack) {
  const char next[] = "SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM DUAL";
  {
    auto c = Connection::CreateFolder(Dir(), false);
    c->StartTransaction();
    EXPECT_EQ(1, Count(*c, next));
    EXPECT_EQ(2, Count(*c, next));
    c->Rollback();
    EXPECT_EQ(3, Count(*c, next));
    c->StartTransaction();
    EXPECT_EQ(4, Count(*c, next));
    Count(*c, "SELECT COUNT(*) FROM KEMTO_FIN.INSTRUCAO_TITULO");
    {
      Database d;
      d.AttachHandle(c.get());
      Query q(&d);
      q.SQL.Add("BEGIN ROLLBACK; END;");
      q.ExecSQL();  // a rollback inside a block, which opens the next transaction
    }
    EXPECT_TRUE(c->InTransaction());
    EXPECT_EQ(5, Count(*c, next));
  }  // closed with its transaction open
  auto other = Connection::OpenFolder(Dir());
  EXPECT_EQ(6, Count(*other, next));
}

}  // namespace
