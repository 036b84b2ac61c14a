// ScriptedUi: the UiDriver of the tests. A queue of expected dialogs with their answers, in the
// order the user meets them (dialogs raised while a modal form's steps run take their places in
// the same queue), a record of everything shown, and failures for what nobody expected.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_driver.h"

namespace kb::ui {

class Form;
class Component;
struct ShortCut;

// Steps on a modal form's controls, run in order as the user would do them: an exception from
// a step goes to the application's handler (as from a click in the form's message loop), and
// the form's loop ends when it has a modal result. A step naming a control the form lacks is a
// failure of the script.
class FormScript {
 public:
  FormScript& SetText(const std::string& control, const std::string& text);  // edit, memo, combo
  FormScript& Click(const std::string& control);     // control or menu item
  FormScript& DblClick(const std::string& control);
  FormScript& Check(const std::string& control, bool checked = true);  // check/radio button
  // A combo's or radio group's item; a grid's row (0-based).
  FormScript& Select(const std::string& control, int index);
  FormScript& SetDate(const std::string& control, double date);
  FormScript& Focus(const std::string& control);
  // The focus leaves the control (it takes it first when it has not got it): its OnExit runs.
  FormScript& Leave(const std::string& control);
  // A grid's rows (0-based) in place of its selection, the last one current; or a combo's or
  // radio group's item (one index).
  FormScript& Choose(const std::string& control, std::vector<int> rows);
  FormScript& Key(char key);                  // a key pressed on the form (Form::KeyPress)
  FormScript& KeyDown(const ShortCut& key);   // a key without a character (Form::KeyDown)
  FormScript& Type(const std::string& text);  // each byte as a key
  FormScript& Close();                        // Form::Close
  // Anything else (also checks on the form's state, with gtest in the test's own lambda).
  FormScript& Do(std::function<void(Form&)> step, std::string description = "step");

  struct Step {
    std::string description;
    std::string control;  // empty: the step acts on the form
    std::function<void(Form&, Component*)> run;
  };
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  FormScript& Add(std::string description, std::string control,
                  std::function<void(Form&, Component*)> run);
  std::vector<Step> steps_;
};

// Runs one step on the form as the user would: an exception of the form's own code goes to
// the application's handler. Returns what was wrong with the step itself (a control the form
// lacks, a control of another kind), empty when it ran.
std::string RunStep(Form& form, const FormScript::Step& step);

class ScriptedUi : public UiDriver {
 public:
  enum class Kind { Message, MessageBox, Input, OpenFile, SaveFile, PrintDialog, Modal, Show,
                    Preview, Print };

  // What the user saw, in order.
  struct Seen {
    Seen(Kind k, std::string t, std::string c = {})
        : kind(k), text(std::move(t)), caption(std::move(c)) {}
    Kind kind;
    std::string text;     // the message, prompt, form name, report name or dialog title
    std::string caption;  // message box / input caption
    MsgDlgType type = MsgDlgType::Custom;
    MsgDlgButtons buttons = 0;
    ModalResult answer = ModalResult::None;
    FileDialogRequest request;  // file dialogs
    PrintSetup setup;           // a job's print dialog, as the user left it
  };

  ScriptedUi() = default;
  ~ScriptedUi() override = default;

  // ---- Expectations, in the order the dialogs come ----
  // A message dialog of that type and exactly that text; answered with the given button.
  ScriptedUi& ExpectMessage(MsgDlgType type, std::string text,
                            ModalResult answer = ModalResult::Ok);
  // The same, matching a part of the text.
  ScriptedUi& ExpectMessageContaining(MsgDlgType type, std::string part,
                                      ModalResult answer = ModalResult::Ok);
  // ShowMessage (a custom-type dialog with OK).
  ScriptedUi& ExpectShowMessage(std::string text);
  ScriptedUi& ExpectMessageBox(std::string text, ModalResult answer = ModalResult::Ok);
  // An input box with that prompt: the answer, or nullopt to cancel.
  ScriptedUi& ExpectInput(std::string prompt, std::optional<std::string> answer);
  // File dialogs: the chosen path, or nullopt to cancel.
  ScriptedUi& ExpectOpenFile(std::optional<std::string> path);
  ScriptedUi& ExpectSaveFile(std::optional<std::string> path);
  // A print dialog (PrintDialog or a job's PrintJobDialog); choose (optional) makes the user's
  // choices in a job's dialog before it is confirmed.
  ScriptedUi& ExpectPrintDialog(bool confirm = true,
                                std::function<void(PrintSetup&)> choose = {});
  // Report preview / direct print; inspect (optional) sees the report while it is shown.
  ScriptedUi& ExpectPreview(std::function<void(report::Report&)> inspect = {});
  ScriptedUi& ExpectPrint(std::function<void(report::Report&)> inspect = {});
  // The preview of a positioned form; inspect (optional) sees the form while it is shown.
  ScriptedUi& ExpectFormPreview(std::function<void(report::FormReport&)> inspect = {});
  // The modal loop of the form of that name (case-insensitive); the script's steps run in it.
  ScriptedUi& ExpectModal(std::string form_name, FormScript script = {});

