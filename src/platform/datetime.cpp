// TDateTime arithmetic, date-time masks with Brazilian names, date parsing and the clock.
#include "platform/datetime.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <sys/time.h>

#include "platform/errors.h"

namespace kb {

// Days from 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

namespace {

constexpr int64_t kMsPerDay = 86400000;

// 1899-12-30, day 0 of TDateTime, counted from 1970-01-01.
const int64_t kDelta = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",
                                   "maio",    "junho",     "julho",    "agosto",
                                   "setembro", "outubro",  "novembro", "dezembro"};
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira",   "sábado"};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string Number(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

bool MatchesAt(const std::string& mask, size_t i, const char* word) {
  for (size_t k = 0; word[k]; ++k) {
    if (i + k >= mask.size() || Upper(mask[i + k]) != Upper(word[k])) return false;
  }
  return true;
}

// Whether an "am/pm", "a/p" or "ampm" follows in the mask: the hour is then on 12 hours.
bool HasAmPmAfter(const std::string& mask, size_t from) {
  for (size_t i = from; i < mask.size(); ++i) {
    if (MatchesAt(mask, i, "am/pm") || MatchesAt(mask, i, "a/p") || MatchesAt(mask, i, "ampm")) {
      return true;
    }
  }
  return false;
}

void Format(std::string& out, const std::string& mask, TDateTime value, int depth);

void FormatToken(std::string& out, const std::string& mask, size_t& i, char& last,
                 const DateParts& p, TDateTime value, int depth) {
  char token = Upper(mask[i]);
  if (token >= 'A' && token <= 'Z') {
    if (token == 'M' && last == 'H') token = 'N';
    last = token;
  }
  size_t count = 1;
  auto take_run = [&]() {
    while (i + count < mask.size() && Upper(mask[i + count]) == Upper(mask[i])) ++count;
  };
  const int weekday =
      static_cast<int>(((static_cast<int64_t>(std::floor(value)) + kDelta) % 7 + 11) % 7);
  switch (token) {
    case 'Y':
      take_run();
      out += count <= 2 ? Number(p.year % 100, 2) : Number(p.year, 4);
      break;
    case 'M':
      take_run();
      if (count <= 2) {
        out += Number(p.month, static_cast<int>(count));
      } else {
        out += count == 3 ? kShortMonths[p.month - 1] : kLongMonths[p.month - 1];
      }
      break;
    case 'N':
      take_run();
      out += Number(p.minute, count >= 2 ? 2 : 1);
      break;
    case 'D':
      take_run();
      if (count <= 2) {
        out += Number(p.day, static_cast<int>(count));
      } else if (count == 3) {
        out += kShortDays[weekday];
      } else if (count == 4) {
        out += kLongDays[weekday];
      } else if (depth < 2) {
        Format(out, count == 5 ? "dd/mm/yyyy" : "dddd, d' de 'mmmm' de 'yyyy", value, depth + 1);
      }
      break;
    case 'H': {
      take_run();
      int hour = p.hour;
      if (HasAmPmAfter(mask, i + count)) {
        hour %= 12;
        if (hour == 0) hour = 12;
      }
      out += Number(hour, count >= 2 ? 2 : 1);
      break;
    }
    case 'S':
      take_run();
      out += Number(p.second, count >= 2 ? 2 : 1);
      break;
    case 'Z':
      take_run();
      out += Number(p.millisecond, count >= 3 ? 3 : 1);
      break;
    case 'T':
      take_run();
      if (depth < 2) Format(out, count == 1 ? "hh:nn" : "hh:nn:ss", value, depth + 1);
      break;
    case 'C':
      if (depth < 2) {
        Format(out, "dd/mm/yyyy", value, depth + 1);
        if (p.hour || p.minute || p.second || p.millisecond) {
          out += ' ';
          Format(out, "hh:nn:ss", value, depth + 1);
        }
      }
      break;
    case 'A':
      if (MatchesAt(mask, i, "am/pm")) {
        out += p.hour < 12 ? mask.substr(i, 2) : mask.substr(i + 3, 2);
        count = 5;
      } else if (MatchesAt(mask, i, "a/p")) {
        out += p.hour < 12 ? mask.substr(i, 1) : mask.substr(i + 2, 1);
        count = 3;
      } else if (MatchesAt(mask, i, "ampm")) {
        out += p.hour < 12 ? "AM" : "PM";
        count = 4;
      } else {
        out += mask[i];
      }
      break;
    case '"':
    case '\'': {
      const size_t close = mask.find(mask[i], i + 1);
      const size_t end = close == std::string::npos ? mask.size() : close;
      out += mask.substr(i + 1, end - i - 1);
      count = end - i + (close == std::string::npos ? 0 : 1);
      break;
    }
    default:
      out += mask[i];
  }
  i += count;
}

void Format(std::string& out, const std::string& mask, TDateTime value, int depth) {
  const DateParts parts = DecodeDateTime(value);
  char last = 0;
  for (size_t i = 0; i < mask.size();) FormatToken(out, mask, i, last, parts, value, depth);
}

// Reads blanks, then a number of 1 to 4 digits; gives the number of digits read (0: none).
int ScanNumber(const std::string& text, size_t& i, int& value) {
  while (i < text.size() && text[i] == ' ') ++i;
  int digits = 0;
  value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 5) {
    value = value * 10 + (text[i] - '0');
    ++i, ++digits;
  }
  return digits > 4 ? 0 : digits;
}

