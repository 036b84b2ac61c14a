// Rows whose columns the record tables read by name: the current row of a dataset, or a row held
// in memory. Names are matched without regard to case.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/variant.h"

namespace kb::db {
class DataSet;
}

namespace kb::record {

// A column name as the record tables read it, numbered once (names that differ only in case
// share the number), so that a row finds the column by its number instead of comparing names.
struct ColumnName {
  explicit ColumnName(const char* name);
  const char* name;
  int id;
};

// A value's text appended as AsString gives it (a text as it stands).
void AppendText(const Variant& value, std::string& line);

namespace detail {
// Field indexes found by the address of a name: a small table searched without hashing the text.
class NameCache {
 public:
  // The index cached for the name; -1 when it is not cached.
  int Find(const char* name) const {
    for (size_t i = Slot(name), n = 0; n < slots_.size(); i = (i + 1) & (slots_.size() - 1), ++n) {
      if (slots_[i].name == name) return slots_[i].index;
      if (!slots_[i].name) return -1;
    }
    return -1;
  }
  void Add(const char* name, int index);
  void clear() { slots_.clear(), used_ = 0; }

 private:
  struct Entry {
    const char* name = nullptr;
    int index = -1;
  };
  size_t Slot(const char* name) const {
    if (slots_.empty()) return 0;
    const auto h = reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }
  std::vector<Entry> slots_;
  size_t used_ = 0;
};
}  // namespace detail

// A row whose columns are read by name. An unknown name raises EDatabaseError. Lookups by text
// are cached by the address of the name, so pass literals; lookups by a ColumnName are found
// once per row and then read by the name's number.
class Row {
 public:
  virtual ~Row() = default;
  virtual const Variant& Value(const char* name) = 0;
  virtual const Variant& Value(const ColumnName& column) = 0;
  // Appends the column's text, as AsString gives it (a text without a copy where the row can).
  virtual void AppendText(const ColumnName& column, std::string& line) {
    record::AppendText(Value(column), line);
  }
  std::string Text(const char* name) { return Value(name).AsString(); }
  double Float(const char* name) { return Value(name).AsFloat(); }
  TDateTime Date(const char* name) { return Value(name).AsDateTime(); }
};

// A row of nulls: what an empty dataset reads as.
class NullRow : public Row {
 public:
  const Variant& Value(const char* name) override;
  const Variant& Value(const ColumnName& column) override;
};

// The current row of a dataset. An empty dataset reads as nulls. Call Rebind() after the
// dataset was reopened with another SQL text.
class DataSetRow : public Row {
 public:
  explicit DataSetRow(db::DataSet& ds) : ds_(&ds) {}
  const Variant& Value(const char* name) override;
  const Variant& Value(const ColumnName& column) override;
  void AppendText(const ColumnName& column, std::string& line) override;
  void Rebind() {
    index_.clear();
    by_id_.clear();
  }
  db::DataSet& dataset() { return *ds_; }

 private:
  const Variant& At(int index);
  int IndexOf(const ColumnName& column);
  db::DataSet* ds_;
  detail::NameCache index_;
  std::vector<int> by_id_;  // field index by column number; -1 where not looked up yet
};

// A row held in memory (tests, benchmarks, records written without a database). Copies of a
// row share its column list and lookup cache until a copy adds a column of its own.
class MemoryRow : public Row {
 public:
  MemoryRow();
  MemoryRow(std::initializer_list<std::pair<std::string, Variant>> values);
  // Sets (or adds) a column.
  MemoryRow& Set(const std::string& name, Variant value);
  const Variant& Value(const char* name) override;
  const Variant& Value(const ColumnName& column) override;
  bool Has(const std::string& name) const { return Find(name.c_str()) >= 0; }

 private:
  struct Columns {
    std::vector<std::string> names;
    std::unordered_map<const char*, int> index;
    std::vector<int> by_id;  // as DataSetRow's
  };
  int Find(const char* name) const;
  std::shared_ptr<Columns> columns_;
  std::vector<Variant> values_;
};

}  // namespace kb::record
