// ConsoleUi: messages printed with their kind, answers from --yes / --no or the terminal, file
// dialogs from preset paths, reports written as PDF into the output folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/report/report.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/forms.h"

namespace kb::ui {
namespace {

using ::testing::HasSubstr;
using Answer = ConsoleOptions::Answer;

ConsoleOptions Opts(Answer answer, std::string dir = ".", std::string open = {},
                    std::string save = {}) {
  ConsoleOptions o;
  o.answer = answer;
  o.output_dir = std::move(dir);
  o.open_path = std::move(open);
  o.save_path = std::move(save);
  return o;
}

struct Console {
  explicit Console(ConsoleOptions options, std::string input = {})
      : in(std::move(input)), ui(in, out, std::move(options)) {}
  std::istringstream in;
  std::ostringstream out;
  ConsoleUi ui;
};

TEST(ConsoleUi, UnattendedRunsAnswerEveryQuestionWithoutReading) {
  struct Case {
    Answer answer;
    MsgDlgButtons buttons;
    ModalResult want;
  };
  const Case cases[] = {
      {Answer::Yes, mbYes | mbNo, ModalResult::Yes},
      {Answer::Yes, mbOK | mbCancel, ModalResult::Ok},
      {Answer::No, mbYes | mbNo | mbCancel, ModalResult::No},
      {Answer::No, mbOK | mbCancel, ModalResult::Cancel},
      {Answer::No, mbOK, ModalResult::Ok},  // a single button is no question
  };
  for (const auto& c : cases) {
    Console con(Opts(c.answer), "this input is never read\n");
    EXPECT_EQ(con.ui.MessageDlg("Confirma ?", MsgDlgType::Confirmation, c.buttons), c.want);
    EXPECT_EQ(con.in.tellg(), 0);
  }
}

TEST(ConsoleUi, PrintsTheKindAndTheMessageLinesAndReadsTheAnswer) {
  Console con(Opts(Answer::Ask), "talvez\nn\n\nsim\n");
  EXPECT_EQ(con.ui.MessageDlg("Arquivo com erro na linha 3 (Tamanho inválido).\rTente gerá-lo "
                              "novamente!",
                              MsgDlgType::Information, mbOK),
            ModalResult::Ok);
  EXPECT_EQ(con.ui.MessageDlg("Substitui ?", MsgDlgType::Confirmation, mbYes | mbNo),
            ModalResult::No);  // "talvez" is asked again
  EXPECT_EQ(con.ui.MessageDlg("Continua ?", MsgDlgType::Warning, mbYes | mbNo),
            ModalResult::Yes);
  // The end of the input answers so that the code ends.
  EXPECT_EQ(con.ui.MessageDlg("Mais ?", MsgDlgType::Confirmation, mbYes | mbNo | mbCancel),
            ModalResult::Cancel);
  EXPECT_THAT(con.out.str(),
              HasSubstr("Information: Arquivo com erro na linha 3 (Tamanho inválido).\n"
                        "Tente gerá-lo novamente!\n"));
  EXPECT_THAT(con.out.str(), HasSubstr("Confirmation: Substitui ?\n  [Yes/No]? "));
}

TEST(ConsoleUi, FileDialogsTakeThePresetPathsOrTheTerminal) {
  ConsoleOptions preset = Opts(Answer::Yes, "/tmp/saida", "/data/retorno.ret");
  Console con(preset);
  std::string path;
  EXPECT_TRUE(con.ui.OpenFileDialog({}, path));
  EXPECT_EQ(path, "/data/retorno.ret");
  FileDialogRequest save;
  save.file_name = "/somewhere/PG0503.REM";
  EXPECT_TRUE(con.ui.SaveFileDialog(save, path));
  EXPECT_EQ(path, "/tmp/saida/PG0503.REM");
  // The preset answers one dialog: asked again (the answer did not settle the question), an
  // unattended run cancels, and the terminal is asked when there is one.
  EXPECT_FALSE(con.ui.OpenFileDialog({}, path));
  Console preset_then_asked(Opts(Answer::Ask, ".", "/data/a.rem"), "/data/b.rem\n");
  EXPECT_TRUE(preset_then_asked.ui.OpenFileDialog({}, path));
  EXPECT_TRUE(preset_then_asked.ui.OpenFileDialog({}, path));
  EXPECT_EQ(path, "/data/b.rem");

  Console none(Opts(Answer::No));
  EXPECT_FALSE(none.ui.OpenFileDialog({}, path));
  EXPECT_FALSE(none.ui.SaveFileDialog(save, path));

  Console asked(Opts(Answer::Ask), "/home/x/a.ret\n\n");
  EXPECT_TRUE(asked.ui.OpenFileDialog({}, path));
  EXPECT_EQ(path, "/home/x/a.ret");
  EXPECT_FALSE(asked.ui.OpenFileDialog({}, path));  // an empty answer cancels
}

TEST(ConsoleUi, ModalFormsRunTheirHandlerOrTakeTerminalCommands) {
  Form form(nullptr, "F_Nome");
  form.Caption = "Nome";
  auto* edit = new Edit(&form, "Edit_Nome");
  auto* ok = new Button(&form, "B_OK");
  ok->Caption = "&OK";
  ok->OnClick = [&] { form.ModalResultValue = ModalResult::Ok; };

  Console con(Opts(Answer::Ask), "set Edit_Nome Maria da Silva\nclick nada\nclick B_OK\n");
  EXPECT_EQ(con.ui.RunModal(form), ModalResult::Ok);
  EXPECT_EQ(edit->Text, "Maria da Silva");
  EXPECT_THAT(con.out.str(), HasSubstr("Form: F_Nome (Nome)\n  Edit_Nome = \n  B_OK (&OK)\n"));
  EXPECT_THAT(con.out.str(), HasSubstr("no control nada"));

  form.ModalResultValue = ModalResult::None;
  Console handled(Opts(Answer::Ask));
  handled.ui.OnModal("f_nome", [](Form& f) {
    f.Find<Edit>("Edit_Nome")->SetText("pelo programa");
    return ModalResult::Ok;
  });
  EXPECT_EQ(handled.ui.RunModal(form), ModalResult::Ok);
  EXPECT_EQ(edit->Text, "pelo programa");

  form.ModalResultValue = ModalResult::None;
  Console unattended(Opts(Answer::No));
  EXPECT_EQ(unattended.ui.RunModal(form), ModalResult::Cancel);
}

TEST(ConsoleUi, ReportsAreWrittenAsPdfWithTheirPathPrinted) {
  const auto dir = std::filesystem::temp_directory_path() / "kb_console_ui_test";
  std::filesystem::remove_all(dir);
  Console con(Opts(Answer::Yes, dir.string()));
  report::Report r;
  r.Name = "F_Relatorio_Log/../x";  // only letters, digits, _ and - make the file name
  r.AddBand(report::BandKind::Title, "T", 10).AddLabel("L", "Olá", 0, 0);
  con.ui.PreviewReport(r);
  con.ui.PrintReport(r);
  ASSERT_EQ(con.ui.WrittenReports().size(), 2u);
  EXPECT_EQ(con.ui.WrittenReports()[0], (dir / "F_Relatorio_Logx.pdf").string());
  EXPECT_EQ(con.ui.WrittenReports()[1], (dir / "F_Relatorio_Logx-2.pdf").string());
  for (const auto& p : con.ui.WrittenReports()) EXPECT_TRUE(std::filesystem::exists(p));
  EXPECT_THAT(con.out.str(), HasSubstr("Report: " + con.ui.WrittenReports()[0] + "\n"));
  con.ui.SetClipboardText("****** Mensagem Exibida ******\r\nfalha\r\n");
  EXPECT_THAT(con.out.str(), HasSubstr("Clipboard:\n****** Mensagem Exibida ******\nfalha\n"));
  EXPECT_EQ(con.ui.ClipboardText(), "****** Mensagem Exibida ******\r\nfalha\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb::ui
