// Error translation: an exception in a form's handler reaching F_Erro with the readable text and
// the clipboard copy; the "CTB_ONLINE" path with the inconsistency viewer.
#include "frame/erro.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "frame/library.h"
#include "support/db_fixture.h"
#include "support/frame_globals.h"
#include "support/test_ui.h"

namespace kb::frame {
namespace {

using ui::FormScript;

// SetUp makes erro_ the F_Erro global and routes the application's exceptions to TrataExcecao.
// TearDown undoes both so other tests do not see them.
class ErroTest : public kbtest::DbTest {
 protected:
  void SetUp() override {
    F_Erro = &erro_;
    ui::App().OnException = TrataExcecao;
  }
  void TearDown() override {
    ui::App().OnException = nullptr;
    F_Erro = nullptr;
  }

  // A form of the library whose button fails as given.
  struct FormTeste : ui::Form {
    // The form's only button runs the given failure when clicked.
    explicit FormTeste(std::function<void()> falha) : ui::Form(nullptr, "F_Teste") {
      B_Grava = new ui::Button(this, "B_Grava");
      B_Grava->OnClick = std::move(falha);
      Created();
    }
    ui::Button* B_Grava;
  };

  // Inserts a pending inconsistency for the current user and company 1, binding the key and
  // description as parameters.
  void Pendente(const char* chave, const char* descricao) {
    Exec(
        "INSERT INTO KEMTO_FIS.INCONSISTENCIA_PENDENTE (USUARIO, CODIGO_EMPRESA, DATA, CHAVE, "
        "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (USER, 1, SYSDATE, :chave, 'NF', '123', "
        ":descricao)",
        {{"chave", chave}, {"descricao", descricao}});
  }

