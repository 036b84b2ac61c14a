// The check digit of a boleto's 44-digit bar code (its position 5) and its due-date factor; the
// check digits of a bill's code (collection by bar code: utilities, taxes, FGTS).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace kb::common {

// Modulus 11 over positions 1-4 and 6-44 with weights 2..9 from the right; the code is trimmed,
// cut to 44 characters and completed with "0"; a character that is not a digit counts as 0.
// Gives 1 to 9.
int DigitoCodigoBarras(const std::string& codigo_barras);

// The due-date factor of a boleto's bar code (positions 6-9): the days from 1997-10-07 to the
// due date, and from 2025-02-22 on the days from that date plus 1000, so that the factor keeps
// four digits; truncated towards zero (negative before 1997-10-07).
long FatorVencimento(TDateTime vencimento);

// A bill's code, in FEBRABAN's layout for collection by bar code: 44 digits whose first is 8,
// whose third (the value's identifier) names the rule of every check digit (6 or 7 modulus
// 10, 8 or 9 modulus 11) and whose fourth is the general check digit over the other 43; its
// digitable line is the code in four blocks of 11 digits, each followed by its own digit.
bool EhCodigoArrecadacao(std::string_view codigo);  // the first character, blanks aside, is 8

// The check digit of `digitos` by the rule of the identifier: modulus 10 (weights 2, 1 from
// the right, the digits of each product added) or modulus 11 (weights 2 to 9 from the right;
// a remainder of 0 or 1 gives 0, 10 gives 1, any other r gives 11 - r); -1 for an identifier
// that names no rule. The text holds digits only.
int DigitoArrecadacao(std::string_view digitos, char identificador);

// What a bill's code or digitable line fails.
struct ConferenciaArrecadacao {
  bool digitos = true;                 // the whole text is digits, as many as it must have
  bool identificador = true;           // its third digit is 6, 7, 8 or 9
  bool geral = true;                   // its general check digit (position 4 of the code)
  std::array<bool, 4> blocos{{true, true, true, true}};  // each block's digit (a line's)
  bool Confere() const {
    return digitos && identificador && geral && blocos[0] && blocos[1] && blocos[2] && blocos[3];
  }
};
// The 44-digit code.
ConferenciaArrecadacao ConfereCodigoArrecadacao(std::string_view codigo);
// The 48-digit line: each block's digit, and the general digit of the code its blocks make.
ConferenciaArrecadacao ConfereLinhaArrecadacao(std::string_view linha);

// The amount a bill's code (44 digits) or digitable line (48) carries, in cents, when its third
// digit says it is the actual amount to pay (6 or 8): the code's positions 5-15, the line's
// 5-11 and 13-16. False for a reference value (7 or 9), whose positions the bank does not take
// as the amount, and for a text that is neither a code nor a line of digits.
bool ValorEfetivoArrecadacao(std::string_view codigo_ou_linha, int64_t& centavos);

}  // namespace kb::common
