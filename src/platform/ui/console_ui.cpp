// ConsoleUi: messages printed with their kind, questions asked on the terminal or answered by
// --yes / --no, reports written as PDF files into the output folder.
#include "platform/ui/console_ui.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/textfile.h"
#include "platform/pdf/pdf.h"
#include "platform/report/form_report.h"
#include "platform/report/report.h"
#include "platform/ui/forms.h"

namespace kb::ui {

namespace {

// Line ends of the messages (CR, CR LF) as the terminal's.
std::string TerminalText(const std::string& text) {
  // Each CR, or CR LF, becomes a single LF, so the result is never longer than the text and this
  // reserve is enough; "a\r\nb\rc" comes out as "a\nb\nc".
  std::string out;
  out.reserve(text.size());
  // The text between CRs as it stands; each CR, or CR LF, an LF.
  for (size_t start = 0;;) {
    // Without a CR from `start` on, the rest goes in as it stands, including any lone LF; a CR as
    // the last byte leaves `start` at the end, and this find then appends nothing.
    const size_t cr = text.find('\r', start);
    if (cr == std::string::npos) {
      out.append(text, start, std::string::npos);
      return out;
    }
    out.append(text, start, cr - start);
    out += '\n';
    start = cr + 1;
    // The LF right after a CR is skipped so that CR LF gives one line end, not two.
    if (start < text.size() && text[start] == '\n') ++start;
  }
}

// Byte by byte; the cast to unsigned char keeps bytes above 127 from reaching toupper as negative
// values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One button of a dialog: its flag in a MsgDlgButtons set, the result it gives, and the name
// printed in the prompt and typed as the answer.
struct ButtonName {
  MsgDlgBtn button;
  ModalResult result;
  const char* name;
};
// This order is the order of the prompt and of `offered`, and so the fallback of Choose's pick;
// Abort and All share the first letter A, so "a" alone never picks either when both are offered.
const ButtonName kButtons[] = {
    {mbYes, ModalResult::Yes, "Yes"},          {mbNo, ModalResult::No, "No"},
    {mbOK, ModalResult::Ok, "OK"},             {mbCancel, ModalResult::Cancel, "Cancel"},
    {mbAbort, ModalResult::Abort, "Abort"},    {mbRetry, ModalResult::Retry, "Retry"},
    {mbIgnore, ModalResult::Ignore, "Ignore"}, {mbAll, ModalResult::All, "All"},
};

// The form among those `owner` owns (at any depth) that holds a component of that name: a
// dialog made once by its owner, whose controls are not the running form's.
const Form* OwnedFormHolding(const Component& owner, const std::string& name) {
  // Depth first: a form directly owned that holds the name is returned before the forms it owns
  // are searched.
  for (Component* c : owner.Components()) {
    auto* f = dynamic_cast<Form*>(c);
    if (f && f->FindComponent(name)) return f;
    if (const Form* inside = OwnedFormHolding(*c, name)) return inside;
  }
  return nullptr;
}

// Whether the user can reach a control: it and every container it sits in, up to its form,
// are visible and enabled.
bool Reachable(const Control& control) {
  // The walk stops below the first form (the form itself is not checked) or at a control without a
  // parent, so a control with no form above it is reachable when it and all its parents are
  // visible and enabled.
  for (const Control* c = &control; c && !dynamic_cast<const Form*>(c); c = c->Parent()) {
    if (!c->Visible || !c->Enabled) return false;
  }
  return true;
}

// The controls of `parent` a script line acts on, in tab order: every visible control but the
// labels, containers and toolbar dividers (buttons of a toolbar too, which never take the
// focus), a disabled one among them.
void CollectScriptControls(const Control& parent, std::vector<Control*>& out) {
  // stable_sort keeps controls with equal TabOrder in the order Controls() gives them.
  std::vector<Control*> kids = parent.Controls();
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
  for (Control* c : kids) {
    // The continue comes before the recursion, so a hidden control's children are never collected;
    // a form inside the form is skipped with its controls.
    if (!c->Visible || dynamic_cast<Form*>(c)) continue;
    const auto* speed = dynamic_cast<SpeedButton*>(c);
    const bool holder = dynamic_cast<Label*>(c) || dynamic_cast<Panel*>(c) ||
                        dynamic_cast<Bevel*>(c) || dynamic_cast<ToolBar*>(c) ||
                        dynamic_cast<GroupBox*>(c) || (speed && speed->Separator);
    // A container is left out, but the recursion below still runs for it, so its own controls are
    // listed.
    if (!holder) out.push_back(c);
    CollectScriptControls(*c, out);
  }
}

// The form's OK button: B_OK (the toolbar forms' and dialogs' name for it), else a button that
// gives the form the result OK; nullptr when it has none.
const Control* OkButton(Form& form) {
  // B_OK is found by name among all the form's components and is returned even when hidden or
  // disabled; RunLine checks Reachable before clicking it.
  if (const auto* b = dynamic_cast<const Control*>(form.FindComponent("B_OK"))) return b;
  std::vector<Control*> controls;
  CollectScriptControls(form, controls);
  // Otherwise the first OK button in tab order.
  for (const Control* c : controls)
    if (const auto* b = dynamic_cast<const Button*>(c); b && b->ModalResultValue == ModalResult::Ok)
      return b;
  return nullptr;
}

// A file name of our own from a report's name: letters, digits, "_" and "-" only.
std::string FileStem(const std::string& name) {
  // Every byte that is not a letter, digit, "_" or "-" is dropped, so "Saldo por conta" gives
  // "Saldoporconta"; a name left with nothing gives "relatorio".
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '_' || c == '-') out += static_cast<char>(c);
  }
  return out.empty() ? "relatorio" : out;
}

}  // namespace

