// Oracle's functions as SQLite functions, with the session's national settings (decimal comma,
// dates "DD/MM/YYYY"): conversions (TO_CHAR, TO_NUMBER, TO_DATE, CAST), texts (SUBSTR, INSTR,
// LPAD, TRIM, ...: an empty result is NULL), numbers (exact decimal arithmetic, ROUND, TRUNC,
// SUM, AVG), dates (arithmetic, TRUNC, ROUND, ADD_MONTHS, MONTHS_BETWEEN, EXTRACT), DECODE,
// SYSDATE from the library's clock, USER and UID. dialect_sql.cpp writes the calls; a value's
// Oracle type is its SQLite type, a date being the text "YYYY-MM-DD HH:MM:SS".
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/datetime.h"
#include "platform/db/sql_functions.h"
#include "platform/db/sqlite_impl.h"
#include "platform/text.h"

namespace kb::db {
namespace {

using sql::Date;
using sql::Decimal;

std::string_view TextOf(sqlite3_value* v) {
  const char* s = static_cast<const char*>(sqlite3_value_blob(v));  // the bytes, no NUL-ended copy
  return s ? std::string_view(s, sqlite3_value_bytes(v)) : std::string_view();
}

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool AnyNull(int n, sqlite3_value** a) {
  for (int i = 0; i < n; ++i)
    if (IsNull(a[i])) return true;
  return false;
}

void ResultText(sqlite3_context* ctx, std::string_view s) {
  if (s.empty()) sqlite3_result_null(ctx);  // an empty text is null, as in Oracle
  else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* ctx, const std::string& msg) {
  sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

const char kInvalidNumber[] = "ORA-01722: invalid number";

// A value that is a date: a text of the storage form.
bool DateArg(sqlite3_value* v, Date& out) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  const std::string_view t = TextOf(v);
  return (t.size() == 19 || t.size() == 10) && sql::ParseIso(t, out);
}

// A number past what the engine holds (sql::WideBytes).
bool WideArg(sqlite3_value* v, Decimal& out) {
  return sqlite3_value_type(v) == SQLITE_BLOB && sqlite3_value_bytes(v) == static_cast<int>(sql::kWideBytes) &&
         sql::FromWideBytes(TextOf(v), out);
}

// A value as a number: numbers as they are, texts converted with the decimal comma. False for
// a text that is not a number (null is no number either: callers test for it first).
bool NumberArg(sqlite3_value* v, Decimal& out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_BLOB:
      return WideArg(v, out);
    case SQLITE_INTEGER:
      out = sql::FromInt(sqlite3_value_int64(v));
      return true;
    case SQLITE_FLOAT: {
      const double x = sqlite3_value_double(v);
      if (!std::isfinite(x)) return false;
      out = sql::FromDouble(x);
      return true;
    }
    case SQLITE_TEXT:
      return sql::FromText(TextOf(v), out);
    default:
      return false;
  }
}

// A whole-number argument (positions, widths, places): Oracle cuts the decimals.
bool IntArg(sqlite3_value* v, int64_t& out) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return out = sqlite3_value_int64(v), true;
  Decimal d;
  if (!NumberArg(v, d)) return false;
  d = sql::Truncate(d, 0);
  if (!sql::ToInt64(d, out)) out = sql::Sign(d) < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  return true;
}

// A number as its result: a whole number as an integer, unless `real` (it was computed from a
// value that was not one, as the engine's own arithmetic keeps it) and a double holds it; a
// number no double holds (past 15 significant digits) as the layer's own blob.
void ResultDecimal(sqlite3_context* ctx, const Decimal& d, bool real = false) {
  int64_t i = 0;
  const bool fits = sql::FitsDouble(d);
  if ((!real || !fits) && sql::ToInt64(d, i)) return sqlite3_result_int64(ctx, i);
  if (fits) return sqlite3_result_double(ctx, sql::ToDouble(d));
  const std::string bytes = sql::WideBytes(d);
  sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool IsReal(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_FLOAT; }

bool ResultDate(sqlite3_context* ctx, const Date& d) {
  if (d.year < 1 || d.year > 9999) {
    ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    return false;
  }
  ResultText(ctx, sql::FormatIso(d));
  return true;
}

// A value as the text Oracle converts it to: numbers with the decimal comma, texts as they are.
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
    case SQLITE_BLOB: {
      Decimal d;
      if (WideArg(v, d)) return out = sql::DecimalToText(d), true;
      out = TextOf(v);
      return true;
    }
    default:
      out = TextOf(v);
      return true;
  }
}

// ---- values

void Nvl(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, IsNull(a[0]) ? a[1] : a[0]); }

void Nvl2(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, IsNull(a[0]) ? a[2] : a[1]); }

bool IsNumber(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  Decimal d;
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT || WideArg(v, d);
}

// DECODE: expr and each search value are compared in the type of the first search value (a
// number: as numbers; else as texts), NULL equal to NULL; the result takes the type of the
// first result (a NULL first result: text).
void Decode(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (n < 3) return ResultError(ctx, "ORA-00938: not enough arguments for function");
  const bool numeric = IsNumber(a[1]);
  Decimal expr_number;
  std::string expr_text;
  const bool expr_null = IsNull(a[0]);
  if (!expr_null) {
    if (numeric && !NumberArg(a[0], expr_number)) return ResultError(ctx, kInvalidNumber);
    if (!numeric) ArgText(a[0], expr_text);
  }
  int chosen = -1;
  int i = 1;
  for (; i + 1 < n; i += 2) {
    if (IsNull(a[i])) {
      if (expr_null) {
        chosen = i + 1;
        break;
      }
      continue;
    }
    if (expr_null) continue;
    if (numeric) {
      Decimal s;
      if (!NumberArg(a[i], s)) return ResultError(ctx, kInvalidNumber);
      const Decimal d = sql::Sub(expr_number, s);
      if (d.m == 0) {
        chosen = i + 1;
        break;
      }
    } else {
      std::string s;
      ArgText(a[i], s);
      if (s == expr_text) {
        chosen = i + 1;
        break;
      }
    }
  }
  if (chosen < 0) {
    if (i < n) chosen = i;  // the default
    else return sqlite3_result_null(ctx);
  }
  sqlite3_value* r = a[chosen];
  if (IsNull(r)) return sqlite3_result_null(ctx);
  if (IsNumber(a[2])) {
    Decimal d;
    if (!NumberArg(r, d)) return ResultError(ctx, kInvalidNumber);
    return ResultDecimal(ctx, d);
  }
  if (sqlite3_value_type(a[2]) == SQLITE_TEXT || IsNull(a[2])) {
    std::string s;
    ArgText(r, s);
    return ResultText(ctx, s);
  }
  sqlite3_result_value(ctx, r);
}

