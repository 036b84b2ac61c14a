// kemto-bank run and sql against what goes wrong in real use: a run killed while it writes, other
// processes on the same database, questions that unattended answers cannot settle, a folder
// without (part of) its database, a damaged file, a settings file that is no INI file, and
// statements that would write through `sql`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/remessa_pendente.h"
#include "platform/db/db.h"
#include "support/kemto_bank_bin.h"

namespace {

namespace fs = std::filesystem;
using kb::testing::KemtoBankProcess;
using kb::testing::ProgramOutcome;
using kb::testing::RunKemtoBankIn;

const char* const kGerador = "ex_gera_pagamento_eletronico_itau";
const char* const kEmUso = "O banco de dados está em uso por outra execução.";
const char* const kInteiro = "o arquivo inteiro\r\n";
const char* const kResumo = "c17d413b37114d76cbf2943f562d45eaf08d76b96550a086975b2a0b7107f488";  // its SHA-256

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
  fs::path Named() const { return work_ / "remessa" / TodaysName(); }
  fs::path Hidden() const { return work_ / "remessa" / ("." + TodaysName() + ".remessa-a1b2c3"); }
  // The origin that the marks of the database `db` carry.
  std::string Origin(const std::string& db) {
    auto c = kb::db::Connection::OpenFolder((work_ / db).string());
    kb::db::Database d;
    d.AttachHandle(c.get());
    const std::string origin = kb::frame::MarkOrigin(d);
    d.DetachHandle();
    return origin;
  }
  // What a run of payment 1 of the database `db` leaves while it writes: its mark and the whole
  // file under its hidden name.
  void RunWrites(const std::string& db) {
    { std::ofstream(Hidden(), std::ios::binary) << kInteiro; }
    auto c = kb::db::Connection::OpenFolder((work_ / db).string());
    c->ExecScript("INSERT INTO KEMTO_FIN.KB_REMESSA_OCULTO (MARCA, ORIGEM) VALUES ('a1b2c3', '" + Origin(db) + "')");
  }
  // Then its commit: the payment recorded as sent and the file's record.
  void RunCommits(const std::string& db) {
    const std::string nome = TodaysName().substr(0, 8);
    auto c = kb::db::Connection::OpenFolder((work_ / db).string());
    c->ExecScript("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = '" + nome +
                  "' WHERE SEQUENCIAL_PAGAMENTO = 1; "
                  "UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO = 1 "
                  "WHERE SEQUENCIAL_CONTA_CORRENTE = 1; "
                  "INSERT INTO KEMTO_FIN.KB_REMESSA_PENDENTE (ARQUIVO_TEMPORARIO, ARQUIVO, "
                  "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO_ANTERIOR, "
                  "TAMANHO, RESUMO_SHA256) VALUES ('" + Hidden().string() + "', '" + Named().string() +
                  "', 1, 1, '" + nome + "', 'A', " + std::to_string(std::string(kInteiro).size()) + ", '" +
                  kResumo + "')");
  }
  // What a run of payment 1 of the database `db` killed between its commit and the naming of
  // its file leaves: the payment recorded as sent, the file's record and mark, and the whole
  // file under its hidden name.
  void StoppedAfterItsCommit(const std::string& db) {
    RunWrites(db);
    RunCommits(db);
  }
  // The two commands that open a database folder.
  static std::vector<std::vector<std::string>> OpeningCommands() {
    return {{"run", kGerador, "erp", "--pagamento", "1"}, {"sql", "erp", "select 1 from dual"}};
  }

  fs::path work_;
};

TEST_F(CmdRunSafetyTest, RunStoppedAfterItsCommitIsFinishedByTheNextCommand) {
  // What a run killed between its commit and the naming of its file leaves: the payment recorded
  // as sent, its whole file under the hidden name its record gives. Any command that opens the
  // database names the file before it does anything else.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sql", "erp", "select 1 from dual"},
        std::vector<std::string>{"run", "ex_processar_retorno_itau", "erp", "--arquivo",
                                 KB_SOURCE_DIR "/data/demo/itau_retorno.ret"}}) {
    SCOPED_TRACE(args[0]);
    for (const auto& e : fs::directory_iterator(work_ / "remessa")) fs::remove(e.path());
    StoppedAfterItsCommit("erp");
    const ProgramOutcome o = Run(args);
    EXPECT_EQ(0, o.status) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("Arquivo " + Named().string() + " do pagamento 1 gerado !")) << o.out;
    EXPECT_EQ(std::vector<std::string>{TodaysName()}, Files());
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    std::ifstream in(Named(), std::ios::binary);
    EXPECT_EQ(kInteiro, std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
    EXPECT_EQ("E", Situacao());
  }
}

