// The headless form model: ownership, parents and tab order, focus and keys, the modal loop
// through the UiDriver, and the application object's exception handling.
#include "platform/ui/forms.h"

#include <algorithm>
#include <cctype>

#include "platform/errors.h"

namespace kb::ui {

// Compares byte by byte, folding case with std::tolower, so names of different byte lengths never
// match and characters of several bytes are compared by their bytes.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

namespace {

// Removes the last UTF-8 character of a text.
void PopCharacter(std::string& text) {
  // Bytes are popped until one that is not a continuation byte (10xxxxxx) has gone; for example
  // "aé" (61 C3 A9) loses A9, then C3, and stops at "a". An empty text stays empty.
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

// Control bytes below 0x20 and DEL are refused; every other byte passes, including the bytes of
// UTF-8 characters.
bool Typable(char key) { return static_cast<unsigned char>(key) >= 0x20 && key != 0x7F; }

}  // namespace

// ---- Component ----

Component::Component(Component* owner, std::string name) : Name(std::move(name)), owner_(owner) {
  // Listing it with the owner makes the owner's destructor delete it.
  if (owner_) owner_->Adopt(this);
}

Component::~Component() {
  // Owned components go first, the last created first; each leaves the list as it goes.
  while (!owned_.empty()) {
    // The loop reads back() afresh each time instead of iterating, because each deletion erases
    // from owned_ and would invalidate an iterator.
    Component* c = owned_.back();
    delete c;  // its destructor releases it from owned_
  }
  // Detaching from its own owner afterwards keeps that owner from deleting it a second time.
  if (owner_) owner_->Release(this);
}

void Component::Adopt(Component* c) { owned_.push_back(c); }

void Component::Release(Component* c) {
  auto it = std::find(owned_.begin(), owned_.end(), c);
  if (it != owned_.end()) owned_.erase(it);
  // owner_ is cleared even when c was not listed, so c's later destructor does not call back into
  // this component.
  c->owner_ = nullptr;
}

void Component::SetOwner(Component* owner) {
  // Setting the same owner again is a no-op, so the component is never listed twice.
  if (owner == owner_) return;
  if (owner_) owner_->Release(this);
  owner_ = owner;
  if (owner_) owner_->Adopt(this);
}

// Direct children are matched first, then each child that is not a form is searched recursively;
// among equal names, the first in creation order wins. An empty name matches nothing.
Component* Component::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (Component* c : owned_) {
    if (SameName(c->Name, name)) return c;
  }
  for (Component* c : owned_) {
    if (dynamic_cast<Form*>(c)) continue;  // another window: its components are its own
    if (Component* found = c->FindComponent(name)) return found;
  }
  return nullptr;
}

// ---- Control ----

Control::Control(Component* owner, std::string name) : Component(owner, std::move(name)) {
  // An owner that is a control also becomes the parent; otherwise ownership, which decides
  // deletion, and parenthood, which decides layout and tab order, are set apart.
  if (auto* parent = dynamic_cast<Control*>(owner)) SetParent(parent);
}

Control::~Control() {
  // The form's focus pointer is cleared so that it never points at a destroyed control.
  if (Form* form = ParentForm(); form && form != this && form->ActiveControl == this) {
    form->ActiveControl = nullptr;
  }
  // Children are only orphaned here, not deleted; deleting them is their owner's task.
  for (Control* child : children_) child->parent_ = nullptr;
  children_.clear();
  SetParent(nullptr);
}

void Control::SetParent(Control* parent) {
  if (parent == parent_) return;
  if (parent_) {
    auto& siblings = parent_->children_;
    // Every entry of this control is dropped from the old parent's children.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

Form* Control::ParentForm() {
  // The walk starts at the control itself, so a form's ParentForm is the form.
  for (Control* c = this; c; c = c->parent_) {
    if (auto* form = dynamic_cast<Form*>(c)) return form;
  }
  return nullptr;
}

bool Control::CanFocus() const {
  if (!(Visible && Enabled && TabStop)) return false;
  // Containers up to the form count; the form's own visibility does not (a headless form is
  // driven also when it is not shown).
  for (const Control* p = parent_; p && !dynamic_cast<const Form*>(p); p = p->parent_) {
    if (!p->Visible || !p->Enabled) return false;
  }
  return true;
}

void Control::Click() {
  if (Enabled && Visible && OnClick) OnClick();
}

void Control::DblClick() {
  if (Enabled && Visible && OnDblClick) OnDblClick();
}

void Control::HandleKey(char) {}

void Control::SetFocus() {
  // Goes through SetActiveControl, so OnExit and OnEnter run; a form cannot focus itself, and a
  // control outside any form does nothing.
  if (Form* form = ParentForm(); form && form != this) form->SetActiveControl(this);
}

bool Control::Focused() {
  Form* form = ParentForm();
  return form && form->ActiveControl == this;
}

Label::Label(Component* owner, std::string name) : Control(owner, std::move(name)) {
  // Labels, group boxes, panels, bevels, tool bars and speed buttons turn TabStop off, so CanFocus
  // refuses them; the children of the containers can still be focused.
  TabStop = false;
}

GroupBox::GroupBox(Component* owner, std::string name) : Control(owner, std::move(name)) {
  TabStop = false;
}

Panel::Panel(Component* owner, std::string name) : Control(owner, std::move(name)) {
  TabStop = false;
}

Bevel::Bevel(Component* owner, std::string name) : Control(owner, std::move(name)) {
  TabStop = false;
}

ToolBar::ToolBar(Component* owner, std::string name) : Control(owner, std::move(name)) {
  TabStop = false;
}

SpeedButton::SpeedButton(Component* owner, std::string name) : Control(owner, std::move(name)) {
  TabStop = false;
}

// ---- Button and the edits ----

void Button::Click() {
  // A disabled or hidden button does nothing, not even set the modal result.
  if (!Enabled || !Visible) return;
  // As on the ERP's platform: the form's modal result is set before the button's own handler runs.
  if (ModalResultValue != ModalResult::None) {
    // Only a button that carries its own result sets the form's; its OnClick may still overwrite
    // it.
    if (Form* form = ParentForm()) form->ModalResultValue = ModalResultValue;
  }
  Control::Click();
}

void Edit::SetText(const std::string& t) {
  // Unchanged text fires no OnChange, so a data-aware edit does not put its row into edit mode.
  if (t == Text) return;
  Text = t;
  if (OnChange) OnChange();
}

void Edit::HandleKey(char key) {
  if (ReadOnly || !Enabled) return;
  if (key == kKeyBackspace) {
    std::string t = Text;
    PopCharacter(t);
    SetText(t);
  } else if (Typable(key) || (static_cast<unsigned char>(key) & 0x80)) {
    // MaxLength counts characters: only a byte that starts a character is checked, so the
    // remaining bytes of a character already begun are always added. With MaxLength 3 and "abc",
    // typing 'd' is refused.
    if (MaxLength > 0 && (static_cast<unsigned char>(key) & 0xC0) != 0x80) {
      size_t chars = 0;
      for (unsigned char c : Text) chars += (c & 0xC0) != 0x80;
      if (chars >= static_cast<size_t>(MaxLength)) return;
    }
    SetText(Text + key);
  }
}

void Memo::HandleKey(char key) {
  if (ReadOnly || !Enabled) return;
  if (key == kKeyEnter) {
    if (!WantReturns) return;
    // Enter starts a new empty last line; typing and Backspace always act on the last line.
    Lines.Add("");
  } else if (key == kKeyBackspace) {
    if (Lines.Empty()) return;
    std::string& last = Lines[Lines.Count() - 1];
    // Backspace on an empty last line removes the line itself by rebuilding the list without it.
    if (last.empty()) {
      StringList kept;
      for (size_t i = 0; i + 1 < Lines.Count(); ++i) kept.Add(Lines[i]);
      Lines = kept;
    } else {
      PopCharacter(last);
    }
  } else if (Typable(key) || (static_cast<unsigned char>(key) & 0x80)) {
    if (Lines.Empty()) Lines.Add("");
    Lines[Lines.Count() - 1] += key;
  } else {
    // Other keys change nothing and fire no OnChange.
    return;
  }
  if (OnChange) OnChange();
}

void CheckBox::SetChecked(bool c) {
  if (c == Checked) return;
  Checked = c;
  // OnClick fires on every real change, also when Checked is set from code, and not when the value
  // stays the same.
  if (OnClick) OnClick();
}

void CheckBox::Click() {
  if (Enabled && Visible) SetChecked(!Checked);
}

void RadioButton::SetChecked(bool c) {
  if (c == Checked) return;
  Checked = c;
  if (c && Parent()) {
    for (Control* sibling : Parent()->Controls()) {
      auto* radio = dynamic_cast<RadioButton*>(sibling);
      // The other checked radio buttons under the same parent are unchecked, each firing its own
      // OnClick; their SetChecked(false) skips this block, so the recursion stops there.
      if (radio && radio != this && radio->Checked) radio->SetChecked(false);
    }
  }
  if (OnClick) OnClick();
}

void RadioButton::Click() {
  if (Enabled && Visible) SetChecked(true);
}

void RadioGroup::SetItemIndex(int i) {
  // An index out of range becomes -1; for example 5 with 3 items clears the selection.
  if (i < -1 || i >= static_cast<int>(Items.Count())) i = -1;
  if (i == ItemIndex) return;
  ItemIndex = i;
  if (OnClick) OnClick();
}

std::string ComboBox::Text() const {
  if (ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.Count())) return Items[ItemIndex];
  // Without a valid item, the text typed last is shown.
  return typed_;
}

void ComboBox::SetText(const std::string& t) {
  for (size_t i = 0; i < Items.Count(); ++i) {
    // A text equal to an item, case included, selects the first such item instead of being kept as
    // typed text.
    if (Items[i] == t) {
      SetItemIndex(static_cast<int>(i));
      return;
    }
  }
  // OnChange fires only when the selection or the typed text really changes.
  const bool changed = ItemIndex != -1 || typed_ != t;
  ItemIndex = -1;
  typed_ = t;
  if (changed && OnChange) OnChange();
}

void ComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(Items.Count())) i = -1;
  if (i == ItemIndex) return;
  ItemIndex = i;
  // Choosing an item drops the typed text.
  typed_.clear();
  if (OnChange) OnChange();
}

