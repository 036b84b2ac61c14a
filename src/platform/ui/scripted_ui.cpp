// ScriptedUi: expected dialogs answered in order, everything shown recorded, the unexpected
// answered with the button that ends what asked and recorded as a failure.
#include "platform/ui/scripted_ui.h"

#include <algorithm>
#include <cctype>

#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/report/form_report.h"
#include "platform/report/report.h"
#include "platform/ui/forms.h"

namespace kb::ui {

namespace {

// Gives each kind the label used in transcript lines, pending descriptions and failure texts; "?"
// covers a value outside the listed kinds.
const char* KindName(ScriptedUi::Kind kind) {
  switch (kind) {
    case ScriptedUi::Kind::Message: return "message";
    case ScriptedUi::Kind::MessageBox: return "MessageBox";
    case ScriptedUi::Kind::Input: return "Input";
    case ScriptedUi::Kind::OpenFile: return "OpenFile";
    case ScriptedUi::Kind::SaveFile: return "SaveFile";
    case ScriptedUi::Kind::PrintDialog: return "PrintDialog";
    case ScriptedUi::Kind::Modal: return "Modal";
    case ScriptedUi::Kind::Show: return "Show";
    case ScriptedUi::Kind::Preview: return "Preview";
    case ScriptedUi::Kind::Print: return "Print";
  }
  return "?";
}

// A script step used on a control of the wrong kind: a fault of the test, not of the form. Not
// a std::exception, so that the application's handler never takes it for the form's own.
struct Misuse {
  // The text that RunStep appends to the step's failure, after the step description and the form
  // name.
  std::string what;
};

// Throws Misuse instead of returning a bad reference, so a step aimed at a non-control becomes a
// recorded failure of that step.
Control& AsControl(Component* c) {
  auto* control = dynamic_cast<Control*>(c);
  if (!control) throw Misuse{c->Name + " is no control"};
  return *control;
}

// Splits on CR, LF or CR LF, each one break: "a\r\nb\n" gives ["a","b"], "a\n\nb" gives
// ["a","","b"], "" gives an empty list.
StringList SplitText(const std::string& text) {
  StringList lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.Add(line);
      line.clear();
      // Skips the LF of a CR LF pair so that the pair makes one break and not an empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  // Text after the last break becomes a line, but a trailing break adds no empty one: "a\n" gives
  // ["a"], while "\n" gives [""].
  if (!line.empty()) lines.Add(line);
  return lines;
}

}  // namespace

// ---- FormScript ----

FormScript& FormScript::Add(std::string description, std::string control,
                            std::function<void(Form&, Component*)> run) {
  // Steps run in the order added. An empty control name means the step acts on the form itself,
  // and RunStep then passes nullptr as the target. The builder returns itself so calls can chain.
  steps_.push_back(Step{std::move(description), std::move(control), std::move(run)});
  return *this;
}

FormScript& FormScript::SetText(const std::string& control, const std::string& text) {
  return Add("set the text of " + control + " to \"" + text + "\"", control,
             [text](Form&, Component* c) {
               // Edit is tried first, so a DBEdit takes this path too. A Memo gets its lines
               // replaced and OnChange runs even when the text is the same. ComboBox comes last
               // and also covers DBLookupComboBox.
               if (auto* e = dynamic_cast<Edit*>(c)) {
                 e->SetText(text);
               } else if (auto* m = dynamic_cast<Memo*>(c)) {
                 m->Lines = SplitText(text);
                 if (m->OnChange) m->OnChange();
               } else if (auto* cb = dynamic_cast<ComboBox*>(c)) {
                 cb->SetText(text);
               } else {
                 throw Misuse{c->Name + " takes no text"};
               }
             });
}

FormScript& FormScript::Click(const std::string& control) {
  return Add("click " + control, control, [](Form&, Component* c) {
    // MenuItem is not a Control, so it is tested first; Control::Click is virtual, so buttons,
    // check boxes and radio buttons do their own click.
    if (auto* item = dynamic_cast<MenuItem*>(c)) {
      item->Click();
    } else if (auto* ctl = dynamic_cast<Control*>(c)) {
      ctl->Click();
    } else {
      throw Misuse{c->Name + " cannot be clicked"};
    }
  });
}

FormScript& FormScript::DblClick(const std::string& control) {
  return Add("double-click " + control, control, [](Form&, Component* c) { AsControl(c).DblClick(); });
}

FormScript& FormScript::Check(const std::string& control, bool checked) {
  return Add(std::string(checked ? "check " : "uncheck ") + control, control,
             [checked](Form&, Component* c) {
               // Both kinds run OnClick only when the state actually changes, as their SetChecked
               // says.
               if (auto* cb = dynamic_cast<CheckBox*>(c)) {
                 cb->SetChecked(checked);
               } else if (auto* rb = dynamic_cast<RadioButton*>(c)) {
                 rb->SetChecked(checked);
               } else {
                 throw Misuse{c->Name + " is no check box"};
               }
             });
}

FormScript& FormScript::Select(const std::string& control, int index) {
  return Add("select item " + std::to_string(index) + " of " + control, control,
             [index](Form&, Component* c) {
               // The grid test comes first, and CxGrid is a DBGrid. The index is passed on
               // unchecked here, unlike Choose.
               if (auto* grid = dynamic_cast<DBGrid*>(c)) {
                 grid->SelectRow(index);
               } else if (auto* cb = dynamic_cast<ComboBox*>(c)) {
                 cb->SetItemIndex(index);
               } else if (auto* rg = dynamic_cast<RadioGroup*>(c)) {
                 rg->SetItemIndex(index);
               } else {
                 throw Misuse{c->Name + " has no items"};
               }
             });
}

FormScript& FormScript::SetDate(const std::string& control, double date) {
  return Add("set the date of " + control, control, [date](Form&, Component* c) {
    // DBDateEdit derives from DateEdit, so bound date editors take this step too.
    auto* d = dynamic_cast<DateEdit*>(c);
    if (!d) throw Misuse{c->Name + " is no date edit"};
    d->SetDate(date);
  });
}

FormScript& FormScript::Focus(const std::string& control) {
  return Add("focus " + control, control, [](Form&, Component* c) { AsControl(c).SetFocus(); });
}

FormScript& FormScript::Leave(const std::string& control) {
  // Leaving gives the control the focus first when it lacks it, so OnEnter runs before OnExit. The
  // second test matters because that handler may have moved the focus elsewhere; then nothing is
  // taken away.
  return Add("leave " + control, control, [](Form& f, Component* c) {
    Control& ctl = AsControl(c);
    if (!ctl.Focused()) ctl.SetFocus();
    if (ctl.Focused()) f.SetActiveControl(nullptr);
  });
}

FormScript& FormScript::Choose(const std::string& control, std::vector<int> rows) {
  std::string list;
  // Builds the row list for the description: rows {1, 3} give "choose 1 3 of ...".
  for (int r : rows) list += (list.empty() ? "" : " ") + std::to_string(r);
  return Add("choose " + list + " of " + control, control, [rows](Form&, Component* c) {
    if (auto* grid = dynamic_cast<DBGrid*>(c)) {
      // On a grid the selection is cleared and each row is selected in order, so the dataset ends
      // on the last one. A bad row throws at once and leaves the earlier rows selected. An empty
      // list only clears.
      grid->SelectedRows.clear();
      for (int r : rows) {
        if (!grid->DataSource || !grid->DataSource->Active() || r < 0 ||
            r >= grid->DataSource->RecordCount())
          throw Misuse{c->Name + " has no row " + std::to_string(r)};
        grid->SelectRow(r);
      }
      return;
    }
    // Any control other than a grid takes exactly one row, so an empty or longer list throws.
    if (rows.size() != 1) throw Misuse{c->Name + " takes one item"};
    if (auto* cb = dynamic_cast<ComboBox*>(c)) {
      // Only the combo box is range-checked here; the radio group gets the index as given.
      if (rows[0] < 0 || rows[0] >= static_cast<int>(cb->Items.Count()))
        throw Misuse{c->Name + " has no item " + std::to_string(rows[0])};
      cb->SetItemIndex(rows[0]);
    } else if (auto* rg = dynamic_cast<RadioGroup*>(c)) {
      rg->SetItemIndex(rows[0]);
    } else {
      throw Misuse{c->Name + " has no items"};
    }
  });
}

FormScript& FormScript::KeyDown(const ShortCut& key) {
  // Key steps target the form, so they go through its KeyDown handling (context menus, then
  // OnKeyDown) and not through one control.
  return Add("press " + key.Text(), {}, [key](Form& f, Component*) { f.KeyDown(key); });
}

FormScript& FormScript::Key(char key) {
  // The key is described by its code, for example Enter ('\r') reads "press key 13".
  return Add("press key " + std::to_string(static_cast<unsigned char>(key)), {},
             [key](Form& f, Component*) { f.KeyPress(key); });
}

FormScript& FormScript::Type(const std::string& text) {
  return Add("type \"" + text + "\"", {}, [text](Form& f, Component*) {
    // Each character goes through Form::KeyPress in turn, so KeyPreview and the active control see
    // every one.
    for (char ch : text) f.KeyPress(ch);
  });
}

FormScript& FormScript::Close() {
  return Add("close the form", {}, [](Form& f, Component*) { f.Close(); });
}

FormScript& FormScript::Do(std::function<void(Form&)> step, std::string description) {
  // A free step that receives the form; its description is the caller's own.
  return Add(std::move(description), {}, [step = std::move(step)](Form& f, Component*) { step(f); });
}

// ---- ScriptedUi: expectations ----

ScriptedUi& ScriptedUi::ExpectMessage(MsgDlgType type, std::string text, ModalResult answer) {
  // Expectations go to the end of queue_ and are consumed strictly in order by Take.
  Expected e(Kind::Message, std::move(text));
  e.type = type;
  e.answer = answer;
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectMessageContaining(MsgDlgType type, std::string part,
                                                ModalResult answer) {
  ExpectMessage(type, std::move(part), answer);
  // A partial expectation matches any message of the same type whose text contains this part.
  queue_.back().partial = true;
  return *this;
}

ScriptedUi& ScriptedUi::ExpectShowMessage(std::string text) {
  // A ShowMessage call reaches the driver as a Custom-type message with Ok as its only sensible
  // answer.
  return ExpectMessage(MsgDlgType::Custom, std::move(text), ModalResult::Ok);
}

ScriptedUi& ScriptedUi::ExpectMessageBox(std::string text, ModalResult answer) {
  Expected e(Kind::MessageBox, std::move(text));
  e.answer = answer;
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectInput(std::string prompt, std::optional<std::string> answer) {
  Expected e(Kind::Input, std::move(prompt));
  e.value = std::move(answer);
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectOpenFile(std::optional<std::string> path) {
  // File dialogs match no text. An empty optional answers the dialog with Cancel.
  Expected e(Kind::OpenFile, {});
  e.value = std::move(path);
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectSaveFile(std::optional<std::string> path) {
  Expected e(Kind::SaveFile, {});
  e.value = std::move(path);
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectPrintDialog(bool confirm,
                                          std::function<void(PrintSetup&)> choose) {
  Expected e(Kind::PrintDialog, {});
  e.confirm = confirm;
  e.choose = std::move(choose);
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectPreview(std::function<void(report::Report&)> inspect) {
  Expected e(Kind::Preview, {});
  e.inspect = std::move(inspect);
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectPrint(std::function<void(report::Report&)> inspect) {
  Expected e(Kind::Print, {});
  e.inspect = std::move(inspect);
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectFormPreview(std::function<void(report::FormReport&)> inspect) {
  // This uses the same kind as ExpectPreview, so either preview call consumes it. Only the
  // callback that was set runs: PreviewReport calls inspect, and PreviewForm calls inspect_form.
  Expected e(Kind::Preview, {});
  e.inspect_form = std::move(inspect);
  queue_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectModal(std::string form_name, FormScript script) {
  Expected e(Kind::Modal, std::move(form_name));
  e.script = std::move(script);
  queue_.push_back(std::move(e));
  return *this;
}

// ---- ScriptedUi: results ----

std::string ScriptedUi::Describe(const Expected& e) const {
  std::string d = KindName(e.kind);
  // A message is described by its dialog type rather than by the word "message".
  if (e.kind == Kind::Message) d = DescribeType(e.type);
  if (!e.text.empty()) d += std::string(e.partial ? " containing" : "") + ": " + e.text;
  return d;
}

std::string ScriptedUi::Line(const Seen& s) {
  std::string head = s.kind == Kind::Message ? DescribeType(s.type) : KindName(s.kind);
  return s.text.empty() ? head : head + ": " + s.text;
}

std::vector<std::string> ScriptedUi::Pending() const {
  std::vector<std::string> out;
  // Lists only what is still unconsumed, from next_ on.
  for (size_t i = next_; i < queue_.size(); ++i) out.push_back(Describe(queue_[i]));
  return out;
}

std::vector<std::string> ScriptedUi::Transcript() const {
  std::vector<std::string> out;
  for (const Seen& s : seen_) out.push_back(Line(s));
  return out;
}

std::vector<std::string> ScriptedUi::Messages() const {
  std::vector<std::string> out;
  for (const Seen& s : seen_) {
    if (s.kind == Kind::Message || s.kind == Kind::MessageBox) out.push_back(s.text);
  }
  return out;
}

void ScriptedUi::ClearRecord() {
  // Clears only what was recorded. The queue, its position, the last clipboard text and the
  // hourglass nesting depth stay as they are.
  seen_.clear();
  failures_.clear();
  clipboard_history_.clear();
  hourglass_count_ = 0;
}

std::optional<ScriptedUi::Expected> ScriptedUi::Take(
    Kind kind, const std::function<bool(const Expected&)>& matches, const Seen& seen) {
  // Only the head of the queue can match. A mismatch records a failure and leaves the head in
  // place, so one unexpected dialog does not shift the later expectations.
  if (next_ >= queue_.size()) {
    failures_.push_back("unexpected " + Line(seen));
    return std::nullopt;
  }
  const Expected& e = queue_[next_];
  if (e.kind != kind || !matches(e)) {
    failures_.push_back("expected " + Describe(e) + ", got " + Line(seen));
    return std::nullopt;
  }
  ++next_;
  // The expectation is returned as a copy, so later pushes to queue_ cannot invalidate what the
  // caller uses.
  return e;
}

// ---- ScriptedUi: the driver ----

ModalResult ScriptedUi::MessageDlg(const std::string& text, MsgDlgType type,
                                   MsgDlgButtons buttons) {
  Seen seen(Kind::Message, text);
  seen.type = type;
  seen.buttons = buttons;
  // A match needs the same dialog type and the text, either whole or as a substring when the
  // expectation is partial.
  auto e = Take(Kind::Message, [&](const Expected& x) {
    return x.type == type && (x.partial ? text.find(x.text) != std::string::npos : x.text == text);
  }, seen);
  // An unmatched dialog is answered with SafeAnswer's choice for these buttons, and the answer is
  // recorded either way.
  seen.answer = e ? e->answer : SafeAnswer(buttons);
  seen_.push_back(seen);
  return seen.answer;
}

ModalResult ScriptedUi::MessageBox(const std::string& text, const std::string& caption,
                                   MsgDlgButtons buttons) {
  Seen seen(Kind::MessageBox, text, caption);
  seen.buttons = buttons;
  auto e = Take(Kind::MessageBox, [&](const Expected& x) { return x.text == text; }, seen);
  seen.answer = e ? e->answer : SafeAnswer(buttons);
  seen_.push_back(seen);
  return seen.answer;
}

bool ScriptedUi::InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) {
  Seen seen(Kind::Input, prompt, caption);
  auto e = Take(Kind::Input, [&](const Expected& x) { return x.text == prompt; }, seen);
  // An unmatched prompt or an empty answer counts as Cancel, and value keeps its previous content.
  const bool ok = e && e->value.has_value();
  seen.answer = ok ? ModalResult::Ok : ModalResult::Cancel;
  seen_.push_back(seen);
  if (ok) value = *e->value;
  return ok;
}

bool ScriptedUi::FileDialog(Kind kind, const FileDialogRequest& request, std::string& path) {
  Seen seen(kind, request.title);
  seen.request = request;
  // Any expectation of the same kind matches; the title and request are only recorded.
  auto e = Take(kind, [](const Expected&) { return true; }, seen);
  const bool ok = e && e->value.has_value();
  seen.answer = ok ? ModalResult::Ok : ModalResult::Cancel;
  seen_.push_back(seen);
  if (ok) path = *e->value;
  return ok;
}

bool ScriptedUi::OpenFileDialog(const FileDialogRequest& request, std::string& path) {
  return FileDialog(Kind::OpenFile, request, path);
}

bool ScriptedUi::SaveFileDialog(const FileDialogRequest& request, std::string& path) {
  return FileDialog(Kind::SaveFile, request, path);
}

bool ScriptedUi::PrintDialog(const std::string& caption) {
  Seen seen(Kind::PrintDialog, caption);
  auto e = Take(Kind::PrintDialog, [](const Expected&) { return true; }, seen);
  const bool ok = e && e->confirm;
  seen.answer = ok ? ModalResult::Ok : ModalResult::Cancel;
  seen_.push_back(seen);
  return ok;
}

bool ScriptedUi::PrintJobDialog(PrintSetup& setup) {
  Seen seen(Kind::PrintDialog, setup.caption);
  auto e = Take(Kind::PrintDialog, [](const Expected&) { return true; }, seen);
  const bool ok = e && e->confirm;
  // The setup callback runs only on a confirmed dialog, and the record keeps the setup as it was
  // after the choice.
  if (ok && e->choose) e->choose(setup);
  seen.answer = ok ? ModalResult::Ok : ModalResult::Cancel;
  seen.setup = setup;
  seen_.push_back(seen);
  return ok;
}

ModalResult ScriptedUi::RunModal(Form& form) {
  Seen seen(Kind::Modal, form.Name);
  auto e = Take(Kind::Modal, [&](const Expected& x) { return SameName(x.text, form.Name); },
                seen);
  // Recorded before the steps run, so the dialogs they raise follow it in the transcript.
  const size_t at = seen_.size();
  seen_.push_back(seen);
  if (!e) {
    // An unexpected modal form runs no steps and closes with Cancel.
    form.ModalResultValue = ModalResult::Cancel;
  } else {
    RunScript(form, e->script);
    // A modal result still at None would mean the form stays open, so Cancel is forced and the
    // script's fault is recorded.
    if (form.ModalResultValue == ModalResult::None) {
      failures_.push_back("the script of " + form.Name + " left the form open");
      form.ModalResultValue = ModalResult::Cancel;
    }
  }
  // The answer is filled in after the steps, because only they decide the result.
  seen_[at].answer = form.ModalResultValue;
  return form.ModalResultValue;
}

// Returns an empty string on success, else the failure text. The lookup uses FindComponent, so
// controls of a form that this form owns are not found.
std::string RunStep(Form& form, const FormScript::Step& step) {
  Component* target = nullptr;
  if (!step.control.empty()) {
    target = form.FindComponent(step.control);
    if (!target)
      return "the form " + form.Name + " has no " + step.control + " (step: " +
             step.description + ")";
  }
  try {
    // Guard sends a step's std::exception to the application's handler, where it is counted, and
    // drops EAbort. Misuse is no std::exception, so it passes Guard and is caught below as a fault
    // of the script.
    App().Guard(target ? target : &form, [&] { step.run(form, target); });
  } catch (const Misuse& m) {
    return "step \"" + step.description + "\" on " + form.Name + ": " + m.what;
  }
  return {};
}

void ScriptedUi::RunScript(Form& form, const FormScript& script) {
  for (const auto& step : script.Steps()) {
    // Once the form has a result, the remaining steps are skipped and one failure names the first
    // of them. A failing step before that does not stop the steps after it.
    if (form.ModalResultValue != ModalResult::None) {
      failures_.push_back("the form " + form.Name + " closed before the step: " +
                          step.description);
      return;
    }
    const std::string fault = RunStep(form, step);
    if (!fault.empty()) failures_.push_back(fault);
  }
}

void ScriptedUi::ShowNonModal(Form& form) {
  // A non-modal show consumes no expectation; it is only recorded.
  seen_.push_back(Seen(Kind::Show, form.Name));
}

void ScriptedUi::PreviewReport(report::Report& report) {
  Seen seen(Kind::Preview, report.Name);
  auto e = Take(Kind::Preview, [](const Expected&) { return true; }, seen);
  seen_.push_back(seen);
  // The callback runs after the record is pushed, so dialogs it raises follow the preview in the
  // transcript.
  if (e && e->inspect) e->inspect(report);
}

void ScriptedUi::PrintReport(report::Report& report) {
  Seen seen(Kind::Print, report.Name);
  auto e = Take(Kind::Print, [](const Expected&) { return true; }, seen);
  seen_.push_back(seen);
  if (e && e->inspect) e->inspect(report);
}

void ScriptedUi::PreviewForm(report::FormReport& form) {
  Seen seen(Kind::Preview, form.Name);
  auto e = Take(Kind::Preview, [](const Expected&) { return true; }, seen);
  seen_.push_back(seen);
  if (e && e->inspect_form) e->inspect_form(form);
}

void ScriptedUi::SetClipboardText(const std::string& text) {
  // clipboard_ keeps only the latest text, while the history keeps every text set, including
  // repeats.
  clipboard_ = text;
  clipboard_history_.push_back(text);
}

void ScriptedUi::SetHourglass(bool on) {
  if (on) {
    // The depth follows nesting, and the count grows with every switch-on. A switch-off at depth 0
    // is ignored, so the depth never goes negative.
    ++hourglass_depth_;
    ++hourglass_count_;
  } else if (hourglass_depth_ > 0) {
    --hourglass_depth_;
  }
}

}  // namespace kb::ui
