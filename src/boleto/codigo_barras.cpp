// The digitable line, the interleaved 2 of 5 pattern and the bar image of a barcode.
#include "boleto/codigo_barras.h"

#include <cstdint>
#include <cstring>

#include "boleto/digitos.h"
#include "platform/text.h"

namespace kb::boleto {

namespace {

// Characters first..last (1-based) of an ASCII code, as the platform's Copy: what lies beyond
// the end is left out.
std::string_view Trecho(std::string_view codigo, size_t first, size_t last) {
  if (first > codigo.size()) return {};
  return codigo.substr(first - 1, last - first + 1);
}

// A field of the line: the part and its modulus-10 digit, with a "." after the fifth character.
// The digit is computed first, so past it the part holds only digits (one byte each).
void Campo(std::string& out, std::string_view parte) {
  const char dv = static_cast<char>('0' + Modulo10(parte));
  if (parte.size() < 5) {
    out += parte;
    out += dv;
    out += '.';
    return;
  }
  out += parte.substr(0, 5);
  out += '.';
  out += parte.substr(5);
  out += dv;
}

void Linha(std::string& out, std::string_view campo1, std::string_view campo2,
           std::string_view campo3, std::string_view digito, std::string_view valor) {
  Campo(out, campo1);
  out += ' ';
  Campo(out, campo2);
  out += ' ';
  Campo(out, campo3);
  out += ' ';
  out += digito;
  out += ' ';
  out += valor;
}

}  // namespace

namespace {

unsigned Dobro(char c) {
  const unsigned d = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
  return 2 * d + (d >= 5 ? 1 : 0);
}

// The engine's own code is known to be decimal digits (its general digit read it once): its
// line's fields are summed without looking at each character again.
char DigitoDaSoma(uint64_t s) { return static_cast<char>('0' + DigitoDaSoma10(s)); }

// A field of 10 digits at p: weight 2 on the places 1, 3, 5, 7 and 9 (the last).
char Digito10(const char* p) {
  return DigitoDaSoma(Soma8(Palavra<uint64_t>(p), ~uint64_t{0}, 0xFF00FF00FF00FF00ULL) +
                      static_cast<unsigned char>(p[8] - '0') + Dobro(p[9]));
}

// Field 1, c[0..3] and c[19..23]: weight 2 on c[0], c[2], c[19], c[21] and c[23].
char Digito1(const char* c) {
  const uint64_t antes = Soma8(Palavra<uint64_t>(c), 0x00000000FFFFFFFFULL, 0x0000000000FF00FFULL);
  const uint64_t depois =
      Soma8(Palavra<uint64_t>(c + 16), 0xFFFFFFFFFF000000ULL, 0xFF00FF00FF000000ULL);
  return DigitoDaSoma(antes + depois);
}

// The line of the usual code, 44 ASCII characters, laid out at once in the 54 bytes at `b`
// with the digits of its three fields:
// 11111.11111 22222.222222 33333.333333 4 55555555555555
[[gnu::always_inline]] inline void Layout44(char* b, const char* c, char d1, char d2, char d3) {
  std::memcpy(b, c, 4);
  b[4] = c[19];
  b[5] = '.';
  std::memcpy(b + 6, c + 20, 4);
  b[10] = d1;
  b[11] = ' ';
  std::memcpy(b + 12, c + 24, 5);
  b[17] = '.';
  std::memcpy(b + 18, c + 29, 5);
  b[23] = d2;
  b[24] = ' ';
  std::memcpy(b + 25, c + 34, 5);
  b[30] = '.';
  std::memcpy(b + 31, c + 39, 5);
  b[36] = d3;
  b[37] = ' ';
  b[38] = c[4];
  b[39] = ' ';
  std::memcpy(b + 40, c + 5, 14);
}

// Any code of 44 ASCII characters: each field's digit raises on a non-digit.
void LinhaDe44(char* b, std::string_view codigo) {
  const char* c = codigo.data();
  const char campo1[9] = {c[0], c[1], c[2], c[3], c[19], c[20], c[21], c[22], c[23]};
  const char d1 = static_cast<char>('0' + Modulo10(std::string_view(campo1, 9)));
  const char d2 = static_cast<char>('0' + Modulo10(codigo.substr(24, 10)));
  const char d3 = static_cast<char>('0' + Modulo10(codigo.substr(34, 10)));
  Layout44(b, c, d1, d2, d3);
}

// The engine's own code, 44 characters known to be digits.
void LinhaDe44Digitos(char* b, const char* c) {
  Layout44(b, c, Digito1(c), Digito10(c + 24), Digito10(c + 34));
}

// Any other code: the fields as far as the code reaches.
void OutraLinha(std::string& out, std::string_view codigo) {
  if (IsAscii(codigo)) {
    char campo1[9];
    const std::string_view a = Trecho(codigo, 1, 4), b = Trecho(codigo, 20, 24);
    a.copy(campo1, a.size());
    b.copy(campo1 + a.size(), b.size());
    Linha(out, std::string_view(campo1, a.size() + b.size()), Trecho(codigo, 25, 34),
          Trecho(codigo, 35, 44), Trecho(codigo, 5, 5), Trecho(codigo, 6, 19));
    return;
  }
  // Counted in characters: a field with a non-digit raises before it is written.
  Linha(out, Utf8Copy(codigo, 1, 4) + Utf8Copy(codigo, 20, 5), Utf8Copy(codigo, 25, 10),
        Utf8Copy(codigo, 35, 10), Utf8Copy(codigo, 5, 1), Utf8Copy(codigo, 6, 14));
}

// The usual code: 44 ASCII characters.
bool Codigo44(std::string_view codigo) { return codigo.size() == 44 && IsAscii(codigo); }

}  // namespace

void LinhaDigitavelEm(std::string& out, std::string_view codigo) {
  if (Codigo44(codigo)) {
    char b[54];
    LinhaDe44(b, codigo);
    out.append(b, sizeof b);
    return;
  }
  OutraLinha(out, codigo);
}

TextoBarra<54> TkbCobCodBar::LinhaDigitavel() const {
  TextoBarra<54> linha;
  const std::string_view codigo = Codigo;
  // The engine's code is known to be 44 digits; another is looked at.
  if (Codigo.SoDigitos() && codigo.size() == 44) {
    LinhaDe44Digitos(linha.Espaco(54), codigo.data());  // written in place, never read back here
    return linha;
  }
  if (Codigo44(codigo)) {
    LinhaDe44(linha.Espaco(54), codigo);
    return linha;
  }
  std::string out;
  OutraLinha(out, codigo);
  linha = out;
  return linha;
}

std::string GerarBarras(std::string_view codigo) {
  static constexpr const char* kPadroes[] = {"00110", "10001", "01001", "11000", "00101",
                                             "10100", "01100", "00011", "10010", "01010"};
  std::string w;
  w.reserve(codigo.size() * 5 + 5);
  if (codigo.size() % 2 != 0) w += kPadroes[0];
  for (char c : codigo) {
    if (c < '0' || c > '9') return "Erro";
    w += kPadroes[c - '0'];
  }
  // Odd length counted in characters: a non-ASCII character has already given "Erro".
  std::string out = "0000";
  for (size_t g = 0; g + 10 <= w.size(); g += 10)
    for (size_t k = 0; k < 5; ++k) {
      out += w[g + k];      // a bar of the first digit
      out += w[g + 5 + k];  // a space of the second
    }
  out += "100";
  return out;
}

ImagemCodBar TkbCobCodBar::Imagem() const {
  const std::string padrao = GerarBarras(Codigo);
  if (padrao == "Erro") return {image::Bitmap(0, 50), "Erro"};
  int largura = 0;
  for (char e : padrao) largura += e == '1' ? 3 : 1;
  ImagemCodBar imagem{image::Bitmap(largura, 50), {}};
  // The bars on the first row, then that row on every other.
  int x = 0;
  for (size_t i = 0; i < padrao.size(); ++i) {
    const bool barra = i % 2 == 0;  // elements 1, 3, 5 ... are bars
    const int largura_elemento = padrao[i] == '1' ? 3 : 1;
    if (barra)
      for (int k = 0; k < largura_elemento; ++k) imagem.Bitmap.Set(x + k, 0, true);
    x += largura_elemento;
  }
  imagem.Bitmap.RepeatFirstRow();
  return imagem;
}

}  // namespace kb::boleto
