// The engine's check digits and the barcode's due-date factor. Pure functions of their text:
// each character of a digit text must be a decimal digit, else they raise EConvertError
// "'%s' is not a valid integer value" with the offending character.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace kb::boleto {

// Weights 2, 1, 2, 1 ... from the right; the digits of each product are added; 10 - (s mod 10),
// 0 when s mod 10 is 0. An empty text gives 0.
std::string DigitoModulo10(std::string_view digitos);
// Weights 2 .. peso_maximo from the right, then 2 again; r = s mod 11. With `resto`, r itself
// ("0" to "10"); else 11 - r when r > 1, else 0.
std::string DigitoModulo11(std::string_view digitos, int peso_maximo = 9, bool resto = false);
// DigitoModulo11 with weights up to 9 (bank 745).
std::string DigitoModulo11Pesos9(std::string_view digitos);
// As DigitoModulo11, but without `resto`: 1 when r = 0, 0 when r = 1, else 11 - r (237, 422).
std::string DigitoModulo11Variante(std::string_view digitos, int peso_maximo = 9,
                                   bool resto = false);
// (sum of digit × weight) mod 10 with the weights 0,1,9,7,3,1,9,7,3 ... from the left, for the
// 21 digits bank 453 passes.
std::string DigitoPesos1973(std::string_view digitos);
// Bank 756: agency(4) + client(10) + nosso número(7), fitted with "0", weights 3, 1, 9, 7 from
// the left; 11 - r when r > 1, else 0. The nosso número "." gives "." (nothing else read).
std::string DigitoNossoNumeroSicoob(std::string_view agencia, std::string_view cliente,
                                    std::string_view nosso_numero);
// The two digits of bank 021's key (the ASBACE key).
int DigitoAsbace10(std::string_view chave);
// The second digit for the key and first digit `d1`; d1 moves on (10 becomes 0) while the
// remainder is 1.
int DigitoAsbace11(std::string_view chave, int& d1);
std::string DigitosChaveAsbace(std::string_view chave);

// The due-date factor: days from 2025-02-22 plus 1000 on and after that day, else days from
// 1997-10-07; truncated towards zero, as decimal text without zero fill (may be negative).
std::string FatorVencimento(TDateTime data);
long FatorVencimentoDias(TDateTime data);

// The same routines as numbers, for the engine's own use: the digit text is read as above.
int Modulo10(std::string_view digitos);
int Modulo11Resto(std::string_view digitos, int peso_maximo);

// Modulo11Resto(digitos, 9) of the n characters at p (n at most 64), read eight at a time:
// true with the remainder in `resto`, or false (nothing raised, `resto` untouched) when one of
// them is not a decimal digit.
bool RestoPesos9(const char* p, size_t n, int& resto);

// A word of bytes read from p.
template <class W>
W Palavra(const char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether each byte of the word is a decimal digit: a byte below "0" or above "9" sets the high
// bit of some byte of the result (exact for "any byte").
template <class W>
bool SoDigitos(W w) {
  constexpr W kUns = static_cast<W>(0x0101010101010101ULL);
  constexpr W kAltos = static_cast<W>(0x8080808080808080ULL);
  return (((w - kUns * '0') & ~w & kAltos) | (((w + kUns * (127 - '9')) | w) & kAltos)) == 0;
}

// Modulo10's digit of a sum: 10 - (s mod 10), 0 when s mod 10 is 0, read from a table (no
// branch that a tenth of the sums would take).
inline int DigitoDaSoma10(uint64_t s) {
  static constexpr int kDigitos[10] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  return kDigitos[s % 10];
}

// The modulus-10 sum of the bytes of `w` that `usados` selects, weight 2 on those `dois`
// selects, each byte a decimal digit. Modulo10's product of weight 2 adds its digits: 2d - 9
// when d >= 5, which is 2d + 1 modulo 10, and only the sum modulo 10 is wanted. At most 152.
inline uint64_t Soma8(uint64_t w, uint64_t usados, uint64_t dois) {
  constexpr uint64_t kUns = 0x0101010101010101ULL;
  const uint64_t d = (w - kUns * '0') & usados;            // 0 to 9 a byte (no borrow: all digits)
  const uint64_t cinco = ((d + kUns * 0x7B) >> 7) & kUns;  // 1 where d >= 5
  const uint64_t v = d + ((d + cinco) & dois);             // at most 19 a byte
  return (v * kUns) >> 56;                                 // the 8 bytes added
}

// The sum of byte j (j = 0 the first in memory) of the place-by-place sums of blocks of eight
// digits, weighted 9 - j. In 16-bit lanes, the even bytes weigh 9, 7, 5, 3 and the odd ones
// 8, 6, 4, 2; a product by the weights in reverse order collects the weighted lanes in its top
// lane (nothing carries into it while each byte sums at most eight blocks).
inline uint64_t PesarBlocos(uint64_t soma) {
  constexpr uint64_t kMeios = 0x00FF00FF00FF00FFULL;
  const uint64_t pares = soma & kMeios, impares = (soma >> 8) & kMeios;
  return ((pares * 0x0009000700050003ULL) >> 48) + ((impares * 0x0008000600040002ULL) >> 48);
}

// RestoPesos9 itself, inlined where n is known. The blocks of eight from the right carry the
// weights 9 down to 2, place by place: they are added place by place (at most 9 a block in each
// byte), then weighted once. The n % 8 characters before them carry, from the left, n % 8 + 1
// down to 2.
[[gnu::always_inline]] inline bool Pesos9(const char* p, size_t n, int& resto) {
  constexpr uint64_t kUns = 0x0101010101010101ULL;
  uint64_t soma = 0;
  size_t fim = n;
  for (; fim >= 8; fim -= 8) {
    const auto w = Palavra<uint64_t>(p + fim - 8);
    if (!SoDigitos(w)) return false;
    soma += w - kUns * '0';
  }
  uint64_t s = PesarBlocos(soma);
  for (size_t i = 0; i < fim; ++i) {
    const unsigned d = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
    if (d > 9) return false;
    s += d * (fim + 1 - i);
  }
  resto = static_cast<int>(s % 11);
  return true;
}

// The barcode without its general digit, 43 characters: five blocks of eight after the first
// three, which carry 4, 3 and 2. Inlined where the barcode is laid out, once for every title.
[[gnu::always_inline]] inline bool RestoCodigo43(const char* p, int& resto) {
  return Pesos9(p, 43, resto);
}

}  // namespace kb::boleto
