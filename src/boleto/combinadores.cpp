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

// Whether the n bytes at p (1 to 16) are digits, read as two overlapping words (or, up to 3,
// the first, middle and last bytes, which are all of them): no step per character.
bool DigitosCurtos(const char* p, size_t n) {
  if (n >= 8) return SoDigitos(Palavra<uint64_t>(p)) && SoDigitos(Palavra<uint64_t>(p + n - 8));
  if (n >= 4) return SoDigitos(Palavra<uint32_t>(p)) && SoDigitos(Palavra<uint32_t>(p + n - 4));
  const auto digito = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  return digito(p[0]) && digito(p[n / 2]) && digito(p[n - 1]);
}

}  // namespace

void Zeros(Rascunho& out, std::string_view v, int largura) {
  // The usual number, 1 to 16 digits, checked by words and then padded or cut in place as
  // ZerosEsquerdaEm does; any other text as ZerosEsquerdaEm fits it.
  const size_t n = v.size();
  if (largura > 0 && n >= 1 && n <= 16 && DigitosCurtos(v.data(), n)) {
    const size_t w = static_cast<size_t>(largura);
    char* at = out.Estender(w);
    if (n >= w) {  // the last w digits
      Rascunho::Copiar(at, v.data() + (n - w), w);
    } else {
      Rascunho::Preencher(at, '0', w - n);
      Rascunho::Copiar(at + (w - n), v.data(), n);
    }
    return;
  }
  ZerosEsquerdaEm(out, v, largura);
}

void Ano2::Em(const TkbTitulo&, Rascunho& out) { out += FormatDateTime("yy", Clock::Now()); }

}  // namespace kb::boleto::regras
