// Rows read by column name.
#include "record/row.h"

#include <algorithm>
#include <mutex>

#include "platform/db/db.h"
#include "platform/errors.h"

namespace kb::record {

namespace {

// Folds only ASCII a-z to upper case, and both texts must end together: "Valor" matches "VALOR",
// but "Val" does not match "Valor", because b still has a character where a ends.
bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}

[[noreturn]] void NoSuchField(const char* name) {
  throw EDatabaseError(std::string("Field '") + name + "' not found");
}

// The number of a column name: its text in upper case, numbered in the order first seen.
int NumberOf(const char* name) {
  static std::mutex mutex;
  static std::unordered_map<std::string, int> numbers;
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::lock_guard<std::mutex> lock(mutex);
  // emplace keeps an existing entry, so a name seen before returns its first number, and a new
  // name gets the map's size before insertion: "valor" first gives 0, "VALOR" later also gives 0,
  // then "data" gives 1.
  return numbers.emplace(std::move(key), static_cast<int>(numbers.size())).first->second;
}

// The slot of a column number in a row's table of field indexes (-1: not looked up yet).
int& SlotOf(std::vector<int>& by_id, const ColumnName& column) {
  // Grows the table on demand with -1 slots: column number 5 in a table of 2 resizes it to 6, and
  // slots 2 to 5 stay unresolved.
  if (static_cast<size_t>(column.id) >= by_id.size()) by_id.resize(column.id + 1, -1);
  return by_id[column.id];
}

}  // namespace

// Only the pointer is kept, so the text must outlive the ColumnName.
ColumnName::ColumnName(const char* text) : name(text), id(NumberOf(text)) {}

void AppendText(const Variant& value, std::string& line) {
  if (value.type() == Variant::Type::String || value.type() == Variant::Type::Blob)
    line.append(value.TextView());
  else
    line += value.AsString();
}

void detail::NameCache::Add(const char* name, int index) {
  // Keeps the table at most half full, so every probe meets an empty slot. Sizes start at 16 and
  // double, so they stay powers of two and can be masked with size - 1. With 16 slots the 8th
  // entry still fits, and the 9th grows the table to 32.
  if ((used_ + 1) * 2 > slots_.size()) {
    // Grown to twice the entries at least, and every entry placed again.
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, old.size() * 2), Entry{});
    // Each old entry is added again, so used_ is counted from zero; the new size is at least twice
    // the old, so these inner calls never grow the table again.
    used_ = 0;
    for (const Entry& e : old)
      if (e.name) Add(e.name, e.index);
  }
  size_t i = Slot(name);
  while (slots_[i].name && slots_[i].name != name) i = (i + 1) & (slots_.size() - 1);
  if (!slots_[i].name) ++used_;
  slots_[i] = {name, index};
}

const Variant& DataSetRow::At(int index) {
  if (ds_->IsEmpty()) return Variant::Null();
  return ds_->CurrentValue(index);
}

const Variant& DataSetRow::Value(const char* name) {
  int index = index_.Find(name);
  if (index < 0) {
    index = ds_->FieldByName(name).Index();
    index_.Add(name, index);
  }
  return At(index);
}

int DataSetRow::IndexOf(const ColumnName& column) {
  int& index = SlotOf(by_id_, column);
  if (index < 0) index = ds_->FieldByName(column.name).Index();
  return index;
}

const Variant& DataSetRow::Value(const ColumnName& column) { return At(IndexOf(column)); }

void DataSetRow::AppendText(const ColumnName& column, std::string& line) {
  // The column is resolved before the empty check, so the lookup is cached even when the dataset
  // has no rows, and then nothing is appended.
  const int index = IndexOf(column);
  if (ds_->IsEmpty()) return;
  std::string_view text;
  if (ds_->CurrentText(index, &text))
    line.append(text);
  else
    record::AppendText(ds_->CurrentValue(index), line);
}

const Variant& NullRow::Value(const char*) { return Variant::Null(); }

const Variant& NullRow::Value(const ColumnName& column) { return Value(column.name); }

MemoryRow::MemoryRow() : columns_(std::make_shared<Columns>()) {}

MemoryRow::MemoryRow(std::initializer_list<std::pair<std::string, Variant>> values)
    : MemoryRow() {
  for (const auto& [name, value] : values) Set(name, value);
}

int MemoryRow::Find(const char* name) const {
  for (size_t i = 0; i < columns_->names.size(); ++i)
    if (SameName(columns_->names[i], name)) return static_cast<int>(i);
  return -1;
}

MemoryRow& MemoryRow::Set(const std::string& name, Variant value) {
  const int i = Find(name.c_str());
  if (i >= 0) {
    values_[i] = std::move(value);
    return *this;
  }
  // A new column clones the shared list first. The clone keeps index and by_id, which stay valid
  // because existing columns never move. Updating an existing column needs no clone, since values_
  // belong to this row.
  if (columns_.use_count() > 1) columns_ = std::make_shared<Columns>(*columns_);
  columns_->names.push_back(name);
  values_.push_back(std::move(value));
  return *this;
}

const Variant& MemoryRow::Value(const char* name) {
  // The address cache lives in the shared Columns, so copies that still share it also share each
  // other's lookups.
  auto& index = columns_->index;
  auto it = index.find(name);
  if (it != index.end()) return values_[it->second];
  const int i = Find(name);
  if (i < 0) NoSuchField(name);
  index.emplace(name, i);
  return values_[i];
}

const Variant& MemoryRow::Value(const ColumnName& column) {
  int& i = SlotOf(columns_->by_id, column);
  if (i < 0) {
    const int found = Find(column.name);
    if (found < 0) NoSuchField(column.name);
    i = found;
  }
  return values_[i];
}

}  // namespace kb::record
