// The engine's text routines. AjustarTexto has its own replacement table (not the text helpers'
// accent folding): Å, Ø, ª, º and the like become blanks, so a bank field never carries a
// letter the bank would read differently.
#include "boleto/texto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/text.h"
#include "platform/thread_cache.h"

namespace kb::boleto {

namespace {

// What each ASCII character becomes: small letters their capitals, the printable characters
// but "?" themselves, control characters, DEL and "?" a blank.
constexpr std::array<char, 128> kAscii = [] {
  std::array<char, 128> table{};
  for (int c = 0; c < 128; ++c) {
    if (c >= 'a' && c <= 'z')
      table[c] = static_cast<char>(c - 32);
    else if (c >= 32 && c <= 126 && c != '?')
      table[c] = static_cast<char>(c);
    else
      table[c] = ' ';
  }
  return table;
}();

// A character beyond ASCII: upper-cased as the runtime does (a small Latin-1 letter becomes its
// capital; nothing else outside ASCII becomes a letter of the table), then the table.
char Limpo(char32_t c) {
  if (c < 0x80) return kAscii[c];
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 0x20;
  if (c >= 0xC0 && c <= 0xC4) return 'A';
  if (c == 0xC7) return 'C';
  if (c >= 0xC8 && c <= 0xCB) return 'E';
  if (c >= 0xCC && c <= 0xCF) return 'I';
  if (c == 0xD1) return 'N';
  if (c >= 0xD2 && c <= 0xD6) return 'O';
  if (c >= 0xD9 && c <= 0xDC) return 'U';
  return ' ';
}

char Preenchimento(char32_t fill) {
  if (fill >= U'a' && fill <= U'z') return static_cast<char>(fill - 32);
  if ((fill >= U'0' && fill <= U'9') || (fill >= U'A' && fill <= U'Z'))
    return static_cast<char>(fill);
  return ' ';
}

// Eight ASCII bytes through kAscii at once: a small letter loses 0x20, a control character,
// DEL and "?" become a blank. Each test adds to every byte a number that carries into its high
// bit exactly when the byte is at or above a bound; an ASCII byte plus it stays below 0x100, so
// no byte carries into the next.
uint64_t LimpoAscii(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const uint64_t pequena = (w + kOnes * (0x80 - 'a')) & ~(w + kOnes * (0x80 - 'z' - 1)) & kHigh;
  const uint64_t interrogacao = w ^ (kOnes * '?');
  const uint64_t branco = (~(w + kOnes * (0x80 - 0x20)) | (w + kOnes) |
                           ~(((interrogacao & ~kHigh) + ~kHigh) | interrogacao)) &
                          kHigh;
  w -= pequena >> 2;
  const uint64_t bytes = (branco >> 7) * 0xFF;
  return (w & ~bytes) | (bytes & (kOnes * ' '));
}

// `n` ASCII bytes through kAscii, a word at a time.
void CopiarLimpo(char* d, const char* s, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    w = LimpoAscii(w);
    std::memcpy(d + i, &w, 8);
  }
  for (; i < n; ++i) d[i] = kAscii[static_cast<unsigned char>(s[i])];
}

// Places the trimmed text, cut or padded to the width, its kept bytes moved by `copiar`.
template <class Out, typename Copiar>
void Colocar(Out& out, std::string_view texto, size_t width, bool alinhado_esquerda,
             char fill, Copiar copiar) {
  const size_t n = texto.size();
  const size_t keep = n < width ? n : width;
  const char* src = texto.data() + (alinhado_esquerda ? 0 : n - keep);
  const size_t pad = width - keep;
  char* p = Acrescentar(out, width);
  if (!alinhado_esquerda) {
    Rascunho::Preencher(p, fill, pad);
    p += pad;
  }
  copiar(p, src, keep);
  if (alinhado_esquerda) Rascunho::Preencher(p + keep, fill, pad);
}

}  // namespace

