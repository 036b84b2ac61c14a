// A headless form model in place of the GUI framework: components with names and owners, forms
// with a modal result, and the controls the library's forms use, with their events as members.
// Controls are driven by code, by ScriptedUi in tests and by ConsoleUi on the terminal.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/stringlist.h"
#include "platform/variant.h"
#include "platform/ui/ui_driver.h"

namespace kb::db {
class DataSet;
}

namespace kb::ui {

// Keys as the forms' key handlers receive them.
constexpr char kKeyEnter = '\r';
constexpr char kKeyEscape = '\x1b';
constexpr char kKeyBackspace = '\b';
constexpr char kKeyTab = '\t';
// Keys without a character of their own, as key-down shortcuts carry them.
constexpr char kKeyInsert = '\x1a';
constexpr char kKeyDelete = '\x7f';

// Component names compare without regard to case (they are plain ASCII identifiers).
bool SameName(const std::string& a, const std::string& b);

// Ownership as the ERP's form framework has it: an owner destroys the components it still owns
// when it is destroyed, and a component destroyed first leaves its owner's list. So a component
// may be held by a unique_ptr member of its owner's class (it goes first) or left to its owner;
// never give a component an owner that dies before the component's other holder.
class Component {
 public:
  explicit Component(Component* owner = nullptr, std::string name = {});
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  std::string Name;
  int Tag = 0;
  Component* Owner() const { return owner_; }
  // Finds an owned component by name (case-insensitive), searching owned components' children
  // but not the components of a form it owns: that form is a window of its own (a dialog made
  // once and shown when needed), and its controls are found on it, never through its owner.
  Component* FindComponent(const std::string& name) const;
  const std::vector<Component*>& Components() const { return owned_; }
  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  // The class name in the ERP's form framework ("TEdit", "TMemo", ...), for code that notes it.
  virtual std::string ClassName() const { return "TComponent"; }

  // Moves the component to another owner (nullptr: no owner).
  void SetOwner(Component* owner);

 private:
  void Adopt(Component* c);
  void Release(Component* c);
  Component* owner_;
  std::vector<Component*> owned_;
};

class Form;
class PopupMenu;
struct ShortCut;

class Control : public Component {
 public:
  // The parent (the container the control sits in) is the owner when the owner is a control.
  explicit Control(Component* owner = nullptr, std::string name = {});
  ~Control() override;
  std::string ClassName() const override { return "TControl"; }

  bool Visible = true;
  bool Enabled = true;
  std::string Caption;  // also the text of a label or button
  std::string Hint;
  int TabOrder = 0;
  bool TabStop = true;
  std::function<void()> OnClick;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  std::function<void()> OnDblClick;
  // A key without a character (F3, Ins, Ctrl+Del, ...) pressed while the control has the focus.
  std::function<void(const ShortCut& key)> OnKeyDown;
  // The control's context menu: its shortcuts work while the control (or one inside it) has
  // the focus.
  PopupMenu* PopupMenuValue = nullptr;
  // Runs OnClick when the control is enabled and visible.
  virtual void Click();
  virtual void DblClick();
  virtual bool CanFocus() const;
  // True when a control of this kind keeps Enter for itself (a multi-line edit).
  virtual bool WantsReturns() const { return false; }
  // The key reaches the control (after the form's preview): edits type it.
  virtual void HandleKey(char key);

  Control* Parent() const { return parent_; }
  void SetParent(Control* parent);
  const std::vector<Control*>& Controls() const { return children_; }
  // The form the control sits on (itself for a form), or nullptr.
  Form* ParentForm();
  // Makes the control its form's active control (OnExit of the old one, OnEnter of this one).
  void SetFocus();
  bool Focused();

