// A remittance run stopped at any step of its file's end, as a power cut or `kill -9` stops it
// (a child process killed there), for a CNAB 240 writer (Itaú) and a layout without batches
// (Safra): once the next command has opened the database, either the payment is unsent and no
// file stands under a name the bank receives, or it is recorded sent and its whole file stands
// under the recorded name. A run still going on in another process keeps its file meanwhile, and
// two runs of one payment at once send it once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame/data_module.h"
#include "frame/remessa_pendente.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "remittance/remittance.h"
#include "support/child_run.h"
#include "support/db_fixture.h"
#include "support/golden.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

namespace fs = std::filesystem;
using frame::FinishPendingRemittances;
using frame::PendingNote;
using frame::RemoveLeftFiles;
using frame::RunStep;
using kbtest::ChildRun;

struct Writer {
  const char* name;
  void (*routine)(PaymentForm*&, PasswordDialog*);
  double pagamento;
  int conta;
  const char* golden;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

const Writer kWriters[] = {
    {"Itau", GeraPagamentoEletronicoItau, 1, 1, "itau_pagamento.rem"},
    {"Safra", GeraPagamentoEletronicoSafra, 143, 143, "safra.rem"},
};

struct Step {
  RunStep step;
  const char* name;
  bool sent;  // a run stopped there has recorded its payment as sent
};

const Step kSteps[] = {
    {RunStep::Created, "created", false},     {RunStep::Written, "written", false},
    {RunStep::Durable, "durable", false},     {RunStep::Recorded, "recorded", false},
    {RunStep::Committed, "committed", true},  {RunStep::Renamed, "renamed", true},
    {RunStep::NameDurable, "name durable", true}, {RunStep::Cleared, "cleared", true},
};

std::string Folder(const char* what) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->name()) + "_" + what;
  for (char& c : name)
    if (c == '/') c = '_';
  return (fs::temp_directory_path() / ("kb_crash_" + std::to_string(::getpid()) + "_" + name)).string();
}

class CrashSafetyTest : public ::testing::TestWithParam<Writer> {
 protected:
  CrashSafetyTest() : erp_(Folder("erp")), db_(true, (fs::remove_all(erp_), erp_)) {}
  void SetUp() override {
    Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30}));
    dir_ = Folder("remessa");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta",
             {{"dir", dir_}, {"conta", GetParam().conta}});
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(erp_);
  }

  void Run() {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    form.LoadPayment(GetParam().pagamento);
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    PaymentForm* ref = &form;
    GetParam().routine(ref, &senha);
  }
  std::string Pagamento(const char* column) {
    return db_.QueryValue(std::string("SELECT ") + column +
                              " FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :p",
                          {{"p", GetParam().pagamento}})
        .AsString();
  }
  int64_t Contador() {
    return db_.QueryValue("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                          "WHERE SEQUENCIAL_CONTA_CORRENTE = :c",
                          {{"c", GetParam().conta}})
        .AsInteger();
  }
  int64_t Pendentes() { return db_.QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.KB_REMESSA_PENDENTE").AsInteger(); }
  int64_t Marcas() { return db_.QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.KB_REMESSA_OCULTO").AsInteger(); }
  // The account's remittance folder, and every other account's.
  void Parametro(const std::string& dir, bool others = false) {
    db_.Exec(std::string("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
                         "WHERE SEQUENCIAL_CONTA_CORRENTE ") + (others ? "<>" : "=") + " :conta",
             {{"dir", dir}, {"conta", GetParam().conta}});
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Reset() {
    db_.Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL "
             "WHERE SEQUENCIAL_PAGAMENTO = :p", {{"p", GetParam().pagamento}});
    db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO = 0 "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = :c", {{"c", GetParam().conta}});
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  }
  // The names in the remittance folder: those the bank receives, or the hidden ones.
  std::vector<std::string> Files(bool hidden = false) const { return FilesIn(dir_, hidden); }
  static std::vector<std::string> FilesIn(const std::string& dir, bool hidden = false) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if ((name[0] == '.') == hidden) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The run killed between its commit and the naming of its file: the name of its hidden file.
  std::string KilledAfterItsCommit() {
    Reset();
    ChildRun child(erp_, RunStep::Committed, ChildRun::AtStep::Kill, [this] { Run(); });
    EXPECT_TRUE(child.Wait().killed);
    const std::vector<std::string> hidden = Files(/*hidden=*/true);
    EXPECT_EQ(1u, hidden.size());
    return hidden.empty() ? std::string() : hidden[0];
  }
  // What every command does when it opens the database.
  void NextCommand() {
    testing::TestUi ui;
    FinishPendingRemittances(frame::Data_Base());
  }
  void ExpectUnsent() {
    EXPECT_EQ("A", Pagamento("SITUACAO"));
    EXPECT_EQ("", Pagamento("NOME_ARQUIVO"));
    EXPECT_EQ(0, Contador());
    EXPECT_TRUE(Files().empty());
  }
  void ExpectSentWithItsWholeFile() {
    EXPECT_EQ("E", Pagamento("SITUACAO"));
    EXPECT_EQ("PG140300", Pagamento("NOME_ARQUIVO"));
    EXPECT_EQ(1, Contador());
    ASSERT_EQ(std::vector<std::string>{"PG140300.REM"}, Files());
    EXPECT_TRUE(testing::MatchesGolden(GetParam().golden, testing::ReadBytes(dir_ + "/PG140300.REM")));
  }

  std::string erp_;
  kbtest::TestDatabase db_;
  std::string dir_;
};

