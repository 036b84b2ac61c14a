// The text routines of Rotinas: blanks, padding, digits, month names and accent folding.
#include "common/rotinas.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace kb::common {
namespace {

TEST(Rotinas, BlanksAreU0020Only) {
  struct Case {
    const char* in;
    const char* both;
    const char* left;
    const char* right;
  };
  const Case kCases[] = {
      {"    a", "a", "a", "    a"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {" São  João ", "São  João", "São  João ", " São  João"},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.both, TiraEspacos(c.in));
    EXPECT_EQ(c.left, TiraEspacosEsquerda(c.in));
    EXPECT_EQ(c.right, TiraEspacosDireita(c.in));
  }
}

TEST(Rotinas, AlinhaDireitaCountsBeforeTrimmingAndNeverCuts) {
  struct Case {
    const char* in;
    int width;
    const char* want;
  };
  const Case kCases[] = {
      {" ab ", 6, "  ab"},  // 6 - 4 blanks, then the trimmed text
      {"ab", 5, "   ab"},
      {"Ação", 6, "  Ação"},  // counts characters, not bytes
      {"abcdef", 3, "abcdef"},
      {"  abcdef  ", 4, "abcdef"},
      {"ab", -1, "ab"},
      {"", 2, "  "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.want, AlinhaDireita(c.in, c.width));
  }
}

TEST(Rotinas, RepeatedCharacters) {
  EXPECT_EQ("   ", Espacos(3));
  EXPECT_EQ("", Espacos(0));
  EXPECT_EQ("", Espacos(-2));
  EXPECT_EQ("0000", RepeteCaractere(U'0', 4));
  EXPECT_EQ("ççç", RepeteCaractere(U'ç', 3));
  EXPECT_EQ(3u, Utf8Length(RepeteCaractere(U'ç', 3)));
  EXPECT_EQ("", RepeteCaractere(U'-', -1));
}

TEST(Rotinas, DigitsAndNumbersThatAreNeverCut) {
  EXPECT_EQ("12345678000195", SomenteNumeros("12.345.678/0001-95"));
  EXPECT_EQ("", SomenteNumeros("abc ½ ²"));  // only "0" to "9" count as digits
  struct Case {
    const char* in;
    const char* cnpj;
    const char* cep;
  };
  const Case kCases[] = {
      {"12.345.678/0001-95", "12345678000195", "12345678000195"},
      {"123", "00000000000123", "00000123"},
      {"", "00000000000000", "00000000"},
      {"sem número", "00000000000000", "00000000"},
      {"01310-100", "00000001310100", "01310100"},
      {"000", "00000000000000", "00000000"},
      {"123456789012345678", "123456789012345678", "123456789012345678"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.cnpj, CNPJNumerico(c.in));
    EXPECT_EQ(c.cep, CEPNumerico(c.in));
  }
}

TEST(Rotinas, NomeMesAndDecompoeDataHora) {
  EXPECT_EQ("Janeiro", NomeMes(1));
  EXPECT_EQ("Março", NomeMes(3));
  EXPECT_EQ("Dezembro", NomeMes(12));
  EXPECT_EQ("", NomeMes(0));
  EXPECT_EQ("", NomeMes(13));

  TPartesDataHora p;
  DecompoeDataHora(p, EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 59, 250));
  EXPECT_EQ((std::vector<int>{2024, 2, 29, 13, 5, 59, 250}),
            (std::vector<int>{p.Ano, p.Mes, p.Dia, p.Hora, p.Minuto, p.Segundo, p.Milissegundo}));
}

TEST(Rotinas, TrocaCaractere) {
  EXPECT_EQ("C ", TrocaCaractere("C:", U':', U' '));
  EXPECT_EQ("a-b-c", TrocaCaractere("a/b/c", U'/', U'-'));
  EXPECT_EQ("Joao", TrocaCaractere("João", U'ã', U'a'));
  EXPECT_EQ("", TrocaCaractere("", U'a', U'b'));
}

TEST(Rotinas, TiraAcentosFoldsNamesForBankFiles) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case kCases[] = {
      {"São João", "Sao Joao"},
      {"Müller", "Müller"},  // ü is not folded
      {"AÇÃO ÉPICA ÍNDIO ÔNIBUS ÚNICO", "ACAO EPICA INDIO ONIBUS UNICO"},
      {"d'Ávila \"Filho\"", "d Avila  Filho "},
      {"Nº 12, 3º andar, 1ª", "No 12, 3o andar, 1a"},
      {"Œuvre œil", "Ruvre Sil"},
      {"Šárka Žižek", "Sarka Zizek"},  // š passes unchanged
      {"Üü×ðŠ“x”", "Üü×ðS“x "},
      {"£5 © ½ ¿", " 5      "},
      {"straße µ ƒ ¥ ÿ Ÿ", "strabe u f y y Y"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.want, TiraAcentos(c.in));
  }
}

TEST(Rotinas, TiraAcentosChangesExactlyItsTableAndKeepsTheLength) {
  // Every character from U+0000 to U+02FF and the punctuation block: only the table's 93
  // characters change, each to one ASCII character.
  std::u32string all;
  for (char32_t c = 1; c < 0x300; ++c) all += c;
  for (char32_t c = 0x2000; c < 0x2070; ++c) all += c;
  const std::u32string folded = ToU32(TiraAcentos(FromU32(all)));
  ASSERT_EQ(all.size(), folded.size());
  std::u32string changed;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == folded[i]) continue;
    changed += all[i];
    EXPECT_LT(folded[i], 0x80u) << "U+" << std::hex << static_cast<uint32_t>(all[i]);
  }
  EXPECT_EQ(93u, changed.size());
  for (char32_t kept : {U'Ü', U'ü', U'×', U'ð', U'š', U'“', U'’', U'–'}) {
    EXPECT_EQ(std::u32string::npos, changed.find(kept)) << "U+" << std::hex << uint32_t(kept);
  }
}

}  // namespace
}  // namespace kb::common
