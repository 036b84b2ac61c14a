// The form model: ownership, tab order and focus, keys, the modal loop and the application's
// handling of exceptions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/ui/forms.h"
#include "support/test_ui.h"

namespace kb::ui {
namespace {

using kb::testing::TestUi;

TEST(UiComponent, OwnerDestroysWhatItStillOwnsAndFindsByNameAtAnyDepth) {
  std::vector<std::string> destroyed;
  // Probe logs its name in its destructor, which runs before the Component destructor frees what
  // it owns, so Panel1 is logged before its child Edit_Nome.
  struct Probe : Component {
    Probe(Component* o, std::string n, std::vector<std::string>& log)
        : Component(o, n), log_(log) {}
    ~Probe() override { log_.push_back(Name); }
    std::vector<std::string>& log_;
  };
  {
    Component root(nullptr, "root");
    auto* panel = new Probe(&root, "Panel1", destroyed);
    new Probe(panel, "Edit_Nome", destroyed);
    {
      // Destroyed by its holder first: it leaves the owner's list and is not freed twice.
      Probe held(&root, "held", destroyed);
    }
    // Only direct children count: Edit_Nome belongs to Panel1, and held removed itself when it
    // went out of scope.
    EXPECT_EQ(root.ComponentCount(), 1);
    // FindComponent ignores case and looks below the direct children too.
    EXPECT_EQ(root.FindComponent("edit_nome")->Name, "Edit_Nome");
    EXPECT_EQ(root.FindComponent("nothing"), nullptr);
  }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"held", "Panel1", "Edit_Nome"}));
}

TEST(UiComponent, ControlHeldByUniquePtrMemberOfItsOwnerGoesFirst) {
  struct HostForm : Form {
    // The edit is owned by the form and held by the unique_ptr; the member is destroyed after
    // HostForm's body but before the Form base, so the edit goes first and leaves the form's list
    // before the form would free it.
    HostForm() : Form(nullptr, "F_Host"), edit_(std::make_unique<Edit>(this, "Edit2")) {}
    std::unique_ptr<Edit> edit_;
  };
  auto form = std::make_unique<HostForm>();
  EXPECT_EQ(form->Find<Edit>("Edit2"), form->edit_.get());
  form.reset();  // the sanitizer build catches a double delete here
}

// A form with: Edit1, a disabled edit, a label, a panel holding two edits, a hidden edit, Button1.
struct TabForm : Form {
  // TabOrder counts within each container: the panel's edits are numbered from 0 on their own, and
  // Inner2 is made before Inner1 but ordered after it.
  TabForm() : Form(nullptr, "F_Tab") {
    edit1 = new Edit(this, "Edit1");
    edit1->TabOrder = 0;
    auto* off = new Edit(this, "EditOff");
    off->TabOrder = 1;
    off->Enabled = false;
    auto* label = new Label(this, "Label1");
    label->TabOrder = 2;
    panel = new Panel(this, "Panel1");
    panel->TabOrder = 3;
    inner2 = new Edit(panel, "Inner2");
    inner2->TabOrder = 1;
    inner1 = new Edit(panel, "Inner1");
    inner1->TabOrder = 0;
    auto* hidden = new Edit(this, "Hidden");
    hidden->TabOrder = 4;
    hidden->Visible = false;
    button = new Button(this, "Button1");
    button->TabOrder = 5;
  }
  Edit* edit1;
  Panel* panel;
  Edit* inner1;
  Edit* inner2;
  Button* button;
};

std::vector<std::string> Names(const std::vector<Control*>& controls) {
  std::vector<std::string> out;
  for (auto* c : controls) out.push_back(c->Name);
  return out;
}

TEST(UiForm, TabOrderSkipsWhatCannotTakeTheFocusAndEntersContainers) {
  TabForm f;
  // The disabled edit, the label and the hidden edit are skipped; the panel itself is not listed,
  // but its edits are, in its own tab order.
  EXPECT_EQ(Names(f.TabControls()),
            (std::vector<std::string>{"Edit1", "Inner1", "Inner2", "Button1"}));
  // A disabled container takes its children out of the tab order with it.
  f.panel->Enabled = false;
  EXPECT_EQ(Names(f.TabControls()), (std::vector<std::string>{"Edit1", "Button1"}));
}