TEST_P(CrashSafetyTest, RunKilledAtEveryStepLeavesThePaymentUnsentOrSentWithItsWholeFile) {
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    Reset();
    ChildRun child(erp_, s.step, ChildRun::AtStep::Kill, [this] { Run(); });
    const ChildRun::End end = child.Wait();
    ASSERT_TRUE(end.killed) << end.out;
    // Right after the kill: nothing under the bank's name unless the payment is recorded sent.
    if (!Files().empty()) {
      EXPECT_EQ("E", Pagamento("SITUACAO"));
    }
    NextCommand();
    EXPECT_EQ(0, Pendentes());
    EXPECT_TRUE(Files(/*hidden=*/true).empty());  // the killed run's file named or removed
    if (s.sent) {
      ExpectSentWithItsWholeFile();
      continue;
    }
    ExpectUnsent();
    testing::TestUi ui;
    ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + dir_ + "/PG140300.REM gerado !");
    Run();
    ExpectSentWithItsWholeFile();
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
  }
}

TEST_P(CrashSafetyTest, RunStillGoingOnInAnotherProcessKeepsItsFile) {
  // Another clerk's run stands with its file written (before its commit), or committed and its
  // file not yet named, when this process opens the database and clears the folder of stopped
  // runs' files: that file is neither named nor removed here, and its run ends as it should.
  for (const RunStep step : {RunStep::Durable, RunStep::Committed}) {
    SCOPED_TRACE(step == RunStep::Durable ? "written" : "committed");
    Reset();
    ChildRun other(erp_, step, ChildRun::AtStep::Hold, [this] { Run(); });
    ASSERT_TRUE(other.WaitHeld());
    const std::vector<std::string> hidden = Files(/*hidden=*/true);
    ASSERT_EQ(1u, hidden.size());
    EXPECT_TRUE(FinishPendingRemittances(frame::Data_Base()).empty());
    RemoveLeftFiles(frame::Data_Base(), dir_);
    EXPECT_EQ(hidden, Files(/*hidden=*/true));
    EXPECT_TRUE(Files().empty());
    other.Release();
    const ChildRun::End end = other.Wait();
    EXPECT_EQ(0, end.status) << end.out;
    EXPECT_NE(std::string::npos, end.out.find("Arquivo " + dir_ + "/PG140300.REM gerado !")) << end.out;
    ExpectSentWithItsWholeFile();
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    EXPECT_EQ(0, Pendentes());
  }
}

TEST_P(CrashSafetyTest, TwoRunsOfOnePaymentAtOnceSendItOnce) {
  // Two clerks send the same payment: the other's run holds the database's write lock with its
  // file written when this one loads the payment (unsent then) and starts. This run waits for the
  // lock, finds the payment sent meanwhile, and stops before any file.
  ChildRun other(erp_, RunStep::Durable, ChildRun::AtStep::Hold, [this] { Run(); });
  ASSERT_TRUE(other.WaitHeld());
  frame::Data_Base().connection().SetBusyTimeout(20000);
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Release();
  });
  {
    testing::TestUi ui;
    ui.ExpectMessage(ui::MsgDlgType::Error,
                     "O pagamento " + FloatToStr(GetParam().pagamento) +
                         " foi enviado por outra execução enquanto este arquivo era preparado (arquivo "
                         "PG140300)! O arquivo não foi gerado.");
    EXPECT_THROW(Run(), EAbort);
  }
  release.join();
  const ChildRun::End end = other.Wait();
  EXPECT_EQ(0, end.status) << end.out;
  ExpectSentWithItsWholeFile();
  EXPECT_TRUE(Files(/*hidden=*/true).empty());
}

