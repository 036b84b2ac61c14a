// The engine's text routines: fitting, masks, leading zeros.
#include "boleto/texto.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "boleto/combinadores.h"

namespace kb::boleto {
namespace {

TEST(AjustarTexto, FitsCleansAndPads) {
  struct Case {
    const char* in;
    int width;
    bool left;
    char32_t fill;
    const char* want;
  };
  const Case kCases[] = {
      {"12", 5, false, U'0', "00012"},
      {"123456", 4, false, U'0', "3456"},  // right-aligned keeps the last characters
      {"", 3, false, U'0', "000"},
      {"ab", 4, true, U'0', "AB00"},
      {"abcdef", 3, true, U'0', "ABC"},  // left-aligned keeps the first
      {"x", 3, false, U'-', "  X"},      // a fill that is no digit or letter pads with blanks
      {"x", 3, false, U'a', "AAX"},      // a small-letter fill is upper-cased with the rest
      {"x", 3, false, U'ã', "  X"},
      {"São Paulo?", 12, true, U' ', "SAO PAULO   "},  // the ? becomes a blank, then the fill
      {"  \t 42 \r\n", 4, false, U'0', "0042"},        // blanks and controls trimmed at the ends
      {"4\t2", 4, false, U'0', "04 2"},                // a control inside becomes a blank
      {"ação é ÀÉÎÕÜ ñ", 15, true, U' ', "ACAO E AEIOU N "},
      {"Å Ø ª º Æ × ß ÿ €", 17, true, U'0', "                 "},  // outside the table: blanks
      {"ºabc", 4, false, U'0', " ABC"},  // a replaced character at the end is not trimmed
      {"abcº", 6, false, U'0', "00ABC "},
      {"joão", 2, false, U'0', "AO"},  // counted in characters
      {"joão", 0, false, U'0', ""},
      {"joão", -3, true, U'0', ""},
      {"\xE9", 1, false, U'0', "E"},  // a lone Windows-1252 byte: é
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.want, AjustarTexto(c.in, c.width, c.left, c.fill));
  }
}

// The ASCII characters are cleaned a word of eight at a time: every byte below 0x80, at every
// place of the words and of the bytes after them, becomes what it becomes alone.
TEST(AjustarTexto, CleansEveryAsciiCharacterAtEveryPlace) {
  auto limpo = [](int c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    return c >= 32 && c <= 126 && c != '?' ? static_cast<char>(c) : ' ';
  };
  for (int c = 0; c < 128; ++c) {
    for (size_t at = 1; at <= 18; ++at) {
      std::string texto = "a" + std::string(18, 'm') + "z";
      texto[at] = static_cast<char>(c);
      std::string want = "A" + std::string(18, 'M') + "Z";
      want[at] = limpo(c);
      EXPECT_EQ(want, AjustarTexto(texto, 20, true, U' ')) << c << " at " << at;
      EXPECT_EQ(want.substr(1), AjustarTexto(texto, 19, false, U' ')) << c << " at " << at;
    }
  }
}

// The fast path of the numbers (digits only, padded or cut in place) gives what the whole
// routine gives, into a std::string and into the engine's buffer, for every length and width
// around its moves of a word (4, 8, 16) and past the buffer's room on the stack (64), appended
// behind what the output already holds.
TEST(ZerosEsquerdaEm, AgreesWithAjustarTextoAtEveryLengthAndWidth) {
  const std::string digitos = "31415926535897932384626433832795028841971693993751058209749445923";
  for (const char* texto : {"a1", " 7", "12-"}) {
    for (int w = 0; w <= 70; ++w) {
      std::string s = "x";
      ZerosEsquerdaEm(s, texto, w);
      EXPECT_EQ("x" + AjustarTexto(texto, w, false, U'0'), s) << texto << " " << w;
    }
  }
  for (size_t n = 0; n <= 66; ++n) {
    const std::string texto = digitos.substr(0, n);
    for (int w = -1; w <= 70; ++w) {
      SCOPED_TRACE(std::to_string(n) + " digits, width " + std::to_string(w));
      const std::string want = AjustarTexto(texto, w, false, U'0');
      std::string s = "ab";
      ZerosEsquerdaEm(s, texto, w);
      EXPECT_EQ("ab" + want, s);
      Rascunho rascunho;
      rascunho += std::string(static_cast<size_t>(n % 61), '#');
      ZerosEsquerdaEm(rascunho, texto, w);
      EXPECT_EQ(std::string(static_cast<size_t>(n % 61), '#') + want, rascunho.str());
    }
  }
}

// The blocks' fitting of width W, which reads a number of 1 to 16 digits as words and writes
// it with moves of known sizes, appended after what the buffer holds.
template <int W>
bool ZerosDaLargura(Rascunho& out, std::string_view texto) {
  return regras::ZerosDe<W>(out, texto);
}
template <int... W>
constexpr auto TabelaZerosDe(std::integer_sequence<int, W...>) {
  return std::array<bool (*)(Rascunho&, std::string_view), sizeof...(W)>{&ZerosDaLargura<W + 1>...};
}

// The blocks' fitting gives what NumeroEm gives: every length and width, a non-digit at every
// position (the bytes next to "0" and "9", and beyond ASCII), behind what the buffer holds.
TEST(NumeroEm, TheBlocksFitAsItDoes) {
  constexpr auto kLarguras = TabelaZerosDe(std::make_integer_sequence<int, 24>());
  const std::string digitos = "3141592653589793238462";
  for (size_t n = 0; n <= 20; ++n) {
    std::vector<std::string> textos = {digitos.substr(0, n), std::string(n, '0')};
    for (size_t i = 0; i < n; ++i)
      for (const char c : {'/', ':', ' ', 'a', '\0', '\xc3', '\xff', '0'}) {
        textos.push_back(digitos.substr(0, n));
        textos.back()[i] = c;
        textos.push_back(std::string(n, '0'));  // zeros in front of the character
        textos.back()[i] = c == '0' ? '7' : c;
      }
    for (const std::string& texto : textos)
      for (int w = -1; w <= 24; ++w) {
        SCOPED_TRACE(testing::PrintToString(texto) + " width " + std::to_string(w));
        Rascunho esperado, rascunho;
        esperado += "ab";
        rascunho += "ab";
        const bool cabe = NumeroEm(esperado, texto, w);
        const bool coube = w >= 1 ? kLarguras[static_cast<size_t>(w - 1)](rascunho, texto)
                                  : regras::Zeros(rascunho, texto, w);
        EXPECT_EQ(cabe, coube);
        EXPECT_EQ(esperado.str(), rascunho.str());
      }
  }
}

// NumeroEm fits as ZerosEsquerdaEm fits whenever only zeros are left out; it appends nothing
// and says so when another character would be.
TEST(NumeroEm, OnlyLeadingZerosAreLeftOut) {
  struct Caso {
    const char* texto;
    int largura;
    const char* esperado;  // nullptr: does not fit
  };
  const Caso kCasos[] = {
      {"12345678", 8, "12345678"},    {"012345678", 8, "12345678"},
      {"912345678", 8, nullptr},      {"000012345678909", 14, "00012345678909"},
      {"123", 8, "00000123"},         {"", 3, "000"},
      {" 0012 ", 2, "12"},            {"0a12", 3, "A12"},
      {"a012", 3, nullptr},           {"000", 1, "0"},
      {"ção1", 3, nullptr},           {"00ç1", 2, "C1"},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(std::string(c.texto) + " in " + std::to_string(c.largura));
    std::string out = "x";
    const bool cabe = NumeroEm(out, c.texto, c.largura);
    EXPECT_EQ(c.esperado != nullptr, cabe);
    EXPECT_EQ(std::string("x") + (c.esperado ? c.esperado : ""), out);
    if (cabe) {
      EXPECT_EQ(c.esperado, AjustarTexto(c.texto, c.largura, false, U'0'));
    }
  }
}

TEST(Rascunho, GrowsPastItsRoomOnTheStackKeepingWhatItHolds) {
  Rascunho s;
  std::string want;
  for (int i = 0; i < 300; ++i) {
    const std::string piece(static_cast<size_t>(i % 23), static_cast<char>('a' + i % 26));
    s += piece;
    s += '.';
    s.append(static_cast<size_t>(i % 19), '0');
    want += piece + "." + std::string(static_cast<size_t>(i % 19), '0');
    ASSERT_EQ(want, s.view());
  }
}

TEST(AplicarMascara, InsertsLiteralsAndAlignsOddLengths) {
  struct Case {
    const char* mask;
    const char* value;
    const char* want;
  };
  const char* kCnpj = "!00\\.000\\.000\\/0000\\-00;0; ";
  const char* kCpf = "!000\\.000\\.000\\-00;0; ";
  const char* kCep = "00000-000;0; ";
  const Case kCases[] = {
      {kCnpj, "12345678000190", "12.345.678/0001-90"},
      {kCpf, "12345678901", "123.456.789-01"},
      {kCep, "12345678", "12345-678"},
      // Under "!" a shorter or longer value is right-aligned: blanks before, the first
      // characters dropped.
      {kCpf, "1234", "   .   . 12-34"},
      {kCpf, "9912345678901", "123.456.789-01"},
      {kCnpj, "", "  .   .   /    -  "},
      // Without "!" it is left-aligned: blanks after, the last characters dropped.
      {kCep, "123", "123  -   "},
      {kCep, "1234567890", "12345-678"},
      // Literals kept in the value ("1") take their positions in it.
      {"00-00;1;_", "12-34", "12-34"},
      {"00-00;1;_", "12", "12-__"},
      {">LL<ll", "abCD", "ABcd"},
      {"0\\;0;0;*", "12", "1;2"},  // an escaped ";" is a literal, not a field separator
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.value);
    EXPECT_EQ(c.want, AplicarMascara(c.mask, c.value));
  }
}

TEST(SemZerosEsquerda, FromTheFirstSignOrSignificantDigit) {
  EXPECT_EQ("123", SemZerosEsquerda("000123"));
  EXPECT_EQ("-12", SemZerosEsquerda("0-12"));
  EXPECT_EQ("", SemZerosEsquerda("000"));
  EXPECT_EQ("", SemZerosEsquerda(""));
  EXPECT_EQ("1 0", SemZerosEsquerda("a 01 0"));  // anything before it is dropped
}

}  // namespace
}  // namespace kb::boleto
