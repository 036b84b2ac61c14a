// Number text with Brazilian settings: FormatFloat masks, shortest text, parsing, cents.
// Every rounding goes through one decimal form: the double taken to 15 significant digits,
// then rounded half away from zero, so what a clerk sees on screen is what the file carries.
#include "platform/format.h"
#include "platform/amount_sum.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/text.h"

namespace kb {

namespace {

// value = 0.d1d2d3... × 10^exponent; no leading or trailing zero digits; zero has no digits.
struct Decimal {
  // Taken from the sign bit, so it stays set for -0 and for a negative value that rounds to
  // nothing; callers test IsZero before they write a minus.
  bool negative = false;
  std::string digits;
  int exponent = 0;
  bool IsZero() const { return digits.empty(); }
};

void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

// The finite double to 15 significant digits.
Decimal ToDecimal15(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  char buf[40];
  // %.14e gives one digit before the point and fourteen after, fifteen significant digits already
  // rounded; the sign is handled apart, hence fabs.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // "d.dddddddddddddde+XX"
  const std::string_view text(buf);
  const size_t e = text.find('e');
  d.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
  // d.ddd×10^X equals 0.dddd×10^(X+1): 123.45 prints as 1.23450000000000e+02, giving digits 12345
  // after stripping and exponent 3.
  d.exponent = std::atoi(buf + e + 1) + 1;
  StripTrailingZeros(d);
  return d;
}

// Rounds half away from zero to the given number of decimals.
void RoundTo(Decimal& d, int decimals) {
  if (d.IsZero()) return;
  // keep counts the digits that survive: 123.45 (digits 12345, exponent 3) to one decimal keeps 4,
  // and the dropped 5 turns 1234 into 1235, that is 123.5.
  const int keep = d.exponent + decimals;
  // The value is under a tenth of the last kept place and rounds to zero: 0.0004 (exponent -3) to
  // two decimals gives keep -1. The sign flag is left as it was.
  if (keep < 0) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  if (keep >= static_cast<int>(d.digits.size())) return;
  // Only the first dropped digit decides: 5 or more is at least half a unit, and the magnitude
  // goes up whatever the sign.
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    // Trailing 9s carry: they become 0s and the next digit goes up, so 1.995 to two decimals
    // becomes 2.
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // Every kept digit was 9, or none was kept: 0.999 to two decimals becomes digits 1 at
      // exponent 1, and 0.005 becomes digits 1 at exponent -1, that is 0.01.
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  StripTrailingZeros(d);
}

// Integer digits without leading zeros ("" for a value below 1).
std::string IntegerDigits(const Decimal& d) {
  // A value below 1 has no integer digits, not "0"; callers add the zero they need.
  if (d.exponent <= 0) return {};
  std::string out = d.digits.substr(0, std::min<size_t>(d.digits.size(), d.exponent));
  out.resize(d.exponent, '0');
  return out;
}

// Exactly `decimals` fraction digits.
std::string FractionDigits(const Decimal& d, int decimals) {
  std::string out;
  for (int j = 0; j < decimals; ++j) {
    // Fraction digit j sits at index exponent+j; a negative index is a leading zero, one past the
    // end a trailing zero: 0.05 (digits 5, exponent -1) gives 05.
    const int idx = d.exponent + j;
    out += (idx >= 0 && idx < static_cast<int>(d.digits.size())) ? d.digits[idx] : '0';
  }
  return out;
}

double ToDouble(const Decimal& d) {
  if (d.IsZero()) return 0;
  // The decimal goes back through text as 0.DIGITSeEXP and from_chars takes the nearest double;
  // zero returns +0, dropping the sign.
  const std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

// ----- FormatFloat masks ------------------------------------------------------------------

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Splits the mask at ";" outside quotes (at most three sections count).
std::vector<std::string> SplitSections(const std::string& mask) {
  // Starts with one empty section, so an empty mask still yields a first one; quote marks stay in
  // the section text for ScanSection and ApplySection.
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

struct SectionShape {
  int int_places = 0;        // "0" and "#" before the decimal point
  int first_zero = -1;       // index of the first "0" among them
  int dec_places = 0;        // "0" and "#" after the decimal point
  int forced_decimals = 0;   // up to and including the last "0" after the point
  bool grouping = false;     // a "," anywhere: thousands separators
};

SectionShape ScanSection(const std::string& section) {
  SectionShape s;
  bool after_point = false;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (IsQuote(c)) {
      quote = c;
    } else if (c == '.' && !after_point) {
      after_point = true;
    } else if (c == ',') {
      s.grouping = true;
    } else if (c == '0' || c == '#') {
      if (after_point) {
        ++s.dec_places;
        // forced_decimals ends at the last '0', so a '#' before it is forced too: both 0.0# and
        // 0.#0 force two decimals.
        if (c == '0') s.forced_decimals = s.dec_places;
      } else {
        if (c == '0' && s.first_zero < 0) s.first_zero = s.int_places;
        ++s.int_places;
      }
    }
  }
  return s;
}

// Writes the rounded, unsigned value through one section.
std::string ApplySection(const std::string& section, const SectionShape& s, const Decimal& d) {
  std::string digits = IntegerDigits(d);
  // The places from the first integer '0' to the point are always filled: #,##0 has int_places 4
  // and first_zero 3, so 0.5 still shows a 0 before its fraction.
  const int min_int = s.first_zero < 0 ? 0 : s.int_places - s.first_zero;
  if (static_cast<int>(digits.size()) < min_int) digits.insert(0, min_int - digits.size(), '0');
  std::string fraction = FractionDigits(d, s.dec_places);
  // Zeros past the last forced place fill '#' places and are dropped: 3.1 through 0.0## gives the
  // fraction 1, not 100.
  while (static_cast<int>(fraction.size()) > s.forced_decimals && fraction.back() == '0') {
    fraction.pop_back();
  }

  std::string out;
  const int n = static_cast<int>(digits.size());
  // With grouping, a separator follows a digit when the digits still to come are a nonzero
  // multiple of three: 1234567 comes out as 1.234.567.
  auto emit_digit = [&](int idx) {
    out += digits[idx];
    const int left = n - 1 - idx;
    if (s.grouping && left > 0 && left % 3 == 0) out += kThousandSeparator;
  };
  bool integer_done = false;
  // For a mask with no integer placeholder, such as .00, the integer digits go out once, just
  // before the decimal separator: 12.5 gives 12,50.
  auto emit_all_integer = [&]() {
    if (integer_done) return;
    for (int idx = 0; idx < n; ++idx) emit_digit(idx);
    integer_done = true;
  };

  int int_seen = 0;
  int dec_seen = 0;
  bool after_point = false;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        out += c;
      }
      continue;
    }
    if (IsQuote(c)) {
      quote = c;
    } else if (c == '.' && !after_point) {
      after_point = true;
      if (s.int_places == 0) emit_all_integer();
      // No separator when every fraction digit was optional and dropped, so 3 through 0.## prints
      // 3.
      if (!fraction.empty()) out += kDecimalSeparator;
    } else if (c == ',') {
      // grouping flag only
    } else if (c == '0' || c == '#') {
      if (after_point) {
        if (dec_seen < static_cast<int>(fraction.size())) out += fraction[dec_seen];
        ++dec_seen;
        continue;
      }
      // At the first integer placeholder, digits beyond the placeholder count come out together:
      // 12345 through 0 prints all five.
      if (int_seen == 0) {
        for (int idx = 0; idx < n - s.int_places; ++idx) emit_digit(idx);
      }
      // Places and digits line up from the right: with #,##0 and 5, the first three places get idx
      // -3 to -1 and write nothing, the last writes 5.
      const int idx = int_seen - (s.int_places - n);
      if (idx >= 0) emit_digit(idx);
      ++int_seen;
      if (int_seen == s.int_places) integer_done = true;
    } else {
      out += c;
    }
  }
  return out;
}

