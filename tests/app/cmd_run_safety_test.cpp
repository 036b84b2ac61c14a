// kemto-bank run and sql against what goes wrong in real use: a run killed while it writes, other
// processes on the same database, questions that unattended answers cannot settle, a folder
// without (part of) its database, a damaged file, a settings file that is no INI file, and
// statements that would write through `sql`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "support/kemto_bank_bin.h"

namespace {

namespace fs = std::filesystem;
using kb::testing::KemtoBankProcess;
using kb::testing::ProgramOutcome;
using kb::testing::RunKemtoBankIn;

const char* const kGerador = "ex_gera_pagamento_eletronico_itau";
const char* const kEmUso = "O banco de dados está em uso por outra execução.";

// A demo database in work/erp, its account's remittance folder work/remessa, run from work.
class CmdRunSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kb::testing::HaveKemtoBankBin()) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
    work_ = fs::temp_directory_path() / ("kb_safety_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_ / "remessa");
    kb::db::Connection::CreateFolder((work_ / "erp").string(), true);
  }
  void TearDown() override { fs::remove_all(work_); }

  ProgramOutcome Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return RunKemtoBankIn(args, work_.string(), env);
  }
  // A value of the database, read as the test's own connection reads it.
  std::string Value(const std::string& sql) {
    auto c = kb::db::Connection::OpenFolder((work_ / "erp").string());
    kb::db::Database d;
    d.AttachHandle(c.get());
    kb::db::Query q(&d);
    q.SQL.Add(sql);
    q.Open();
    return q.Fields(0).AsString();
  }
  void Exec(const std::string& sqlite_sql) {
    auto c = kb::db::Connection::OpenFolder((work_ / "erp").string());
    c->ExecScript(sqlite_sql);
  }
  std::string Situacao() {
    return Value("select situacao from kemto_fin.pagamento_eletronico where sequencial_pagamento = 1");
  }
  std::string Contador() {
    return Value("select sequencial_paga_eletronico from kemto_fin.parametro_pagamento_eletronico "
                 "where sequencial_conta_corrente = 1");
  }
  // The names in the remittance folder, the hidden ones apart.
  std::vector<std::string> Files(bool hidden = false) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_ / "remessa")) {
      const std::string name = e.path().filename().string();
      if ((name[0] == '.') == hidden) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Today's first remittance name, as the run names it.
  static std::string TodaysName() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "PG%02d%02d00.REM", tm.tm_mday, tm.tm_mon + 1);
    return buf;
  }
  // The two commands that open a database folder.
  static std::vector<std::vector<std::string>> OpeningCommands() {
    return {{"run", kGerador, "erp", "--pagamento", "1"}, {"sql", "erp", "select 1 from dual"}};
  }

  fs::path work_;
};

TEST_F(CmdRunSafetyTest, RunKilledWhileWritingLeavesNoFileUnderItsNameAndThePaymentOpen) {
  const ProgramOutcome killed =
      Run({"run", kGerador, "erp", "--pagamento", "1"}, {"KB_FAULT_KILL_AFTER_BYTES=3000"});
  ASSERT_EQ(SIGKILL, killed.signal) << killed.out;
  EXPECT_TRUE(Files().empty());  // nothing the bank could receive
  const std::vector<std::string> partial = Files(/*hidden=*/true);
  ASSERT_EQ(1u, partial.size());  // the run was stopped with its file half written
  EXPECT_EQ(3000u, fs::file_size(work_ / "remessa" / partial[0]));
  EXPECT_EQ("A", Situacao());
  EXPECT_EQ("0", Contador());
  // The rerun is not stopped by a file of the same name.
  const ProgramOutcome rerun = Run({"run", kGerador, "erp", "--pagamento", "1"});
  EXPECT_EQ(0, rerun.status) << rerun.out;
  EXPECT_EQ(std::vector<std::string>{TodaysName()}, Files());
  EXPECT_EQ("E", Situacao());
  EXPECT_EQ("1", Contador());
}

