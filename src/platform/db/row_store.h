// The rows of a dataset, kept compactly: each row is one run of bytes in a shared arena, each value
// a tag byte and the fewest bytes that give it back exactly (a small whole number in one to four
// bytes, a date without a time as its day number, a short text with its length in the tag). A
// result of many wide rows then costs about what its values weigh, not 32 bytes a value plus a
// buffer per long text, and is read and freed in a few large blocks. A selection of another
// store's rows shares that store's blocks instead of copying them.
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
  void AddInt(int64_t v);
  void AddDouble(double v);
  void AddDateTime(TDateTime v);
  void AddText(std::string_view v);
  // Rows read column by column: BeginRow reserves room for the row (at most `max_bytes`), so that
  // a text of column `column` may refer to an equal text just before it.
  void BeginRow(size_t max_bytes);
  void AddText(std::string_view v, int column);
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
  static const uint8_t* Skip(const uint8_t* cell) {
    const uint8_t tag = *cell;
    if (tag >= kShortText) return cell + 1 + (tag - kShortText);
    const uint8_t fixed = kFixedSize[tag];
    return fixed ? cell + fixed : SkipBytes(cell);
  }
  // A value's kind without decoding it, and the bytes of a text value (a view into the store,
  // valid while the store lives).
  static Variant::Type TypeOf(const uint8_t* cell);
  static std::string_view TextOf(const uint8_t* cell);
  // Appends a row made of cells copied from another store's row, in the order given.
  void AppendCells(const std::vector<const uint8_t*>& cells);

  // A store of the given rows of this one, in that order, sharing this store's blocks (rows
  // added to it or changed in it later go to blocks of its own; this store stays as it is).
  RowStore Select(const std::vector<int>& rows) const;

  // Changes with every change of the rows (for caches of decoded values).
  uint64_t version() const { return version_; }
  // The bytes the store holds: its blocks and its row index.
  size_t MemoryBytes() const;

 private:
  enum : uint8_t {
    kNull, kFalse, kTrue,
    kInt8, kInt16, kInt32, kInt64,
    kDoubleInt16, kDoubleInt32, kDouble,  // a whole double in 2 or 4 bytes, else all 8
    kDays, kDateTime,                     // a date without time as its day number, else all 8
    kText8, kText32, kBlob,               // a length of 1 or 4 bytes, then the bytes
    kTextRef,                             // 2 bytes: how far back the text stands
    kTagCount,
    kShortText = 64,                      // 64 + n: a text of n bytes (n < 192)
  };
  static const uint8_t kFixedSize[kTagCount];  // bytes of a value of fixed size, else 0
  static const uint8_t* SkipBytes(const uint8_t* cell);
  // The text cell a reference stands for (the cell itself when it is no reference).
  static const uint8_t* Target(const uint8_t* cell);
  void AddLiteralText(std::string_view v);

  // Room for `bytes` more bytes after the row being built (moved to a new block when needed).
  uint8_t* Reserve(size_t bytes) {
    if (building_ + bytes > free_left_) Grow(bytes);
    return free_ + building_;
  }
  void Grow(size_t bytes);
  void AddFixed(uint8_t tag, const void* v, size_t n) {
    uint8_t* at = Reserve(1 + n);
    *at = tag;
    std::memcpy(at + 1, v, n);
    building_ += 1 + n;
  }
  void AddBytes(uint8_t tag, std::string_view v);
  // Ends the row being built and returns where it lies.
  const uint8_t* Place();

  std::vector<const uint8_t*> rows_;
  std::vector<std::shared_ptr<uint8_t[]>> blocks_;
  const uint8_t* block_start_ = nullptr;  // of the block rows are built in
  // While rows are read column by column (after BeginRow): the texts a text may refer to, the
  // last of each column and those of the row being built (found by length and their first and
  // last bytes; stamp: the row they are of).
  bool reserved_ = false;
  std::vector<const uint8_t*> last_text_;
  struct RowText {
    uint64_t stamp = 0;
    const uint8_t* cell = nullptr;
  };
  std::vector<RowText> row_texts_;
  uint64_t row_stamp_ = 1;
  size_t block_bytes_ = 0;  // of every block together
  uint8_t* free_ = nullptr;  // the row being built starts here
  size_t free_left_ = 0;     // bytes of the block from free_ on
  size_t building_ = 0;      // bytes of the row being built
  uint64_t version_ = 0;
};

}  // namespace kb::db