std::string SpecialText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatFloat(const std::string& mask, double value) {
  if (!std::isfinite(value)) return SpecialText(value);
  if (mask.empty()) return FloatToStr(value);
  const std::vector<std::string> sections = SplitSections(mask);
  // A section counts only when present, nonempty and among the first three; with an empty second
  // section, negatives use the first with a minus.
  auto section_at = [&](size_t i) -> const std::string* {
    return i < sections.size() && !sections[i].empty() && i < 3 ? &sections[i] : nullptr;
  };

  Decimal d = ToDecimal15(value);
  const std::string* section = &sections[0];
  bool minus = false;
  // A negative written through its own section gets no added minus, so the section's text gives
  // any sign: 0.00;(0.00) writes -1.5 as (1,50).
  if (d.negative && !d.IsZero()) {
    if (const std::string* neg = section_at(1)) {
      section = neg;
    } else {
      minus = true;
    }
  }
  SectionShape shape = ScanSection(*section);
  // Rounded to the chosen section's decimals, so the zero test below sees the value as that
  // section would print it.
  RoundTo(d, shape.dec_places);
  if (d.IsZero()) {
    // A value that rounds to nothing is written as zero, never as "-0,00".
    minus = false;
    // Falls back to the first section, not the negative one, so -0.001 through 0.00;(0.00) prints
    // 0,00.
    section = section_at(2) ? section_at(2) : &sections[0];
    shape = ScanSection(*section);
  }
  const std::string body = ApplySection(*section, shape, d);
  return minus ? "-" + body : body;
}

