// Datasets: rows in memory with a cursor, fields with the ERP platform's null reads, cached-update
// editing (insert, append, edit, post, cancel, delete), and the hand-made MemDataSet.
#include "platform/db/names.h"

#include "platform/db/db.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/thread_cache.h"

namespace kb::db {


// ---------------------------------------------------------------------------------------------
// Field

const std::string& Field::FieldName() const { return owner_->FieldDefs()[index_].name; }
// Each Field reads its definition through the owner's current definitions at its fixed index, so
// it reports whatever column sits at that position after a reopen or a change of definitions.
FieldType Field::DataType() const { return owner_->FieldDefs()[index_].type; }
int Field::Size() const { return owner_->FieldDefs()[index_].size; }
// IsNull, Value and the As readers go through CurrentValue. While editing or inserting, that is
// the edit row. Otherwise it is the decoded cell under the cursor, or null when no row is under
// it.
bool Field::IsNull() const { return owner_->CurrentValue(index_).IsNull(); }
Variant Field::Value() const { return owner_->CurrentValue(index_); }
[[gnu::hot]] std::string Field::AsString() const {
  // A text straight from where the row holds it, without decoding it into a value first.
  std::string_view text;
  // CurrentText succeeds only for String or Blob values. An integer cell holding 42 therefore
  // falls through to decoding, and the Variant turns it into text.
  if (owner_->CurrentText(index_, &text)) return std::string(text);
  return owner_->CurrentValue(index_).AsString();
}
double Field::AsFloat() const { return owner_->CurrentValue(index_).AsFloat(); }
int64_t Field::AsInteger() const { return owner_->CurrentValue(index_).AsInteger(); }
TDateTime Field::AsDateTime() const { return owner_->CurrentValue(index_).AsDateTime(); }
bool Field::AsBoolean() const { return owner_->CurrentValue(index_).AsBoolean(); }

void Field::SetValue(const Variant& v) {
  // String variants are routed through SetAsString so that text is converted to the field's type.
  // For example, "12" into an Integer field stores 12.
  if (v.type() == Variant::Type::String) return SetAsString(v.AsString());
  owner_->SetRawValue(index_, v);
}

Variant Field::ValueOfString(const std::string& v) const {
  // Empty text becomes null whatever the field's type, so SetAsString("") has the same effect as
  // Clear.
  if (v.empty()) return Variant();
  switch (DataType()) {
    case FieldType::Integer: return Variant(StrToInt(v));
    case FieldType::Float: return Variant(StrToFloat(v));
    case FieldType::DateTime: return Variant::FromDateTime(StrToDate(v));
    // Text for any other type is kept as text; cutting it to the field's size happens later, when
    // the value is stored.
    default: return Variant::FromText(v);
  }
}

Variant Field::ValueOfFloat(double v) const {
  // A number bound for a String field is stored as its text, through FloatToStr.
  if (DataType() == FieldType::String) return Variant(FloatToStr(v));
  return Variant(v);
}

Variant Field::ValueOfDateTime(TDateTime v) const {
  if (DataType() == FieldType::String) return Variant(DateTimeToStr(v));
  return Variant::FromDateTime(v);
}

void Field::SetAsString(const std::string& v) { owner_->SetRawValue(index_, ValueOfString(v)); }
void Field::SetAsFloat(double v) { owner_->SetRawValue(index_, ValueOfFloat(v)); }

void Field::SetAsInteger(int64_t v) {
  // Integers go into String fields as text too; other fields receive the integer Variant
  // unconverted.
  if (DataType() == FieldType::String) return owner_->SetRawValue(index_, Variant(IntToStr(v)));
  owner_->SetRawValue(index_, Variant(v));
}

void Field::SetAsDateTime(TDateTime v) { owner_->SetRawValue(index_, ValueOfDateTime(v)); }

void Field::Clear() { owner_->SetRawValue(index_, Variant()); }

// ---------------------------------------------------------------------------------------------
// DataSet

[[gnu::hot]] DataSet::DataSet(Database* db) : db_(db) {
  // Registering lets the Database close this dataset and clear db_ when it is destroyed first; the
  // destructor only unregisters while db_ is still set.
  if (db_) db_->Register(this);
}

[[gnu::hot]] DataSet::~DataSet() {
  if (db_) db_->Unregister(this);
}

void DataSet::Open() {
  // Reapplies the current definitions with an empty store, which leaves the dataset in Browse with
  // no rows, cursor -1 and both Eof and Bof true.
  SetResult(defs_, RowStore());
}

void DataSet::Close() {
  rows_.clear();
  // Setting cached_row_ to -1 makes CurrentCell walk the row again after the next open.
  cached_row_ = -1;
  edit_row_.clear();
  cursor_ = -1;
  eof_ = bof_ = true;
  state_ = DataSetState::Inactive;
  // Columns taken from a result are parked in spare_defs_. Reopening onto equal columns then
  // reuses the same object, so pointer comparisons against defs_ still match.
  if (!persistent_fields_) {
    spare_defs_ = std::move(defs_);
    defs_ = NoDefs();
  }
}

void DataSet::MapOntoDefinedFields(const Defs& given, RowStore&& rows) {
  // The result's columns onto the fields defined by hand, by name (found again only for other
  // columns than last time: the fields' definitions forget the mapping when they change).
  const std::vector<FieldDef>& own = *defs_;
  const std::vector<FieldDef>& defs = *given;
  // Remapping happens when there is no mapping yet, or when the result's definitions differ from
  // the mapped ones both by pointer and by content. Equal content under a new pointer reuses
  // mapped_source_.
  if (!mapped_from_ || (mapped_from_ != given && *mapped_from_ != defs)) {
    mapped_from_.reset();
    mapped_source_.assign(own.size(), -1);
    for (size_t f = 0; f < own.size(); ++f) {
      // The inner loop does not stop at a match, so when two columns share a name the later one
      // supplies the field. A field with no match throws and leaves mapped_from_ reset, so the
      // next call maps again.
      for (size_t c = 0; c < defs.size(); ++c)
        if (SameName(own[f].name, defs[c].name)) mapped_source_[f] = static_cast<int>(c);
      if (mapped_source_[f] < 0) throw EDatabaseError(Name + ": Field '" + own[f].name + "' not found");
    }
    mapped_from_ = given;
  }
  const std::vector<int>& source = mapped_source_;
  RowStore mapped;
  // RowStore::Skip steps past one cell, so each row's cell pointers come from walking it once.
  // Example: own fields [B, A] over result columns [A, B, C] gives source [1, 0]; each mapped row
  // gets B then A, and C is dropped.
  std::vector<const uint8_t*> columns(defs.size()), cells(own.size());
  for (int r = 0; r < rows.size(); ++r) {
    const uint8_t* p = rows.RowData(r);
    for (auto& c : columns) {
      c = p;
      p = RowStore::Skip(p);
    }
    for (size_t f = 0; f < own.size(); ++f) cells[f] = columns[source[f]];
    mapped.AppendCells(cells);
  }
  // The room of the rows read (the dataset's own store, refilled) serves the mapped rows' next
  // ones.
  mapped.TakeRoom(rows);
  rows_ = std::move(mapped);
}

[[gnu::hot]] void DataSet::SetResult(Defs given, RowStore&& rows) {
  // If the result carries the very definitions already held, only the rows are taken. The guard
  // keeps rows_ from being moved onto itself.
  if (given == defs_) {
    if (&rows != &rows_) rows_ = std::move(rows);
  } else if (persistent_fields_) {
    MapOntoDefinedFields(given, std::move(rows));
  } else {
    // The columns of the last opening again (a query reopened): the ones held stay.
    if (spare_defs_ && (spare_defs_ == given || *spare_defs_ == *given)) {
      defs_ = std::move(spare_defs_);
    } else {
      defs_ = std::move(given);
    }
    if (&rows != &rows_) rows_ = std::move(rows);
  }
  // state_ is set to Browse before First, so First does not try to post, and the dataset starts on
  // its first row.
  cached_row_ = -1;
  state_ = DataSetState::Browse;
  First();
}

[[gnu::hot]] void DataSet::First() {
  // Every move posts a pending edit or insert first, so navigating never silently drops changes.
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  // On an empty dataset the cursor is -1 and both Bof and Eof are true.
  cursor_ = rows_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = rows_.empty();
  Notify();
}

void DataSet::Next() {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  // At the last row the cursor stays put and only Eof is set. With 3 rows and the cursor at 2,
  // Next leaves it at 2 with Eof true. Bof is cleared either way.
  if (cursor_ + 1 < RecordCount()) {
    ++cursor_;
    eof_ = false;
  } else {
    eof_ = true;
  }
  bof_ = false;
  Notify();
}

void DataSet::Prior() {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  // At row 0 the cursor stays and Bof is set; Eof is always cleared.
  if (cursor_ > 0) {
    --cursor_;
    bof_ = false;
  } else {
    bof_ = true;
  }
  eof_ = false;
  Notify();
}

void DataSet::Last() {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  // Last stands on the final row yet sets Eof, so a loop over while (!Eof) that starts here reads
  // nothing.
  cursor_ = RecordCount() - 1;
  eof_ = true;
  bof_ = rows_.empty();
  if (rows_.empty()) cursor_ = -1;
  Notify();
}

bool DataSet::Eof() const { return eof_; }
bool DataSet::Bof() const { return bof_; }

void DataSet::SetRecNo(int recno) {
  // Record numbers are 1-based, so recno 1 puts the cursor on 0. The range check comes before
  // Post, so an out-of-range call leaves a pending edit untouched.
  if (recno < 1 || recno > RecordCount()) throw EDatabaseError(Name + ": record number out of range");
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  cursor_ = recno - 1;
  eof_ = bof_ = false;
  Notify();
}

bool DataSet::Locate(const std::vector<std::string>& fields, const std::vector<Variant>& values,
                     bool case_insensitive) {
  // Values are matched by their text forms, and case_insensitive uppercases both sides. An unknown
  // field name throws from FieldByName before any row is scanned.
  if (fields.size() != values.size()) throw EDatabaseError(Name + ": Locate needs one value per field");
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  std::vector<int> index;
  std::vector<std::string> want;
  for (size_t i = 0; i < fields.size(); ++i) {
    index.push_back(FieldByName(fields[i]).Index());
    want.push_back(case_insensitive ? AnsiUpperCase(values[i].AsString()) : values[i].AsString());
  }
  // The scan starts at the first row and stops at the first match. If nothing matches, the cursor
  // stays where it was and no notification is sent.
  for (int r = 0; r < RecordCount(); ++r) {
    bool match = true;
    for (size_t i = 0; i < index.size() && match; ++i) {
      // This reads the store directly rather than through the cursor's cell cache, which only
      // serves the current row.
      std::string have = rows_.Get(r, index[i]).AsString();
      match = (case_insensitive ? AnsiUpperCase(have) : have) == want[i];
    }
    if (match) {
      cursor_ = r;
      eof_ = bof_ = false;
      Notify();
      return true;
    }
  }
  return false;
}

Field& DataSet::Fields(int index) {
  // The range is checked against the definitions; Entry then makes the Field object if it does not
  // exist yet.
  if (index < 0 || index >= FieldCount()) throw EDatabaseError(Name + ": field index out of range");
  return Entry(index).field;
}

void DataSet::AddEntries(int up_to) const {
  // Entries are made lazily from const readers, which is why the const is cast away here.
  DataSet* self = const_cast<DataSet*>(this);  // the entries are made as they are needed
  while (field_objs_.size() <= static_cast<size_t>(up_to))
    field_objs_.emplace_back(self, static_cast<int>(field_objs_.size()));
}

namespace {

// The fields found by name lately on this thread. A lookup made once per item (a new query each
// time, on the same statement) asks for the same names among the same columns every time: the
// name as asked, byte for byte, finds its column here without comparing it again with each
// column's name regardless of case. An entry holds the columns it was found among, which never
// change (and cannot be replaced by others at their address while held). Once the thread's
// objects have been freed, nothing more is noted.
struct FoundField {
  // Holding the shared pointer keeps this definitions vector alive. No other definitions can then
  // occupy its address while the entry exists, which makes the pointer comparison in FindField
  // sound.
  std::shared_ptr<const std::vector<FieldDef>> defs;
  std::string name;
  int index = 0;
};
struct FoundFields {
  // Four entries, overwritten in turn through next.
  static constexpr size_t kEntries = 4;
  FoundField entries[kEntries];
  size_t next = 0;
};

// Whether two names are the same bytes (most field names are of 8 to 16 bytes: compared as two
// overlapping eight-byte words, in place).
inline bool SameBytes(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  // Between 8 and 16 bytes, two eight-byte loads cover every byte. For 10 bytes they read bytes
  // 0–7 and 2–9. Other lengths fall back to an ordinary comparison.
  if (n < 8 || n > 16) return a == b;
  using names_detail::Load8;
  return Load8(a.data(), 8) == Load8(b.data(), 8) && Load8(a.data() + n - 8, 8) == Load8(b.data() + n - 8, 8);
}

}  // namespace

[[gnu::hot]] Field* DataSet::FindField(std::string_view name) {
  // A hit needs the same definitions object and byte-identical text. A name differing only in case
  // misses, and FindFieldByName then records it. Get yields null once the thread's objects are
  // freed.
  if (const FoundFields* found = ThreadCache<FoundFields>::Get())
    for (const FoundField& f : found->entries)
      if (f.defs.get() == defs_.get() && SameBytes(f.name, name)) return &Entry(f.index).field;
  return FindFieldByName(name);
}

Field* DataSet::FindFieldByName(std::string_view name) {
  const std::vector<FieldDef>& defs = *defs_;
  // Here the first matching column wins, unlike MapOntoDefinedFields, where the last one does.
  for (size_t i = 0; i < defs.size(); ++i) {
    if (!SameName(defs[i].name, name)) continue;
    if (FoundFields* found = ThreadCache<FoundFields>::Get()) {
      // The modulo turns the ever-growing next into a slot index, overwriting the oldest of the
      // four entries.
      FoundField& f = found->entries[found->next++ % FoundFields::kEntries];
      f.defs = defs_;
      f.name.assign(name);
      f.index = static_cast<int>(i);
    }
    return &Entry(static_cast<int>(i)).field;
  }
  return nullptr;
}

[[gnu::hot]] Field& DataSet::FieldByName(std::string_view name) {
  Field* f = FindField(name);
  // Throws where FindField would return null.
  if (!f) throw EDatabaseError(Name + ": Field '" + std::string(name) + "' not found");
  return *f;
}

void DataSet::DefineField(const std::string& name, FieldType type, int size) {
  // Defining fields is allowed only while closed. The first call drops columns left from a query,
  // because existing definitions are copied only if they were already defined by hand.
  if (Active()) throw EDatabaseError(Name + ": cannot define fields of an open dataset");
  auto defs = std::make_shared<std::vector<FieldDef>>();
  if (persistent_fields_) *defs = *defs_;
  persistent_fields_ = true;
  defs->push_back(FieldDef{name, type, size});
  // A new vector each time makes the old pointer in mapped_from_ and in the FoundFields entries
  // stop matching. Field objects are rebuilt for every field.
  defs_ = std::move(defs);
  mapped_from_.reset();
  field_objs_.clear();
  for (size_t i = 0; i < defs_->size(); ++i) field_objs_.emplace_back(this, static_cast<int>(i));
}

void DataSet::ClearFieldDefs() {
  if (Active()) throw EDatabaseError(Name + ": cannot change fields of an open dataset");
  // Afterwards the dataset takes its columns from each result again.
  defs_ = NoDefs();
  field_objs_.clear();
  persistent_fields_ = false;
  mapped_from_.reset();
}

void DataSet::Insert() {
  if (!Active()) throw EDatabaseError(Name + ": Cannot perform this operation on a closed dataset");
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  // The new row is all nulls and stays out of the store until Post. It will be placed at the
  // cursor, or at 0 when there are no rows. With the cursor at 3, the old row 3 becomes row 4.
  edit_row_.assign(defs_->size(), Variant());
  edit_is_new_ = true;
  insert_at_ = cursor_ < 0 ? 0 : cursor_;
  state_ = DataSetState::Insert;
  Notify();
}

void DataSet::Append() {
  Insert();
  // Insert has already notified, with the cursor position as the target; only the insertion point
  // moves to the end.
  insert_at_ = RecordCount();
}

void DataSet::Edit() {
  if (!Active()) throw EDatabaseError(Name + ": Cannot perform this operation on a closed dataset");
  // Edit does nothing while an edit or insert is already pending, and on an empty dataset it
  // starts an insert instead.
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
  if (rows_.empty()) return Insert();
  // Changes go to this copy of the row; the store is untouched until Post.
  edit_row_ = rows_.Row(cursor_, FieldCount());
  edit_is_new_ = false;
  state_ = DataSetState::Edit;
}

void DataSet::Post() {
  if (state_ == DataSetState::Insert) {
    // An inserted row moves the cursor onto itself, while an edited row replaces the row under the
    // cursor. Both cases clear Eof and Bof.
    rows_.Insert(insert_at_, edit_row_);
    cursor_ = insert_at_;
  } else if (state_ == DataSetState::Edit) {
    rows_.Replace(cursor_, edit_row_);
  } else {
    throw EDatabaseError(Name + ": Dataset not in edit or insert mode");
  }
  edit_row_.clear();
  state_ = DataSetState::Browse;
  eof_ = bof_ = false;
  Notify();
}

void DataSet::Cancel() {
  // Outside Edit and Insert, Cancel does nothing. Otherwise it discards the edit row and leaves
  // the cursor where it was.
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  edit_row_.clear();
  state_ = DataSetState::Browse;
  Notify();
}

void DataSet::Delete() {
  if (!Active()) throw EDatabaseError(Name + ": Cannot perform this operation on a closed dataset");
  // Deleting during an insert only drops the unposted row. During an edit, the pending changes are
  // discarded and the row is removed.
  if (state_ == DataSetState::Insert) return Cancel();
  if (rows_.empty()) throw EDatabaseError(Name + ": Cannot perform this operation on an empty dataset");
  state_ = DataSetState::Browse;
  edit_row_.clear();
  rows_.Erase(cursor_);
  // Removing the final row moves the cursor back by one; on an empty dataset the cursor becomes
  // -1.
  if (cursor_ >= RecordCount()) cursor_ = RecordCount() - 1;
  eof_ = rows_.empty();
  bof_ = rows_.empty();
  Notify();
}

Variant DataSet::RawValue(int row, int field) const {
  // Out-of-range coordinates give null instead of throwing.
  if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount()) return Variant();
  return rows_.Get(row, field);
}

