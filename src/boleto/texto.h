// The engine's text routines: fitting a text to a fixed width as every printed and encoded field
// is built, edit masks, and leading zeros removed. Pure functions; they never fail.
#pragma once

#include <string>
#include <string_view>

#include "boleto/rascunho.h"

namespace kb::boleto {

// The text upper-cased, trimmed of blanks and control characters at both ends and reduced to
// plain ASCII: À-Ä become A, Ç C, È-Ë E, Ì-Ï I, Ñ N, Ò-Ö O, Ù-Ü U, and every other character
// outside the printable ASCII range, a "?" and a control character inside the text become a
// blank. Then cut or padded to exactly `largura` characters: left-aligned keeps the first
// characters and pads on the right; right-aligned pads on the left and keeps the last
// characters. A fill that is not an ASCII digit or letter pads with blanks. The result is ASCII
// and upper case.
std::string AjustarTexto(std::string_view texto, int largura, bool alinhado_esquerda,
                         char32_t preenchimento);
// n characters more at the end of `out` (a std::string or the engine's Rascunho), for the caller
// to write.
template <class Out>
char* Acrescentar(Out& out, size_t n) {
  if constexpr (requires { out.Estender(n); }) {
    return out.Estender(n);
  } else {
    const size_t size = out.size();
    out.resize(size + n);
    return out.data() + size;
  }
}

// The same, appended to `out`.
template <class Out>
void AjustarTextoEm(Out& out, std::string_view texto, int largura, bool alinhado_esquerda,
                    char32_t preenchimento);
extern template void AjustarTextoEm(std::string&, std::string_view, int, bool, char32_t);
extern template void AjustarTextoEm(Rascunho&, std::string_view, int, bool, char32_t);

// Right-aligned with "0" fill, appended to `out`, a longer text cut to its last characters: how
// a printed text fits its numbers (a code or a file fits them with NumeroEm). A text of digits
// only (the usual case) is padded or cut here without the whole routine.
template <class Out>
[[gnu::always_inline]] inline void ZerosEsquerdaEm(Out& out, std::string_view texto, int largura) {
  const size_t n = texto.size();
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(texto[i] - '0') <= 9) ++i;
  if (i == n && largura > 0) {
    const size_t w = static_cast<size_t>(largura);
    char* at = Acrescentar(out, w);
    if (n >= w) {  // the last w digits
      Rascunho::Copiar(at, texto.data() + (n - w), w);
    } else {
      Rascunho::Preencher(at, '0', w - n);
      Rascunho::Copiar(at + (w - n), texto.data(), n);
    }
    return;
  }
  AjustarTextoEm(out, texto, largura, false, U'0');
}

// How the engine fits a number into a code or a file, its one rule: right-aligned with "0"
// fill, as ZerosEsquerdaEm, but a text longer than the field may lose only leading zeros, which
// change no number. When a character other than a zero would be left out, the number is not
// the number of the field: nothing is appended and the result is false, for the caller to
// refuse the title naming the field. (A printed text keeps ZerosEsquerdaEm's cut.)
template <class Out>
bool NumeroEm(Out& out, std::string_view texto, int largura);
extern template bool NumeroEm(std::string&, std::string_view, int);
extern template bool NumeroEm(Rascunho&, std::string_view, int);

// While one lives (on its thread), the numbers the engine fits with the blocks of the plug-ins
// are cut as ZerosEsquerdaEm cuts them instead of refused: the printed texts are made under
// one, a printed text being no code a machine reads.
class NumerosCortados {
 public:
  NumerosCortados();
  ~NumerosCortados();
  NumerosCortados(const NumerosCortados&) = delete;
  NumerosCortados& operator=(const NumerosCortados&) = delete;
  static bool Ativos();
};

// Whether the n characters at p are all "0".
inline bool SoZeros(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != '0') return false;
  return true;
}

// The value laid out with an edit mask in the masked-edit notation of the platform: "mask;k;b"
// with k 0 (the value holds no literals) or 1 and b the blank; "0", "9", "#", "L", "l", "A",
// "a", "C", "c" take a character of the value, "\" makes the next character literal, ">" and "<"
// switch to upper and lower case, "<>" back to as typed, any other character is a literal. A
// value with as many characters as the mask takes fills it; a shorter or longer one is aligned
// to the right of the mask when it begins with "!" and to the left otherwise: missing
// characters become the blank, extra ones are dropped from the other end.
// AplicarMascara("!00\.000\.000\/0000\-00;0; ", "12345678000190") is "12.345.678/0001-90".
std::string AplicarMascara(std::string_view mascara, std::string_view valor);
// The same, appended to `out`.
void AplicarMascaraEm(std::string& out, std::string_view mascara, std::string_view valor);

// The text from its first "-" or digit 1 to 9 on; "" when it has none.
std::string SemZerosEsquerda(std::string_view texto);

}  // namespace kb::boleto