TEST_F(CmdRunSafetyTest, FolderAwayAtTheNextCommandLeavesThePaymentWaitingForItsFile) {
  // The remittance folder is away (renamed, a share not mounted) when the next command opens the
  // database: the record stays, the payment stays sent, and the command says which file waits
  // in which folder. The command after, with the folder back, gives the file its name.
  StoppedAfterItsCommit("erp");
  fs::rename(work_ / "remessa", work_ / "remessa.fora");
  const ProgramOutcome away = Run({"sql", "erp", "select 1 from dual"});
  EXPECT_EQ(0, away.status) << away.out;
  EXPECT_NE(std::string::npos,
            away.out.find("kemto-bank: O pagamento 1 está registrado como enviado e aguarda o seu arquivo " +
                          Named().string() + ", gravado inteiro com o nome oculto " + Hidden().filename().string() +
                          " na pasta " + (work_ / "remessa").string() +
                          ": a pasta ou o arquivo não pôde ser acessado agora (No such file or directory). O "
                          "próximo comando que abrir o banco de dados com acesso à pasta dá ao arquivo o seu nome."))
      << away.out;
  EXPECT_EQ("1", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
  EXPECT_EQ("E", Situacao());
  // The generator is told too, once (at the hand-over of the connection, not again when the
  // generator starts), and refuses the payment, which is sent.
  const ProgramOutcome refused = Run({"run", kGerador, "erp", "--pagamento", "1", "--yes"});
  EXPECT_EQ(1, refused.status) << refused.out;
  const std::string warning = "Warning: O pagamento 1 está registrado como enviado e aguarda";
  const size_t told = refused.out.find(warning);
  EXPECT_NE(std::string::npos, told) << refused.out;
  EXPECT_EQ(std::string::npos, refused.out.find(warning, told + 1)) << refused.out;
  fs::rename(work_ / "remessa.fora", work_ / "remessa");
  const ProgramOutcome back = Run({"run", "ex_processar_retorno_itau", "erp", "--arquivo",
                                   KB_SOURCE_DIR "/data/demo/itau_retorno.ret"});
  EXPECT_EQ(0, back.status) << back.out;
  EXPECT_NE(std::string::npos,
            back.out.find("Information: Arquivo " + Named().string() + " do pagamento 1 gerado !"))
      << back.out;
  EXPECT_EQ(std::vector<std::string>{TodaysName()}, Files());
  EXPECT_TRUE(Files(/*hidden=*/true).empty());
  EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
}

TEST_F(CmdRunSafetyTest, FileThatIsNotTheRunsOwnNeverEndsThePaymentsWait) {
  // After the run's commit its hidden file was cut from outside, or it is away while another
  // database's file of the same name and size (the same item count) took the name: neither is
  // this payment's file. The record stays, the payment stays sent, and the command says which
  // file waits; nothing is named.
  struct Case {
    const char* name;
    const char* hidden;  // what stands under the hidden name (null: nothing)
    const char* named;   // under the name
    std::string told;
  };
  const std::string head = "kemto-bank: O pagamento 1 está registrado como enviado e aguarda o seu arquivo " +
                           Named().string();
  const std::string confira =
      ": confira se o banco recebeu o arquivo; se não o recebeu, volte o pagamento a não enviado e gere o "
      "arquivo de novo.";
  const Case kCases[] = {
      {"hidden file cut", "o arquivo", nullptr,
       head + ", mas o arquivo gravado com o nome oculto " + Hidden().filename().string() + " na pasta " +
           (work_ / "remessa").string() +
           " está danificado ou incompleto (tem 9 bytes, e a execução gravou 19) e não recebe o nome" + confira},
      {"another database's file of the same size under the name", nullptr, "O ARQUIVO INTEIRO\r\n",
       head + ", gravado com o nome oculto " + Hidden().filename().string() + ", que não está na pasta " +
           (work_ / "remessa").string() + ": o arquivo que está com o nome " + TodaysName() +
           " não confere com o que a execução gravou (o seu conteúdo não é o que a execução gravou)" + confira},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(work_ / "remessa")) fs::remove(e.path());
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE; DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO");
    StoppedAfterItsCommit("erp");
    if (c.hidden) {
      std::ofstream(Hidden(), std::ios::binary) << c.hidden;
    } else {
      fs::remove(Hidden());
    }
    if (c.named) std::ofstream(Named(), std::ios::binary) << c.named;
    for (int command = 0; command < 2; ++command) {
      const ProgramOutcome o = Run({"sql", "erp", "select 1 from dual"});
      EXPECT_EQ(0, o.status) << o.out;
      EXPECT_NE(std::string::npos, o.out.find(c.told)) << o.out;
      EXPECT_EQ(std::string::npos, o.out.find("gerado !")) << o.out;
    }
    EXPECT_EQ("1", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
    EXPECT_EQ("E", Situacao());
    EXPECT_EQ(c.named ? std::vector<std::string>{TodaysName()} : std::vector<std::string>{}, Files());
    EXPECT_EQ(c.hidden ? std::vector<std::string>{Hidden().filename().string()} : std::vector<std::string>{},
              Files(/*hidden=*/true));
  }
}

TEST_F(CmdRunSafetyTest, FileOfARunStoppedBeforeItsCommitIsRemovedByTheNextCommand) {
  // A run killed while it wrote left its hidden file and the payment unsent: nothing the bank
  // could receive. The next command that opens the database removes it (another program's
  // hidden file stays); a run is not stopped by it.
  const fs::path left = work_ / "remessa" / ("." + TodaysName() + ".remessa-x9y8z7");
  const fs::path other = work_ / "remessa" / ("." + TodaysName() + ".parcial-x9y8z7");
  { std::ofstream(other, std::ios::binary) << "de outro programa"; }
  for (const std::vector<std::string>& args : OpeningCommands()) {
    SCOPED_TRACE(args[0]);
    { std::ofstream(left, std::ios::binary) << std::string(3000, '0'); }
    Exec("INSERT INTO KEMTO_FIN.KB_REMESSA_OCULTO (MARCA) VALUES ('x9y8z7')");
    EXPECT_EQ(0, Run(args).status);
    EXPECT_EQ(std::vector<std::string>{other.filename().string()}, Files(/*hidden=*/true));
    EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_oculto"));
  }
  fs::remove(other);
  { std::ofstream(left, std::ios::binary) << std::string(3000, '0'); }
  Exec("INSERT INTO KEMTO_FIN.KB_REMESSA_OCULTO (MARCA) VALUES ('x9y8z7'); "
       "UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL; "
       "UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO = 0");
  for (const auto& e : fs::directory_iterator(work_ / "remessa"))
    if (e.path().filename().string()[0] != '.') fs::remove(e.path());
  const ProgramOutcome rerun = Run({"run", kGerador, "erp", "--pagamento", "1"});
  EXPECT_EQ(0, rerun.status) << rerun.out;
  EXPECT_EQ(std::vector<std::string>{TodaysName()}, Files());
  EXPECT_TRUE(Files(/*hidden=*/true).empty());
  EXPECT_EQ("E", Situacao());
  EXPECT_EQ("1", Contador());
  EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_oculto"));
}

TEST_F(CmdRunSafetyTest, AnotherDatabaseWhoseAccountsNameTheSameFolderLeavesThisOnesFiles) {
  // Both demo databases name the folder "remessa" where they run. The first one's run stopped
  // after its commit (its whole file under the hidden name) and another stopped before it
  // (its part written): opening the other database, by any command, removes and names
  // neither; opening the first finishes both.
  kb::db::Connection::CreateFolder((work_ / "outro").string(), true);
  StoppedAfterItsCommit("erp");
  const fs::path left = work_ / "remessa" / ("." + TodaysName() + ".remessa-x9y8z7");
  { std::ofstream(left, std::ios::binary) << std::string(3000, '0'); }
  Exec("INSERT INTO KEMTO_FIN.KB_REMESSA_OCULTO (MARCA) VALUES ('x9y8z7')");
  const std::vector<std::string> hidden = Files(/*hidden=*/true);
  ASSERT_EQ(2u, hidden.size());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sql", "outro", "select 1 from dual"},
        std::vector<std::string>{"run", "ex_processar_retorno_itau", "outro", "--arquivo",
                                 KB_SOURCE_DIR "/data/demo/itau_retorno.ret"}}) {
    SCOPED_TRACE(args[0]);
    const ProgramOutcome o = Run(args);
    EXPECT_EQ(0, o.status) << o.out;
    EXPECT_EQ(std::string::npos, o.out.find("gerado")) << o.out;
    EXPECT_EQ(hidden, Files(/*hidden=*/true));
    EXPECT_TRUE(Files().empty());
  }
  const ProgramOutcome mine = Run({"sql", "erp", "select 1 from dual"});
  EXPECT_EQ(0, mine.status) << mine.out;
  EXPECT_NE(std::string::npos, mine.out.find("Arquivo " + Named().string() + " do pagamento 1 gerado !")) << mine.out;
  EXPECT_EQ(std::vector<std::string>{TodaysName()}, Files());
  EXPECT_TRUE(Files(/*hidden=*/true).empty());
  EXPECT_EQ("E", Situacao());
}

