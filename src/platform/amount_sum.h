// A running sum of amounts that keeps every cent however large the sum (bank file totals).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

// A running sum of amounts kept exactly (the totals of a bank file): each amount added as its
// decimal value (the double taken to 15 significant digits, as FormatFloat rounds), the sum
// to 18 decimals, so that a total of 10^13 and more keeps its cents, which a double does not.
// An amount or a sum of 10^20 or more raises EConvertError.
class AmountSum {
 public:
  AmountSum& operator+=(double amount);
  AmountSum& operator-=(double amount) { return *this += -amount; }
  // A sum of that exact decimal text: the decimal comma, no thousands separator ("12419752978219,14",
  // "-,5", "3"), as the database gives a number of more digits than a double keeps; decimals past
  // the 18th rounded half away from zero. Raises EConvertError for any other text, or a value
  // of 10^20 or more.
  static AmountSum FromText(std::string_view text);
  // The sum × 100 rounded half away from zero to whole cents, as ToCents rounds an amount.
  int64_t Cents() const;
  // The double nearest the sum.
  double ToDouble() const;
  // Its whole cents as an amount is shown: thousands separated, the decimal comma
  // ("12.419.752.978.219,14", "-0,50").
  std::string Text() const;
  bool operator==(const AmountSum&) const = default;

 private:
  __int128 raw_ = 0;  // the sum × 10^18
};

}  // namespace kb