TEST_P(CrashSafetyTest, AnotherDatabaseSharingTheFolderNeverRemovesThisOnesFile) {
  // The accounts of another database name the same remittance folder. Whatever this database's
  // killed run left there, under its hidden name, the opening of the other database leaves it;
  // this database's next command then finishes it (or removes it) as it would alone.
  const std::string outro = Folder("outro");
  fs::remove_all(outro);
  auto other = db::Connection::CreateFolder(outro, true);
  other->ExecScript("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '" + dir_ + "'");
  db::Database other_db("OUTRO");
  other_db.AttachHandle(other.get());
  for (const Step& s : {kSteps[2], kSteps[4]}) {  // on the disk, and committed
    SCOPED_TRACE(s.name);
    Reset();
    ChildRun child(erp_, s.step, ChildRun::AtStep::Kill, [this] { Run(); });
    ASSERT_TRUE(child.Wait().killed);
    const std::vector<std::string> hidden = Files(/*hidden=*/true);
    ASSERT_EQ(1u, hidden.size());
    EXPECT_TRUE(FinishPendingRemittances(other_db).empty());
    RemoveLeftFiles(other_db, dir_);
    EXPECT_EQ(hidden, Files(/*hidden=*/true));
    NextCommand();
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    if (s.sent) {
      ExpectSentWithItsWholeFile();
    } else {
      ExpectUnsent();
    }
    EXPECT_EQ(0, Pendentes());
  }
  other_db.DetachHandle();
  other.reset();
  fs::remove_all(outro);
}

