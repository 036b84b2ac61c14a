// The parts of the plug-ins' blocks that are not templates.
#include "boleto/combinadores.h"

#include <cstdint>
#include <cstring>

#include "platform/datetime.h"

namespace kb::boleto::regras {

std::string_view Trecho(std::string_view v, size_t first, size_t count) {
  if (IsAscii(v)) {
    if (first > v.size()) return {};
    return v.substr(first - 1, count);
  }
  const std::string_view rest = v.substr(Utf8Offset(v, first - 1));
  return rest.substr(0, Utf8Offset(rest, count));
}

std::string_view Aparar(std::string_view v) {
  while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
  return v;
}

namespace {

// Whether each byte of the word is a decimal digit: a byte below "0" or above "9" sets the high
// bit of some byte of the result (exact for "any byte").
template <class W>
bool SoDigitos(W w) {
  constexpr W kUns = static_cast<W>(0x0101010101010101ULL);
  constexpr W kAltos = static_cast<W>(0x8080808080808080ULL);
  return (((w - kUns * '0') & ~w & kAltos) | (((w + kUns * (127 - '9')) | w) & kAltos)) == 0;
}

// A number of sizeof(W) to 2 * sizeof(W) digits right-aligned in `largura` with "0": read and
// written as two overlapping words, with no step per character. False (nothing written) when a
// byte is not a digit.
template <class W>
bool ZerosPorPalavras(Rascunho& out, std::string_view v, size_t largura) {
  const size_t n = v.size();
  W a, b;
  std::memcpy(&a, v.data(), sizeof a);
  std::memcpy(&b, v.data() + n - sizeof b, sizeof b);
  if (!SoDigitos(a) || !SoDigitos(b)) return false;
  char* at = out.Estender(largura);
  Rascunho::Preencher(at, '0', largura - n);
  std::memcpy(at + largura - n, &a, sizeof a);
  std::memcpy(at + largura - sizeof b, &b, sizeof b);
  return true;
}

}  // namespace

void Zeros(Rascunho& out, std::string_view v, int largura) {
  // The usual number, 4 to 16 digits no wider than its field, by words; any other as
  // ZerosEsquerdaEm fits it.
  const size_t n = v.size();
  if (largura > 0 && n <= static_cast<size_t>(largura) && n >= 4 && n <= 16) {
    const size_t w = static_cast<size_t>(largura);
    if (n >= 8 ? ZerosPorPalavras<uint64_t>(out, v, w) : ZerosPorPalavras<uint32_t>(out, v, w))
      return;
  }
  ZerosEsquerdaEm(out, v, largura);
}

void Ano2::Em(const TkbTitulo&, Rascunho& out) { out += FormatDateTime("yy", Clock::Now()); }

}  // namespace kb::boleto::regras
