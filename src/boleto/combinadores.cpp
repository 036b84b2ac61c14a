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

void Zeros(Rascunho& out, std::string_view v, int largura) {
  // Kept out of the blocks: they call it only for a text that is not a short number.
  ZerosEsquerdaEm(out, v, largura);
}

void Ano2::Em(const TkbTitulo&, Rascunho& out) { out += FormatDateTime("yy", Clock::Now()); }

}  // namespace kb::boleto::regras
