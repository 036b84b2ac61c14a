// The data-aware edits: a field of the dataset's current row shown in the control, and what the
// user types written back into it.
#include "platform/db/db.h"
#include "platform/text.h"
#include "platform/ui/forms.h"

namespace kb::ui {

namespace {

// Returns null rather than throwing when there is no dataset, it is closed, no field name is set
// or FindField finds nothing; reading and writing both go through here, so an unbound control
// shows an empty value and writes nothing.
db::Field* BoundField(db::DataSet* ds, const std::string& field) {
  if (!ds || !ds->Active() || field.empty()) return nullptr;
  return ds->FindField(field);
}

// The field of the row being edited, the dataset put into edit mode first when it browses.
db::Field* EditedField(db::DataSet* ds, const std::string& field) {
  db::Field* f = BoundField(ds, field);
  if (!f) return nullptr;
  // Only a browsing dataset is switched; one already inserting or editing keeps its state, so the
  // write lands in the row that is pending.
  if (ds->State() == db::DataSetState::Browse) ds->Edit();
  return f;
}

}  // namespace

// ---- DBEdit ----

DBEdit::DBEdit(Component* owner, std::string name) : Edit(owner, std::move(name)) {
  // Every change of Text that fires OnChange writes straight into the field, so the record follows
  // the control keystroke by keystroke rather than when the control is left.
  OnChange = [this] { UpdateRecord(); };
}

void DBEdit::DataChange() {
  db::Field* f = BoundField(DataSource, DataField);
  // Text is assigned directly rather than through SetText, so loading a row fires no OnChange and
  // is not written back into the field.
  Text = f ? f->AsString() : "";
}

void DBEdit::UpdateRecord() {
  if (db::Field* f = EditedField(DataSource, DataField)) f->SetAsString(Text);
}

// ---- DBMemo ----

DBMemo::DBMemo(Component* owner, std::string name) : Memo(owner, std::move(name)) {
  OnChange = [this] { UpdateRecord(); };
}

std::string DBMemo::Text() const {
  std::string text;
  // Lines are joined with CRLF and no separator before the first; for example the lines "a" and
  // "b" give "a\r\nb".
  for (size_t i = 0; i < Lines.Count(); ++i) text += (i ? "\r\n" : "") + Lines[i];
  return text;
}

void DBMemo::DataChange() {
  db::Field* f = BoundField(DataSource, DataField);
  Lines.SetText(f ? f->AsString() : "");
}

void DBMemo::UpdateRecord() {
  std::string text = Text();
  // MaxLength counts UTF-8 characters, not bytes, and 0 or less means no limit; only the value
  // written to the field is cut, while the memo's own lines keep the longer text.
  if (MaxLength > 0 && Utf8Length(text) > static_cast<size_t>(MaxLength))
    text = Utf8Left(text, MaxLength);
  if (db::Field* f = EditedField(DataSource, DataField)) f->SetAsString(text);
}

// ---- DBDateEdit ----

DBDateEdit::DBDateEdit(Component* owner, std::string name) : DateEdit(owner, std::move(name)) {
  OnChange = [this] { UpdateRecord(); };
}

void DBDateEdit::DataChange() {
  db::Field* f = BoundField(DataSource, DataField);
  // 0 stands for no date: an unbound control or a missing field shows 0, and UpdateRecord clears
  // the field when Date is 0.
  Date = f ? f->AsDateTime() : 0;
}

void DBDateEdit::UpdateRecord() {
  db::Field* f = EditedField(DataSource, DataField);
  if (!f) return;
  if (Date == 0)
    f->Clear();
  else
    f->SetAsDateTime(Date);
}

// ---- DBLookupComboBox ----

DBLookupComboBox::DBLookupComboBox(Component* owner, std::string name)
    : ComboBox(owner, std::move(name)) {
  OnChange = [this] { Choose(); };
}

void DBLookupComboBox::ListChange() {
  Items.Clear();
  ItemIndex = -1;
  db::DataSet* list = ListSource;
  if (!list || !list->Active() || list->IsEmpty()) return;
  db::Field& shown = list->FieldByName(ListField);
  // The list is walked from first to last to fill Items and then put back on the row it was on;
  // RecNo counts from 1 and ItemIndex from 0, so row 3 selects item 2.
  const int current = list->RecNo();
  for (list->First(); !list->Eof(); list->Next()) Items.Add(shown.AsString());
  list->SetRecNo(current);
  ItemIndex = current - 1;
}

void DBLookupComboBox::SetKeyValue(const Variant& value) {
  db::DataSet* list = ListSource;
  // A key that is not found clears the selection; when it is found, the index is taken from the
  // list's row after Locate.
  if (!list || !list->Active() || !list->Locate(KeyField, value)) {
    ItemIndex = -1;
    return;
  }
  ItemIndex = list->RecNo() - 1;
}

Variant DBLookupComboBox::KeyValue() const {
  db::DataSet* list = ListSource;
  if (ItemIndex < 0 || !list || !list->Active() || list->IsEmpty()) return Variant();
  // The key is read from the list's current row, not from ItemIndex, so it matches the selection
  // only while Choose or SetKeyValue keep the row in step with it.
  return list->FieldByName(KeyField).Value();
}

void DBLookupComboBox::Choose() {
  // An index of -1 or one past the records leaves the list where it is; item 0 moves the list to
  // record 1.
  if (ListSource && ListSource->Active() && ItemIndex >= 0 && ItemIndex < ListSource->RecordCount())
    ListSource->SetRecNo(ItemIndex + 1);
}

}  // namespace kb::ui