// CHAR values compared blank-padded, as the rewrite writes it: the shorter text taken as if
// padded with blanks to the longer one's length.
int PaddedCompare(std::string_view x, std::string_view y) {
  const size_t n = std::max(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    const auto cx = static_cast<unsigned char>(i < x.size() ? x[i] : ' ');
    const auto cy = static_cast<unsigned char>(i < y.size() ? y[i] : ' ');
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return 0;
}

// KB_CHAR_CMP(a, b): -1, 0 or 1 as a is less than, equal to or greater than b.
void CharCompare(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string x, y;
  if (!ArgText(a[0], x) || !ArgText(a[1], y)) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, PaddedCompare(x, y));
}

// x compared with v as `flag` says: P blank-padded, N as they are; -2 when either is NULL.
int FlaggedCompare(std::string_view x, sqlite3_value* v, char flag) {
  std::string y;
  if (!ArgText(v, y)) return -2;
  if (flag == 'P') return PaddedCompare(x, y);
  return x < y ? -1 : x == y ? 0 : 1;
}

// KB_CHAR_IN(x, flags, v1, v2, ...): x IN (v1, v2, ...), each vi compared as flags[i] says;
// NULL as IN gives it (x NULL, or no value equal and one NULL).
void CharIn(sqlite3_context* ctx, int n, sqlite3_value** a) {
  std::string x;
  if (n < 2 || !ArgText(a[0], x)) return sqlite3_result_null(ctx);
  const std::string_view flags = TextOf(a[1]);
  bool unknown = false;
  for (int i = 2; i < n; ++i) {
    const int c = FlaggedCompare(x, a[i], static_cast<size_t>(i - 2) < flags.size() ? flags[i - 2] : 'N');
    if (c == 0) return sqlite3_result_int(ctx, 1);
    unknown = unknown || c == -2;
  }
  if (unknown) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, 0);
}

// KB_CHAR_BETWEEN(x, low, high, flags): x BETWEEN low AND high, each bound compared as flags
// says; NULL as BETWEEN gives it.
void CharBetween(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string x;
  if (!ArgText(a[0], x)) return sqlite3_result_null(ctx);
  const std::string_view flags = TextOf(a[3]);
  const int low = FlaggedCompare(x, a[1], flags.size() > 0 ? flags[0] : 'N');
  const int high = FlaggedCompare(x, a[2], flags.size() > 1 ? flags[1] : 'N');
  if ((low != -2 && low < 0) || high > 0) return sqlite3_result_int(ctx, 0);
  if (low == -2 || high == -2) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, 1);
}

// KB_CHAR_KEY(x): x without its last blanks (an empty text stays one): two CHAR values are
// equal blank-padded exactly when their keys are equal.
void CharKey(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string x;
  if (!ArgText(a[0], x)) return sqlite3_result_null(ctx);
  size_t end = x.size();
  while (end > 0 && x[end - 1] == ' ') --end;
  sqlite3_result_text(ctx, x.data(), static_cast<int>(end), SQLITE_TRANSIENT);
}

// ---- conversions

void ToChar(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (IsNull(a[0]) || (n > 1 && IsNull(a[1]))) return sqlite3_result_null(ctx);
  const std::string mask = n > 1 ? std::string(TextOf(a[1])) : std::string();
  Date d;
  if (DateArg(a[0], d)) {
    std::string out, error;
    if (!sql::FormatOracleDate(d, mask.empty() ? "DD/MM/YYYY" : mask, out, error)) return ResultError(ctx, error);
    return ResultText(ctx, out);
  }
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT && n == 1) return ResultText(ctx, TextOf(a[0]));
  Decimal x;
  if (!NumberArg(a[0], x)) return ResultError(ctx, kInvalidNumber);
  if (n == 1) return ResultText(ctx, sql::DecimalToText(x));
  std::string out, error;
  if (!sql::FormatOracleNumber(x, mask, out, error)) return ResultError(ctx, error);
  ResultText(ctx, out);
}

void ToNumber(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (IsNull(a[0]) || (n > 1 && IsNull(a[1]))) return sqlite3_result_null(ctx);
  Decimal x;
  if (n > 1) {
    std::string text;
    ArgText(a[0], text);
    if (!sql::ParseOracleNumber(text, std::string(TextOf(a[1])), x)) return ResultError(ctx, kInvalidNumber);
    return ResultDecimal(ctx, x);
  }
  if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, a[0]);
  if (!NumberArg(a[0], x)) return ResultError(ctx, kInvalidNumber);
  ResultDecimal(ctx, x);
}

// TO_DATE(x [, mask]); the rewrite's TO_DATE(x, mask or NULL, 1) takes x as a text whatever
// its form (a literal, a text column). A date (a bound date, a date column) is first turned
// into its text with the session's format, as Oracle does.
void ToDate(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (IsNull(a[0]) || (n == 2 && IsNull(a[1]))) return sqlite3_result_null(ctx);
  const bool as_text = n == 3;
  const std::string mask = n > 1 && !IsNull(a[1]) ? std::string(TextOf(a[1])) : std::string();
  std::string text;
  Date d;
  if (!as_text && DateArg(a[0], d)) {
    std::string error;
    sql::FormatOracleDate(d, "DD/MM/YYYY", text, error);
  } else {
    ArgText(a[0], text);
  }
  std::string error;
  if (!sql::ParseOracleDate(text, mask, d, error)) return ResultError(ctx, error);
  ResultDate(ctx, d);
}

