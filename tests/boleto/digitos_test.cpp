// Check digits and the due-date factor.
#include "boleto/digitos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "boleto/boleto_fixture.h"

namespace kb::boleto {
namespace {

using testing::Erro;

// The sums done plainly, a character at a time from the right.
int Resto11(const std::string& d) {
  int s = 0, peso = 2;
  for (size_t i = d.size(); i-- > 0;) {
    s += (d[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  return s % 11;
}
int Digito10(const std::string& d) {
  int s = 0;
  bool dois = true;
  for (size_t i = d.size(); i-- > 0; dois = !dois) {
    const int p = (d[i] - '0') * (dois ? 2 : 1);
    s += p > 9 ? p - 9 : p;
  }
  return s % 10 == 0 ? 0 : 10 - s % 10;
}

// The routines read digit texts eight at a time: the barcode's 43 characters give the plain
// remainder with every digit at every place, modulus 10 the plain digit at every length up to
// 30 and modulus 11 with weights up to 9 the plain remainder at every length up to 64; a
// non-digit anywhere (the bytes next to "0" and "9", a blank, a byte of UTF-8) gives false, or
// raises naming the non-digit nearest the right, as a character at a time does.
TEST(Digitos, DigitTextsReadByWordsGiveThePlainSums) {
  uint64_t semente = 777;
  auto sorteio = [&semente](std::string& texto) {
    for (char& c : texto) {
      semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
      c = static_cast<char>('0' + static_cast<int>(semente >> 33) % 10);
    }
  };
  std::string codigo(43, '0');
  for (int vez = 0; vez < 43 * 10; ++vez) {
    sorteio(codigo);
    codigo[static_cast<size_t>(vez % 43)] = static_cast<char>('0' + vez / 43);
    SCOPED_TRACE(codigo);
    int resto = -1;
    ASSERT_TRUE(RestoCodigo43(codigo.data(), resto));
    EXPECT_EQ(Resto11(codigo), resto);
    EXPECT_EQ(Resto11(codigo), Modulo11Resto(codigo, 9));
    EXPECT_EQ(Digito10(codigo), Modulo10(codigo));
  }
  codigo = std::string(43, '9');
  int resto = 0;
  ASSERT_TRUE(RestoCodigo43(codigo.data(), resto));
  EXPECT_EQ(Resto11(codigo), resto);  // the largest sums
  for (size_t i = 0; i < 43; ++i)
    for (const char ruim : {'/', ':', ' ', '\xC3'}) {
      std::string errado = codigo;
      errado[i] = ruim;
      resto = -1;
      EXPECT_FALSE(RestoCodigo43(errado.data(), resto)) << i;
      EXPECT_EQ(-1, resto);
    }
  for (size_t n = 0; n <= 30; ++n)
    for (int vez = 0; vez < 20; ++vez) {
      std::string texto(n, '9');
      if (vez > 0) sorteio(texto);
      EXPECT_EQ(Digito10(texto), Modulo10(texto)) << texto;
      for (size_t i = 0; i < n; ++i) {
        std::string errado = texto;
        errado[i] = 'a';
        if (i > 0) errado[i / 2] = 'b';  // the one nearer the left is not the one named
        EXPECT_EQ("'a' is not a valid integer value", Erro([&] { Modulo10(errado); })) << errado;
      }
    }
  for (size_t n = 0; n <= 64; ++n)
    for (int vez = 0; vez < 20; ++vez) {
      std::string texto(n, '9');  // the largest sums first
      if (vez > 0) sorteio(texto);
      EXPECT_EQ(Resto11(texto), Modulo11Resto(texto, 9)) << texto;
      if (vez > 1) continue;
      for (size_t i = 0; i < n; ++i)
        for (const char ruim : {'/', ':', '\xC3'}) {
          std::string errado = texto;
          errado[i] = ruim;
          if (i > 0) errado[i / 2] = 'b';
          int resto = -1;
          EXPECT_FALSE(RestoPesos9(errado.data(), n, resto)) << errado;
          EXPECT_EQ(-1, resto);
          if (ruim == ':') {
            EXPECT_EQ("':' is not a valid integer value", Erro([&] { Modulo11Resto(errado, 9); }))
                << errado;
          }
        }
    }
}

TEST(Digitos, WeightsRemaindersAndTheirDigits) {
  struct Case {
    const char* routine;
    std::string (*fn)(std::string_view);
    const char* in;
    const char* want;
  };
  auto m11 = [](std::string_view s) { return DigitoModulo11(s, 9); };
  auto m11_7 = [](std::string_view s) { return DigitoModulo11(s, 7); };
  auto r11 = [](std::string_view s) { return DigitoModulo11(s, 9, true); };
  auto v11 = [](std::string_view s) { return DigitoModulo11Variante(s, 9); };
  auto v11r = [](std::string_view s) { return DigitoModulo11Variante(s, 9, true); };
  auto m10 = [](std::string_view s) { return DigitoModulo10(s); };
  const Case kCases[] = {
      {"M10", m10, "001905009", "5"},
      {"M10", m10, "", "0"},
      {"M10", m10, "1", "8"},   // 1 × 2
      {"M10", m10, "9", "1"},   // 9 × 2 = 18 counts 1 + 8
      {"M10", m10, "91", "9"},  // the weights alternate 2, 1 from the right: 9 × 1 + 1 × 2
      {"M11", m11, "0019373700000001000500940144816060680935031", "3"},
      {"M11", m11, "", "0"},
      {"M11", m11, "10000000", "2"},    // weight 9: r = 9
      {"M11", m11, "100000000", "9"},   // past 9 the weights start again at 2: r = 2
      {"M11", m11_7, "10000000", "8"},  // weights 2..7, then 2, 3: r = 3
      {"M11", m11, "5", "1"},           // r = 10
      {"M11", m11, "6", "0"},           // r = 1
      {"R11", r11, "5", "10"},          // the raw remainder can have two characters
      {"R11", r11, "", "0"},
      {"P9", DigitoModulo11Pesos9, "10000000", "2"},
      {"V11", v11, "0", "1"},  // r = 0
      {"V11", v11, "6", "0"},  // r = 1
      {"V11", v11, "1", "9"},  // r = 2
      {"V11", v11r, "5", "10"},
      {"P1973", DigitoPesos1973, "111111111111111111111", "0"},
      {"P1973", DigitoPesos1973, "100000000000000000000", "0"},  // the first weight is 0
      {"P1973", DigitoPesos1973, "001000000000000000000", "9"},
      {"P1973", DigitoPesos1973, "000000000000000000007", "1"},  // 7 × 3
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.routine) + " " + c.in);
    EXPECT_EQ(c.want, c.fn(c.in));
  }
}

TEST(Digitos, NonDigitsRaiseTheConversionErrorNamingTheCharacter) {
  EXPECT_EQ("'a' is not a valid integer value", Erro([] { DigitoModulo10("12a4"); }));
  EXPECT_EQ("' ' is not a valid integer value", Erro([] { DigitoModulo11("1 2", 9); }));
  EXPECT_EQ("'-' is not a valid integer value", Erro([] { DigitoModulo11Variante("-1", 9); }));
  EXPECT_EQ("'é' is not a valid integer value", Erro([] { DigitoPesos1973("1é"); }));
  EXPECT_EQ("'P' is not a valid integer value", Erro([] { DigitosChaveAsbace("12P"); }));
  EXPECT_EQ("'X' is not a valid integer value",
            Erro([] { DigitoNossoNumeroSicoob("1", "1", "X"); }));
}

TEST(Digitos, SicoobAndTheAsbaceKey) {
  EXPECT_EQ("0", DigitoNossoNumeroSicoob("1", "1", "1"));  // 7 + 1 + 3 = 11
  EXPECT_EQ("8", DigitoNossoNumeroSicoob("1", "1", "2"));  // 7 + 1 + 6 = 14
  // "." gives "." without reading the others (which are no digits here).
  EXPECT_EQ(".", DigitoNossoNumeroSicoob("ag", "cliente", "."));
  EXPECT_EQ("31", DigitosChaveAsbace("12345678123456789014021"));
  int d1 = DigitoAsbace10("12345678123456789014021");
  EXPECT_EQ(3, d1);
  EXPECT_EQ(1, DigitoAsbace11("12345678123456789014021", d1));
  // A first digit 6 gives the remainder 1, so it moves on to 7.
  const char* chave = "00000000000000000000016";
  d1 = DigitoAsbace10(chave);
  EXPECT_EQ(6, d1);
  EXPECT_EQ(8, DigitoAsbace11(chave, d1));
  EXPECT_EQ(7, d1);
  EXPECT_EQ("78", DigitosChaveAsbace(chave));
  EXPECT_EQ(2u, DigitosChaveAsbace("").size());
}

TEST(FatorVencimento, CountsFrom1997AndFrom2025On) {
  struct Case {
    TDateTime date;
    const char* want;
  };
  const Case kCases[] = {
      {EncodeDate(2025, 2, 21), "9999"},
      {EncodeDate(2025, 2, 21) + 0.999, "9999"},
      {EncodeDate(2025, 2, 22), "1000"},
      {EncodeDate(2025, 2, 22) + 0.75, "1000"},
      {EncodeDate(2025, 2, 23), "1001"},
      {EncodeDate(2000, 7, 3), "1000"},
      {EncodeDate(1997, 10, 7), "0"},
      {EncodeDate(1997, 10, 6) + 0.5, "0"},  // truncated towards zero
      {EncodeDate(1997, 10, 1), "-6"},
      {0, "-35710"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(DateTimeToStr(c.date));
    EXPECT_EQ(c.want, FatorVencimento(c.date));
  }
}

}  // namespace
}  // namespace kb::boleto
