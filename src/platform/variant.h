// A value as the database and the datasets carry it: null, whole number, float, text, date-time,
// Boolean or bytes. Reads follow the original's null rules (AsString "", AsFloat 0, ...).
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <variant>

#include "platform/datetime.h"

namespace kb {

class Variant {
 public:
  enum class Type { Null, Bool, Int, Double, String, DateTime, Blob };

  Variant() : i_(0) {}
  Variant(std::nullptr_t) : i_(0) {}
  Variant(bool v) : type_(Type::Bool), i_(v ? 1 : 0) {}
  Variant(int v) : type_(Type::Int), i_(v) {}
  Variant(int64_t v) : type_(Type::Int), i_(v) {}
  Variant(double v) : type_(Type::Double), d_(v) {}
  Variant(const char* v) : type_(Type::String), s_(v) {}
  Variant(std::string v) : type_(Type::String), s_(std::move(v)) {}
  Variant(const Variant& other) : type_(other.type_) { CopyFrom(other); }
  Variant(Variant&& other) noexcept : type_(other.type_) { MoveFrom(std::move(other)); }
  Variant& operator=(const Variant& other) {
    if (this == &other) return *this;
    if (HasText() && other.HasText()) {
      s_ = other.s_;
      type_ = other.type_;
      return *this;
    }
    Reset();
    type_ = other.type_;
    CopyFrom(other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this == &other) return *this;
    if (HasText() && other.HasText()) {
      s_ = std::move(other.s_);
      type_ = other.type_;
      return *this;
    }
    Reset();
    type_ = other.type_;
    MoveFrom(std::move(other));
    return *this;
  }
  ~Variant() { Reset(); }
  static Variant FromDateTime(TDateTime v);
  static Variant FromBlob(std::string bytes);

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::Null; }

  // Conversions as the original's field reads: null gives "", 0, 0, 0; a text that is not a
  // number raises EConvertError from AsFloat/AsInteger; AsString of a float is its shortest text
  // (decimal comma), of a date-time the short date (and the time when it has one).
  std::string AsString() const;
  double AsFloat() const;
  int64_t AsInteger() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;

  bool operator==(const Variant& other) const;

 private:
  // One member is live, chosen by the type: i_ for Bool and Int, d_ for Double and DateTime,
  // s_ for String and Blob (only these hold a string).
  bool HasText() const { return type_ == Type::String || type_ == Type::Blob; }
  void Reset() {
    if (HasText()) s_.~basic_string();
    type_ = Type::Null;
    i_ = 0;
  }
  // Fill from other's live member; this holds no string yet and has other's type.
  void CopyFrom(const Variant& other) {
    if (other.HasText()) new (&s_) std::string(other.s_);
    else if (other.type_ == Type::Double || other.type_ == Type::DateTime) d_ = other.d_;
    else i_ = other.i_;
  }
  void MoveFrom(Variant&& other) {
    if (other.HasText()) new (&s_) std::string(std::move(other.s_));
    else if (other.type_ == Type::Double || other.type_ == Type::DateTime) d_ = other.d_;
    else i_ = other.i_;
  }

  Type type_ = Type::Null;
  union {
    int64_t i_;
    double d_;
    std::string s_;
  };
};

}  // namespace kb
