// A headless form model in place of the GUI framework: components with names and owners, forms
// with a modal result, and the controls the library's forms use, with their events as members.
// Controls are driven by code, by ScriptedUi in tests and by ConsoleUi on the terminal.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stringlist.h"
#include "platform/ui/ui_driver.h"

namespace kb::db {
class DataSet;
}

namespace kb::ui {

class Component {
 public:
  explicit Component(Component* owner = nullptr, std::string name = {});
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  std::string Name;
  int Tag = 0;
  Component* Owner() const { return owner_; }
  // Finds an owned component by name (case-insensitive), searching owned components' children.
  Component* FindComponent(const std::string& name) const;
  const std::vector<Component*>& Components() const { return owned_; }

 private:
  void Adopt(Component* c);
  void Release(Component* c);
  Component* owner_;
  std::vector<Component*> owned_;
};

class Control : public Component {
 public:
  using Component::Component;
  bool Visible = true;
  bool Enabled = true;
  std::string Caption;  // also the text of a label or button
  std::string Hint;
  int TabOrder = 0;
  bool TabStop = true;
  std::function<void()> OnClick;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  // Runs OnClick when the control is enabled and visible.
  virtual void Click();
  virtual bool CanFocus() const { return Visible && Enabled && TabStop; }
};

class Label : public Control {
 public:
  using Control::Control;
};

class Button : public Control {
 public:
  using Control::Control;
  ModalResult ModalResultValue = ModalResult::None;  // set on the form when clicked
  void Click() override;
};

class Edit : public Control {
 public:
  using Control::Control;
  std::string Text;
  bool ReadOnly = false;
  std::function<void()> OnChange;
  void SetText(const std::string& t);
};

class Memo : public Control {
 public:
  using Control::Control;
  StringList Lines;
  bool ReadOnly = false;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  bool Checked = false;
  void SetChecked(bool c);  // runs OnClick when it changes
};

class RadioButton : public Control {
 public:
  using Control::Control;
  bool Checked = false;
  void SetChecked(bool c);
};

class RadioGroup : public Control {
 public:
  using Control::Control;
  StringList Items;
  int ItemIndex = -1;
  void SetItemIndex(int i);  // runs OnClick
};

class ComboBox : public Control {
 public:
  using Control::Control;
  StringList Items;
  int ItemIndex = -1;
  std::string Text() const;
  void SetItemIndex(int i);
  std::function<void()> OnChange;
};

class DateEdit : public Control {
 public:
  using Control::Control;
  double Date = 0;  // TDateTime; 0 = empty
  std::function<void()> OnChange;
};

class Panel : public Control {
 public:
  using Control::Control;
};

class OpenDialog : public Component {
 public:
  using Component::Component;
  std::string FileName;
  std::string Filter;
  std::string DefaultExt;
  std::string Title;
  std::string InitialDir;
  // Asks the UiDriver; true when the user chose a file (FileName holds it).
  bool Execute();
};

class Application;

class Form : public Control {
 public:
  explicit Form(Component* owner = nullptr, std::string name = {});
  ~Form() override;

  ModalResult ModalResultValue = ModalResult::None;
  bool KeyPreview = false;
  Control* ActiveControl = nullptr;

  // Events of the original form.
  std::function<void()> OnCreate;
  std::function<void()> OnShow;
  std::function<void()> OnActivate;
  std::function<void()> OnClose;
  std::function<void()> OnDestroy;
  std::function<void(char& key)> OnKeyPress;

  // Runs OnCreate; a form's constructor calls it after building its controls.
  void Created();
  void Show();               // non-modal: OnShow, then the driver's ShowNonModal
  ModalResult ShowModal();   // OnShow, OnActivate, the driver's modal loop, OnClose
  void Close();              // sets the modal result to Cancel when none, runs OnClose
  bool Showing() const { return showing_; }
  // Controls that take the focus, in tab order.
  std::vector<Control*> TabControls() const;
  void SelectNext();
  // Key handling: runs OnKeyPress when KeyPreview, then gives the key to the active control.
  void KeyPress(char key);

  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }

 private:
  bool showing_ = false;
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
  void ProcessMessages() {}
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool HandleAllocated() const { return handle_; }
  void HandleNeeded() { handle_ = true; }

 private:
  bool terminated_ = false;
  bool handle_ = false;
};

// The process's application object (exists while the library is loaded).
Application& App();

}  // namespace kb::ui
