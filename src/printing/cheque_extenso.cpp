// The amount in words on a cheque: the scan that fills the two words lines and closes them with
// asterisks, as pure functions.
#include <string>

#include "platform/text.h"
#include "printing/cheque_pradone.h"

namespace kb::printing {

VarreduraExtenso VarreExtenso(const std::string& palavras, std::string linha, int s, int e,
                              int f) {
  const std::u32string w = ToU32(palavras);
  const int tamanho = static_cast<int>(w.size());
  VarreduraExtenso r;
  int p = s;
  int faltas = 0;
  while (p <= e && faltas < 2) {
    if (p >= 1 && p <= tamanho) {
      char32_t c = w[static_cast<size_t>(p - 1)];
      if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
      AppendChar(linha, c);
      faltas = 0;
      ++p;
    } else if (faltas == 0) {
      faltas = 1;
      ++p;
    } else {
      faltas = 2;
      for (int i = p + 1; i <= f; ++i) linha += '*';
      linha += ')';
      r.terminou = true;
      r.proxima = p + 1 > f ? p + 1 : f + 2;
    }
  }
  if (!r.terminou) r.proxima = p;
  r.linha = std::move(linha);
  return r;
}

std::optional<LinhasExtenso> MontaLinhasExtenso(const std::string& palavras,
                                                const std::string& valor_formatado,
                                                bool valor_na_linha) {
  // Words beyond the second line would be cut (and none at all is no amount): the cheque would
  // read another amount than its figures.
  if (palavras.empty() || Utf8Length(palavras) > 110) return std::nullopt;
  const int n = static_cast<int>(Utf8Length(valor_formatado));
  VarreduraExtenso l1 = valor_na_linha
                            ? VarreExtenso(palavras, "(" + valor_formatado + ")(", 1, 52 - n, 52 - n)
                            : VarreExtenso(palavras, "(", 1, 55, 55);
  LinhasExtenso out;
  out.linha1 = l1.linha;
  if (l1.terminou) {
    const int ultima = valor_na_linha ? 110 - n : 110;
    std::string l2 = "(";
    for (int i = l1.proxima; i <= ultima; ++i) l2 += '*';
    out.linha2 = l2 + ")";
    return out;
  }
  VarreduraExtenso l2 = valor_na_linha ? VarreExtenso(palavras, "", 53 - n, 110, 107 - n)
                                       : VarreExtenso(palavras, "", 56, 110, 110);
  out.linha2 = l2.linha;
  return out;
}

std::string NomeMesCheque(int mes) {
  static const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                       "Maio",    "Junho",     "Julho",    "Agosto",
                                       "Setembro", "Outubro",  "Novembro", "Dezembro"};
  return mes >= 1 && mes <= 12 ? kMeses[mes - 1] : "";
}

}  // namespace kb::printing
