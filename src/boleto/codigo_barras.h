// A boleto's barcode: the 44 digits of the FEBRABAN layout, the 47-digit digitable line made of
// them, and their interleaved 2 of 5 bars as a pattern and as a 1-bit image.
//
//   positions  1-3  bank code          5     general check digit   10-19  amount in cents
//              4    currency "9"       6-9   due-date factor       20-44  the bank's free field
#pragma once

#include <cstring>
#include <ostream>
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

// A text of a barcode held inside the object up to N bytes (the 44 digits of a code, the 54
// characters of its line), so a code and its line are made without an allocation; a longer
// text a caller stores goes to the heap. Read as a std::string_view; converts to a std::string,
// compares with any text.
template <size_t N>
class TextoBarra {
 public:
  TextoBarra() = default;
  explicit TextoBarra(std::string_view v) { assign(v.data(), v.size()); }
  TextoBarra& operator=(std::string_view v) {
    assign(v.data(), v.size());
    return *this;
  }
  void assign(const char* s, size_t n) {
    if (n <= N) {
      std::memmove(curto_, s, n);  // s may lie in this text
      longo_.clear();
    } else {
      longo_.assign(s, n);
    }
    n_ = n;
    digitos_ = false;
  }

  // The text becomes n bytes (n at most N) that the caller writes at the place returned; with
  // `digitos` the caller writes decimal digits only, which SoDigitos then answers without
  // reading them.
  char* Espaco(size_t n, bool digitos = false) {
    longo_.clear();
    n_ = n;
    digitos_ = digitos;
    return curto_;
  }
  // Whether the text was written as digits through Espaco (and not stored since).
  bool SoDigitos() const { return digitos_; }

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  const char* data() const { return n_ <= N ? curto_ : longo_.data(); }
  std::string_view view() const { return {data(), n_}; }
  operator std::string_view() const { return view(); }  // NOLINT: read as a text
  operator std::string() const { return str(); }        // NOLINT: kept as a text
  std::string str() const { return std::string(view()); }
  // As std::string::substr (raises std::out_of_range when pos is past the end).
  std::string substr(size_t pos, size_t n = std::string_view::npos) const {
    return std::string(view().substr(pos, n));
  }

  friend bool operator==(const TextoBarra& a, const TextoBarra& b) { return a.view() == b.view(); }
  friend bool operator==(const TextoBarra& a, std::string_view b) { return a.view() == b; }
  friend std::string operator+(const TextoBarra& a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a.view()).append(b);
    return s;
  }
  friend std::ostream& operator<<(std::ostream& out, const TextoBarra& t) {
    return out.write(t.data(), static_cast<std::streamsize>(t.size()));
  }

 private:
  size_t n_ = 0;
  bool digitos_ = false;
  char curto_[N];
  std::string longo_;
};

class TkbCobCodBar {
 public:
  TextoBarra<44> Codigo;  // the 44 barcode digits

  // Five fields separated by blanks: "34191.10121 34567.880058 71234.570001 3 10000000000100".
  // Raises the conversion error when a part that carries a check digit holds a non-digit.
  TextoBarra<54> LinhaDigitavel() const;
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
