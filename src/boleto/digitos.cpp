// Check digits and the due-date factor.
#include "boleto/digitos.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "boleto/texto.h"
#include "common/codigo_barras.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace kb::boleto {

namespace {

// The conversion error for the character at byte i of the text.
[[noreturn]] void NaoEhDigito(std::string_view texto, size_t i) {
  // Back to the first byte of the character, then the whole character.
  while (i > 0 && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) --i;
  size_t j = i;
  NextChar(texto, j);
  throw EConvertError("'" + std::string(texto.substr(i, j - i)) + "' is not a valid integer value");
}

inline int Digito(std::string_view texto, size_t i) {
  const unsigned d = static_cast<unsigned char>(texto[i]) - static_cast<unsigned>('0');
  if (d > 9) NaoEhDigito(texto, i);
  return static_cast<int>(d);
}

std::string Texto(int value) { return std::to_string(value); }

}  // namespace

namespace {

// The modulus-11 weights from the right for each highest weight: 2, 3, ... h, 2, 3, ...
constexpr size_t kPesosGuardados = 64;
constexpr int kPesoMaximoGuardado = 10;
using TabelaPesos = std::array<std::array<uint8_t, kPesosGuardados>, kPesoMaximoGuardado + 1>;
constexpr TabelaPesos kPesos11 = [] {
  TabelaPesos t{};
  for (int h = 0; h <= kPesoMaximoGuardado; ++h) {
    int peso = 2;
    for (size_t k = 0; k < kPesosGuardados; ++k) {
      t[h][k] = static_cast<uint8_t>(peso);
      peso = peso >= h ? 2 : peso + 1;
    }
  }
  return t;
}();

// Modulo10 a character at a time, from the right: raises on the first non-digit from the right.
int Modulo10Caracteres(std::string_view digitos) {
  // From the right: weight 2 (the digits of a product up to 18 add to p - 9), then 1.
  int s = 0;
  bool dois = true;
  for (size_t i = digitos.size(); i-- > 0;) {
    const int d = Digito(digitos, i);
    const int p = dois ? 2 * d : d;
    s += p > 9 ? p - 9 : p;
    dois = !dois;
  }
  return DigitoDaSoma10(static_cast<uint64_t>(s));
}

}  // namespace

int Modulo10(std::string_view digitos) {
  // Eight characters at a time from the right (the last of each eight has weight 2), those
  // before the last eight one at a time. A text with a non-digit is read again a character at
  // a time, which raises on the same character.
  const char* p = digitos.data();
  size_t fim = digitos.size();
  uint64_t s = 0;
  for (; fim >= 8; fim -= 8) {
    const auto w = Palavra<uint64_t>(p + fim - 8);
    if (!SoDigitos(w)) return Modulo10Caracteres(digitos);
    s += Soma8(w, ~uint64_t{0}, 0xFF00FF00FF00FF00ULL);
  }
  bool dois = true;
  for (size_t i = fim; i-- > 0;) {
    const unsigned d = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
    if (d > 9) return Modulo10Caracteres(digitos);
    s += dois ? 2 * d + (d >= 5 ? 1 : 0) : d;
    dois = !dois;
  }
  return DigitoDaSoma10(s);
}

int Modulo11Resto(std::string_view digitos, int peso_maximo) {
  const size_t n = digitos.size();
  // Weights 2 to 9, the barcode's general digit (43 characters) and most nosso-número digits:
  // eight characters at a time when they are digits (else read below, which raises).
  if (peso_maximo == 9 && n <= kPesosGuardados) {
    int resto = 0;
    if (n == 43 ? RestoCodigo43(digitos.data(), resto)
                : RestoPesos9(digitos.data(), n, resto))
      return resto;
  }
  int s = 0;
  if (n <= kPesosGuardados && peso_maximo >= 0 && peso_maximo <= kPesoMaximoGuardado) {
    const auto& pesos = kPesos11[static_cast<size_t>(peso_maximo)];
    for (size_t k = 0; k < n; ++k) s += Digito(digitos, n - 1 - k) * pesos[k];
    return s % 11;
  }
  int peso = 2;
  for (size_t i = n; i-- > 0;) {
    s += Digito(digitos, i) * peso;
    peso = peso >= peso_maximo ? 2 : peso + 1;
  }
  return s % 11;
}

bool RestoPesos9(const char* p, size_t n, int& resto) { return Pesos9(p, n, resto); }

std::string DigitoModulo10(std::string_view digitos) { return Texto(Modulo10(digitos)); }

std::string DigitoModulo11(std::string_view digitos, int peso_maximo, bool resto) {
  const int r = Modulo11Resto(digitos, peso_maximo);
  if (resto) return Texto(r);
  return Texto(r > 1 ? 11 - r : 0);
}

std::string DigitoModulo11Pesos9(std::string_view digitos) { return DigitoModulo11(digitos, 9); }

std::string DigitoModulo11Variante(std::string_view digitos, int peso_maximo, bool resto) {
  const int r = Modulo11Resto(digitos, peso_maximo);
  if (resto) return Texto(r);
  return Texto(r == 0 ? 1 : r == 1 ? 0 : 11 - r);
}

std::string DigitoPesos1973(std::string_view digitos) {
  static constexpr std::string_view kPesos = "019731973197319731973";
  int s = 0;
  for (size_t i = 0; i < digitos.size(); ++i) {
    const int peso = i < kPesos.size() ? kPesos[i] - '0' : 0;
    s += Digito(digitos, i) * peso;
  }
  return Texto(s % 10);
}

std::string DigitoNossoNumeroSicoob(std::string_view agencia, std::string_view cliente,
                                    std::string_view nosso_numero) {
  if (nosso_numero == ".") return ".";
  Rascunho digitos;
  ZerosEsquerdaEm(digitos, agencia, 4);
  ZerosEsquerdaEm(digitos, cliente, 10);
  ZerosEsquerdaEm(digitos, nosso_numero, 7);
  static constexpr int kPesos[] = {3, 1, 9, 7};
  int s = 0;
  const std::string_view v = digitos;
  for (size_t i = 0; i < v.size(); ++i) s += Digito(v, i) * kPesos[i % 4];
  const int r = s % 11;
  return Texto(r > 1 ? 11 - r : 0);
}

int DigitoAsbace10(std::string_view chave) { return Modulo10(chave); }

int DigitoAsbace11(std::string_view chave, int& d1) {
  Rascunho digitos;
  digitos += chave;
  digitos += '0';
  char& ultimo = digitos.data()[digitos.size() - 1];
  // Only one first digit gives the remainder 1, so this turns at most twice.
  for (int vez = 0; vez < 10; ++vez) {
    ultimo = static_cast<char>('0' + d1);
    const int r = Modulo11Resto(digitos, 7);
    if (r != 1) return r > 1 ? 11 - r : 0;
    d1 = (d1 + 1) % 10;
  }
  return 0;
}

std::string DigitosChaveAsbace(std::string_view chave) {
  int d1 = DigitoAsbace10(chave);
  const int d2 = DigitoAsbace11(chave, d1);
  return Texto(d1) + Texto(d2);
}

long FatorVencimentoDias(TDateTime data) { return common::FatorVencimento(data); }

std::string FatorVencimento(TDateTime data) { return std::to_string(FatorVencimentoDias(data)); }

}  // namespace kb::boleto