bool ScanChar(const std::string& text, size_t& i, char c) {
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == c) {
    ++i;
    return true;
  }
  return false;
}

int CurrentYear() { return DecodeDateTime(Clock::Now()).year; }

std::function<TDateTime()>& ClockSource() {
  static std::function<TDateTime()> source;
  return source;
}

TDateTime SystemNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const time_t seconds = tv.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  DateParts p;
  p.year = local.tm_year + 1900;
  p.month = local.tm_mon + 1;
  p.day = local.tm_mday;
  p.hour = local.tm_hour;
  p.minute = local.tm_min;
  p.second = local.tm_sec >= 60 ? 59 : local.tm_sec;
  p.millisecond = static_cast<int>(tv.tv_usec / 1000);
  return EncodeDateTime(p);
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
  return static_cast<double>(DaysFromCivil(year, month, day) - kDelta);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    throw EConvertError("Invalid argument to time encode");
  }
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) /
         static_cast<double>(kMsPerDay);
}

TDateTime EncodeDateTime(const DateParts& parts) {
  const TDateTime date = EncodeDate(parts.year, parts.month, parts.day);
  const TDateTime time = EncodeTime(parts.hour, parts.minute, parts.second, parts.millisecond);
  // Before 1899-12-30 the time of day counts away from zero, as the ERP's platform keeps it.
  return date < 0 ? date - time : date + time;
}