const Variant& DataSet::CurrentValue(int field) const {
  // at() throws for a bad field index while editing.
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return edit_row_.at(field);
  return CachedValue(field);
}

[[gnu::hot]] const uint8_t* DataSet::CurrentCell(int field) const {
  if (cursor_ < 0 || cursor_ >= RecordCount() || static_cast<size_t>(field) >= defs_->size()) return nullptr;
  // The walk is cached per row and store version. Any change restarts it and bumps stamp_, which
  // invalidates every decoded slot at once.
  if (cached_row_ != cursor_ || cached_version_ != rows_.version()) {
    cached_row_ = cursor_;
    cached_version_ = rows_.version();
    ++stamp_;
    walked_ = 0;
    next_cell_ = rows_.RowData(cursor_);
  }
  // Cells reached earlier are answered from their slots; later ones continue from next_cell_. For
  // example, asking for field 2 walks 0, 1 and 2; then field 1 is immediate, and field 4 walks
  // only 3 and 4.
  if (field < walked_) return field_objs_[field].slot.cell;
  // Makes sure slots exist up to this field before field_objs_ is indexed.
  Entry(field);  // the entries up to the field's, made if need be
  const uint8_t* cell = next_cell_;
  for (;;) {
    FieldEntry& entry = field_objs_[walked_++];
    entry.slot.cell = cell;
    cell = RowStore::Skip(cell);
    if (walked_ > field) {
      next_cell_ = cell;
      return entry.slot.cell;
    }
  }
}