ConsoleUi::ConsoleUi(std::istream& in, std::ostream& out, std::ostream& err, ConsoleOptions options)
    : in_(in), out_(out), err_(err), options_(std::move(options)) {}

// Errors go to std::cerr when `out` is std::cout; with any other stream they go into `out` itself.
ConsoleUi::ConsoleUi(std::istream& in, std::ostream& out, ConsoleOptions options)
    : ConsoleUi(in, out, &out == &std::cout ? std::cerr : out, std::move(options)) {}

// With two streams, what is pending on out_ is flushed first so that on one terminal the error
// does not show up ahead of the output before it.
std::ostream& ConsoleUi::Err() {
  if (&err_ != &out_) out_.flush();
  return err_;
}

// The key is the name in upper case, so RunModal matches it in any case; a second handler for the
// same form replaces the first.
void ConsoleUi::OnModal(const std::string& form_name, std::function<ModalResult(Form&)> handler) {
  handlers_[Upper(form_name)] = {std::move(handler), false};
}

void ConsoleUi::OnErrorModal(const std::string& form_name,
                             std::function<ModalResult(Form&)> handler) {
  // The flag sends the form's heading line to the error stream in RunModal.
  handlers_[Upper(form_name)] = {std::move(handler), true};
}

// The flush shows the prompt before the read blocks; a line longer than kMaxLineLength raises
// ELineTooLong.
bool ConsoleUi::ReadLine(std::string& line) {
  out_.flush();
  return ReadLineBounded(in_, line, "the standard input");
}