TEST_F(CmdRunSafetyTest, WritersCompleteOrFailBeforeWritingWhileReadersRead) {
  // Two runs of the generator and readers of every kind at once, three times. Each writer either
  // completes (its file, the payment sent, the counter moved on) or stops before any file, with
  // the reason; readers wait for the writers and never fail.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL; "
         "UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO = 0");
    for (const auto& e : fs::directory_iterator(work_ / "remessa")) fs::remove(e.path());
    std::vector<std::unique_ptr<KemtoBankProcess>> writers, readers;
    for (int i = 0; i < 2; ++i) {
      readers.push_back(std::make_unique<KemtoBankProcess>(
          std::vector<std::string>{"sql", "erp", "select count(*) from kemto_fin.item_pagamento_eletronico i, "
                                                 "kemto_fin.pagamento_eletronico p where i.sequencial_pagamento = "
                                                 "p.sequencial_pagamento"},
          work_.string()));
      writers.push_back(std::make_unique<KemtoBankProcess>(
          std::vector<std::string>{"run", kGerador, "erp", "--pagamento", "1", "--no"}, work_.string()));
      readers.push_back(std::make_unique<KemtoBankProcess>(
          std::vector<std::string>{"run", "ex_processar_retorno_itau", "erp", "--arquivo",
                                   KB_SOURCE_DIR "/data/demo/itau_retorno.ret"},
          work_.string()));
    }
    int sent = 0;
    for (auto& w : writers) {
      const ProgramOutcome o = w->Wait();
      if (o.status == 0) {
        ++sent;
        EXPECT_NE(std::string::npos, o.out.find(" gerado !")) << o.out;
      } else {
        EXPECT_EQ(1, o.status) << o.out;
        EXPECT_NE(std::string::npos, o.out.find(kEmUso)) << o.out;
        EXPECT_EQ(std::string::npos, o.out.find(" gerado !")) << o.out;
      }
    }
    for (auto& r : readers) {
      const ProgramOutcome o = r->Wait();
      EXPECT_EQ(0, o.status) << o.out;
    }
    EXPECT_LE(1, sent);
    EXPECT_EQ(static_cast<size_t>(sent), Files().size());
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    EXPECT_EQ(std::to_string(sent), Contador());
    EXPECT_EQ("E", Situacao());
  }
}

TEST_F(CmdRunSafetyTest, AnswerThatDoesNotSettleTheExistingFileQuestionCancelsTheRun) {
  { std::ofstream(work_ / "remessa" / TodaysName()) << "de ontem"; }
  { std::ofstream(work_ / "remessa" / "OUTRO.REM") << "outro"; }
  for (const char* answer : {"--yes", "--no", ""}) {
    SCOPED_TRACE(answer);
    std::vector<std::string> args{"run", kGerador, "erp", "--pagamento", "1", "--arquivo", "remessa/outro.rem"};
    if (*answer) args.push_back(answer);
    KemtoBankProcess p(args, work_.string());
    const ProgramOutcome o = p.Wait(60);
    EXPECT_EQ(1, o.status) << o.out.substr(0, 2000);
    // The preset name answers once; asked again, the run is cancelled (unattended) or the
    // terminal is asked, which has nothing more to say.
    EXPECT_LT(o.out.size(), 4000u);
    EXPECT_NE(std::string::npos, o.out.find(*answer ? "Open file: cancelled" : "empty to cancel?")) << o.out;
    EXPECT_NE(std::string::npos, o.out.find(std::string(kGerador) + ": stopped")) << o.out;
    EXPECT_EQ((std::vector<std::string>{"OUTRO.REM", TodaysName()}), Files());
    EXPECT_EQ("A", Situacao());
  }
}

TEST_F(CmdRunSafetyTest, FolderWithoutItsDatabaseIsRefusedAndNothingIsCreated) {
  const ProgramOutcome none = Run({"run", kGerador, "nodb", "--pagamento", "1"});
  EXPECT_EQ(1, none.status);
  EXPECT_NE(std::string::npos, none.out.find("nodb holds no database (see 'kemto-bank db init')")) << none.out;
  EXPECT_FALSE(fs::exists(work_ / "nodb"));

  fs::remove(work_ / "erp" / "KEMTO_FIN.db");
  for (const std::vector<std::string>& args : OpeningCommands()) {
    SCOPED_TRACE(args[0]);
    const ProgramOutcome o = Run(args);
    EXPECT_EQ(1, o.status);
    EXPECT_NE(std::string::npos, o.out.find("erp holds no complete database: erp/KEMTO_FIN.db is missing")) << o.out;
    EXPECT_FALSE(fs::exists(work_ / "erp" / "KEMTO_FIN.db"));
  }
}

