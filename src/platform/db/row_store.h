// The rows of a dataset, kept compactly: each row is one run of bytes in a shared arena, each value
// a type byte and its payload (8 bytes for a number or a date-time, a length and the bytes for a
// text). A result of many wide rows then costs about what its values weigh, not 32 bytes a value
// plus a buffer per long text, and is read and freed in a few large blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/variant.h"

namespace kb::db {

class RowStore {
 public:
  RowStore() = default;
  RowStore(RowStore&&) noexcept = default;
  RowStore& operator=(RowStore&&) noexcept = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int size() const { return static_cast<int>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  void clear();

  // A new row is built value by value where it will lie in the arena, then placed at the end.
  void AddNull() { *Reserve(1) = kNull, ++building_; }
  void AddBool(bool v) { *Reserve(1) = v ? kTrue : kFalse, ++building_; }
  void AddInt(int64_t v) { AddFixed(kInt, &v); }
  void AddDouble(double v) { AddFixed(kDouble, &v); }
  void AddDateTime(TDateTime v) { AddFixed(kDateTime, &v); }
  void AddText(std::string_view v) { AddBytes(kText, v); }
  void AddBlob(std::string_view v) { AddBytes(kBlob, v); }
  void Add(const Variant& v);
  void EndRow();

  void Append(const std::vector<Variant>& values);
  void Insert(int at, const std::vector<Variant>& values);
  void Replace(int at, const std::vector<Variant>& values);
  void Erase(int at);

  // The values of a row. Indexes are not checked: callers pass a valid row and field.
  Variant Get(int row, int field) const;
  std::vector<Variant> Row(int row, int width) const;
  // Where a row's values start, and the value at a position / the position after it.
  const uint8_t* RowData(int row) const { return rows_[row]; }
  static Variant Decode(const uint8_t* cell);
  static const uint8_t* Skip(const uint8_t* cell);
  // Appends a row made of cells copied from another store's row, in the order given.
  void AppendCells(const std::vector<const uint8_t*>& cells);

  // Changes with every change of the rows (for caches of decoded values).
  uint64_t version() const { return version_; }

 private:
  enum : uint8_t { kNull, kFalse, kTrue, kInt, kDouble, kDateTime, kText, kBlob };
  // Room for `bytes` more bytes after the row being built (moved to a new chunk when needed).
  uint8_t* Reserve(size_t bytes) {
    if (building_ + bytes > free_left_) Grow(bytes);
    return free_ + building_;
  }
  void Grow(size_t bytes);
  void AddFixed(uint8_t tag, const void* v) {
    uint8_t* at = Reserve(9);
    *at = tag;
    std::memcpy(at + 1, v, 8);
    building_ += 9;
  }
  void AddBytes(uint8_t tag, std::string_view v) {
    const auto n = static_cast<uint32_t>(v.size());
    uint8_t* at = Reserve(5 + v.size());
    *at = tag;
    std::memcpy(at + 1, &n, 4);
    if (n) std::memcpy(at + 5, v.data(), n);
    building_ += 5 + n;
  }
  // Ends the row being built and returns where it lies.
  const uint8_t* Place();

  std::vector<const uint8_t*> rows_;
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  uint8_t* free_ = nullptr;  // the row being built starts here
  size_t free_left_ = 0;     // bytes of the chunk from free_ on
  size_t building_ = 0;      // bytes of the row being built
  uint64_t version_ = 0;
};

}  // namespace kb::db