  // ---- Results ----
  // Unexpected or mismatched dialogs, scripts that did not end their form, missing controls.
  const std::vector<std::string>& Failures() const { return failures_; }
  // Expectations nobody met.
  std::vector<std::string> Pending() const;
  const std::vector<Seen>& SeenItems() const { return seen_; }
  // One line for each thing shown: "Information: Operação confirmada !", "Message: text"
  // (ShowMessage), "MessageBox: text", "Input: prompt", "OpenFile: title", "SaveFile: title",
  // "PrintDialog: caption", "Modal: F_Name", "Show: F_Name", "Preview: name", "Print: name".
  std::vector<std::string> Transcript() const;
  // The texts of the message dialogs and boxes only, in order.
  std::vector<std::string> Messages() const;
  const std::vector<std::string>& ClipboardHistory() const { return clipboard_history_; }
  bool HourglassOn() const { return hourglass_depth_ > 0; }
  int HourglassCount() const { return hourglass_count_; }  // times it was switched on
  // Forgets what was seen and what failed; expectations stay.
  void ClearRecord();

  // ---- UiDriver ----
  ModalResult MessageDlg(const std::string& text, MsgDlgType type,
                         MsgDlgButtons buttons) override;
  ModalResult MessageBox(const std::string& text, const std::string& caption,
                         MsgDlgButtons buttons) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  bool OpenFileDialog(const FileDialogRequest& request, std::string& path) override;
  bool SaveFileDialog(const FileDialogRequest& request, std::string& path) override;
  bool PrintDialog(const std::string& caption) override;
  bool PrintJobDialog(PrintSetup& setup) override;
  ModalResult RunModal(Form& form) override;
  void ShowNonModal(Form& form) override;
  void PreviewReport(report::Report& report) override;
  void PrintReport(report::Report& report) override;
  void PreviewForm(report::FormReport& form) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() const override { return clipboard_; }
  void SetHourglass(bool on) override;

 private:
  struct Expected {
    Expected(Kind k, std::string t) : kind(k), text(std::move(t)) {}
    Kind kind;
    std::string text;
    bool partial = false;
    MsgDlgType type = MsgDlgType::Custom;
    ModalResult answer = ModalResult::Ok;
    std::optional<std::string> value;
    bool confirm = true;
    std::function<void(report::Report&)> inspect;
    std::function<void(report::FormReport&)> inspect_form;
    std::function<void(PrintSetup&)> choose;
    FormScript script;
  };

  std::string Describe(const Expected& e) const;
  static std::string Line(const Seen& s);
  // The next expectation when it is of that kind and matches; else records a failure and
  // returns nullopt (the expectation stays queued).
  std::optional<Expected> Take(Kind kind, const std::function<bool(const Expected&)>& matches,
                               const Seen& seen);
  void RunScript(Form& form, const FormScript& script);
  bool FileDialog(Kind kind, const FileDialogRequest& request, std::string& path);

  std::vector<Expected> queue_;
  size_t next_ = 0;
  std::vector<Seen> seen_;
  std::vector<std::string> failures_;
  std::string clipboard_;
  std::vector<std::string> clipboard_history_;
  int hourglass_depth_ = 0;
  int hourglass_count_ = 0;
};

}  // namespace kb::ui