void ComboBox::HandleKey(char key) {
  if (!Enabled) return;
  // Editing starts from the shown text, so typing on a selected item edits its caption; the result
  // then stays typed text unless it equals an item.
  std::string t = Text();
  if (key == kKeyBackspace) {
    PopCharacter(t);
  } else if (Typable(key) || (static_cast<unsigned char>(key) & 0x80)) {
    t += key;
  } else {
    return;
  }
  SetText(t);
}

void DateEdit::SetDate(double d) {
  if (d == Date) return;
  Date = d;
  if (OnChange) OnChange();
}

// ---- Menus ----

std::string ShortCut::Text() const {
  // A function key wins over key; for example function key 5 with ctrl gives "Ctrl+F5".
  if (function_key > 0) return (ctrl ? "Ctrl+F" : "F") + std::to_string(function_key);
  if (key == kKeyEscape) return ctrl ? "Ctrl+Esc" : "Esc";
  if (key == kKeyEnter) return ctrl ? "Ctrl+Enter" : "Enter";
  if (key == kKeyInsert) return ctrl ? "Ctrl+Ins" : "Ins";
  if (key == kKeyDelete) return ctrl ? "Ctrl+Del" : "Del";
  if (key == 0) return "";
  // Other keys are shown in upper case; for example 'p' with ctrl gives "Ctrl+P".
  const std::string k(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key))));
  return ctrl ? "Ctrl+" + k : k;
}

