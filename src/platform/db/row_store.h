// The rows of a dataset, kept compactly: each row is one run of bytes in a shared arena, each value
// a tag byte and the fewest bytes that give it back exactly (a small whole number in one to four
// bytes, a date without a time as its day number, a short text with its length in the tag). A
// result of many wide rows then costs about what its values weigh, not 32 bytes a value plus a
// buffer per long text, and is read and freed in a few large blocks. A selection of another
// store's rows shares that store's blocks instead of copying them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/variant.h"

namespace kb::db {

// Where the rows of a store start, in order: the first held in place, so that a result of one
// row needs no allocation for it.
class RowIndex {
 public:
  RowIndex() = default;
  RowIndex(RowIndex&& other) noexcept { *this = std::move(other); }
  RowIndex& operator=(RowIndex&& other) noexcept {
    heap_ = std::move(other.heap_);
    one_ = other.one_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    data_ = heap_ ? heap_.get() : &one_;
    other.data_ = &other.one_;
    other.size_ = 0;
    other.capacity_ = 1;
    return *this;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  const uint8_t* operator[](size_t i) const { return data_[i]; }
  const uint8_t*& operator[](size_t i) { return data_[i]; }
  void clear() { size_ = 0; }
  // Takes other's array when it is the larger (this one's entries moved into it).
  void TakeRoom(RowIndex& other);
  void reserve(size_t n);
  void push_back(const uint8_t* row) {
    if (size_ == capacity_) reserve(capacity_ * 2);
    data_[size_++] = row;
  }
  void insert(size_t at, const uint8_t* row);
  void erase(size_t at);

 private:
  const uint8_t** data_ = &one_;
  size_t size_ = 0;
  size_t capacity_ = 1;
  const uint8_t* one_ = nullptr;
  std::unique_ptr<const uint8_t*[]> heap_;
};

// Lets a store's first block go (row_store.cpp).
struct RowBlockRelease {
  bool smallest = false;  // of the smallest size, which goes back to the thread's spare
  void operator()(uint8_t* block) const;
};

class RowStore {
 public:
  RowStore() = default;
  // A store moved from is left empty.
  RowStore(RowStore&& other) noexcept { *this = std::move(other); }
  RowStore& operator=(RowStore&& other) noexcept;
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
  void AddText(std::string_view v) { AddLiteralText(v); }
  // Rows read column by column: BeginRow reserves room for the row (at most `max_bytes`), so that
  // a text of column `column` may refer to an equal text just before it.
  void BeginRow(size_t max_bytes);
  void AddText(std::string_view v, int column) {
    // The first row is kept as it is: a result of one row has nothing to share.
    if (!reserved_ || v.size() < kShortestShared || rows_.empty()) return AddLiteralText(v);
    AddSharedText(v, column);
  }
  void AddBlob(std::string_view v) { AddBytes(kBlob, v); }
  // A number past 15 significant digits, by its exact text (Variant::Type::Decimal).
  void AddDecimal(std::string_view text) { AddBytes(kDecimal, text); }
  void Add(const Variant& v);
  // Cells of the row being built written at a cursor of the caller's, in one pass: OpenCells
  // gives room for `max_bytes` more and where they start, each Put writes a cell and returns
  // where the next goes, CloseCells takes the cells up to `end` into the row. Nothing else adds
  // to the row between them. A text takes at most 5 bytes more than its own, any other cell 9.
  uint8_t* OpenCells(size_t max_bytes) { return Reserve(max_bytes); }
  void CloseCells(const uint8_t* end) { building_ = static_cast<size_t>(end - free_); }
  static uint8_t* PutNull(uint8_t* at) {
    *at = kNull;
    return at + 1;
  }
  static uint8_t* PutDouble(uint8_t* at, double v);
  static uint8_t* PutDateTime(uint8_t* at, TDateTime v);
  static uint8_t* PutText(uint8_t* at, std::string_view v) {
    const size_t n = v.size();
    if (n >= 256 - kShortText) [[unlikely]] return PutLongText(at, v);
    *at = static_cast<uint8_t>(kShortText + n);
    CopySmall(at + 1, v.data(), n);
    return at + 1 + n;
  }
  void EndRow();
  // Drops the row being built (nothing of it is kept).
  void AbandonRow() {
    building_ = 0;
    reserved_ = false;
    ++row_stamp_;
  }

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
    const uint8_t size = kCellSize[*cell];
    return size ? cell + size : SkipBytes(cell);
  }
  // A value's kind without decoding it, and the bytes of a text value (a view into the store,
  // valid while the store lives).
  static Variant::Type TypeOf(const uint8_t* cell) {
    return *cell >= kShortText ? Variant::Type::String : TypeOfTag(*cell);
  }
  static std::string_view TextOf(const uint8_t* cell) {
    if (*cell >= kShortText) return {reinterpret_cast<const char*>(cell) + 1, static_cast<size_t>(*cell - kShortText)};
    return OtherTextOf(cell);
  }
  // Appends a row made of cells copied from another store's row, in the order given.
  void AppendCells(const std::vector<const uint8_t*>& cells);
  // Takes the room `other` holds (its blocks and its row index, whose rows it no longer needs)
  // for this store's next rows; `other` is left empty.
  void TakeRoom(RowStore& other);

  // A store of the given rows of `base`, in that order, holding `base` instead of copying its
  // rows (rows added to it or changed in it later go to blocks of its own; `base` stays as it
  // is).
  static RowStore Select(std::shared_ptr<const RowStore> base, const std::vector<int>& rows);

  // Changes with every change of the rows (for caches of decoded values).
  uint64_t version() const { return version_; }
  // The bytes the store holds: its blocks (those kept for its next rows included) and its row
  // index (not those of a store it selects from).
  size_t MemoryBytes() const;