TEST_F(CmdRunSafetyTest, ClerksCopyOfTheWaitingFileUnderItsNameIsTheRunsOwn) {
  // A run killed between its commit and the naming of its file; the clerk copies the hidden file
  // to its name, byte for byte, in its folder or in another account's. The next command takes it
  // for the run's own file: the hidden one goes without being named (never two files of one
  // payment for the bank), the payment stays sent, and the generator refuses to send it again.
  const fs::path other = work_ / "remessa2";
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "in another account's folder" : "in its folder");
    for (const auto& e : fs::directory_iterator(work_ / "remessa")) fs::remove(e.path());
    fs::remove_all(other);
    fs::create_directories(other);
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO; UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
         "SET DIRETORIO_ARQUIVO_REMESSA = '" + other.string() + "' WHERE SEQUENCIAL_CONTA_CORRENTE = 16");
    StoppedAfterItsCommit("erp");
    const fs::path copy = elsewhere ? other / TodaysName() : Named();
    fs::copy_file(Hidden(), copy);
    const ProgramOutcome o = Run({"sql", "erp", "select 1 from dual"});
    EXPECT_EQ(0, o.status) << o.out;
    EXPECT_NE(std::string::npos,
              o.out.find(elsewhere ? "kemto-bank: O arquivo " + copy.string() +
                                         " do pagamento 1 já está com o seu nome, inteiro, na pasta " +
                                         other.string() +
                                         " (o arquivo com esse nome é o que a execução gravou): o pagamento "
                                         "continua enviado e o arquivo oculto " + Hidden().filename().string() +
                                         " da pasta " + (work_ / "remessa").string() +
                                         " foi removido, sem receber o nome."
                                   : "kemto-bank: O arquivo " + copy.string() +
                                         " do pagamento 1 já está com o seu nome, inteiro (o arquivo com esse nome "
                                         "é o que a execução gravou): o pagamento continua enviado e o arquivo "
                                         "oculto " + Hidden().filename().string() + " foi removido."))
        << o.out;
    EXPECT_EQ(elsewhere ? std::vector<std::string>{} : std::vector<std::string>{TodaysName()}, Files());
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
    EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_oculto"));
    EXPECT_EQ("E", Situacao());
    EXPECT_EQ("1", Contador());
    const ProgramOutcome again = Run({"run", kGerador, "erp", "--pagamento", "1", "--yes"});
    EXPECT_EQ(1, again.status) << again.out;
    EXPECT_NE(std::string::npos, again.out.find("O pagamento 1 já foi enviado")) << again.out;
    EXPECT_EQ(elsewhere ? std::vector<std::string>{} : std::vector<std::string>{TodaysName()}, Files());
  }
}