// Script mode takes the answer from the script. Otherwise no buttons give Ok and one button gives
// its result, both without printing or reading.
ModalResult ConsoleUi::Choose(MsgDlgButtons buttons) {
  if (options_.script) return ScriptAnswer(buttons);
  std::vector<const ButtonName*> offered;
  for (const auto& b : kButtons) {
    if (buttons & b.button) offered.push_back(&b);
  }
  if (offered.empty()) return ModalResult::Ok;
  if (offered.size() == 1) return offered[0]->result;
  // The first of the preferred results that is offered, else the first offered in kButtons order;
  // with --no and Yes, No and Cancel offered, No wins.
  auto pick = [&](std::initializer_list<ModalResult> order) {
    for (ModalResult want : order) {
      for (const auto* b : offered) {
        if (b->result == want) return want;
      }
    }
    return offered[0]->result;
  };
  if (options_.answer == ConsoleOptions::Answer::Yes) {
    const ModalResult r = pick({ModalResult::Yes, ModalResult::Ok, ModalResult::All});
    out_ << "  -> " << DescribeResult(r) << " (--yes)\n";
    return r;
  }
  if (options_.answer == ConsoleOptions::Answer::No) {
    const ModalResult r = pick({ModalResult::No, ModalResult::Cancel, ModalResult::Abort});
    out_ << "  -> " << DescribeResult(r) << " (--no)\n";
    return r;
  }
  std::string names;
  for (const auto* b : offered) names += (names.empty() ? "" : "/") + std::string(b->name);
  for (;;) {
    out_ << "  [" << names << "]? ";
    std::string line;
    // At the end of the input the line end is printed and SafeAnswer chooses.
    if (!ReadLine(line)) {
      out_ << "\n";
      return SafeAnswer(buttons);
    }
    const std::string answer = Upper(line);
    // An empty line asks again, as does an answer matching no button or more than one.
    if (answer.empty()) continue;
    // A whole name first, then a first letter that only one button has ("s" also says yes).
    for (const auto* b : offered) {
      if (answer == Upper(b->name)) return b->result;
    }
    // "SIM" counts as Y and "NAO" or "NÃO" as N; any other answer goes by its first character, and
    // below an S also counts as Y. With Abort, Retry and Ignore offered, "r" gives Retry.
    const char first = answer == "SIM" ? 'Y' : answer == "NAO" || answer == "NÃO" ? 'N' : answer[0];
    const ButtonName* match = nullptr;
    int matches = 0;
    for (const auto* b : offered) {
      if (b->name[0] == (first == 'S' ? 'Y' : first)) {
        match = b;
        ++matches;
      }
    }
    if (matches == 1) return match->result;
  }
}

ModalResult ConsoleUi::MessageDlg(const std::string& text, MsgDlgType type,
                                  MsgDlgButtons buttons) {
  // Errors and warnings go to the error stream and are flushed there, so they show before the
  // question that Choose prints on out_.
  const bool error = type == MsgDlgType::Error || type == MsgDlgType::Warning;
  (error ? Err() : out_) << DescribeType(type) << ": " << TerminalText(text) << "\n";
  if (error) err_.flush();
  return Choose(buttons);
}

ModalResult ConsoleUi::MessageBox(const std::string& text, const std::string& caption,
                                  MsgDlgButtons buttons) {
  out_ << "Message" << (caption.empty() ? "" : " (" + caption + ")") << ": "
       << TerminalText(text) << "\n";
  return Choose(buttons);
}

// The current value is shown in brackets, and it is kept by a script OK without a value, by --yes
// and by an empty line; --no, a script Cancel and the end of input return false.
bool ConsoleUi::InputQuery(const std::string& caption, const std::string& prompt,
                           std::string& value) {
  out_ << "Input" << (caption.empty() ? "" : " (" + caption + ")") << ": " << prompt << " ["
       << value << "]";
  if (options_.script) {
    out_ << "\n";
    std::optional<std::string> given;
    if (ScriptAnswer(mbOK | mbCancel, &given) != ModalResult::Ok) return false;
    if (given) value = *given;
    return true;
  }
  if (options_.answer != ConsoleOptions::Answer::Ask) {
    const bool yes = options_.answer == ConsoleOptions::Answer::Yes;
    out_ << (yes ? " -> kept (--yes)\n" : " -> cancelled (--no)\n");
    return yes;
  }
  out_ << "? ";
  std::string line;
  if (!ReadLine(line)) {
    out_ << "\n";
    return false;
  }
  if (!line.empty()) value = line;
  return true;
}

