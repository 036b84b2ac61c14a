// The data module: DBSync's hand-over of the host's connection and session parameters, the
// session set-up of a connection of its own, the translation file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "platform/db/erp_objects.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "support/db_fixture.h"

namespace {

using kb::frame::DataModule_Library;
using kb::frame::TDataModule_Library;

// dm() is the data module of the test database. Params() returns Database1's parameter lines in
// their order.
class SyncTest : public kbtest::DbTest {
 protected:
  TDataModule_Library& dm() { return db_.data_module(); }
  std::vector<std::string> Params() { return dm().Database1.Params().lines(); }
};

// Rows named with the *BDE* prefix become parameters, ordered by N_VALUE (USER NAME with 1 comes
// before LANGUAGE with 2), with C_VALUE as the value. Those rows are deleted, while OUTRO stays.
// LANGUAGE also sets the active language to 3.
TEST_F(SyncTest, HandOverRowsBecomeTheParametersInOrderAndAreDeleted) {
  Script(
      "INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE, C_VALUE) VALUES"
      " ('*BDE*LANGUAGE', 2, '3'), ('*BDE*USER NAME', 1, 'x'), ('OUTRO', 0, 'fica')");
  dm().Sync(&db_.connection());
  EXPECT_EQ((std::vector<std::string>{"USER NAME=x", "LANGUAGE=3"}), Params());
  EXPECT_EQ(3, dm().siLangDispatcher_Main.ActiveLanguage);
  // The module's database uses the host's connection handle as its own.
  EXPECT_EQ(&db_.connection(), dm().Database1.handle());
  auto left = QueryRows("select name from kemto.kemto_session");
  ASSERT_EQ(1, left.size());
  EXPECT_EQ("OUTRO", left[0][0].AsString());
}

// Every occurrence of the prefix is removed: "*BDE*X*BDE*Y" gives "XY".
TEST_F(SyncTest, EveryPrefixInTheNameIsRemoved) {
  Script("INSERT INTO KEMTO.KEMTO_SESSION VALUES ('*BDE*X*BDE*Y', 1, 'v')");
  dm().Sync(&db_.connection());
  EXPECT_EQ((std::vector<std::string>{"XY=v"}), Params());
}

// No row gives 1, a non-numeric value gives 1, and "2" and "7" are taken as they are.
TEST_F(SyncTest, LanguageFallsBackToOne) {
  struct Case {
    const char* rows;
    int language;
  };
  const Case kCases[] = {
      {"", 1},
      {"INSERT INTO KEMTO.KEMTO_SESSION VALUES ('*BDE*LANGUAGE', 1, 'dois')", 1},
      {"INSERT INTO KEMTO.KEMTO_SESSION VALUES ('*BDE*LANGUAGE', 1, '2')", 2},
      {"INSERT INTO KEMTO.KEMTO_SESSION VALUES ('*BDE*LANGUAGE', 1, '7')", 7},  // passed on as it is
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rows);
    // Each Sync deletes the rows it handed over, so every case sees only its own inserted row.
    if (*c.rows) Script(c.rows);
    dm().Sync(&db_.connection());
    EXPECT_EQ(c.language, dm().siLangDispatcher_Main.ActiveLanguage);
  }
  dm().Sync(&db_.connection());  // called again without new rows: an empty list, language 1
  EXPECT_TRUE(Params().empty());
  EXPECT_EQ(1, dm().siLangDispatcher_Main.ActiveLanguage);
}

// With the session table dropped, the read throws. The parameters and the handle from before are
// both unchanged.
TEST_F(SyncTest, AFailedReadKeepsTheOldParametersAndTheHandle) {
  Script("DROP TABLE KEMTO.KEMTO_SESSION");
  auto before = Params();
  EXPECT_THROW(dm().Sync(&db_.connection()), kb::EDatabaseError);
  EXPECT_EQ(before, Params());
  EXPECT_EQ(&db_.connection(), dm().Database1.handle());
}

// A query opened on Data_Base() is inactive after Sync.
TEST_F(SyncTest, SyncClosesTheDatasetsOpenOnTheDatabase) {
  kb::db::Query q(&Data_Base());
  q.SQL.Add("select 1 from dual");
  q.Open();
  dm().Sync(&db_.connection());
  EXPECT_FALSE(q.Active());
}