void MenuItem::Click() {
  if (Enabled && Visible && OnClick) OnClick();
}

std::vector<MenuItem*> PopupMenu::Items() const {
  std::vector<MenuItem*> items;
  // Only MenuItems the menu owns directly, in creation order.
  for (Component* c : Components()) {
    if (auto* item = dynamic_cast<MenuItem*>(c)) items.push_back(item);
  }
  return items;
}

MenuItem* PopupMenu::Add(const std::string& name, const std::string& caption, ShortCut shortcut,
                         std::function<void()> on_click) {
  // The item is owned by the menu and deleted with it; the caller gets a pointer it does not own.
  auto* item = new MenuItem(this, name);
  item->Caption = caption;
  item->Shortcut = shortcut;
  item->OnClick = std::move(on_click);
  return item;
}

bool PopupMenu::ShortCutPress(const ShortCut& shortcut) {
  if (shortcut.Empty()) return false;
  for (MenuItem* item : Items()) {
    // The first enabled, visible item that is not a separator and carries the shortcut runs, in
    // creation order; later items with the same shortcut are never reached.
    if (item->Shortcut == shortcut && item->Enabled && item->Visible && !item->IsSeparator()) {
      item->Click();
      return true;
    }
  }
  return false;
}

// ---- Dialog components ----