namespace {
// FloatToStr of any number but a whole one of up to 15 digits.
std::string FractionText(double value) {
  if (!std::isfinite(value)) return SpecialText(value);
  const Decimal d = ToDecimal15(value);
  if (d.IsZero()) return "0";
  std::string out = d.negative ? "-" : "";
  // Outside 10^-4 ≤ |value| < 10^15 the text is scientific, one digit, the rest after the
  // separator, then E and the power: 1e20 (digits 1, exponent 21) is 1E20, 0.00001 is 1E-5.
  if (d.exponent > 15 || d.exponent < -3) {
    out += d.digits[0];
    if (d.digits.size() > 1) out += kDecimalSeparator + d.digits.substr(1);
    out += "E" + std::to_string(d.exponent - 1);
    return out;
  }
  // Below 1: 0, the separator, -exponent zeros, then the digits, so 0.0025 (digits 25, exponent
  // -2) gives 0,0025.
  if (d.exponent <= 0) {
    return out + "0" + kDecimalSeparator + std::string(-d.exponent, '0') + d.digits;
  }
  out += IntegerDigits(d);
  if (static_cast<int>(d.digits.size()) > d.exponent) {
    out += kDecimalSeparator + d.digits.substr(d.exponent);
  }
  return out;
}
}  // namespace

[[gnu::hot]] void AppendFloatToStr(std::string& out, double value) {
  // A whole number of up to 15 digits is its digits (as the decimal path writes it); -0 is 0.
  if (std::fabs(value) < 1e15 && value == static_cast<double>(static_cast<int64_t>(value))) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value)).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
    return;
  }
  out += FractionText(value);
}

std::string FloatToStr(double value) {
  std::string out;
  AppendFloatToStr(out, value);
  return out;
}

[[gnu::hot]] std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string FloatToStrF2(double value, int decimals) {
  // A fixed count of decimals without grouping: FloatToStrF2(2.675, 2) gives 2,68, since 2.675 is
  // taken at 15 digits as 2.67500000000000 before rounding.
  if (decimals <= 0) return FormatFloat("0", value);
  return FormatFloat("0." + std::string(decimals, '0'), value);
}

std::string FormatNumber(double value, int decimals) {
  if (decimals <= 0) return FormatFloat("#,##0", value);
  return FormatFloat("#,##0." + std::string(decimals, '0'), value);
}

std::string FormatCurrency(double value, int decimals) {
  const std::string number = FormatNumber(value, decimals);
  // The minus goes before the currency sign: -1234.5 becomes -R$ 1.234,50.
  if (!number.empty() && number[0] == '-') return "-R$ " + number.substr(1);
  return "R$ " + number;
}

