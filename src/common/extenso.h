// TExtenso: an amount of money in Portuguese words, as cheques, receipts and duplicatas print it
// ("um mil, duzentos e cinquenta reais e dez centavos").
#pragma once

#include <string>

#include "platform/stringlist.h"
#include "platform/ui/forms.h"

namespace kb::common {

class TExtenso : public ui::Component {
 public:
  // The currency words start as "real", "reais", "centavo", "centavos".
  explicit TExtenso(ui::Component* owner = nullptr, std::string name = {});

  double Value() const { return value_; }
  // Stores the amount and sets Text from it; the same amount again changes nothing.
  void SetValue(double value);
  const std::string& Text() const { return text_; }

  // Lines 0 to 3: unit, units, fraction, fractions.
  const StringList& Currency() const { return currency_; }
  // Copies at most four lines over the currency words (a shorter list replaces only its own
  // lines), then sets Text again.
  void SetCurrency(const StringList& lines);

  std::string GetExtenso(double value) const;
  // The words of the amount, for amounts from one cent up to just under a trillion; 0, a
  // negative amount and an amount of a trillion or more give an empty text. The amount is
  // taken as written with two decimals, the currency word included: 0,999 is "um real".
  static std::string GetExtensoFmt(double value, const std::string& unit, const std::string& units,
                                   const std::string& frac, const std::string& fracs);

 private:
  // Words of one group of three digits, with the singular or plural suffix; empty for "000".
  static std::string ExtensoGrupo(const std::string& grupo, const std::string& singular,
                                  const std::string& plural);

  std::string text_;
  double value_ = 0;
  StringList currency_;
};

}  // namespace kb::common