// TRUNC and ROUND of a number (to places, negative ones too) or of a date (to a format).
void TruncRound(sqlite3_context* ctx, int n, sqlite3_value** a, bool round) {
  if (IsNull(a[0]) || (n > 1 && IsNull(a[1]))) return sqlite3_result_null(ctx);
  Date d;
  if (DateArg(a[0], d)) {
    const std::string fmt = n > 1 ? std::string(TextOf(a[1])) : "DD";
    Date r;
    if (!(round ? sql::RoundDate(d, fmt, r) : sql::TruncateDate(d, fmt, r)))
      return ResultError(ctx, "ORA-01899: bad precision specifier: " + fmt);
    ResultDate(ctx, r);
    return;
  }
  if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && (n == 1 || (sqlite3_value_type(a[1]) == SQLITE_INTEGER &&
                                                                sqlite3_value_int64(a[1]) >= 0)))
    return sqlite3_result_value(ctx, a[0]);
  Decimal x;
  if (!NumberArg(a[0], x)) return ResultError(ctx, kInvalidNumber);
  int64_t places = 0;
  if (n > 1 && !IntArg(a[1], places)) return ResultError(ctx, kInvalidNumber);
  places = std::clamp<int64_t>(places, -200, 200);
  ResultDecimal(ctx, round ? sql::Round(x, static_cast<int>(places)) : sql::Truncate(x, static_cast<int>(places)));
}
void Trunc(sqlite3_context* ctx, int n, sqlite3_value** a) { TruncRound(ctx, n, a, false); }
void RoundFn(sqlite3_context* ctx, int n, sqlite3_value** a) { TruncRound(ctx, n, a, true); }

// CAST(x AS VARCHAR2(n) | CHAR(n)): a text longer than n is cut, a CHAR padded; a number or a
// date whose text does not fit is refused.
void CastText(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  const int64_t width = sqlite3_value_int64(a[1]);
  const bool pad = sqlite3_value_int64(a[2]) != 0;
  std::string text;
  Date d;
  const bool converted = IsNumber(a[0]) || DateArg(a[0], d);
  if (DateArg(a[0], d)) {
    std::string error;
    sql::FormatOracleDate(d, "DD/MM/YYYY", text, error);
  } else {
    ArgText(a[0], text);
  }
  const size_t length = Utf8Length(text);
  if (length > static_cast<size_t>(width)) {
    if (converted) return ResultError(ctx, "ORA-25137: Data value out of range");
    text = Utf8Left(text, static_cast<size_t>(width));
  } else if (pad) {
    text = PadRight(text, static_cast<size_t>(width));
  }
  ResultText(ctx, text);
}

// A number as NUMBER(p, s) holds it: rounded to s decimals (tens, hundreds, ... for a negative
// s), then refused (ORA-01438) when it is 10^(p - s) or more. A precision of 0 or less takes
// any size; a scale of -1000 (none given) keeps every decimal.
void RefuseWide(sqlite3_context* ctx, const Decimal& d, const char* where);

// `stored`: the value goes into a column, which keeps a whole number of 64 bits or a double.
void FitNumber(sqlite3_context* ctx, sqlite3_value** a, bool stored) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  Date d;
  if (DateArg(a[0], d)) return ResultError(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
  Decimal x;
  if (!NumberArg(a[0], x)) return ResultError(ctx, kInvalidNumber);
  const int64_t precision = sqlite3_value_int64(a[1]), given = sqlite3_value_int64(a[2]);
  const bool scaled = given != -1000;  // the rewrite's mark for a type without a scale
  const int64_t scale = scaled ? std::clamp<int64_t>(given, -200, 200) : 0;
  if (scaled) x = sql::Round(x, static_cast<int>(scale));
  if (precision > 0 && x.m != 0 && sql::Magnitude(x) > precision - scale)
    return ResultError(ctx, "ORA-01438: value larger than specified precision allowed for this column");
  int64_t whole = 0;
  if (stored && !sql::FitsDouble(x) && !sql::ToInt64(x, whole)) return RefuseWide(ctx, x, "guardado numa coluna");
  ResultDecimal(ctx, x, IsReal(a[0]) && scale > 0);
}

// The engine's columns keep a number in a double: one past 15 significant digits (a whole number
// of 64 bits aside) is refused where it would be stored or read, never kept rounded.
void RefuseWide(sqlite3_context* ctx, const Decimal& d, const char* where) {
  ResultError(ctx, std::string("forma não suportada: número com mais de 15 algarismos significativos ") + where + ": " +
                       sql::DecimalToText(d));
}

// CAST(x AS NUMBER(p, s) | INTEGER): rounded to the scale, refused past the precision.
void CastNumber(sqlite3_context* ctx, int, sqlite3_value** a) { FitNumber(ctx, a, false); }

// KB_FIT_NUMBER(x, p, s): a value stored in a column declared NUMBER(p, s) (p 0: NUMBER, any
// size), which the engine keeps as a whole number of 64 bits or a double.
void KbFitNumber(sqlite3_context* ctx, int, sqlite3_value** a) { FitNumber(ctx, a, true); }

// KB_NARROW(x, where): x where the engine's own comparison or storage takes it (ORDER BY,
// MIN, MAX, a column): refused when it is a number past 15 significant digits.
void KbNarrow(sqlite3_context* ctx, int, sqlite3_value** a) {
  Decimal d;
  if (WideArg(a[0], d)) return RefuseWide(ctx, d, std::string(TextOf(a[1])).c_str());
  sqlite3_result_value(ctx, a[0]);
}

