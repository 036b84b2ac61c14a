// TDateTime as the ERP's platform keeps it: days since 1899-12-30 as a double, the time of
// day as the fraction. Masks, the short date format "dd/mm/yyyy" and the one injectable clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kb {

using TDateTime = double;

struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Raises EConvertError for an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeDateTime(const DateParts& parts);
DateParts DecodeDateTime(TDateTime value);  // rounds to whole milliseconds
bool IsValidDate(int year, int month, int day);

// Date-time masks of the ERP's platform: "dd" "d" "mm" "m" "yyyy" "yy" "hh" "h" "nn" (minutes) "ss"
// "zzz", literal text in quotes; any other character is copied. Letters are case-insensitive
// ("DDMMYYYY" and "HHNNSS" work). As on the ERP's platform, "m"/"mm" whose last letter before it
// was an "h" means minutes ("hh:mm"); the bank layouts use "nn" for minutes anyway.
// Also "ddd"/"dddd" (weekday), "mmm"/"mmmm" (month name), "c", "t", "tt", "am/pm", "a/p".
std::string FormatDateTime(const std::string& mask, TDateTime value);

// Short date format "dd/mm/yyyy" (set at start-up, never changed).
std::string DateToStr(TDateTime value);
// The same, appended to `out`.
void AppendDateStr(std::string& out, TDateTime value);
// "dd/mm/yyyy hh:nn:ss", time left out when it is midnight.
std::string DateTimeToStr(TDateTime value);
// The century of a two-digit year (0 to 99), the one rule for every two-digit year the system
// reads: the window of 100 years that starts 50 years before the current year of the clock. In
// 2026: 76 to 99 are 1976 to 1999, 00 to 75 are 2000 to 2075.
int YearInCentury(int two_digit_year);
// Parses d/m/y with the slash separator; a year of one or two digits is placed in its century
// by YearInCentury. Raises EConvertError("'x' is not a valid date").
TDateTime StrToDate(const std::string& text);
bool TryStrToDate(const std::string& text, TDateTime& out);

// Database storage form "YYYY-MM-DD HH:MM:SS" and back (also accepts "YYYY-MM-DD").
std::string DateTimeToIso(TDateTime value);
bool TryIsoToDateTime(std::string_view text, TDateTime& out);

// Days from 1970-01-01 of a civil date (proleptic Gregorian, any year), and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

// Compares two date-times in whole milliseconds.
int64_t ToMilliseconds(TDateTime value);

// The one clock of the library: every "now" and "today" comes from here; tests fix it.
class Clock {
 public:
  static TDateTime Now();
  static TDateTime Today();  // Now() without the time
  static void SetFixed(TDateTime value);
  static void SetSource(std::function<TDateTime()> source);
  static void Reset();  // back to the system clock
};

}  // namespace kb
