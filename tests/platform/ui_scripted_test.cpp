// ScriptedUi: expected dialogs answered in order, the unexpected answered so the code ends and
// recorded as failures, modal scripts, and the record of what the user saw.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/ui/forms.h"
#include "platform/ui/scripted_ui.h"

namespace kb::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A ScriptedUi installed for the test, whose failures the test inspects itself.
struct ScriptedUiTest : ::testing::Test {
  ScriptedUi ui;
  ScopedUi scope{ui};
};

TEST_F(ScriptedUiTest, AnswersExpectedDialogsInOrderAndRecordsThem) {
  ui.ExpectMessage(MsgDlgType::Confirmation, "Confirma o envio ?", ModalResult::No)
      .ExpectInput("Nome do arquivo", std::string("PG0101.REM"))
      .ExpectOpenFile(std::nullopt)
      .ExpectSaveFile(std::string("/tmp/saida.pdf"))
      .ExpectPrintDialog(false)
      .ExpectShowMessage("Operação confirmada !")
      .ExpectMessageContaining(MsgDlgType::Error, "ORA-01400");

  EXPECT_EQ(MessageDlg("Confirma o envio ?", MsgDlgType::Confirmation, mbYes | mbNo),
            ModalResult::No);
  EXPECT_EQ(InputBox("Remessa", "Nome do arquivo", "x"), "PG0101.REM");
  OpenDialog open(nullptr, "OpenDialog1");
  open.FileName = "antes.ret";
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName, "antes.ret");
  SaveDialog save(nullptr, "SaveDialog1");
  save.Title = "Salvar";
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, "/tmp/saida.pdf");
  PrintDialog print(nullptr, "PrintDialog1");
  EXPECT_FALSE(print.Execute());
  ShowMessage("Operação confirmada !");
  MessageDlg("ORA-01400: cannot insert NULL", MsgDlgType::Error, mbOK);

  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_THAT(ui.Pending(), IsEmpty());
  EXPECT_THAT(ui.Transcript(),
              ElementsAre("Confirmation: Confirma o envio ?", "Input: Nome do arquivo",
                          "OpenFile", "SaveFile: Salvar", "PrintDialog: Imprimir",
                          "Message: Operação confirmada !",
                          "Error: ORA-01400: cannot insert NULL"));
}

TEST_F(ScriptedUiTest, UnexpectedDialogsFailAndAnswerSoTheCodeEnds) {
  struct Case {
    MsgDlgButtons buttons;
    ModalResult want;
  };
  const Case cases[] = {
      {mbYes | mbNo | mbCancel, ModalResult::Cancel},
      {mbYes | mbNo, ModalResult::No},
      {mbOK, ModalResult::Ok},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageDlg("Continua ?", MsgDlgType::Confirmation, c.buttons), c.want);
  }
  std::string value = "padrão";
  EXPECT_FALSE(ui.InputQuery("c", "p", value));
  EXPECT_EQ(value, "padrão");
  Form form(nullptr, "F_Inesperado");
  EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(ui.Failures().size(), 5u);
  EXPECT_THAT(ui.Failures()[0], HasSubstr("unexpected Confirmation: Continua ?"));
  EXPECT_THAT(ui.Failures()[4], HasSubstr("F_Inesperado"));
}

TEST_F(ScriptedUiTest, MismatchedDialogFailsAndItsExpectationStaysPending) {
  ui.ExpectMessage(MsgDlgType::Warning, "Arquivo já existe");
  MessageDlg("Arquivo já existe", MsgDlgType::Information, mbOK);  // wrong type
  MessageDlg("Arquivo ja existe", MsgDlgType::Warning, mbOK);      // wrong text
  ASSERT_EQ(ui.Failures().size(), 2u);
  EXPECT_EQ(ui.Failures()[0],
            "expected Warning: Arquivo já existe, got Information: Arquivo já existe");
  EXPECT_THAT(ui.Pending(), ElementsAre("Warning: Arquivo já existe"));
}

