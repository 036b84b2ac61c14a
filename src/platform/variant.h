// A value as the database and the datasets carry it: null, whole number, float, text, date-time,
// Boolean, bytes, or a number of more significant digits than a float keeps. Reads follow the
// ERP platform's null rules (AsString "", AsFloat 0, ...).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "platform/datetime.h"

namespace kb {

class Variant {
 public:
  // Decimal: a number past the 15 significant digits a double keeps (the database's exact
  // arithmetic gives up to 38), carried as its exact text in the form AsString gives a float
  // (decimal comma: "12419752978219,14", "0,3333...").
  enum class Type { Null, Bool, Int, Double, String, DateTime, Blob, Decimal };

  Variant() : i_(0) {}
  Variant(std::nullptr_t) : i_(0) {}
  Variant(bool v) : type_(Type::Bool), i_(v ? 1 : 0) {}
  Variant(int v) : type_(Type::Int), i_(v) {}
  Variant(int64_t v) : type_(Type::Int), i_(v) {}
  Variant(double v) : type_(Type::Double), d_(v) {}
  Variant(const char* v) : type_(Type::String) { SetText(v, std::strlen(v)); }
  Variant(std::string v) : type_(Type::String) { SetText(v.data(), v.size()); }
  Variant(const Variant& other) : type_(other.type_) { CopyFrom(other); }
  Variant(Variant&& other) noexcept : type_(other.type_) { MoveFrom(other); }
  Variant& operator=(const Variant& other) {
    if (this != &other) {
      Variant copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      Reset();
      type_ = other.type_;
      MoveFrom(other);
    }
    return *this;
  }
  ~Variant() { Reset(); }
  // A text value from its bytes, without a std::string in between.
  static Variant FromText(std::string_view text);
  static Variant FromDateTime(TDateTime v);
  static Variant FromBlob(std::string bytes);
  static Variant FromDecimal(std::string_view text);
  // The null value, for a reference that must refer to one.
  static const Variant& Null() {
    static const Variant null;
    return null;
  }

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::Null; }

  // Conversions as the ERP platform's field reads: null gives "", 0, 0, 0; a text that is not a
  // number raises EConvertError from AsFloat/AsInteger; AsString of a float is its shortest text
  // (decimal comma), of a date-time the short date (and the time when it has one), of a Decimal
  // its exact text. A Decimal is never read as a float or a whole number, which would change its
  // value: AsFloat, AsInteger, AsDateTime and AsBoolean raise EConvertError naming it.
  std::string AsString() const;
  double AsFloat() const;
  int64_t AsInteger() const { return type_ == Type::Int || type_ == Type::Bool ? i_ : OtherAsInteger(); }
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  // The bytes of a text, blob or Decimal value, valid while the value lives unchanged; empty for
  // the other kinds (their text is AsString's).
  std::string_view TextView() const { return HasText() ? Text() : std::string_view(); }

  bool operator==(const Variant& other) const;

 private:
  // A text of up to kInline bytes is kept in the value itself, a longer one in a buffer of its
  // own. The union holds i_ for Bool and Int, d_ for Double and DateTime, the text for String,
  // Blob and Decimal.
  static constexpr size_t kInline = 24;
  bool HasText() const { return type_ == Type::String || type_ == Type::Blob || type_ == Type::Decimal; }
  // AsInteger of a value that is not a whole number already.
  int64_t OtherAsInteger() const;
  std::string_view Text() const { return {size_ <= kInline ? inline_ : heap_, size_}; }
  // Stores a text; this holds no text buffer yet.
  void SetText(const char* bytes, size_t size);
  void Reset() {
    if (HasText() && size_ > kInline) delete[] heap_;
    type_ = Type::Null;
    size_ = 0;
    i_ = 0;
  }
  // Fill from other's value; this holds no text buffer yet and has other's type.
  void CopyFrom(const Variant& other) {
    if (other.HasText()) return SetText(other.Text().data(), other.size_);
    size_ = 0;
    std::memcpy(inline_, other.inline_, sizeof(int64_t));
  }
  // As CopyFrom, taking other's buffer; other keeps its type with an empty text.
  void MoveFrom(Variant& other) noexcept {
    size_ = other.size_;
    std::memcpy(inline_, other.inline_, sizeof inline_);
    if (other.HasText()) other.size_ = 0;
  }

  Type type_ = Type::Null;
  uint32_t size_ = 0;  // bytes of a text
  union {
    int64_t i_;
    double d_;
    char* heap_;
    char inline_[kInline];
  };
};

}  // namespace kb
