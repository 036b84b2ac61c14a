// The engine's text routines: fitting a text to a fixed width as every printed and encoded field
// is built, edit masks, and leading zeros removed. Pure functions; they never fail.
#pragma once

#include <string>
#include <string_view>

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
// The same, appended to `out`.
void AjustarTextoEm(std::string& out, std::string_view texto, int largura, bool alinhado_esquerda,
                    char32_t preenchimento);
// Right-aligned with "0" fill, appended to `out`: how the engine fits its numbers. A text of
// digits only that fits (the usual case) is padded here without the whole routine.
inline void ZerosEsquerdaEm(std::string& out, std::string_view texto, int largura) {
  const size_t n = texto.size();
  if (largura > 0 && n <= static_cast<size_t>(largura)) {
    size_t i = 0;
    while (i < n && static_cast<unsigned char>(texto[i] - '0') <= 9) ++i;
    if (i == n) {
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(largura), '0');
      texto.copy(out.data() + at + (static_cast<size_t>(largura) - n), n);
      return;
    }
  }
  AjustarTextoEm(out, texto, largura, false, U'0');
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