// KB_CMP(x, y): -1, 0 or 1 as x is less than, equal to or greater than y, null when either is
// null: numbers by their exact values (those past 15 significant digits too), texts and dates
// byte by byte, a number before a text (as the engine orders them).
void KbCmp(sqlite3_context* ctx, int, sqlite3_value** a) {
  const int tx = sqlite3_value_type(a[0]), ty = sqlite3_value_type(a[1]);
  if (tx == SQLITE_NULL || ty == SQLITE_NULL) return sqlite3_result_null(ctx);
  // Two whole numbers, or two doubles, as the engine compares them: the common case.
  if (tx == ty && tx == SQLITE_INTEGER) {
    const int64_t i = sqlite3_value_int64(a[0]), j = sqlite3_value_int64(a[1]);
    return sqlite3_result_int64(ctx, i < j ? -1 : i > j ? 1 : 0);
  }
  if (tx == ty && tx == SQLITE_FLOAT) {
    const double d = sqlite3_value_double(a[0]), e = sqlite3_value_double(a[1]);
    return sqlite3_result_int64(ctx, d < e ? -1 : d > e ? 1 : 0);
  }
  Decimal x, y;
  const bool nx = IsNumber(a[0]) && NumberArg(a[0], x), ny = IsNumber(a[1]) && NumberArg(a[1], y);
  if (nx && ny) return sqlite3_result_int64(ctx, sql::Sign(sql::Sub(x, y)));
  if (nx != ny) return sqlite3_result_int64(ctx, nx ? -1 : 1);
  const std::string_view s = TextOf(a[0]), t = TextOf(a[1]);
  const int c = s.compare(t);
  sqlite3_result_int64(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

// KB_FIT_TEXT(x, size, kind, column): a value stored in a column declared VARCHAR2(size) or
// CHAR(size), its size in bytes or characters (the kinds of the rewrite's ColumnLimit: 1 bytes,
// 2 characters, 3 and 4 the same for a CHAR, which is blank-padded to its size). A longer value
// is refused with Oracle's ORA-12899, which names the column and both sizes.
void KbFitText(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  const int64_t size = sqlite3_value_int64(a[1]), kind = sqlite3_value_int64(a[2]);
  const bool chars = kind == 2 || kind == 4, pad = kind == 3 || kind == 4;
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
    const std::string_view text = TextOf(a[0]);
    // Most texts fit in bytes, which no character count can pass.
    if (static_cast<int64_t>(text.size()) <= size && !pad) return sqlite3_result_value(ctx, a[0]);
  }
  std::string text;
  ArgText(a[0], text);
  const int64_t length = chars ? static_cast<int64_t>(Utf8Length(text)) : static_cast<int64_t>(text.size());
  if (length > size)
    return ResultError(ctx, "ORA-12899: value too large for column " + std::string(TextOf(a[3])) + " (actual: " +
                                std::to_string(length) + ", maximum: " + std::to_string(size) + ")");
  if (pad && length < size) text.append(static_cast<size_t>(size - length), ' ');
  ResultText(ctx, text);
}

// ---- texts

void Pad(sqlite3_context* ctx, int n, sqlite3_value** a, bool left) {
  std::string s, fill = " ";
  if (AnyNull(n, a) || !ArgText(a[0], s)) return sqlite3_result_null(ctx);
  if (n > 2) ArgText(a[2], fill);
  int64_t width = 0;
  if (!IntArg(a[1], width)) return ResultError(ctx, kInvalidNumber);
  if (width < 1) return sqlite3_result_null(ctx);
  if (width > 32767) width = 32767;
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
  if (AnyNull(n, a) || !ArgText(a[0], s)) return sqlite3_result_null(ctx);
  // A text of ASCII only has one byte a character: cut it where it is.
  const bool ascii = IsAscii(s);
  std::u32string text = ascii ? std::u32string() : ToU32(s);
  const int64_t len = static_cast<int64_t>(ascii ? s.size() : text.size());
  int64_t start = 0;
  if (!IntArg(a[1], start)) return ResultError(ctx, kInvalidNumber);
  if (start == 0) start = 1;
  if (start < 0) start = len + start + 1;
  if (start < 1 || start > len) return sqlite3_result_null(ctx);
  int64_t count = len - start + 1;
  if (n > 2) {
    int64_t want = 0;
    if (!IntArg(a[2], want)) return ResultError(ctx, kInvalidNumber);
    count = std::min(count, want);
    if (count < 1) return sqlite3_result_null(ctx);
  }
  if (ascii) return ResultText(ctx, std::string_view(s).substr(start - 1, count));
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

bool IsAlnum(char32_t c) { return c >= 0x80 || std::isalnum(static_cast<int>(c)) != 0; }

// INITCAP: the first letter of each word in upper case, the others in lower case; a word ends
// at any character that is neither a letter nor a digit.
void Initcap(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s;
  if (!ArgText(a[0], s)) return sqlite3_result_null(ctx);
  std::string out;
  bool in_word = false;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char32_t c = NextChar(s, i);
    const std::string one = s.substr(start, i - start);
    if (IsAlnum(c)) {
      out += in_word ? AnsiLowerCase(one) : AnsiUpperCase(one);
      in_word = true;
    } else {
      out += one;
      in_word = false;
    }
  }
  ResultText(ctx, out);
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
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  std::string text, from, to;
  ArgText(a[0], text);
  if (!IsNull(a[1])) ArgText(a[1], from);
  if (argc > 2 && !IsNull(a[2])) ArgText(a[2], to);
  if (!from.empty()) text = ReplaceAll(std::move(text), from, to);
  ResultText(ctx, text);
}

// TRANSLATE: each character of `from` becomes the one in the same place of `to`, or goes when
// `to` is shorter.
void Translate(sqlite3_context* ctx, int n, sqlite3_value** a) {
  std::string s, f, t;
  if (AnyNull(n, a)) return sqlite3_result_null(ctx);
  ArgText(a[0], s), ArgText(a[1], f), ArgText(a[2], t);
  const std::u32string from = ToU32(f), to = ToU32(t);
  std::u32string out;
  for (char32_t c : ToU32(s)) {
    const size_t at = from.find(c);
    if (at == std::u32string::npos) out += c;
    else if (at < to.size()) out += to[at];
  }
  ResultText(ctx, FromU32(out));
}

// The trims: from the left, the right or both, every character of a set (TRIM: one character).
std::string TrimSet(const std::string& s, const std::string& set, bool left, bool right) {
  const std::u32string text = ToU32(s), chars = ToU32(set);
  size_t b = 0, e = text.size();
  if (left)
    while (b < e && chars.find(text[b]) != std::u32string::npos) ++b;
  if (right)
    while (e > b && chars.find(text[e - 1]) != std::u32string::npos) --e;
  return FromU32(text.substr(b, e - b));
}

void TrimFn(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s;
  if (!ArgText(a[0], s)) return sqlite3_result_null(ctx);
  ResultText(ctx, TrimSet(s, " ", true, true));
}

void SideTrim(sqlite3_context* ctx, int n, sqlite3_value** a, bool left) {
  std::string s, set = " ";
  if (AnyNull(n, a) || !ArgText(a[0], s)) return sqlite3_result_null(ctx);
  if (n > 1) ArgText(a[1], set);
  ResultText(ctx, TrimSet(s, set, left, !left));
}
void Ltrim(sqlite3_context* ctx, int n, sqlite3_value** a) { SideTrim(ctx, n, a, true); }
void Rtrim(sqlite3_context* ctx, int n, sqlite3_value** a) { SideTrim(ctx, n, a, false); }

// TRIM([LEADING | TRAILING | BOTH] c FROM x) as the rewrite writes it: KB_TRIM(x, c, 'L'|'T'|'B').
void KbTrim(sqlite3_context* ctx, int n, sqlite3_value** a) {
  std::string s, set, mode;
  if (AnyNull(n, a) || !ArgText(a[0], s)) return sqlite3_result_null(ctx);
  ArgText(a[1], set), ArgText(a[2], mode);
  if (Utf8Length(set) != 1) return ResultError(ctx, "ORA-30001: trim set should have only one character");
  ResultText(ctx, TrimSet(s, set, mode != "T", mode != "L"));
}

void Length(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s;
  if (!ArgText(a[0], s)) return sqlite3_result_null(ctx);
  if (s.empty()) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<int64_t>(Utf8Length(s)));
}