// The callers print the heading without a line end. In script mode an OK must bring a path,
// otherwise it is a fault and the dialog counts as cancelled; unattended the dialog is always
// cancelled, and interactively an empty line cancels.
bool ConsoleUi::AskPath(const FileDialogRequest& request, std::string& path) {
  if (options_.script) {
    out_ << "\n";
    std::optional<std::string> given;
    if (ScriptAnswer(mbOK | mbCancel, &given) != ModalResult::Ok) return false;
    if (!given) {
      Fault("a file dialog needs a path after OK");
      return false;
    }
    path = *given;
    return true;
  }
  if (options_.answer != ConsoleOptions::Answer::Ask) {
    out_ << ": cancelled (no file given)\n";
    return false;
  }
  out_ << " [" << request.file_name << "], empty to cancel? ";
  std::string line;
  if (!ReadLine(line) || line.empty()) {
    out_ << "\n";
    return false;
  }
  path = line;
  return true;
}

bool ConsoleUi::OpenFileDialog(const FileDialogRequest& request, std::string& path) {
  out_ << "Open file" << (request.title.empty() ? "" : " (" + request.title + ")");
  // The preset answer is given once: asked again, the dialog is asked anew (on the terminal, or
  // cancelled when unattended), so that an answer that does not settle a question never
  // answers it forever.
  if (!options_.open_path.empty() && !open_path_given_) {
    // Marked before returning, so the next open dialog goes through AskPath.
    open_path_given_ = true;
    path = options_.open_path;
    out_ << ": " << path << "\n";
    return true;
  }
  return AskPath(request, path);
}

bool ConsoleUi::SaveFileDialog(const FileDialogRequest& request, std::string& path) {
  out_ << "Save file" << (request.title.empty() ? "" : " (" + request.title + ")");
  // Unlike the open path, the preset save path answers every save dialog.
  if (!options_.save_path.empty()) {
    path = options_.save_path;
    out_ << ": " << path << "\n";
    return true;
  }
  if (options_.answer == ConsoleOptions::Answer::Yes && !request.file_name.empty()) {
    // Unattended: the proposed name, in the output folder.
    path = (std::filesystem::path(options_.output_dir) /
            std::filesystem::path(request.file_name).filename())
               .string();
    out_ << ": " << path << " (--yes)\n";
    return true;
  }
  return AskPath(request, path);
}

bool ConsoleUi::PrintDialog(const std::string& caption) {
  out_ << "Print dialog" << (caption.empty() ? "" : " (" + caption + ")") << "\n";
  const bool confirmed = Choose(mbOK | mbCancel) == ModalResult::Ok;
  // Each cancelled print dialog is counted.
  cancelled_print_ += confirmed ? 0 : 1;
  return confirmed;
}

bool ConsoleUi::PrintJobDialog(PrintSetup& setup) {
  out_ << "Print dialog" << (setup.caption.empty() ? "" : " (" + setup.caption + ")") << ": "
       << setup.pages << (setup.pages == 1 ? " page" : " pages") << ", printer "
       << (setup.printer.empty() ? "(default)" : setup.printer) << ", "
       << (setup.preview ? "preview" : "print") << ", " << setup.copies
       << (setup.copies == 1 ? " copy" : " copies") << "\n";
  const bool confirmed = Choose(mbOK | mbCancel) == ModalResult::Ok;
  cancelled_print_ += confirmed ? 0 : 1;
  return confirmed;
}