 private:
  enum : uint8_t {
    kNull, kFalse, kTrue,
    kInt8, kInt16, kInt32, kInt64,
    kDoubleInt16, kDoubleInt32, kDouble,  // a whole double in 2 or 4 bytes, else all 8
    kDays, kDateTime,                     // a date without time as its day number, else all 8
    kText8, kText32, kBlob,               // a length of 1 or 4 bytes, then the bytes
    kTextRef,                             // 2 bytes: how far back the text stands
    kZero, kDoubleZero,                   // the whole number 0 and the double 0 in the tag alone
    kDecimal,                             // as kBlob: a Decimal's text
    kTagCount,
    kShortText = 64,                      // 64 + n: a text of n bytes (n < 192)
  };
  // Bytes of a cell by its tag: of a value of fixed size or a short text; 0 for the others.
  static const std::array<uint8_t, 256> kCellSize;
  static const uint8_t* SkipBytes(const uint8_t* cell);
  static Variant::Type TypeOfTag(uint8_t tag);
  static std::string_view OtherTextOf(const uint8_t* cell);  // a longer text, or a reference
  // The text cell a reference stands for (the cell itself when it is no reference).
  static const uint8_t* Target(const uint8_t* cell);
  // Shorter texts are not worth a reference (of 3 bytes).
  static constexpr size_t kShortestShared = 6;
  // A text of column `column` as a reference to an equal one before it, where there is one.
  void AddSharedText(std::string_view v, int column);
  void AddLiteralText(std::string_view v) {
    const size_t n = v.size();
    if (n >= 256 - kShortText) return AddLongText(v);
    uint8_t* at = Reserve(1 + n);
    *at = static_cast<uint8_t>(kShortText + n);
    CopySmall(at + 1, v.data(), n);
    building_ += 1 + n;
  }
  // Most texts of a row are short (a flag, a code, a name): copied in place, without a call.
  static void CopySmall(uint8_t* to, const char* from, size_t n) {
    if (n > 16) return static_cast<void>(std::memcpy(to, from, n));
    if (n >= 8) {  // the first eight bytes and the last eight, overlapping
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n) {  // the first byte, the middle one and the last
      to[0] = static_cast<uint8_t>(from[0]);
      to[n / 2] = static_cast<uint8_t>(from[n / 2]);
      to[n - 1] = static_cast<uint8_t>(from[n - 1]);
    }
  }
  void AddLongText(std::string_view v);
  // The values of a row, one after the other, in room reserved once.
  void AddValues(const std::vector<Variant>& values);
  static uint8_t* PutFixed(uint8_t* at, uint8_t tag, const void* v, size_t n);
  static uint8_t* PutInt(uint8_t* at, int64_t v);
  static uint8_t* PutLongText(uint8_t* at, std::string_view v);
  static uint8_t* PutBytes(uint8_t* at, uint8_t tag, std::string_view v);
  static uint8_t* Put(uint8_t* at, const Variant& v);

  // Room for `bytes` more bytes after the row being built (moved to a new block when needed).
  uint8_t* Reserve(size_t bytes) {
    if (building_ + bytes > free_left_) Grow(bytes);
    return free_ + building_;
  }
  void Grow(size_t bytes);
  void AddBlock(size_t bytes);  // Grow's path for all but a store's first small block
  void AddFixed(uint8_t tag, const void* v, size_t n) {
    uint8_t* at = Reserve(1 + n);
    *at = tag;
    std::memcpy(at + 1, v, n);
    building_ += 1 + n;
  }
  void AddBytes(uint8_t tag, std::string_view v);
  // Ends the row being built and returns where it lies.
  const uint8_t* Place();

  RowIndex rows_;
  // The first block (most results need no other). A block of the smallest size goes back to
  // the thread's spare when the store lets it go, for the next store's first block: a result of
  // one row then costs no allocation for it.
  std::unique_ptr<uint8_t[], RowBlockRelease> first_block_;
  // What only stores of more rows need, made when first needed: their other blocks, the store
  // a selection selects rows of, and, while rows are read column by column (after BeginRow),
  // the texts a text may refer to: the last of each column and those of the row being built
  // (found by length and their first and last bytes; stamp: the row they are of).
  struct RowText {
    uint64_t stamp = 0;
    const uint8_t* cell = nullptr;
  };
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
  };
  struct More {
    std::vector<Block> blocks;
    // The blocks of the rows a clear let go of, for the next rows: a dataset filled again (a
    // result emptied and refilled) writes into memory it has, without allocating it again. Only
    // the last filling's blocks are kept: those the next one leaves unused go at its clear.
    std::vector<Block> spare;
    std::shared_ptr<const RowStore> base;
    std::vector<const uint8_t*> last_text;
    std::vector<RowText> row_texts;
  };
  // Freed out of line: a store of one row (a lookup's) never has them, and its destruction stays
  // short.
  struct FreeMore {
    void operator()(More* more) const;
  };
  std::unique_ptr<More, FreeMore> more_;
  More& Extra() {
    if (!more_) more_.reset(new More);
    return *more_;
  }
  const uint8_t* block_start_ = nullptr;  // of the block rows are built in
  bool reserved_ = false;                 // the row being built has its room reserved
  uint64_t row_stamp_ = 1;
  size_t block_bytes_ = 0;  // of every block together
  uint8_t* free_ = nullptr;  // the row being built starts here
  size_t free_left_ = 0;     // bytes of the block from free_ on
  size_t building_ = 0;      // bytes of the row being built
  uint64_t version_ = 0;
};

}  // namespace kb::db