const Variant& DataSet::CachedValue(int field) const {
  const uint8_t* cell = CurrentCell(field);
  if (!cell) return Variant::Null();
  Slot& slot = field_objs_[field].slot;
  // Each cell is decoded at most once per stamp.
  if (slot.decoded != stamp_) {
    slot.value = RowStore::Decode(cell);
    slot.decoded = stamp_;
  }
  return slot.value;
}

[[gnu::hot]] bool DataSet::CurrentText(int field, std::string_view* text) const {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    const Variant& v = edit_row_.at(field);
    // Only text values give a view, and the view refers to the edit row's value.
    if (v.type() != Variant::Type::String && v.type() != Variant::Type::Blob) return false;
    *text = v.TextView();
    return true;
  }
  // The view refers to the stored cell itself, with no copy made.
  const uint8_t* cell = CurrentCell(field);
  if (!cell) return false;
  const Variant::Type type = RowStore::TypeOf(cell);
  if (type != Variant::Type::String && type != Variant::Type::Blob) return false;
  *text = RowStore::TextOf(cell);
  return true;
}

void DataSet::SetRawValue(int field, Variant v) {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    throw EDatabaseError(Name + ": Dataset not in edit or insert mode");
  Variant& value = edit_row_.at(field);
  // The value passes through Stored for its field before it replaces the edit row's entry.
  Stored(field, v);
  value = std::move(v);
}

