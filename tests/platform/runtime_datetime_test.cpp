// TDateTime: the day count, masks, the short date, two-digit years, the database form, the clock.
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/errors.h"

namespace kb {
namespace {

class RuntimeDateTime : public ::testing::Test {
 protected:
  void SetUp() override { Clock::SetFixed(EncodeDate(2025, 3, 14) + EncodeTime(9, 30, 0)); }
  void TearDown() override { Clock::Reset(); }
};

TEST_F(RuntimeDateTime, DaysCountFrom18991230) {
  EXPECT_EQ(0, EncodeDate(1899, 12, 30));
  EXPECT_EQ(2, EncodeDate(1900, 1, 1));
  EXPECT_EQ(45000, EncodeDate(2023, 3, 15));
  EXPECT_EQ(-1, EncodeDate(1899, 12, 29));
  const DateParts p = DecodeDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ((std::vector<int>{2024, 2, 29, 23, 59, 59, 999}),
            (std::vector<int>{p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}));
  // Half a millisecond short of midnight rounds into the next day.
  const DateParts q = DecodeDateTime(EncodeDate(2024, 12, 31) + (86400000 - 0.4) / 86400000.0);
  EXPECT_EQ((std::vector<int>{2025, 1, 1, 0}), (std::vector<int>{q.year, q.month, q.day, q.hour}));
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
}

TEST_F(RuntimeDateTime, MasksAreCaseInsensitiveAndNnIsMinutes) {
  const TDateTime t = EncodeDate(2024, 7, 5) + EncodeTime(8, 4, 3, 7);
  struct Case {
    const char* mask;
    const char* want;
  };
  const Case kCases[] = {
      {"DDMMYYYY", "05072024"},
      {"ddmmyy", "050724"},
      {"HHNNSS", "080403"},
      {"hh:nn:ss.zzz", "08:04:03.007"},
      {"d/m/yy h:n:s z", "5/7/24 8:4:3 7"},
      {"hh:mm", "08:04"},          // "mm" after an "h" is minutes
      {"hhmmss", "080403"},
      {"hh dd/mm", "08 05/07"},   // ... but not after another letter
      {"yyyy-mm-dd", "2024-07-05"},
      {"dd 'de' mmmm", "05 de julho"},
      {"ddd dddd mmm", "sex sexta-feira jul"},
      {"\"mm\"mm", "mm07"},
      {"h:nn am/pm", "8:04 am"},
      {"c", "05/07/2024 08:04:03"},
      {"tt", "08:04:03"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(c.want, FormatDateTime(c.mask, t));
  }
  EXPECT_EQ("12:00 PM", FormatDateTime("hh:nn AM/PM", EncodeTime(12, 0, 0)));
  EXPECT_EQ("05/07/2024", DateToStr(t));
  EXPECT_EQ("05/07/2024 08:04:03", DateTimeToStr(t));
  EXPECT_EQ("05/07/2024", DateTimeToStr(EncodeDate(2024, 7, 5)));
}

TEST_F(RuntimeDateTime, StrToDateReadsTheShortDateAndTwoDigitYears) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  // Clock year 2025: two-digit years fall in 1975..2074.
  const Case kCases[] = {
      {"14/03/2025", 2025, 3, 14}, {"1/2/2024", 2024, 2, 1}, {" 05/07/24 ", 2024, 7, 5},
      {"01/01/74", 2074, 1, 1},    {"01/01/75", 1975, 1, 1}, {"31/12/99", 1999, 12, 31},
      {"29/02/00", 2000, 2, 29},   {"10/11", 2025, 11, 10},  {"01/01/0001", 1, 1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), StrToDate(c.text));
  }
  for (const char* bad : {"", "x", "31/02/2024", "2024-01-01", "01/13/2024", "01/01/2024 10:00",
                          "01.01.2024", "1/1/12345"}) {
    SCOPED_TRACE(bad);
    TDateTime out = 0;
    EXPECT_FALSE(TryStrToDate(bad, out));
  }
  try {
    StrToDate("x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ("'x' is not a valid date", e.what());
  }
}

TEST_F(RuntimeDateTime, TwoDigitYearsFallInTheWindowAroundTheClocksYear) {
  struct Case {
    int clock_year, two_digits, year;
  };
  const Case kCases[] = {
      {2026, 76, 1976}, {2026, 99, 1999}, {2026, 0, 2000}, {2026, 75, 2075},
      {2026, 26, 2026}, {2027, 76, 2076}, {2027, 77, 1977}, {2050, 0, 2000},
      {2051, 0, 2100},  {2051, 1, 2001},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.clock_year) + ": " + std::to_string(c.two_digits));
    Clock::SetFixed(EncodeDate(c.clock_year, 12, 31) + EncodeTime(23, 59, 0));
    EXPECT_EQ(c.year, YearInCentury(c.two_digits));
    Clock::SetFixed(EncodeDate(c.clock_year, 1, 1));
    EXPECT_EQ(c.year, YearInCentury(c.two_digits));
  }
  // The short date reads its two-digit years by the same rule.
  Clock::SetFixed(EncodeDate(2026, 6, 1));
  EXPECT_EQ(EncodeDate(1976, 1, 1), StrToDate("01/01/76"));
  EXPECT_EQ(EncodeDate(2075, 12, 31), StrToDate("31/12/75"));
}