// This test uses its own in-memory connection. Leaving the scope destroys the module, resets
// DataModule_Library to null and makes Data_Base() throw, while the host's connection still runs
// statements.
TEST(DataModuleTest, FreeingTheDataModuleLeavesTheHostsConnectionOpen) {
  auto c = kb::db::Connection::OpenMemory();
  c->CreateSchema();
  {
    TDataModule_Library dm;
    DataModule_Library = &dm;
    dm.Sync(c.get());
    EXPECT_EQ(&dm.Database1, &kb::frame::Data_Base());
  }
  EXPECT_EQ(nullptr, DataModule_Library);
  EXPECT_THROW(kb::frame::Data_Base(), kb::EDatabaseError);
  EXPECT_NO_THROW(c->ExecScript("INSERT INTO KEMTO.KEMTO_SESSION (NAME) VALUES ('x')"));
}

// The host may unload the library after LibExit and keep its connection: the library takes its
// statements out of the connection's cache, so the host's next run of one prepares it anew.
TEST(DataModuleTest, FreeingTheDataModuleLeavesNoStatementInTheHostsConnection) {
  auto c = kb::db::Connection::OpenMemory();
  c->CreateSchema();
  kb::db::Database host("HostDatabase");
  host.AttachHandle(c.get());
  auto run = [](kb::db::Database& database) {
    kb::db::Query q(&database);
    q.SQL.Add("select name from kemto.kemto_session where n_value = 1");
    q.Open();
  };
  {
    TDataModule_Library dm;
    DataModule_Library = &dm;
    dm.Sync(c.get());
    run(dm.Database1);
    // PrepareCount shows the host's run of the same SQL reused the statement prepared through the
    // library.
    const uint64_t prepared = c->PrepareCount();
    run(host);  // while the library is there, its statement serves the host too
    EXPECT_EQ(prepared, c->PrepareCount());
  }
  const uint64_t prepared = c->PrepareCount();
  run(host);
  // After the module is gone, the same SQL is prepared again, one more than before.
  EXPECT_EQ(prepared + 1, c->PrepareCount());
  host.DetachHandle();
}

// The settings are read in the constructor: they are cleared right after it, yet the values
// remain. A second module built with no settings gets the user kemto$admin and an empty password.
TEST(DataModuleTest, DefaultParametersComeFromTheSettings) {
  kb::Settings::Instance().Set("database", "user", "ana");
  kb::Settings::Instance().Set("database", "password", "pw");
  TDataModule_Library dm;
  kb::Settings::Instance().Clear();
  const auto& p = dm.Database1.Params();
  EXPECT_EQ("ana", p.Value("USER NAME"));
  EXPECT_EQ("pw", p.Value("PASSWORD"));
  EXPECT_EQ("1", p.Value("DEFAULT COMPANY"));
  EXPECT_EQ("SHARED AUTOCOMMIT", p.Value("SQLPASSTHRU MODE"));
  TDataModule_Library defaults;
  EXPECT_EQ("kemto$admin", defaults.Database1.Params().Value("USER NAME"));
  EXPECT_EQ("", defaults.Database1.Params().Value("PASSWORD"));  // no built-in password
}