TEST(UiForm, SelectNextWrapsAndRunsExitThenEnter) {
  TabForm f;
  std::vector<std::string> log;
  for (Control* c : f.TabControls()) {
    c->OnEnter = [&log, c] { log.push_back("enter " + c->Name); };
    c->OnExit = [&log, c] { log.push_back("exit " + c->Name); };
  }
  f.SelectNext();  // nothing active: the first
  EXPECT_EQ(f.ActiveControl, f.edit1);
  f.button->SetFocus();
  f.SelectNext();
  EXPECT_EQ(f.ActiveControl, f.edit1);
  // Nothing was active at first, so there is no exit before Edit1; SelectNext from Button1, the
  // last, wraps to Edit1.
  EXPECT_EQ(log, (std::vector<std::string>{"enter Edit1", "exit Edit1", "enter Button1",
                                           "exit Button1", "enter Edit1"}));
}

TEST(UiForm, KeyPreviewSeesTheKeyFirstAndCanSwallowIt) {
  TabForm f;
  f.KeyPreview = true;
  f.edit1->SetFocus();
  // With KeyPreview on, the form's handler sees each key before the focused edit, and a key set to
  // 0 is dropped.
  f.OnKeyPress = [](char& key) {
    if (key == 'x') key = 0;
  };
  // "ç" arrives as two bytes, yet the single backspace below takes both, so "axbç" ends as "ab".
  for (char k : std::string("axbç")) f.KeyPress(k);
  f.KeyPress(kKeyBackspace);  // removes "ç" whole, not one of its bytes
  EXPECT_EQ(f.edit1->Text, "ab");
}

TEST(UiForm, MemoKeepsEnterAndEditDoesNot) {
  Form f(nullptr, "F");
  auto* memo = new Memo(&f, "Memo1");
  auto* edit = new Edit(&f, "Edit1");
  memo->SetFocus();
  for (char k : std::string("ab\rc")) f.KeyPress(k);
  ASSERT_EQ(memo->Lines.Count(), 2u);
  EXPECT_EQ(memo->Lines[0], "ab");
  EXPECT_EQ(memo->Lines[1], "c");
  EXPECT_TRUE(memo->WantsReturns());
  EXPECT_FALSE(edit->WantsReturns());
}

TEST(UiForm, RadioButtonClearsItsCheckedSiblingsOnly) {
  Form f(nullptr, "F");
  auto* group = new GroupBox(&f, "GroupBox1");
  auto* a = new RadioButton(group, "A");
  auto* b = new RadioButton(group, "B");
  auto* other = new RadioButton(&f, "Other");
  // Other sits on the form, not in the group box, so checking A and clicking B leave it checked;
  // clicking B checks B and clears A.
  other->SetChecked(true);
  a->SetChecked(true);
  b->Click();
  EXPECT_FALSE(a->Checked);
  EXPECT_TRUE(b->Checked);
  EXPECT_TRUE(other->Checked);
}

TEST(UiForm, ModalLoopEndsWithTheButtonsResultAndRunsTheEventsInOrder) {
  TestUi ui;
  Form f(nullptr, "F_Dialogo");
  auto* ok = new Button(&f, "B_OK");
  ok->ModalResultValue = ModalResult::Ok;
  std::vector<std::string> log;
  f.OnShow = [&] { log.push_back("show"); };
  f.OnActivate = [&] { log.push_back("activate"); };
  f.OnClose = [&] { log.push_back("close"); };
  ok->OnClick = [&] {
    // The form's result is already set when the button's own handler runs.
    log.push_back(f.ModalResultValue == ModalResult::Ok ? "click after result" : "click");
  };
  // The form is matched by name in any case; the button's ModalResultValue sets the form's result
  // before its OnClick runs, as the log shows.
  ui.ExpectModal("f_dialogo", FormScript().Click("B_OK"));
  EXPECT_EQ(f.ShowModal(), ModalResult::Ok);
  EXPECT_EQ(log, (std::vector<std::string>{"show", "activate", "click after result", "close"}));
  EXPECT_FALSE(f.Showing());
}

