// The compact row store: values appended to the row being built, rows placed in arena blocks.
#include "platform/db/row_store.h"

#include "platform/errors.h"
#include "platform/thread_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace kb::db {

namespace {

// Blocks start small (a result of one row costs one small allocation, of a size the allocator
// keeps at hand) and grow with the store
// to this many bytes; a row of more than a quarter of it gets a block of twice its size.
constexpr size_t kFirstBlockBytes = 512;
constexpr size_t kBlockBytes = 256 * 1024;

uint32_t ReadLength(const uint8_t* p) {
  uint32_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}

template <class T>
T Read(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A whole number that the value gives back exactly (the sign of a zero included).
bool WholeInt32(double v, int32_t& out) {
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
  const auto i = static_cast<int32_t>(v);
  if (static_cast<double>(i) != v || (i == 0 && std::signbit(v))) return false;
  out = i;
  return true;
}

}  // namespace

namespace {

constexpr uint8_t kFixedSizes[] = {
    1, 1, 1,     // null, false, true
    2, 3, 5, 9,  // whole numbers of 1, 2, 4 and 8 bytes
    3, 5, 9,     // doubles
    5, 9,        // date-times
    0, 0, 0,     // texts and bytes of a length of their own
    3,           // a reference to a text
    1, 1,        // zeros
    0,           // a Decimal's text, of a length of its own
};

constexpr std::array<uint8_t, 256> CellSizes(size_t short_text) {
  std::array<uint8_t, 256> sizes{};
  for (size_t t = 0; t < sizeof kFixedSizes; ++t) sizes[t] = kFixedSizes[t];
  for (size_t t = short_text; t < 256; ++t) sizes[t] = static_cast<uint8_t>(1 + (t - short_text));
  return sizes;
}

}  // namespace

const std::array<uint8_t, 256> RowStore::kCellSize = CellSizes(kShortText);

void RowIndex::reserve(size_t n) {
  if (n <= capacity_) return;
  auto bigger = std::make_unique_for_overwrite<const uint8_t*[]>(n);
  std::copy(data_, data_ + size_, bigger.get());
  heap_ = std::move(bigger);
  data_ = heap_.get();
  capacity_ = n;
}

void RowIndex::TakeRoom(RowIndex& other) {
  if (!other.heap_ || other.capacity_ <= capacity_) return;
  std::copy(data_, data_ + size_, other.heap_.get());
  heap_ = std::move(other.heap_);
  data_ = heap_.get();
  capacity_ = other.capacity_;
  other.data_ = &other.one_;
  other.size_ = 0;
  other.capacity_ = 1;
}

void RowIndex::insert(size_t at, const uint8_t* row) {
  if (size_ == capacity_) reserve(capacity_ * 2);
  std::copy_backward(data_ + at, data_ + size_, data_ + size_ + 1);
  data_[at] = row;
  ++size_;
}

void RowIndex::erase(size_t at) {
  std::copy(data_ + at + 1, data_ + size_, data_ + at);
  --size_;
}

RowStore& RowStore::operator=(RowStore&& other) noexcept {
  if (this == &other) return *this;
  rows_ = std::move(other.rows_);
  first_block_ = std::move(other.first_block_);
  more_ = std::move(other.more_);
  block_start_ = std::exchange(other.block_start_, nullptr);
  reserved_ = std::exchange(other.reserved_, false);
  row_stamp_ = other.row_stamp_;
  block_bytes_ = std::exchange(other.block_bytes_, 0);
  free_ = std::exchange(other.free_, nullptr);
  free_left_ = std::exchange(other.free_left_, 0);
  building_ = std::exchange(other.building_, 0);
  version_ = std::max(version_, other.version_) + 1;
  ++other.version_;
  return *this;
}

void RowStore::clear() {
  rows_.clear();
  first_block_.reset();
  if (more_) {
    // The blocks of these rows are kept for the next ones; the spare of before, left unused by
    // these rows, goes.
    more_->spare = std::move(more_->blocks);
    more_->blocks.clear();
    more_->base.reset();
    more_->last_text.clear();
  }
  block_bytes_ = 0;
  block_start_ = nullptr;
  reserved_ = false;
  free_ = nullptr;
  free_left_ = 0;
  building_ = 0;
  ++version_;
}

namespace {

// The thread's spare block of kFirstBlockBytes. Once the thread's objects have been freed,
// blocks are freed at once.
struct SpareBlock {
  uint8_t* block = nullptr;
  SpareBlock() = default;
  SpareBlock(const SpareBlock&) = delete;
  SpareBlock& operator=(const SpareBlock&) = delete;
  ~SpareBlock() { delete[] block; }
};

// The thread's spare block, taken (nullptr when there is none).
uint8_t* TakeSpareBlock() {
  SpareBlock* spare = ThreadCache<SpareBlock>::Get();
  return spare ? std::exchange(spare->block, nullptr) : nullptr;
}

}  // namespace

void RowStore::FreeMore::operator()(More* more) const { delete more; }

[[gnu::hot]] void RowBlockRelease::operator()(uint8_t* block) const {
  if (smallest) {
    SpareBlock* spare = ThreadCache<SpareBlock>::Get();
    if (spare && !spare->block) {
      spare->block = block;
      return;
    }
  }
  delete[] block;
}

[[gnu::hot]] void RowStore::Grow(size_t bytes) {
  // A row read column by column has its room reserved first: it never moves once begun, so the
  // references in it stay right.
  if (!first_block_ && !building_ && !block_bytes_ && bytes <= kFirstBlockBytes) {
    // A store's first row (most stores hold one): the block the last store let go of.
    if (uint8_t* spare = TakeSpareBlock()) {
      first_block_ = std::unique_ptr<uint8_t[], RowBlockRelease>(spare, RowBlockRelease{true});
      block_start_ = free_ = first_block_.get();
      free_left_ = block_bytes_ = kFirstBlockBytes;
      return;
    }
  }
  AddBlock(bytes);
}

void RowStore::AddBlock(size_t bytes) {
  if (reserved_ && building_) throw EDatabaseError("row store: a row outgrew the room reserved for it");
  const size_t need = building_ + bytes;
  size_t size = std::clamp(block_bytes_, kFirstBlockBytes, kBlockBytes);
  if (need > kBlockBytes / 4) size = need * 2;
  while (size < need) size *= 2;
  uint8_t* block;
  if (!first_block_) {
    const bool smallest = size == kFirstBlockBytes;
    block = smallest ? TakeSpareBlock() : nullptr;
    if (!block) block = new uint8_t[size];
    first_block_ = std::unique_ptr<uint8_t[], RowBlockRelease>(block, RowBlockRelease{smallest});
  } else {
    More& more = Extra();
    // A kept block large enough, else a new one.
    auto kept = std::find_if(more.spare.begin(), more.spare.end(), [size](const Block& b) { return b.size >= size; });
    if (kept != more.spare.end()) {
      size = kept->size;
      more.blocks.push_back(std::move(*kept));
      more.spare.erase(kept);
    } else {
      more.blocks.push_back({std::make_unique_for_overwrite<uint8_t[]>(size), size});
    }
    block = more.blocks.back().bytes.get();
  }
  if (building_) std::memcpy(block, free_, building_);
  free_ = block;
  block_start_ = free_;
  free_left_ = size;
  block_bytes_ += size;
}

// The cells' encodings, each written at `at` (with room for its bytes) and giving the position
// after it.
uint8_t* RowStore::PutFixed(uint8_t* at, uint8_t tag, const void* v, size_t n) {
  *at = tag;
  std::memcpy(at + 1, v, n);
  return at + 1 + n;
}

uint8_t* RowStore::PutInt(uint8_t* at, int64_t v) {
  if (v == 0) {
    *at = kZero;
    return at + 1;
  }
  if (v >= INT8_MIN && v <= INT8_MAX) {
    const auto n = static_cast<int8_t>(v);
    return PutFixed(at, kInt8, &n, 1);
  }
  if (v >= INT16_MIN && v <= INT16_MAX) {
    const auto n = static_cast<int16_t>(v);
    return PutFixed(at, kInt16, &n, 2);
  }
  if (v >= INT32_MIN && v <= INT32_MAX) {
    const auto n = static_cast<int32_t>(v);
    return PutFixed(at, kInt32, &n, 4);
  }
  return PutFixed(at, kInt64, &v, 8);
}

uint8_t* RowStore::PutDouble(uint8_t* at, double v) {
  int32_t n;
  if (WholeInt32(v, n)) {
    if (n == 0) {
      *at = kDoubleZero;
      return at + 1;
    }
    if (n >= INT16_MIN && n <= INT16_MAX) {
      const auto s = static_cast<int16_t>(n);
      return PutFixed(at, kDoubleInt16, &s, 2);
    }
    return PutFixed(at, kDoubleInt32, &n, 4);
  }
  return PutFixed(at, kDouble, &v, 8);
}

uint8_t* RowStore::PutDateTime(uint8_t* at, TDateTime v) {
  int32_t days;
  if (WholeInt32(v, days)) return PutFixed(at, kDays, &days, 4);
  return PutFixed(at, kDateTime, &v, 8);
}

uint8_t* RowStore::PutLongText(uint8_t* at, std::string_view v) {
  const size_t n = v.size();
  if (n <= 255) {
    at[0] = kText8;
    at[1] = static_cast<uint8_t>(n);
    std::memcpy(at + 2, v.data(), n);
    return at + 2 + n;
  }
  return PutBytes(at, kText32, v);
}

uint8_t* RowStore::PutBytes(uint8_t* at, uint8_t tag, std::string_view v) {
  const auto n = static_cast<uint32_t>(v.size());
  *at = tag;
  std::memcpy(at + 1, &n, 4);
  if (n) std::memcpy(at + 5, v.data(), n);
  return at + 5 + n;
}

uint8_t* RowStore::Put(uint8_t* at, const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Null:
      *at = kNull;
      return at + 1;
    case Variant::Type::Bool:
      *at = v.AsBoolean() ? kTrue : kFalse;
      return at + 1;
    case Variant::Type::Int:
      return PutInt(at, v.AsInteger());
    case Variant::Type::Double:
      return PutDouble(at, v.AsFloat());
    case Variant::Type::DateTime:
      return PutDateTime(at, v.AsDateTime());
    case Variant::Type::String:
      return PutText(at, v.TextView());
    case Variant::Type::Blob:
      return PutBytes(at, kBlob, v.TextView());
    case Variant::Type::Decimal:
      return PutBytes(at, kDecimal, v.TextView());
  }
  return at;
}

