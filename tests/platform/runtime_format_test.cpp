// Number text with Brazilian settings: masks, rounding of half cents, shortest text, parsing.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/errors.h"
#include "platform/format.h"

namespace kb {
namespace {

TEST(RuntimeFormat, MasksRoundHalfAwayFromZeroOnTheDecimalValue) {
  struct Case {
    const char* mask;
    double value;
    const char* want;
  };
  const Case kCases[] = {
      {"0.00", 1.115, "1,12"},
      {"0.00", 2.675, "2,68"},
      {"0.00", 0.125, "0,13"},
      {"0.00", -1.005, "-1,01"},
      {"0.00", 1.114999, "1,11"},
      {"0.00", 0, "0,00"},
      {"0.00", -0.001, "0,00"},  // rounds to zero: no minus sign
      {"0.00", 1234567.891, "1234567,89"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.4, "0"},
      {"000000000000000", 1234.5 * 100, "000000000123450"},
      {"000000000000000", 0.285 * 100, "000000000000029"},
      {"000000000000000", 19.99 * 100, "000000000001999"},
      {"00000", 1234567, "1234567"},  // never cuts
      {"#,##0.00", 1234567.5, "1.234.567,50"},
      {"#,##0.00", 999.995, "1.000,00"},
      {"#,##0.00", -1234.5, "-1.234,50"},
      {"#,##0.00", 0.5, "0,50"},
      {"#0", 0, "0"},
      {"#0", 12.5, "13"},
      {"#", 0, ""},
      {"0.##", 1.5, "1,5"},
      {"0.##", 2, "2"},
      {"0.0#", 2, "2,0"},
      {"000-000", 12345, "012-345"},
      {"'R$ '#,##0.00", 10, "R$ 10,00"},
      {"0.00;(0.00)", -3.5, "(3,50)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;(0.00);'zero'", -0.004, "zero"},
      {"0.00;;'zero'", -3.5, "-3,50"},
      {"", 1.5, "1,5"},
      // The printed documents' patterns.
      {",0.00", 1234.56, "1.234,56"},
      {",0.00", 5, "5,00"},
      {"###,###,##0.00", 1234.5, "1.234,50"},
      {"###,###,##0.00", 0.5, "0,50"},
      {"###,##0.00", 12.5, "12,50"},
      {"000000", 42, "000042"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.mask) + " " + std::to_string(c.value));
    EXPECT_EQ(c.want, FormatFloat(c.mask, c.value));
  }
}

TEST(RuntimeFormat, NumberAndCurrencyTextsOfTheRegionalSettings) {
  struct Case {
    double value;
    int decimals;
    const char* number;
    const char* currency;
  };
  const Case kCases[] = {
      {1234.56, 2, "1.234,56", "R$ 1.234,56"},
      {0, 2, "0,00", "R$ 0,00"},
      {0.125, 2, "0,13", "R$ 0,13"},
      {-1234.5, 2, "-1.234,50", "-R$ 1.234,50"},
      {1000, 0, "1.000", "R$ 1.000"},
      {999, 0, "999", "R$ 999"},
      {1234567, 0, "1.234.567", "R$ 1.234.567"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ(c.number, FormatNumber(c.value, c.decimals));
    EXPECT_EQ(c.currency, FormatCurrency(c.value, c.decimals));
  }
}

TEST(RuntimeFormat, CentsAndRoundingFollowTheSameRule) {
  struct Case {
    double value;
    int64_t cents;
  };
  const Case kCases[] = {{1.115, 112}, {2.675, 268}, {0.125, 13}, {-1.005, -101}, {0.285, 29},
                         {19.99, 1999}, {0, 0},      {1e-9, 0},   {123456789.12, 12345678912}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.cents, ToCents(c.value));
  }
  EXPECT_DOUBLE_EQ(1.12, RoundDecimal(1.115, 2));
  EXPECT_DOUBLE_EQ(-1.01, RoundDecimal(-1.005, 2));
  EXPECT_DOUBLE_EQ(1000, RoundDecimal(999.5, 0));
  EXPECT_EQ("1234,50", FloatToStrF2(1234.5, 2));
  EXPECT_EQ("3", FloatToStrF2(2.5, 0));
}

// Whole cents as a clerk reads an amount, from a number of 64 bits or a text of any length.
TEST(RuntimeFormat, CentsAsAmountGroupsThousandsWithTwoDecimals) {
  EXPECT_EQ("1.234,56", CentsAsAmount(int64_t{123456}));
  EXPECT_EQ("-0,50", CentsAsAmount(int64_t{-50}));
  EXPECT_EQ("0,00", CentsAsAmount(int64_t{0}));
  EXPECT_EQ("-92.233.720.368.547.758,08", CentsAsAmount(INT64_MIN));
  std::string out = "R$ ";
  AppendCentsAsAmount(out, 100000);
  EXPECT_EQ("R$ 1.000,00", out);

  EXPECT_EQ("9.999.999.999.999,99", CentsAsAmount("999999999999999"));
  EXPECT_EQ("1.000.000.000.012.865,75", CentsAsAmount("100000000001286575"));
  EXPECT_EQ("0,05", CentsAsAmount("5"));
  EXPECT_EQ("0,00", CentsAsAmount("000"));
  EXPECT_EQ("-1.234,50", CentsAsAmount("-123450"));
}

TEST(RuntimeFormat, FloatToStrGivesTheShortestTextOf15Digits) {
  struct Case {
    double value;
    const char* want;
  };
  const Case kCases[] = {
      {0, "0"},
      {1, "1"},
      {-1.5, "-1,5"},
      {0.1 + 0.2, "0,3"},
      {1234567.25, "1234567,25"},
      {1.0 / 3, "0,333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {0.0001, "0,0001"},
      {0.00001, "1E-5"},
      {-2.5e-7, "-2,5E-7"},
      {42, "42"},
      {-0.0, "0"},
      {-7, "-7"},
      {-999999999999999.0, "-999999999999999"},
      {-1e15, "-1E15"},
      {4503599627370496.5, "4,5035996273705E15"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.want, FloatToStr(c.value));
    std::string appended = "x/";  // the append form leaves what stands before
    AppendFloatToStr(appended, c.value);
    EXPECT_EQ(std::string("x/") + c.want, appended);
  }
  EXPECT_EQ("-9223372036854775808", IntToStr(INT64_MIN));
}

TEST(RuntimeFormat, StrToFloatReadsTheDecimalComma) {
  struct Case {
    const char* text;
    double want;
  };
  const Case kCases[] = {{"1,5", 1.5},   {" -2,25 ", -2.25}, {"+3", 3},     {",5", 0.5},
                         {"7,", 7},      {"1,5E3", 1500},    {"2e-2", 0.02}, {"0", 0},
                         // plain digits, read as a whole number up to 15 of them, and beyond
                         {" 000000000012345 ", 12345}, {"999999999999999", 999999999999999.0},
                         {"1234567890123456", 1234567890123456.0},
                         // 8 to 15 digits read as two words of eight, which overlap
                         {"12345678", 12345678}, {"00000009", 9}, {"123456789012345", 123456789012345.0},
                         {"123456789", 123456789}, {"1234567890", 1234567890}, {"99999999999999", 99999999999999.0},
                         {"7", 7}, {"1234567", 1234567},
                         {" 90817263 ", 90817263}, {"12345678,5", 12345678.5}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(c.want, StrToFloat(c.text));
  }
  for (const char* bad : {"abc", "", " ", "1.5", "1,5,0", "1 000", "1E", "-", ",", "1e999", "\t1", "12a", "1 2", "00000000000001x",
                          "1234567:", "/2345678", "1234567\xFA", "\xFA" "1234567", "12345678x",
                          "123456789012a45", "12345678901234:", "1234567x9"}) {
    SCOPED_TRACE(bad);
    double out = 0;
    EXPECT_FALSE(TryStrToFloat(bad, out));
  }
  try {
    StrToFloat("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ("'abc' is not a valid floating point value", e.what());
  }
}

TEST(RuntimeFormat, StrToIntReadsWholeNumbersOnly) {
  EXPECT_EQ(42, StrToInt(" 42 "));
  EXPECT_EQ(-7, StrToInt("-7"));
  EXPECT_EQ(255, StrToInt("$FF"));
  EXPECT_EQ(INT64_MIN, StrToInt("-9223372036854775808"));
  EXPECT_EQ(5, StrToIntDef("x", 5));
  for (const char* bad : {"abc", "", "1,0", "1.0", "9223372036854775808", "+", "12a"}) {
    SCOPED_TRACE(bad);
    int64_t out = 0;
    EXPECT_FALSE(TryStrToInt(bad, out));
  }
  try {
    StrToInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ("'abc' is not a valid integer value", e.what());
  }
}

}  // namespace
}  // namespace kb
