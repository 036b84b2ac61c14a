// The check digit of a boleto bar code, and the check digits of a bill's code.
#include "common/codigo_barras.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kb::common {
namespace {

// 44 zeros with `digit` at the 1-based position.
std::string With(size_t position, char digit) {
  std::string code(44, '0');
  code[position - 1] = digit;
  return code;
}

TEST(CodigoBarras, WeightsAndRemainders) {
  struct Case {
    std::string code;
    int digit;
  };
  const Case kCases[] = {
      // A published Banco do Brasil bar code, its digit 3 at position 5.
      {"00193373700000001000500940144816060680935031", 3},
      {std::string(44, '0'), 1},  // r = 0
      {With(44, '1'), 9},         // weight 2: r = 2
      {With(44, '5'), 1},         // r = 10 gives 1, not 11 - 10
      {With(44, '6'), 1},         // r = 1
      {With(37, '1'), 2},         // weight 9
      {With(36, '1'), 9},         // the weights start again at 2
      {With(6, '1'), 3},          // weight 8
      {With(4, '1'), 2},          // weight 9: position 5 is left out of the run
      {With(1, '1'), 7},          // weight 4
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.digit, DigitoCodigoBarras(c.code));
  }
}

TEST(CodigoBarras, CodeIsTrimmedCutAndCompleted) {
  const std::string code = "00193373700000001000500940144816060680935031";
  // Whatever stands at position 5 is ignored.
  std::string other = code;
  other[4] = '9';
  EXPECT_EQ(3, DigitoCodigoBarras(other));
  EXPECT_EQ(3, DigitoCodigoBarras("  " + code + " \r\n"));
  EXPECT_EQ(3, DigitoCodigoBarras(code + "99999"));  // only the first 44 count
  // 43 digits: a "0" is added at position 44, so the 1 keeps weight 3 at position 43.
  EXPECT_EQ(8, DigitoCodigoBarras(std::string(42, '0') + "1"));
  EXPECT_EQ(1, DigitoCodigoBarras(""));
  // A character that is not a digit counts as 0.
  EXPECT_EQ(DigitoCodigoBarras(With(44, '0')), DigitoCodigoBarras(With(44, 'X')));
}

// FEBRABAN's collection by bar code: modulus 10 for the identifiers 6 and 7 (the digits of
// each product added), modulus 11 for 8 and 9 (a remainder of 0 or 1 gives 0, 10 gives 1).
TEST(CodigoArrecadacao, DigitByTheRuleOfTheIdentifier) {
  struct Case {
    const char* digitos;
    char identificador;
    int digito;
  };
  const Case kCases[] = {
      {"00000000000", '6', 0},  {"00000000001", '6', 8},  // 1 x 2
      {"00000000009", '7', 1},                            // 9 x 2 = 18 counts 1 + 8
      {"00000000010", '6', 9},                            // weight 1
      {"00000000000", '8', 0},                            // r = 0
      {"00000000006", '8', 0},                            // r = 1
      {"00000000005", '9', 1},                            // r = 10
      {"00000000001", '8', 9},                            // r = 2: 11 - 2
      {"00000001000", '8', 6},                            // weight 5: r = 5
      {"10000000000", '8', 7},                            // past 9 the weights start at 2 again
      {"00000000001", '5', -1},                           // no rule for another identifier
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.digitos) + " " + c.identificador);
    EXPECT_EQ(c.digito, DigitoArrecadacao(c.digitos, c.identificador));
  }
}

TEST(CodigoArrecadacao, CodesAndLinesAreCheckedDigitByDigit) {
  struct Case {
    const char* texto;
    bool digitos, identificador, geral;
    std::array<bool, 4> blocos;
  };
  constexpr std::array<bool, 4> kBons{{true, true, true, true}};
  const Case kCases[] = {
      // A FGTS collection (third digit 6): its line, the code of its blocks, the code with its
      // general digit wrong.
      {"856700000065128002391125223330001817202403000070", true, true, true, kBons},
      {"85670000006128002391122233300018120240300007", true, true, true, kBons},
      {"85670000006512800239112223330001820240300007", true, true, false, kBons},
      // A line with its second block's digit wrong, and one with a data digit of its third
      // block changed, which fails the block and the general digit.
      {"856700000065128002391126223330001817202403000070", true, true, true,
       {{true, false, true, true}}},
      {"856700000065128002391125223330001917202403000070", true, true, false,
       {{true, true, false, true}}},
      // Taxes by modulus 11 (third digit 8): the fourth block's remainder 1 gives 0.
      {"858600000004200002781207200121020005036236079230", true, true, true, kBons},
      {"858000000070438403281922630720192528304729600523", true, true, true, kBons},
      {"858000000070438403281922630720192528304729600524", true, true, true,
       {{true, true, true, false}}},
      // No rule for the identifier 1; not a code of 44 or a line of 48 digits.
      {"85170000006128002391122233300018120240300007", true, false, true, kBons},
      {"8567000000612800239112223330001812024030000", false, true, true, kBons},
      {"85670000006-5 12800239112-5 22333000181-7 20240300007-0", false, true, true, kBons},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.texto);
    const std::string_view texto = c.texto;
    EXPECT_TRUE(EhCodigoArrecadacao(texto));
    const ConferenciaArrecadacao r = texto.size() == 44 || texto.size() == 43
                                         ? ConfereCodigoArrecadacao(texto)
                                         : ConfereLinhaArrecadacao(texto);
    EXPECT_EQ(c.digitos, r.digitos);
    EXPECT_EQ(c.identificador, r.identificador);
    EXPECT_EQ(c.geral, r.geral);
    EXPECT_EQ(c.blocos, r.blocos);
    EXPECT_EQ(c.digitos && c.identificador && c.geral && c.blocos == kBons, r.Confere());
  }
  EXPECT_TRUE(EhCodigoArrecadacao("  8"));
  EXPECT_FALSE(EhCodigoArrecadacao("23791"));  // a boleto
  EXPECT_FALSE(EhCodigoArrecadacao(""));
}

// FEBRABAN's layout of the bar code of collection: the third digit identifies the value (6 and 7
// by modulus 10, 8 and 9 by modulus 11), 6 and 8 the actual amount at positions 5-15 (in the
// line 5-11 and 13-16, the block digits aside), 7 and 9 a reference value.
TEST(CodigoArrecadacao, TheActualAmountIsReadWhereTheIdentifierSaysSo) {
  struct Case {
    const char* texto;
    bool efetivo;
    int64_t centavos;
  };
  const Case kCases[] = {
      {"85670000006128002391122233300018120240300007", true, 61280},
      {"856700000065128002391125223330001817202403000070", true, 61280},
      {"85890000006512802391122233300018120240300007", true, 65128},
      {"858600000004200002781207200121020005036236079230", true, 2000},
      {"83640000001873600480001234567890120324000001", true, 18736},
      {"85720000006512802391122233300018120240300007", false, 0},   // a reference value
      {"857200000068512802391122223330001817202403000070", false, 0},
      {"85920000006512802391122233300018120240300007", false, 0},
      {"8567000000612800239112223330001812024030000", false, 0},    // 43 digits
      {"85670000006-5 12800239112-5 22333000181-7 20240300007-0", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.texto);
    int64_t centavos = 0;
    EXPECT_EQ(c.efetivo, ValorEfetivoArrecadacao(c.texto, centavos));
    if (c.efetivo) {
      EXPECT_EQ(c.centavos, centavos);
    }
  }
}

}  // namespace
}  // namespace kb::common
