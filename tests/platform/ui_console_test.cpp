// ConsoleUi: messages printed with their kind, answers from --yes / --no or the terminal, file
// dialogs from preset paths, reports written as PDF into the output folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui_script.h"

namespace kb::ui {
namespace {

using ::testing::HasSubstr;
using Answer = ConsoleOptions::Answer;

// Builds the options for one test: the unattended answer, the folder reports go to, and the paths
// that answer an open or a save dialog; an empty path leaves that dialog to the answer or the
// terminal.
ConsoleOptions Opts(Answer answer, std::string dir = ".", std::string open = {},
                    std::string save = {}) {
  ConsoleOptions o;
  o.answer = answer;
  o.output_dir = std::move(dir);
  o.open_path = std::move(open);
  o.save_path = std::move(save);
  return o;
}

// The streams are declared before ui, so they are built first and the ConsoleUi made in the
// initializer list gets live streams; moving ui above them would hand it streams not yet
// constructed.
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
  // Yes picks the Yes button when there is one and OK otherwise; No picks No, and Cancel when
  // there is no No; a lone OK comes back whatever the answer.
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
    // A read position still at 0 shows the answer was chosen without consuming any input.
    EXPECT_EQ(con.in.tellg(), 0);
  }
}

TEST(ConsoleUi, PrintsTheKindAndTheMessageLinesAndReadsTheAnswer) {
  // The lines feed the questions in order; a line that is no answer, such as "talvez", makes the
  // question be asked again, and "sim" counts as Yes.
  Console con(Opts(Answer::Ask), "talvez\nn\n\nsim\n");
  // The \r inside the message is printed as a line break after the kind prefix, which the output
  // check below expects.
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
  // Only the file name of the request is kept: "/somewhere/PG0503.REM" becomes
  // "/tmp/saida/PG0503.REM", since no save path is preset.
  save.file_name = "/somewhere/PG0503.REM";
  EXPECT_TRUE(con.ui.SaveFileDialog(save, path));
  EXPECT_EQ(path, "/tmp/saida/PG0503.REM");
  // The preset answers one dialog: asked again (the answer did not settle the question), an
  // unattended run cancels, and the terminal is asked when there is one.
  EXPECT_FALSE(con.ui.OpenFileDialog({}, path));
  // With Ask the preset path answers the first open dialog and the terminal line the second, so
  // the path ends as "/data/b.rem".
  Console preset_then_asked(Opts(Answer::Ask, ".", "/data/a.rem"), "/data/b.rem\n");
  EXPECT_TRUE(preset_then_asked.ui.OpenFileDialog({}, path));
  EXPECT_TRUE(preset_then_asked.ui.OpenFileDialog({}, path));
  EXPECT_EQ(path, "/data/b.rem");

  // No presets and Answer::No: both dialogs cancel, whereas under Answer::Yes the save dialog made
  // a path in the output folder.
  Console none(Opts(Answer::No));
  EXPECT_FALSE(none.ui.OpenFileDialog({}, path));
  EXPECT_FALSE(none.ui.SaveFileDialog(save, path));

  Console asked(Opts(Answer::Ask), "/home/x/a.ret\n\n");
  EXPECT_TRUE(asked.ui.OpenFileDialog({}, path));
  EXPECT_EQ(path, "/home/x/a.ret");
  EXPECT_FALSE(asked.ui.OpenFileDialog({}, path));  // an empty answer cancels
}