// INSTR(text, search [, position [, occurrence]]): the character position of the occurrence,
// searched backwards from the end for a negative position; 0 when there is none.
void Instr(sqlite3_context* ctx, int n, sqlite3_value** a) {
  std::string s, sub;
  if (AnyNull(n, a) || !ArgText(a[0], s) || !ArgText(a[1], sub)) return sqlite3_result_null(ctx);
  int64_t position = 1, occurrence = 1;
  if (n > 2 && !IntArg(a[2], position)) return ResultError(ctx, kInvalidNumber);
  if (n > 3 && !IntArg(a[3], occurrence)) return ResultError(ctx, kInvalidNumber);
  if (occurrence < 1)
    return ResultError(ctx, "ORA-01428: argument '" + std::to_string(occurrence) + "' is out of range");
  if (position == 0 || sub.empty()) return sqlite3_result_int64(ctx, 0);
  const std::u32string text = ToU32(s), find = ToU32(sub);
  const int64_t len = static_cast<int64_t>(text.size()), flen = static_cast<int64_t>(find.size());
  int64_t found = 0;
  if (position > 0) {
    for (int64_t i = position - 1; i + flen <= len; ++i)
      if (text.compare(static_cast<size_t>(i), static_cast<size_t>(flen), find) == 0 && ++found == occurrence)
        return sqlite3_result_int64(ctx, i + 1);
  } else {
    for (int64_t i = std::min(len + position, len - flen); i >= 0; --i)
      if (text.compare(static_cast<size_t>(i), static_cast<size_t>(flen), find) == 0 && ++found == occurrence)
        return sqlite3_result_int64(ctx, i + 1);
  }
  sqlite3_result_int64(ctx, 0);
}

// CHR(n): the character whose UTF-8 bytes, read as one number, are n (the database's character
// set); ASCII(c): that number of the first character.
void Chr(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  int64_t n = 0;
  if (!IntArg(a[0], n)) return ResultError(ctx, kInvalidNumber);
  std::string bytes;
  for (int64_t v = n; v > 0; v >>= 8) bytes.insert(bytes.begin(), static_cast<char>(v & 0xFF));
  size_t i = 0;
  const bool one = n > 0 && n <= 0xFFFFFFFF && !bytes.empty() && NextChar(bytes, i) != 0xFFFD && i == bytes.size() &&
                   FromU32(ToU32(bytes)) == bytes;
  if (!one) return ResultError(ctx, "forma não suportada: CHR(" + std::to_string(n) + ")");
  ResultText(ctx, bytes);
}

void Ascii(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s;
  if (!ArgText(a[0], s) || s.empty()) return sqlite3_result_null(ctx);
  size_t i = 0;
  NextChar(s, i);
  int64_t v = 0;
  for (size_t k = 0; k < i; ++k) v = v << 8 | static_cast<unsigned char>(s[k]);
  sqlite3_result_int64(ctx, v);
}

// ---- numbers

// The arithmetic of values whose types the rewrite did not know: a date (its storage form) takes
// and gives days, anything else is a number (a text with the decimal comma).
enum class Op { Add, Sub, Mul, Div };

bool DaysToSeconds(const Decimal& days, int64_t& seconds) {
  const Decimal s = sql::Round(sql::Mul(days, sql::FromInt(86400)), 0);
  return sql::ToInt64(s, seconds);
}