// RunModal tries these in order: a registered handler, the script, a preset --yes or --no, and
// then the terminal.
ModalResult ConsoleUi::RunModal(Form& form) {
  const auto handler = handlers_.find(Upper(form.Name));
  const bool handled = handler != handlers_.end();
  (handled && handler->second.error ? Err() : out_)
      << "Form: " << form.Name << (form.Caption.empty() ? "" : " (" + form.Caption + ")") << "\n";
  if (handled) {
    // r starts as Cancel, so the form is cancelled when the handler never returns; a handler
    // returning None also gives Cancel.
    ModalResult r = ModalResult::Cancel;
    App().Guard(&form, [&] { r = handler->second.run(form); });
    form.ModalResultValue = r == ModalResult::None ? ModalResult::Cancel : r;
    return form.ModalResultValue;
  }
  if (options_.script) {
    // The script's lines run until one of them gives the form a result; the end of the script
    // cancels the form.
    while (form.ModalResultValue == ModalResult::None) {
      ScriptLine line;
      if (!NextScriptLine(line)) {
        out_ << "  the script ends: " << form.Name << " is cancelled\n";
        form.ModalResultValue = ModalResult::Cancel;
        break;
      }
      out_ << "> " << line.text << "\n";
      running_line_ = line.number;
      RunLine(form, line);
      // Set again after RunLine, because dialogs opened by the line read answer lines of their own
      // and move running_line_.
      running_line_ = line.number;
    }
    return form.ModalResultValue;
  }
  if (options_.answer != ConsoleOptions::Answer::Ask) {
    // With a preset answer the form gets Ok or Cancel at once: no control is touched and no OK
    // button is clicked.
    form.ModalResultValue = options_.answer == ConsoleOptions::Answer::Yes ? ModalResult::Ok
                                                                           : ModalResult::Cancel;
    out_ << "  -> " << DescribeResult(form.ModalResultValue) << "\n";
    return form.ModalResultValue;
  }
  while (form.ModalResultValue == ModalResult::None) {
    ListControls(form);
    out_ << "  set NAME TEXT | leave NAME | click NAME | select NAME N | show NAME | ok | cancel"
            " (kemto-bank's README lists every action)? ";
    std::string line;
    if (!ReadLine(line)) {
      out_ << "\n";
      form.ModalResultValue = ModalResult::Cancel;
      break;
    }
    // Interactive lines are parsed as script lines and carry no line number.
    RunLine(form, ParseScriptLine(line));
  }
  return form.ModalResultValue;
}

bool ConsoleUi::NextScriptLine(ScriptLine& line) {
  // A line kept by PeekScriptLine is given first, without reading.
  if (peeked_) {
    line = std::move(*peeked_);
    peeked_.reset();
    return true;
  }
  std::string text;
  // Empty lines are read and counted but never returned, so faults name the script file's own line
  // numbers.
  while (options_.script && ReadLineBounded(*options_.script, text, "the script")) {
    ++line_number_;
    line = ParseScriptLine(text);
    line.number = line_number_;
    if (line.kind != ScriptLine::Kind::Empty) return true;
  }
  return false;
}

// The pointer stays valid only until the next NextScriptLine, which hands over the kept line.
const ScriptLine* ConsoleUi::PeekScriptLine() {
  if (!peeked_) {
    ScriptLine line;
    if (!NextScriptLine(line)) return nullptr;
    peeked_ = std::move(line);
  }
  return &*peeked_;
}

ModalResult ConsoleUi::ScriptAnswer(MsgDlgButtons buttons, std::optional<std::string>* value) {
  std::vector<const ButtonName*> offered;
  for (const auto& b : kButtons) {
    if (buttons & b.button) offered.push_back(&b);
  }
  const ScriptLine* next = PeekScriptLine();
  // Only an answer line is consumed here; any other line stays for the form that runs next.
  if (next && next->kind == ScriptLine::Kind::Answer) {
    ScriptLine answer;
    NextScriptLine(answer);
    out_ << "> " << answer.text << "\n";
    running_line_ = answer.number;
    // With no buttons offered only an OK answer fits; otherwise the answer must be one of the
    // offered buttons.
    bool fits = offered.empty() && answer.result == ModalResult::Ok;
    for (const auto* b : offered) fits = fits || b->result == answer.result;
    if (fits) {
      if (value) *value = answer.value;
      return answer.result;
    }
    Fault("the dialog has no button " + DescribeResult(answer.result));
  } else if (offered.size() <= 1) {
    const ModalResult r = offered.empty() ? ModalResult::Ok : offered[0]->result;
    out_ << "  -> " << DescribeResult(r) << "\n";
    return r;
  } else {
    Fault("the question needs an answer line");
  }
  const ModalResult r = SafeAnswer(buttons);
  out_ << "  -> " << DescribeResult(r) << "\n";
  return r;
}

