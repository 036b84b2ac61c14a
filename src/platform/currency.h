// Currency: an amount as the ERP platform keeps it, a signed 64-bit count of ten-thousandths
// (four decimals, exact). Sums and comparisons are exact; text is read and written with the
// decimal comma.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t ten_thousandths) {
    Currency c;
    c.raw_ = ten_thousandths;
    return c;
  }
  static constexpr Currency FromUnits(int64_t units) { return FromRaw(units * kScale); }
  static constexpr Currency FromCents(int64_t cents) { return FromRaw(cents * 100); }
  // The double rounded half away from zero to four decimals, as the amount a clerk typed
  // (1.115 stays 1,115); raises EConvertError for a value out of range or not finite.
  static Currency FromDouble(double value);
  // "1234,5678", "-1.234,56", "12": the decimal comma, at most four decimals, "." only as a
  // thousands separator between groups of three digits; blanks around the text are allowed.
  // Raises EConvertError("'x' is not a valid floating point value").
  static Currency FromText(std::string_view text);
  static bool TryFromText(std::string_view text, Currency& out);

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }
  // The amount × 100 in whole cents; a fraction of exactly one half goes to the even cent
  // (0,1250 gives 12 and 0,1350 gives 14), as the collection files write amounts.
  int64_t CentsHalfEven() const;
  // Shortest text with the decimal comma: "1234,5", "0,0001", "-3" (no thousands separator).
  std::string ToString() const;

  friend constexpr Currency operator+(Currency a, Currency b) { return FromRaw(a.raw_ + b.raw_); }
  friend constexpr Currency operator-(Currency a, Currency b) { return FromRaw(a.raw_ - b.raw_); }
  friend constexpr Currency operator-(Currency a) { return FromRaw(-a.raw_); }
  Currency& operator+=(Currency b) {
    raw_ += b.raw_;
    return *this;
  }
  Currency& operator-=(Currency b) {
    raw_ -= b.raw_;
    return *this;
  }
  friend constexpr bool operator==(Currency a, Currency b) = default;
  friend constexpr auto operator<=>(Currency a, Currency b) = default;

 private:
  int64_t raw_ = 0;
};

}  // namespace kb