TEST_F(CmdRunSafetyTest, CopyOfTheDatabaseFolderLeavesTheOriginalsFile) {
  // The database folder is copied (a backup, a test copy) while a run writes its file: the copy
  // holds the run's mark, not its record. The run is then killed between its commit and the
  // naming. Whichever database a command opens first, the copy never removes the file, and the
  // original's command gives it its name.
  for (const bool copy_first : {true, false}) {
    SCOPED_TRACE(copy_first ? "the copy first" : "the original first");
    for (const auto& e : fs::directory_iterator(work_ / "remessa")) fs::remove(e.path());
    fs::remove_all(work_ / "copia");
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE; DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO; "
         "UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL");
    RunWrites("erp");
    fs::copy(work_ / "erp", work_ / "copia", fs::copy_options::recursive);
    RunCommits("erp");
    std::vector<std::string> order{"copia", "erp"};
    if (!copy_first) std::swap(order[0], order[1]);
    for (const std::string& db : order) {
      const ProgramOutcome o = Run({"sql", db, "select 1 from dual"});
      EXPECT_EQ(0, o.status) << o.out;
      if (db == "copia") {
        EXPECT_EQ(std::string::npos, o.out.find("kemto-bank:")) << o.out;
        EXPECT_EQ(copy_first ? std::vector<std::string>{} : std::vector<std::string>{TodaysName()}, Files());
        EXPECT_EQ(copy_first ? std::vector<std::string>{Hidden().filename().string()} : std::vector<std::string>{},
                  Files(/*hidden=*/true));
      } else {
        EXPECT_NE(std::string::npos, o.out.find("Arquivo " + Named().string() + " do pagamento 1 gerado !")) << o.out;
      }
    }
    EXPECT_EQ(std::vector<std::string>{TodaysName()}, Files());
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    std::ifstream in(Named(), std::ios::binary);
    EXPECT_EQ(kInteiro, std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ("E", Situacao());
    EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
  }
}