void ConsoleUi::Fault(const std::string& what) {
  // Each fault is counted; in script mode the message names the script line that was running.
  ++faults_;
  if (options_.script)
    Err() << "  script line " << running_line_ << ": " << what << "\n";
  else
    Err() << "  " << what << "\n";
  err_.flush();
}

void ConsoleUi::RunLine(Form& form, const ScriptLine& line) {
  switch (line.kind) {
    case ScriptLine::Kind::Empty:
      return;
    case ScriptLine::Kind::Bad:
      return Fault(line.error);
    case ScriptLine::Kind::Answer:
      return Fault("no dialog is waiting for \"" + line.text + "\"");
    case ScriptLine::Kind::Result:
      // "ok" becomes a click on the form's OK button when there is one, so the button's handler
      // decides; without such a button the form gets Ok straight away.
      if (line.result == ModalResult::Ok) {
        // "ok" is the form's OK button, with its checks, when the form has one: a script never
        // confirms what a user could not.
        if (const Control* button = OkButton(form)) {
          if (!Reachable(*button))
            return Fault(button->Name + " is disabled or hidden: the form stays open");
          return RunLine(form, ParseScriptLine("click " + button->Name));
        }
      }
      form.ModalResultValue = line.result;
      return;
    case ScriptLine::Kind::List:
      return ListControls(form);
    case ScriptLine::Kind::Show:
      return ShowControl(form, line.control);
    case ScriptLine::Kind::Action:
      break;
  }
  // An action line without a control name runs its steps with target null, so none of the checks
  // below apply.
  Component* target = nullptr;
  if (!line.control.empty()) {
    target = form.FindComponent(line.control);
    if (!target) {
      // Only the running form's controls take actions: a dialog it made is not showing.
      if (const Form* other = OwnedFormHolding(form, line.control))
        return Fault(line.control + " is on " + other->Name + ", which is not showing");
      return Fault("no control " + line.control);
    }
    if (dynamic_cast<Form*>(target)) return Fault(line.control + " is a form that is not showing");
    auto* control = dynamic_cast<Control*>(target);
    auto* item = dynamic_cast<MenuItem*>(target);
    // Menu items are checked on their own Enabled and Visible only; controls that take the focus
    // by CanFocus, others by Reachable of their whole chain.
    if (item && !(item->Enabled && item->Visible)) return Fault(line.control + " is disabled");
    if (control && line.takes_focus && !control->CanFocus())
      return Fault(line.control + " cannot take the focus (disabled or hidden)");
    if (control && !line.takes_focus && !Reachable(*control))
      return Fault(line.control + " is disabled or hidden");
    auto* edit = dynamic_cast<Edit*>(target);
    auto* memo = dynamic_cast<Memo*>(target);
    // Only lines that type text are stopped by a read-only Edit or Memo.
    if (line.types && ((edit && edit->ReadOnly) || (memo && memo->ReadOnly)))
      return Fault(line.control + " is read-only");
  }
  auto* button = dynamic_cast<Button*>(target);
  // A click on a button that can take the focus but lacks it moves the focus there first; the
  // fault is raised when the control being left keeps the focus.
  if (line.clicks && button && button->CanFocus() && !button->Focused()) {
    // A click on a button takes the focus there first: the control left runs its exit check.
    const std::string fault = RunStep(form, FormScript().Focus(line.control).Steps()[0]);
    if (!fault.empty()) return Fault(fault);
    if (!button->Focused())
      return Fault("the focus stayed on " +
                   (form.ActiveControl ? form.ActiveControl->Name : std::string("the form")));
  }
  const auto& steps = line.steps.Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string fault = RunStep(form, steps[i]);
    if (!fault.empty()) return Fault(fault);
    // After each step but the last, for a line that takes the focus, the focus must still be on
    // the target; otherwise the remaining steps, what is typed, are not run.
    if (i + 1 < steps.size() && line.takes_focus && target &&
        form.ActiveControl != dynamic_cast<Control*>(target)) {
      // The control left could not be left (its exit handler refused): nothing is typed.
      return Fault("the focus stayed on " +
                   (form.ActiveControl ? form.ActiveControl->Name : std::string("the form")));
    }
    // A step that gave the form a result ends the line, and its remaining steps are not run.
    if (form.ModalResultValue != ModalResult::None) return;
  }
}