template <class Out>
void AjustarTextoEm(Out& out, std::string_view texto, int largura, bool alinhado_esquerda,
                    char32_t preenchimento) {
  if (largura <= 0) return;
  const size_t width = static_cast<size_t>(largura);
  // Trimmed of every character up to the blank at both ends (those are single bytes in UTF-8).
  size_t begin = 0, end = texto.size();
  while (begin < end && static_cast<unsigned char>(texto[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(texto[end - 1]) <= ' ') --end;
  texto = texto.substr(begin, end - begin);
  const char fill = Preenchimento(preenchimento);

  // Only the bytes that are kept need to be ASCII: then each is one character, and the kept
  // characters are those bytes (a longer text has at least `width` characters).
  const size_t keep = texto.size() < width ? texto.size() : width;
  if (IsAscii(alinhado_esquerda ? texto.substr(0, keep) : texto.substr(texto.size() - keep))) {
    Colocar(out, texto, width, alinhado_esquerda, fill, CopiarLimpo);
    return;
  }
  // One ASCII character per character of the text, then placed as it stands (the fields are
  // short: on the stack).
  char curto[256];
  std::string longo;
  char* limpo = curto;
  if (texto.size() > sizeof curto) {
    longo.resize(texto.size());
    limpo = longo.data();
  }
  size_t n = 0;
  for (size_t i = 0; i < texto.size();) {
    const auto b = static_cast<unsigned char>(texto[i]);
    if (b < 0x80) {  // an ASCII byte is its character
      limpo[n++] = kAscii[b];
      ++i;
    } else {
      limpo[n++] = Limpo(NextChar(texto, i));
    }
  }
  Colocar(out, std::string_view(limpo, n), width, alinhado_esquerda, fill, Rascunho::Copiar);
}

template void AjustarTextoEm(std::string&, std::string_view, int, bool, char32_t);
template void AjustarTextoEm(Rascunho&, std::string_view, int, bool, char32_t);

template <class Out>
bool NumeroEm(Out& out, std::string_view texto, int largura) {
  if (largura <= 0) return true;
  const size_t w = static_cast<size_t>(largura);
  const size_t n = texto.size();
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(texto[i] - '0') <= 9) ++i;
  if (i == n) {  // digits only, the usual number
    if (n > w && !SoZeros(texto.data(), n - w)) return false;
    ZerosEsquerdaEm(out, texto, largura);
    return true;
  }
  // Cleaned as AjustarTexto cleans (one ASCII character for each of the text's), at its whole
  // length, then looked at where the field would cut it.
  const size_t inteiro = std::max(w, Utf8Length(texto));
  std::string limpo;
  AjustarTextoEm(limpo, texto, static_cast<int>(inteiro), false, U'0');
  if (!SoZeros(limpo.data(), inteiro - w)) return false;
  out += std::string_view(limpo).substr(inteiro - w);
  return true;
}

template bool NumeroEm(std::string&, std::string_view, int);
template bool NumeroEm(Rascunho&, std::string_view, int);

namespace {
thread_local int numeros_cortados = 0;
}  // namespace

NumerosCortados::NumerosCortados() { ++numeros_cortados; }
NumerosCortados::~NumerosCortados() { --numeros_cortados; }
bool NumerosCortados::Ativos() { return numeros_cortados > 0; }

std::string AjustarTexto(std::string_view texto, int largura, bool alinhado_esquerda,
                         char32_t preenchimento) {
  std::string out;
  AjustarTextoEm(out, texto, largura, alinhado_esquerda, preenchimento);
  return out;
}

namespace {

enum class Caixa { Digitada, Alta, Baixa };

// One position of a mask: a character of the value or a literal.
struct Posicao {
  bool entrada;      // takes a character of the value
  char32_t literal;  // what a literal position writes
  Caixa caixa;       // the case an input position writes in
};

bool EhEntrada(char32_t c) {
  switch (c) {
    case U'0':
    case U'9':
    case U'#':
    case U'L':
    case U'l':
    case U'A':
    case U'a':
    case U'C':
    case U'c':
      return true;
    default:
      return false;
  }
}

char32_t NaCaixa(char32_t c, Caixa caixa) {
  if (caixa == Caixa::Alta) return ToU32(AnsiUpperCase(FromU32(std::u32string(1, c))))[0];
  if (caixa == Caixa::Baixa) return ToU32(AnsiLowerCase(FromU32(std::u32string(1, c))))[0];
  return c;
}

}  // namespace

namespace {

// A mask read into its positions, with its two fields after the last unescaped ";".
struct Mascara {
  std::string texto;  // the mask as given
  bool literais_no_valor = true;
  char32_t branco = U'_';
  bool direita = false;   // the value aligned to the right ("!")
  size_t consumidas = 0;  // positions that take a character of the value
  bool simples = true;    // every position as typed and every literal (and the blank) ASCII
  std::vector<Posicao> posicoes;
  std::string valor, resultado;  // the value laid out last, and how
};

Mascara Ler(std::string_view mascara) {
  Mascara m;
  m.texto.assign(mascara);
  std::u32string mask = ToU32(mascara);
  std::vector<size_t> separadores;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == U'\\') {
      ++i;
    } else if (mask[i] == U';') {
      separadores.push_back(i);
    }
  }
  if (separadores.size() >= 2) {
    const size_t a = separadores[separadores.size() - 2], b = separadores.back();
    m.literais_no_valor = !(b == a + 2 && mask[a + 1] == U'0');
    if (b + 1 < mask.size()) m.branco = mask[b + 1];
    mask.resize(a);
  } else if (separadores.size() == 1) {
    const size_t a = separadores[0];
    m.literais_no_valor = !(a + 1 < mask.size() && mask[a + 1] == U'0');
    mask.resize(a);
  }

  Caixa caixa = Caixa::Digitada;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char32_t c = mask[i];
    if (c == U'!') {
      m.direita = true;
    } else if (c == U'<' && i + 1 < mask.size() && mask[i + 1] == U'>') {
      caixa = Caixa::Digitada;
      ++i;
    } else if (c == U'>') {
      caixa = Caixa::Alta;
    } else if (c == U'<') {
      caixa = Caixa::Baixa;
    } else if (c == U'\\') {
      if (i + 1 < mask.size()) m.posicoes.push_back({false, mask[++i], caixa});
    } else {
      m.posicoes.push_back({EhEntrada(c), c, caixa});
    }
  }
  m.simples = m.branco < 0x80;
  for (const Posicao& p : m.posicoes) {
    if (p.entrada || m.literais_no_valor) ++m.consumidas;
    m.simples = m.simples && p.caixa == Caixa::Digitada && p.literal < 0x80;
  }
  return m;
}

