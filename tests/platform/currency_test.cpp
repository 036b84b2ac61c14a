// Currency: four decimals exact, its text, and its rounding to cents.
#include "platform/currency.h"

#include <gtest/gtest.h>

#include "platform/amount_sum.h"
#include "platform/errors.h"

namespace kb {
namespace {

TEST(Currency, TextInAndOut) {
  struct Case {
    const char* in;
    int64_t raw;
    const char* out;
  };
  const Case kCases[] = {
      {"0", 0, "0"},
      {"1234,5678", 12345678, "1234,5678"},
      {"1.234,50", 12345000, "1234,5"},
      {"1.234.567,89", 12345678900, "1234567,89"},
      {" -3 ", -30000, "-3"},
      {"+0,0001", 1, "0,0001"},
      {",5", 5000, "0,5"},
      {"922337203685477,5807", INT64_MAX, "922337203685477,5807"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    const Currency v = Currency::FromText(c.in);
    EXPECT_EQ(c.raw, v.Raw());
    EXPECT_EQ(c.out, v.ToString());
  }
  EXPECT_EQ("-922337203685477,5808", Currency::FromRaw(INT64_MIN).ToString());
  for (const char* bad : {"", "-", "1.5", "1,", "1,23456", "12.34", "1.2345", ".123", "1,2a", "1e3",
                          "922337203685478", "1 000"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Currency::FromText(bad), EConvertError);
  }
}

TEST(Currency, CentsHalfToEven) {
  struct Case {
    int64_t raw;
    int64_t cents;
  };
  const Case kCases[] = {
      {1250, 12},   {1350, 14},   {1251, 13},   {1249, 12},   {50, 0}, {150, 2},
      {-1250, -12}, {-1350, -14}, {-1251, -13}, {10000, 100}, {0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(c.cents, Currency::FromRaw(c.raw).CentsHalfEven());
  }
}

TEST(Currency, FromDoubleAndSums) {
  EXPECT_EQ(11150, Currency::FromDouble(1.115).Raw());
  EXPECT_EQ(12346, Currency::FromDouble(1.23455).Raw());  // half away from zero at the fifth
  EXPECT_EQ(Currency::FromText("0,3"), Currency::FromText("0,1") + Currency::FromText("0,2"));
  EXPECT_LT(Currency::FromText("-1"), Currency());
  EXPECT_THROW(Currency::FromDouble(1e300), EConvertError);
}

// A bank file's total as the database gives it past 15 significant digits, kept to the cent
// and shown as a clerk reads an amount.
TEST(AmountSum, ExactTextInAndOut) {
  struct Case {
    const char* text;
    int64_t cents;
    const char* shown;
  };
  const Case kCases[] = {
      {"12419752978219,14", 1241975297821914, "12.419.752.978.219,14"},
      {"10000000016546,24", 1000000001654624, "10.000.000.016.546,24"},
      {"9999999999999999,99", 999999999999999999, "9.999.999.999.999.999,99"},
      {"0,5", 50, "0,50"},
      {",5", 50, "0,50"},
      {"-,005", -1, "-0,01"},  // half a cent away from zero
      {"3", 300, "3,00"},
      {"0,333333333333333333333333333333333333", 33, "0,33"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const AmountSum sum = AmountSum::FromText(c.text);
    EXPECT_EQ(c.cents, sum.Cents());
    EXPECT_EQ(c.shown, sum.Text());
  }
  AmountSum a;
  a += 9999999999999.99;
  a += 9999999999999.99;
  EXPECT_EQ(AmountSum::FromText("19999999999999,98"), a);
  for (const char* bad : {"", "-", "1.000,00", "1e5", "12,5x", "100000000000000000000"})
    EXPECT_THROW(AmountSum::FromText(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace kb
