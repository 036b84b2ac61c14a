// The rewrite of the system's SELECT, INSERT, UPDATE and DELETE statements for SQLite. Each is
// parsed into expressions that carry their Oracle data type (from literals, functions and the
// declared types of the columns the schema gives) and written again so that SQLite gives what
// Oracle gives under the session's settings (decimal comma, dates "DD/MM/YYYY", binary sort):
// - `||` ignores NULL, and '' is NULL in every result;
// - ORDER BY (also inside OVER) puts NULLs last ascending and first descending;
// - a text compared with a number is compared as a number, a text with a date as a date, two
//   CHAR texts (literals, CAST AS CHAR, ...) blank-padded; a parameter compared with (or stored
//   in) a column is taken as Oracle would take it (dialect::ParamConversion);
// - DECODE, NVL, NVL2, GREATEST and LEAST convert their values as Oracle does; DECODE and NVL2
//   evaluate only what they return (as CASE);
// - arithmetic is exact decimal arithmetic on numbers, date arithmetic on dates;
// - ROWNUM counts the rows before ORDER BY and aggregates;
// - what it does not take is refused: "função não suportada: ...", "forma não suportada: ...",
//   or Oracle's own error where Oracle refuses the statement.
// Every decision is made here, once per statement text; the rows pay only for the functions the
// result needs (a comparison of two numbers stays the engine's own, with its indexes).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/datetime.h"
#include "platform/db/dialect_rewrite.h"
#include "platform/db/names.h"
#include "platform/db/sql_functions.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace kb::db::dialect {

void FailStatement(const std::string& what, std::string_view sql) {
  throw EDatabaseError(what + " na instrução: " + std::string(sql.substr(0, 200)));
}

namespace {

// Oracle's data types as the rewrite tells them apart; Integer is a number known to be whole
// (a NUMBER(p) or INTEGER column, a whole literal, a count), Cond the value of a condition.
enum class Ty : uint8_t { Unknown, Null, Text, Number, Integer, Date, Cond };
bool Numeric(Ty t) { return t == Ty::Number || t == Ty::Integer; }

// How tightly the text of an expression holds together: an operand of a tighter operator is
// put in parentheses.
enum Prec : int { kOr = 1, kAnd, kNot, kCmp, kAdd, kMul, kUnary, kAtom };

struct OutCol;

// An expression rewritten: its SQLite text and what the rewrite knows of it.
struct Ex {
  std::string sql;
  Ty ty = Ty::Unknown;
  int prec = kAtom;
  bool not_null = false;
  // A text of Oracle's CHAR type (a text literal, CAST AS CHAR, USER, || of such texts, ...):
  // two of them compare blank-padded.
  bool fixed = false;
  enum class Lit : uint8_t { None, Text, Number, Null } lit = Lit::None;
  std::string value;   // a text literal's characters, a number literal's text
  int param = -1;      // a parameter (its occurrence)
  bool rownum = false;  // ROWNUM of a select list
  std::string column;   // a plain column: its name (a select item of its name)
  // A chain of || as its parts join (before NULLIF), and whether one part is never empty.
  bool is_concat = false;
  bool never_empty = false;
  std::string concat;
  // May hold a number past 15 significant digits (sql::WideBytes), which the engine's own
  // comparisons, sorts and columns do not take: a number the layer's functions computed (a
  // column, a parameter or a literal of at most 15 digits never is one).
  bool wide = false;
  const OutCol* origin = nullptr;  // the column of a source a plain column reads
};

// A column a source gives: its name and type.
struct OutCol {
  std::string name;
  Ty ty = Ty::Unknown;
  bool not_null = false;
  bool wide = false;   // as Ex::wide
  bool fixed = false;  // as Ex::fixed: a CHAR column, or a query's column of a CHAR value
};

// Whether a column's declared type is Oracle's CHAR (blank-padded), not a VARCHAR2.
bool IsCharDecl(const std::string& decl_in) {
  const std::string decl = UpperCaseAscii(Trim(decl_in));
  for (const char* type : {"CHAR", "NCHAR", "CHARACTER"})
    if (decl.rfind(type, 0) == 0) {
      const size_t n = std::strlen(type);
      if (decl.size() == n || decl[n] == '(' || decl[n] == ' ') return true;
    }
  return false;
}

Ty TypeOfDecl(const std::string& decl_in) {
  const std::string decl = UpperCaseAscii(decl_in);
  if (decl.empty()) return Ty::Unknown;
  if (decl.find("INT") != std::string::npos) return Ty::Integer;
  if (decl.find("CHAR") != std::string::npos || decl.find("CLOB") != std::string::npos ||
      decl.find("TEXT") != std::string::npos)
    return Ty::Text;
  if (decl.find("DATE") != std::string::npos || decl.find("TIME") != std::string::npos) return Ty::Date;
  if (decl.find("BLOB") != std::string::npos || decl.find("RAW") != std::string::npos) return Ty::Unknown;
  // NUMBER(p) and NUMBER(p, 0) hold whole numbers.
  const size_t open = decl.find('(');
  if (open != std::string::npos && (decl.rfind("NUMBER", 0) == 0 || decl.rfind("NUMERIC", 0) == 0 ||
                                    decl.rfind("DECIMAL", 0) == 0)) {
    const size_t comma = decl.find(',', open);
    if (comma == std::string::npos) return Ty::Integer;
    return std::atoi(decl.c_str() + comma + 1) == 0 ? Ty::Integer : Ty::Number;
  }
  return Ty::Number;
}

// What a column's declared type lets it hold: a text of so many bytes or characters (a CHAR
// blank-padded to them), a number of so many digits rounded to so many decimals; nothing for a
// type that declares no size (TEXT, NUMBER, INTEGER, DATE, ...).
struct ColumnLimit {
  // The kinds are also KB_FIT_TEXT's argument.
  enum : int { kNone = 0, kBytes = 1, kChars = 2, kCharBytes = 3, kCharChars = 4, kNumber = 5 };
  int kind = kNone;
  int size = 0;   // bytes or characters; the precision of a number
  int scale = 0;  // a number's
};

ColumnLimit LimitOfDecl(const std::string& decl_in) {
  const std::string decl = UpperCaseAscii(decl_in);
  const size_t open = decl.find('(');
  if (open == std::string::npos) return {};
  const std::string type = Trim(decl.substr(0, open));
  const size_t close = decl.find(')', open);
  if (close == std::string::npos) return {};
  const std::string inside = decl.substr(open + 1, close - open - 1);
  ColumnLimit limit;
  if (type == "VARCHAR2" || type == "VARCHAR" || type == "CHAR" || type == "NVARCHAR2" || type == "NCHAR") {
    const bool national = type[0] == 'N';
    // A size in BYTE or CHAR as declared; else bytes, the database's default semantics (a
    // national type counts characters).
    const bool chars = national || inside.find("CHAR") != std::string::npos;
    const bool fixed = type == "CHAR" || type == "NCHAR";
    limit.kind = fixed ? (chars ? ColumnLimit::kCharChars : ColumnLimit::kCharBytes)
                       : (chars ? ColumnLimit::kChars : ColumnLimit::kBytes);
    limit.size = std::atoi(inside.c_str());
    if (limit.size <= 0) return {};
    return limit;
  }
  if (type == "NUMBER" || type == "NUMERIC" || type == "DECIMAL") {
    const size_t comma = inside.find(',');
    const std::string p = Trim(inside.substr(0, comma));
    limit.kind = ColumnLimit::kNumber;
    limit.size = p == "*" ? 38 : std::atoi(p.c_str());
    limit.scale = comma == std::string::npos ? 0 : std::atoi(inside.c_str() + comma + 1);
    if (limit.size < 1 || limit.size > 38) return {};
    return limit;
  }
  return {};
}

bool IsWordTok(const Token& t, std::string_view upper_word) {
  return t.kind == TokenKind::Word && SameName(t.text, upper_word);
}

// Words that end an expression or a list and are never an alias.
constexpr std::string_view kReserved[] = {
    "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT", "AND",
    "OR", "NOT", "IS", "IN", "LIKE", "BETWEEN", "AS", "ON", "JOIN", "LEFT", "RIGHT", "INNER",
    "OUTER", "FULL", "CROSS", "NATURAL", "USING", "THEN", "WHEN", "ELSE", "END", "ASC", "DESC",
    "NULLS", "SET", "VALUES", "INTO", "CONNECT", "START", "FOR", "OVER", "PARTITION", "ESCAPE",
    "SELECT", "BY", "RETURNING", "CASE", "DISTINCT", "ALL", "UNIQUE", "WITH", "LIMIT", "FETCH",
    "OFFSET", "MODEL", "PIVOT", "UNPIVOT"};

constexpr size_t kLongestReserved = [] {
  size_t n = 0;
  for (std::string_view w : kReserved) n = std::max(n, w.size());
  return n;
}();

bool IsReserved(const Token& t) {
  if (t.kind != TokenKind::Word || t.text.size() > kLongestReserved) return false;
  for (std::string_view w : kReserved)
    if (SameName(t.text, w)) return true;
  return false;
}

// A text literal's characters ("'it''s'" -> "it's") and back.
std::string LiteralValue(const std::string& quoted) {
  std::string v;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    v += quoted[i];
    if (quoted[i] == '\'' && i + 1 < quoted.size() - 1 && quoted[i + 1] == '\'') ++i;
  }
  return v;
}
std::string Quote(const std::string& value) { return "'" + ReplaceAll(value, "'", "''") + "'"; }

// A whole number written as a token; -1 when it is none (or past any size a model takes).
long WholeNumber(const std::string& text) {
  long v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || v > 100000) return -1;
  return v;
}

// Whether SQLite holds a number literal exactly: a whole number of 64 bits, or one of at most
// 15 significant digits (zeros before the first and after the last other digit do not count).
bool ExactLiteral(const std::string& text) {
  const size_t exp = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, exp);
  if (exp == std::string::npos && mantissa.find('.') == std::string::npos) {
    const size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos) return true;
    const std::string digits = mantissa.substr(first);
    if (digits.size() < 19 || (digits.size() == 19 && digits <= "9223372036854775807")) return true;
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return true;
  const size_t last = digits.find_last_not_of('0');
  return last - first + 1 <= 15;
}

// The significant digits of a number literal (zeros before the first and after the last other
// digit do not count).
size_t SignificantDigits(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find_first_of("eE")))
    if (c >= '0' && c <= '9') digits += c;
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : digits.find_last_not_of('0') - first + 1;
}

