// A running sum of amounts that keeps every cent however large the sum (bank file totals).
#pragma once

#include <cstdint>

namespace kb {

// A running sum of amounts kept exactly (the totals of a bank file): each amount added as its
// decimal value (the double taken to 15 significant digits, as FormatFloat rounds), the sum
// to 18 decimals, so that a total of 10^13 and more keeps its cents, which a double does not.
// An amount or a sum of 10^20 or more raises EConvertError.
class AmountSum {
 public:
  AmountSum& operator+=(double amount);
  AmountSum& operator-=(double amount) { return *this += -amount; }
  // The sum × 100 rounded half away from zero to whole cents, as ToCents rounds an amount.
  int64_t Cents() const;
  // The double nearest the sum.
  double ToDouble() const;
  bool operator==(const AmountSum&) const = default;

 private:
  __int128 raw_ = 0;  // the sum × 10^18
};

}  // namespace kb