void ConsoleUi::ListControls(Form& form) {
  std::vector<Control*> controls;
  CollectScriptControls(form, controls);
  for (Control* c : controls) {
    out_ << "  " << c->Name;
    if (auto* e = dynamic_cast<Edit*>(c)) {
      out_ << " = " << e->Text;
    } else if (auto* m = dynamic_cast<Memo*>(c)) {
      std::string text;
      // A memo's lines are joined with the two characters "\n", so each control stays on one
      // printed line.
      for (size_t i = 0; i < m->Lines.Count(); ++i) text += (i ? "\\n" : "") + m->Lines[i];
      out_ << " = " << text;
    } else if (auto* cb = dynamic_cast<ComboBox*>(c)) {
      out_ << " = " << cb->Text();
    } else if (auto* rg = dynamic_cast<RadioGroup*>(c)) {
      // An ItemIndex out of range (such as -1, nothing chosen) prints an empty value.
      out_ << " = " << (rg->ItemIndex >= 0 && static_cast<size_t>(rg->ItemIndex) < rg->Items.Count()
                            ? rg->Items[static_cast<size_t>(rg->ItemIndex)]
                            : std::string());
    } else if (auto* de = dynamic_cast<DateEdit*>(c)) {
      // A date of 0 prints as empty.
      out_ << " = " << (de->Date == 0 ? std::string() : DateToStr(de->Date));
    } else if (auto* ch = dynamic_cast<CheckBox*>(c)) {
      out_ << (ch->Checked ? " [x]" : " [ ]");
    } else if (auto* rb = dynamic_cast<RadioButton*>(c)) {
      out_ << (rb->Checked ? " (o)" : " ( )");
    } else if (auto* grid = dynamic_cast<DBGrid*>(c)) {
      // A grid without a data source, or with one not active, shows 0 rows.
      const int rows = grid->DataSource && grid->DataSource->Active() ? grid->DataSource->RecordCount() : 0;
      out_ << " (grid, " << rows << (rows == 1 ? " row)" : " rows)");
    }
    // A button's caption is what it says; a check box's or radio button's, what it stands for.
    if (!c->Caption.empty() && !dynamic_cast<Edit*>(c) && !dynamic_cast<Memo*>(c)) {
      const bool button = dynamic_cast<Button*>(c) || dynamic_cast<SpeedButton*>(c);
      out_ << (button ? " (" + c->Caption + ")" : " " + c->Caption);
    }
    // Reachable marks a control inside a disabled or hidden container as disabled too.
    out_ << (Reachable(*c) ? "" : " (disabled)") << "\n";
  }
}