// A number as a literal SQLite reads back as the same value.
std::string NumberLiteral(double x) {
  if (std::floor(x) == x && std::fabs(x) < 1e15) return std::to_string(static_cast<int64_t>(x));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

// An aggregate or analytic function, or one of Oracle's functions registered in SQLite: its
// arguments and the type of its result.
// Merged: the type of the first known argument, the others converted to it (a whole number only
// when all are).
enum class Ret : uint8_t { Text, Number, Integer, Date, Arg0, Arg1, Arg2, FirstKnown, Merged, DateOrNumber, Mod };
enum : uint8_t { kAggregate = 1, kWindow = 2, kWindowOnly = 4, kNotNull = 8 };
struct FnSpec {
  const char* name;
  int min, max;
  Ret ret;
  uint8_t flags;
};
const FnSpec kFunctions[] = {
    {"COUNT", 1, 1, Ret::Integer, kAggregate | kWindow | kNotNull},
    {"SUM", 1, 1, Ret::Number, kAggregate | kWindow},
    {"AVG", 1, 1, Ret::Number, kAggregate | kWindow},
    {"MIN", 1, 1, Ret::Arg0, kAggregate | kWindow},
    {"MAX", 1, 1, Ret::Arg0, kAggregate | kWindow},
    {"ROW_NUMBER", 0, 0, Ret::Integer, kWindowOnly | kNotNull},
    {"RANK", 0, 0, Ret::Integer, kWindowOnly | kNotNull},
    {"DENSE_RANK", 0, 0, Ret::Integer, kWindowOnly | kNotNull},
    {"LAG", 1, 3, Ret::Arg0, kWindowOnly},
    {"LEAD", 1, 3, Ret::Arg0, kWindowOnly},
    {"FIRST_VALUE", 1, 1, Ret::Arg0, kWindowOnly},
    {"LAST_VALUE", 1, 1, Ret::Arg0, kWindowOnly},
    {"COALESCE", 2, 255, Ret::FirstKnown, 0},
    {"NVL", 2, 2, Ret::Merged, 0},
    {"NVL2", 3, 3, Ret::Arg1, 0},
    {"NULLIF", 2, 2, Ret::Arg0, 0},
    {"DECODE", 3, 255, Ret::Arg2, 0},
    {"TO_CHAR", 1, 2, Ret::Text, 0},
    {"TO_NUMBER", 1, 2, Ret::Number, 0},
    {"TO_DATE", 1, 2, Ret::Date, 0},
    {"TRUNC", 1, 2, Ret::DateOrNumber, 0},
    {"ROUND", 1, 2, Ret::DateOrNumber, 0},
    {"LPAD", 2, 3, Ret::Text, 0},
    {"RPAD", 2, 3, Ret::Text, 0},
    {"SUBSTR", 2, 3, Ret::Text, 0},
    {"UPPER", 1, 1, Ret::Text, 0},
    {"LOWER", 1, 1, Ret::Text, 0},
    {"INITCAP", 1, 1, Ret::Text, 0},
    {"CONCAT", 2, 2, Ret::Text, 0},
    {"REPLACE", 2, 3, Ret::Text, 0},
    {"TRANSLATE", 3, 3, Ret::Text, 0},
    {"LTRIM", 1, 2, Ret::Text, 0},
    {"RTRIM", 1, 2, Ret::Text, 0},
    {"LENGTH", 1, 1, Ret::Integer, 0},
    {"INSTR", 2, 4, Ret::Integer, 0},
    {"CHR", 1, 1, Ret::Text, 0},
    {"ASCII", 1, 1, Ret::Integer, 0},
    {"MOD", 2, 2, Ret::Mod, 0},
    {"ABS", 1, 1, Ret::Arg0, 0},
    {"SIGN", 1, 1, Ret::Integer, 0},
    {"FLOOR", 1, 1, Ret::Integer, 0},
    {"CEIL", 1, 1, Ret::Integer, 0},
    {"GREATEST", 1, 255, Ret::Merged, 0},
    {"LEAST", 1, 255, Ret::Merged, 0},
    {"ADD_MONTHS", 2, 2, Ret::Date, 0},
    {"LAST_DAY", 1, 1, Ret::Date, 0},
    {"MONTHS_BETWEEN", 2, 2, Ret::Number, 0},
};

const FnSpec* FindFunction(const std::string& upper) {
  for (const FnSpec& f : kFunctions)
    if (upper == f.name) return &f;
  return nullptr;
}

// A table or derived table of a FROM clause, with the columns it gives.
struct Source {
  std::string alias;  // upper case (a quoted alias as written); empty when none
  std::string table;  // upper case, as named ("KEMTO_FIN.TITULO_PAGAR"); empty when derived
  std::string sql;    // the item as written for SQLite
  std::vector<OutCol> cols;
  bool plain_table = false;  // a table of the schema (not a view, a derived table or a CTE)
};

// The columns a condition of a WHERE clause reads: the sources (by their number in the FROM
// clause) of the columns marked "(+)" and of the others, how many marks, and whether it reads a
// column of an enclosing query, a column of no source known, or holds a subquery.
struct JoinRefs {
  uint64_t marked = 0, plain = 0;
  int marks = 0;
  bool outer_column = false, unknown = false, subquery = false;
};

// A condition of a WHERE clause joined to the others by AND: its text and what it reads.
struct Conjunct {
  std::string sql;
  JoinRefs refs;
};

// One SELECT's names: its sources, its select list (for ORDER BY) and what it holds.
struct Scope {
  std::vector<Source> sources;
  const std::vector<OutCol>* items = nullptr;
  bool aggregate = false;
  enum class Clause { Other, List, Where, Having } clause = Clause::Other;
  // The aggregates read (not OVER), the aggregate and analytic calls whose arguments are being
  // read, an aggregate of an aggregate, ROWNUM in the arguments of one.
  int aggregates = 0;
  int aggregate_args = 0;
  bool nested_aggregate = false;
  bool rownum_in_aggregate = false;
  // The FROM clause joins with JOIN; while a condition of the WHERE clause is read, what its
  // columns are (for the outer joins written with "(+)").
  bool ansi_join = false;
  JoinRefs* join_refs = nullptr;
  // The columns of this SELECT's sources that its select list and its HAVING read outside the
  // arguments of an aggregate, each with the number of the item it stands in (`list_item`, the
  // item being read; the HAVING's is one past the items): a query that aggregates or groups may
  // read a column only through an aggregate or a GROUP BY expression.
  std::vector<std::pair<const OutCol*, size_t>> bare_columns;
  size_t list_item = 0;
};

class Parser {
 public:
  Parser(const std::vector<Token>& t, size_t begin, size_t end, std::string_view sql, SchemaInfo* schema)
      : t_(t), pos_(begin), end_(end), sql_(sql), schema_(schema) {
    if (end_ > pos_ && IsSymTok(t_[end_ - 1], ";")) --end_;
    for (size_t i = pos_; i + 2 < end_ && !join_marks_; ++i)
      join_marks_ = IsSymTok(t_[i], "(") && IsSymTok(t_[i + 1], "+") && IsSymTok(t_[i + 2], ")");
  }

  PlainSql Statement(bool& complete) {
    std::string out = StatementText();
    if (pos_ < end_) Unsupported(t_[pos_].text);
    if (!schema_) complete_ = false;
    complete = complete && complete_;
    return Finish(out);
  }

 private:
  // ---- tokens

  static bool IsSymTok(const Token& t, const char* s) { return t.kind == TokenKind::Symbol && t.text == s; }
  const Token* Tok(size_t k = 0) const { return pos_ + k < end_ ? &t_[pos_ + k] : nullptr; }
  bool AtWord(std::string_view w, size_t k = 0) const { const Token* x = Tok(k); return x && IsWordTok(*x, w); }
  bool AtSym(const char* s, size_t k = 0) const { const Token* x = Tok(k); return x && IsSymTok(*x, s); }
  bool AcceptWord(std::string_view w) { return AtWord(w) ? (++pos_, true) : false; }
  bool AcceptSym(const char* s) { return AtSym(s) ? (++pos_, true) : false; }
  void ExpectWord(const char* w) {
    if (!AcceptWord(w)) Unsupported(std::string(Tok() ? Tok()->text : "fim da instrução") + " (esperado " + w + ")");
  }
  void ExpectSym(const char* s) {
    if (!AcceptSym(s)) Unsupported(std::string(Tok() ? Tok()->text : "fim da instrução") + " (esperado \"" + s + "\")");
  }
  bool AtQueryStart(size_t k = 0) const { return AtWord("SELECT", k) || AtWord("WITH", k); }

  [[noreturn]] void Fail(const std::string& what) const { FailStatement(what, sql_); }
  [[noreturn]] void Unsupported(const std::string& what) const { Fail("forma não suportada: " + what); }

  // A scope entered for the life of the guard.
  struct Entered {
    Entered(Parser& p, Scope& s) : p_(p) { p_.scopes_.push_back(&s); }
    ~Entered() { p_.scopes_.pop_back(); }
    Parser& p_;
  };

  // A guard against statements nested past any the system writes (and the stack).
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > 150) p_.Unsupported("expressão aninhada em mais de 150 níveis");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // ---- parameters: each occurrence keeps its name and how it is taken; the numbers are given
  // at the end, one per name and way of taking it.

  struct Occurrence {
    std::string name;
    ParamConversion conversion = ParamConversion::None;
  };

  Ex Param(const std::string& name) {
    Ex e;
    e.param = static_cast<int>(params_.size());
    params_.push_back({UpperCaseAscii(name), ParamConversion::None});
    e.sql = "\x01" + std::to_string(e.param) + "\x02";
    return e;
  }
  void Convert(const Ex& e, ParamConversion c) {
    if (e.param >= 0) params_[e.param].conversion = c;
  }

  PlainSql Finish(const std::string& text) {
    PlainSql p;
    std::vector<std::pair<std::string, ParamConversion>> slots;
    bool converts = false;
    p.sql.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\x01') {
        p.sql += text[i];
        continue;
      }
      const size_t close = text.find('\x02', i);
      if (text[i + 1] == 's') {
        p.sql += SequenceText(std::stoul(text.substr(i + 2, close - i - 2)), p.sequence_rows);
        i = close;
        continue;
      }
      const Occurrence& o = params_[std::stoul(text.substr(i + 1, close - i - 1))];
      auto it = std::find(slots.begin(), slots.end(), std::make_pair(o.name, o.conversion));
      if (it == slots.end()) {
        slots.emplace_back(o.name, o.conversion);
        it = slots.end() - 1;
      }
      p.sql += "?" + std::to_string(it - slots.begin() + 1);
      i = close;
    }
    p.numbered = numbered_;
    for (const auto& [name, conversion] : slots) {
      p.param_names.push_back(name);
      p.conversions.push_back(conversion);
      converts = converts || conversion != ParamConversion::None;
    }
    if (!converts) p.conversions.clear();
    return p;
  }

  // ---- sequences: each NEXTVAL and CURRVAL of the statement keeps its sequence and the row it
  // is taken in (its text is "\x01s<number>\x02" until the end). Oracle takes a sequence's
  // NEXTVAL once a row: every reference of the row to it, CURRVAL too, gives the one number.
  // Sequences are taken in the list of the statement's query, in INSERT's values or query and
  // in UPDATE's SET, each a row of its own (ORA-02287 elsewhere).

  struct SequenceRef {
    std::string name;  // upper case, as written ("KEMTO_FIN.SQ_X")
    bool next;
    int row;
  };

  // Where a sequence may be taken while the guard lives: in the row `row` (a number of
  // row_keys_), or nowhere (-1).
  struct SequenceRow {
    SequenceRow(Parser& p, int row) : p_(p), before_(p.sequence_row_) { p_.sequence_row_ = row; }
    ~SequenceRow() { p_.sequence_row_ = before_; }
    Parser& p_;
    int before_;
  };

  // A new row of sequences, its key the SQL that tells it from the other rows the statement
  // makes (set later when the row takes sequences).
  int NewSequenceRow(std::string key = {}) {
    row_keys_.push_back(std::move(key));
    return static_cast<int>(row_keys_.size()) - 1;
  }
  bool RowTakesSequences(int row) const {
    return std::any_of(sequence_refs_.begin(), sequence_refs_.end(), [&](const SequenceRef& r) { return r.row == row; });
  }

  Ex SequenceValue(const std::string& name, bool next) {
    if (sequence_row_ < 0) Fail("ORA-02287: sequence number not allowed here: " + name + (next ? ".NEXTVAL" : ".CURRVAL"));
    Ex e;
    e.sql = "\x01s" + std::to_string(sequence_refs_.size()) + "\x02";
    sequence_refs_.push_back({name, next, sequence_row_});
    e.ty = Ty::Integer;
    e.not_null = true;
    return e;
  }

  // The text of a sequence's reference: KB_NEXTVAL(name) or KB_CURRVAL(name); a row that takes
  // the sequence's NEXTVAL and refers to it again gives each of these KB_NEXTVAL(name, key),
  // which takes the number once for the row of that key (`keyed` is set).
  std::string SequenceText(size_t k, bool& keyed) const {
    const SequenceRef& r = sequence_refs_[k];
    const auto last = [](const std::string& n) { return n.substr(n.rfind('.') + 1); };
    int count = 0;
    bool next = false;
    for (const SequenceRef& o : sequence_refs_) {
      if (o.row != r.row) continue;
      if (o.name == r.name) {
        ++count;
        next = next || o.next;
      } else if (last(o.name) == last(r.name) &&
                 (o.name.find('.') == std::string::npos || r.name.find('.') == std::string::npos)) {
        Unsupported("a sequência " + last(r.name) + " com e sem o nome do esquema na mesma linha");
      }
    }
    if (count > 1 && next) {
      keyed = true;
      return "KB_NEXTVAL('" + r.name + "', " + row_keys_[r.row] + ")";
    }
    return std::string(r.next ? "KB_NEXTVAL('" : "KB_CURRVAL('") + r.name + "')";
  }

  // ---- statements

  std::string StatementText() {
    if (AtWord("SELECT")) top_select_ = sequence_select_ = pos_;
    if (AtQueryStart() || AtSym("(")) return Query(nullptr);
    if (AtWord("INSERT")) return Insert();
    if (AtWord("UPDATE")) return Update();
    if (AtWord("DELETE")) return Delete();
    if (AtWord("MERGE")) Unsupported("MERGE");
    return PassThrough();
  }

  // A statement of another kind (SAVEPOINT, RELEASE, DDL, ...): its words in upper case, its
  // parameters numbered, '' as NULL.
  std::string PassThrough() {
    std::string out;
    for (; pos_ < end_; ++pos_) {
      const Token& k = t_[pos_];
      std::string text;
      switch (k.kind) {
        case TokenKind::Word:
          text = UpperCaseAscii(k.text);
          break;
        case TokenKind::String:
          text = k.text == "''" ? "NULL" : k.text;
          break;
        case TokenKind::Param:
          text = Param(k.text).sql;
          break;
        default:
          text = k.text;
      }
      if (k.space_before && !out.empty()) out += ' ';
      out += text;
    }
    return out;
  }

  // A name "a.b.c" (words or quoted names); its parts (upper case, quoted ones as written).
  std::string Name(std::vector<std::string>* parts = nullptr) {
    std::string out;
    for (;;) {
      const Token* k = Tok();
      if (!k || (k->kind != TokenKind::Word && k->kind != TokenKind::Quoted)) Unsupported(k ? k->text : "fim da instrução");
      const bool quoted = k->kind == TokenKind::Quoted;
      const std::string text = quoted ? k->text : UpperCaseAscii(k->text);
      out += text;
      if (parts) parts->push_back(quoted ? k->text.substr(1, k->text.size() - 2) : text);
      ++pos_;
      if (AtSym(".") && Tok(1) && (Tok(1)->kind == TokenKind::Word || Tok(1)->kind == TokenKind::Quoted)) {
        out += '.';
        ++pos_;
        continue;
      }
      return out;
    }
  }

  // The table a name stands for: a session table, or the name itself.
  static std::string TableName(const std::string& upper) {
    const std::string session = SessionTable(upper);
    return session.empty() ? upper : session;
  }

  // An optional alias: "AS name", a word that is no keyword, or a quoted name.
  bool Alias(std::string& sql, std::string& key) {
    const bool as = AcceptWord("AS");
    const Token* k = Tok();
    if (k && (k->kind == TokenKind::Quoted || (k->kind == TokenKind::Word && !IsReserved(*k)))) {
      sql = k->kind == TokenKind::Quoted ? k->text : UpperCaseAscii(k->text);
      key = k->kind == TokenKind::Quoted ? k->text.substr(1, k->text.size() - 2) : sql;
      ++pos_;
      return true;
    }
    if (as) Unsupported("AS sem nome");
    return false;
  }

  // The columns of a table or view, or of a CTE of that name; null when unknown.
  const std::vector<OutCol>* TableColumns(const std::string& upper, bool& plain_table) {
    plain_table = false;
    for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it)
      if (SameName(it->first, upper)) return &it->second;
    const TableInfo* info = schema_ ? schema_->Table(upper) : nullptr;
    if (!info) {
      complete_ = false;
      return nullptr;
    }
    auto& cols = table_cols_.emplace_back();
    for (const ColumnInfo& c : info->columns) {
      const Ty ty = TypeOfDecl(c.type);
      cols.push_back({c.name, ty, c.not_null, false, ty == Ty::Text && IsCharDecl(c.type)});
    }
    plain_table = !info->view;
    return &cols;
  }

  // ---- queries

  // A query: WITH, SELECT (or a parenthesized query), set operators, ORDER BY. Fills `cols`
  // with the columns it gives. `single_row`: the query gives one value (a subquery in an
  // expression, or the values of SET (a, b) = (...)), and more than one row fails as in Oracle.
  std::string Query(std::vector<OutCol>* cols, bool single_row = false) {
    Depth depth(*this);
    SequenceRow no_sequences(*this, -1);
    if (JoinRefs* refs = CurrentJoinRefs()) refs->subquery = true;
    const size_t ctes_before = ctes_.size();
    std::string out;
    if (AcceptWord("WITH")) {
      out = "WITH ";
      for (;;) {
        std::string sql, key;
        if (!Alias(sql, key)) Unsupported("WITH sem nome");
        if (AtSym("(")) Unsupported("WITH com lista de colunas");
        ExpectWord("AS");
        ExpectSym("(");
        std::vector<OutCol> c;
        const std::string q = Query(&c);
        ExpectSym(")");
        ctes_.emplace_back(key, std::move(c));
        out += sql + " AS (" + q + ")";
        if (!AcceptSym(",")) break;
        out += ", ";
      }
      out += " ";
      if (AtWord("INSERT")) out += Insert();
      else if (AtWord("UPDATE")) out += Update();
      else if (AtWord("DELETE")) out += Delete();
      else out += Compound(cols, single_row);
    } else {
      out = Compound(cols, single_row);
    }
    ctes_.resize(ctes_before);
    return out;
  }

  bool AtSetOperator() const {
    return AtWord("UNION") || AtWord("INTERSECT") || AtWord("MINUS") || AtWord("EXCEPT");
  }

  // Whether a set operator follows at this level (before the query's end).
  bool SetOperatorAhead() const {
    int level = 0;
    for (size_t i = pos_; i < end_; ++i) {
      const Token& k = t_[i];
      if (IsSymTok(k, "(")) ++level;
      else if (IsSymTok(k, ")") && --level < 0) return false;
      else if (level == 0 && (IsWordTok(k, "UNION") || IsWordTok(k, "INTERSECT") || IsWordTok(k, "MINUS") ||
                              IsWordTok(k, "EXCEPT")))
        return true;
    }
    return false;
  }

  std::string Compound(std::vector<OutCol>* cols, bool single_row) {
    std::vector<OutCol> first;
    const bool compound = SetOperatorAhead();
    const Single single = !single_row ? Single::No : compound ? Single::Name : Single::Check;
    std::string out = Branch(&first, compound, !compound, single);
    while (AtSetOperator()) {
      std::string op = UpperCaseAscii(Tok()->text);
      ++pos_;
      if (op == "MINUS") op = "EXCEPT";
      if (AcceptWord("ALL")) op += " ALL";
      std::vector<OutCol> next;
      out += " " + op + " " + Branch(&next, true, false);
      // A column holds no NULL only when no branch gives one, and is of CHAR only when every
      // branch gives a CHAR (a CHAR and a VARCHAR2 give a VARCHAR2).
      for (size_t i = 0; i < first.size(); ++i) {
        first[i].not_null = first[i].not_null && i < next.size() && next[i].not_null;
        first[i].fixed = first[i].fixed && i < next.size() && next[i].fixed;
      }
    }
    if (compound && AtWord("ORDER")) {
      Scope s;
      s.items = &first;
      Entered entered(*this, s);
      out += " " + OrderBy(true);
    }
    if (single == Single::Name) out = SingleRow(out, first.size());
    if (cols) *cols = std::move(first);
    return out;
  }

  // A query of one row at most: its columns KB_1, KB_2, ... taken from the query `sql` gives,
  // each through KB_SINGLE_ROW (no row gives NULL, a second row fails with ORA-01427).
  static std::string SingleRow(const std::string& sql, size_t columns) {
    std::string list;
    for (size_t i = 1; i <= columns; ++i) list += (i > 1 ? ", " : "") + std::string("KB_SINGLE_ROW(KB_") + std::to_string(i) + ")";
    return "SELECT " + list + " FROM (" + sql + ")";
  }

  // What a SELECT does for a query of one value: nothing, check that it gives one row at most
  // (Check), or name its columns KB_1, KB_2, ... for the check around the compound query it
  // begins (Name).
  enum class Single : uint8_t { No, Check, Name };

  // One SELECT of a query, or a parenthesized query.
  std::string Branch(std::vector<OutCol>* cols, bool compound, bool order_here, Single single = Single::No) {
    if (AtSym("(")) {
      if (single == Single::Name) Unsupported("consulta entre parênteses num UNION de uma subconsulta de um valor");
      ++pos_;
      std::vector<OutCol> c;
      std::string q = Query(&c, single == Single::Check);
      ExpectSym(")");
      if (cols) *cols = std::move(c);
      return "SELECT * FROM (" + q + ")";
    }
    return Select(cols, compound, order_here, single);
  }

  // The limit a ROWNUM bound sets: none, or the number of rows.
  static constexpr long kNoLimit = -1;

  std::string Select(std::vector<OutCol>* cols, bool compound, bool order_here, Single single) {
    Depth depth(*this);
    const bool top = pos_ == top_select_;
    const int sequence_row = pos_ == sequence_select_ ? NewSequenceRow() : -1;
    ExpectWord("SELECT");
    std::string head = "SELECT ";
    bool distinct = false;
    if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) head += "DISTINCT ", distinct = true;
    else AcceptWord("ALL");

    Scope scope;
    Entered entered(*this, scope);

    // The FROM clause first: the select list's names are its sources'.
    const size_t list_begin = pos_;
    const size_t from_at = FindFrom();
    std::string from;
    size_t after_from = pos_;
    if (from_at < end_) {
      pos_ = from_at + 1;
      from = FromClause(scope);
      after_from = pos_;
      // In a statement of outer joins marked "(+)" any column may be NULL (the list is read
      // before the WHERE clause that says which tables may be missing).
      if (join_marks_)
        for (Source& s : scope.sources)
          for (OutCol& c : s.cols) c.not_null = false;
    }
    pos_ = list_begin;
    std::vector<OutCol> items;
    scope.items = &items;
    scope.clause = Scope::Clause::List;
    std::string list;
    // Each bare ROWNUM of the list: where its text starts, and its column.
    std::vector<std::pair<size_t, int>> rownum_at;
    // Each item's expression without its name (a star as written), and the columns it gives;
    // each item's text.
    std::vector<std::pair<std::string, size_t>> bare_items;
    std::vector<std::string> item_texts;
    for (;;) {
      if (!list.empty()) list += ", ";
      const size_t at = list.size();
      const int column = static_cast<int>(items.size());
      bool bare_rownum = false;
      std::string bare;
      SequenceRow sequences(*this, sequence_row);
      scope.list_item = item_texts.size();
      item_texts.push_back(SelectItem(scope, items, &bare_rownum, &bare));
      list += item_texts.back();
      bare_items.emplace_back(std::move(bare), items.size() - column);
      if (bare_rownum) rownum_at.emplace_back(at, column);
      if (!AcceptSym(",")) break;
    }
    if (from_at < end_) {
      if (pos_ != from_at) Unsupported(Tok() ? Tok()->text : "fim da instrução");
      pos_ = after_from;
    }
    scope.clause = Scope::Clause::Other;

    std::string where;
    long limit = kNoLimit;
    if (AcceptWord("WHERE")) {
      scope.clause = Scope::Clause::Where;
      std::vector<Conjunct> conjuncts;
      where = WhereCondition(limit, &conjuncts);
      scope.clause = Scope::Clause::Other;
      if (std::any_of(conjuncts.begin(), conjuncts.end(), [](const Conjunct& c) { return c.refs.marks > 0; }) &&
          OuterJoins(scope, conjuncts, from, where, list, item_texts))
        rownum_at.clear();  // the list is written again: its ROWNUM columns keep their windows
    }
    if (AtWord("START") || AtWord("CONNECT")) Unsupported("CONNECT BY");
    std::string group, having;
    std::vector<const OutCol*> group_columns;  // the GROUP BY expressions that are columns
    std::vector<std::string> group_texts;      // and the others, as rewritten
    if (AcceptWord("GROUP")) {
      ExpectWord("BY");
      group = " GROUP BY ";
      for (bool first = true;; first = false) {
        const Ex g = Cond();
        group += (first ? "" : ", ") + g.sql;
        if (g.origin && !g.column.empty()) group_columns.push_back(g.origin);
        else group_texts.push_back(g.sql);
        if (!AcceptSym(",")) break;
      }
    }
    if (AcceptWord("HAVING")) {
      scope.clause = Scope::Clause::Having;
      scope.list_item = item_texts.size();
      having = " HAVING " + Cond().sql;
      scope.clause = Scope::Clause::Other;
    }
    std::string order;
    if (order_here && AtWord("ORDER")) order = " " + OrderBy(true);
    if (AtWord("FOR")) Unsupported("FOR UPDATE");
    CheckGrouped(scope, group.empty(), group_columns, group_texts, item_texts, having);
    if (scope.nested_aggregate) {
      if (group.empty()) Fail("ORA-00978: nested group function without GROUP BY");
      Unsupported("função de grupo dentro de outra com GROUP BY (escreva a consulta agrupada como subconsulta: "
                  "SELECT MAX(N) FROM (SELECT COUNT(*) N FROM ... GROUP BY ...))");
    }

    if (cols) *cols = items;
    if (sequence_row >= 0 && RowTakesSequences(sequence_row)) {
      if (compound || distinct || !group.empty() || !having.empty() || !order.empty() || scope.aggregate)
        Fail("ORA-02287: sequence number not allowed here");
      // Each row is told by its number as it is read; a query of DUAL makes one row.
      const bool dual = scope.sources.empty() || (scope.sources.size() == 1 && SameName(scope.sources[0].table, "DUAL"));
      row_keys_[sequence_row] = dual ? "1" : "ROW_NUMBER() OVER ()";
    }
    // The statement's own query, giving its rows in the order they pass the WHERE clause: its
    // ROWNUM columns are numbered as the rows are read (PlainSql::numbered), not by a window
    // function over rows the engine would first gather into a table of their own. Only when
    // every ROWNUM of the statement is one of them and no window function orders the rows.
    static constexpr std::string_view kWindow = "ROW_NUMBER() OVER ()";
    if (top && !compound && order.empty() && group.empty() && having.empty() && !distinct &&
        !scope.aggregate && windows_ == 0 && !rownum_at.empty() &&
        rownum_at.size() == static_cast<size_t>(rownums_) &&
        std::all_of(rownum_at.begin(), rownum_at.end(),
                    [&](const auto& r) { return list.compare(r.first, kWindow.size(), kWindow) == 0; })) {
      for (size_t k = rownum_at.size(); k-- > 0;) list.replace(rownum_at[k].first, kWindow.size(), "0");
      for (const auto& [at, column] : rownum_at) numbered_.push_back(column);
    }
    // A query of one value checks that it gives one row at most, unless it cannot give more: an
    // aggregate without GROUP BY, a limit of one row, a query of DUAL alone.
    const bool one_row = (scope.aggregate && group.empty()) || (limit != kNoLimit && limit <= 1) ||
                         (scope.sources.size() == 1 && SameName(scope.sources[0].table, "DUAL"));
    if (single == Single::Name || (single == Single::Check && !one_row)) {
      list.clear();
      for (size_t i = 0; i < bare_items.size(); ++i) {
        if (bare_items[i].second != 1 || bare_items[i].first.back() == '*')
          Unsupported("* numa subconsulta de um valor");
        list += (i ? ", " : "") + bare_items[i].first + " KB_" + std::to_string(i + 1);
      }
    }
    const std::string text =
        SelectText(scope, {head, list, from, where, group, having, order, limit, compound, distinct, top});
    return single == Single::Check && !one_row ? SingleRow(text, bare_items.size()) : text;
  }

  // A query that aggregates without GROUP BY gives one row, one that groups (or has a HAVING)
  // one row a group: its select list and its HAVING may read a column of its sources only inside
  // an aggregate's arguments or as (a part of an item that holds) a GROUP BY expression. The
  // engine would give the value of some row of the group; Oracle refuses the query (ORA-00937
  // for the select list of one without GROUP BY, else ORA-00979).
  void CheckGrouped(const Scope& scope, bool no_group, const std::vector<const OutCol*>& group_columns,
                    const std::vector<std::string>& group_texts, const std::vector<std::string>& item_texts,
                    const std::string& having) const {
    if (scope.bare_columns.empty() || (no_group && !scope.aggregate && having.empty())) return;
    for (const auto& [column, item] : scope.bare_columns) {
      if (std::find(group_columns.begin(), group_columns.end(), column) != group_columns.end()) continue;
      const std::string& text = item < item_texts.size() ? item_texts[item] : having;
      const bool in_expression = std::any_of(group_texts.begin(), group_texts.end(),
                                             [&](const std::string& g) { return text.find(g) != std::string::npos; });
      if (in_expression) continue;
      if (no_group && item < item_texts.size()) Fail("ORA-00937: not a single-group group function");
      Fail("ORA-00979: not a GROUP BY expression: " + column->name);
    }
  }

  // The parts of a SELECT as rewritten.
  struct SelectParts {
    const std::string &head, &list, &from;
    std::string where;
    const std::string &group, &having, &order;
    long limit;  // a ROWNUM limit, or kNoLimit
    bool compound, distinct, top;
  };

  // The name a source is known by in the query: its alias, a table's or view's name without its
  // schema, none for a subquery without an alias.
  static std::string SourceName(const Source& s) {
    return !s.alias.empty() ? s.sql.substr(s.sql.rfind(' ') + 1) : s.table.empty() ? "" : s.table.substr(s.table.rfind('.') + 1);
  }

  // The text of a SELECT from its parts, its ROWNUM limit taken as Oracle takes it.
  std::string SelectText(const Scope& scope, SelectParts q) {
    std::string from_text = q.from.empty() ? "" : " FROM " + q.from;
    const std::string tail = q.group + q.having + q.order;
    if (scope.rownum_in_aggregate) {
      // The rows of the FROM clause that meet the WHERE clause, numbered as they are read (and
      // limited by ROWNUM), then grouped.
      if (scope.sources.size() != 1) Unsupported("ROWNUM numa função de grupo sobre várias tabelas");
      const Source& s = scope.sources[0];
      const std::string name = SourceName(s);
      from_text = " FROM (SELECT ROW_NUMBER() OVER () AS KB_ROWNUM, " + (name.empty() ? "*" : name + ".*") + " FROM " + s.sql +
                  (q.where.empty() ? "" : " WHERE " + q.where) +
                  (q.limit == kNoLimit ? "" : " LIMIT " + std::to_string(q.limit) + " OFFSET 0") + ")" +
                  (name.empty() ? "" : " " + name);
      return q.head + q.list + from_text + tail;
    }
    if (q.limit != kNoLimit) {
      // A query inside another keeps its own limit: the engine would merge a query of a limit
      // alone into the one around it, sort by that one's ORDER BY first and limit after
      // (OFFSET keeps the two apart). Oracle numbers this level's rows as it reads them.
      const std::string bound = " LIMIT " + std::to_string(q.limit) + (q.top ? "" : " OFFSET 0");
      const bool plain = !q.compound && q.order.empty() && q.group.empty() && q.having.empty() && !q.distinct &&
                         !scope.aggregate;
      if (plain) return q.head + q.list + from_text + (q.where.empty() ? "" : " WHERE " + q.where) + tail + bound;
      // ROWNUM counts the rows of the FROM clause that meet the WHERE clause, before grouping,
      // DISTINCT and ORDER BY: those rows are taken first, then the rest of the query runs on
      // them.
      if (scope.sources.size() != 1)
        Unsupported("ROWNUM numa consulta de várias tabelas com ORDER BY, GROUP BY, DISTINCT ou agregação");
      const Source& s = scope.sources[0];
      const std::string cond = q.where.empty() ? "" : " WHERE " + q.where;
      if (s.plain_table) {
        const std::string t = s.alias.empty() ? s.table : s.sql.substr(s.sql.rfind(' ') + 1);
        q.where = t + ".ROWID IN (SELECT " + t + ".ROWID FROM " + s.sql + cond + bound + ")";
      } else {
        // A view keeps its name (or alias); a sub-query without a name stays without one.
        const std::string alias = SourceName(s);
        from_text = " FROM (SELECT * FROM " + s.sql + cond + " LIMIT " + std::to_string(q.limit) + " OFFSET 0)" +
                    (alias.empty() ? "" : " " + alias);
        q.where.clear();
      }
    }
    return q.head + q.list + from_text + (q.where.empty() ? "" : " WHERE " + q.where) + tail;
  }

  // The FROM of this SELECT: the first FROM outside parentheses before the clause ends.
  size_t FindFrom() const {
    int level = 0;
    for (size_t i = pos_; i < end_; ++i) {
      const Token& k = t_[i];
      if (IsSymTok(k, "(")) ++level;
      else if (IsSymTok(k, ")") && --level < 0) return end_;
      else if (level == 0 && k.kind == TokenKind::Word) {
        if (IsWordTok(k, "FROM")) return i;
        if (IsWordTok(k, "UNION") || IsWordTok(k, "INTERSECT") || IsWordTok(k, "MINUS") ||
            IsWordTok(k, "EXCEPT") || IsWordTok(k, "ORDER") || IsWordTok(k, "WHERE"))
          return end_;
      }
    }
    return end_;
  }

  // `bare_rownum` tells an item that is ROWNUM alone (its text starts with its window); `bare`
  // is given the item's text without its name.
  std::string SelectItem(Scope& scope, std::vector<OutCol>& items, bool* bare_rownum, std::string* bare) {
    if (AcceptSym("*")) {
      for (const Source& s : scope.sources) items.insert(items.end(), s.cols.begin(), s.cols.end());
      return *bare = "*";
    }
    // source.* : the columns of one source.
    {
      size_t k = 0;
      while (Tok(k) && (Tok(k)->kind == TokenKind::Word || Tok(k)->kind == TokenKind::Quoted) && AtSym(".", k + 1)) k += 2;
      if (k > 0 && AtSym("*", k)) {
        std::vector<std::string> parts;
        std::string name = Name(&parts);
        ExpectSym(".");
        ExpectSym("*");
        std::string qualifier = TableName(name);
        std::string key;
        for (size_t i = 0; i < parts.size(); ++i) key += (i ? "." : "") + parts[i];
        for (const Source& s : scope.sources)
          if (Matches(s, SessionKey(key))) items.insert(items.end(), s.cols.begin(), s.cols.end());
        return *bare = qualifier + ".*";
      }
    }
    const size_t item_begin = pos_;
    Ex e = Cond();
    std::string sql, key;
    OutCol col;
    col.ty = e.ty;
    col.not_null = e.not_null;
    col.wide = e.wide;
    col.fixed = e.fixed && e.ty == Ty::Text;
    *bare_rownum = e.rownum;
    *bare = e.sql;
    if (Alias(sql, key)) {
      col.name = key;
      items.push_back(col);
      return e.sql + " " + sql;
    }
    col.name = e.column.empty() ? e.sql : e.column;
    items.push_back(col);
    if (e.rownum) return e.sql + " AS ROWNUM";
    // An expression without an alias is named by its text as the statement wrote it, never by
    // the text it was rewritten to (a lone parameter keeps the engine's name).
    if (e.column.empty() && !(e.param >= 0 && pos_ == item_begin + 1)) {
      const std::string written = WrittenText(item_begin, pos_);
      if (written != e.sql) return e.sql + " AS \"" + ReplaceAll(written, "\"", "\"\"") + "\"";
    }
    return e.sql;
  }

  // The tokens [begin, end) as written, a blank where the statement had one; words (and
  // parameters) in upper case as every name the statement gives, literals as they stand.
  std::string WrittenText(size_t begin, size_t end) const {
    std::string text;
    for (size_t i = begin; i < end; ++i) {
      const Token& t = t_[i];
      if (i > begin && t.space_before) text += ' ';
      if (t.kind == TokenKind::Param) text += ':';
      text += t.kind == TokenKind::Word || t.kind == TokenKind::Param ? UpperCaseAscii(t.text) : t.text;
    }
    return text;
  }

  static std::string SessionKey(const std::string& upper_qualifier) {
    const std::string session = SessionTable(UpperCaseAscii(upper_qualifier));
    return session.empty() ? upper_qualifier : session;
  }

  static bool Matches(const Source& s, const std::string& qualifier) {
    if (!s.alias.empty()) return SameName(s.alias, qualifier);
    if (SameName(s.table, qualifier)) return true;
    const size_t dot = s.table.rfind('.');
    return dot != std::string::npos && SameName(s.table.substr(dot + 1), qualifier);
  }

  std::string FromClause(Scope& scope) {
    std::string out = FromItem(scope);
    for (;;) {
      if (AcceptSym(",")) {
        out += ", " + FromItem(scope);
        continue;
      }
      std::string kind;
      while (AtWord("INNER") || AtWord("LEFT") || AtWord("RIGHT") || AtWord("FULL") || AtWord("CROSS") ||
             AtWord("OUTER") || AtWord("NATURAL")) {
        kind += UpperCaseAscii(Tok()->text) + " ";
        ++pos_;
      }
      if (!AtWord("JOIN")) {
        if (!kind.empty()) Unsupported(kind);
        break;
      }
      ++pos_;
      scope.ansi_join = true;
      const size_t before = scope.sources.size();
      out += " " + kind + "JOIN " + FromItem(scope);
      // An outer join gives NULL columns where it finds no row.
      const bool left = kind.find("LEFT") != std::string::npos || kind.find("FULL") != std::string::npos;
      const bool right = kind.find("RIGHT") != std::string::npos || kind.find("FULL") != std::string::npos;
      for (size_t i = 0; i < scope.sources.size(); ++i)
        if ((left && i >= before) || (right && i < before))
          for (OutCol& c : scope.sources[i].cols) c.not_null = false;
      if (AcceptWord("ON")) {
        out += " ON " + Cond().sql;
      } else if (AcceptWord("USING")) {
        ExpectSym("(");
        std::string names;
        for (;;) {
          names += (names.empty() ? "" : ", ") + Name();
          if (!AcceptSym(",")) break;
        }
        ExpectSym(")");
        out += " USING (" + names + ")";
      }
    }
    return out;
  }

  std::string FromItem(Scope& scope) {
    Source s;
    if (AtSym("(")) {
      if (!AtQueryStart(1) && !AtSym("(", 1)) Unsupported("junção entre parênteses");
      ++pos_;
      std::string q = Query(&s.cols);
      ExpectSym(")");
      s.sql = "(" + q + ")";
    } else {
      if (AtWord("TABLE") && AtSym("(", 1)) Unsupported("TABLE(...)");
      const std::string name = TableName(Name());
      s.table = name;
      s.sql = name;
      bool plain = false;
      if (const std::vector<OutCol>* cols = TableColumns(name, plain)) s.cols = *cols;
      s.plain_table = plain;
    }
    std::string sql, key;
    if (Alias(sql, key)) {
      s.alias = key;
      s.sql += " " + sql;
    }
    std::string out = s.sql;
    scope.sources.push_back(std::move(s));
    return out;
  }

  // WHERE: its conditions joined by AND at the top, a ROWNUM bound among them; or an OR.
  // `conjuncts` (a query's WHERE) is given each condition joined by AND with what it reads,
  // when none is joined by OR.
  std::string WhereCondition(long& limit, std::vector<Conjunct>* conjuncts = nullptr) {
    Scope* scope = scopes_.back();
    std::vector<std::string> ands;
    bool rownum = false;
    for (;;) {
      if (RownumBound(limit)) {
        rownum = true;
      } else {
        JoinRefs refs;
        if (conjuncts) scope->join_refs = &refs;
        ands.push_back(Wrap(NotCond(), kAnd));
        scope->join_refs = nullptr;
        if (conjuncts) conjuncts->push_back({ands.back(), refs});
      }
      if (!AcceptWord("AND")) break;
    }
    std::string out;
    for (const std::string& a : ands) out += (out.empty() ? "" : " AND ") + a;
    if (AtWord("OR")) {
      if (rownum)
        Unsupported("ROWNUM numa condição com OR (a instrução precisa de uma entrada na tabela de substituições)");
      JoinRefs refs;
      if (conjuncts) {
        for (const Conjunct& c : *conjuncts) refs.marks += c.refs.marks;
        conjuncts->clear();
        scope->join_refs = &refs;
      }
      Ex left;
      left.sql = out;
      left.prec = kAnd;
      left.ty = Ty::Cond;
      while (AcceptWord("OR")) left = Logical(left, "OR", AndCond(), kOr);
      scope->join_refs = nullptr;
      if (refs.marks > 0) Fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
      out = left.sql;
    }
    return out;
  }

  // ---- outer joins written with "(+)" after the columns of the table that may be missing

  JoinRefs* CurrentJoinRefs() const { return scopes_.empty() ? nullptr : scopes_.back()->join_refs; }
  int JoinMarks() const {
    const JoinRefs* refs = CurrentJoinRefs();
    return refs ? refs->marks : 0;
  }

  static constexpr int kOuterScope = -2, kNoSource = -3;

  // The source (its number) of a column of the innermost query, kOuterScope when it is an
  // enclosing query's, kNoSource when it is not known.
  int SourceOf(const std::string& qualifier, const std::string& column) const {
    const auto in = [&](const Scope& scope, bool& unknown) {
      int found = -1, count = 0;
      for (size_t i = 0; i < scope.sources.size(); ++i) {
        const Source& s = scope.sources[i];
        if (!qualifier.empty()) {
          if (Matches(s, qualifier)) found = static_cast<int>(i), ++count;
          continue;
        }
        unknown = unknown || s.cols.empty();
        for (const OutCol& c : s.cols)
          if (SameName(c.name, column)) {
            found = static_cast<int>(i), ++count;
            break;
          }
      }
      unknown = unknown || count > 1;
      return count == 1 ? found : -1;
    };
    bool unknown = false;
    const int here = in(*scopes_.back(), unknown);
    if (here >= 0 && here < 64 && !unknown) return here;
    if (here >= 0 || unknown) return kNoSource;
    for (size_t k = scopes_.size() - 1; k-- > 0;) {
      bool outer_unknown = false;
      if (in(*scopes_[k], outer_unknown) >= 0 || outer_unknown) return kOuterScope;
    }
    return kNoSource;
  }

  // Notes a column read by a condition of a query's WHERE clause (marked: written with "(+)").
  void NoteJoinColumn(const std::string& qualifier, const std::string& column, bool marked) {
    if (!join_marks_) return;
    JoinRefs* refs = CurrentJoinRefs();
    if (!refs) {
      if (!marked) return;
      if (!scopes_.empty() && scopes_.back()->clause == Scope::Clause::List)
        Fail("ORA-30563: outer join operator (+) is not allowed here");
      Unsupported("(+) fora das condições do WHERE de uma consulta");
    }
    refs->marks += marked;
    const int k = SourceOf(qualifier, column);
    if (k >= 0) (marked ? refs->marked : refs->plain) |= uint64_t{1} << k;
    else if (k == kOuterScope) refs->outer_column = true;
    else refs->unknown = true;
  }

  // The FROM and WHERE of a query whose WHERE marks outer joins with "(+)", as Oracle joins
  // them: each table whose columns a condition marks is joined by LEFT JOIN on the conditions
  // that mark it, after the tables those conditions read; the other conditions stay in the
  // WHERE clause, over the rows the joins give. `list` names a star's columns in the order of
  // the FROM clause when the joins change it (it gives whether it wrote `list` again).
  bool OuterJoins(Scope& scope, const std::vector<Conjunct>& conjuncts, std::string& from, std::string& where,
                  std::string& list, const std::vector<std::string>& item_texts) {
    const size_t n = scope.sources.size();
    if (scope.ansi_join) Fail("ORA-25156: old style outer join (+) cannot be used with ANSI joins");
    if (n > 64) Unsupported("(+) numa consulta de mais de 64 tabelas");
    std::vector<uint64_t> needs(n, 0);
    std::vector<std::string> on(n);
    std::vector<bool> outer(n, false);
    where.clear();
    for (const Conjunct& c : conjuncts) {
      const JoinRefs& r = c.refs;
      if (r.marks == 0) {
        where += (where.empty() ? "" : " AND ") + c.sql;
        continue;
      }
      if (r.subquery) Fail("ORA-01799: a column may not be outer-joined to a subquery");
      if (r.marked & (r.marked - 1)) Fail("ORA-01468: a predicate may reference only one outer-joined table");
      if (r.outer_column) Unsupported("(+) numa condição com uma coluna da consulta de fora");
      if (r.unknown || r.marked == 0) Unsupported("(+) numa condição com uma coluna de tabela desconhecida");
      if (r.plain & r.marked) Unsupported("(+) numa condição que lê a mesma tabela sem (+)");
      const int b = __builtin_ctzll(r.marked);
      outer[b] = true;
      needs[b] |= r.plain;
      on[b] += (on[b].empty() ? "" : " AND ") + c.sql;
    }
    // The tables no condition marks, in their order, then each marked one once the tables its
    // conditions read are in.
    for (size_t b = 0; b < n; ++b)
      for (size_t c = 0; c < n; ++c)
        if (outer[b] && outer[c] && (needs[b] >> c & 1) && (needs[c] >> b & 1))
          Fail("ORA-01416: two tables cannot be outer-joined to each other");
    std::vector<size_t> order;
    uint64_t placed = 0;
    for (size_t i = 0; i < n; ++i)
      if (!outer[i]) order.push_back(i), placed |= uint64_t{1} << i;
    if (order.empty()) Unsupported("(+) em todas as tabelas da consulta");
    while (order.size() < n) {
      size_t next = n;
      for (size_t i = 0; i < n && next == n; ++i)
        if (!(placed >> i & 1) && (needs[i] & ~placed) == 0) next = i;
      if (next == n) Fail("ORA-01416: two tables cannot be outer-joined to each other");
      order.push_back(next);
      placed |= uint64_t{1} << next;
    }
    from.clear();
    for (size_t i : order) {
      const Source& s = scope.sources[i];
      from += from.empty() ? s.sql : outer[i] ? " LEFT JOIN " + s.sql + " ON " + on[i] : ", " + s.sql;
    }
    const bool reordered = !std::is_sorted(order.begin(), order.end());
    if (reordered) {
      std::string names;
      for (const Source& s : scope.sources) {
        const std::string name = SourceName(s);
        if (name.empty()) Unsupported("* com (+) e uma subconsulta sem nome");
        names += (names.empty() ? "" : ", ") + name + ".*";
      }
      list.clear();
      for (const std::string& item : item_texts) list += (list.empty() ? "" : ", ") + (item == "*" ? names : item);
    }
    return reordered;
  }

  // "ROWNUM op n" (or "n op ROWNUM") ending a condition: the number of rows Oracle gives.
  bool RownumBound(long& limit) {
    size_t n = 2;
    bool reversed = false;
    if (AtWord("ROWNUM") && Tok(1) && Tok(1)->kind == TokenKind::Symbol && Tok(2) && Tok(2)->kind == TokenKind::Number) {
      // ROWNUM op n
    } else if (Tok() && Tok()->kind == TokenKind::Number && Tok(1) && Tok(1)->kind == TokenKind::Symbol && AtWord("ROWNUM", 2)) {
      n = 0, reversed = true;
    } else {
      return false;
    }
    const Token* after = Tok(3);
    if (after && !IsWordTok(*after, "AND") && !IsWordTok(*after, "OR") && !IsSymTok(*after, ")") && !IsReserved(*after))
      Unsupported("ROWNUM numa expressão");
    std::string op = Tok(1)->text;
    if (reversed) {
      if (op == "<") op = ">";
      else if (op == ">") op = "<";
      else if (op == "<=") op = ">=";
      else if (op == ">=") op = "<=";
    }
    const std::string& text = Tok(n)->text;
    char* stop = nullptr;
    const double bound = std::strtod(text.c_str(), &stop);
    if (!stop || *stop != '\0' || !std::isfinite(bound)) Unsupported("ROWNUM " + op + " " + text);
    // ROWNUM takes 1, 2, 3, ... as rows pass: "< x" lets through ceil(x) - 1 rows, "<= x"
    // floor(x), "= 1" one; a bound no first row meets ("= 2", "> 1") lets none through, and
    // one every row meets ("> 0", ">= 1") all of them.
    constexpr double kAll = 9e18;
    double rows;
    if (op == "<") rows = std::ceil(bound) - 1;
    else if (op == "<=") rows = std::floor(bound);
    else if (op == "=") rows = bound == 1 ? 1 : 0;
    else if (op == ">") rows = bound < 1 ? kAll : 0;
    else if (op == ">=") rows = bound <= 1 ? kAll : 0;
    else if (op == "<>" || op == "!=") rows = bound == 1 ? 0 : kAll;
    else Unsupported("ROWNUM " + op + " " + text);
    pos_ += 3;
    if (rows >= kAll) return true;  // every row: no bound
    rows = std::max(0.0, rows);
    limit = limit == kNoLimit ? static_cast<long>(std::min(rows, 9e15)) : std::min(limit, static_cast<long>(std::min(rows, 9e15)));
    return true;
  }

  std::string ExpressionList() {
    std::string out;
    for (;;) {
      out += (out.empty() ? "" : ", ") + Cond().sql;
      if (!AcceptSym(",")) break;
    }
    return out;
  }

  // ORDER BY: each key with Oracle's place for NULLs (last ascending, first descending) unless
  // it says otherwise or can hold no NULL.
  // `positions`: a number is a position in the select list (not in OVER).
  std::string OrderBy(bool positions) {
    ExpectWord("ORDER");
    ExpectWord("BY");
    std::string out = "ORDER BY ";
    for (bool first = true;; first = false) {
      if (!first) out += ", ";
      const size_t at = pos_;
      Ex e = Cond();
      bool not_null = e.not_null;
      Scope* s = scopes_.empty() ? nullptr : scopes_.back();
      if (positions && s && s->items) {
        if (e.lit == Ex::Lit::Number && pos_ == at + 1) {
          const long n = WholeNumber(e.value);
          if (n >= 1 && static_cast<size_t>(n) <= s->items->size()) not_null = (*s->items)[n - 1].not_null;
          else not_null = false;
        } else if (pos_ == at + 1 && (t_[at].kind == TokenKind::Word || t_[at].kind == TokenKind::Quoted)) {
          const std::string name = t_[at].kind == TokenKind::Quoted ? t_[at].text.substr(1, t_[at].text.size() - 2)
                                                                   : UpperCaseAscii(t_[at].text);
          for (const OutCol& c : *s->items)
            if (SameName(c.name, name)) not_null = c.not_null;
        }
      }
      out += e.wide ? Narrow(e, "numa ordenação").sql : e.sql;
      bool desc = false;
      if (AcceptWord("DESC")) desc = true, out += " DESC";
      else if (AcceptWord("ASC")) out += " ASC";
      if (AcceptWord("NULLS")) {
        if (AcceptWord("FIRST")) out += " NULLS FIRST";
        else if (AcceptWord("LAST")) out += " NULLS LAST";
        else Unsupported("NULLS sem FIRST ou LAST");
      } else if (!not_null) {
        out += desc ? " NULLS FIRST" : " NULLS LAST";
      }
      if (!AcceptSym(",")) break;
    }
    return out;
  }

  // ---- INSERT, UPDATE, DELETE

  // The target table of a statement that writes, as a scope's source.
  Source Target(Scope& scope) {
    Source s;
    s.table = TableName(Name());
    bool plain = false;
    if (const std::vector<OutCol>* cols = TableColumns(s.table, plain)) s.cols = *cols;
    s.plain_table = plain;
    s.sql = s.table;
    std::string sql, key;
    if (!AtWord("SET") && !AtWord("VALUES") && !AtWord("WHERE") && Alias(sql, key)) {
      s.alias = key;
      s.sql += " " + sql;
    }
    scope.sources.push_back(s);
    return s;
  }

  Ty ColumnType(const Source& s, const std::string& column) const {
    for (const OutCol& c : s.cols)
      if (SameName(c.name, column)) return c.ty;
    return Ty::Unknown;
  }

  std::string Insert() {
    ExpectWord("INSERT");
    ExpectWord("INTO");
    Scope scope;
    Entered entered(*this, scope);
    Source target = Target(scope);
    std::string out = "INSERT INTO " + WithAs(target);
    std::vector<Ty> types;
    std::vector<std::string> columns;
    if (AtSym("(") && !AtQueryStart(1)) {
      ++pos_;
      std::string names;
      for (;;) {
        std::vector<std::string> parts;
        names += (names.empty() ? "" : ", ") + Name(&parts);
        types.push_back(ColumnType(target, parts.back()));
        columns.push_back(parts.back());
        if (!AcceptSym(",")) break;
      }
      ExpectSym(")");
      out += " (" + names + ")";
    } else {
      for (const OutCol& c : target.cols) types.push_back(c.ty), columns.push_back(c.name);
    }
    scope.sources.clear();  // the values see no columns of the target
    if (AcceptWord("VALUES")) {
      std::string rows;
      do {  // one row, or several (as SQLite takes them)
        ExpectSym("(");
        std::string values;
        SequenceRow sequences(*this, NewSequenceRow(std::to_string(row_keys_.size() + 1)));
        for (size_t i = 0;; ++i) {
          Ex e = Cond();
          Assign(e, i < types.size() ? types[i] : Ty::Unknown);
          if (i < columns.size()) Fit(e, target, columns[i]);
          values += (values.empty() ? "" : ", ") + e.sql;
          if (!AcceptSym(",")) break;
        }
        ExpectSym(")");
        rows += (rows.empty() ? "(" : ", (") + values + ")";
      } while (AcceptSym(","));
      return out + " VALUES " + rows;
    }
    if (AtWord("SELECT")) sequence_select_ = pos_;
    if (AtQueryStart() || AtSym("(")) {
      std::vector<OutCol> cols;
      const std::string q = Query(&cols);
      return out + " " + Fitted(q, cols, target, columns, types);
    }
    Unsupported(Tok() ? Tok()->text : "INSERT sem valores");
  }

  std::string Update() {
    ExpectWord("UPDATE");
    Scope scope;
    Entered entered(*this, scope);
    Source target = Target(scope);
    ExpectWord("SET");
    std::string sets;
    // Each row the statement changes is told by its ROWID.
    const int sequence_row = NewSequenceRow("ROWID");
    SequenceRow sequences(*this, sequence_row);
    for (;;) {
      if (AcceptSym("(")) {
        std::string names;
        std::vector<std::string> assigned;
        for (;;) {
          std::vector<std::string> parts;
          Name(&parts);
          assigned.push_back(parts.back());
          names += (names.empty() ? "" : ", ") + UpperOrQuoted(parts.back());
          if (!AcceptSym(",")) break;
        }
        ExpectSym(")");
        ExpectSym("=");
        ExpectSym("(");
        std::vector<OutCol> cols;
        const std::string q = Query(&cols, true);
        ExpectSym(")");
        std::vector<Ty> types;
        for (const std::string& column : assigned) types.push_back(ColumnType(target, column));
        sets += (sets.empty() ? "" : ", ") + ("(" + names + ") = (" + Fitted(q, cols, target, assigned, types) + ")");
      } else {
        std::vector<std::string> parts;
        Name(&parts);  // SQLite takes the column without its table's name
        ExpectSym("=");
        Ex e = Cond();
        Assign(e, ColumnType(target, parts.back()));
        Fit(e, target, parts.back());
        sets += (sets.empty() ? "" : ", ") + UpperOrQuoted(parts.back()) + " = " + e.sql;
      }
      if (!AcceptSym(",")) break;
    }
    if (RowTakesSequences(sequence_row) && !target.plain_table && !target.cols.empty())
      Unsupported("NEXTVAL ou CURRVAL ao alterar uma visão");
    SequenceRow no_sequences(*this, -1);
    return "UPDATE " + WithAs(target) + " SET " + sets + WriteWhere(scope, target);
  }

  std::string Delete() {
    ExpectWord("DELETE");
    AcceptWord("FROM");
    Scope scope;
    Entered entered(*this, scope);
    Source target = Target(scope);
    return "DELETE FROM " + WithAs(target) + WriteWhere(scope, target);
  }

  // The WHERE of an UPDATE or DELETE; a ROWNUM bound takes the first rows that meet the rest.
  std::string WriteWhere(Scope& scope, const Source& target) {
    if (!AcceptWord("WHERE")) return "";
    scope.clause = Scope::Clause::Where;
    long limit = kNoLimit;
    std::string where = WhereCondition(limit);
    scope.clause = Scope::Clause::Other;
    if (limit == kNoLimit) return where.empty() ? "" : " WHERE " + where;
    if (!target.plain_table) Unsupported("ROWNUM ao alterar uma visão");
    const std::string q = target.alias.empty() ? target.table : target.sql.substr(target.sql.rfind(' ') + 1);
    return " WHERE ROWID IN (SELECT " + q + ".ROWID FROM " + target.sql + (where.empty() ? "" : " WHERE " + where) +
           " LIMIT " + std::to_string(limit) + ")";
  }

  // The target as SQLite names it with its alias ("TABLE AS A").
  static std::string WithAs(const Source& target) {
    if (target.alias.empty()) return target.sql;
    const size_t space = target.sql.rfind(' ');
    return target.sql.substr(0, space) + " AS" + target.sql.substr(space);
  }

  static std::string UpperOrQuoted(const std::string& part) {
    return part == UpperCaseAscii(part) ? part : "\"" + part + "\"";
  }

  // A value stored in a column of that type, converted as Oracle converts it.
  void Assign(Ex& e, Ty column) {
    // A number past 15 significant digits is refused rather than stored rounded (into a text
    // column it goes as its text).
    if (e.wide && column != Ty::Text) e = Narrow(e, "guardado numa coluna");
    if (e.ty == Ty::Null || column == Ty::Unknown) return;
    if (e.param >= 0) {
      Convert(e, column == Ty::Text ? ParamConversion::Text
                 : column == Ty::Integer ? ParamConversion::Integer
                 : column == Ty::Number ? ParamConversion::Number
                                        : ParamConversion::Date);
      return;
    }
    switch (column) {
      case Ty::Text:
        if (Numeric(e.ty) || e.ty == Ty::Date) e = Call("TO_CHAR", {e}, Ty::Text);
        break;
      case Ty::Number:
      case Ty::Integer:
        if (e.ty == Ty::Date) Fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        if (e.ty == Ty::Text) e = ToNumber(e);
        if (column == Ty::Integer && e.ty != Ty::Integer) e = Call("ROUND", {e}, Ty::Integer);
        break;
      case Ty::Date:
        if (Numeric(e.ty)) Fail("ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
        if (e.ty == Ty::Text) e = ToDate(e);
        break;
      default:
        break;
    }
  }

  // The size a column of the target declares.
  ColumnLimit Limit(const Source& target, const std::string& column) {
    const TableInfo* info = schema_ && !target.table.empty() ? schema_->Table(target.table) : nullptr;
    if (!info) return {};
    for (const ColumnInfo& c : info->columns)
      if (SameName(c.name, column)) return LimitOfDecl(c.type);
    return {};
  }

  // The rows of query `q` (of columns `cols`) as they go into the target's `columns` (of
  // `types`): each value through its column's check of size (Fit), a number past 15 digits
  // refused where a number is stored, the query's columns named by a common table expression;
  // `q` itself when no column needs a check.
  std::string Fitted(const std::string& q, const std::vector<OutCol>& cols, const Source& target,
                     const std::vector<std::string>& columns, const std::vector<Ty>& types) {
    std::string fitted, names;
    bool fits = false;
    for (size_t i = 0; i < cols.size(); ++i) {
      const std::string name = "KB_C" + std::to_string(i + 1);
      names += (i ? ", " : "") + name;
      Ex e;
      e.sql = name;
      e.ty = cols[i].ty;
      if (cols[i].wide && (i >= types.size() || types[i] != Ty::Text)) e = Narrow(e, "guardado numa coluna"), fits = true;
      if (i < columns.size()) fits = Fit(e, target, columns[i]) || fits;
      fitted += (i ? ", " : "") + e.sql;
    }
    if (!fits) return q;
    return "WITH KB_LINHAS(" + names + ") AS (" + q + ") SELECT " + fitted + " FROM KB_LINHAS";
  }

  // A value stored in a column that declares its size: a text of more bytes (characters, for
  // a size in CHAR) is refused with ORA-12899, a CHAR is blank-padded; a number is rounded to
  // the column's scale, then refused with ORA-01438 when it has more digits than its precision
  // allows. False when the column declares no size.
  bool Fit(Ex& e, const Source& target, const std::string& column) {
    const ColumnLimit limit = Limit(target, column);
    if (limit.kind == ColumnLimit::kNone || e.ty == Ty::Null) return false;
    if (limit.kind == ColumnLimit::kNumber) {
      e = Call("KB_FIT_NUMBER", {e, NumberEx(std::to_string(limit.size)), NumberEx(std::to_string(limit.scale))},
               limit.scale <= 0 ? Ty::Integer : Ty::Number);
      return true;
    }
    std::string name;
    for (const std::string& part : {target.table, UpperCaseAscii(column)}) {
      size_t from = 0;
      for (size_t dot = part.find('.'); ; dot = part.find('.', from)) {
        const std::string piece = part.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (piece != "temp") name += (name.empty() ? "\"" : ".\"") + piece + "\"";
        if (dot == std::string::npos) break;
        from = dot + 1;
      }
    }
    e = Call("KB_FIT_TEXT", {e, NumberEx(std::to_string(limit.size)), NumberEx(std::to_string(limit.kind)), TextEx(name)},
             Ty::Text);
    return true;
  }

  // ---- conditions

  static std::string Wrap(const Ex& e, int level) { return e.prec >= level ? e.sql : "(" + e.sql + ")"; }

  Ex Logical(const Ex& a, const char* op, const Ex& b, int level) {
    Ex e;
    e.sql = Wrap(a, level) + " " + op + " " + Wrap(b, level + 1);
    e.ty = Ty::Cond;
    e.prec = level;
    return e;
  }

  // A "(+)" only in a condition joined to the others by AND at the top of the WHERE clause.
  Ex Cond() {
    Depth depth(*this);
    const int marks = JoinMarks();
    Ex left = AndCond();
    if (!AtWord("OR")) return left;
    while (AcceptWord("OR")) left = Logical(left, "OR", AndCond(), kOr);
    if (JoinMarks() != marks) Fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
    return left;
  }

  Ex AndCond() {
    const int marks = JoinMarks();
    Ex left = NotCond();
    if (!AtWord("AND")) return left;
    while (AcceptWord("AND")) left = Logical(left, "AND", NotCond(), kAnd);
    if (JoinMarks() != marks) Unsupported("(+) numa condição entre parênteses (escreva as condições sem os parênteses)");
    return left;
  }

  Ex NotCond() {
    Depth depth(*this);
    if (AcceptWord("NOT")) {
      const int marks = JoinMarks();
      Ex e = NotCond();
      if (JoinMarks() != marks) Unsupported("(+) numa condição com NOT");
      Ex out;
      out.sql = "NOT " + Wrap(e, kNot);
      out.ty = Ty::Cond;
      out.prec = kNot;
      return out;
    }
    return Predicate();
  }

  Ex CondEx(std::string sql) {
    Ex e;
    e.sql = std::move(sql);
    e.ty = Ty::Cond;
    e.prec = kCmp;
    return e;
  }

  Ex Predicate() {
    if (AcceptWord("EXISTS")) {
      ExpectSym("(");
      const std::string q = Query(nullptr);
      ExpectSym(")");
      Ex e = CondEx("EXISTS (" + q + ")");
      e.prec = kAtom;
      return e;
    }
    Ex left = Additive();
    if (AcceptWord("IS")) {
      const bool negated = AcceptWord("NOT");
      ExpectWord("NULL");
      return CondEx(Wrap(left, kAdd) + (negated ? " IS NOT NULL" : " IS NULL"));
    }
    const bool negated = AtWord("NOT") && (AtWord("LIKE", 1) || AtWord("IN", 1) || AtWord("BETWEEN", 1));
    if (negated) ++pos_;
    const std::string no = negated ? " NOT" : "";
    if (AcceptWord("LIKE")) {
      Ex pattern = Additive();
      AsText(left);
      AsText(pattern);
      std::string out = Wrap(left, kAdd) + no + " LIKE " + Wrap(pattern, kAdd);
      if (AcceptWord("ESCAPE")) {
        Ex escape = Additive();
        AsText(escape);
        out += " ESCAPE " + Wrap(escape, kAdd);
      }
      return CondEx(out);
    }
    if (AcceptWord("BETWEEN")) {
      Ex low = Additive();
      ExpectWord("AND");
      Ex high = Additive();
      std::vector<Ex*> others{&low, &high};
      Comparable(left, others);
      if (PaddedAtRun(left, low) || PaddedAtRun(left, high)) {
        // Each bound as it compares (blank-padded or not), `left` evaluated once.
        const std::string flags = std::string(PaddedAtRun(left, low) ? "P" : "N") + (PaddedAtRun(left, high) ? "P" : "N");
        Ex e = CondEx((negated ? "NOT " : "") + ("KB_CHAR_BETWEEN(" + left.sql + ", " + low.sql + ", " + high.sql + ", '" +
                                                   flags + "')"));
        e.prec = negated ? kNot : kAtom;
        return e;
      }
      if (left.wide || low.wide || high.wide) {
        Ex e = CondEx((negated ? "NOT (" : "(") + Compared(left, ">=", low) + " AND " + Compared(left, "<=", high) + ")");
        e.prec = kAtom;
        return e;
      }
      return CondEx(Wrap(left, kAdd) + no + " BETWEEN " + Wrap(low, kAdd) + " AND " + Wrap(high, kAdd));
    }
    if (AcceptWord("IN")) {
      const int marks = JoinMarks();
      const auto no_marks = [&] {
        if (marks > 0 || JoinMarks() != marks) Fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
      };
      ExpectSym("(");
      if (AtQueryStart()) {
        std::vector<OutCol> cols;
        const std::string q = Query(&cols);
        ExpectSym(")");
        no_marks();
        if (cols.size() == 1) {
          Ex column;
          column.ty = cols[0].ty;
          std::vector<Ex*> others{&column};
          Comparable(left, others);
        }
        return CondEx(Wrap(left, kAdd) + no + " IN (" + q + ")");
      }
      std::vector<Ex> list;
      for (;;) {
        list.push_back(Additive());
        if (!AcceptSym(",")) break;
      }
      ExpectSym(")");
      no_marks();
      std::vector<Ex*> others;
      for (Ex& e : list) others.push_back(&e);
      Comparable(left, others);
      if (std::any_of(list.begin(), list.end(), [&](const Ex& e) { return PaddedAtRun(left, e); })) {
        // Each value as it compares (blank-padded or not), `left` evaluated once.
        std::string flags, values;
        for (const Ex& e : list) flags += PaddedAtRun(left, e) ? "P" : "N", values += ", " + e.sql;
        Ex e = CondEx((negated ? "NOT " : "") + ("KB_CHAR_IN(" + left.sql + ", '" + flags + "'" + values + ")"));
        e.prec = negated ? kNot : kAtom;
        return e;
      }
      std::string items;
      for (const Ex& e : list) items += (items.empty() ? "" : ", ") + e.sql;
      return CondEx(Wrap(left, kAdd) + no + " IN (" + items + ")");
    }
    if (negated) Unsupported("NOT");
    static const char* const kComparisons[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    for (const char* op : kComparisons) {
      if (!AtSym(op)) continue;
      ++pos_;
      if (AtWord("ANY") || AtWord("SOME") || AtWord("ALL")) Unsupported(std::string(op) + " " + Tok()->text);
      Ex right = Additive();
      std::vector<Ex*> others{&right};
      Comparable(left, others);
      const std::string sop = std::strcmp(op, "!=") == 0 || std::strcmp(op, "^=") == 0 ? "<>" : op;
      return CondEx(Comparison(left, sop, right));
    }
    return left;
  }

  // An order comparison where a value may be a number past 15 significant digits, which the
  // engine orders after every number: by the exact values (KB_CMP). Equality needs no such
  // care: equal numbers are equal values of the engine, a wide one never equals another kind.
  static std::string Compared(const Ex& a, const std::string& op, const Ex& b) {
    return "KB_CMP(" + a.sql + ", " + b.sql + ") " + op + " 0";
  }

  // A text where Oracle wants one (LIKE): numbers and dates as their text.
  void AsText(Ex& e) {
    if (e.param >= 0) Convert(e, ParamConversion::Text);
    else if (Numeric(e.ty) || e.ty == Ty::Date) e = Call("TO_CHAR", {e}, Ty::Text);
  }

  // Makes `x` and each of `others` comparable as Oracle compares them (data type comparison
  // rules): a text with a number as numbers, a text with a date as dates; a parameter as the
  // other side's type takes it. Two CHAR texts compare blank-padded: see Comparison.
  void Comparable(Ex& x, const std::vector<Ex*>& others) {
    bool numbers = false, dates = false, texts = false;
    for (const Ex* o : others) {
      numbers = numbers || Numeric(o->ty);
      dates = dates || o->ty == Ty::Date;
      texts = texts || o->ty == Ty::Text;
    }
    if (x.ty == Ty::Text && numbers) x = ToNumber(x);
    else if (x.ty == Ty::Text && dates) x = ToDate(x);
    else if (x.param >= 0) {
      if (numbers) Convert(x, ParamConversion::Number);
      else if (dates) Convert(x, ParamConversion::Date);
      else if (texts) Convert(x, ParamConversion::TextOnly);
    }
    PadLiterals(x, others);
    for (Ex* o : others) {
      if (o->ty == Ty::Text && Numeric(x.ty)) *o = ToNumber(*o);
      else if (o->ty == Ty::Text && x.ty == Ty::Date) *o = ToDate(*o);
      else if (o->param >= 0) {
        if (Numeric(x.ty)) Convert(*o, ParamConversion::Number);
        else if (x.ty == Ty::Date) Convert(*o, ParamConversion::Date);
        else if (x.ty == Ty::Text) Convert(*o, ParamConversion::TextOnly);
      }
      if ((x.ty == Ty::Date && Numeric(o->ty)) || (Numeric(x.ty) && o->ty == Ty::Date))
        Fail(std::string("ORA-00932: inconsistent datatypes: expected ") + (x.ty == Ty::Date ? "DATE got NUMBER" : "NUMBER got DATE"));
    }
  }

  // Whether `a` and `b` compare blank-padded (both CHAR texts) with a function of the engine:
  // two literals need none (PadLiterals).
  static bool PaddedAtRun(const Ex& a, const Ex& b) {
    return a.fixed && b.fixed && a.ty == Ty::Text && b.ty == Ty::Text &&
           !(a.lit == Ex::Lit::Text && b.lit == Ex::Lit::Text);
  }

  // Blank-padded semantics between text literals: `x` and the literals among `others` are
  // padded with blanks to the longest one's length, where the engine's binary comparison is
  // Oracle's.
  static void PadLiterals(Ex& x, const std::vector<Ex*>& others) {
    if (x.lit != Ex::Lit::Text) return;
    std::vector<Ex*> literals{&x};
    for (Ex* o : others)
      if (o->lit == Ex::Lit::Text) literals.push_back(o);
    if (literals.size() < 2) return;
    size_t width = 0;
    for (const Ex* e : literals) width = std::max(width, Utf8Length(e->value));
    for (Ex* e : literals) {
      const size_t length = Utf8Length(e->value);
      if (length == width) continue;
      e->value += std::string(width - length, ' ');
      e->sql = Quote(e->value);
    }
  }

  // `a op b` once the two are comparable: two CHAR texts blank-padded (the shorter as if
  // padded with blanks), an order of numbers where one may be past 15 digits exactly (KB_CMP),
  // anything else as the engine compares.
  static std::string Comparison(const Ex& a, const std::string& op, const Ex& b) {
    if (PaddedAtRun(a, b)) return "KB_CHAR_CMP(" + a.sql + ", " + b.sql + ") " + op + " 0";
    if (op != "=" && op != "<>" && (a.wide || b.wide)) return Compared(a, op, b);
    return Wrap(a, kAdd) + " " + op + " " + Wrap(b, kAdd);
  }

  // A text taken as a number (the decimal comma): a literal at once, anything else by TO_NUMBER.
  Ex ToNumber(const Ex& e) {
    if (e.lit == Ex::Lit::Text) {
      sql::Decimal d;
      if (sql::FromText(e.value, d)) {
        int64_t whole = 0;
        if (sql::ToInt64(d, whole)) return NumberEx(std::to_string(whole));
        if (sql::FitsDouble(d)) return NumberEx(NumberLiteral(sql::ToDouble(d)));
        return WideEx(d);
      }
    }
    return Call("TO_NUMBER", {e}, Ty::Number);
  }

  // A number past 15 significant digits as a constant: the layer's blob (sql::WideBytes).
  Ex WideEx(const sql::Decimal& d) {
    static const char kHex[] = "0123456789ABCDEF";
    Ex e;
    e.sql = "X'";
    for (unsigned char c : sql::WideBytes(d)) e.sql += kHex[c >> 4], e.sql += kHex[c & 15];
    e.sql += "'";
    e.ty = sql::IsWhole(d) ? Ty::Integer : Ty::Number;
    e.not_null = true;
    e.wide = true;
    return e;
  }

  // A text taken as a date with the session's format "DD/MM/YYYY".
  Ex ToDate(const Ex& e) {
    Ex mask;
    mask.sql = "NULL";
    Ex text_value = NumberEx("1");
    return Call("TO_DATE", {e, mask, text_value}, Ty::Date);
  }

  // ---- arithmetic and ||

  Ex Additive() {
    Ex left = Mult();
    for (;;) {
      if (AtSym("||")) {
        std::vector<Ex> parts{left};
        while (AcceptSym("||")) parts.push_back(Mult());
        left = Concat(parts);
        continue;
      }
      if (AtSym("+") || AtSym("-")) {
        const std::string op = Tok()->text;
        ++pos_;
        left = Arith(left, op, Mult());
        continue;
      }
      return left;
    }
  }

  Ex Mult() {
    Ex left = Unary();
    while (AtSym("*") || AtSym("/")) {
      const std::string op = Tok()->text;
      ++pos_;
      left = Arith(left, op, Unary());
    }
    return left;
  }

  Ex Unary() {
    Depth depth(*this);
    if (AcceptSym("+")) return Unary();
    if (AcceptSym("-")) {
      Ex e = Unary();
      if (e.lit == Ex::Lit::Number) {
        e.sql = "-" + e.sql;
        e.value = "-" + e.value;
        e.prec = kUnary;
        return e;
      }
      if (e.ty == Ty::Text) e = ToNumber(e);
      if (e.ty == Ty::Null) return e;
      if (e.ty == Ty::Date) Fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
      if (Numeric(e.ty) && !e.wide) {
        Ex out;
        out.sql = "-" + Wrap(e, kUnary);
        out.ty = e.ty;
        out.prec = kUnary;
        out.not_null = e.not_null;
        return out;
      }
      return Call("KB_SUB", {NumberEx("0"), e}, Ty::Number);
    }
    if (AtWord("PRIOR")) Unsupported("PRIOR");
    return Primary();
  }

  // `||`: NULL counts as an empty text; numbers and dates become their text; an empty result is
  // NULL. A part known to be text is joined as it is.
  Ex Concat(const std::vector<Ex>& parts) {
    std::string chain;
    bool never_empty = false, fixed = true;
    size_t count = 0;
    const Ex* only = nullptr;
    for (const Ex& p : parts) {
      if (p.ty == Ty::Null) continue;
      fixed = fixed && p.fixed;  // CHAR only when every part is
      std::string piece;
      if (p.lit == Ex::Lit::Text) {
        piece = p.sql;
        never_empty = true;
      } else if (p.is_concat) {
        piece = p.concat;
        never_empty = never_empty || p.never_empty;
      } else if (p.ty == Ty::Text) {
        piece = "COALESCE(" + p.sql + ", '')";
        only = &p;
      } else {
        piece = "COALESCE(TO_CHAR(" + p.sql + "), '')";
      }
      ++count;
      chain += (chain.empty() ? "" : " || ") + piece;
    }
    if (count == 0) return NullEx();
    if (count == 1 && only) return *only;  // a text alone: NULL stays NULL
    Ex e;
    e.ty = Ty::Text;
    e.is_concat = true;
    e.concat = chain;
    e.never_empty = never_empty;
    e.not_null = never_empty;
    e.fixed = fixed;
    e.sql = never_empty ? chain : "NULLIF(" + chain + ", '')";
    e.prec = never_empty ? kAdd : kAtom;
    return e;
  }

  // + - * / as Oracle computes them: exact decimal arithmetic on numbers (whole numbers stay the
  // engine's own), a number of days added to or taken from a date, the days between two dates.
  Ex Arith(Ex a, const std::string& op, Ex b) {
    if (a.ty == Ty::Text) a = ToNumber(a);
    if (b.ty == Ty::Text) b = ToNumber(b);
    const bool ad = a.ty == Ty::Date, bd = b.ty == Ty::Date;
    if (a.ty == Ty::Null || b.ty == Ty::Null) {
      Ex e = NullEx();
      e.ty = (ad || bd) && op == "+" ? Ty::Date : Ty::Number;
      e.sql = "NULL";
      return e;
    }
    if (ad || bd) {
      if (op == "+") {
        if (ad && bd) Fail("ORA-00975: date + date not allowed");
        const Ex& d = ad ? a : b;
        const Ex& n = ad ? b : a;
        if (Numeric(n.ty)) return Call("KB_DATE_ADD", {d, n}, Ty::Date);
        return Call("KB_ADD", {a, b}, Ty::Unknown);
      }
      if (op == "-") {
        if (ad && bd) return Call("KB_DATE_DIFF", {a, b}, Ty::Number);
        if (ad && Numeric(b.ty)) return Call("KB_DATE_SUB", {a, b}, Ty::Date);
        if (bd && Numeric(a.ty)) Fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        return Call("KB_SUB", {a, b}, Ty::Unknown);
      }
      Fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    }
    const bool numbers = Numeric(a.ty) && Numeric(b.ty);
    // The engine's own arithmetic on whole numbers turns a result past 64 bits into a double:
    // only two literals of at most nine digits are sure to stay within them.
    auto small = [](const Ex& x) {
      return x.lit == Ex::Lit::Number && x.ty == Ty::Integer && x.value.size() <= (x.value[0] == '-' ? 10u : 9u);
    };
    if (op != "/" && small(a) && small(b)) {
      Ex e;
      const int level = op == "*" ? kMul : kAdd;
      e.sql = Wrap(a, level) + " " + op + " " + Wrap(b, level + 1);
      e.ty = Ty::Integer;
      e.prec = level;
      e.not_null = a.not_null && b.not_null;
      return e;
    }
    const char* fn = op == "+" ? "KB_ADD" : op == "-" ? "KB_SUB" : op == "*" ? "KB_MUL" : "KB_DIV";
    const bool whole = a.ty == Ty::Integer && b.ty == Ty::Integer && op != "/";
    return Call(fn, {a, b}, whole ? Ty::Integer : numbers || op == "*" || op == "/" ? Ty::Number : Ty::Unknown);
  }

  // ---- primaries

  Ex NullEx() {
    Ex e;
    e.sql = "NULL";
    e.ty = Ty::Null;
    e.lit = Ex::Lit::Null;
    return e;
  }

  Ex TextEx(const std::string& value) {
    Ex e;
    e.sql = Quote(value);
    e.value = value;
    e.lit = Ex::Lit::Text;
    e.ty = Ty::Text;
    e.not_null = true;
    e.fixed = true;
    return e;
  }

  Ex NumberEx(const std::string& text) {
    Ex e;
    e.sql = text;
    e.value = text;
    e.lit = Ex::Lit::Number;
    e.ty = text.find_first_of(".eE") == std::string::npos ? Ty::Integer : Ty::Number;
    e.not_null = true;
    return e;
  }

  // A call of one of the layer's functions; a number it gives may be wide (Ex::wide).
  Ex Call(const std::string& name, const std::vector<Ex>& args, Ty ty) {
    Ex e;
    e.sql = name + "(";
    for (size_t i = 0; i < args.size(); ++i) e.sql += (i ? ", " : "") + args[i].sql;
    e.sql += ")";
    e.ty = ty;
    e.wide = Numeric(ty) || ty == Ty::Unknown;
    return e;
  }

  Ex Primary() {
    Depth depth(*this);
    const Token* k = Tok();
    if (!k) Unsupported("fim da instrução (esperada uma expressão)");
    switch (k->kind) {
      case TokenKind::Number: {
        // The engine holds a number as a whole number of 64 bits or as a double (15 significant
        // digits): a literal past them is the layer's own blob, of up to 38 digits (Oracle's
        // precision; a literal of more is refused rather than rounded).
        ++pos_;
        if (ExactLiteral(k->text)) return NumberEx(k->text);
        std::string text = k->text;
        std::replace(text.begin(), text.end(), '.', ',');
        sql::Decimal d;
        if (!sql::FromText(text, d) || SignificantDigits(k->text) > 38)
          Unsupported("número com mais de 38 algarismos significativos: " + k->text);
        return WideEx(d);
      }
      case TokenKind::String: {
        ++pos_;
        if (k->text == "''") return NullEx();
        Ex e;
        e.sql = k->text;
        e.value = LiteralValue(k->text);
        e.lit = Ex::Lit::Text;
        e.ty = Ty::Text;
        e.not_null = true;
        e.fixed = true;
        return e;
      }
      case TokenKind::Param:
        ++pos_;
        return Param(k->text);
      case TokenKind::Symbol:
        if (k->text == "(") return Parenthesized();
        Unsupported(k->text);
      case TokenKind::Quoted:
      case TokenKind::Word:
        return WordPrimary();
    }
    Unsupported(k->text);
  }

  Ex Parenthesized() {
    ExpectSym("(");
    if (AtQueryStart()) {
      std::vector<OutCol> cols;
      const std::string q = Query(&cols, true);
      ExpectSym(")");
      Ex e;
      e.sql = "(" + q + ")";
      if (cols.size() == 1) e.ty = cols[0].ty, e.wide = cols[0].wide, e.fixed = cols[0].fixed;
      return e;
    }
    std::vector<Ex> list;
    for (;;) {
      list.push_back(Cond());
      if (!AcceptSym(",")) break;
    }
    ExpectSym(")");
    if (list.size() == 1) {
      Ex e = list[0];
      e.sql = "(" + e.sql + ")";
      e.prec = kAtom;
      e.is_concat = false;
      e.column.clear();
      return e;
    }
    Ex e;
    e.sql = "(";
    for (size_t i = 0; i < list.size(); ++i) e.sql += (i ? ", " : "") + list[i].sql;
    e.sql += ")";
    return e;
  }

  Ex WordPrimary() {
    const Token& k = *Tok();
    if (k.kind == TokenKind::Word) {
      const std::string up = UpperCaseAscii(k.text);
      const bool called = AtSym("(", 1);
      if (up == "NULL") return ++pos_, NullEx();
      if (up == "CASE") return ++pos_, Case();
      if (up == "CAST" && called) return ++pos_, Cast();
      if (up == "EXTRACT" && called) return ++pos_, Extract();
      if (up == "TRIM" && called) return ++pos_, Trim();
      if ((up == "DATE" || up == "TIMESTAMP") && Tok(1) && Tok(1)->kind == TokenKind::String) return DateLiteral(up);
      if (up == "INTERVAL") Unsupported("INTERVAL");
      if (!called && !AtSym(".", 1)) {
        if (up == "SYSDATE") {
          ++pos_;
          Ex e = Call("SYSDATE", {}, Ty::Date);
          e.not_null = true;
          return e;
        }
        if (up == "USER" || up == "UID") {
          ++pos_;
          Ex e = Call("KB_" + up, {}, up == "USER" ? Ty::Text : Ty::Integer);
          e.not_null = true;
          e.fixed = up == "USER";
          return e;
        }
        if (up == "ROWNUM") return Rownum();
        if (up == "LEVEL" || up == "CONNECT_BY_ROOT" || up == "SYSTIMESTAMP" || up == "CURRENT_DATE" ||
            up == "CURRENT_TIMESTAMP" || up == "ROWNUM")
          Unsupported(up);
      }
      if (IsReserved(k) && up != "ALL") Unsupported(up);
    }
    // A name: a column, a sequence, a package function or a function.
    const size_t at = pos_;
    std::vector<std::string> parts;
    std::string name = Name(&parts);
    std::string chain;
    for (size_t i = 0; i < parts.size(); ++i) chain += (i ? "." : "") + UpperCaseAscii(parts[i]);
    const std::string tail = parts.size() > 1 ? UpperCaseAscii(parts.back()) : "";
    if (t_[at].kind == TokenKind::Word && (tail == "NEXTVAL" || tail == "CURRVAL") && !AtSym("("))
      return SequenceValue(chain.substr(0, chain.rfind('.')), tail == "NEXTVAL");
    const bool marked = AtSym("(") && AtSym("+", 1) && AtSym(")", 2);
    if (marked) pos_ += 3;
    else if (IsKnownFunction(chain)) return PackageCall(chain);
    else if (AtSym("(")) {
      if (parts.size() > 1) Fail("função não suportada: " + chain);
      return Function(chain);
    }
    // A column.
    Ex e;
    const size_t column = chain.find('.', chain.find('.') + 1);
    std::string qualifier = parts.size() > 1 ? chain.substr(0, chain.rfind('.')) : "";
    const std::string session = SessionTable(chain.substr(0, column));
    if (!session.empty() && parts.size() > 2) {
      name = session + chain.substr(column);
      qualifier = session;
    }
    e.sql = name;
    Scope* in = nullptr;
    if (const OutCol* c = Resolve(qualifier, parts.back(), &in)) {
      e.ty = c->ty;
      e.not_null = c->not_null && !marked;
      e.wide = c->wide;
      e.fixed = c->fixed;
      e.origin = c;
      if ((in->clause == Scope::Clause::List || in->clause == Scope::Clause::Having) && in->aggregate_args == 0)
        in->bare_columns.emplace_back(c, in->list_item);
    }
    e.column = parts.back();
    NoteJoinColumn(qualifier, parts.back(), marked);
    return e;
  }

  // The column of that name in the innermost scope that has one.
  // `in`, when given, is set to the scope it was found in.
  const OutCol* Resolve(const std::string& qualifier, const std::string& column, Scope** in = nullptr) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (in) *in = *it;
      const OutCol* found = nullptr;
      int count = 0;
      for (const Source& s : (*it)->sources) {
        if (!qualifier.empty() && !Matches(s, qualifier)) continue;
        for (const OutCol& c : s.cols) {
          if (SameName(c.name, column)) {
            found = &c;
            ++count;
            break;
          }
        }
      }
      if (count == 1) return found;
      if (count > 1) return nullptr;
      if (!qualifier.empty()) {
        bool named = false;
        for (const Source& s : (*it)->sources) named = named || Matches(s, qualifier);
        if (named) return nullptr;
      }
    }
    return nullptr;
  }

  Ex Rownum() {
    Scope* s = scopes_.empty() ? nullptr : scopes_.back();
    if (!s || s->clause != Scope::Clause::List) Unsupported("ROWNUM fora da lista de colunas e de um limite do WHERE");
    ++pos_;
    ++rownums_;
    Ex e;
    e.ty = Ty::Integer;
    e.not_null = true;
    // In an aggregate's (or an analytic function's) arguments, the number each row took as it
    // was read, before the aggregate: a column the FROM clause numbers (SelectText).
    if (s->aggregate_args > 0) {
      s->rownum_in_aggregate = true;
      e.sql = "KB_ROWNUM";
      return e;
    }
    e.sql = "ROW_NUMBER() OVER ()";
    e.rownum = true;
    return e;
  }

  Ex DateLiteral(const std::string& kind) {
    ++pos_;
    const std::string value = LiteralValue(Tok()->text);
    ++pos_;
    if (kind == "TIMESTAMP") Unsupported("TIMESTAMP '" + value + "'");
    // DATE 'YYYY-MM-DD'.
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (value.size() < 8 || std::sscanf(value.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3 || y < 1 || y > 9999)
      Fail("ORA-01861: literal does not match format string: DATE '" + value + "'");
    if (m < 1 || m > 12) Fail("ORA-01843: not a valid month: DATE '" + value + "'");
    if (!IsValidDate(y, m, d))
      Fail("ORA-01847: day of month must be between 1 and last day of month: DATE '" + value + "'");
    char buf[32];
    std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d 00:00:00'", y, m, d);
    Ex e;
    e.sql = buf;
    e.ty = Ty::Date;
    e.not_null = true;
    return e;
  }

  Ex PackageCall(const std::string& chain) {
    Ex e;
    e.sql = FunctionSqlName(chain);
    if (!AtSym("(")) return e.sql += "()", e;
    ++pos_;
    e.sql += "(";
    if (!AtSym(")")) {
      for (bool first = true;; first = false) {
        e.sql += (first ? "" : ", ") + Cond().sql;
        if (!AcceptSym(",")) break;
      }
    }
    ExpectSym(")");
    e.sql += ")";
    return e;
  }

  // A call of one of Oracle's functions.
  Ex Function(const std::string& name) {
    const FnSpec* spec = FindFunction(name);
    if (!spec) Fail("função não suportada: " + name);
    ExpectSym("(");
    std::string prefix;
    std::vector<Ex> args;
    if (spec->flags & kAggregate) {
      if (AcceptWord("DISTINCT")) prefix = "DISTINCT ";
      else AcceptWord("ALL");
    }
    Scope* scope = scopes_.empty() ? nullptr : scopes_.back();
    const bool of_rows = scope && (spec->flags & (kAggregate | kWindow | kWindowOnly));
    const int aggregates_before = scope ? scope->aggregates : 0;
    if (of_rows) ++scope->aggregate_args;
    bool star = false;
    if (name == "COUNT" && AcceptSym("*")) star = true;
    else if (!AtSym(")")) {
      for (;;) {
        args.push_back(Cond());
        if (!AcceptSym(",")) break;
      }
    }
    ExpectSym(")");
    if (of_rows) --scope->aggregate_args;
    const int n = star ? 1 : static_cast<int>(args.size());
    if (n < spec->min || n > spec->max) Fail("ORA-00909: invalid number of arguments: " + name);
    if (name == "DECODE") return Decode(args);
    if (name == "NVL2") return Nvl2(args);
    // MIN and MAX compare with the engine's own order, which puts a number past 15 significant
    // digits after every other: such a number is refused there.
    if ((name == "MIN" || name == "MAX") && args.size() == 1 && args[0].wide) args[0] = Narrow(args[0], "em MIN ou MAX");
    Ex e;
    e.not_null = (spec->flags & kNotNull) != 0;
    e.sql = name + "(" + prefix;
    if (star) e.sql += "*";
    Adjust(name, args);
    for (size_t i = 0; i < args.size(); ++i) e.sql += (i ? ", " : "") + args[i].sql;
    e.sql += ")";
    e.ty = ResultType(*spec, args);
    // The text functions that give the type of their text (CHAR for a CHAR).
    if (name == "UPPER" || name == "LOWER" || name == "INITCAP" || name == "SUBSTR")
      e.fixed = args[0].fixed && args[0].ty == Ty::Text;
    else if (name == "CONCAT")
      e.fixed = (args[0].fixed || args[0].ty == Ty::Null) && (args[1].fixed || args[1].ty == Ty::Null);
    e.wide = (Numeric(e.ty) || e.ty == Ty::Unknown) && WideResult(name, *spec, args);
    const bool over = AtWord("OVER");
    if (over) {
      if (!(spec->flags & (kWindow | kWindowOnly))) Unsupported(name + " OVER");
      e.sql += " " + Over();
    } else if (spec->flags & kWindowOnly) {
      Fail("ORA-30484: missing window specification for this function: " + name);
    } else if ((spec->flags & kAggregate) && scope) {
      if (scope->clause == Scope::Clause::Where) Fail("ORA-00934: group function is not allowed here: " + name);
      scope->aggregate = true;
      scope->nested_aggregate = scope->nested_aggregate || scope->aggregates > aggregates_before;
      ++scope->aggregates;
    }
    if (AtWord("KEEP") || AtWord("WITHIN")) Unsupported(name + " " + Tok()->text);
    return e;
  }

  static constexpr const char* kNullKey = "X'00'";

  // The type of values converted to the first known one's, `t` the next one's: a number is
  // whole only when every value is.
  static Ty Merge(Ty ty, Ty t) {
    if (t == Ty::Null) return ty;
    if (ty == Ty::Unknown) return t;
    return ty == Ty::Integer && t != Ty::Integer ? Ty::Number : ty;
  }

  // `e` converted implicitly to the type `to`, as Oracle converts it where a function takes the
  // type of another argument: a text becomes a number (the decimal comma) or a date (the
  // session's format), a number or a date its text; a number and a date do not convert into
  // each other (ORA-00932). A parameter is bound in that type; a value of unknown type stays
  // as it is, unless `unknown_too` (then the conversion function takes it as it comes).
  void ConvertTo(Ex& e, Ty to, bool unknown_too = false) {
    if (e.ty == Ty::Null || to == Ty::Unknown || to == Ty::Null || to == Ty::Cond) return;
    if (e.param >= 0) {
      Convert(e, to == Ty::Text ? ParamConversion::Text : to == Ty::Date ? ParamConversion::Date : ParamConversion::Number);
      return;
    }
    const bool unknown = e.ty == Ty::Unknown;
    if (unknown && !unknown_too) return;
    switch (to) {
      case Ty::Text:
        if (e.lit == Ex::Lit::Number) {
          const std::string text = sql::NumberToText(std::strtod(e.value.c_str(), nullptr));
          Ex t = TextEx(text);
          t.fixed = false;
          e = t;
        } else if (Numeric(e.ty) || e.ty == Ty::Date || unknown) {
          e = Call("TO_CHAR", {e}, Ty::Text);
        }
        break;
      case Ty::Number:
      case Ty::Integer:
        if (e.ty == Ty::Date) Fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        if (e.ty == Ty::Text) e = ToNumber(e);
        else if (unknown) e = Call("TO_NUMBER", {e}, Ty::Number);
        break;
      case Ty::Date:
        if (Numeric(e.ty)) Fail("ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
        if (e.ty == Ty::Text) e = ToDate(e);
        else if (unknown) e = Call("TO_DATE", {e}, Ty::Date);
        break;
      default:
        break;
    }
  }

  // DECODE(expr, search, result, ..., default) as Oracle evaluates it: expr and each search
  // in the type of the first search (a NULL one: the first search that is not NULL), two NULLs
  // equal, text compared nonpadded; each search evaluated only until one matches, and only the
  // result returned; every result in the type of the first result (text when that is NULL).
  // Written as a CASE, which the engine evaluates so; when the searches' type is not known, the
  // engine's DECODE (which evaluates every argument) compares the values by their own types.
  Ex Decode(std::vector<Ex>& a) {
    const size_t n = a.size();
    const bool has_default = n % 2 == 0;
    const size_t pairs_end = has_default ? n - 1 : n;
    Ty search = Ty::Null;
    for (size_t i = 1; i < pairs_end; i += 2) {
      if (a[i].ty == Ty::Null) continue;
      // A parameter for the first search is taken as expr is.
      search = a[i].param >= 0 && a[i].ty == Ty::Unknown ? a[0].ty : a[i].ty;
      break;
    }
    if (search == Ty::Null) search = a[0].ty;  // only NULL searches: expr as it is
    const bool known = search != Ty::Unknown && search != Ty::Null;
    if (known) {
      ConvertTo(a[0], search, true);
      for (size_t i = 1; i < pairs_end; i += 2) ConvertTo(a[i], search, true);
    }
    // The results: converted here when the CASE runs (the engine's DECODE converts the one it
    // returns, by the first result's value).
    const Ty result = a[2].ty == Ty::Null ? Ty::Text : a[2].ty;
    Ex e;
    e.ty = result;
    e.not_null = has_default && a[n - 1].not_null;
    for (size_t i = 2; i < n; i += 2) {
      if (known && result != Ty::Unknown) ConvertTo(a[i], result, true);
      if (Numeric(result)) e.ty = Merge(e.ty, a[i].ty);
      e.not_null = e.not_null && a[i].not_null;
    }
    if (has_default) {
      if (known && result != Ty::Unknown) ConvertTo(a[n - 1], result, true);
      if (Numeric(result)) e.ty = Merge(e.ty, a[n - 1].ty);
    }
    for (size_t i = 2; i < n; i += 2) e.wide = e.wide || a[i].wide;
    if (has_default) e.wide = e.wide || a[n - 1].wide;
    if (!known) {
      e.sql = "DECODE(";
      for (size_t i = 0; i < n; ++i) e.sql += (i ? ", " : "") + a[i].sql;
      e.sql += ")";
      return e;
    }
    // When expr may be NULL, a NULL (expr's or a search's) compares as a value no text, number
    // or date equals (a BLOB, which DECODE never takes), so that NULL matches NULL; each value is
    // still written, and evaluated, once.
    const bool nulls = !a[0].not_null;
    auto keyed = [&](const Ex& x) {
      if (!nulls || x.not_null) return x.sql;
      return x.ty == Ty::Null ? std::string(kNullKey) : "COALESCE(" + x.sql + ", " + kNullKey + ")";
    };
    e.sql = "CASE " + keyed(a[0]);
    for (size_t i = 1; i < pairs_end; i += 2) e.sql += " WHEN " + keyed(a[i]) + " THEN " + a[i + 1].sql;
    e.sql += (has_default ? " ELSE " + a[n - 1].sql : std::string()) + " END";
    return e;
  }

  // NVL2(expr, if_not_null, if_null): the third value in the type of the second (the second's
  // when it is NULL), only the one returned evaluated.
  Ex Nvl2(std::vector<Ex>& a) {
    const Ty ty = a[1].ty;
    if (ty != Ty::Null && ty != Ty::Unknown) ConvertTo(a[2], ty, true);
    Ex e;
    e.ty = Merge(Merge(Ty::Unknown, a[1].ty), a[2].ty);
    e.sql = "CASE WHEN " + Wrap(a[0], kAdd) + " IS NOT NULL THEN " + a[1].sql + " ELSE " + a[2].sql + " END";
    e.not_null = a[1].not_null && a[2].not_null;
    e.wide = a[1].wide || a[2].wide;
    return e;
  }

  // Whether a number the function gives may be past 15 significant digits: a count, a length, a
  // position or a sign never is, MONTHS_BETWEEN is a double; a sum or an average may be, and
  // the others when one of their arguments may be, or (TO_NUMBER) when it is a text.
  static bool WideResult(const std::string& name, const FnSpec& f, const std::vector<Ex>& args) {
    if (name == "COUNT" || name == "LENGTH" || name == "INSTR" || name == "ASCII" || name == "SIGN" ||
        name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK" || name == "MONTHS_BETWEEN")
      return false;
    if (name == "SUM" || name == "AVG" || name == "MOD" || name == "TO_NUMBER") return true;
    (void)f;
    for (const Ex& a : args)
      if (a.wide || a.ty == Ty::Text || a.ty == Ty::Unknown) return true;
    return false;
  }

  // A value where the engine's own order or storage takes it: refused (KB_NARROW) when it is a
  // number past 15 significant digits, `where` naming the place.
  Ex Narrow(const Ex& e, const char* where) {
    Ex out = Call("KB_NARROW", {e, TextEx(where)}, e.ty);
    out.not_null = e.not_null;
    out.wide = false;
    return out;
  }

  // What some functions take as Oracle takes it.
  void Adjust(const std::string& name, std::vector<Ex>& args) {
    if (name == "TO_DATE") {
      // A text (a literal, a text column) is parsed as text; a date or a number is first turned
      // into its text, as Oracle does.
      if (args[0].ty == Ty::Date || Numeric(args[0].ty)) args[0] = Call("TO_CHAR", {args[0]}, Ty::Text);
      if (args[0].ty == Ty::Text) {
        if (args.size() == 1) args.push_back(NullEx());
        args.push_back(NumberEx("1"));
      }
    } else if (name == "NVL" || name == "GREATEST" || name == "LEAST") {
      // The other values take the type of the first (NVL: of the second when the first is NULL).
      const Ty ty = name == "NVL" && args[0].ty == Ty::Null ? Ty::Unknown : args[0].ty;
      for (size_t i = 1; i < args.size(); ++i) ConvertTo(args[i], ty);
    } else if (name == "COALESCE") {
      // The other values take the type of the first (a literal at once).
      const Ty ty = args[0].ty;
      for (size_t i = 1; i < args.size(); ++i) {
        if (Numeric(ty) && args[i].lit == Ex::Lit::Text) args[i] = ToNumber(args[i]);
        else if (ty == Ty::Text && args[i].lit == Ex::Lit::Number) ConvertTo(args[i], Ty::Text);
      }
    } else if (name == "ADD_MONTHS" || name == "LAST_DAY" || name == "MONTHS_BETWEEN") {
      // Dates: a text in the session's format, a parameter bound as a date.
      for (size_t i = 0; i < (name == "MONTHS_BETWEEN" ? 2u : 1u); ++i) ConvertTo(args[i], Ty::Date);
    } else if (TakesText(name)) {
      // A date given where a text is taken becomes its text in the session's format.
      for (size_t i = 0; i < args.size() && i < (name == "LPAD" || name == "RPAD" || name == "SUBSTR" ? 1u : 3u); ++i)
        if (args[i].ty == Ty::Date) args[i] = Call("TO_CHAR", {args[i]}, Ty::Text);
    }
  }

  static bool TakesText(const std::string& name) {
    static const char* const kText[] = {"SUBSTR", "LPAD",  "RPAD",      "UPPER", "LOWER", "INITCAP", "CONCAT",
                                        "REPLACE", "TRANSLATE", "LTRIM", "RTRIM", "LENGTH", "INSTR"};
    for (const char* f : kText)
      if (name == f) return true;
    return false;
  }

  static Ty ResultType(const FnSpec& f, const std::vector<Ex>& args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i].ty : Ty::Unknown; };
    switch (f.ret) {
      case Ret::Text:
        return Ty::Text;
      case Ret::Number:
        return Ty::Number;
      case Ret::Integer:
        return Ty::Integer;
      case Ret::Date:
        return Ty::Date;
      case Ret::Arg0:
        return arg(0) == Ty::Null ? Ty::Unknown : arg(0);
      case Ret::Arg1:
        return arg(1) == Ty::Null ? Ty::Unknown : arg(1);
      case Ret::Arg2:
        return arg(2) == Ty::Null ? Ty::Unknown : arg(2);
      case Ret::FirstKnown:
        for (const Ex& a : args)
          if (a.ty != Ty::Null && a.ty != Ty::Unknown) return a.ty;
        return Ty::Unknown;
      case Ret::Merged: {
        Ty ty = Ty::Unknown;
        for (const Ex& a : args) ty = Merge(ty, a.ty);
        return ty;
      }
      case Ret::DateOrNumber:
        if (arg(0) == Ty::Date) return Ty::Date;
        if (arg(0) == Ty::Unknown || arg(0) == Ty::Null) return Ty::Unknown;
        return args.size() == 1 ? Ty::Integer : Ty::Number;
      case Ret::Mod:
        return arg(0) == Ty::Integer && arg(1) == Ty::Integer ? Ty::Integer : Ty::Number;
    }
    return Ty::Unknown;
  }

  // OVER ( [PARTITION BY ...] [ORDER BY ...] [a frame] ).
  std::string Over() {
    ExpectWord("OVER");
    ExpectSym("(");
    ++windows_;
    std::string out = "OVER (";
    if (AcceptWord("PARTITION")) {
      ExpectWord("BY");
      out += "PARTITION BY " + ExpressionList();
    }
    if (AtWord("ORDER")) out += (out.size() > 6 ? " " : "") + OrderBy(false);
    if (AtWord("ROWS") || AtWord("RANGE")) {
      int level = 0;
      while (pos_ < end_ && !(level == 0 && AtSym(")"))) {
        if (AtSym("(")) ++level;
        if (AtSym(")")) --level;
        if (Tok()->kind == TokenKind::Param) Unsupported("parâmetro na janela de OVER");
        out += " " + UpperCaseAscii(Tok()->text);
        ++pos_;
      }
    }
    ExpectSym(")");
    return out + ")";
  }

  Ex Case() {
    const bool simple = !AtWord("WHEN");
    Ex operand;
    if (simple) operand = Additive();
    Ty ty = Ty::Unknown;
    bool not_null = true, any = false;
    bool wide = false;
    auto result = [&](const Ex& r) {
      if (r.ty != Ty::Null && ty == Ty::Unknown) ty = r.ty;
      wide = wide || r.wide;
      not_null = not_null && r.not_null;
    };
    std::vector<Ex> whens, thens;
    while (AcceptWord("WHEN")) {
      any = true;
      Ex w = simple ? Additive() : Cond();
      if (simple) {
        // A simple CASE compares values of one type family.
        const bool mixed = (operand.ty == Ty::Text && (Numeric(w.ty) || w.ty == Ty::Date)) ||
                           (w.ty == Ty::Text && (Numeric(operand.ty) || operand.ty == Ty::Date)) ||
                           (operand.ty == Ty::Date && Numeric(w.ty)) || (w.ty == Ty::Date && Numeric(operand.ty));
        if (mixed) Fail("ORA-00932: inconsistent datatypes in CASE");
        if (w.param >= 0) {
          if (Numeric(operand.ty)) Convert(w, ParamConversion::Number);
          else if (operand.ty == Ty::Date) Convert(w, ParamConversion::Date);
          else if (operand.ty == Ty::Text) Convert(w, ParamConversion::TextOnly);
        }
      }
      ExpectWord("THEN");
      Ex r = Cond();
      result(r);
      whens.push_back(std::move(w));
      thens.push_back(std::move(r));
    }
    if (!any) Unsupported("CASE sem WHEN");
    std::string tail;
    if (AcceptWord("ELSE")) {
      Ex r = Cond();
      result(r);
      tail = " ELSE " + r.sql;
    } else {
      not_null = false;
    }
    ExpectWord("END");
    // CHAR values of a simple CASE compare blank-padded: literals padded here; the others, when
    // every value compares so, by their text without its last blanks (equal so exactly when
    // equal blank-padded).
    bool keyed = false;
    if (simple) {
      std::vector<Ex*> others;
      for (Ex& w : whens) others.push_back(&w);
      PadLiterals(operand, others);
      size_t padded = 0, plain = 0;
      for (const Ex& w : whens) {
        if (w.ty == Ty::Null) continue;
        ++(PaddedAtRun(operand, w) ? padded : plain);
      }
      if (padded > 0 && plain > 0) Unsupported("CASE de um CHAR com valores CHAR e VARCHAR2");
      keyed = padded > 0;
    }
    auto key = [&](const Ex& x) { return keyed ? "KB_CHAR_KEY(" + x.sql + ")" : x.sql; };
    std::string out = simple ? "CASE " + key(operand) : "CASE";
    for (size_t i = 0; i < whens.size(); ++i) out += " WHEN " + key(whens[i]) + " THEN " + thens[i].sql;
    Ex e;
    e.sql = out + tail + " END";
    e.ty = ty;
    e.not_null = not_null;
    e.wide = wide;
    return e;
  }

  // CAST(x AS type), as Oracle converts.
  Ex Cast() {
    ExpectSym("(");
    Ex x = Cond();
    ExpectWord("AS");
    const Token* k = Tok();
    if (!k || k->kind != TokenKind::Word) Unsupported("CAST sem tipo");
    const std::string type = UpperCaseAscii(k->text);
    ++pos_;
    std::string decl = type;
    constexpr long kNoScale = -1000;  // KB_CAST_NUMBER's scale when none is given
    long p = -1, s = kNoScale;
    if (AcceptSym("(")) {
      if (!Tok() || Tok()->kind != TokenKind::Number) Unsupported("CAST(... AS " + type + "(...))");
      p = WholeNumber(Tok()->text);
      ++pos_;
      if (AcceptSym(",")) {
        const bool negative = AcceptSym("-");
        if (!Tok() || Tok()->kind != TokenKind::Number) Unsupported("CAST(... AS " + type + "(...))");
        s = WholeNumber(Tok()->text);
        if (negative && s >= 0) s = -s;
        ++pos_;
      }
      if (p < 1 || p > 4000 || (s != kNoScale && (s < -84 || s > 127)))
        Fail("ORA-01727: numeric precision specifier is out of range");
      if (!AcceptWord("CHAR")) AcceptWord("BYTE");
      ExpectSym(")");
      decl += "(" + std::to_string(p) + (s != kNoScale ? "," + std::to_string(s) : "") + ")";
    }
    ExpectSym(")");
    const bool text = type == "VARCHAR2" || type == "VARCHAR" || type == "CHAR" || type == "NVARCHAR2" || type == "NCHAR";
    const bool number = type == "NUMBER" || type == "INTEGER" || type == "INT" || type == "SMALLINT" ||
                        type == "DECIMAL" || type == "NUMERIC" || type == "FLOAT";
    if (!text && !number && type != "DATE") Unsupported("CAST(... AS " + type + ")");
    const bool whole = type == "INTEGER" || type == "INT" || type == "SMALLINT" || (number && p >= 0 && s <= 0 && type != "FLOAT");
    Ex e;
    e.ty = text ? Ty::Text : type == "DATE" ? Ty::Date : whole ? Ty::Integer : Ty::Number;
    // A NULL, or a value that is already of that type and needs no change, keeps the engine's
    // CAST (a column of a compound query keeps its affinity).
    // (Never a number past 15 digits: the engine's CAST would read its blob as a text.)
    const bool same = x.ty == Ty::Null ||
                      (!x.wide && ((e.ty == Ty::Date && x.ty == Ty::Date) ||
                                   (e.ty == Ty::Integer && x.ty == Ty::Integer && p < 0) ||
                                   (e.ty == Ty::Number && Numeric(x.ty) && p < 0 && s == kNoScale) ||
                                   (text && type != "CHAR" && type != "NCHAR" && x.ty == Ty::Text && (p < 0 || p >= 4000))));
    e.wide = number && (x.wide || !Numeric(x.ty));
    if (same) {
      e.sql = "CAST(" + x.sql + " AS " + decl + ")";
      e.not_null = x.not_null;
      return e;
    }
    if (text) {
      if (p < 0) p = 1;
      if (p < 1 || p > 4000) Fail("ORA-00910: specified length too long for its datatype");
      e.fixed = type == "CHAR" || type == "NCHAR";
      e.sql = "KB_CAST_TEXT(" + x.sql + ", " + std::to_string(p) + ", " + (e.fixed ? "1" : "0") + ")";
      return e;
    }
    if (type == "DATE") {
      if (Numeric(x.ty)) Fail("ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
      e.sql = x.ty == Ty::Text ? ToDate(x).sql : Call("TO_DATE", {x}, Ty::Date).sql;
      return e;
    }
    if (x.ty == Ty::Date) Fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    if (whole && s == kNoScale) s = 0;
    e.sql = "KB_CAST_NUMBER(" + x.sql + ", " + std::to_string(type == "INTEGER" || type == "INT" || type == "SMALLINT" ? 38 : p) +
            ", " + std::to_string(s) + ")";
    return e;
  }

  // EXTRACT(YEAR | MONTH | DAY FROM date).
  Ex Extract() {
    ExpectSym("(");
    const Token* k = Tok();
    if (!k || k->kind != TokenKind::Word) Unsupported("EXTRACT");
    const std::string field = UpperCaseAscii(k->text);
    ++pos_;
    ExpectWord("FROM");
    Ex x = Cond();
    ExpectSym(")");
    if (field == "HOUR" || field == "MINUTE" || field == "SECOND")
      Fail("ORA-30076: invalid extract field for extract source: " + field + " de uma data");
    if (field != "YEAR" && field != "MONTH" && field != "DAY") Unsupported("EXTRACT(" + field + " FROM ...)");
    if (x.ty == Ty::Text || Numeric(x.ty)) Fail("ORA-30076: invalid extract field for extract source");
    return Call("KB_EXTRACT", {TextEx(field), x}, Ty::Integer);
  }

  // TRIM(x), TRIM([LEADING | TRAILING | BOTH] [c] FROM x).
  Ex Trim() {
    ExpectSym("(");
    std::string mode = "B";
    bool from = false;
    if (AcceptWord("LEADING")) mode = "L", from = true;
    else if (AcceptWord("TRAILING")) mode = "T", from = true;
    else if (AcceptWord("BOTH")) from = true;
    Ex set;
    set.sql = "' '";
    set.value = " ";
    set.lit = Ex::Lit::Text;
    set.ty = Ty::Text;
    Ex x;
    if (from) {
      if (!AcceptWord("FROM")) {
        set = Additive();
        ExpectWord("FROM");
      }
      x = Cond();
    } else {
      x = Cond();
      if (AcceptWord("FROM")) {
        set = x;
        x = Cond();
        from = true;
      } else if (AtSym(",")) {
        Unsupported("TRIM com dois argumentos (Oracle: TRIM(c FROM x), LTRIM, RTRIM)");
      }
    }
    ExpectSym(")");
    if (x.ty == Ty::Date) x = Call("TO_CHAR", {x}, Ty::Text);
    if (!from) return Call("TRIM", {x}, Ty::Text);
    if (set.lit == Ex::Lit::Text && Utf8Length(set.value) != 1)
      Fail("ORA-30001: trim set should have only one character");
    return Call("KB_TRIM", {x, set, TextEx(mode)}, Ty::Text);
  }

  const std::vector<Token>& t_;
  size_t pos_, end_;
  std::string_view sql_;
  SchemaInfo* schema_;
  int depth_ = 0;
  bool complete_ = true;
  // The statement's first token when it is a SELECT (else none); how many ROWNUM and window
  // functions it holds; the columns its query numbers as its rows are read.
  size_t top_select_ = SIZE_MAX;
  int rownums_ = 0, windows_ = 0;
  std::vector<int> numbered_;
  std::vector<Occurrence> params_;
  // The statement's references to sequences, the key of each row they are taken in, the row
  // being parsed (-1: none may be taken here) and the SELECT whose list makes the rows.
  std::vector<SequenceRef> sequence_refs_;
  std::vector<std::string> row_keys_;
  int sequence_row_ = -1;
  size_t sequence_select_ = SIZE_MAX;
  bool join_marks_ = false;  // the statement writes "(+)"
  std::vector<Scope*> scopes_;
  std::vector<std::pair<std::string, std::vector<OutCol>>> ctes_;
  std::deque<std::vector<OutCol>> table_cols_;
};

}  // namespace

PlainSql RewriteStatement(const std::vector<Token>& tokens, size_t begin, size_t end, std::string_view sql,
                          SchemaInfo* schema, bool& complete) {
  // The rewrite marks parameters with a control character no statement of the system holds.
  for (size_t i = begin; i < end; ++i)
    if (tokens[i].text.find('\x01') != std::string::npos)
      FailStatement("forma não suportada: caractere de controle 0x01", sql);
  return Parser(tokens, begin, end, sql, schema).Statement(complete);
}

}  // namespace kb::db::dialect