// A database the data module logs into by itself, with the role's password kept as a hash.
class OwnConnectionTest : public ::testing::Test {
 protected:
  // Each test gets a folder named from the process id and the test name. It is removed first so
  // leftovers from an earlier run do not matter. The login and role passwords are stored only as
  // hashes, and the settings point the module at the folder.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_own_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    auto c = kb::db::Connection::CreateFolder(dir_.string(), false);
    c->ExecScript("INSERT INTO KEMTO.KB_LOGIN VALUES ('KEMTO$ADMIN', '" + kb::db::PasswordHash("login-pw") +
                  "'); UPDATE KEMTO.KB_ROLE SET PASSWORD_HASH = '" + kb::db::PasswordHash("role-pw") + "'");
    kb::Settings::Instance().Set("database", "server", dir_.string());
    kb::Settings::Instance().Set("database", "password", "login-pw");
    kb::Settings::Instance().Set("database", "role_password", "role-pw");
  }
  // Clearing the settings keeps this server and these passwords out of other tests.
  void TearDown() override {
    kb::Settings::Instance().Clear();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(OwnConnectionTest, EnablesTheRoleSetsTheLanguageSettingsAndTheCompany) {
  TDataModule_Library dm;
  DataModule_Library = &dm;
  dm.Database1.EnableTrace(true);
  std::string params = dm.Database1.Params().Text();
  // The company is changed in the parameters before any connection is made, so the first call
  // below logs in and sets company 4.
  dm.Database1.Params().SetText(kb::ReplaceAll(params, "DEFAULT COMPANY=1", "DEFAULT COMPANY=4"));
  EXPECT_EQ(4, kb::frame::EmpresaAtual().AsInteger());
  const auto& trace = dm.Database1.Trace();
  // The first three statements after log-in are the role, the NLS call and the company. The role
  // password appears only masked, and no traced statement contains it.
  ASSERT_GE(trace.size(), 4u);
  EXPECT_EQ("SET ROLE KEMTO_USER IDENTIFIED BY ****\r\n", trace[0].sql);
  EXPECT_EQ("BEGIN KEMTO.SET_NLS_PARAMETERS; END;\r\n", trace[1].sql);
  EXPECT_EQ("BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(:empresa); END;\r\n", trace[2].sql);
  for (const auto& e : trace) EXPECT_EQ(std::string::npos, e.sql.find("role-pw"));
  // SetEmpresa switches the session's company, which EmpresaAtual then reports.
  dm.SetEmpresa(2);
  EXPECT_EQ(2, kb::frame::EmpresaAtual().AsInteger());
}

// A wrong role password makes the log-in throw and leaves the database disconnected.
TEST_F(OwnConnectionTest, AWrongRolePasswordFailsTheOpening) {
  kb::Settings::Instance().Set("database", "role_password", "wrong");
  TDataModule_Library dm;
  DataModule_Library = &dm;
  EXPECT_THROW(kb::frame::UsuarioBanco(), kb::EDatabaseError);
  EXPECT_FALSE(dm.Database1.Connected());
}

// A wrong login password is refused with the ORA-01017 text as the exception's message.
TEST_F(OwnConnectionTest, AWrongLoginIsRefused) {
  kb::Settings::Instance().Set("database", "password", "wrong");
  TDataModule_Library dm;
  DataModule_Library = &dm;
  try {
    kb::frame::UsuarioBanco();
    FAIL();
  } catch (const kb::EDatabaseError& e) {
    EXPECT_STREQ("ORA-01017: invalid username/password; logon denied", e.what());
  }
}

// With three sections, index 1 is chosen. With a single section, index 0, the last one, is chosen.
// A key that is missing is returned unchanged.
TEST(LocalizerTest, TranslationFileSelectsTheSecondLanguage) {
  auto path = std::filesystem::temp_directory_path() / ("kb_trad_" + std::to_string(getpid()) + ".ini");
  struct Case {
    const char* text;
    int index;
    const char* translated;
  };
  const Case kCases[] = {
      {"[1033]\r\nsdxOK=OK\r\n[1046]\r\nsdxOK=Confirmar\r\n[1034]\r\nsdxOK=Aceptar\r\n", 1, "Confirmar"},
      {"[1046]\r\nsdxOK=Confirmar\r\n", 0, "Confirmar"},  // fewer languages: the last one
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // The file is written in binary mode so the "\r\n" line ends reach it as they are.
    std::ofstream(path, std::ios::binary) << c.text;
    TDataModule_Library dm;
    EXPECT_FALSE(dm.cxLocalizer.Active);  // no file beside the test program
    dm.LoadTranslations(path.string());
    EXPECT_TRUE(dm.cxLocalizer.Active);
    EXPECT_EQ(c.index, dm.cxLocalizer.LanguageIndex);
    EXPECT_EQ(c.translated, dm.cxLocalizer.Translate("sdxOK"));
    EXPECT_EQ("sdxOutro", dm.cxLocalizer.Translate("sdxOutro"));
  }
  std::filesystem::remove(path);
}

}  // namespace