void DataSet::StoredText(int field, Variant& v) const {
  const int size = defs_->at(static_cast<size_t>(field)).size;
  const std::string_view text = v.TextView();
  if (text.empty()) {
    v = Variant();
  } else if (size > 0 && text.size() > static_cast<size_t>(size) && Utf8Length(text) > static_cast<size_t>(size)) {
    v = Variant::FromText(Utf8Left(text, size));
  }
}

// Builds a row directly in the store, caching the definitions' array and count; any pending edit
// is posted first.
DataSet::NewRow::NewRow(DataSet& ds) : ds_(ds), defs_(ds.defs_->data()), count_(ds.defs_->size()) {
  if (!ds.Active()) throw EDatabaseError(ds.Name + ": Cannot perform this operation on a closed dataset");
  if (ds.state_ == DataSetState::Edit || ds.state_ == DataSetState::Insert) ds.Post();
}

DataSet::NewRow::~NewRow() {
  // A row never ended, for example because an exception cut it short, is abandoned.
  if (!ended_) ds_.rows_.AbandonRow();
}

void DataSet::NewRow::NoMoreFields() const {
  throw EDatabaseError(ds_.Name + ": a row has one value per field");
}

void DataSet::NewRow::Add(int field, Variant v) {
  ds_.Stored(field, v);
  ds_.rows_.Add(v);
}