TEST_P(CrashSafetyTest, FolderAwayAtTheNextCommandKeepsThePaymentWaitingForItsFile) {
  // The run is killed after its commit; at the next command the remittance folder is away (a
  // share not mounted, the folder renamed): the payment stays recorded as sent, its record
  // stays, and the command says which file waits in which folder. At the command after, with
  // the folder back, the file takes its name.
  const std::vector<std::string> hidden{KilledAfterItsCommit()};
  ASSERT_FALSE(hidden[0].empty());
  const std::string away = dir_ + ".fora";
  fs::rename(dir_, away);
  {
    testing::TestUi ui;
    const std::vector<PendingNote> notes = FinishPendingRemittances(frame::Data_Base());
    ASSERT_EQ(1u, notes.size());
    EXPECT_TRUE(notes[0].waiting);
    EXPECT_EQ("O pagamento " + FloatToStr(GetParam().pagamento) +
                  " está registrado como enviado e aguarda o seu arquivo " + dir_ +
                  "/PG140300.REM, gravado inteiro com o nome oculto " + hidden[0] + " na pasta " + dir_ +
                  ": a pasta ou o arquivo não pôde ser acessado agora (No such file or directory). O "
                  "próximo comando que abrir o banco de dados com acesso à pasta dá ao arquivo o seu nome.",
              notes[0].text);
  }
  EXPECT_EQ(1, Pendentes());
  EXPECT_EQ("E", Pagamento("SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento("NOME_ARQUIVO"));
  EXPECT_EQ(1, Contador());
  fs::rename(away, dir_);
  NextCommand();
  EXPECT_EQ(0, Pendentes());
  EXPECT_TRUE(Files(/*hidden=*/true).empty());
  ExpectSentWithItsWholeFile();
}

TEST_P(CrashSafetyTest, HiddenFileChangedAfterTheCommitIsNeverNamed) {
  // The run is killed after its commit, and one byte of its hidden file is changed from outside:
  // the file keeps its size but is not the one the run wrote and recorded, and never takes the
  // name. The payment stays recorded as sent and waits, said at every command.
  const std::vector<std::string> hidden{KilledAfterItsCommit()};
  ASSERT_FALSE(hidden[0].empty());
  {
    std::fstream f(dir_ + "/" + hidden[0], std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(10);
    f.put('#');
  }
  for (int command = 0; command < 2; ++command) {
    testing::TestUi ui;
    const std::vector<PendingNote> notes = FinishPendingRemittances(frame::Data_Base());
    ASSERT_EQ(1u, notes.size());
    EXPECT_TRUE(notes[0].waiting);
    EXPECT_NE(std::string::npos, notes[0].text.find(
                                     "está danificado ou incompleto (o seu conteúdo não é o que a execução gravou)"))
        << notes[0].text;
  }
  EXPECT_EQ(1, Pendentes());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(hidden, Files(/*hidden=*/true));
  EXPECT_EQ("E", Pagamento("SITUACAO"));
}

TEST_P(CrashSafetyTest, CopyOfTheHiddenFileUnderItsNameKeepsThePaymentSent) {
  // The run is killed between its commit and the naming of its file; the clerk gives the file
  // its name by copying the hidden one, byte for byte. That is the run's own file: the next
  // command clears the record and removes the hidden copy, and the payment stays sent.
  const std::vector<std::string> hidden{KilledAfterItsCommit()};
  ASSERT_FALSE(hidden[0].empty());
  fs::copy_file(dir_ + "/" + hidden[0], dir_ + "/PG140300.REM");
  {
    testing::TestUi ui;
    const std::vector<PendingNote> notes = FinishPendingRemittances(frame::Data_Base());
    ASSERT_EQ(1u, notes.size());
    EXPECT_FALSE(notes[0].waiting);
    EXPECT_EQ("O arquivo " + dir_ + "/PG140300.REM do pagamento " + FloatToStr(GetParam().pagamento) +
                  " já está com o seu nome, inteiro (o arquivo com esse nome é o que a execução gravou): o "
                  "pagamento continua enviado e o arquivo oculto " + hidden[0] + " foi removido.",
              notes[0].text);
  }
  EXPECT_EQ(0, Pendentes());
  EXPECT_EQ(0, Marcas());
  EXPECT_TRUE(Files(/*hidden=*/true).empty());
  ExpectSentWithItsWholeFile();
}

TEST_P(CrashSafetyTest, GiveBackKilledAfterItsCommitLeavesItsFileToTheNextCommand) {
  // Another program takes the file's name between the run's commit and the naming: the payment is
  // given back (committed), then the file removed. Killed at that removal, in the run itself or in
  // the next command's naming of a stopped run's file, the file keeps its mark, and the command
  // after removes it. The other program's file keeps the name, the payment unsent.
  for (const bool in_the_run : {true, false}) {
    SCOPED_TRACE(in_the_run ? "in the run" : "in the next command");
    Reset();
    if (in_the_run) {
      ChildRun child(erp_, RunStep::GivenBack, ChildRun::AtStep::Kill, [this] {
        frame::SetRunStepHook([this](RunStep step, TextFileWriter*) {
          if (step == RunStep::Committed) std::ofstream(dir_ + "/PG140300.REM") << "de outro programa";
          if (step == RunStep::GivenBack) ::raise(SIGKILL);
        });
        Run();
      });
      ASSERT_TRUE(child.Wait().killed);
    } else {
      ASSERT_FALSE(KilledAfterItsCommit().empty());
      std::ofstream(dir_ + "/PG140300.REM") << "de outro programa";
      ChildRun next(erp_, RunStep::GivenBack, ChildRun::AtStep::Kill,
                    [] { FinishPendingRemittances(frame::Data_Base()); });
      ASSERT_TRUE(next.Wait().killed);
    }
    EXPECT_EQ("A", Pagamento("SITUACAO"));
    EXPECT_EQ(0, Pendentes());
    EXPECT_EQ(1, Marcas());
    ASSERT_EQ(1u, Files(/*hidden=*/true).size());
    {
      testing::TestUi ui;
      EXPECT_TRUE(FinishPendingRemittances(frame::Data_Base()).empty());
    }
    EXPECT_TRUE(Files(/*hidden=*/true).empty());
    EXPECT_EQ(0, Marcas());
    EXPECT_EQ("A", Pagamento("SITUACAO"));
    EXPECT_EQ("", Pagamento("NOME_ARQUIVO"));
    EXPECT_EQ(0, Contador());
    EXPECT_EQ(std::vector<std::string>{"PG140300.REM"}, Files());
    EXPECT_EQ("de outro programa", Contents(dir_ + "/PG140300.REM"));
  }
}

TEST_P(CrashSafetyTest, CopyOfTheDatabaseNeverActsOnTheOriginalsFile) {
  // A copy of the database folder (a backup, a test copy) is taken while a run writes its file
  // (its mark committed, its transaction open) or right after its commit; the run then ends, or
  // is killed before it names its file. In whichever order commands open the copy and the
  // original, the copy neither removes nor names the original's file (it says a record of the
  // original's that waits), and the original finishes its file.
  const std::string copia = Folder("copia");
  for (const RunStep copied_at : {RunStep::Durable, RunStep::Committed}) {
    for (const bool killed : {false, true}) {
      for (const bool copy_first : {true, false}) {
        SCOPED_TRACE(std::string(copied_at == RunStep::Durable ? "copied while written" : "copied when committed") +
                     (killed ? ", killed" : ", ended") + (copy_first ? ", the copy first" : ", the original first"));
        Reset();
        fs::remove_all(copia);
        {
          ChildRun child(erp_, copied_at, ChildRun::AtStep::Hold, [this] { Run(); },
                         killed && copied_at == RunStep::Durable ? std::optional<RunStep>(RunStep::Committed)
                                                                 : std::nullopt);
          ASSERT_TRUE(child.WaitHeld());
          fs::copy(erp_, copia, fs::copy_options::recursive);
          // Killed while held after its commit (as it goes), or let go to its end or its kill.
          if (!(killed && copied_at == RunStep::Committed)) {
            child.Release();
            const ChildRun::End end = child.Wait();
            EXPECT_EQ(killed, end.killed) << end.out;
          }
        }
        auto connection = db::Connection::OpenFolder(copia);
        db::Database copy("COPIA");
        copy.AttachHandle(connection.get());
        auto open_the_copy = [&] {
          const std::vector<std::string> named = Files(), hidden = Files(/*hidden=*/true);
          for (const PendingNote& note : FinishPendingRemittances(copy)) {
            EXPECT_TRUE(note.waiting);
            EXPECT_NE(std::string::npos, note.text.find("não é seguido: a marca")) << note.text;
          }
          EXPECT_EQ(named, Files());
          EXPECT_EQ(hidden, Files(/*hidden=*/true));
        };
        if (copy_first) open_the_copy();
        NextCommand();
        open_the_copy();
        ExpectSentWithItsWholeFile();
        EXPECT_TRUE(Files(/*hidden=*/true).empty());
        EXPECT_EQ(0, Pendentes());
        EXPECT_EQ(0, Marcas());
        // The copy's own record, once the original's file stands whole under its name, is cleared.
        db::Query q(&copy);
        q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.KB_REMESSA_PENDENTE");
        q.Open();
        EXPECT_EQ(0, q.Fields(0).AsInteger());
        q.Close();
        copy.DetachHandle();
      }
    }
  }
  fs::remove_all(copia);
}

TEST_P(CrashSafetyTest, FileMetUnderAnotherPathIsKeptAndNamedWhereItStands) {
  // The run is killed after its commit. Then its folder is mounted at a new path and the account's
  // parameter changed; or the run wrote through a link that the account names, another account
  // names the folder as it is, and the link is gone. The next command keeps the file, the record
  // follows it, and it takes its name where it stands.
  const std::string link = Folder("atalho"), moved = Folder("nova");
  for (const bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "through a link" : "mounted at a new path");
    Reset();
    fs::remove(link);
    fs::remove_all(moved);
    Parametro(dir_);
    Parametro("", /*others=*/true);
    if (through_link) {
      fs::create_directory_symlink(dir_, link);
      Parametro(link);
      Parametro(dir_, /*others=*/true);
    }
    ASSERT_FALSE(KilledAfterItsCommit().empty());
    std::string where = dir_;
    if (through_link) {
      fs::remove(link);
    } else {
      fs::rename(dir_, moved);
      Parametro(moved);
      where = moved;
    }
    {
      testing::TestUi ui;
      const std::vector<PendingNote> notes = FinishPendingRemittances(frame::Data_Base());
      ASSERT_EQ(1u, notes.size());
      EXPECT_EQ("Arquivo " + where + "/PG140300.REM do pagamento " + FloatToStr(GetParam().pagamento) +
                    " gerado ! (a execução que registrou o pagamento como enviado não chegou a dar ao arquivo o "
                    "seu nome)",
                notes[0].text);
    }
    EXPECT_EQ(std::vector<std::string>{"PG140300.REM"}, FilesIn(where));
    EXPECT_TRUE(FilesIn(where, /*hidden=*/true).empty());
    EXPECT_TRUE(testing::MatchesGolden(GetParam().golden, testing::ReadBytes(where + "/PG140300.REM")));
    EXPECT_EQ("E", Pagamento("SITUACAO"));
    EXPECT_EQ(0, Pendentes());
    EXPECT_EQ(0, Marcas());
    if (!through_link) fs::rename(moved, dir_);
  }
  Parametro(dir_);
}

INSTANTIATE_TEST_SUITE_P(Writers, CrashSafetyTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::remittance