  // Members are built in declaration order: the test UI, then the globals guard, then the error
  // form.
  kb::testing::TestUi ui_;
  kbtest::FrameGlobalsGuard globals_;  // the inconsistency viewer is a base form
  TF_Erro erro_{&ui::App()};
};

// A unique-constraint failure is shown as the readable text. The copy menu item puts one clipboard
// entry with both texts under headers, and MensagemTecnica keeps the raw text.
TEST_F(ErroTest, HandlerExceptionShowsTheReadableTextAndCopiesBoth) {
  const std::string tecnica = "UNIQUE constraint failed: KEMTO_FIN.BANCO.CODIGO_BANCO";
  FormTeste form([&] { throw EDatabaseError(tecnica); });
  ui_.ExpectModal("F_Teste", FormScript().Click("B_Grava").Close());
  ui_.ExpectModal("F_Erro", FormScript()
                                .Do([](ui::Form& f) {
                                  EXPECT_EQ("Registro já cadastrado.\r\n",
                                            static_cast<TF_Erro&>(f).Memo1->Lines.Text());
                                })
                                .Click("Copiarinformaestcnicas1")
                                .Click("SpeedButton1"));
  form.ShowModal();
  ASSERT_EQ(1u, ui_.ClipboardHistory().size());
  EXPECT_EQ(
      "****** Mensagem Exibida ******\r\n"
      "Registro já cadastrado.\r\n\r\n"
      "\r\n"
      "****** Mensagem Técnica ******\r\n" +
          tecnica + "\r\n",
      ui_.ClipboardHistory()[0]);
  EXPECT_EQ(tecnica, erro_.MensagemTecnica());
}

// EAbort is silent: the transcript holds only the test form's modal, with no F_Erro.
TEST_F(ErroTest, SilentAbortNeverReachesTranslate) {
  FormTeste form([] { throw EAbort(); });
  ui_.ExpectModal("F_Teste", FormScript().Click("B_Grava").Close());
  form.ShowModal();
  EXPECT_EQ((std::vector<std::string>{"Modal: F_Teste"}), ui_.Transcript());
}

// With the handle detached, the readable-text lookup cannot run, so Memo1 shows the technical
// message itself.
TEST_F(ErroTest, WithoutAReadableTextTheTechnicalMessageIsShown) {
  Data_Base().DetachHandle();  // the translation query cannot run
  ui_.ExpectModal("F_Erro", FormScript()
                                .Do([](ui::Form& f) {
                                  EXPECT_EQ("ORA-01013: user requested cancel\r\n",
                                            static_cast<TF_Erro&>(f).Memo1->Lines.Text());
                                })
                                .Click("SpeedButton1"));
  erro_.Translate(nullptr, std::runtime_error("ORA-01013: user requested cancel"));
}

// "CTB_ONLINE" in the message opens the viewer with both pending rows, a total of 2, and the
// company and period. It prints, then both inconsistency tables are emptied, MensagemTecnica stays
// empty and the viewer global is reset to null.
TEST_F(ErroTest, CtbOnlineListsTheInconsistenciesAndClearsThem) {
  Exec("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kemto Ltda')");
  Pendente("K2", "Centro de custo inválido");
  Pendente("K1", "Conta contábil não informada");
  ui_.ExpectModal("F_ProcessarContabilizacaoInconsistencia",
                  FormScript()
                      .Do([](ui::Form& f) {
                        auto& v = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
                        EXPECT_EQ("Inconsistências Contábeis", v.Caption);
                        EXPECT_EQ(2, v.Q_Inconsistencia->RecordCount());
                        EXPECT_EQ("Total:2", v.RodapeTotal());
                        EXPECT_EQ("KEMTO LTDA", v.sEmpresaContabil);
                        EXPECT_EQ("15/03/2024 a 15/03/2024", v.sPeriodoContabil);
                      })
                      .Click("B_Imprime")
                      .Close());
  ui_.ExpectPrint([](report::Report& r) {
    const std::string page = r.RenderText();
    for (const char* texto :
         {"Relação Inconsistências Contabilização", "KEMTO LTDA", "15/03/2024 a 15/03/2024",
          "Conta contábil não informada", "K2", "Pag.: 1"})
      EXPECT_NE(std::string::npos, page.find(texto)) << texto;
  });
  erro_.Translate(nullptr, std::runtime_error("ORA-20100: CTB_ONLINE: lançamento rejeitado"));
  EXPECT_EQ(0,
            QueryValue("select count(*) from KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO").AsInteger());
  EXPECT_EQ(0, QueryValue("select count(*) from KEMTO_FIS.INCONSISTENCIA_PENDENTE").AsInteger());
  EXPECT_EQ("", erro_.MensagemTecnica());  // F_Erro stays out of it
  EXPECT_EQ(nullptr, F_ProcessarContabilizacaoInconsistencia);
}

// With no pending rows, no form or message appears, yet the last traced statement still calls
// zera_inconsistencia.
TEST_F(ErroTest, CtbOnlineWithoutRowsShowsNothingAndStillClears) {
  Data_Base().EnableTrace(true);
  erro_.Translate(nullptr, std::runtime_error("CTB_ONLINE"));
  EXPECT_TRUE(ui_.Transcript().empty());
  ASSERT_FALSE(Data_Base().Trace().empty());
  EXPECT_NE(std::string::npos, Data_Base().Trace().back().sql.find("zera_inconsistencia"));
}

// When the recording step cannot run, the user still gets an error message that contains the
// original text.
TEST_F(ErroTest, AFailingRecordingStillReachesTheUser) {
  Data_Base().DetachHandle();  // the recording block cannot run
  ui_.ExpectMessageContaining(ui::MsgDlgType::Error, "CTB_ONLINE: lançamento rejeitado");
  ui::App().HandleException(nullptr, std::runtime_error("CTB_ONLINE: lançamento rejeitado"));
}

// A lowercase "ctb_online" is not matched, so the message goes through F_Erro as usual.
TEST_F(ErroTest, CtbOnlineIsMatchedCaseSensitively) {
  ui_.ExpectModal("F_Erro", FormScript().Click("SpeedButton1"));
  erro_.Translate(nullptr, std::runtime_error("falha ctb_online"));
  EXPECT_EQ("falha ctb_online", erro_.MensagemTecnica());
}

}  // namespace
}  // namespace kb::frame