void RowStore::AddInt(int64_t v) {
  uint8_t* at = Reserve(9);
  building_ += static_cast<size_t>(PutInt(at, v) - at);
}

void RowStore::AddDouble(double v) {
  uint8_t* at = Reserve(9);
  building_ += static_cast<size_t>(PutDouble(at, v) - at);
}

void RowStore::AddDateTime(TDateTime v) {
  uint8_t* at = Reserve(9);
  building_ += static_cast<size_t>(PutDateTime(at, v) - at);
}

void RowStore::AddValues(const std::vector<Variant>& values) {
  // The room for the whole row reserved once, the cells written one after the other.
  size_t bytes = 0;
  for (const Variant& v : values) bytes += 5 + v.TextView().size() + 4;
  uint8_t* const start = Reserve(bytes);
  uint8_t* at = start;
  for (const Variant& v : values) at = Put(at, v);
  building_ += static_cast<size_t>(at - start);
}

void RowStore::BeginRow(size_t max_bytes) {
  Reserve(max_bytes);
  reserved_ = true;
}

namespace {

// Where a text of this length and these first and last bytes is looked for among a row's texts.
size_t RowTextSlot(std::string_view v, size_t slots) {
  uint64_t head = 0, tail = 0;
  std::memcpy(&head, v.data(), std::min<size_t>(8, v.size()));
  std::memcpy(&tail, v.data() + v.size() - std::min<size_t>(8, v.size()), std::min<size_t>(8, v.size()));
  const uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail + v.size()) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<size_t>(h >> 40) & (slots - 1);
}