 private:
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
};

class Label : public Control {
 public:
  explicit Label(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TLabel"; }
  bool CanFocus() const override { return false; }
};

class Button : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TButton"; }
  ModalResult ModalResultValue = ModalResult::None;  // set on the form when clicked
  bool Default = false;  // clicked by Enter on a control that does not keep it
  bool Cancel = false;   // clicked by Esc
  void Click() override;
};

class Edit : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TEdit"; }
  std::string Text;
  bool ReadOnly = false;
  int MaxLength = 0;  // characters; 0 = no limit
  std::function<void()> OnChange;
  void SetText(const std::string& t);  // runs OnChange when the text changes
  void HandleKey(char key) override;
};

class Memo : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TMemo"; }
  StringList Lines;
  bool ReadOnly = false;
  bool WantReturns = true;
  std::function<void()> OnChange;
  bool WantsReturns() const override { return WantReturns; }
  void HandleKey(char key) override;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TCheckBox"; }
  bool Checked = false;
  void SetChecked(bool c);  // runs OnClick when it changes
  void Click() override;    // toggles
};

class RadioButton : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TRadioButton"; }
  bool Checked = false;
  // Checking one clears its checked siblings (radio buttons of the same parent); runs OnClick
  // when it changes.
  void SetChecked(bool c);
  void Click() override;  // checks
};

class RadioGroup : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TRadioGroup"; }
  StringList Items;
  int ItemIndex = -1;
  void SetItemIndex(int i);  // runs OnClick when it changes
};

class GroupBox : public Control {
 public:
  explicit GroupBox(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TGroupBox"; }
};

class ComboBox : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TComboBox"; }
  StringList Items;
  int ItemIndex = -1;
  // The chosen item's text; for an editable combo the typed text when no item is chosen.
  std::string Text() const;
  void SetText(const std::string& t);  // chooses the item with that text, else types it
  void SetItemIndex(int i);            // runs OnChange when it changes
  std::function<void()> OnChange;
  void HandleKey(char key) override;

 private:
  std::string typed_;
};

class DateEdit : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TDateEdit"; }
  double Date = 0;  // TDateTime; 0 = empty
  std::function<void()> OnChange;
  void SetDate(double d);  // runs OnChange when it changes
};

