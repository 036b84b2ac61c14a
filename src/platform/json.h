// JSON values: parsed from and written to text; an object keeps its members in the order they
// were added or read, as the bank's API shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/errors.h"

namespace kb {

// A text that is not JSON.
class EJsonError : public Exception {
 public:
  using Exception::Exception;
};

class Json {
 public:
  enum class Type { Null, Bool, Int, Double, String, Array, Object };
  using Member = std::pair<std::string, Json>;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool b) : value_(b) {}
  Json(int i) : value_(static_cast<int64_t>(i)) {}
  Json(int64_t i) : value_(i) {}
  Json(double d) : value_(d) {}
  Json(const char* s) : value_(std::string(s)) {}
  Json(std::string s) : value_(std::move(s)) {}
  static Json Object();
  static Json Array();

  // Raises EJsonError with the parser's reason.
  static Json Parse(std::string_view text);
  // Compact text; with indent >= 0, one member a line indented by that many blanks a level.
  std::string Dump(int indent = -1) const;

  Type type() const { return static_cast<Type>(value_.index()); }
  bool IsNull() const { return type() == Type::Null; }
  bool IsObject() const { return type() == Type::Object; }
  bool IsArray() const { return type() == Type::Array; }
  bool IsString() const { return type() == Type::String; }
  bool IsNumber() const { return type() == Type::Int || type() == Type::Double; }

  // Readings that never raise: a string's text, a number's shortest text, "" otherwise.
  std::string AsString() const;
  // A number (a string holding a number counts too), else the fallback.
  int64_t AsInt(int64_t fallback = 0) const;
  double AsDouble(double fallback = 0) const;
  bool AsBool(bool fallback = false) const;

  // Object members. The const reading of a missing member (or of a non-object) is null; the
  // writing one turns a null into an object and adds the member at the end.
  bool Has(std::string_view key) const;
  const Json& operator[](std::string_view key) const;
  Json& operator[](std::string_view key);
  void Erase(std::string_view key);
  const std::vector<Member>& Members() const;

  // Array items; Push turns a null into an array.
  void Push(Json item);
  size_t Size() const;  // items of an array, members of an object, else 0
  const Json& At(size_t i) const;  // null when out of range
  const std::vector<Json>& Items() const;

  bool operator==(const Json& other) const = default;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<Json>,
               std::vector<Member>>
      value_;
};

}  // namespace kb