TEST(ConsoleUi, ModalFormsRunTheirHandlerOrTakeTerminalCommands) {
  // The controls are made with new on the form as owner and never deleted here; the form frees
  // them.
  Form form(nullptr, "F_Nome");
  form.Caption = "Nome";
  auto* edit = new Edit(&form, "Edit_Nome");
  auto* ok = new Button(&form, "B_OK");
  ok->Caption = "&OK";
  ok->OnClick = [&] { form.ModalResultValue = ModalResult::Ok; };

  // set takes the rest of the line as the text, spaces included; an unknown control is reported
  // and reading goes on; the click on B_OK runs its handler, which sets the result and ends the
  // loop.
  Console con(Opts(Answer::Ask), "set Edit_Nome Maria da Silva\nclick nada\nclick B_OK\n");
  EXPECT_EQ(con.ui.RunModal(form), ModalResult::Ok);
  EXPECT_EQ(edit->Text, "Maria da Silva");
  // The listing shows the form name with its caption, each edit with its current text (empty when
  // printed) and each button with its caption.
  EXPECT_THAT(con.out.str(), HasSubstr("Form: F_Nome (Nome)\n  Edit_Nome = \n  B_OK (&OK)\n"));
  EXPECT_THAT(con.out.str(), HasSubstr("no control nada"));

  // Reset before each new run: a result already set ends the modal loop at once without asking
  // anyone.
  form.ModalResultValue = ModalResult::None;
  Console handled(Opts(Answer::Ask));
  // Registered under the name in another case, the handler still matches F_Nome; it replaces the
  // terminal, so no input is given.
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

// A form as the library's forms are: an edit whose exit handler refuses a blank code, a button
// that opens a modal detail form, a button that asks before it tells.
struct PedidoForm {
  // detail is a separate form without owner, shown modally from the B_Detalhe click; its memo and
  // button belong to it, not to form.
  PedidoForm() {
    codigo = new Edit(&form, "Edit_Codigo");
    // A blank code shows a warning and throws EAbort, which refuses the exit and keeps the focus
    // on Edit_Codigo; a script run reports this as a fault.
    codigo->OnExit = [this] {
      if (codigo->Text.empty()) {
        MessageDlg("Informe o código!", MsgDlgType::Warning, mbOK);
        throw EAbort();
      }
    };
    nome = new Edit(&form, "Edit_Nome");
    auto* detalhe = new Button(&form, "B_Detalhe");
    detalhe->OnClick = [this] { observacao_ok = detail.ShowModal() == ModalResult::Ok; };
    auto* grava = new Button(&form, "B_Grava");
    grava->OnClick = [this] {
      // Any answer but Yes returns before gravado is set, so No or a cancelled question leaves it
      // false.
      if (MessageDlg("Grava?", MsgDlgType::Confirmation, mbYes | mbNo) != ModalResult::Yes) return;
      gravado = true;
      MessageDlg("Operação confirmada !", MsgDlgType::Information, mbOK);
    };
    obs = new Memo(&detail, "Memo_Obs");
    auto* ok = new Button(&detail, "B_OK");
    // With a modal result on the button, a click ends the detail form's loop with Ok without any
    // handler.
    ok->ModalResultValue = ModalResult::Ok;
  }
  // Default member initializers run before the constructor body, so form and detail exist when the
  // body creates controls on them, though they are written below it.
  Form form{nullptr, "F_Pedido"};
  Form detail{nullptr, "F_Detalhe"};
  Edit* codigo;
  Edit* nome;
  Memo* obs;
  bool observacao_ok = false;
  bool gravado = false;
};

TEST(ConsoleUi, AScriptDrivesNestedModalFormsAndAnswersTheDialogs) {
  PedidoForm p;
  // The doubled backslash puts a literal backslash-n into the script, which set turns into a line
  // break for the memo.
  std::istringstream script(
      "# the code is left blank first: its exit handler keeps the focus\n"
      "set Edit_Codigo\n"
      "set Edit_Nome Ana\n"
      "set Edit_Codigo 12\n"
      "set Edit_Nome Ana\n"
      "\n"
      "click B_Detalhe\n"
      "set Memo_Obs primeira\\nsegunda\n"
      "click B_OK\n"
      "click B_Grava\n"
      "answer Yes\n"
      "click nada\n"
      "answer No\n"
      "select Edit_Nome x\n");
  ConsoleOptions o = Opts(Answer::Ask);
  o.script = &script;
  Console con(o);
  // The form's handlers call the free MessageDlg; scope makes con.ui the UI those calls reach,
  // which is how their dialogs appear in con.out.
  ScopedUi scope(con.ui);
  EXPECT_EQ(con.ui.RunModal(p.form), ModalResult::Cancel);  // the script ended
  EXPECT_EQ(p.codigo->Text, "12");
  EXPECT_EQ(p.nome->Text, "Ana");
  EXPECT_TRUE(p.observacao_ok);
  EXPECT_EQ(p.obs->Lines.lines(), (std::vector<std::string>{"primeira", "segunda"}));
  EXPECT_TRUE(p.gravado);
  const std::string out = con.out.str();
  EXPECT_THAT(out, HasSubstr("> set Edit_Nome Ana\nWarning: Informe o código!\n  -> OK\n"
                             "  script line 3: the focus stayed on Edit_Codigo\n"));
  EXPECT_THAT(out, HasSubstr("> click B_Detalhe\nForm: F_Detalhe\n> set Memo_Obs"));
  EXPECT_THAT(out, HasSubstr("Confirmation: Grava?\n> answer Yes\n"
                             "Information: Operação confirmada !\n  -> OK\n"));
  EXPECT_THAT(out, HasSubstr("script line 12: no control nada\n"));
  EXPECT_THAT(out, HasSubstr("script line 13: no dialog is waiting for \"answer No\"\n"));
  EXPECT_THAT(out, HasSubstr("script line 14: select needs numbers, not 'x'\n"));
  EXPECT_THAT(out, HasSubstr("the script ends: F_Pedido is cancelled\n"));
  EXPECT_EQ(con.ui.ScriptFaults(), 4);
}

// A script acts only on the form that runs: the controls of a dialog it made and is not
// showing, of a hidden panel, and the dialog itself are faults, and nothing of theirs runs.
TEST(ConsoleUi, ControlsOfAFormThatIsNotShowingAreFaults) {
  Form form(nullptr, "F_Cheque");
  auto* painel = new Panel(&form, "pnlConta");
  painel->Visible = false;
  int clicks = 0;
  auto* escondido = new Button(painel, "B_Conta");
  escondido->OnClick = [&] { ++clicks; };
  auto* dialogo = new Form(&form, "F_Modifica");
  for (const char* nome : {"B_OK", "B_Cancela"}) {
    auto* b = new Button(dialogo, nome);
    b->OnClick = [&] { ++clicks; };
  }
  new Edit(dialogo, "Edit_Nominal");
  std::istringstream script(
      "click B_OK\nclick b_cancela\nset Edit_Nominal x\nclick F_Modifica\nclick B_Conta\n"
      "show B_OK\nok\n");
  ConsoleOptions o = Opts(Answer::Ask);
  o.script = &script;
  Console con(o);
  ScopedUi scope(con.ui);
  EXPECT_EQ(con.ui.RunModal(form), ModalResult::Ok);
  // Zero clicks shows that none of the refused actions ran a handler.
  EXPECT_EQ(clicks, 0);
  const std::string out = con.out.str();
  EXPECT_THAT(out, HasSubstr("script line 1: B_OK is on F_Modifica, which is not showing\n"));
  EXPECT_THAT(out, HasSubstr("script line 2: b_cancela is on F_Modifica, which is not showing\n"));
  EXPECT_THAT(out,
              HasSubstr("script line 3: Edit_Nominal is on F_Modifica, which is not showing\n"));
  EXPECT_THAT(out, HasSubstr("script line 4: F_Modifica is a form that is not showing\n"));
  EXPECT_THAT(out, HasSubstr("script line 5: B_Conta is disabled or hidden\n"));
  EXPECT_THAT(out, HasSubstr("script line 6: no control B_OK\n"));
  EXPECT_EQ(con.ui.ScriptFaults(), 6);
}

TEST(ConsoleUi, AQuestionWithoutItsAnswerLineTakesTheAnswerThatEndsIt) {
  PedidoForm p;
  // "answer Retry" names no button of the Yes/No question, a fault that answers No; the second
  // question meets "ok" instead of an answer line, another fault answering No; then "ok" ends the
  // form with Ok.
  std::istringstream script("set Edit_Codigo 1\nclick B_Grava\nanswer Retry\nclick B_Grava\nok\n");
  ConsoleOptions o = Opts(Answer::Yes);  // --yes does not answer for a script
  o.script = &script;
  Console con(o);
  ScopedUi scope(con.ui);
  EXPECT_EQ(con.ui.RunModal(p.form), ModalResult::Ok);
  EXPECT_FALSE(p.gravado);
  EXPECT_THAT(con.out.str(), HasSubstr("script line 3: the dialog has no button Retry\n  -> No\n"));
  EXPECT_THAT(con.out.str(), HasSubstr("script line 4: the question needs an answer line\n  -> No\n"));
  EXPECT_EQ(con.ui.ScriptFaults(), 2);
}

TEST(ConsoleUi, ScriptLinesReadAsActionsAnswersAndKeys) {
  struct Case {
    const char* line;
    ScriptLine::Kind kind;
    const char* control;
    size_t steps;
  };
  // Comment lines are Empty; verbs match in any case (LEAVE); set is the only verb here with two
  // steps; key takes F3 but not F13; date rejects 31/02; answer takes a button name in any case
  // and keeps the rest as its value; an unknown verb is Bad yet keeps its control.
  const Case kCases[] = {
      {"  # nada", ScriptLine::Kind::Empty, "", 0},
      {"set Word_Search  dois espaços", ScriptLine::Kind::Action, "Word_Search", 2},
      {"LEAVE Edit_Instrucao", ScriptLine::Kind::Action, "Edit_Instrucao", 1},
      {"select DBGrid1 0 2 3", ScriptLine::Kind::Action, "DBGrid1", 1},
      {"date AdrockDateTimeEdit1 01/03/2024", ScriptLine::Kind::Action, "AdrockDateTimeEdit1", 1},
      {"key F3", ScriptLine::Kind::Action, "", 1},
      {"key Ctrl+Del", ScriptLine::Kind::Action, "", 1},
      {"answer ok C:\\retorno.ret", ScriptLine::Kind::Answer, "", 0},
      {"cancel", ScriptLine::Kind::Result, "", 0},
      {"show Label6", ScriptLine::Kind::Show, "Label6", 0},
      {"key F13", ScriptLine::Kind::Bad, "", 0},
      {"date X 31/02/2024", ScriptLine::Kind::Bad, "X", 0},
      {"answer talvez", ScriptLine::Kind::Bad, "", 0},
      {"pula X", ScriptLine::Kind::Bad, "X", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const ScriptLine l = ParseScriptLine(c.line);
    EXPECT_EQ(l.kind, c.kind);
    EXPECT_EQ(l.control, c.control);
    EXPECT_EQ(l.steps.Steps().size(), c.steps);
  }
  EXPECT_EQ(ParseScriptLine("answer OK C:\\retorno.ret").value, "C:\\retorno.ret");
  // Only one of the two spaces separates the arguments, so the text keeps a leading space.
  EXPECT_EQ(ParseScriptLine("set Word_Search  dois espaços").steps.Steps()[1].description,
            "set the text of Word_Search to \" dois espaços\"");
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
  // "F_Relatorio_Log/../x" loses its slashes and dots to give F_Relatorio_Logx; the second report
  // of that name gets "-2" instead of overwriting the first, and preview and print both write a
  // file.
  EXPECT_EQ(con.ui.WrittenReports()[0], (dir / "F_Relatorio_Logx.pdf").string());
  EXPECT_EQ(con.ui.WrittenReports()[1], (dir / "F_Relatorio_Logx-2.pdf").string());
  for (const auto& p : con.ui.WrittenReports()) EXPECT_TRUE(std::filesystem::exists(p));
  EXPECT_THAT(con.out.str(), HasSubstr("Report: " + con.ui.WrittenReports()[0] + "\n"));
  // The clipboard text is printed with its \r\n breaks as \n, while ClipboardText returns it as it
  // was set.
  con.ui.SetClipboardText("****** Mensagem Exibida ******\r\nfalha\r\n");
  EXPECT_THAT(con.out.str(), HasSubstr("Clipboard:\n****** Mensagem Exibida ******\nfalha\n"));
  EXPECT_EQ(con.ui.ClipboardText(), "****** Mensagem Exibida ******\r\nfalha\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb::ui
