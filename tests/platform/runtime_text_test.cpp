// Character counting, cuts, the two upper cases, blanks and Windows-1252.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace kb {
namespace {

TEST(RuntimeText, LengthsAndCutsCountCharactersNotBytes) {
  EXPECT_EQ(8u, Utf8Length("São João"));
  EXPECT_EQ(0u, Utf8Length(""));
  EXPECT_EQ("ão J", Utf8Copy("São João", 2, 4));
  EXPECT_EQ("São", Utf8Copy("São João", 0, 3));  // a start below 1 counts from the first
  EXPECT_EQ("", Utf8Copy("São", 5, 2));
  EXPECT_EQ("", Utf8Copy("São", 1, 0));
  EXPECT_EQ("ão", Utf8Copy("São", 2, 99));
  EXPECT_EQ("Sã", Utf8Left("São", 2));
  EXPECT_EQ("ão", Utf8Right("São", 2));
  EXPECT_EQ("São", Utf8Right("São", 9));
  EXPECT_EQ(3u, Utf8Offset("São", 2));  // bytes of the first two characters
  EXPECT_EQ(4u, Utf8Offset("São", 9));
  EXPECT_TRUE(IsAscii("Sao Joao 123"));
  EXPECT_FALSE(IsAscii("São"));
}

TEST(RuntimeText, CharacterStartsAreEveryCharactersFirstByte) {
  // Characters of one to four bytes at every place of texts longer than a word of eight.
  const char* kChars[] = {"a", "ã", "€", "😀"};
  for (int length = 0; length <= 20; ++length) {
    for (const char* c : kChars) {
      for (int at = 0; at < length; ++at) {
        std::string text;
        std::vector<uint32_t> expected;
        for (int i = 0; i < length; ++i) {
          expected.push_back(static_cast<uint32_t>(text.size()));
          text += i == at ? c : (i % 3 ? "b" : "ç");
        }
        std::vector<uint32_t> starts(text.size() + 1);
        const size_t n = Utf8CharacterStarts(text, starts.data());
        starts.resize(n);
        EXPECT_EQ(expected, starts) << text;
        EXPECT_EQ(Utf8Length(text), n) << text;
      }
    }
  }
}

TEST(RuntimeText, PadAndCutWithAccentedText) {
  struct Case {
    const char* in;
    size_t width;
    const char* right;
    const char* left;
    const char* exact;
  };
  const Case kCases[] = {
      {"São João", 10, "São João  ", "  São João", "São João  "},
      {"São João", 5, "São João", "São João", "São J"},
      {"Ação", 4, "Ação", "Ação", "Ação"},
      {"", 3, "   ", "   ", "   "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.right, PadRight(c.in, c.width));
    EXPECT_EQ(c.left, PadLeft(c.in, c.width));
    EXPECT_EQ(c.exact, CutPadRight(c.in, c.width));
  }
  EXPECT_EQ("0042", PadLeft("42", 4, U'0'));
  EXPECT_EQ("ab··", PadRight("ab", 4, U'·'));
}

TEST(RuntimeText, TwoUpperCases) {
  struct Case {
    const char* in;
    const char* ansi;
    const char* ascii;
  };
  const Case kCases[] = {
      {"são joão", "SÃO JOÃO", "SãO JOãO"},
      {"ação çedilha", "AÇÃO ÇEDILHA", "AçãO çEDILHA"},
      {"ÿ œ š ž", "Ÿ Œ Š Ž", "ÿ œ š ž"},
      {"straße µ 1/2 ÷", "STRAßE µ 1/2 ÷", "STRAßE µ 1/2 ÷"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.ansi, AnsiUpperCase(c.in));
    EXPECT_EQ(c.ascii, UpperCaseAscii(c.in));
  }
  EXPECT_EQ("são joão ÿ ×", AnsiLowerCase("SÃO JOÃO Ÿ ×"));
  EXPECT_EQ("sÃo", LowerCaseAscii("SÃO"));
}

TEST(RuntimeText, TrimRemovesOnlyU0020) {
  EXPECT_EQ("a b", Trim("  a b  "));
  EXPECT_EQ("", Trim("    "));
  EXPECT_EQ("\ta\t", Trim(" \ta\t "));
  // Fields of a fixed width: blanks passed over eight at a time, then one by one.
  struct Case {
    std::string in, want;
  };
  const Case kCases[] = {{std::string(30, ' '), ""},
                         {std::string(17, ' ') + "x" + std::string(23, ' '), "x"},
                         {"FORNECEDOR 1" + std::string(18, ' '), "FORNECEDOR 1"},
                         {std::string(8, ' ') + "a        b" + std::string(8, ' '), "a        b"},
                         {"        \t       ", "\t"},
                         {"abcdefgh", "abcdefgh"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.want, Trim(c.in));
    EXPECT_EQ(c.want, TrimView(c.in));
  }
  EXPECT_EQ("a  ", TrimLeft("  a  "));
  EXPECT_EQ("  a", TrimRight("  a  "));
}

TEST(RuntimeText, Windows1252WithUnmappableCharacters) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  const Case kCases[] = {
      {"São", "S\xE3o"},
      {"€ 10", "\x80 10"},
      {"“ok” – Œ", "\x93ok\x94 \x96 \x8C"},
      {"Erdős", "Erd?s"},   // ő has no Windows-1252 form
      {"日本", "??"},
      {"a\r\nb", "a\r\nb"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(c.bytes, EncodeCp1252(c.utf8));
  }
  EXPECT_EQ("São € “ok” ÿ", DecodeCp1252("S\xE3o \x80 \x93ok\x94 \xFF"));
  // Every byte decodes and encodes back to itself.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(all, EncodeCp1252(DecodeCp1252(all)));
}

TEST(RuntimeText, InvalidUtf8BytesAreReadAsWindows1252) {
  // A lone Latin-1 byte inside otherwise UTF-8 text stays the letter it was.
  EXPECT_EQ(U"São", ToU32("S\xE3o"));
  EXPECT_EQ(3u, Utf8Length("S\xE3o"));
  EXPECT_EQ(U"\u20AC", ToU32("\x80"));
  EXPECT_EQ(U"\u00C3\u00E9", ToU32("\xC3\xC3\xA9"));  // a cut sequence, then é
  EXPECT_EQ("S\xC3\xA3o", FromU32(U"São"));
}

TEST(RuntimeText, SplitLinesAcceptsEveryLineEnd) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ((Lines{"a", "b", "c", "d"}), SplitLines("a\r\nb\nc\rd"));
  EXPECT_EQ((Lines{"a", "", "b"}), SplitLines("a\r\n\r\nb\r\n"));
  EXPECT_EQ((Lines{"a", ""}), SplitLines("a\n\n"));
  EXPECT_EQ(Lines{}, SplitLines(""));
  // CRs and LFs next to each other: only CR LF is one line end.
  EXPECT_EQ((Lines{"a", "", "b"}), SplitLines("a\r\r\nb"));
  EXPECT_EQ((Lines{"", ""}), SplitLines("\n\r"));
  EXPECT_EQ((Lines{"", "", "", "x"}), SplitLines("\r\n\n\rx"));
  EXPECT_EQ(Lines{""}, SplitLines("\r"));
  EXPECT_EQ(Lines{"a"}, SplitLines("a\r"));
  EXPECT_EQ(Lines{"no end"}, SplitLines("no end"));
}

TEST(RuntimeText, ReplaceAllAndSearches) {
  EXPECT_EQ("a--b--c", ReplaceAll("a-b-c", "-", "--"));
  EXPECT_EQ("abc", ReplaceAll("abc", "", "x"));
  EXPECT_TRUE(Contains("São João", "João"));
  EXPECT_TRUE(StartsWith("CNAB 240", "CNAB"));
  EXPECT_FALSE(StartsWith("CN", "CNAB"));
}

}  // namespace
}  // namespace kb