class Panel : public Control {
 public:
  explicit Panel(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TPanel"; }
  std::string Color;  // "clWhite", ... (only noted)
  int Height = 0;
};

class Bevel : public Control {
 public:
  explicit Bevel(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TBevel"; }
  bool CanFocus() const override { return false; }
};

// A toolbar and its buttons (TToolBar / TToolButton and speed buttons): buttons that never
// take the focus.
class ToolBar : public Control {
 public:
  explicit ToolBar(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TToolBar"; }
  int ButtonWidth = 0;
  int ButtonHeight = 0;
};

class SpeedButton : public Control {
 public:
  explicit SpeedButton(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TToolButton"; }
  bool Separator = false;   // a divider
  bool GlyphAbove = false;  // glyph above the caption
  bool CanFocus() const override { return false; }
};

// Shortcut text as the ERP's forms show it: "Ctrl+P", "Esc", "F2".
struct ShortCut {
  char key = 0;       // a letter, kKeyEscape, ...
  bool ctrl = false;
  int function_key = 0;  // 1..12 for F1..F12
  bool operator==(const ShortCut&) const = default;
  bool Empty() const { return key == 0 && function_key == 0; }
  std::string Text() const;
};

class MenuItem : public Component {
 public:
  using Component::Component;
  std::string ClassName() const override { return "TMenuItem"; }
  std::string Caption;  // "-" is a separator
  ShortCut Shortcut;
  bool Enabled = true;
  bool Visible = true;
  std::function<void()> OnClick;
  void Click();  // runs OnClick when enabled and visible
  bool IsSeparator() const { return Caption == "-"; }
};

// A context menu: its items are the menu items it owns, in order. A form runs the item whose
// shortcut is pressed (Form::ShortCutPress).
class PopupMenu : public Component {
 public:
  using Component::Component;
  std::string ClassName() const override { return "TPopupMenu"; }
  std::vector<MenuItem*> Items() const;
  MenuItem* Add(const std::string& name, const std::string& caption, ShortCut shortcut = {},
                std::function<void()> on_click = {});
  // Runs the visible, enabled item with that shortcut; true when one ran.
  bool ShortCutPress(const ShortCut& shortcut);
};

class OpenDialog : public Component {
 public:
  using Component::Component;
  std::string ClassName() const override { return "TOpenDialog"; }
  std::string FileName;
  std::string Filter;
  std::string DefaultExt;
  std::string Title;
  std::string InitialDir;
  // Asks the UiDriver; true when the user chose a file (FileName holds it).
  bool Execute();
};

class SaveDialog : public OpenDialog {
 public:
  using OpenDialog::OpenDialog;
  std::string ClassName() const override { return "TSaveDialog"; }
  bool Execute();
};

class PrintDialog : public Component {
 public:
  using Component::Component;
  std::string ClassName() const override { return "TPrintDialog"; }
  std::string Title = "Imprimir";
  bool AllowPageNumbers = false;
  // Asks the UiDriver; true when the user confirmed.
  bool Execute();
};

// A data grid bound to a dataset (TDBGrid): its columns, the selected column, and the events of
// a title click and a double click. The grid never owns the dataset.
struct GridColumn {
  std::string FieldName;
  std::string Caption;
  int Width = 64;
  bool Visible = true;
};

class DBGrid : public Control {
 public:
  using Control::Control;
  std::string ClassName() const override { return "TDBGrid"; }
  db::DataSet* DataSource = nullptr;
  std::vector<GridColumn> Columns;
  bool ReadOnly = false;
  // Index into Columns of the selected column.
  int SelectedIndex = 0;
  bool MultiSelect = false;
  std::set<int> SelectedRows;  // RecNo of the rows the user selected (multi-select grids)
  std::function<void(const GridColumn& column)> OnTitleClick;
  // Clicks a column's title (runs OnTitleClick).
  void TitleClick(int column);
  // The grid's dataset's current row, text of a column's field ("" when not bound or absent).
  std::string CellText(int column) const;
  // Moves the selected column one to the right, back to the first after the last.
  void NextColumn();
  // Makes a row (0-based) the dataset's current one, as a click on it does.
  void SelectRow(int row);
};

// The site of a DevExpress grid (cxGrid): bound like a data grid, but not one for the forms'
// Enter handling.
class CxGrid : public DBGrid {
 public:
  using DBGrid::DBGrid;
  std::string ClassName() const override { return "TcxGridSite"; }
};

// Data-aware edits (TDBEdit, TDBMemo, a date editor bound to a field, TDBLookupComboBox): they
// show a field of the current row of their dataset and write what the user types into it,
// putting the dataset into edit mode when it browses. They keep OnChange for that link, so
// their owner does not set it. DataChange loads the field again (after the row changed); the
// controls never own their dataset.
class DBEdit : public Edit {
 public:
  explicit DBEdit(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TDBEdit"; }
  db::DataSet* DataSource = nullptr;
  std::string DataField;
  std::string EditMask;  // noted only ("99/99/0000"): what is typed is written as typed
  std::string Color;     // "clWindow", "clMenu" (noted only)
  void DataChange();

 private:
  void UpdateRecord();
};

class DBMemo : public Memo {
 public:
  explicit DBMemo(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TDBMemo"; }
  db::DataSet* DataSource = nullptr;
  std::string DataField;
  int MaxLength = 0;  // characters; 0 = no limit
  // The lines as one text, joined by CR LF.
  std::string Text() const;
  void DataChange();

 private:
  void UpdateRecord();
};

class DBDateEdit : public DateEdit {
 public:
  explicit DBDateEdit(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TDBDateEdit"; }
  db::DataSet* DataSource = nullptr;
  std::string DataField;
  void DataChange();

 private:
  void UpdateRecord();
};

// A lookup box over a list dataset: its items are the ListField of the list's rows, and the
// row shown is the list's current row (choosing an item moves the list there).
class DBLookupComboBox : public ComboBox {
 public:
  explicit DBLookupComboBox(Component* owner = nullptr, std::string name = {});
  std::string ClassName() const override { return "TDBLookupComboBox"; }
  db::DataSet* ListSource = nullptr;
  std::string KeyField;
  std::string ListField;
  // Reads the items from the list (after it opened) and shows its current row.
  void ListChange();
  // Shows the row whose key field equals the value (text compared); no item when none.
  void SetKeyValue(const Variant& value);
  // The key of the row shown; null when none.
  Variant KeyValue() const;