TEST(UiForm, CloseOfAModalFormGivesCancelAndOnCloseRunsOnce) {
  TestUi ui;
  Form f(nullptr, "F_Dialogo");
  int closes = 0;
  f.OnClose = [&] { ++closes; };
  ui.ExpectModal("F_Dialogo", FormScript().Close());
  EXPECT_EQ(f.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(closes, 1);
  // A modal result set before the loop (by OnShow) ends it without asking the driver.
  f.OnShow = [&] { f.ModalResultValue = ModalResult::Abort; };
  // No modal is expected this time, so the loop can only end on the result OnShow sets; OnClose
  // still runs.
  EXPECT_EQ(f.ShowModal(), ModalResult::Abort);
  EXPECT_EQ(closes, 2);
}

// A form's close path that closes the form again (a cancel button bound to the close event that
// closes) runs once: no endless Close -> OnClose -> Close.
TEST(UiForm, ACloseReachedFromTheFormsOwnOnCloseDoesNothingMore) {
  Form f(nullptr, "F_Detalhe");
  int closes = 0;
  f.OnClose = [&] {
    ++closes;
    // The inner Close meets the guard set by the outer one and returns at once.
    f.Close();
  };
  f.Close();  // not showing: the close path still runs, once
  EXPECT_EQ(closes, 1);
  TestUi ui;
  ui.ExpectModal("F_Detalhe", FormScript().Close());
  EXPECT_EQ(f.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(closes, 2);
  f.Close();  // the guard is cleared after each close
  EXPECT_EQ(closes, 3);
}

// The components of a form the form owns (a dialog made once) are that dialog's: the owner
// finds the dialog, never what it holds.
TEST(UiComponent, AFormsDialogKeepsItsComponents) {
  Form owner(nullptr, "F_Principal");
  auto* panel = new Panel(&owner, "Panel1");
  auto* edit = new Edit(panel, "Edit_Nome");
  auto* dialog = new Form(&owner, "F_Dialogo");
  new Button(dialog, "B_OK");
  // The search enters the panel but stops at the owned form: the dialog is found, its button is
  // not.
  EXPECT_EQ(owner.FindComponent("edit_nome"), edit);
  EXPECT_EQ(owner.FindComponent("F_Dialogo"), dialog);
  EXPECT_EQ(owner.FindComponent("B_OK"), nullptr);
  EXPECT_NE(dialog->FindComponent("B_OK"), nullptr);
}

TEST(UiForm, ContextMenuShortcutRunsItsItem) {
  Form f(nullptr, "F");
  auto* menu = new PopupMenu(&f, "PopupMenu1");
  f.PopupMenuValue = menu;
  int printed = 0, left = 0;
  // {'P', true} is the Ctrl+P shortcut, as its text shows; the "-" item has no shortcut or
  // handler.
  menu->Add("Imprime1", "&Imprime", {'P', true}, [&] { ++printed; });
  menu->Add("N1", "-");
  auto* sair = menu->Add("Sair1", "&Sair", {kKeyEscape}, [&] { ++left; });
  EXPECT_TRUE(f.ShortCutPress({'P', true}));
  EXPECT_FALSE(f.ShortCutPress({'P', false}));
  f.KeyPress(kKeyEscape);
  sair->Enabled = false;
  // A disabled item does not run, so left stays at 1.
  f.KeyPress(kKeyEscape);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(ShortCut({'P', true}).Text(), "Ctrl+P");
  EXPECT_EQ(ShortCut({kKeyEscape}).Text(), "Esc");
}

// Keys without a character: the focused control's own menu first, then the menus of what it
// sits in up to the form's, and only then the control's key-down handler.
TEST(UiForm, KeysWithoutACharacterGoToTheMenusOutwardThenToTheControl) {
  Form f(nullptr, "F");
  auto* panel = new Panel(&f, "Panel1");
  auto* grid = new DBGrid(panel, "DBGrid1");
  auto* edit = new Edit(panel, "Edit1");
  std::vector<std::string> ran;
  // The grid's menu is owned by the form; only its assignment makes it the grid's own menu.
  grid->PopupMenuValue = new PopupMenu(&f, "PopupGrid");
  grid->PopupMenuValue->Add("Adiciona1", "&Adiciona", {kKeyInsert}, [&] { ran.push_back("grid Ins"); });
  f.PopupMenuValue = new PopupMenu(&f, "PopupForm");
  f.PopupMenuValue->Add("Sair1", "&Sair", {kKeyEscape}, [&] { ran.push_back("form Esc"); });
  f.PopupMenuValue->Add("Novo1", "&Novo", {kKeyInsert}, [&] { ran.push_back("form Ins"); });
  edit->OnKeyDown = [&](const ShortCut& k) { ran.push_back("edit " + k.Text()); };
  grid->SetFocus();
  // Grid focused: Ins matches the grid's own menu before the form's, while Esc has no entry there
  // and goes out to the form's menu.
  f.KeyDown({kKeyInsert});
  f.KeyDown({kKeyEscape});
  edit->SetFocus();
  f.KeyDown({kKeyInsert});
  // The edit and its panel have no menu, so Ins reaches the form's; this key, shown as F3, and
  // Ctrl+Del match no menu and reach the edit's OnKeyDown.
  f.KeyDown({0, false, 3});
  f.KeyDown({kKeyDelete, true});
  EXPECT_EQ(ran, (std::vector<std::string>{"grid Ins", "form Esc", "form Ins", "edit F3",
                                           "edit Ctrl+Del"}));
}

TEST(UiForm, AnExitHandlerThatRefusesKeepsTheFocus) {
  Form f(nullptr, "F");
  auto* a = new Edit(&f, "A");
  auto* b = new Edit(&f, "B");
  a->OnExit = [&] {
    if (a->Text.empty()) throw EAbort();
  };
  a->SetFocus();
  EXPECT_THROW(b->SetFocus(), EAbort);
  EXPECT_EQ(f.ActiveControl, a);
  a->SetText("1");
  b->SetFocus();
  EXPECT_EQ(f.ActiveControl, b);
  // A handler that moved the focus itself keeps its choice.
  b->OnExit = [&] {
    a->SetFocus();
    throw EAbort();
  };
  // The refused exit still throws, but ActiveControl is A, where the handler put it, not B or
  // nothing.
  EXPECT_THROW(f.SetActiveControl(nullptr), EAbort);
  EXPECT_EQ(f.ActiveControl, a);
}

TEST(UiDataControls, EditsWriteWhatIsTypedIntoTheCurrentRowAndShowItAgain) {
  db::MemDataSet row;
  row.DefineField("COMPLEMENTO", db::FieldType::String, 5);
  row.DefineField("OBSERVACAO", db::FieldType::String, 0);
  row.DefineField("DATA", db::FieldType::DateTime);
  row.Open();
  row.Append();
  Form f(nullptr, "F");
  auto* complemento = new DBEdit(&f, "DBEdit1");
  complemento->DataSource = &row;
  complemento->DataField = "COMPLEMENTO";
  auto* memo = new DBMemo(&f, "DBMemo1");
  memo->DataSource = &row;
  memo->DataField = "OBSERVACAO";
  // The field has size 0 while MaxLength is 8; the lines are joined by \r\n, so the stored value
  // is "linha 1" plus the \r that makes eight characters.
  memo->MaxLength = 8;
  auto* data = new DBDateEdit(&f, "AdrockDBDateTimeEdit1");
  data->DataSource = &row;
  data->DataField = "DATA";
  // Each data control writes into the current row of its source; the field's size of 5 cuts the
  // text to "15/04".
  complemento->SetText("15/04/2024");
  // Lines are assigned as a whole, then OnChange is called to write them into the field.
  memo->Lines = StringList{"linha 1", "linha 2"};
  memo->OnChange();
  data->SetDate(EncodeDate(2024, 3, 15));
  row.Post();
  EXPECT_EQ(row.FieldByName("COMPLEMENTO").AsString(), "15/04");  // the field's size cuts
  EXPECT_EQ(row.FieldByName("OBSERVACAO").AsString(), "linha 1\r");  // 8 characters at most
  EXPECT_EQ(row.FieldByName("DATA").AsDateTime(), EncodeDate(2024, 3, 15));
  // Typing into a browsed row puts it into edit mode; DataChange shows the field again.
  complemento->SetText(".");
  EXPECT_EQ(row.State(), db::DataSetState::Edit);
  row.Post();
  // Setting Text directly leaves the field untouched; DataChange then reloads the field's ".".
  complemento->Text = "x";
  complemento->DataChange();
  EXPECT_EQ(complemento->Text, ".");
}

TEST(UiDataControls, LookupBoxShowsTheListsCurrentRowAndChoosingMovesIt) {
  db::MemDataSet empresas;
  empresas.DefineField("CODIGO_EMPRESA", db::FieldType::Integer);
  empresas.DefineField("RAZAO_SOCIAL", db::FieldType::String, 60);
  empresas.Open();
  for (auto [codigo, nome] : {std::pair<int, const char*>{1, "( 01) Kemto"}, {0, "<Todas>"}}) {
    empresas.Append();
    empresas.Fields(0).SetAsInteger(codigo);
    empresas.Fields(1).SetAsString(nome);
    empresas.Post();
  }
  Form f(nullptr, "F");
  auto* box = new DBLookupComboBox(&f, "DBLookupComboBox1");
  box->ListSource = &empresas;
  box->KeyField = "CODIGO_EMPRESA";
  box->ListField = "RAZAO_SOCIAL";
  // ListChange fills Items from ListField in the list's row order.
  box->ListChange();
  EXPECT_EQ(box->Items.lines(), (std::vector<std::string>{"( 01) Kemto", "<Todas>"}));
  // Setting the key finds the row with key 0, the second, moves the list there and shows its text.
  box->SetKeyValue(Variant(0));
  EXPECT_EQ(box->Text(), "<Todas>");
  EXPECT_EQ(empresas.RecNo(), 2);
  EXPECT_EQ(box->KeyValue().AsInteger(), 0);
  box->SetItemIndex(0);
  EXPECT_EQ(empresas.RecNo(), 1);
  EXPECT_EQ(box->KeyValue().AsInteger(), 1);
}

TEST(UiApplication, GuardDropsTheSilentAbortAndShowsOtherErrors) {
  TestUi ui;
  Application app;
  // EAbort is dropped without a message; other errors are shown as Error messages, which TestUi is
  // told to expect.
  app.Guard(nullptr, [] { throw EAbort(); });
  ui.ExpectMessage(MsgDlgType::Error, "ORA-00942: table or view does not exist");
  app.Guard(nullptr, [] { throw EDatabaseError("ORA-00942: table or view does not exist"); });

  std::vector<std::string> handled;
  Component sender(nullptr, "B_OK");
  // Once OnException is set, errors go to it with their sender instead of a message; s is
  // dereferenced, so each call here passes a sender.
  app.OnException = [&](Component* s, const std::exception& e) {
    handled.push_back(s->Name + ": " + e.what());
  };
  app.Guard(&sender, [] { throw EConvertError("'x' is not a valid date"); });
  app.Guard(&sender, [] { throw EAbort(); });
  // EAbort is dropped both through Guard and through HandleException, so only the conversion error
  // reaches the handler.
  app.HandleException(&sender, EAbort());
  EXPECT_EQ(handled, (std::vector<std::string>{"B_OK: 'x' is not a valid date"}));
}

}  // namespace
}  // namespace kb::ui