void DateAddDays(sqlite3_context* ctx, const Date& d, const Decimal& days, bool subtract) {
  int64_t s = 0;
  if (!DaysToSeconds(days, s)) return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
  const int64_t base = sql::ToSeconds(d);
  ResultDate(ctx, sql::FromSeconds(subtract ? base - s : base + s));
}

void DaysBetween(sqlite3_context* ctx, const Date& a, const Date& b) {
  Decimal q;
  sql::Div(sql::FromInt(sql::ToSeconds(a) - sql::ToSeconds(b)), sql::FromInt(86400), q);
  ResultDecimal(ctx, q);
}

void Arithmetic(sqlite3_context* ctx, sqlite3_value** a, Op op) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  // Whole numbers: the machine's arithmetic while it does not overflow (a quotient only when it
  // is whole: any other is the exact decimal quotient below).
  if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
    const int64_t x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
    int64_t r = 0;
    if (op == Op::Div) {
      if (y != 0 && y != -1 && x % y == 0) return sqlite3_result_int64(ctx, x / y);
    } else {
      const bool overflow = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                            : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                            : __builtin_mul_overflow(x, y, &r);
      if (!overflow) return sqlite3_result_int64(ctx, r);
    }
  }
  Date da, db;
  const bool is_date_a = DateArg(a[0], da), is_date_b = DateArg(a[1], db);
  if (is_date_a || is_date_b) {
    if (op == Op::Sub && is_date_a && is_date_b) return DaysBetween(ctx, da, db);
    if (op == Op::Add && is_date_a && is_date_b) return ResultError(ctx, "ORA-00975: date + date not allowed");
    if (op == Op::Mul || op == Op::Div || (op == Op::Sub && !is_date_a))
      return ResultError(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    Decimal days;
    if (!NumberArg(is_date_a ? a[1] : a[0], days)) return ResultError(ctx, kInvalidNumber);
    return DateAddDays(ctx, is_date_a ? da : db, days, op == Op::Sub);
  }
  Decimal x, y;
  if (!NumberArg(a[0], x) || !NumberArg(a[1], y)) return ResultError(ctx, kInvalidNumber);
  const bool real = IsReal(a[0]) || IsReal(a[1]);
  switch (op) {
    case Op::Add:
      return ResultDecimal(ctx, sql::Add(x, y), real);
    case Op::Sub:
      return ResultDecimal(ctx, sql::Sub(x, y), real);
    case Op::Mul:
      return ResultDecimal(ctx, sql::Mul(x, y), real);
    case Op::Div: {
      Decimal q;
      if (!sql::Div(x, y, q)) return ResultError(ctx, "ORA-01476: divisor is equal to zero");
      return ResultDecimal(ctx, q, real);
    }
  }
}
void KbAdd(sqlite3_context* ctx, int, sqlite3_value** a) { Arithmetic(ctx, a, Op::Add); }
void KbSub(sqlite3_context* ctx, int, sqlite3_value** a) { Arithmetic(ctx, a, Op::Sub); }
void KbMul(sqlite3_context* ctx, int, sqlite3_value** a) { Arithmetic(ctx, a, Op::Mul); }
void KbDiv(sqlite3_context* ctx, int, sqlite3_value** a) { Arithmetic(ctx, a, Op::Div); }

// The date arithmetic of values the rewrite knows: date ± days, date − date.
void DateAddSub(sqlite3_context* ctx, sqlite3_value** a, bool subtract) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  Date d;
  if (!DateArg(a[0], d)) return ResultError(ctx, "ORA-01858: a non-numeric character was found where a numeric was expected");
  Decimal days;
  if (!NumberArg(a[1], days)) return ResultError(ctx, kInvalidNumber);
  DateAddDays(ctx, d, days, subtract);
}
void KbDateAdd(sqlite3_context* ctx, int, sqlite3_value** a) { DateAddSub(ctx, a, false); }
void KbDateSub(sqlite3_context* ctx, int, sqlite3_value** a) { DateAddSub(ctx, a, true); }
void KbDateDiff(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  Date x, y;
  if (!DateArg(a[0], x) || !DateArg(a[1], y))
    return ResultError(ctx, "ORA-01858: a non-numeric character was found where a numeric was expected");
  DaysBetween(ctx, x, y);
}

// MOD(m, n): m − n × TRUNC(m / n), m when n is 0.
void Mod(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  Decimal m, n;
  if (!NumberArg(a[0], m) || !NumberArg(a[1], n)) return ResultError(ctx, kInvalidNumber);
  if (n.m == 0) return ResultDecimal(ctx, m);
  Decimal q;
  sql::Div(m, n, q);
  ResultDecimal(ctx, sql::Sub(m, sql::Mul(n, sql::Truncate(q, 0))));
}

void Unary(sqlite3_context* ctx, sqlite3_value** a, int which) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  Decimal x;
  if (!NumberArg(a[0], x)) return ResultError(ctx, kInvalidNumber);
  switch (which) {
    case 0:  // ABS
      x.m = x.m < 0 ? -x.m : x.m;
      return ResultDecimal(ctx, x);
    case 1:  // SIGN
      return sqlite3_result_int64(ctx, sql::Sign(x));
    case 2: {  // FLOOR
      Decimal t = sql::Truncate(x, 0);
      if (sql::Sign(x) < 0 && sql::Sub(x, t).m != 0) t = sql::Sub(t, sql::FromInt(1));
      return ResultDecimal(ctx, t);
    }
    default: {  // CEIL
      Decimal t = sql::Truncate(x, 0);
      if (sql::Sign(x) > 0 && sql::Sub(x, t).m != 0) t = sql::Add(t, sql::FromInt(1));
      return ResultDecimal(ctx, t);
    }
  }
}
void Abs(sqlite3_context* ctx, int, sqlite3_value** a) { Unary(ctx, a, 0); }
void SignFn(sqlite3_context* ctx, int, sqlite3_value** a) { Unary(ctx, a, 1); }
void Floor(sqlite3_context* ctx, int, sqlite3_value** a) { Unary(ctx, a, 2); }
void Ceil(sqlite3_context* ctx, int, sqlite3_value** a) { Unary(ctx, a, 3); }