TEST_F(CmdRunSafetyTest, DamagedSchemaFileIsNamed) {
  struct Damage {
    std::string bytes;
    const char* said;
  };
  for (const Damage& d : {Damage{std::string(8192, '#'), "file is not a database"},
                          Damage{"", "the file is empty (0 bytes)"}}) {
    std::ofstream(work_ / "erp" / "KEMTO_FIN.db", std::ios::binary | std::ios::trunc) << d.bytes;
    for (const std::vector<std::string>& args : OpeningCommands()) {
      SCOPED_TRACE(args[0] + ": " + d.said);
      const ProgramOutcome o = Run(args);
      EXPECT_EQ(1, o.status);
      EXPECT_NE(std::string::npos, o.out.find(std::string("Cannot open database erp/KEMTO_FIN.db: ") + d.said))
          << o.out;
      EXPECT_EQ(std::string::npos, o.out.find("main.db")) << o.out;
      EXPECT_EQ(std::string::npos, o.out.find("no such table")) << o.out;
    }
  }
}

TEST_F(CmdRunSafetyTest, SettingsFileNamedByTheEnvironmentMustBeAnIniFile) {
  { std::ofstream(work_ / "binario.ini", std::ios::binary) << std::string("\x7F" "ELF\x01\x01\x01\0\0", 9); }
  fs::create_directories(work_ / "pasta.ini");
  struct Case {
    const char* file;
    const char* said;
  };
  for (const Case& c : {Case{"nao_existe.ini", "cannot be opened"}, Case{"pasta.ini", "is not a file"},
                        Case{"binario.ini", "is not an INI file: line 1"}}) {
    SCOPED_TRACE(c.file);
    const std::string path = (work_ / c.file).string();
    const ProgramOutcome o = Run({"sql", "erp", "select 1 from dual"}, {"KEMTO_BANK_CONFIG=" + path});
    EXPECT_EQ(1, o.status) << o.out;
    EXPECT_NE(std::string::npos,
              o.out.find("Settings file \"" + path + "\" (named by KEMTO_BANK_CONFIG) " + c.said))
        << o.out;
  }
}

TEST_F(CmdRunSafetyTest, SqlOpensTheDatabaseReadOnly) {
  const std::string before = Value("select count(*) || '/' || max(razao_social) from kemto_fis.empresa");
  for (const char* sql : {"with x as (select 1 a from dual) update kemto_fis.empresa set razao_social = 'X'",
                          "with x as (select 1 a from dual) delete from kemto_fis.empresa",
                          "with x as (select 1 a from dual) insert into kemto_fis.empresa (codigo_empresa) "
                          "select 9 from x"}) {
    SCOPED_TRACE(sql);
    const ProgramOutcome o = Run({"sql", "erp", sql});
    EXPECT_EQ(1, o.status) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("readonly")) << o.out;
  }
  EXPECT_EQ(before, Value("select count(*) || '/' || max(razao_social) from kemto_fis.empresa"));
}

TEST_F(CmdRunSafetyTest, SqlAfterAKilledRunRollsBackItsJournal) {
  // A writer killed in its transaction, its changed pages already in the files.
  const pid_t child = ::fork();
  ASSERT_LE(0, child);
  if (child == 0) {
    auto c = kb::db::Connection::OpenFolder((work_ / "erp").string());
    c->ExecScript("PRAGMA KEMTO_FIN.cache_size = 1");
    c->StartTransaction();
    c->ExecScript("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'X'; "
                  "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 0");
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(fs::exists(work_ / "erp" / "KEMTO_FIN.db-journal"));
  const ProgramOutcome o = Run({"sql", "erp", "select count(*) from kemto_fin.pagamento_eletronico where situacao = 'X'"});
  EXPECT_EQ(0, o.status) << o.out;
  EXPECT_EQ("COUNT(*)\n0\n", o.out);
  EXPECT_FALSE(fs::exists(work_ / "erp" / "KEMTO_FIN.db-journal"));
}

TEST_F(CmdRunSafetyTest, HelpSaysWhatArquivoDoesForAGenerator) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"run"}}) {
    const ProgramOutcome o = Run(args);
    EXPECT_NE(std::string::npos, o.out.find("--arquivo")) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("upper-cased")) << o.out;
  }
}

}  // namespace
