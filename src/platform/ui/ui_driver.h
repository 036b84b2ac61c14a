// Everything that needs a person goes through one UiDriver: message dialogs, message box, input
// box, file and print dialogs, the modal loop of a form, report preview, clipboard, hourglass.
// ScriptedUi (tests) and ConsoleUi (the command line) implement it.
#pragma once

#include <string>
#include <vector>

namespace kb::report {
class Report;
}

namespace kb::ui {

class Form;

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum MsgDlgBtn : unsigned {
  mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
  mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7,
};
using MsgDlgButtons = unsigned;

enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5,
                         Yes = 6, No = 7, All = 8 };

struct FileDialogRequest {
  std::string title;
  std::string file_name;    // initial name/path
  std::string filter;       // "ret|*.ret|txt|*.txt"
  std::string default_ext;  // "REM"
  std::string initial_dir;
};

// The print dialog of a print job: what it shows and what the user chose in it.
struct PrintSetup {
  std::string caption;
  int pages = 0;         // pages of the job (shown, not chosen)
  std::string printer;   // the printer model
  bool preview = false;  // show the job instead of printing it
  int copies = 1;
  int from_page = 0;     // 0: from the first page
  int to_page = 0;       // 0: to the last page
};

class UiDriver {
 public:
  virtual ~UiDriver() = default;

  // MessageDlg of the ERP's platform: the text, its type and the buttons; returns the button
  // pressed.
  virtual ModalResult MessageDlg(const std::string& text, MsgDlgType type,
                                 MsgDlgButtons buttons) = 0;
  // Plain message box (Application.MessageBox / ShowMessage); returns the button pressed.
  virtual ModalResult MessageBox(const std::string& text, const std::string& caption,
                                 MsgDlgButtons buttons) = 0;
  // InputBox/InputQuery: false when cancelled; value holds the default and receives the answer.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
  // Open/save dialogs: false when cancelled; path receives the chosen file.
  virtual bool OpenFileDialog(const FileDialogRequest& request, std::string& path) = 0;
  virtual bool SaveFileDialog(const FileDialogRequest& request, std::string& path) = 0;
  // Printer set-up/print dialog: false when cancelled.
  virtual bool PrintDialog(const std::string& caption) = 0;
  // The print dialog of a print job: false when cancelled; when confirmed, setup holds the
  // user's choices. A driver that offers no choices answers as PrintDialog does.
  virtual bool PrintJobDialog(PrintSetup& setup) { return PrintDialog(setup.caption); }
  // The modal loop of a form: runs until the form has a modal result (actions of the script or
  // the terminal drive its controls); returns that result.
  virtual ModalResult RunModal(Form& form) = 0;
  // A form shown without waiting.
  virtual void ShowNonModal(Form& form) = 0;
  // Report preview; returns when the user closes it.
  virtual void PreviewReport(report::Report& report) = 0;
  // The report goes straight to the printer.
  virtual void PrintReport(report::Report& report) = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() const = 0;
  virtual void SetHourglass(bool on) = 0;
};

// The driver the library talks to; set by the host (tests, command line) before use.
UiDriver& Ui();
void SetUi(UiDriver* driver);

bool HasUi();

// Installs a driver for a scope and puts the previous one back.
class ScopedUi {
 public:
  explicit ScopedUi(UiDriver& driver);
  ~ScopedUi();
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  UiDriver* previous_;
};

// Shorthands of the ERP's platform.
ModalResult MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons);
// A message dialog without an icon and one OK button (MsgDlgType::Custom).
void ShowMessage(const std::string& text);
ModalResult MessageBox(const std::string& text, const std::string& caption,
                       MsgDlgButtons buttons);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// InputBox of the ERP's platform: the default when cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& default_value);

// Names for the transcripts of the drivers: "Warning", "Error", "Information", "Confirmation",
// "Message" (custom); "OK", "Cancel", "Yes", ...
std::string DescribeType(MsgDlgType type);
std::string DescribeResult(ModalResult result);
// The answer that ends what asked, for a dialog nobody can answer: Cancel, else No, else Abort,
// else OK.
ModalResult SafeAnswer(MsgDlgButtons buttons);

// Sets the hourglass cursor for a scope.
class Hourglass {
 public:
  Hourglass() { Ui().SetHourglass(true); }
  ~Hourglass() { Ui().SetHourglass(false); }
};

}  // namespace kb::ui