// GREATEST and LEAST: in the type of the first value (numbers as numbers, else texts); null when
// any value is null.
void Extreme(sqlite3_context* ctx, int n, sqlite3_value** a, bool greatest) {
  if (AnyNull(n, a)) return sqlite3_result_null(ctx);
  if (IsNumber(a[0])) {
    Decimal best;
    for (int i = 0; i < n; ++i) {
      Decimal x;
      if (!NumberArg(a[i], x)) return ResultError(ctx, kInvalidNumber);
      const int c = sql::Sign(sql::Sub(x, best));
      if (i == 0 || (greatest ? c > 0 : c < 0)) best = x;
    }
    return ResultDecimal(ctx, best);
  }
  std::string best;
  for (int i = 0; i < n; ++i) {
    std::string s;
    ArgText(a[i], s);
    if (i == 0 || (greatest ? s > best : s < best)) best = s;
  }
  ResultText(ctx, best);
}
void Greatest(sqlite3_context* ctx, int n, sqlite3_value** a) { Extreme(ctx, n, a, true); }
void Least(sqlite3_context* ctx, int n, sqlite3_value** a) { Extreme(ctx, n, a, false); }

// ---- dates

void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) { ResultDate(ctx, sql::FromDateTime(Clock::Now())); }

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

const char kNotDate[] = "ORA-01858: a non-numeric character was found where a numeric was expected";

void AddMonths(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  Date d;
  if (!DateArg(a[0], d)) return ResultError(ctx, kNotDate);
  int64_t months = 0;
  if (!IntArg(a[1], months)) return ResultError(ctx, kInvalidNumber);
  ResultDate(ctx, sql::AddMonths(d, std::clamp<int64_t>(months, -200000, 200000)));
}

void LastDay(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  Date d;
  if (!DateArg(a[0], d)) return ResultError(ctx, kNotDate);
  Date first = d;
  first.day = 1;
  Date next = sql::AddMonths(first, 1);
  Date last = sql::FromSeconds(sql::ToSeconds(next) - 86400);
  last.hour = d.hour, last.minute = d.minute, last.second = d.second;
  ResultDate(ctx, last);
}

void MonthsBetween(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  Date x, y;
  if (!DateArg(a[0], x) || !DateArg(a[1], y)) return ResultError(ctx, kNotDate);
  const double v = sql::MonthsBetween(x, y);
  if (std::floor(v) == v && std::fabs(v) < 9e15) sqlite3_result_int64(ctx, static_cast<int64_t>(v));
  else sqlite3_result_double(ctx, v);
}

// EXTRACT(YEAR | MONTH | DAY FROM date) as the rewrite writes it: KB_EXTRACT('YEAR', date).
void Extract(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[1])) return sqlite3_result_null(ctx);
  Date d;
  if (!DateArg(a[1], d)) return ResultError(ctx, "ORA-30076: invalid extract field for extract source");
  const std::string_view field = TextOf(a[0]);
  sqlite3_result_int64(ctx, field == "YEAR" ? d.year : field == "MONTH" ? d.month : d.day);
}

// ---- aggregates: SUM and AVG of exact decimals (texts taken as numbers), also as windows

struct Sum {
  Decimal total;
  int64_t count = 0;
  bool real = false;  // a value was no integer
};
static_assert(std::is_trivially_copyable_v<Sum>);

// The engine's room for an aggregate is aligned for 8 bytes only, less than the 16 a Decimal
// wants: the sum is copied in and out of it.
class SumRoom {
 public:
  SumRoom(sqlite3_context* ctx, bool make) : raw_(sqlite3_aggregate_context(ctx, make ? sizeof(Sum) : 0)) {
    if (raw_) std::memcpy(static_cast<void*>(&sum_), raw_, sizeof sum_);  // zeros: an empty sum
  }
  ~SumRoom() {
    if (raw_) std::memcpy(raw_, static_cast<const void*>(&sum_), sizeof sum_);
  }
  explicit operator bool() const { return raw_ != nullptr; }
  Sum* operator->() { return &sum_; }

 private:
  void* raw_;
  Sum sum_;
};

void SumStep(sqlite3_context* ctx, int, sqlite3_value** a) {
  SumRoom s(ctx, true);
  if (!s || IsNull(a[0])) return;
  Decimal x;
  s->real = s->real || sqlite3_value_type(a[0]) != SQLITE_INTEGER;
  if (!NumberArg(a[0], x)) {
    Date d;
    return ResultError(ctx, DateArg(a[0], d) ? "ORA-00932: inconsistent datatypes: expected NUMBER got DATE" : kInvalidNumber);
  }
  s->total = sql::Add(s->total, x);
  ++s->count;
}

void SumInverse(sqlite3_context* ctx, int, sqlite3_value** a) {
  SumRoom s(ctx, true);
  if (!s || IsNull(a[0])) return;
  Decimal x;
  if (!NumberArg(a[0], x)) return;
  s->total = sql::Sub(s->total, x);
  --s->count;
}

void SumResult(sqlite3_context* ctx, bool average) {
  SumRoom s(ctx, false);
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  if (!average) return ResultDecimal(ctx, s->total, s->real);
  Decimal q;
  sql::Div(s->total, sql::FromInt(s->count), q);
  ResultDecimal(ctx, q, true);
}
void SumValue(sqlite3_context* ctx) { SumResult(ctx, false); }
void AvgValue(sqlite3_context* ctx) { SumResult(ctx, true); }

// KB_SINGLE_ROW(x): the value of a subquery of one value, x of its only row; NULL when it has
// none; a second row fails as Oracle fails it. The value is kept as the engine gave it.
struct SingleRow {
  sqlite3_value* value;
  bool seen;
};

