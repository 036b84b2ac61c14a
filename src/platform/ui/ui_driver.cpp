// The one door to the person: the driver the host has set, and the ERP platform's shorthands.
#include "platform/ui/ui_driver.h"

#include "platform/errors.h"

namespace kb::ui {

namespace {
// The one driver for the whole process, null until SetUi or a ScopedUi installs one; Ui, HasUi and
// ScopedUi all read or write it.
UiDriver* g_driver = nullptr;
}

UiDriver& Ui() {
  if (!g_driver) {
    // A host that reaches the user without having set a driver is a programming error.
    throw Exception("kb::ui: no UiDriver set (call SetUi first)");
  }
  return *g_driver;
}

// Keeps nothing of the old driver; passing null makes HasUi false and every later Ui call throw.
void SetUi(UiDriver* driver) { g_driver = driver; }

bool HasUi() { return g_driver != nullptr; }

// Default for drivers without a form viewer: it throws ENotAvailable instead of returning as if
// the form had been shown.
void UiDriver::PreviewForm(report::FormReport&) {
  throw ENotAvailable("This user interface has no viewer for forms");
}

// The previous driver, which may be null, is saved and the destructor restores it, so nested
// scopes must end in reverse order of their creation.
ScopedUi::ScopedUi(UiDriver& driver) : previous_(g_driver) { g_driver = &driver; }
ScopedUi::~ScopedUi() { g_driver = previous_; }

ModalResult MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons) {
  return Ui().MessageDlg(text, type, buttons);
}

// ShowMessage of the ERP's platform is a message dialog without an icon and with one OK button.
void ShowMessage(const std::string& text) { Ui().MessageDlg(text, MsgDlgType::Custom, mbOK); }

ModalResult MessageBox(const std::string& text, const std::string& caption,
                       MsgDlgButtons buttons) {
  return Ui().MessageBox(text, caption, buttons);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return Ui().InputQuery(caption, prompt, value);
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& default_value) {
  // Starts from the default so that the driver shows it as the current value.
  std::string value = default_value;
  // On cancel the default is returned even if the driver changed value before refusing.
  if (!Ui().InputQuery(caption, prompt, value)) return default_value;
  return value;
}

std::string DescribeType(MsgDlgType type) {
  switch (type) {
    case MsgDlgType::Warning: return "Warning";
    case MsgDlgType::Error: return "Error";
    case MsgDlgType::Information: return "Information";
    case MsgDlgType::Confirmation: return "Confirmation";
    case MsgDlgType::Custom: return "Message";
  }
  // Reached only for a value outside the enum's members.
  return "Message";
}

std::string DescribeResult(ModalResult result) {
  switch (result) {
    case ModalResult::None: return "None";
    case ModalResult::Ok: return "OK";
    case ModalResult::Cancel: return "Cancel";
    case ModalResult::Abort: return "Abort";
    case ModalResult::Retry: return "Retry";
    case ModalResult::Ignore: return "Ignore";
    case ModalResult::Yes: return "Yes";
    case ModalResult::No: return "No";
    case ModalResult::All: return "All";
  }
  return "None";
}

// Checks run from the most cautious button down: mbYes|mbNo|mbCancel gives Cancel, mbYes|mbNo
// gives No, mbOK alone gives Ok, and an empty set (0) also gives Ok.
ModalResult SafeAnswer(MsgDlgButtons buttons) {
  if (buttons & mbCancel) return ModalResult::Cancel;
  if (buttons & mbNo) return ModalResult::No;
  if (buttons & mbAbort) return ModalResult::Abort;
  if (buttons & mbOK) return ModalResult::Ok;
  if (buttons & mbIgnore) return ModalResult::Ignore;
  if (buttons & mbRetry) return ModalResult::Retry;
  if (buttons & mbYes) return ModalResult::Yes;
  if (buttons & mbAll) return ModalResult::All;
  return ModalResult::Ok;
}

}  // namespace kb::ui
