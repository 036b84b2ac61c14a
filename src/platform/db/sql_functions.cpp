// Oracle's functions as SQLite functions: NVL, DECODE, TO_CHAR, TO_NUMBER, TO_DATE, TRUNC,
// LPAD/RPAD (which cut), SUBSTR, UPPER/LOWER with accented letters, SYSDATE from the library's
// clock, USER and UID. The session's national settings are the ERP's: decimal comma, dates
// "DD/MM/YYYY".
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/datetime.h"
#include "platform/db/sql_functions.h"
#include "platform/db/sqlite_impl.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::db {
namespace {

std::string Upper(std::string_view s) { return UpperCaseAscii(s); }

std::string ValueText(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_TEXT) {  // the stored bytes, without a NUL-ended copy
    const char* s = static_cast<const char*>(sqlite3_value_blob(v));
    return s ? std::string(s, sqlite3_value_bytes(v)) : std::string();
  }
  return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
  if (s.empty()) sqlite3_result_null(ctx);  // an empty text is null, as in Oracle
  else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* ctx, const std::string& msg) {
  sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

// A number argument: numbers as they are, texts converted with the decimal comma.
bool NumberArg(sqlite3_value* v, double& out, bool& is_int, int64_t& i) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      i = sqlite3_value_int64(v);
      out = static_cast<double>(i);
      is_int = true;
      return true;
    case SQLITE_FLOAT:
      out = sqlite3_value_double(v);
      is_int = false;
      return true;
    case SQLITE_TEXT: {
      if (!sql::TextToNumber(ValueText(v), out)) return false;
      is_int = std::floor(out) == out && std::fabs(out) < 9e15;
      i = is_int ? static_cast<int64_t>(out) : 0;
      return true;
    }
    default:
      return false;
  }
}

bool DateArg(sqlite3_value* v, TDateTime& out) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  return TryIsoToDateTime(ValueText(v), out);
}

void ResultDate(sqlite3_context* ctx, TDateTime d) { ResultText(ctx, DateTimeToIso(d)); }

// ---- the functions

void Nvl(sqlite3_context* ctx, int, sqlite3_value** a) {
  sqlite3_result_value(ctx, sqlite3_value_type(a[0]) != SQLITE_NULL ? a[0] : a[1]);
}

void Nvl2(sqlite3_context* ctx, int, sqlite3_value** a) {
  sqlite3_result_value(ctx, sqlite3_value_type(a[0]) != SQLITE_NULL ? a[1] : a[2]);
}

// Oracle's DECODE compares with null equal to null, numbers as numbers.
bool DecodeEqual(sqlite3_value* x, sqlite3_value* y) {
  int tx = sqlite3_value_type(x), ty = sqlite3_value_type(y);
  if (tx == SQLITE_NULL || ty == SQLITE_NULL) return tx == ty;
  bool nx = tx == SQLITE_INTEGER || tx == SQLITE_FLOAT, ny = ty == SQLITE_INTEGER || ty == SQLITE_FLOAT;
  if (nx || ny) {
    double a, b;
    bool ia, ib;
    int64_t ja, jb;
    if (!NumberArg(x, a, ia, ja) || !NumberArg(y, b, ib, jb)) return false;
    return ia && ib ? ja == jb : a == b;
  }
  return ValueText(x) == ValueText(y);
}

void Decode(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (n < 3) return ResultError(ctx, "ORA-00938: not enough arguments for function DECODE");
  int i = 1;
  for (; i + 1 < n; i += 2)
    if (DecodeEqual(a[0], a[i])) return sqlite3_result_value(ctx, a[i + 1]);
  if (i < n) return sqlite3_result_value(ctx, a[i]);
  sqlite3_result_null(ctx);
}

void ToChar(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string mask = n > 1 && sqlite3_value_type(a[1]) != SQLITE_NULL ? ValueText(a[1]) : "";
  TDateTime d;
  if (DateArg(a[0], d)) return ResultText(ctx, sql::FormatOracleDate(d, mask.empty() ? "DD/MM/YYYY" : mask));
  double x;
  bool is_int;
  int64_t i;
  int type = sqlite3_value_type(a[0]);
  if (type == SQLITE_TEXT && mask.empty()) return ResultText(ctx, ValueText(a[0]));
  if (!NumberArg(a[0], x, is_int, i)) return ResultError(ctx, "ORA-01722: invalid number");
  if (mask.empty()) return ResultText(ctx, sql::NumberToText(x));
  std::string out;
  if (!sql::FormatOracleNumber(x, mask, out)) return ResultError(ctx, "ORA-01481: invalid number format model");
  ResultText(ctx, out);
}

