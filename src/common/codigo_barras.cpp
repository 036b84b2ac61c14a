// The bar-code check digit of a boleto.
#include "common/codigo_barras.h"

#include <cmath>

#include "platform/text.h"

namespace kb::common {

int DigitoCodigoBarras(const std::string& codigo_barras) {
  constexpr size_t kLength = 44;
  std::u32string code = ToU32(codigo_barras);
  // Trimmed as the ERP platform's Trim: blanks and control characters on both ends.
  while (!code.empty() && code.back() <= U' ') code.pop_back();
  size_t start = 0;
  while (start < code.size() && code[start] <= U' ') ++start;
  code = code.substr(start, kLength);
  code.resize(kLength, U'0');

  int sum = 0;
  int weight = 2;
  for (size_t pos = kLength; pos-- > 0;) {
    if (pos == 4) continue;  // position 5 holds the digit itself
    const char32_t c = code[pos];
    const int value = c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0') : 0;
    sum += value * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  const int r = sum % 11;
  return r >= 2 && r <= 9 ? 11 - r : 1;
}

long FatorVencimento(TDateTime vencimento) {
  static const TDateTime kReinicio = EncodeDate(2025, 2, 22);
  static const TDateTime kBase = EncodeDate(1997, 10, 7);
  if (vencimento >= kReinicio) return static_cast<long>(std::trunc(vencimento - kReinicio)) + 1000;
  return static_cast<long>(std::trunc(vencimento - kBase));
}

}  // namespace kb::common