// The masks used last on this thread, read once: the reports lay out the same few masks for
// every title.
struct MascarasLidas {
  Mascara lidas[4];
  size_t proxima = 0;
};

// The mask, read: one the thread kept, or `propria` once the thread's objects have been freed.
Mascara& Lida(std::string_view mascara, Mascara& propria) {
  MascarasLidas* kept = ThreadCache<MascarasLidas>::Get();
  if (!kept) return propria = Ler(mascara);
  for (Mascara& m : kept->lidas)
    if (!m.texto.empty() && m.texto == mascara) return m;
  Mascara& m = kept->lidas[kept->proxima++ % 4];
  m = Ler(mascara);
  return m;
}

}  // namespace

std::string AplicarMascara(std::string_view mascara, std::string_view valor) {
  std::string out;
  AplicarMascaraEm(out, mascara, valor);
  return out;
}

void AplicarMascaraEm(std::string& saida, std::string_view mascara, std::string_view valor) {
  Mascara propria;
  Mascara& m = Lida(mascara, propria);
  // A report lays out the beneficiary's number once per title: the same value as the last.
  if (!m.valor.empty() && m.valor == valor) {
    saida += m.resultado;
    return;
  }
  const bool ascii = IsAscii(valor);
  if (ascii && m.simples) {
    // One byte a position, written where it goes (the value shifted as below).
    const long desvio = m.direita ? static_cast<long>(valor.size()) -
                                        static_cast<long>(m.consumidas)
                                  : 0;
    // Each position writes one byte.
    char* q = Acrescentar(saida, m.posicoes.size());
    size_t k = 0;
    for (const Posicao& p : m.posicoes) {
      if (!p.entrada && !m.literais_no_valor) {
        *q++ = static_cast<char>(p.literal);
        continue;
      }
      const long index = static_cast<long>(k++) + desvio;
      if (!p.entrada)
        *q++ = static_cast<char>(p.literal);
      else if (index >= 0 && index < static_cast<long>(valor.size()))
        *q++ = valor[static_cast<size_t>(index)];
      else
        *q++ = static_cast<char>(m.branco);
    }
    return;
  }
  // The value's characters, lined up with the positions that consume them.
  std::u32string convertido;
  if (!ascii) convertido = ToU32(valor);
  const size_t tamanho = ascii ? valor.size() : convertido.size();
  auto caractere = [&](size_t i) -> char32_t {
    return ascii ? static_cast<char32_t>(valor[i]) : convertido[i];
  };
  // Index in `value` of the character for the k-th consuming position: shifted when the value
  // is aligned to the right.
  const long desvio =
      m.direita ? static_cast<long>(tamanho) - static_cast<long>(m.consumidas) : 0;

  std::string out;
  auto por = [&out](char32_t c) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      AppendChar(out, c);
  };
  size_t k = 0;
  for (const Posicao& p : m.posicoes) {
    if (!p.entrada && !m.literais_no_valor) {
      por(p.literal);
      continue;
    }
    const long index = static_cast<long>(k++) + desvio;
    if (!p.entrada) {
      por(p.literal);
    } else if (index >= 0 && index < static_cast<long>(tamanho)) {
      por(NaCaixa(caractere(static_cast<size_t>(index)), p.caixa));
    } else {
      por(m.branco);
    }
  }
  m.valor.assign(valor);
  m.resultado = out;
  saida += out;
}

std::string SemZerosEsquerda(std::string_view texto) {
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '-' || (c >= '1' && c <= '9')) return std::string(texto.substr(i));
  }
  return {};
}

}  // namespace kb::boleto
