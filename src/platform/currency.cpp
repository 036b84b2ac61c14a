// Currency: four-decimal fixed point, its text forms and its rounding to cents.
#include "platform/currency.h"

#include <cmath>
#include <limits>

#include "platform/errors.h"
#include "platform/format.h"

namespace kb {

Currency Currency::FromDouble(double value) {
  // Through the 15-digit decimal form, so 1.115 is taken as 1,115 and not as 1,11499999...
  const double scaled = RoundDecimal(value, 4) * kScale;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
    throw EConvertError("'" + FloatToStr(value) + "' is not a valid amount");
  return FromRaw(std::llround(scaled));
}

bool Currency::TryFromText(std::string_view text, Currency& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t comma = text.find(',');
  const std::string_view whole = text.substr(0, comma);
  const std::string_view fraction =
      comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  if (whole.empty() && fraction.empty()) return false;
  if (comma != std::string_view::npos && fraction.empty()) return false;
  if (fraction.size() > 4) return false;

  // The whole part: digits, with "." only between groups of three ("1.234.567").
  constexpr int64_t kMaxUnits = std::numeric_limits<int64_t>::max() / kScale;
  int64_t units = 0;
  size_t group = 0;  // digits since the last "."
  bool grouped = false;
  for (const char c : whole) {
    if (c == '.') {
      if (group == 0 || group > 3 || (grouped && group != 3)) return false;
      grouped = true;
      group = 0;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++group;
    if (units > (kMaxUnits - (c - '0')) / 10) return false;
    units = units * 10 + (c - '0');
  }
  if (grouped && group != 3) return false;

  int64_t ten_thousandths = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return false;
    ten_thousandths = ten_thousandths * 10 + (c - '0');
  }
  const int64_t raw = units * kScale + ten_thousandths;
  out = FromRaw(negative ? -raw : raw);
  return true;
}

Currency Currency::FromText(std::string_view text) {
  Currency value;
  if (!TryFromText(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return value;
}

int64_t Currency::CentsHalfEven() const {
  int64_t cents = raw_ / 100;       // truncated towards zero
  const int64_t rest = raw_ % 100;  // same sign as raw_
  const int64_t magnitude = rest < 0 ? -rest : rest;
  if (magnitude > 50 || (magnitude == 50 && (cents % 2 != 0))) cents += rest < 0 ? -1 : 1;
  return cents;
}

std::string Currency::ToString() const {
  const bool negative = raw_ < 0;
  // In unsigned arithmetic, so the smallest value has a magnitude too.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(raw_) : static_cast<uint64_t>(raw_);
  std::string text = std::to_string(magnitude / kScale);
  uint64_t fraction = magnitude % kScale;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction + kScale).substr(1);  // four digits
    while (digits.back() == '0') digits.pop_back();
    text += kDecimalSeparator + digits;
  }
  return negative ? "-" + text : text;
}

}  // namespace kb
