// The library's lifecycle through its exports: start-up objects and order, DBSync, an export and
// LibExit (twice in one process), and MostraFormulario's clock rule.
#include "frame/library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "frame/data_module.h"
#include "frame/erro.h"
#include "exports/exports.h"
#include "frame/pesquisa_global.h"
#include "frame/pesquisa_global5_report.h"
#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/datetime.h"
#include "platform/db/db.h"
#include "support/test_ui.h"

namespace kb::frame {
namespace {

using ui::FormScript;
using ui::MsgDlgType;

// The exact text of the warning that MostraFormulario raises in place of a modal form when the
// clocks are too far apart; the clock cases expect it word for word.
constexpr const char* kAvisoRelogio =
    "Data/hora do servidor é muito diferente do computador local.";
// The server-clock statement that the trace is searched for, to show that the clock was read even
// when no warning follows.
constexpr const char* kSysdate = "SELECT SYSDATE \"Data\" FROM DUAL";

class LibraryTest : public ::testing::Test {
 protected:
  // Each test gets a fresh in-memory connection with the schema created, and a clock fixed at
  // 10:30 on 15 March 2024, so every result that depends on time repeats.
  LibraryTest() : connection_(db::Connection::OpenMemory()) {
    connection_->CreateSchema();
    Clock::SetFixed(EncodeDateTime({2024, 3, 15, 10, 30, 0, 0}));
  }
  ~LibraryTest() override {
    // Puts the clock back so that a fixed time or a scripted source from Relogios cannot reach the
    // next test.
    Clock::Reset();
  }

  // The position of an object among those the application object owns.
  static long Posicao(const ui::Component* c) {
    const auto& owned = ui::App().Components();
    // An object the application does not own gives -1, which is below every real index, so the
    // order check in the start-up test then fails.
    auto it = std::find(owned.begin(), owned.end(), c);
    return it == owned.end() ? -1 : static_cast<long>(it - owned.begin());
  }

  // A form that notes its own end.
  struct FormTeste : ui::Form {
    FormTeste(bool* freed) : ui::Form(&ui::App(), "F_Teste"), freed_(freed) {
      Created();
    }
    // Sets the caller's flag, so a test can tell whether MostraFormulario deleted the form.
    ~FormTeste() override {
      *freed_ = true;
    }
    bool* freed_;
  };

  // The server's clock reads `servidor`, the local clock `local`: SYSDATE is read first.
  static void Relogios(TDateTime servidor, TDateTime local) {
    // The queue is shared so every copy of the lambda pops the same readings. The last reading is
    // never popped, so with {servidor, local} the first read gives the server time and every later
    // read gives the local time.
    auto leituras = std::make_shared<std::deque<TDateTime>>(std::deque<TDateTime>{servidor, local});
    Clock::SetSource([leituras] {
      const TDateTime t = leituras->front();
      if (leituras->size() > 1) leituras->pop_front();
      return t;
    });
  }

  static bool Leu(const db::Database& db, const std::string& sql) {
    for (const auto& t : db.Trace())
      if (t.sql.rfind(sql, 0) == 0) return true;  // the text as the query holds it
    return false;
  }