void SingleRowStep(sqlite3_context* ctx, int, sqlite3_value** a) {
  auto* r = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
  if (!r) return sqlite3_result_error_nomem(ctx);
  if (r->seen) return ResultError(ctx, "ORA-01427: single-row subquery returns more than one row");
  r->seen = true;
  r->value = sqlite3_value_dup(a[0]);
  if (!r->value) sqlite3_result_error_nomem(ctx);
}

void SingleRowFinal(sqlite3_context* ctx) {
  auto* r = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
  if (!r || !r->value) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, r->value);
  sqlite3_value_free(r->value);
  r->value = nullptr;
}

struct Fn {
  const char* name;
  int args;  // -1: any number
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  bool deterministic;
};

const Fn kFunctions[] = {
    {"NVL", 2, Nvl, true},
    {"NVL2", 3, Nvl2, true},
    {"DECODE", -1, Decode, true},
    {"KB_CHAR_CMP", 2, CharCompare, true},
    {"KB_CHAR_IN", -1, CharIn, true},
    {"KB_CHAR_BETWEEN", 4, CharBetween, true},
    {"KB_CHAR_KEY", 1, CharKey, true},
    {"TO_CHAR", 1, ToChar, true},
    {"TO_CHAR", 2, ToChar, true},
    {"TO_NUMBER", 1, ToNumber, true},
    {"TO_NUMBER", 2, ToNumber, true},
    // A model that leaves out the year or the month takes today's, which a statement takes as
    // fixed while it runs (as Oracle does): constant for the engine too, so that a comparison
    // with a converted text is worked out once and keeps its index.
    {"TO_DATE", 1, ToDate, true},
    {"TO_DATE", 2, ToDate, true},
    {"TO_DATE", 3, ToDate, true},
    {"TRUNC", 1, Trunc, true},
    {"TRUNC", 2, Trunc, true},
    {"ROUND", 1, RoundFn, true},
    {"ROUND", 2, RoundFn, true},
    {"KB_CAST_TEXT", 3, CastText, true},
    {"KB_CAST_NUMBER", 3, CastNumber, true},
    {"KB_FIT_NUMBER", 3, KbFitNumber, true},
    {"KB_FIT_TEXT", 4, KbFitText, true},
    {"KB_NARROW", 2, KbNarrow, true},
    {"KB_CMP", 2, KbCmp, true},
    {"LPAD", 2, Lpad, true},
    {"LPAD", 3, Lpad, true},
    {"RPAD", 2, Rpad, true},
    {"RPAD", 3, Rpad, true},
    {"SUBSTR", 2, Substr, true},
    {"SUBSTR", 3, Substr, true},
    {"UPPER", 1, UpperFn, true},
    {"LOWER", 1, LowerFn, true},
    {"INITCAP", 1, Initcap, true},
    {"CONCAT", 2, Concat, true},
    {"REPLACE", 2, Replace, true},
    {"REPLACE", 3, Replace, true},
    {"TRANSLATE", 3, Translate, true},
    {"TRIM", 1, TrimFn, true},
    {"LTRIM", 1, Ltrim, true},
    {"LTRIM", 2, Ltrim, true},
    {"RTRIM", 1, Rtrim, true},
    {"RTRIM", 2, Rtrim, true},
    {"KB_TRIM", 3, KbTrim, true},
    {"LENGTH", 1, Length, true},
    {"INSTR", 2, Instr, true},
    {"INSTR", 3, Instr, true},
    {"INSTR", 4, Instr, true},
    {"CHR", 1, Chr, true},
    {"ASCII", 1, Ascii, true},
    {"MOD", 2, Mod, true},
    {"ABS", 1, Abs, true},
    {"SIGN", 1, SignFn, true},
    {"FLOOR", 1, Floor, true},
    {"CEIL", 1, Ceil, true},
    {"GREATEST", -1, Greatest, true},
    {"LEAST", -1, Least, true},
    {"KB_ADD", 2, KbAdd, true},
    {"KB_SUB", 2, KbSub, true},
    {"KB_MUL", 2, KbMul, true},
    {"KB_DIV", 2, KbDiv, true},
    {"KB_DATE_ADD", 2, KbDateAdd, true},
    {"KB_DATE_SUB", 2, KbDateSub, true},
    {"KB_DATE_DIFF", 2, KbDateDiff, true},
    {"ADD_MONTHS", 2, AddMonths, true},
    {"LAST_DAY", 1, LastDay, true},
    {"MONTHS_BETWEEN", 2, MonthsBetween, true},
    {"KB_EXTRACT", 2, Extract, true},
    {"SYSDATE", 0, Sysdate, false},
    {"KB_USER", 0, UserFn, false},
    {"KB_UID", 0, UidFn, false},
};

}  // namespace

void RegisterSqlFunctions(Connection::Impl& impl) {
  for (const Fn& f : kFunctions) {
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(impl.db, f.name, f.args, flags, &impl, f.fn, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      impl.Fail(std::string("registering ") + f.name);
  }
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  if (sqlite3_create_window_function(impl.db, "SUM", 1, flags, nullptr, SumStep, SumValue, SumValue, SumInverse,
                                     nullptr) != SQLITE_OK ||
      sqlite3_create_window_function(impl.db, "AVG", 1, flags, nullptr, SumStep, AvgValue, AvgValue, SumInverse,
                                     nullptr) != SQLITE_OK)
    impl.Fail("registering SUM and AVG");
  if (sqlite3_create_function_v2(impl.db, "KB_SINGLE_ROW", 1, flags, nullptr, nullptr, SingleRowStep, SingleRowFinal,
                                 nullptr) != SQLITE_OK)
    impl.Fail("registering KB_SINGLE_ROW");
}

namespace sql {

bool IsDeterministicFunction(std::string_view name) {
  const std::string upper = UpperCaseAscii(name);
  if (upper == "SUM" || upper == "AVG" || upper == "KB_SINGLE_ROW") return true;
  for (const Fn& f : kFunctions)
    if (f.deterministic && upper == f.name) return true;
  return false;
}

}  // namespace sql
}  // namespace kb::db