void ConsoleUi::ShowControl(Form& form, const std::string& name) {
  Component* target = form.FindComponent(name);
  if (!target) return Fault("no control " + name);
  if (auto* grid = dynamic_cast<DBGrid*>(target)) {
    db::DataSet* ds = grid->DataSource;
    out_ << "  " << name << ":";
    std::vector<int> fields;
    for (const auto& col : grid->Columns) {
      if (!col.Visible) continue;
      out_ << " | " << col.Caption;
      // A column whose field is not found keeps -1, and its cells print empty.
      db::Field* f = ds && ds->Active() ? ds->FindField(col.FieldName) : nullptr;
      fields.push_back(f ? f->Index() : -1);
    }
    out_ << "\n";
    const int rows = ds && ds->Active() ? ds->RecordCount() : 0;
    for (int r = 0; r < rows; ++r) {
      // A '*' marks the current record (RecNo counts from 1) and a '+' a selected row, then comes
      // the row's index from 0: the third row as current prints "*   2".
      out_ << "  " << (r + 1 == ds->RecNo() ? '*' : ' ')
           << (grid->SelectedRows.count(r + 1) ? '+' : ' ') << std::setw(3) << r;
      for (int f : fields) out_ << " | " << (f < 0 ? "" : ds->RawValue(r, f).AsString());
      out_ << "\n";
    }
    if (rows == 0) out_ << "  (no rows)\n";
    return;
  }
  auto* c = dynamic_cast<Control*>(target);
  if (!c) return Fault(name + " is no control");
  out_ << "  " << name;
  if (auto* e = dynamic_cast<Edit*>(c))
    out_ << " = " << e->Text;
  else if (auto* cb = dynamic_cast<ComboBox*>(c))
    out_ << " = " << cb->Text();
  else if (auto* ch = dynamic_cast<CheckBox*>(c))
    out_ << (ch->Checked ? " [x]" : " [ ]");
  else if (!c->Caption.empty())
    out_ << ": " << c->Caption;
  // Unlike ListControls, only the control's own Visible and Enabled are shown here.
  out_ << (c->Visible ? "" : " (hidden)") << (c->Enabled ? "" : " (disabled)") << "\n";
}

void ConsoleUi::ShowNonModal(Form& form) {
  out_ << "Form shown: " << form.Name
       << (form.Caption.empty() ? "" : " (" + form.Caption + ")") << "\n";
}

std::string ConsoleUi::NextPath(const std::string& name, const std::string& folder) {
  // An empty folder means the output folder; create_directories may throw when the folder cannot
  // be made.
  const std::string& dir = folder.empty() ? options_.output_dir : folder;
  std::filesystem::create_directories(dir);
  const std::string stem = FileStem(name);
  std::string path;
  // Only paths this ConsoleUi has written count as taken: "Extrato.pdf", then "Extrato-2.pdf",
  // "Extrato-3.pdf" and so on.
  for (int n = 1;; ++n) {
    path = (std::filesystem::path(dir) /
            (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf"))
               .string();
    if (std::find(written_.begin(), written_.end(), path) == written_.end()) break;
  }
  return path;
}

std::string ConsoleUi::WritePdf(const std::string& name,
                                const std::function<std::string()>& render,
                                const std::string& folder) {
  const std::string path = NextPath(name, folder);
  // render runs before anything is written, so an exception from it is reported here as well.
  try {
    pdf::WriteFile(path, render());
  } catch (const std::exception& e) {
    // Said here: the routine that shows the report may go on without it.
    Err() << "Report " << name << " not written: " << e.what() << "\n";
    throw;
  }
  // The path is recorded only after a successful write, so a failed name is offered again by the
  // next NextPath.
  written_.push_back(path);
  return path;
}

std::string ConsoleUi::WriteReport(report::Report& report) {
  return WritePdf(report.Name, [&report] { return report.RenderPdf(); });
}

void ConsoleUi::PreviewForm(report::FormReport& form) {
  // The form's preview folder is passed on, and NextPath uses the output folder when it is empty.
  const std::string path =
      WritePdf(form.Name, [&form] { return form.RenderPdf(); }, form.Preview.Folder);
  out_ << "Preview: " << path << "\n";
}

void ConsoleUi::PreviewReport(report::Report& report) {
  const std::string path = WriteReport(report);
  out_ << "Report: " << path << "\n";
}

void ConsoleUi::PrintReport(report::Report& report) {
  const std::string path = WriteReport(report);
  out_ << "Printed (as PDF): " << path << "\n";
}

void ConsoleUi::SetClipboardText(const std::string& text) {
  // The text is kept in clipboard_ as given; only the echo gets the terminal's line ends.
  clipboard_ = text;
  out_ << "Clipboard:\n" << TerminalText(text) << "\n";
}

}  // namespace kb::ui