TEST_F(CmdRunSafetyTest, DatabaseMovedToAnotherDiskLeavesItsWaitingFileToTheClerk) {
  // A run killed between its commit and the naming; then the database folder is moved to another
  // disk (its files made anew, as any copy is). The moved database cannot tell itself from a copy:
  // it never names nor removes the hidden file, and says at every command that the payment is
  // recorded as sent in it. The clerk sends the payment again: the record then waits for nothing
  // and goes, said once; the hidden file, never the bank's, is left to the clerk.
  StoppedAfterItsCommit("erp");
  fs::copy(work_ / "erp", work_ / "outro_disco", fs::copy_options::recursive);
  fs::remove_all(work_ / "erp");
  fs::rename(work_ / "outro_disco", work_ / "erp");
  const std::string registro = "O registro de arquivo pendente " + Hidden().string() + " (pagamento 1, arquivo " +
                               Named().string() + ") ";
  for (int command = 0; command < 2; ++command) {
    const ProgramOutcome o = Run({"sql", "erp", "select 1 from dual"});
    EXPECT_EQ(0, o.status) << o.out;
    EXPECT_NE(std::string::npos, o.out.find(registro + "não é seguido: a marca a1b2c3")) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("o pagamento 1 está registrado como enviado nesse arquivo")) << o.out;
  }
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(std::vector<std::string>{Hidden().filename().string()}, Files(/*hidden=*/true));
  EXPECT_EQ("E", Situacao());
  const ProgramOutcome again = Run({"run", kGerador, "erp", "--pagamento", "1", "--reenviar", "--yes"});
  EXPECT_EQ(0, again.status) << again.out;
  const std::string segundo = TodaysName().substr(0, 6) + "01.REM";
  EXPECT_EQ(std::vector<std::string>{segundo}, Files());
  const ProgramOutcome after = Run({"sql", "erp", "select 1 from dual"});
  EXPECT_NE(std::string::npos, after.out.find(registro + "foi apagado: a marca a1b2c3")) << after.out;
  EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
  const ProgramOutcome last = Run({"sql", "erp", "select 1 from dual"});
  EXPECT_EQ(std::string::npos, last.out.find("kemto-bank:")) << last.out;
  EXPECT_EQ(std::vector<std::string>{Hidden().filename().string()}, Files(/*hidden=*/true));
  EXPECT_EQ(std::vector<std::string>{segundo}, Files());
}