  std::unique_ptr<db::Connection> connection_;
  kb::testing::TestUi ui_;
};

// Start-up alone must create the forms and the data module owned by the application, in this
// order, and leave them hidden and the database unattached until DBSync.
TEST_F(LibraryTest, StartUpCreatesItsObjectsInOrderAndTouchesNoDatabase) {
  Library lib;
  const ui::Component* objetos[] = {
      F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
      F_Erro,           DataModule_Library};
  long anterior = -1;
  for (const ui::Component* o : objetos) {
    ASSERT_NE(nullptr, o);
    const long p = Posicao(o);
    EXPECT_GT(p, anterior) << "owned by the application object, in creation order";
    anterior = p;
  }
  EXPECT_EQ(nullptr, Data_Base().handle());
  EXPECT_FALSE(F_Erro->Visible);
  EXPECT_FALSE(F_PesquisaGlobal->Visible);
  // Dates format as day/month/year, so 5 January gives "05/01/2024", not "01/05/2024".
  EXPECT_EQ("05/01/2024", DateToStr(EncodeDate(2024, 1, 5)));
}

TEST_F(LibraryTest, DBSyncExportAndLibExitTwiceInOneProcess) {
  // The second pass shows that a new Library in the same process starts cleanly after the first
  // one's LibExit and destruction.
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez);
    {
      Library lib;
      DBSync(nullptr, connection_.get(), nullptr);
      EXPECT_EQ(connection_.get(), Data_Base().handle());
      EXPECT_TRUE(ui::App().HandleAllocated());
      ASSERT_TRUE(ui::App().OnException);

      // A return export works on the very form the host passes.
      db::Database host_db("HostDatabase");
      // The host's database shares the very connection the library was given, so the query after
      // LibExit shows that the connection outlived the library's objects.
      host_db.AttachHandle(connection_.get());
      {
        host::TF_Processar_Retorno retorno(&host_db);
        retorno.Edit2->SetText(KB_GOLDEN_DIR "/returns/itau.ret");
        host::TF_Processar_Retorno* ref = &retorno;
        // The export gets the address of the host's form pointer; ref is unchanged afterwards, so
        // the routine worked on that form and did not swap it.
        ex_processar_retorno_itau(&ref);
        EXPECT_EQ(&retorno, ref);
        EXPECT_TRUE(retorno.b_processa->Enabled);
        EXPECT_FALSE(retorno.Label8->Caption.empty());
      }

      ::LibExit();
      EXPECT_TRUE(lib.Exited());
      EXPECT_EQ(nullptr, F_PesquisaGlobal);
      EXPECT_EQ(nullptr, F_PesquisaGlobal2);
      EXPECT_EQ(nullptr, F_PesquisaGlobal5);
      EXPECT_EQ(nullptr, F_Erro);
      EXPECT_EQ(nullptr, DataModule_Library);
      EXPECT_NE(nullptr, F_PesquisaGlobal5Report);  // lives until the library is unloaded
      // The host keeps its connection.
      db::Query q(&host_db);
      q.SQL.Add("select count(*) n from KEMTO.CONFIG_KEMTO");
      EXPECT_NO_THROW(q.Open());
    }
    // Leaving the inner scope destroys lib, which frees the report form and clears
    // Library::Current().
    EXPECT_EQ(nullptr, F_PesquisaGlobal5Report);
    EXPECT_EQ(nullptr, Library::Current());
  }
}

TEST_F(LibraryTest, GeneratorExportWorksOnTheHostsFormAndPasswordDialog) {
  connection_->LoadDemoData();
  // The directory name carries the process id, so runs in parallel do not share remittance files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("kb_library_remessa_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Library lib;
  DBSync(nullptr, connection_.get(), nullptr);
  db::Query upd(&Data_Base());
  upd.SQL.Add("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :d");
  upd.ParamByName("d").SetAsString(dir.string());
  upd.ExecSQL();

  host::TF_Enviar_Pagamento_Banco form(&Data_Base());
  host::TF_Enviar_Pagamento_Banco_Senha senha;
  form.LoadPayment(1);
  host::TF_Enviar_Pagamento_Banco* ref = &form;
  // The message is expected before the call because the generator shows it while it runs.
  ui_.ExpectMessageContaining(MsgDlgType::Information, "gerado");
  ex_gera_pagamento_eletronico_itau(&ref, &senha);
  EXPECT_EQ(&form, ref);
  // The routine kept its running totals on the host's own password dialog.
  EXPECT_GT(senha.qtde_registros_arquivo + senha.qtde_registros_controle + senha.valor_total +
                senha.valor_total_gerado,
            0);
  db::Query q(&Data_Base());
  q.SQL.Add("SELECT SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1");
  q.Open();
  EXPECT_EQ("E", q.FieldByName("SITUACAO").AsString());
  ::LibExit();
  std::filesystem::remove_all(dir);
}

