// Rows whose columns the record tables read by name: the current row of a dataset, or a row held
// in memory. Names are matched without regard to case.
#pragma once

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

// A row whose columns are read by name. An unknown name raises EDatabaseError. Lookups by text
// are cached by the address of the name, so pass literals; lookups by a ColumnName are found
// once per row and then read by the name's number.
class Row {
 public:
  virtual ~Row() = default;
  virtual const Variant& Value(const char* name) = 0;
  virtual const Variant& Value(const ColumnName& column) = 0;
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
  void Rebind() {
    index_.clear();
    by_id_.clear();
  }
  db::DataSet& dataset() { return *ds_; }

 private:
  const Variant& At(int index);
  db::DataSet* ds_;
  std::unordered_map<const char*, int> index_;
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