void DataSet::NewRow::Converted(int field, double v, Variant (Field::*convert)(double) const) {
  Add(field, (ds_.Entry(field).field.*convert)(v));
}

void DataSet::NewRow::OtherText(int field, std::string_view v) {
  // Text for a String field goes through Add, whose Stored cuts it to the field's size.
  if (defs_[field].type == FieldType::String) return Add(field, Variant::FromText(v));  // cut as an assignment cuts it
  Add(field, ds_.Entry(field).field.ValueOfString(std::string(v)));
}

namespace {
// The room the values take at most in a row (RowStore::OpenCells).
size_t CellBytes(const DataSet::NewRow::Value* values, size_t n) {
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i)
    bytes += values[i].kind == DataSet::NewRow::Value::kText ? 5 + values[i].text.size() : 9;
  return bytes;
}
}  // namespace

[[gnu::hot]] void DataSet::NewRow::Values(const Value* values, size_t n) {
  // Written as a subtraction so the check cannot overflow; field_ never exceeds count_.
  if (ended_ || n > count_ - field_) NoMoreFields();
  RowStore& rows = ds_.rows_;
  const FieldDef* const defs = defs_;
  size_t field = field_;
  uint8_t* at = rows.OpenCells(CellBytes(values, n));
  for (size_t i = 0; i < n; ++i, ++field) {
    const Value& v = values[i];
    const FieldDef& def = defs[field];
    switch (v.kind) {
      case Value::kNull:
        at = RowStore::PutNull(at);
        continue;
      case Value::kNumber:
        // A break leaves the switch for the conversion path below, while continue means the cell
        // was written in place.
        if (def.type == FieldType::String) break;
        at = RowStore::PutDouble(at, v.number);
        continue;
      case Value::kText:
        if (KeepsText(def, v.text)) {
          at = RowStore::PutText(at, v.text);
          continue;
        }
        // Text not kept as it is becomes null when empty; anything else is converted.
        if (v.text.empty()) {
          at = RowStore::PutNull(at);
          continue;
        }
        break;
      case Value::kDate:
        if (def.type == FieldType::String) break;
        at = RowStore::PutDateTime(at, v.number);
        continue;
    }
    // A value converted to its field (a number into a text field, a text into a number field),
    // the cells before it taken into the row first.
    rows.CloseCells(at);
    const int f = static_cast<int>(field);
    switch (v.kind) {
      case Value::kNumber: Converted(f, v.number, &Field::ValueOfFloat); break;
      case Value::kText: OtherText(f, v.text); break;
      case Value::kDate: Converted(f, v.number, &Field::ValueOfDateTime); break;
      case Value::kNull: break;
    }
    at = rows.OpenCells(CellBytes(values + i + 1, n - i - 1));
  }
  rows.CloseCells(at);
  // Successive calls fill consecutive fields.
  field_ = field;
}

void DataSet::NewRow::End() {
  if (ended_) throw EDatabaseError(ds_.Name + ": the row was added already");
  while (field_ < count_) Null();
  ds_.rows_.EndRow();
  ended_ = true;
  ds_.cursor_ = ds_.RecordCount() - 1;
  ds_.eof_ = ds_.bof_ = false;
  ds_.Notify();
}

// ---------------------------------------------------------------------------------------------
// MemDataSet

void MemDataSet::Open() {
  // Reopening drops all rows. With fields defined by hand the columns stay; otherwise Close has
  // left no definitions, so the reopened dataset has no fields.
  if (Active()) Close();
  SetResult(defs_, RowStore());
}

}  // namespace kb::db