TEST_F(LibraryTest, AfterLibExitNoErrorReachesTheFreedErrorForm) {
  Library lib;
  DBSync(nullptr, connection_.get(), nullptr);
  // Called on the object here rather than through the ::LibExit export; both end with the error
  // form freed.
  lib.LibExit();
  // One expectation for each of the two paths below; they are consumed in order.
  ui_.ExpectMessage(MsgDlgType::Error, "falha depois do LibExit");
  ui_.ExpectMessage(MsgDlgType::Error, "falha depois do LibExit");
  ui::App().HandleException(nullptr, std::runtime_error("falha depois do LibExit"));
  TrataExcecao(nullptr, std::runtime_error("falha depois do LibExit"));  // also when called
  EXPECT_EQ(2u, ui_.Transcript().size());  // two plain dialogs, no modal F_Erro
}

TEST_F(LibraryTest, ModalFormFollowsTheClockRuleInWholeMilliseconds) {
  const TDateTime agora = EncodeDateTime({2024, 3, 15, 10, 30, 0, 0});
  const TDateTime tres_horas = EncodeTime(3, 0, 0);
  const TDateTime um_segundo = EncodeTime(0, 0, 1);
  struct Caso {
    const char* nome;
    TDateTime servidor;
    bool mostra;
  };
  // The boundary in both directions: a gap of exactly three hours still shows the form, one more
  // second gives the warning.
  const Caso kCasos[] = {
      {"same clock", agora, true},
      {"server exactly 3 h ahead", agora + tres_horas, true},
      {"server 3 h 1 s ahead", agora + tres_horas + um_segundo, false},
      {"server exactly 3 h behind", agora - tres_horas, true},
      {"server 3 h 1 s behind", agora - tres_horas - um_segundo, false},
  };
  Library lib;
  DBSync(nullptr, connection_.get(), nullptr);
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nome);
    // The first read in MostraFormulario gets the server time; every later one gets agora.
    Relogios(c.servidor, agora);
    if (c.mostra)
      ui_.ExpectModal("F_Teste", FormScript().Close());
    else
      ui_.ExpectMessage(MsgDlgType::Warning, kAvisoRelogio);
    bool freed = false;
    FormTeste* form = new FormTeste(&freed);
    MostraFormulario(form, true);
    EXPECT_TRUE(freed);
    // MostraFormulario takes the pointer by reference, so after freeing the form it also clears
    // the caller's variable, in both the shown and the warned case.
    EXPECT_EQ(nullptr, form);
    EXPECT_TRUE(ui_.Pending().empty());
  }
}

TEST_F(LibraryTest, NonModalFormStaysOpenAndTheServerClockIsStillRead) {
  Library lib;
  DBSync(nullptr, connection_.get(), nullptr);
  Data_Base().EnableTrace(true);
  // 2030 against 2024 is far beyond three hours, but a form that is not modal gets no warning.
  Relogios(EncodeDate(2030, 1, 1), EncodeDate(2024, 3, 15));  // no warning without a modal form
  bool freed = false;
  FormTeste* form = new FormTeste(&freed);
  // A copy is passed so that form still points at the object after the call and can be checked and
  // deleted.
  FormTeste* variavel = form;
  MostraFormulario(variavel, false);
  EXPECT_TRUE(Leu(Data_Base(), kSysdate));
  EXPECT_EQ(form, variavel);
  EXPECT_FALSE(freed);
  EXPECT_TRUE(form->Showing());
  EXPECT_EQ((std::vector<std::string>{"Show: F_Teste"}), ui_.Transcript());
  delete form;
}

TEST_F(LibraryTest, FailingServerClockLeavesTheFormToTheApplication) {
  // Without a connection the clock query throws EDatabaseError before the form is shown or freed.
  Library lib;  // no DBSync: the database has no connection to read the clock on
  bool freed = false;
  FormTeste* form = new FormTeste(&freed);
  FormTeste* variavel = form;
  EXPECT_THROW(MostraFormulario(variavel, true), EDatabaseError);
  EXPECT_FALSE(freed);
  EXPECT_EQ(form, variavel);
  // The form stays owned by the application, so the test has to delete it itself.
  EXPECT_EQ(&ui::App(), form->Owner());
  delete form;
}

}  // namespace
}  // namespace kb::frame