namespace {
FileDialogRequest RequestOf(const OpenDialog& d) {
  return FileDialogRequest{d.Title, d.FileName, d.Filter, d.DefaultExt, d.InitialDir};
}
}  // namespace

bool OpenDialog::Execute() {
  std::string path = FileName;
  // The request starts from the current FileName; on cancel FileName keeps its old value.
  if (!Ui().OpenFileDialog(RequestOf(*this), path)) return false;
  FileName = path;
  return true;
}

bool SaveDialog::Execute() {
  std::string path = FileName;
  if (!Ui().SaveFileDialog(RequestOf(*this), path)) return false;
  FileName = path;
  return true;
}

bool PrintDialog::Execute() { return Ui().PrintDialog(Title); }

// ---- Form ----

Form::Form(Component* owner, std::string name) : Control(nullptr, std::move(name)) {
  // A form sits on no parent, whatever owns it.
  SetOwner(owner);
  // Forms are never tab stops and stay hidden until Show or ShowModal.
  TabStop = false;
  Visible = false;
}

Form::~Form() {
  // OnDestroy runs once, whether Destroying was called before or is called here.
  if (!destroyed_) Destroying();
}

void Form::Created() {
  if (OnCreate) OnCreate();
}

void Form::Destroying() {
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) OnDestroy();
}

void Form::Show() {
  Visible = true;
  showing_ = true;
  if (OnShow) OnShow();
  if (OnActivate) OnActivate();
  Ui().ShowNonModal(*this);
}

ModalResult Form::ShowModal() {
  // The result of an earlier run is cleared, so it cannot end this run at once.
  ModalResultValue = ModalResult::None;
  Visible = true;
  showing_ = true;
  modal_ = true;
  // Reset restores the state on every way out, exceptions from OnShow or the driver included.
  struct Reset {
    Form* f;
    ~Reset() {
      f->showing_ = false;
      f->modal_ = false;
      f->Visible = false;
    }
  } reset{this};
  if (OnShow) OnShow();
  // OnShow may already have set a result, for example by calling Close, which gives Cancel; then
  // OnActivate and the driver's loop are skipped.
  if (ModalResultValue == ModalResult::None && OnActivate) OnActivate();
  ModalResult result = ModalResultValue;
  if (result == ModalResult::None) result = Ui().RunModal(*this);
  // A driver that ends without a result counts as Cancel.
  if (result == ModalResult::None) result = ModalResult::Cancel;
  ModalResultValue = result;
  // OnClose runs once the result is known and may change ModalResultValue, which is what gets
  // returned.
  RunOnClose();
  return ModalResultValue;
}

void Form::RunOnClose() {
  // closing_ keeps OnClose from running inside itself; Done resets it even when OnClose throws.
  if (closing_ || !OnClose) return;
  closing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{closing_};
  OnClose();
}

void Form::Close() {
  if (modal_) {
    // During a modal run Close only sets Cancel when no result is set yet; OnClose then runs in
    // ShowModal.
    if (ModalResultValue == ModalResult::None) ModalResultValue = ModalResult::Cancel;
    return;
  }
  // Reached again from the form's own OnClose (a cancel button that closes, bound to the close
  // event): the close under way finishes it.
  if (closing_) return;
  RunOnClose();
  showing_ = false;
  Visible = false;
}

namespace {
void CollectTabControls(const Control& parent, std::vector<Control*>& out) {
  std::vector<Control*> kids = parent.Controls();
  // A stable sort keeps controls with equal TabOrder in the order they were added.
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
  for (Control* c : kids) {
    // A hidden or disabled control drops its whole subtree, while a container that cannot take the
    // focus still has its children collected.
    if (!c->Visible || !c->Enabled) continue;
    if (c->CanFocus()) out.push_back(c);
    if (!dynamic_cast<Form*>(c)) CollectTabControls(*c, out);
  }
}
}  // namespace