DateParts DecodeDateTime(TDateTime value) {
  // Files and reports write the same few dates again and again: the last ones are kept.
  struct Decoded {
    TDateTime value = std::numeric_limits<double>::quiet_NaN();
    DateParts parts;
  };
  thread_local Decoded last[4];
  thread_local unsigned next = 0;
  for (const Decoded& d : last)
    if (d.value == value && !std::signbit(value)) return d.parts;
  DateParts p;
  if (value >= 0 && value < 3e6 && static_cast<double>(static_cast<int64_t>(value)) == value) {
    // A whole day (the dates of titles and files): no time of day to take apart.
    CivilFromDays(static_cast<int64_t>(value) + kDelta, p.year, p.month, p.day);
    last[next++ % 4] = {value, p};
    return p;
  }
  if (!std::isfinite(value)) return p;
  double whole = std::trunc(value);
  int64_t ms = std::llround(std::fabs(value - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    whole += value < 0 ? -1 : 1;
  }
  CivilFromDays(static_cast<int64_t>(whole) + kDelta, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  last[next++ % 4] = {value, p};
  return p;
}

std::string FormatDateTime(const std::string& mask, TDateTime value) {
  std::string out;
  Format(out, mask, value, 0);
  return out;
}

void AppendDateStr(std::string& out, TDateTime value) {
  // The short date format written straight from the date's parts (reports write many).
  const DateParts p = DecodeDateTime(value);
  if (p.year < 0 || p.year > 9999) {
    out += FormatDateTime("dd/mm/yyyy", value);
    return;
  }
  char texto[] = "00/00/0000";
  texto[0] = static_cast<char>('0' + p.day / 10);
  texto[1] = static_cast<char>('0' + p.day % 10);
  texto[3] = static_cast<char>('0' + p.month / 10);
  texto[4] = static_cast<char>('0' + p.month % 10);
  for (int i = 9, ano = p.year; i >= 6; --i, ano /= 10)
    texto[i] = static_cast<char>('0' + ano % 10);
  out.append(texto, 10);
}

std::string DateToStr(TDateTime value) {
  std::string texto;
  AppendDateStr(texto, value);
  return texto;
}

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

bool TryStrToDate(const std::string& text, TDateTime& out) {
  size_t i = 0;
  int day = 0, month = 0, year = 0;
  if (ScanNumber(text, i, day) == 0 || !ScanChar(text, i, '/')) return false;
  if (ScanNumber(text, i, month) == 0) return false;
  int year_digits = 0;
  if (ScanChar(text, i, '/')) {
    year_digits = ScanNumber(text, i, year);
    if (year_digits == 0) return false;
  } else {
    year = CurrentYear();
    year_digits = 4;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  if (year_digits <= 2) year = YearInCentury(year);
  if (!IsValidDate(year, month, day)) return false;
  out = EncodeDate(year, month, day);
  return true;
}

int YearInCentury(int two_digit_year) {
  constexpr int kCenturyWindow = 50;  // years before the current year the window starts
  const int base = CurrentYear() - kCenturyWindow;
  int year = base / 100 * 100 + two_digit_year;
  if (year < base) year += 100;
  return year;
}

TDateTime StrToDate(const std::string& text) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value)) throw EConvertError("'" + text + "' is not a valid date");
  return value;
}

std::string DateTimeToIso(TDateTime value) {
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

bool TryIsoToDateTime(std::string_view text, TDateTime& out) {
  // YYYY-MM-DD, then optionally " HH:MM:SS" (or "T"), then optionally ".fff".
  auto digits = [&](size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t k = at; k < at + count; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      value = value * 10 + (text[k] - '0');
    }
    return true;
  };
  DateParts p;
  if (!digits(0, 4, p.year) || text.size() < 10 || text[4] != '-' || !digits(5, 2, p.month) ||
      text[7] != '-' || !digits(8, 2, p.day)) {
    return false;
  }
  size_t end = 10;
  if (text.size() > 10) {
    if ((text[10] != ' ' && text[10] != 'T') || !digits(11, 2, p.hour) || text.size() < 19 ||
        text[13] != ':' || !digits(14, 2, p.minute) || text[16] != ':' ||
        !digits(17, 2, p.second)) {
      return false;
    }
    end = 19;
    if (text.size() > 19 && text[19] == '.') {
      size_t k = 20;
      int scale = 100;
      while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
        p.millisecond += (text[k] - '0') * scale;
        scale /= 10;
        ++k;
      }
      if (k == 20) return false;
      end = k;
    }
  }
  if (end != text.size()) return false;
  if (!IsValidDate(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59) {
    return false;
  }
  out = EncodeDateTime(p);
  return true;
}

int64_t ToMilliseconds(TDateTime value) { return std::llround(value * kMsPerDay); }

TDateTime Clock::Now() {
  const auto& source = ClockSource();
  return source ? source() : SystemNow();
}

TDateTime Clock::Today() { return std::floor(Now()); }

void Clock::SetFixed(TDateTime value) {
  ClockSource() = [value] { return value; };
}

void Clock::SetSource(std::function<TDateTime()> source) { ClockSource() = std::move(source); }

void Clock::Reset() { ClockSource() = nullptr; }

}  // namespace kb