constexpr size_t kRowTextSlots = 64;

}  // namespace

void RowStore::AddSharedText(std::string_view v, int column) {
  const auto index = static_cast<size_t>(column);
  More& more = Extra();
  std::vector<const uint8_t*>& last_text = more.last_text;
  if (last_text.size() <= index) last_text.resize(index + 1, nullptr);
  if (more.row_texts.empty()) more.row_texts.resize(kRowTextSlots);
  uint8_t* here = free_ + building_;
  RowText& slot = more.row_texts[RowTextSlot(v, kRowTextSlots)];
  // The text of this column in the row before, else an equal one earlier in this row; either
  // must lie before this cell in the same block, near enough for two bytes.
  const uint8_t* candidates[] = {last_text[index], slot.stamp == row_stamp_ ? slot.cell : nullptr};
  for (const uint8_t* c : candidates) {
    if (!c || c < block_start_ || c >= here || here - c > 0xFFFF || TextOf(c) != v) continue;
    const auto distance = static_cast<uint16_t>(here - c);
    AddFixed(kTextRef, &distance, 2);
    last_text[index] = c;
    return;
  }
  AddLiteralText(v);
  last_text[index] = here;
  slot = {row_stamp_, here};
}

void RowStore::AddLongText(std::string_view v) {
  uint8_t* at = Reserve(5 + v.size());
  building_ += static_cast<size_t>(PutText(at, v) - at);
}