TEST_F(RuntimeDateTime, TheCenturyWindowMovesWithTheClock) {
  Clock::SetFixed(EncodeDate(2060, 1, 1));  // window 2010..2109
  EXPECT_EQ(EncodeDate(2109, 1, 1), StrToDate("01/01/09"));
  EXPECT_EQ(EncodeDate(2010, 1, 1), StrToDate("01/01/10"));
}

TEST_F(RuntimeDateTime, IsoFormForTheDatabase) {
  const TDateTime t = EncodeDate(2024, 7, 5) + EncodeTime(8, 4, 3);
  EXPECT_EQ("2024-07-05 08:04:03", DateTimeToIso(t));
  EXPECT_EQ("2024-07-05 00:00:00", DateTimeToIso(EncodeDate(2024, 7, 5)));
  struct Case {
    const char* text;
    TDateTime want;
  };
  const Case kCases[] = {
      {"2024-07-05 08:04:03", t},
      {"2024-07-05T08:04:03", t},
      {"2024-07-05", EncodeDate(2024, 7, 5)},
      {"2024-07-05 08:04:03.250", t + EncodeTime(0, 0, 0, 250)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    TDateTime out = 0;
    ASSERT_TRUE(TryIsoToDateTime(c.text, out));
    EXPECT_EQ(ToMilliseconds(c.want), ToMilliseconds(out));
  }
  for (const char* bad : {"", "2024-7-5", "2024-02-30", "2024-07-05 25:00:00", "2024-07-05 08:04",
                          "05/07/2024"}) {
    SCOPED_TRACE(bad);
    TDateTime out = 0;
    EXPECT_FALSE(TryIsoToDateTime(bad, out));
  }
}

TEST_F(RuntimeDateTime, ClockIsInjectable) {
  EXPECT_EQ(EncodeDate(2025, 3, 14), Clock::Today());
  EXPECT_EQ("09:30", FormatDateTime("hh:nn", Clock::Now()));
  Clock::SetSource([] { return EncodeDate(2000, 1, 1) + 0.75; });
  EXPECT_EQ("01/01/2000 18:00:00", DateTimeToStr(Clock::Now()));
  Clock::Reset();
  EXPECT_GT(Clock::Now(), EncodeDate(2020, 1, 1));
  // Three hours in days is compared exactly in milliseconds.
  EXPECT_EQ(10800000, ToMilliseconds(0.125));
}

}  // namespace
}  // namespace kb
