// The check digit of a boleto's 44-digit bar code (its position 5).
#pragma once

#include <string>

namespace kb::common {

// Modulus 11 over positions 1-4 and 6-44 with weights 2..9 from the right; the code is trimmed,
// cut to 44 characters and completed with "0"; a character that is not a digit counts as 0.
// Gives 1 to 9.
int DigitoCodigoBarras(const std::string& codigo_barras);

}  // namespace kb::common
