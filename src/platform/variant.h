// A value as the database and the datasets carry it: null, whole number, float, text, date-time,
// Boolean or bytes. Reads follow the original's null rules (AsString "", AsFloat 0, ...).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/datetime.h"

namespace kb {

class Variant {
 public:
  enum class Type { Null, Bool, Int, Double, String, DateTime, Blob };

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool v) : type_(Type::Bool), i_(v ? 1 : 0) {}
  Variant(int v) : type_(Type::Int), i_(v) {}
  Variant(int64_t v) : type_(Type::Int), i_(v) {}
  Variant(double v) : type_(Type::Double), d_(v) {}
  Variant(const char* v) : type_(Type::String), s_(v) {}
  Variant(std::string v) : type_(Type::String), s_(std::move(v)) {}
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
  Type type_ = Type::Null;
  int64_t i_ = 0;
  double d_ = 0;
  std::string s_;
};

}  // namespace kb