namespace {

// Whether the eight bytes of w (read in memory order) are all digits, and their number.
bool EightDigits(uint64_t w) {
  // Each byte needs high nibble 3 and a low nibble that stays under 16 when 6 is added, that is 0
  // to 9; both tests OR-ed must give 0x33 in every byte.
  return ((w & 0xF0F0F0F0F0F0F0F0ULL) |
          (((w + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) == 0x3333333333333333ULL;
}
uint64_t EightDigitsValue(uint64_t w) {
  uint64_t v = w - 0x3030303030303030ULL;
  v = v * 10 + (v >> 8);  // each pair of digits in the low byte of its two
  // Pairs p0 and p2 are multiplied into the upper half by 10^6 and 100, p1 and p3 by 10^4 and 1,
  // so the top 32 bits hold p0×10^6+p1×10^4+p2×100+p3: 12, 34, 56, 78 give 12345678.
  v = ((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
       ((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
      32;
  return static_cast<uint32_t>(v);
}

}  // namespace

[[gnu::hot]] bool TryStrToFloat(std::string_view text, double& out) {
  // Plain digits (up to 15, blanks around them) are a whole number, exactly: read at once, as
  // two words of eight where the bytes' order allows, else one by one (a return file's amounts
  // and codes are all of this kind).
  // A field's text is most often trimmed already: it is then taken as it stands.
  const bool trimmed = text.empty() || (text.front() != ' ' && text.back() != ' ');
  const std::string_view t = trimmed ? text : TrimView(text);
  // Fifteen digits stay below 2^53, so the whole number becomes a double exactly.
  if (!t.empty() && t.size() <= 15) {
    const char* p = t.data();
    const size_t n = t.size();
    if constexpr (std::endian::native == std::endian::little) {
      if (n >= 8) {
        // The first eight and the last eight, which overlap by 16 - n: those bytes of the last
        // eight are read as zeros.
        static constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        uint64_t head, tail;
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
        // For 1234567890 the tail 34567890 shares six bytes with the head and becomes 00000090;
        // 12345678×100+90 is the number. With n 8 the shift would be 64, so the whole tail is
        // masked.
        const unsigned shared = 8 * static_cast<unsigned>(16 - n);
        const uint64_t low = shared >= 64 ? ~uint64_t{0} : (uint64_t{1} << shared) - 1;
        tail = (tail & ~low) | (0x3030303030303030ULL & low);
        if (EightDigits(head) && EightDigits(tail)) {
          out = static_cast<double>(EightDigitsValue(head) * kPow10[n - 8] + EightDigitsValue(tail));
          return true;
        }
      }
    }
    uint64_t whole = 0;
    size_t k = 0;
    for (; k < n && IsDigit(p[k]); ++k) whole = whole * 10 + static_cast<uint64_t>(p[k] - '0');
    // A sign, separator or exponent stops the fast path, and the general parser below reads the
    // text again.
    if (k == n) {
      out = static_cast<double>(whole);
      return true;
    }
  }
  size_t i = 0;
  std::string plain;
  // The general form: optional sign, digits, optional decimal separator read as '.', digits,
  // optional exponent; no thousands separators and nothing after.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain += t[i++];
  size_t mantissa_digits = 0;
  while (i < t.size() && IsDigit(t[i])) plain += t[i++], ++mantissa_digits;
  if (i < t.size() && t[i] == kDecimalSeparator) {
    plain += '.';
    ++i;
    while (i < t.size() && IsDigit(t[i])) plain += t[i++], ++mantissa_digits;
  }
  // At least one digit before or after the separator: ",5" and "5," pass, "," and "-" alone fail.
  if (mantissa_digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain += t[i++];
    size_t exponent_digits = 0;
    while (i < t.size() && IsDigit(t[i])) plain += t[i++], ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (i != t.size()) return false;
  // from_chars refuses a leading '+', so it is skipped; plain holds a digit here, so plain[0]
  // exists.
  const char* first = plain.data() + (plain[0] == '+' ? 1 : 0);
  double value = 0;
  const auto result = std::from_chars(first, plain.data() + plain.size(), value);
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return false;
  if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

double StrToFloat(const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    throw EConvertError("'" + text + "' is not a valid floating point value");
  }
  return value;
}

bool TryStrToInt(const std::string& text, int64_t& out) {
  const std::string_view t = TrimView(text);
  size_t i = 0;
  bool negative = false;
  // The sign comes first, then a '$' or 0x prefix for hexadecimal, as in -$FF; from_chars into an
  // unsigned type takes no second sign.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16, ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  if (i >= t.size()) return false;
  uint64_t magnitude = 0;
  const auto result = std::from_chars(t.data() + i, t.data() + t.size(), magnitude, base);
  if (result.ec != std::errc() || result.ptr != t.data() + t.size()) return false;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return false;
  // A negative magnitude may reach 2^63, and 0 - magnitude in uint64 yields INT64_MIN's bit
  // pattern without signed overflow.
  out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

int64_t StrToInt(const std::string& text) {
  int64_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

int64_t StrToIntDef(const std::string& text, int64_t fallback) {
  int64_t value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

void AppendCentsAsAmount(std::string& out, int64_t cents) {
  uint64_t m = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  // Written from the right: two decimals, the comma, the groups of three.
  char text[40];
  char* p = text + sizeof text;
  *--p = static_cast<char>('0' + m % 10);
  *--p = static_cast<char>('0' + m / 10 % 10);
  *--p = kDecimalSeparator;
  m /= 100;
  // At least one integer digit is written, so 5 cents is 0,05; a separator precedes every third
  // digit left of the comma: 123456789 cents is 1.234.567,89.
  for (int digits = 0;; ++digits) {
    if (digits > 0 && digits % 3 == 0) *--p = kThousandSeparator;
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
    if (m == 0) break;
  }
  if (cents < 0) *--p = '-';
  out.append(p, static_cast<size_t>(text + sizeof text - p));
}

std::string CentsAsAmount(int64_t cents) {
  std::string out;
  AppendCentsAsAmount(out, cents);
  return out;
}

std::string CentsAsAmount(std::string_view cents) {
  const bool negative = !cents.empty() && cents.front() == '-';
  if (negative) cents.remove_prefix(1);
  std::string digits(cents);
  // Padded to three digits so there is a units digit: "5" becomes 005, written 0,05.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string units = digits.substr(0, digits.size() - 2);
  while (units.size() > 1 && units.front() == '0') units.erase(0, 1);
  // Separators go in from the right every three digits: 1234567 becomes 1.234.567.
  for (size_t at = units.size(); at > 3; at -= 3) units.insert(at - 3, 1, kThousandSeparator);
  return (negative ? "-" : "") + units + kDecimalSeparator + digits.substr(digits.size() - 2);
}

int64_t ToCents(double value) {
  if (!std::isfinite(value)) throw EConvertError("'" + SpecialText(value) + "' is not a valid amount");
  Decimal d = ToDecimal15(value);
  // Rounded in decimal form first: 12.345 (digits 12345, exponent 2) becomes 1235, and at exponent
  // 4 below, 1235 cents.
  RoundTo(d, 2);
  if (d.IsZero()) return 0;
  d.exponent += 2;
  // More than 18 digits could exceed the int64 range of stoll, so such amounts are refused.
  if (d.exponent > 18) throw EConvertError("'" + FloatToStr(value) + "' is not a valid amount");
  const int64_t cents = std::stoll(IntegerDigits(d));
  return d.negative ? -cents : cents;
}

namespace {

// AmountSum keeps raw_ as the amount times 10^18 in a signed 128-bit integer.
constexpr __int128 kSumScale = static_cast<__int128>(1000000000000000000);  // 10^18
// The sum's magnitude stays below 10^38, amounts below 10^20, under the 128-bit limit of about
// 1.7×10^38.
constexpr __int128 kSumLimit = kSumScale * 100 * 1000000000000000000;        // 10^20 × 10^18

[[noreturn]] void SumOutOfRange(double value) {
  throw EConvertError("'" + FloatToStr(value) + "' is not a valid amount");
}

}  // namespace

AmountSum& AmountSum::operator+=(double amount) {
  // An amount of whole cents under 10^13 (the common case): the double nearest those cents,
  // whose 15 significant digits are the cents themselves.
  if (std::fabs(amount) < 1e13) {
    // The test holds only when the amount is the double those whole cents divide to: 0.1 (10
    // cents) passes, 0.105 does not and goes the decimal way.
    const double cents = std::nearbyint(amount * 100);
    if (cents / 100 == amount) {
      raw_ += static_cast<__int128>(static_cast<int64_t>(cents)) * (kSumScale / 100);
      if (raw_ >= kSumLimit || raw_ <= -kSumLimit) SumOutOfRange(amount);
      return *this;
    }
  }
  if (!std::isfinite(amount)) throw EConvertError("'" + SpecialText(amount) + "' is not a valid amount");
  const Decimal d = ToDecimal15(amount);
  if (d.IsZero()) return *this;
  if (d.exponent > 20) SumOutOfRange(amount);
  // value = 0.digits × 10^exponent: × 10^18 it is digits × 10^(exponent + 18 - n).
  const int n = static_cast<int>(d.digits.size());
  // 123.456 is digits 123456 at exponent 3, so n 6, shift 15 and v 123456×10^15.
  const int shift = d.exponent + 18 - n;
  __int128 v = 0;
  // A negative shift drops digits under 10^-18, the first dropped one rounding: 1e-19 (digits 1,
  // exponent -18) gives shift -1, keep 0, v 0.
  const int keep = shift >= 0 ? n : std::max(0, n + shift);
  for (int i = 0; i < keep; ++i) v = v * 10 + (d.digits[i] - '0');
  for (int i = 0; i < shift; ++i) v *= 10;
  if (keep < n && d.digits[keep] >= '5') ++v;  // below 10^-18: rounded half away from zero
  if (__builtin_add_overflow(raw_, d.negative ? -v : v, &raw_) || raw_ >= kSumLimit || raw_ <= -kSumLimit)
    SumOutOfRange(amount);
  return *this;
}

int64_t AmountSum::Cents() const {
  constexpr __int128 kCent = kSumScale / 100;
  const __int128 magnitude = raw_ < 0 ? -raw_ : raw_;
  __int128 cents = magnitude / kCent;
  // Half a cent or more rounds the magnitude up, so ±0.005 gives ±1 cent.
  if (magnitude % kCent >= kCent / 2) ++cents;
  if (cents > INT64_MAX) SumOutOfRange(ToDouble());
  return raw_ < 0 ? -static_cast<int64_t>(cents) : static_cast<int64_t>(cents);
}

AmountSum AmountSum::FromText(std::string_view text) {
  auto invalid = [&] { return EConvertError("'" + std::string(text) + "' is not a valid amount"); };
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  __int128 whole = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + (text[i] - '0');
    // Checked at each digit, so whole stays below 10^20 and whole×kSumScale below kSumLimit.
    if (whole >= kSumLimit / kSumScale) throw invalid();
  }
  __int128 fraction = 0, scale = kSumScale;
  bool round_up = false;
  if (i < text.size() && text[i] == kDecimalSeparator) {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      if (scale > 1) {
        scale /= 10;
        fraction += (text[i] - '0') * scale;
      } else if (scale == 1) {
        // After the 18th decimal scale is 1; the 19th sets round_up and scale 0, so later digits
        // are read and ignored.
        round_up = text[i] >= '5';  // the 19th decimal decides
        scale = 0;
      }
    }
  }
  // The whole text must be a number with a digit: "-", "," and "" are refused, ",5" and "5," are
  // not.
  if (i != text.size() || digits == 0) throw invalid();
  AmountSum sum;
  // The rounding is added to the magnitude before the sign, so a half goes away from zero.
  sum.raw_ = whole * kSumScale + fraction + (round_up ? 1 : 0);
  if (negative) sum.raw_ = -sum.raw_;
  return sum;
}

std::string AmountSum::Text() const { return CentsAsAmount(Cents()); }

double AmountSum::ToDouble() const {
  const __int128 magnitude = raw_ < 0 ? -raw_ : raw_;
  std::string digits;
  for (__int128 m = magnitude; m != 0; m /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  if (digits.empty()) return 0;
  const std::string text = (raw_ < 0 ? "-" : "") + digits + "e-18";
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

double RoundDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  Decimal d = ToDecimal15(value);
  RoundTo(d, decimals);
  // The nearest double to the rounded decimal; a value rounding to nothing returns +0.
  return ToDouble(d);
}

}  // namespace kb