TEST_F(CmdRunSafetyTest, FolderMountedAtANewPathKeepsTheFileWhichTakesItsNameThere) {
  // After a run killed between its commit and the naming, the remittance folder is mounted at a
  // new path and the account's parameter changed: the file is kept, its record follows it, and
  // it takes its name there.
  StoppedAfterItsCommit("erp");
  fs::rename(work_ / "remessa", work_ / "remessa_nova");
  Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = 'remessa_nova'");
  const ProgramOutcome o = Run({"run", "ex_processar_retorno_itau", "erp", "--arquivo",
                                KB_SOURCE_DIR "/data/demo/itau_retorno.ret"});
  EXPECT_EQ(0, o.status) << o.out;
  const fs::path named = work_ / "remessa_nova" / TodaysName();
  EXPECT_NE(std::string::npos, o.out.find("Information: Arquivo " + named.string() + " do pagamento 1 gerado !"))
      << o.out;
  EXPECT_EQ(std::string::npos, o.out.find("aguarda")) << o.out;
  std::ifstream in(named, std::ios::binary);
  EXPECT_EQ(kInteiro, std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_FALSE(fs::exists(work_ / "remessa_nova" / Hidden().filename()));
  EXPECT_EQ("0", Value("select count(*) from kemto_fin.kb_remessa_pendente"));
  EXPECT_EQ("E", Situacao());
}

TEST_F(CmdRunSafetyTest, RowThatNamesAnyFileNeverRemovesOrMovesIt) {
  // A row of the pending sends that names any file (a key of the clerk's), with a payment that
  // does not hold it, or without size and content with a payment that holds the name: neither the
  // command that reads nor a return reader removes or renames the file; both say so.
  fs::create_directories(work_ / "chaves");
  const fs::path key = work_ / "chaves" / "x";
  const std::string nome = TodaysName().substr(0, 8);
  struct Case {
    const char* name;
    bool holds;  // the payment recorded as sent in the row's file
    const char* tamanho;
  };
  for (const Case& c : {Case{"the payment not holding it", false, "19"},
                        Case{"no size, the payment holding the name", true, "NULL"}}) {
    SCOPED_TRACE(c.name);
    { std::ofstream(key, std::ios::binary) << "chave"; }
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE; UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET " +
         (c.holds ? "SITUACAO = 'E', NOME_ARQUIVO = '" + nome + "'" : std::string("SITUACAO = 'A', NOME_ARQUIVO = NULL")) +
         " WHERE SEQUENCIAL_PAGAMENTO = 1; "
         "INSERT INTO KEMTO_FIN.KB_REMESSA_PENDENTE (ARQUIVO_TEMPORARIO, ARQUIVO, SEQUENCIAL_PAGAMENTO, "
         "NOME_ARQUIVO, TAMANHO) VALUES ('" + key.string() + "', '" + Named().string() + "', 1, '" + nome + "', " +
         c.tamanho + ")");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sql", "erp", "select 1 from dual"},
          std::vector<std::string>{"run", "ex_processar_retorno_itau", "erp", "--arquivo",
                                   KB_SOURCE_DIR "/data/demo/itau_retorno.ret"}}) {
      const ProgramOutcome o = Run(args);
      EXPECT_EQ(0, o.status) << o.out;
      EXPECT_NE(std::string::npos, o.out.find("O registro de arquivo pendente " + key.string() +
                                              " (pagamento 1, arquivo " + Named().string() + ") não é seguido"))
          << o.out;
      EXPECT_EQ(std::string::npos, o.out.find("removido da pasta")) << o.out;
      std::ifstream in(key, std::ios::binary);
      EXPECT_EQ("chave", std::string(std::istreambuf_iterator<char>(in), {}));
      EXPECT_TRUE(Files().empty());
    }
  }
}

TEST_F(CmdRunSafetyTest, SentPaymentIsSentAgainOnlyWhenAsked) {
  const ProgramOutcome first = Run({"run", kGerador, "erp", "--pagamento", "1"});
  ASSERT_EQ(0, first.status) << first.out;
  const std::string nome = TodaysName().substr(0, 8);
  const ProgramOutcome again = Run({"run", kGerador, "erp", "--pagamento", "1", "--yes"});
  EXPECT_EQ(1, again.status) << again.out;
  EXPECT_NE(std::string::npos, again.out.find("O pagamento 1 já foi enviado (arquivo " + nome +
                                              ")! Para gerar o arquivo de novo, informe --reenviar."))
      << again.out;
  EXPECT_EQ(std::string::npos, again.out.find(" gerado !")) << again.out;
  EXPECT_EQ(std::vector<std::string>{TodaysName()}, Files());
  EXPECT_EQ("1", Contador());
  // Asked: the payment goes in a file of its own, under the next remittance number of its date.
  const ProgramOutcome asked = Run({"run", kGerador, "erp", "--pagamento", "1", "--reenviar"});
  EXPECT_EQ(0, asked.status) << asked.out;
  EXPECT_EQ(2u, Files().size());
  EXPECT_EQ("2", Contador());
  EXPECT_EQ("E", Situacao());
}

TEST_F(CmdRunSafetyTest, GeneratorOfAnotherBankIsRefusedBeforeAnyFile) {
  struct Case {
    const char* generator;
    const char* pagamento;
    const char* said;
  };
  const Case kCases[] = {
      // Payment 33 is at Santander, payment 17 at Sicredi, payment 16 at Bradesco.
      {"ex_gera_pagamento_eletronico_hsbc", "33",
       "Este arquivo de remessa é do banco 399 e a conta corrente do pagamento é do banco 033!"},
      {"ex_gera_pagamento_eletronico_real", "17",
       "Este arquivo de remessa é do banco 356 e a conta corrente do pagamento é do banco 748!"},
      {"ex_gera_pagamento_eletronico_cnab240", "16",
       "O cadastro do banco 237 da conta corrente do pagamento não indica este arquivo de remessa "
       "(ex_gera_pagamento_eletronico_cnab240)!"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.generator);
    const ProgramOutcome o = Run({"run", c.generator, "erp", "--pagamento", c.pagamento, "--yes"});
    EXPECT_EQ(1, o.status) << o.out;
    EXPECT_NE(std::string::npos, o.out.find(std::string("Error: ") + c.said)) << o.out;
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    EXPECT_EQ("A", Value(std::string("select situacao from kemto_fin.pagamento_eletronico where "
                                     "sequencial_pagamento = ") + c.pagamento));
  }
}