void RowStore::AddBytes(uint8_t tag, std::string_view v) {
  uint8_t* at = Reserve(5 + v.size());
  building_ += static_cast<size_t>(PutBytes(at, tag, v) - at);
}

void RowStore::Add(const Variant& v) {
  uint8_t* at = Reserve(9 + v.TextView().size());
  building_ += static_cast<size_t>(Put(at, v) - at);
}

[[gnu::hot]] const uint8_t* RowStore::Place() {
  if (!free_) Grow(0);  // an empty row of an empty store still needs an address
  reserved_ = false;
  ++row_stamp_;
  const uint8_t* at = free_;
  free_ += building_;
  free_left_ -= building_;
  building_ = 0;
  ++version_;
  return at;
}

[[gnu::hot]] void RowStore::EndRow() { rows_.push_back(Place()); }

void RowStore::Append(const std::vector<Variant>& values) { Insert(size(), values); }

void RowStore::Insert(int at, const std::vector<Variant>& values) {
  AddValues(values);
  if (static_cast<size_t>(at) == rows_.size()) return rows_.push_back(Place());
  rows_.insert(at, Place());
}

// The old bytes stay in their block until the store is cleared: edits are few.
void RowStore::Replace(int at, const std::vector<Variant>& values) {
  AddValues(values);
  rows_[at] = Place();
}

void RowStore::Erase(int at) {
  rows_.erase(at);
  ++version_;
}

const uint8_t* RowStore::SkipBytes(const uint8_t* cell) {
  if (*cell == kText8) return cell + 2 + cell[1];
  return cell + 5 + ReadLength(cell + 1);
}

Variant::Type RowStore::TypeOfTag(uint8_t tag) {
  switch (tag) {
    case kNull:
      return Variant::Type::Null;
    case kFalse:
    case kTrue:
      return Variant::Type::Bool;
    case kZero:
    case kInt8:
    case kInt16:
    case kInt32:
    case kInt64:
      return Variant::Type::Int;
    case kDoubleZero:
    case kDoubleInt16:
    case kDoubleInt32:
    case kDouble:
      return Variant::Type::Double;
    case kDays:
    case kDateTime:
      return Variant::Type::DateTime;
    case kBlob:
      return Variant::Type::Blob;
    case kDecimal:
      return Variant::Type::Decimal;
    default:
      return Variant::Type::String;
  }
}

