// The compact row store: values appended to the row being built, rows placed in arena chunks.
#include "platform/db/row_store.h"

#include <cstring>
#include <memory>

namespace kb::db {

namespace {

// Rows are built in chunks of this many bytes; a row of more than a quarter of it moves to a
// chunk of twice its size.
constexpr size_t kChunkBytes = 256 * 1024;

uint32_t ReadLength(const uint8_t* p) {
  uint32_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}

}  // namespace

void RowStore::clear() {
  rows_.clear();
  chunks_.clear();
  free_ = nullptr;
  free_left_ = 0;
  building_ = 0;
  ++version_;
}

void RowStore::Grow(size_t bytes) {
  const size_t need = building_ + bytes;
  const size_t size = need > kChunkBytes / 4 ? need * 2 : kChunkBytes;
  auto chunk = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (building_) std::memcpy(chunk.get(), free_, building_);
  free_ = chunk.get();
  free_left_ = size;
  chunks_.push_back(std::move(chunk));
}

void RowStore::Add(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Null:
      return AddNull();
    case Variant::Type::Bool:
      return AddBool(v.AsBoolean());
    case Variant::Type::Int:
      return AddInt(v.AsInteger());
    case Variant::Type::Double:
      return AddDouble(v.AsFloat());
    case Variant::Type::DateTime:
      return AddDateTime(v.AsDateTime());
    case Variant::Type::String:
      return AddText(v.AsString());
    case Variant::Type::Blob:
      return AddBlob(v.AsString());
  }
}

const uint8_t* RowStore::Place() {
  if (!free_) Grow(0);  // an empty row of an empty store still needs an address
  const uint8_t* at = free_;
  free_ += building_;
  free_left_ -= building_;
  building_ = 0;
  ++version_;
  return at;
}

void RowStore::EndRow() { rows_.push_back(Place()); }

void RowStore::Append(const std::vector<Variant>& values) { Insert(size(), values); }

void RowStore::Insert(int at, const std::vector<Variant>& values) {
  for (const Variant& v : values) Add(v);
  rows_.insert(rows_.begin() + at, Place());
}

// The old bytes stay in their chunk until the store is cleared: edits are few.
void RowStore::Replace(int at, const std::vector<Variant>& values) {
  for (const Variant& v : values) Add(v);
  rows_[at] = Place();
}

void RowStore::Erase(int at) {
  rows_.erase(rows_.begin() + at);
  ++version_;
}

const uint8_t* RowStore::Skip(const uint8_t* cell) {
  switch (*cell) {
    case kInt:
    case kDouble:
    case kDateTime:
      return cell + 9;
    case kText:
    case kBlob:
      return cell + 5 + ReadLength(cell + 1);
    default:
      return cell + 1;
  }
}

Variant RowStore::Decode(const uint8_t* cell) {
  switch (*cell) {
    case kFalse:
      return Variant(false);
    case kTrue:
      return Variant(true);
    case kInt: {
      int64_t v;
      std::memcpy(&v, cell + 1, 8);
      return Variant(v);
    }
    case kDouble: {
      double v;
      std::memcpy(&v, cell + 1, 8);
      return Variant(v);
    }
    case kDateTime: {
      TDateTime v;
      std::memcpy(&v, cell + 1, 8);
      return Variant::FromDateTime(v);
    }
    case kText:
      return Variant::FromText({reinterpret_cast<const char*>(cell + 5), ReadLength(cell + 1)});
    case kBlob:
      return Variant::FromBlob(std::string(reinterpret_cast<const char*>(cell + 5), ReadLength(cell + 1)));
    default:
      return Variant();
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
  for (const uint8_t* c : cells) {
    const size_t n = static_cast<size_t>(Skip(c) - c);
    std::memcpy(Reserve(n), c, n);
    building_ += n;
  }
  EndRow();
}

}  // namespace kb::db