TEST_F(CmdRunSafetyTest, RunThatDoesNotEndWithThePaymentSentExitsOne) {
  struct Case {
    const char* name;
    const char* sql;
    const char* said;
  };
  const Case kCases[] = {
      {"directory missing",
       "UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = NULL",
       "É necessário parametrizar o diretório do arquivo de remessa!"},
      // A CEP of six digits lengthens the batch header: the written-file check refuses the file.
      {"the file refused by its check",
       "UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = 'remessa', "
       "CEP = '013100'",
       "the payment was not recorded as sent"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Exec(c.sql);
    const ProgramOutcome o = Run({"run", kGerador, "erp", "--pagamento", "1", "--yes"});
    EXPECT_EQ(1, o.status) << o.out;
    EXPECT_NE(std::string::npos, o.out.find(c.said)) << o.out;
    EXPECT_EQ(std::string::npos, o.out.find(": done")) << o.out;
    EXPECT_EQ("A", Situacao());
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(CmdRunSafetyTest, WriteErrorStopsTheRunWithItsOwnReason) {
  // The remittance file cannot grow past a size (the system refuses the write, as on a full
  // disk): the run stops at the write with the system's reason, and no check of the file speaks.
  // The payment is made big enough for its file to pass that size, which stays above the pages
  // of the database the run writes before its file (the log's, and its file's mark).
  // The stored columns' names, from the engine's catalog (read by the engine itself: the
  // system's SQL has no such query).
  Exec("CREATE TABLE KEMTO_FIN.KB_COLUNAS AS SELECT group_concat(name, ', ') AS NOMES "
       "FROM pragma_table_xinfo('ITEM_PAGAMENTO_ELETRONICO', 'KEMTO_FIN') WHERE hidden = 0");
  const std::string columns = Value("select nomes from kemto_fin.kb_colunas");
  Exec("DROP TABLE KEMTO_FIN.KB_COLUNAS");
  // The payment's two credits again and again (segments A and B, 484 bytes an item).
  Exec("CREATE TEMP TABLE T AS SELECT " + columns + " FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO IN (101, 102); "
       "CREATE TEMP TABLE N AS WITH RECURSIVE K(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM K WHERE I < 400) "
       "SELECT I FROM K; "
       "CREATE TEMP TABLE U AS SELECT T.*, N.I AS KB_I FROM temp.T, temp.N; "
       "UPDATE temp.U SET SEQUENCIAL_ITEM_PAGAMENTO = SEQUENCIAL_ITEM_PAGAMENTO + 1000000 + 1000 * KB_I; "
       "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (" + columns + ") SELECT " + columns + " FROM temp.U");
  const int64_t log_page = std::stoll(
      Value("select max(rootpage) from kemto_fin.sqlite_master "
            "where tbl_name in ('LOG_REMESSA_PAGFOR', 'KB_REMESSA_OCULTO')"));
  const int64_t limit_kb = (log_page + 8) * 4;
  const int64_t items = std::stoll(Value("select count(*) from kemto_fin.item_pagamento_eletronico "
                                         "where sequencial_pagamento = 1"));
  ASSERT_LT(limit_kb * 1024 * 2, items * 484);  // the file passes the limit well
  const char* bin = std::getenv("KB_TEST_BIN");
  const std::string command = "cd '" + work_.string() + "' && bash -c 'trap \"\" XFSZ; ulimit -f " +
                              std::to_string(limit_kb) + "; exec \"$0\" \"$@\"' '" + bin + "' run " +
                              kGerador + " erp --pagamento 1 --yes 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1) << out;
  EXPECT_NE(std::string::npos, out.find("Error: Cannot write file")) << out;
  EXPECT_NE(std::string::npos, out.find("File too large")) << out;
  for (const char* check : {"Trailler", "Valor Total", "Tamanho inválido", "Header"})
    EXPECT_EQ(std::string::npos, out.find(check)) << check << "\n" << out;
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(Files(/*hidden=*/true).empty());
  EXPECT_EQ("A", Situacao());
}

TEST_F(CmdRunSafetyTest, ReturnRunThatLeftLinesOutSaysSoInItsExitCode) {
  // The demo's Safra return with its first detail cut short: the other rows are read, the line
  // is named, and the exit code tells a script that something was left out.
  Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E' "
       "WHERE SEQUENCIAL_PAGAMENTO = 143");  // the return's payment, sent
  std::ifstream in(KB_SOURCE_DIR "/data/demo/safra_retorno.ret", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  const size_t first_end = text.find('\n');
  ASSERT_NE(std::string::npos, first_end);
  text.erase(first_end + 1 + 150, 250);
  { std::ofstream(work_ / "ruim.ret", std::ios::binary) << text; }
  const ProgramOutcome o = Run({"run", "ex_processar_retorno_safra", "erp", "--arquivo", "ruim.ret"});
  EXPECT_EQ(4, o.status) << o.out;
  EXPECT_NE(std::string::npos, o.out.find("Linha 2: referência 14301")) << o.out;
  EXPECT_NE(std::string::npos, o.out.find("rows: 2")) << o.out;
  EXPECT_NE(std::string::npos, o.out.find("ex_processar_retorno_safra: done, some lines left out")) << o.out;
  const ProgramOutcome whole = Run({"run", "ex_processar_retorno_safra", "erp", "--arquivo",
                                    KB_SOURCE_DIR "/data/demo/safra_retorno.ret"});
  EXPECT_EQ(0, whole.status) << whole.out;
}

TEST_F(CmdRunSafetyTest, FailureTheEngineRollsBackIsShownWithItsOwnReason) {
  Exec("CREATE TRIGGER KEMTO_FIN.CHEIO BEFORE UPDATE OF SITUACAO ON PAGAMENTO_ELETRONICO "
       "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
  const ProgramOutcome o = Run({"run", kGerador, "erp", "--pagamento", "1"});
  EXPECT_EQ(1, o.status) << o.out;
  EXPECT_NE(std::string::npos, o.out.find("database or disk is full")) << o.out;
  EXPECT_EQ(std::string::npos, o.out.find("savepoint")) << o.out;
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ("A", Situacao());
}

TEST_F(CmdRunSafetyTest, TwoRunsOfOnePaymentAtOnceSendItOnceWhileReadersRead) {
  // Two runs of the generator on one payment and readers of every kind at once, three times.
  // One writer completes (its file, the payment sent, the counter moved on), the other stops
  // before any file, with the reason; readers wait for the writers and never fail.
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
    // The payment is sent once: the other writer stops before any file, because the database
    // is in use, because the payment was sent meanwhile, or because it was sent when it was
    // loaded.
    int sent = 0;
    for (auto& w : writers) {
      const ProgramOutcome o = w->Wait();
      if (o.status == 0) {
        ++sent;
        EXPECT_NE(std::string::npos, o.out.find(" gerado !")) << o.out;
      } else {
        EXPECT_EQ(1, o.status) << o.out;
        EXPECT_TRUE(o.out.find(kEmUso) != std::string::npos ||
                    o.out.find("foi enviado por outra execução") != std::string::npos ||
                    o.out.find("já foi enviado") != std::string::npos)
            << o.out;
        EXPECT_EQ(std::string::npos, o.out.find(" gerado !")) << o.out;
      }
    }
    for (auto& r : readers) {
      const ProgramOutcome o = r->Wait();
      EXPECT_EQ(0, o.status) << o.out;
    }
    EXPECT_EQ(1, sent);
    EXPECT_EQ(1u, Files().size());
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    EXPECT_EQ("1", Contador());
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
    EXPECT_EQ(2, o.status) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("kemto-bank: 'sql' runs queries only")) << o.out;
    EXPECT_EQ(std::string::npos, o.out.find("readonly")) << o.out;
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

TEST_F(CmdRunSafetyTest, HelpSaysWhatArquivoAndReenviarDoAndTheExitCodes) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"run"}}) {
    const ProgramOutcome o = Run(args);
    for (const char* said : {"--arquivo", "upper-cased", "--reenviar", "not recorded as sent",
                             "print dialog", "4 done,", "some lines left out"})
      EXPECT_NE(std::string::npos, o.out.find(said)) << said << "\n" << o.out;
  }
}

}  // namespace
