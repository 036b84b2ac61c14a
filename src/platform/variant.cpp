// Variant reads with the ERP platform's null rules and conversions.
#include "platform/variant.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb {

namespace {

// A text read as a date-time: the database form first, then the short date with an optional
// " hh:nn[:ss]" after it.
TDateTime TextToDateTime(const std::string& text) {
  TDateTime value = 0;
  if (TryIsoToDateTime(text, value)) return value;
  const std::string t = Trim(text);
  const size_t blank = t.find(' ');
  if (blank == std::string::npos) return StrToDate(t);
  TDateTime date = 0;
  if (TryStrToDate(t.substr(0, blank), date)) {
    // hh:nn or hh:nn:ss, one or two digits each.
    const std::string time = Trim(t.substr(blank + 1));
    int parts[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    bool ok = true;
    while (ok && count < 3) {
      size_t digits = 0;
      while (i < time.size() && time[i] >= '0' && time[i] <= '9' && digits < 3) {
        parts[count] = parts[count] * 10 + (time[i++] - '0');
        ++digits;
      }
      ok = digits >= 1 && digits <= 2;
      ++count;
      if (i == time.size() || time[i] != ':') break;
      ++i;
    }
    if (ok && count >= 2 && i == time.size() && parts[0] < 24 && parts[1] < 60 && parts[2] < 60) {
      return date + EncodeTime(parts[0], parts[1], parts[2]);
    }
  }
  throw EConvertError("'" + text + "' is not a valid date and time");
}

bool IsNumeric(Variant::Type t) {
  return t == Variant::Type::Int || t == Variant::Type::Double || t == Variant::Type::Bool;
}

}  // namespace

Variant Variant::FromDateTime(TDateTime v) {
  Variant out(v);
  out.type_ = Type::DateTime;
  return out;
}

Variant Variant::FromBlob(std::string bytes) {
  Variant out(bytes);
  out.type_ = Type::Blob;
  return out;
}

Variant Variant::FromDecimal(std::string_view text) {
  Variant out = FromText(text);
  out.type_ = Type::Decimal;
  return out;
}

namespace {

[[noreturn, gnu::cold]] void DecimalAsNumber(std::string_view text) {
  throw EConvertError("forma não suportada: número com mais de 15 algarismos significativos lido pelo programa: " +
                      std::string(text));
}

}  // namespace

Variant Variant::FromText(std::string_view text) {
  Variant out;
  out.type_ = Type::String;
  out.SetText(text.data(), text.size());
  return out;
}

void Variant::SetText(const char* bytes, size_t size) {
  if (size > UINT32_MAX) throw Exception("text too long for a value");
  size_ = static_cast<uint32_t>(size);
  if (size <= kInline) {
    if (size) std::memcpy(inline_, bytes, size);
    return;
  }
  heap_ = new char[size];
  std::memcpy(heap_, bytes, size);
}

std::string Variant::AsString() const {
  switch (type_) {
    case Type::Null:
      return {};
    case Type::Bool:
      return i_ ? "True" : "False";
    case Type::Int:
      return IntToStr(i_);
    case Type::Double:
      return FloatToStr(d_);
    case Type::DateTime:
      return DateTimeToStr(d_);
    case Type::String:
    case Type::Blob:
    case Type::Decimal:
      return std::string(Text());
  }
  return {};
}

double Variant::AsFloat() const {
  switch (type_) {
    case Type::Null:
      return 0;
    case Type::Bool:
    case Type::Int:
      return static_cast<double>(i_);
    case Type::Double:
    case Type::DateTime:
      return d_;
    case Type::String:
    case Type::Blob:
      return StrToFloat(std::string(Text()));
    case Type::Decimal:
      DecimalAsNumber(Text());
  }
  return 0;
}

int64_t Variant::OtherAsInteger() const {
  switch (type_) {
    case Type::Null:
      return 0;
    case Type::Bool:
    case Type::Int:
      return i_;
    case Type::Double:
    case Type::DateTime:
      if (!std::isfinite(d_) || std::fabs(d_) > 9.2e18) {
        throw EConvertError("'" + FloatToStr(d_) + "' is not a valid integer value");
      }
      return std::llround(d_);
    case Type::String:
    case Type::Blob: {
      const std::string text(Text());
      int64_t value = 0;
      if (TryStrToInt(text, value)) return value;
      // A whole number kept as text with a decimal comma ("12,0") still reads as a number.
      double d = 0;
      if (TryStrToFloat(text, d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
        return static_cast<int64_t>(d);
      }
      throw EConvertError("'" + text + "' is not a valid integer value");
    }
    case Type::Decimal:
      DecimalAsNumber(Text());
  }
  return 0;
}

TDateTime Variant::AsDateTime() const {
  if (type_ == Type::String || type_ == Type::Blob) return TextToDateTime(std::string(Text()));
  return AsFloat();
}

bool Variant::AsBoolean() const {
  if (type_ != Type::String && type_ != Type::Blob) return AsFloat() != 0;
  const std::string text(Text());
  const std::string t = UpperCaseAscii(Trim(text));
  if (t == "TRUE" || t == "T" || t == "Y" || t == "S") return true;
  if (t == "FALSE" || t == "F" || t == "N" || t.empty()) return false;
  double d = 0;
  if (TryStrToFloat(text, d)) return d != 0;
  throw EConvertError("'" + text + "' is not a valid boolean value");
}

bool Variant::operator==(const Variant& other) const {
  if (IsNumeric(type_) && IsNumeric(other.type_)) {
    if (type_ != Type::Double && other.type_ != Type::Double) return i_ == other.i_;
    return AsFloat() == other.AsFloat();
  }
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::Null:
      return true;
    case Type::DateTime:
      return d_ == other.d_;
    default:
      return Text() == other.Text();
  }
}

}  // namespace kb
