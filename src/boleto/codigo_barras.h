// A boleto's barcode: the 44 digits of the FEBRABAN layout, the 47-digit digitable line made of
// them, and their interleaved 2 of 5 bars as a pattern and as a 1-bit image.
//
//   positions  1-3  bank code          5     general check digit   10-19  amount in cents
//              4    currency "9"       6-9   due-date factor       20-44  the bank's free field
#pragma once

#include <string>
#include <string_view>

#include "platform/image/bitmap.h"

namespace kb::boleto {

// The bar image of a barcode: the bars, 50 pixels high, 1 pixel for a narrow element and 3 for
// a wide one; `Texto` is what is written on it instead ("Erro", on an image without bars, when
// the code holds a character other than a digit).
struct ImagemCodBar {
  image::Bitmap Bitmap;
  std::string Texto;
};

class TkbCobCodBar {
 public:
  std::string Codigo;  // the 44 barcode digits

  // Five fields separated by blanks: "34191.10121 34567.880058 71234.570001 3 10000000000100".
  // Raises the conversion error when a part that carries a check digit holds a non-digit.
  std::string LinhaDigitavel() const;
  // A new image at every call (never raises).
  ImagemCodBar Imagem() const;
};

// The interleaved 2 of 5 pattern of a code: "0" narrow, "1" wide, bars and spaces in turn from a
// bar, between the start "0000" and the stop "100"; a code of odd length gets a 0 in front;
// "Erro" when a character is not a digit.
std::string GerarBarras(std::string_view codigo);

// The digitable line of a code, appended to `out`.
void LinhaDigitavelEm(std::string& out, std::string_view codigo);

}  // namespace kb::boleto
