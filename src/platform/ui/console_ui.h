// ConsoleUi: the UiDriver of the command line. Prints each message with its kind, asks on the
// terminal or answers from --yes / --no for unattended runs, answers file dialogs from a preset
// path or the terminal, writes a previewed or printed report as PDF into an output folder and
// prints its path, and prints the clipboard text it is given.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "platform/ui/ui_driver.h"
#include "platform/ui/ui_script.h"

namespace kb::ui {

struct ConsoleOptions {
  enum class Answer { Ask, Yes, No };
  // Ask: questions go to the terminal. Yes / No: every question is answered so, without asking.
  Answer answer = Answer::Ask;
  std::string output_dir = ".";  // where previewed and printed reports are written
  std::string open_path;         // the answer of the first open dialog, when set
  std::string save_path;         // the answer of every save dialog, when set
  // The actions on the modal forms and the answers of the dialogs, one a line (ui_script.h);
  // when set, they are read from here instead of the terminal, and --yes / --no do not apply.
  std::istream* script = nullptr;
};

class ConsoleUi : public UiDriver {
 public:
  // Errors and warnings (error and warning dialogs, the lines of a script that did not fit, a
  // report that could not be written) go to `err`, everything else to `out`, so that a script
  // can tell them apart; `out` is flushed before each of them, so that both keep their order
  // where they meet.
  ConsoleUi(std::istream& in, std::ostream& out, std::ostream& err, ConsoleOptions options = {});
  // The same with `err` standard error when `out` is standard output, else `out` itself (a
  // console on a stream of the caller's keeps all it says there).
  ConsoleUi(std::istream& in, std::ostream& out, ConsoleOptions options = {});

  // A modal form of that name (case-insensitive) is run by the handler, which returns its
  // result; the command line registers one for each form it knows how to fill.
  void OnModal(const std::string& form_name, std::function<ModalResult(Form&)> handler);
  // The same for a form that says an error (the error form): its line "Form: NAME (CAPTION)" is
  // said where errors are, beside what the handler says of it.
  void OnErrorModal(const std::string& form_name, std::function<ModalResult(Form&)> handler);

  // Where an error or a warning is said (also by a form the caller fills, such as the error
  // form): what was said before it is flushed first.
  std::ostream& Err();

  // The PDF files written, in order.
  const std::vector<std::string>& WrittenReports() const { return written_; }
  // Lines of the script (or the terminal) that did not fit what the user met: an unknown or
  // disabled control, a question without an answer line, an answer nobody asked for.
  int ScriptFaults() const { return faults_; }
  // Print dialogs the user cancelled (what they were for was not printed).
  int CancelledPrintDialogs() const { return cancelled_print_; }

  ModalResult MessageDlg(const std::string& text, MsgDlgType type,
                         MsgDlgButtons buttons) override;
  ModalResult MessageBox(const std::string& text, const std::string& caption,
                         MsgDlgButtons buttons) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  bool OpenFileDialog(const FileDialogRequest& request, std::string& path) override;
  bool SaveFileDialog(const FileDialogRequest& request, std::string& path) override;
  bool PrintDialog(const std::string& caption) override;
  // Shows the job's pages and the choices as the settings made them; the user confirms or
  // cancels.
  bool PrintJobDialog(PrintSetup& setup) override;
  // Without a handler: with a script, its lines act on the form until it has a result (the
  // form is cancelled when the script ends); unattended runs end the form with OK (--yes) or
  // Cancel (--no); on the terminal the form's controls are listed and the user types the same
  // lines as a script holds ("set NAME TEXT", "click NAME", "ok", "cancel", ...).
  ModalResult RunModal(Form& form) override;
  void ShowNonModal(Form& form) override;
  void PreviewReport(report::Report& report) override;
  void PrintReport(report::Report& report) override;
  // A positioned form is written as PDF like a report: into the folder its preview settings
  // name, else the output folder.
  void PreviewForm(report::FormReport& form) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() const override { return clipboard_; }
  void SetHourglass(bool) override {}

 private:
  // One line from the terminal; false at its end.
  bool ReadLine(std::string& line);
  // The next line of the script that is not empty, taken or only looked at; false at its end.
  bool NextScriptLine(ScriptLine& line);
  const ScriptLine* PeekScriptLine();
  // The answer of a dialog from the script: its answer line, or the one button; the button
  // that ends what asked when the line is missing or names a button not offered.
  ModalResult ScriptAnswer(MsgDlgButtons buttons, std::optional<std::string>* value = nullptr);
  void Fault(const std::string& what);
  // Runs a line of the modal loop on the form; false at the end of the input.
  void RunLine(Form& form, const ScriptLine& line);
  // The controls a script line can act on, in tab order, each with its caption or text.
  void ListControls(Form& form);
  void ShowControl(Form& form, const std::string& name);
  ModalResult Choose(MsgDlgButtons buttons);
  // A file dialog's answer from the terminal (an empty line cancels); unattended: cancelled.
  bool AskPath(const FileDialogRequest& request, std::string& path);
  // A document rendered as PDF at a free path of the folder (empty: the output folder;
  // NextPath); a write that fails is said on the console and raised.
  std::string WritePdf(const std::string& name, const std::function<std::string()>& render,
                       const std::string& folder = {});
  std::string WriteReport(report::Report& report);
  // A free path for a document of that name in the folder (empty: the output folder), not
  // written before by this console.
  std::string NextPath(const std::string& name, const std::string& folder = {});

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  ConsoleOptions options_;
  struct Handler {
    std::function<ModalResult(Form&)> run;
    bool error = false;  // the form says an error (OnErrorModal)
  };
  std::map<std::string, Handler> handlers_;  // names in upper case
  std::vector<std::string> written_;
  std::string clipboard_;
  bool open_path_given_ = false;  // open_path has answered a dialog
  int line_number_ = 0;   // lines of the script read so far
  int running_line_ = 0;  // the line being run (faults name it)
  std::optional<ScriptLine> peeked_;
  int faults_ = 0;
  int cancelled_print_ = 0;
};

}  // namespace kb::ui
