// The check digit of a boleto's 44-digit bar code (its position 5) and its due-date factor.
#pragma once

#include <string>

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

}  // namespace kb::common