// A small dialog: a name edit, an OK button that checks it, a Cancel button.
struct NameDialog : Form {
  NameDialog() : Form(nullptr, "F_Nome") {
    nome = new Edit(this, "Edit_Nome");
    ok = new Button(this, "B_OK");
    auto* cancela = new Button(this, "B_Cancela");
    cancela->ModalResultValue = ModalResult::Cancel;
    ok->OnClick = [this] {
      if (nome->Text.empty()) {
        MessageDlg("Informe o nome.", MsgDlgType::Warning, mbOK);
        return;
      }
      if (nome->Text == "erro") throw EDatabaseError("ORA-00001: unique constraint");
      ModalResultValue = ModalResult::Ok;
    };
  }
  Edit* nome;
  Button* ok;
};

TEST_F(ScriptedUiTest, ModalScriptDrivesTheFormAndItsDialogsTakeTheirPlaceInTheQueue) {
  NameDialog form;
  ui.ExpectModal("F_Nome", FormScript()
                               .Click("B_OK")
                               .SetText("Edit_Nome", "erro")
                               .Click("B_OK")
                               .SetText("Edit_Nome", "Maria")
                               .Click("B_OK"))
      .ExpectMessage(MsgDlgType::Warning, "Informe o nome.")
      // An exception in a step reaches the application's handler, as a click's would.
      .ExpectMessage(MsgDlgType::Error, "ORA-00001: unique constraint")
      .ExpectMessage(MsgDlgType::Information, "depois");
  EXPECT_EQ(form.ShowModal(), ModalResult::Ok);
  EXPECT_EQ(form.nome->Text, "Maria");
  MessageDlg("depois", MsgDlgType::Information, mbOK);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_THAT(ui.Transcript(), ElementsAre("Modal: F_Nome", "Warning: Informe o nome.",
                                           "Error: ORA-00001: unique constraint",
                                           "Information: depois"));
}

TEST_F(ScriptedUiTest, ScriptFaultsAreFailuresAndTheFormEndsCancelled) {
  NameDialog form;
  ui.ExpectModal("F_Nome", FormScript().Click("B_Nada").Check("Edit_Nome"));
  EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);
  ASSERT_EQ(ui.Failures().size(), 3u);
  EXPECT_THAT(ui.Failures()[0], HasSubstr("has no B_Nada"));
  EXPECT_THAT(ui.Failures()[1], HasSubstr("Edit_Nome is no check box"));
  EXPECT_THAT(ui.Failures()[2], HasSubstr("left the form open"));

  ui.ClearRecord();
  ui.ExpectModal("F_Nome", FormScript().Click("B_Cancela").SetText("Edit_Nome", "tarde"));
  EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);
  ASSERT_EQ(ui.Failures().size(), 1u);
  EXPECT_THAT(ui.Failures()[0], HasSubstr("closed before the step"));
}

TEST_F(ScriptedUiTest, PreviewLetsTheTestInspectTheReport) {
  report::Report report;
  report.Name = "F_Relatorio_Log";
  std::string inspected;
  ui.ExpectPreview([&](report::Report& r) { inspected = r.Name; });
  ui.PreviewReport(report);
  ui.PrintReport(report);  // not expected
  EXPECT_EQ(inspected, "F_Relatorio_Log");
  EXPECT_THAT(ui.Transcript(), ElementsAre("Preview: F_Relatorio_Log", "Print: F_Relatorio_Log"));
  EXPECT_THAT(ui.Failures(), ElementsAre("unexpected Print: F_Relatorio_Log"));
}

TEST_F(ScriptedUiTest, ClipboardAndHourglassAreRecorded) {
  {
    Hourglass outer;
    Hourglass inner;
    EXPECT_TRUE(ui.HourglassOn());
  }
  EXPECT_FALSE(ui.HourglassOn());
  EXPECT_EQ(ui.HourglassCount(), 2);
  ui.SetClipboardText("técnico");
  EXPECT_EQ(ui.ClipboardText(), "técnico");
  EXPECT_THAT(ui.ClipboardHistory(), ElementsAre("técnico"));
  EXPECT_THAT(ui.Transcript(), IsEmpty());
}

}  // namespace
}  // namespace kb::ui