void ToNumber(sqlite3_context* ctx, int, sqlite3_value** a) {
  int type = sqlite3_value_type(a[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(ctx, a[0]);
  double x;
  if (!sql::TextToNumber(ValueText(a[0]), x)) return ResultError(ctx, "ORA-01722: invalid number");
  if (std::floor(x) == x && std::fabs(x) < 9e15) sqlite3_result_int64(ctx, static_cast<int64_t>(x));
  else sqlite3_result_double(ctx, x);
}

void ToDate(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string text = ValueText(a[0]);
  std::string mask = n > 1 && sqlite3_value_type(a[1]) != SQLITE_NULL ? ValueText(a[1]) : "";
  TDateTime d;
  if (mask.empty() && TryIsoToDateTime(text, d)) return ResultDate(ctx, d);
  if (!sql::ParseOracleDate(text, mask.empty() ? "DD/MM/YYYY" : mask, d))
    return ResultError(ctx, "ORA-01858: a non-numeric character was found where a numeric was expected");
  ResultDate(ctx, d);
}

void Trunc(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  TDateTime d;
  if (DateArg(a[0], d)) {
    std::string fmt = n > 1 && sqlite3_value_type(a[1]) != SQLITE_NULL ? Upper(ValueText(a[1])) : "DD";
    DateParts p = DecodeDateTime(d);
    if (fmt == "MM" || fmt == "MONTH" || fmt == "MON") p.day = 1;
    else if (fmt == "YYYY" || fmt == "YEAR" || fmt == "YY" || fmt == "Y") p.day = 1, p.month = 1;
    else if (fmt != "DD" && fmt != "DDD" && fmt != "J") return ResultError(ctx, "ORA-01898: too many precision specifiers");
    return ResultDate(ctx, EncodeDate(p.year, p.month, p.day));
  }
  double x;
  bool is_int;
  int64_t i;
  if (!NumberArg(a[0], x, is_int, i)) return ResultError(ctx, "ORA-01722: invalid number");
  int places = n > 1 ? sqlite3_value_int(a[1]) : 0;
  if (is_int && places >= 0) return sqlite3_result_int64(ctx, i);
  double scale = std::pow(10.0, places);
  // Cut on the decimal value (15 significant digits), so 1.15 cut to 2 places stays 1.15.
  double shifted = std::stod(sql::Significant15(x * scale));
  double r = std::trunc(shifted) / scale;
  if (places <= 0 && std::fabs(r) < 9e15) return sqlite3_result_int64(ctx, static_cast<int64_t>(r));
  sqlite3_result_double(ctx, r);
}

// A value as the text Oracle converts it to (numbers with the decimal comma).
bool ArgText(sqlite3_value* v, std::string& out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return false;
    case SQLITE_INTEGER:
      out = std::to_string(sqlite3_value_int64(v));
      return true;
    case SQLITE_FLOAT:
      out = sql::NumberToText(sqlite3_value_double(v));
      return true;
    default:
      out = ValueText(v);
      return true;
  }
}

void Pad(sqlite3_context* ctx, int n, sqlite3_value** a, bool left) {
  std::string s, fill = " ";
  if (!ArgText(a[0], s) || sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (n > 2 && !ArgText(a[2], fill)) return sqlite3_result_null(ctx);
  int64_t width = sqlite3_value_int64(a[1]);
  if (width < 1) return sqlite3_result_null(ctx);
  std::u32string text = ToU32(s), pad = ToU32(fill);
  if (static_cast<int64_t>(text.size()) >= width) return ResultText(ctx, FromU32(text.substr(0, width)));
  std::u32string extra;
  while (static_cast<int64_t>(extra.size() + text.size()) < width) extra += pad[extra.size() % pad.size()];
  ResultText(ctx, FromU32(left ? extra + text : text + extra));
}
void Lpad(sqlite3_context* ctx, int n, sqlite3_value** a) { Pad(ctx, n, a, true); }
void Rpad(sqlite3_context* ctx, int n, sqlite3_value** a) { Pad(ctx, n, a, false); }

void Substr(sqlite3_context* ctx, int n, sqlite3_value** a) {
  std::string s;
  if (!ArgText(a[0], s) || sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // A text of ASCII only has one byte a character: cut it where it is.
  const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::u32string text = ascii ? std::u32string() : ToU32(s);
  int64_t len = static_cast<int64_t>(ascii ? s.size() : text.size());
  int64_t start = sqlite3_value_int64(a[1]);
  if (start == 0) start = 1;
  if (start < 0) start = len + start + 1;
  if (start < 1 || start > len) return sqlite3_result_null(ctx);
  int64_t count = len - start + 1;
  if (n > 2) {
    if (sqlite3_value_type(a[2]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    count = std::min(count, static_cast<int64_t>(sqlite3_value_int64(a[2])));
    if (count < 1) return sqlite3_result_null(ctx);
  }
  if (ascii) return ResultText(ctx, s.substr(start - 1, count));
  ResultText(ctx, FromU32(text.substr(start - 1, count)));
}

void UpperFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s;
  if (!ArgText(a[0], s)) return sqlite3_result_null(ctx);
  ResultText(ctx, AnsiUpperCase(s));
}

void LowerFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s;
  if (!ArgText(a[0], s)) return sqlite3_result_null(ctx);
  ResultText(ctx, AnsiLowerCase(s));
}

void Concat(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string x, y;
  ArgText(a[0], x);
  ArgText(a[1], y);
  ResultText(ctx, x + y);
}

// Oracle's REPLACE: a null (or empty) replacement removes the search text; a null search text
// leaves the text as it is.
void Replace(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string text, from, to;
  ArgText(a[0], text);
  if (sqlite3_value_type(a[1]) != SQLITE_NULL) ArgText(a[1], from);
  if (argc > 2 && sqlite3_value_type(a[2]) != SQLITE_NULL) ArgText(a[2], to);
  if (!from.empty()) text = ReplaceAll(std::move(text), from, to);
  if (text.empty()) return sqlite3_result_null(ctx);
  ResultText(ctx, text);
}

void Mod(sqlite3_context* ctx, int, sqlite3_value** a) {
  double x, y;
  bool ix, iy;
  int64_t jx, jy;
  if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  if (!NumberArg(a[0], x, ix, jx) || !NumberArg(a[1], y, iy, jy)) return ResultError(ctx, "ORA-01722: invalid number");
  if (ix && iy) return sqlite3_result_int64(ctx, jy == 0 ? jx : jx % jy);
  sqlite3_result_double(ctx, y == 0 ? x : x - y * std::trunc(x / y));
}

void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) { ResultDate(ctx, Clock::Now()); }

void UserFn(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* impl = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  ResultText(ctx, impl->self->user());
}

void UidFn(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* impl = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  uint32_t h = 2166136261u;  // a stable number per user name
  for (unsigned char c : impl->self->user()) h = (h ^ c) * 16777619u;
  sqlite3_result_int64(ctx, h % 100000);
}

void AddMonths(sqlite3_context* ctx, int, sqlite3_value** a) {
  TDateTime d;
  if (!DateArg(a[0], d) || sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  DateParts p = DecodeDateTime(d);
  int64_t months = p.year * 12LL + (p.month - 1) + sqlite3_value_int64(a[1]);
  int year = static_cast<int>(months / 12), month = static_cast<int>(months % 12) + 1;
  int last = 31;
  while (!IsValidDate(year, month, last)) --last;
  bool was_last = !IsValidDate(p.year, p.month, p.day + 1);
  p.year = year;
  p.month = month;
  p.day = was_last || p.day > last ? last : p.day;
  ResultDate(ctx, EncodeDateTime(p));
}

void LastDay(sqlite3_context* ctx, int, sqlite3_value** a) {
  TDateTime d;
  if (!DateArg(a[0], d)) return sqlite3_result_null(ctx);
  DateParts p = DecodeDateTime(d);
  p.day = 31;
  while (!IsValidDate(p.year, p.month, p.day)) --p.day;
  ResultDate(ctx, EncodeDateTime(p));
}

struct Fn {
  const char* name;
  int args;  // -1: any number
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  bool deterministic;
};

const Fn kFunctions[] = {
    {"NVL", 2, Nvl, true},         {"NVL2", 3, Nvl2, true},       {"DECODE", -1, Decode, true},
    {"TO_CHAR", 1, ToChar, true},  {"TO_CHAR", 2, ToChar, true},  {"TO_NUMBER", 1, ToNumber, true},
    {"TO_DATE", 1, ToDate, true},  {"TO_DATE", 2, ToDate, true},  {"TRUNC", 1, Trunc, true},
    {"TRUNC", 2, Trunc, true},     {"LPAD", 2, Lpad, true},       {"LPAD", 3, Lpad, true},
    {"RPAD", 2, Rpad, true},       {"RPAD", 3, Rpad, true},       {"SUBSTR", 2, Substr, true},
    {"SUBSTR", 3, Substr, true},   {"UPPER", 1, UpperFn, true},   {"LOWER", 1, LowerFn, true},
    {"CONCAT", 2, Concat, true},   {"MOD", 2, Mod, true},         {"SYSDATE", 0, Sysdate, false},
    {"KB_USER", 0, UserFn, false}, {"KB_UID", 0, UidFn, false},   {"ADD_MONTHS", 2, AddMonths, true},
    {"LAST_DAY", 1, LastDay, true},   {"REPLACE", 2, Replace, true}, {"REPLACE", 3, Replace, true},
};

}  // namespace

void RegisterSqlFunctions(Connection::Impl& impl) {
  for (const Fn& f : kFunctions) {
    int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(impl.db, f.name, f.args, flags, &impl, f.fn, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
      impl.Fail(std::string("registering ") + f.name);
  }
}

// ---------------------------------------------------------------------------------------------
// The conversions behind the functions; pure, so tests reach them directly.

namespace sql {

std::string Significant15(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return buf;
}

std::string NumberToText(double x) {
  if (std::floor(x) == x && std::fabs(x) < 1e15) return std::to_string(static_cast<int64_t>(x));
  std::string s = FloatToStr(x);
  // Oracle writes no zero before the decimal separator: 0,5 is ",5".
  if (s.rfind("0,", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0,", 0) == 0) s.erase(1, 1);
  return s;
}

bool TextToNumber(const std::string& text, double& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  return TryStrToFloat(t, out);
}

bool FormatOracleNumber(double x, const std::string& mask_in, std::string& out) {
  std::string mask = Upper(mask_in);
  bool fm = false;
  if (mask.rfind("FM", 0) == 0) fm = true, mask.erase(0, 2);
  // Integer and decimal digit positions; group separators kept where they stand.
  size_t dot = mask.find_first_of(".D");
  std::string int_mask = mask.substr(0, dot);
  std::string dec_mask = dot == std::string::npos ? "" : mask.substr(dot + 1);
  for (char c : int_mask)
    if (c != '9' && c != '0' && c != ',' && c != 'G') return false;
  for (char c : dec_mask)
    if (c != '9' && c != '0') return false;
  int decimals = static_cast<int>(dec_mask.size());
  double r = RoundDecimal(std::fabs(x), decimals);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  std::string digits = buf;
  std::string int_digits = digits.substr(0, digits.find('.'));
  std::string dec_digits = decimals ? digits.substr(digits.find('.') + 1) : "";
  if (int_digits == "0") int_digits.clear();
  size_t positions = 0, first_zero = std::string::npos;
  for (size_t i = 0; i < int_mask.size(); ++i) {
    if (int_mask[i] == '9' || int_mask[i] == '0') {
      if (int_mask[i] == '0' && first_zero == std::string::npos) first_zero = positions;
      ++positions;
    }
  }
  if (int_digits.size() > positions) {
    out = std::string(mask_in.size() + 1 - (fm ? 2 : 0), '#');
    return true;
  }
  // Digits shown: all from the first '0' position or the first significant digit on.
  size_t shown = std::max(int_digits.size(), first_zero == std::string::npos ? 0 : positions - first_zero);
  if (shown == 0 && decimals == 0) shown = 1;  // zero shows one "0"
  std::string padded = std::string(positions - int_digits.size(), '0') + int_digits;
  std::string body;
  size_t pos = 0;
  bool started = false;
  for (char c : int_mask) {
    if (c == '9' || c == '0') {
      bool show = pos >= positions - shown;
      if (show) started = true, body += padded[pos];
      else if (!fm) body += ' ';
      ++pos;
    } else if (started) {
      body += c == 'G' ? '.' : ',';
    } else if (!fm) {
      body += ' ';
    }
  }
  if (dot != std::string::npos) {
    if (fm) {
      // FM drops trailing zeros of '9' positions.
      size_t keep = dec_digits.size();
      while (keep > 0 && dec_mask[keep - 1] == '9' && dec_digits[keep - 1] == '0') --keep;
      dec_digits.resize(keep);
    }
    body += mask[dot] == 'D' ? ',' : '.';
    body += dec_digits;
  }
  bool negative = x < 0 && r != 0;
  if (fm) {
    out = (negative ? "-" : "") + body;
  } else {
    // The sign takes the place right before the first character shown.
    size_t first = body.find_first_not_of(' ');
    if (first == std::string::npos) first = body.size();
    out = body.substr(0, first) + (negative ? "-" : " ") + body.substr(first);
  }
  return true;
}

namespace {

const char* const kMonths[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                               "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

std::string FormatOracleDate(TDateTime d, const std::string& mask) {
  DateParts p = DecodeDateTime(d);
  std::string out;
  std::string up = Upper(mask);
  size_t i = 0;
  auto at = [&](const char* e) { return up.compare(i, std::strlen(e), e) == 0; };
  while (i < up.size()) {
    if (mask[i] == '"') {
      size_t e = mask.find('"', i + 1);
      if (e == std::string::npos) e = mask.size();
      out += mask.substr(i + 1, e - i - 1);
      i = e + 1;
    } else if (at("YYYY")) out += std::to_string(p.year), i += 4;
    else if (at("YY") || at("RR")) out += Two(p.year % 100), i += 2;
    else if (at("MM")) out += Two(p.month), i += 2;
    else if (at("MON")) out += kMonths[p.month - 1], i += 3;
    else if (at("DD")) out += Two(p.day), i += 2;
    else if (at("HH24")) out += Two(p.hour), i += 4;
    else if (at("HH12") || at("HH")) out += Two(p.hour % 12 == 0 ? 12 : p.hour % 12), i += at("HH12") ? 4 : 2;
    else if (at("MI")) out += Two(p.minute), i += 2;
    else if (at("SS")) out += Two(p.second), i += 2;
    else if (at("AM") || at("PM")) out += p.hour < 12 ? "AM" : "PM", i += 2;
    else out += mask[i++];
  }
  return out;
}

bool ParseOracleDate(const std::string& text, const std::string& mask, TDateTime& out) {
  DateParts p;
  p.year = 1;
  p.month = 1;
  p.day = 1;
  std::string up = Upper(mask);
  size_t i = 0, t = 0;
  bool pm = false, h12 = false;
  auto at = [&](const char* e) { return up.compare(i, std::strlen(e), e) == 0; };
  auto num = [&](size_t max_digits, int& v) {
    size_t start = t;
    v = 0;
    while (t < text.size() && t - start < max_digits && std::isdigit(static_cast<unsigned char>(text[t])))
      v = v * 10 + (text[t++] - '0');
    return t > start;
  };
  while (i < up.size()) {
    bool ok = true;
    if (at("YYYY")) ok = num(4, p.year), i += 4;
    else if (at("YY") || at("RR")) {
      ok = num(2, p.year);
      p.year += p.year < 50 ? 2000 : 1900;
      i += 2;
    } else if (at("MM")) ok = num(2, p.month), i += 2;
    else if (at("DD")) ok = num(2, p.day), i += 2;
    else if (at("HH24")) ok = num(2, p.hour), i += 4;
    else if (at("HH12") || at("HH")) ok = num(2, p.hour), h12 = true, i += at("HH12") ? 4 : 2;
    else if (at("MI")) ok = num(2, p.minute), i += 2;
    else if (at("SS")) ok = num(2, p.second), i += 2;
    else if (at("AM") || at("PM")) {
      pm = t + 1 < text.size() && std::toupper(static_cast<unsigned char>(text[t])) == 'P';
      t += 2;
      i += 2;
    } else {
      // A separator of the mask matches any one non-digit of the text.
      if (t < text.size() && !std::isdigit(static_cast<unsigned char>(text[t]))) ++t;
      ++i;
    }
    if (!ok) return false;
    if (t >= text.size()) break;  // Oracle accepts a text that ends early (time left out)
  }
  while (t < text.size() && text[t] == ' ') ++t;
  if (t != text.size()) return false;
  if (h12 && pm && p.hour < 12) p.hour += 12;
  if (!IsValidDate(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59) return false;
  out = EncodeDateTime(p);
  return true;
}

}  // namespace sql
}  // namespace kb::db