[[gnu::hot]] const uint8_t* RowStore::Target(const uint8_t* cell) {
  if (*cell != kTextRef) return cell;
  uint16_t distance;
  std::memcpy(&distance, cell + 1, 2);
  return cell - distance;
}

std::string_view RowStore::OtherTextOf(const uint8_t* at) {
  const uint8_t* cell = Target(at);
  const uint8_t tag = *cell;
  const char* bytes = reinterpret_cast<const char*>(cell);
  if (tag >= kShortText) return {bytes + 1, static_cast<size_t>(tag - kShortText)};
  if (tag == kText8) return {bytes + 2, cell[1]};
  if (tag == kText32 || tag == kBlob || tag == kDecimal) return {bytes + 5, ReadLength(cell + 1)};
  return {};
}

Variant RowStore::Decode(const uint8_t* cell) {
  switch (*cell) {
    case kNull:
      return Variant();
    case kFalse:
      return Variant(false);
    case kTrue:
      return Variant(true);
    case kZero:
      return Variant(int64_t{0});
    case kDoubleZero:
      return Variant(0.0);
    case kInt8:
      return Variant(int64_t{Read<int8_t>(cell + 1)});
    case kInt16:
      return Variant(int64_t{Read<int16_t>(cell + 1)});
    case kInt32:
      return Variant(int64_t{Read<int32_t>(cell + 1)});
    case kInt64:
      return Variant(Read<int64_t>(cell + 1));
    case kDoubleInt16:
      return Variant(static_cast<double>(Read<int16_t>(cell + 1)));
    case kDoubleInt32:
      return Variant(static_cast<double>(Read<int32_t>(cell + 1)));
    case kDouble:
      return Variant(Read<double>(cell + 1));
    case kDays:
      return Variant::FromDateTime(static_cast<TDateTime>(Read<int32_t>(cell + 1)));
    case kDateTime:
      return Variant::FromDateTime(Read<TDateTime>(cell + 1));
    case kBlob:
      return Variant::FromBlob(std::string(TextOf(cell)));
    case kDecimal:
      return Variant::FromDecimal(TextOf(cell));
    default:
      return Variant::FromText(TextOf(cell));
  }
}

Variant RowStore::Get(int row, int field) const {
  const uint8_t* p = rows_[row];
  for (int i = 0; i < field; ++i) p = Skip(p);
  return Decode(p);
}

std::vector<Variant> RowStore::Row(int row, int width) const {
  std::vector<Variant> values;
  values.reserve(width);
  const uint8_t* p = rows_[row];
  for (int i = 0; i < width; ++i, p = Skip(p)) values.push_back(Decode(p));
  return values;
}

void RowStore::AppendCells(const std::vector<const uint8_t*>& cells) {
  for (const uint8_t* cell : cells) {
    const uint8_t* c = Target(cell);  // a reference is copied as the text it stands for
    const size_t n = static_cast<size_t>(Skip(c) - c);
    std::memcpy(Reserve(n), c, n);
    building_ += n;
  }
  EndRow();
}

RowStore RowStore::Select(std::shared_ptr<const RowStore> base, const std::vector<int>& rows) {
  RowStore selection;
  selection.rows_.reserve(rows.size());
  for (int r : rows) selection.rows_.push_back(base->rows_[r]);
  selection.Extra().base = std::move(base);
  return selection;
}

void RowStore::TakeRoom(RowStore& other) {
  if (other.more_) {
    More& more = Extra();
    for (std::vector<Block>* from : {&other.more_->blocks, &other.more_->spare})
      for (Block& b : *from) more.spare.push_back(std::move(b));
  }
  rows_.TakeRoom(other.rows_);
  other.clear();
  if (other.more_) other.more_->spare.clear();
}

size_t RowStore::MemoryBytes() const {
  size_t spare = 0;
  if (more_)
    for (const Block& b : more_->spare) spare += b.size;
  return block_bytes_ + spare + rows_.capacity() * sizeof(const uint8_t*);
}

}  // namespace kb::db