std::vector<Control*> Form::TabControls() const {
  std::vector<Control*> out;
  CollectTabControls(*this, out);
  return out;
}

void Form::SelectNext() {
  const std::vector<Control*> order = TabControls();
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), ActiveControl);
  // The order wraps around: from the last control, or when the active control is not in the list,
  // the first control is chosen.
  if (it == order.end() || ++it == order.end()) it = order.begin();
  SetActiveControl(*it);
}

void Form::SetActiveControl(Control* c) {
  if (c == ActiveControl) return;
  Control* old = ActiveControl;
  // ActiveControl is null while OnExit runs, so a non-null value afterwards shows that the handler
  // moved the focus.
  ActiveControl = nullptr;
  if (old && old->OnExit) {
    try {
      old->OnExit();
    } catch (...) {
      // An exit handler that refuses (a message, the silent abort) keeps the focus, unless it
      // moved the focus itself.
      if (!ActiveControl) ActiveControl = old;
      throw;
    }
    if (ActiveControl) return;  // the exit handler moved the focus itself: its choice stands
  }
  ActiveControl = c;
  // OnEnter runs after ActiveControl is set, so Focused() is already true inside it.
  if (c && c->OnEnter) c->OnEnter();
}

void Form::KeyPress(char key) {
  if (KeyPreview && OnKeyPress) OnKeyPress(key);
  // A zero key is dropped here, after the preview handler has seen it.
  if (key == 0) return;
  // Escape goes first to the form's popup menu; an item bound to Escape takes it, and the control
  // never sees the key.
  if (key == kKeyEscape && PopupMenuValue && PopupMenuValue->ShortCutPress({kKeyEscape})) return;
  if (ActiveControl) {
    ActiveControl->HandleKey(key);
    // Enter reaches the control first; controls that keep returns and data grids are left alone,
    // otherwise the first default button in tab order is clicked, so only a button that can take
    // the focus counts.
    if (key == kKeyEnter && !ActiveControl->WantsReturns() &&
        !dynamic_cast<DBGrid*>(ActiveControl)) {
      // Enter on a control that does not keep it clicks the form's default button.
      for (Control* c : TabControls()) {
        if (auto* b = dynamic_cast<Button*>(c); b && b->Default) {
          b->Click();
          break;
        }
      }
    }
  }
}

bool Form::ShortCutPress(const ShortCut& shortcut) {
  return PopupMenuValue && PopupMenuValue->ShortCutPress(shortcut);
}

void Form::KeyDown(const ShortCut& key) {
  bool form_asked = false;
  // The popup menus are asked from the active control up through its parents; the first one that
  // takes the shortcut ends the key, and form_asked keeps the form's own menu from being asked
  // twice.
  for (Control* c = ActiveControl; c && !form_asked; c = c->Parent()) {
    if (c->PopupMenuValue && c->PopupMenuValue->ShortCutPress(key)) return;
    form_asked = c == this;
  }
  if (!form_asked && ShortCutPress(key)) return;
  // The control's OnKeyDown sees the key only when no menu took it.
  if (ActiveControl && ActiveControl->OnKeyDown) ActiveControl->OnKeyDown(key);
}

// ---- Application ----

Application::Application() : Component(nullptr, "Application") {}
Application::~Application() = default;

void Application::Guard(Component* sender, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EAbort&) {
    // The silent abort: the user has been told already.
  } catch (const std::exception& e) {
    // Other standard exceptions are reported; exceptions not derived from std::exception
    // propagate.
    HandleException(sender, e);
  }
}

void Application::HandleException(Component* sender, const std::exception& e) {
  // An EAbort passed in directly also stays silent and is not counted.
  if (dynamic_cast<const EAbort*>(&e)) return;
  // handled_ counts every exception reported, including those that OnException takes.
  ++handled_;
  if (OnException) {
    OnException(sender, e);
    return;
  }
  // Without an OnException handler, the message is shown as an error dialog with an OK button.
  MessageDlg(e.what(), MsgDlgType::Error, mbOK);
}

Application& App() {
  // A function-local static: created on first use, and one for the whole program.
  static Application app;
  return app;
}

}  // namespace kb::ui