 private:
  void Choose();
};

class Application;

class Form : public Control {
 public:
  explicit Form(Component* owner = nullptr, std::string name = {});
  ~Form() override;
  std::string ClassName() const override { return "TForm"; }

  ModalResult ModalResultValue = ModalResult::None;
  bool KeyPreview = false;
  Control* ActiveControl = nullptr;

  // Events of the ERP's form.
  std::function<void()> OnCreate;
  std::function<void()> OnShow;
  std::function<void()> OnActivate;
  std::function<void()> OnClose;
  std::function<void()> OnDestroy;
  std::function<void(char& key)> OnKeyPress;

  // Runs OnCreate; a form's constructor calls it after building its controls.
  void Created();
  // Runs OnDestroy once. A form whose OnDestroy touches its own members calls it in its
  // destructor; otherwise ~Form runs it.
  void Destroying();
  void Show();               // non-modal: OnShow, then the driver's ShowNonModal
  ModalResult ShowModal();   // OnShow, OnActivate, the driver's modal loop, OnClose
  // A modal form: sets the modal result to Cancel when none (the loop ends, then OnClose runs).
  // A form shown without waiting: runs OnClose and hides. A Close reached again while the
  // form's close path runs (an OnClose whose handlers close the form) does nothing more.
  void Close();
  bool Showing() const { return showing_; }
  bool Modal() const { return modal_; }
  // Controls that take the focus, in tab order (containers give theirs at their place).
  std::vector<Control*> TabControls() const;
  // Moves the focus to the next control in tab order (wraps; stays when there is none).
  void SelectNext();
  // Gives the focus to a control (nullptr takes it away from every control), running OnExit of
  // the old one and OnEnter of the new one. When OnExit moves the focus itself, it stays where
  // the handler put it; when OnExit raises, the focus stays where it was (or where the handler
  // put it) and the exception goes on.
  void SetActiveControl(Control* c);
  // Key handling: runs OnKeyPress when KeyPreview, then gives the key to the active control.
  void KeyPress(char key);
  // A shortcut pressed on the form: the context menu's item with that shortcut runs.
  bool ShortCutPress(const ShortCut& shortcut);
  // A key without a character: the context menus of the focused control and of the controls
  // it sits in, up to the form's, take it as a shortcut; else the focused control's OnKeyDown
  // gets it.
  void KeyDown(const ShortCut& key);

  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }

 private:
  bool showing_ = false;
  bool modal_ = false;
  bool destroyed_ = false;
  bool closing_ = false;  // OnClose is running
  void RunOnClose();      // OnClose, once at a time
};

// The library's application object: owns forms, handles unhandled exceptions.
class Application : public Component {
 public:
  Application();
  ~Application() override;

  // Handler of unhandled exceptions (TF_Erro.Translate after DBSync); without one the message
  // is shown in an error dialog. EAbort never reaches it.
  std::function<void(Component* sender, const std::exception& e)> OnException;
  // Runs fn; an exception (but EAbort, which is dropped) goes to HandleException.
  void Guard(Component* sender, const std::function<void()>& fn);
  void HandleException(Component* sender, const std::exception& e);
  // The exceptions HandleException has handled so far (each an action that failed).
  int HandledExceptions() const { return handled_; }
  void ProcessMessages() {}
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void ResetTerminated() { terminated_ = false; }
  bool HandleAllocated() const { return handle_; }
  void HandleNeeded() { handle_ = true; }

 private:
  bool terminated_ = false;
  bool handle_ = false;
  int handled_ = 0;
};

// The process's application object (exists while the library is loaded).
Application& App();

}  // namespace kb::ui
