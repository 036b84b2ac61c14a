// The rewrite step from the system's Oracle texts to SQLite, and its override table.
#include "platform/db/dialect.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <set>

#include "platform/db/erp_objects.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace kb::db::dialect {
namespace {

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

std::string Upper(std::string_view s) { return UpperCaseAscii(s); }

bool IsWord(const Token& t, const char* upper_word) {
  if (t.kind != TokenKind::Word) return false;
  const std::string& s = t.text;
  size_t n = std::char_traits<char>::length(upper_word);
  if (s.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != upper_word[i]) return false;
  return true;
}
bool IsSym(const Token& t, const char* sym) { return t.kind == TokenKind::Symbol && t.text == sym; }

[[noreturn]] void Fail(const std::string& what, std::string_view sql) {
  throw EDatabaseError(what + " in statement: " + std::string(sql.substr(0, 200)));
}

// The text of the statements as SQLite gets them, built token by token.
class Writer {
 public:
  void Put(const std::string& text, bool space) {
    if (space && !out_.empty()) out_ += ' ';
    out_ += text;
  }
  std::string& str() { return out_; }

 private:
  std::string out_;
};

// Per parenthesis level: where in a SELECT the rewrite stands and what rownum asked for.
struct Level {
  enum class Clause { None, SelectList, From, Where, Other } clause = Clause::None;
  long limit = -1;
};

class Rewriter {
 public:
  Rewriter(const std::vector<Token>& tokens, std::string_view sql) : t_(tokens), sql_(sql) {}

  PlainSql Run(size_t begin, size_t end) {
    levels_.assign(1, Level{});
    for (size_t i = begin; i < end; ++i) i = One(i, end);
    CloseLevel();
    PlainSql p;
    p.sql = std::move(w_.str());
    p.param_names = std::move(params_);
    return p;
  }

 private:
  // Writes token i (and what it pulls with it); returns the index of the last token taken.
  size_t One(size_t i, size_t end) {
    const Token& k = t_[i];
    switch (k.kind) {
      case TokenKind::String:
        w_.Put(k.text == "''" ? "NULL" : k.text, k.space_before);
        return i;
      case TokenKind::Quoted:
      case TokenKind::Number:
        w_.Put(k.text, k.space_before);
        return i;
      case TokenKind::Param: {
        std::string name = Upper(k.text);
        auto it = std::find(params_.begin(), params_.end(), name);
        size_t index = it - params_.begin();
        if (it == params_.end()) params_.push_back(name);
        w_.Put("?" + std::to_string(index + 1), k.space_before);
        return i;
      }
      case TokenKind::Symbol:
        return SymbolToken(i, end);
      case TokenKind::Word:
        return WordToken(i, end);
    }
    return i;
  }

  size_t SymbolToken(size_t i, size_t end) {
    const Token& k = t_[i];
    if (k.text == "(") {
      if (i + 2 < end && IsSym(t_[i + 1], "+") && IsSym(t_[i + 2], ")"))
        Fail("Oracle outer join \"(+)\" needs an entry in the override table", sql_);
      w_.Put("(", k.space_before);
      levels_.push_back(Level{});
      return i;
    }
    if (k.text == ")") {
      if (levels_.size() > 1) CloseLevel(), levels_.pop_back();
      w_.Put(")", k.space_before);
      return i;
    }
    if (k.text == ";" && i + 1 == end) return i;  // a closing ";" of a single statement
    w_.Put(k.text, k.space_before);
    return i;
  }

  void CloseLevel() {
    Level& l = levels_.back();
    if (l.limit >= 0) w_.Put("LIMIT " + std::to_string(l.limit), true);
    l.limit = -1;
  }

  bool NextIs(size_t i, size_t end, const char* sym) const { return i + 1 < end && IsSym(t_[i + 1], sym); }

  size_t WordToken(size_t i, size_t end) {
    const Token& k = t_[i];
    Level& level = levels_.back();
    std::string up = Upper(k.text);

    if (up == "SELECT") level.clause = Level::Clause::SelectList;
    else if (up == "FROM") level.clause = Level::Clause::From;
    else if (up == "WHERE") level.clause = Level::Clause::Where;
    else if (up == "GROUP" || up == "ORDER" || up == "HAVING" || up == "UNION" || up == "SET" ||
             up == "VALUES")
      level.clause = Level::Clause::Other;

    // A dotted chain: schema.table, table.column, a package routine, a sequence.
    size_t last = i;
    std::string chain = up;
    while (last + 2 < end && IsSym(t_[last + 1], ".") && !t_[last + 1].space_before &&
           t_[last + 2].kind == TokenKind::Word) {
      chain += "." + Upper(t_[last + 2].text);
      last += 2;
    }
    if (last > i) {
      auto dot = chain.rfind('.');
      std::string tail = chain.substr(dot + 1);
      if (tail == "NEXTVAL" || tail == "CURRVAL") {
        w_.Put("KB_" + tail + "('" + chain.substr(0, dot) + "')", k.space_before);
        return last;
      }
      if (IsKnownFunction(chain)) {
        w_.Put(FunctionSqlName(chain) + (NextIs(last, end, "(") ? "" : "()"), k.space_before);
        return last;
      }
      // A session table (schema.table), also as the qualifier of one of its columns.
      const size_t column = chain.find('.', chain.find('.') + 1);
      const std::string session = SessionTable(chain.substr(0, column));
      if (!session.empty()) {
        w_.Put(session + (column == std::string::npos ? "" : chain.substr(column)), k.space_before);
        return last;
      }
      w_.Put(chain, k.space_before);
      return last;
    }

    bool called = NextIs(i, end, "(");
    if (!called && (up == "SYSDATE" || up == "USER" || up == "UID")) {
      w_.Put(up == "SYSDATE" ? "SYSDATE()" : "KB_" + up + "()", k.space_before);
      return i;
    }
    if (IsKnownFunction(up)) {
      w_.Put(FunctionSqlName(up) + (called ? "" : "()"), k.space_before);
      return i;
    }
    if (up == "ROWNUM") return Rownum(i, end);
    if (up == "DELETE") {
      w_.Put("DELETE", k.space_before);
      if (i + 1 < end && !IsWord(t_[i + 1], "FROM")) w_.Put("FROM", true);
      return i;
    }
    if (up == "MINUS") {
      w_.Put("EXCEPT", k.space_before);
      return i;
    }
    w_.Put(up, k.space_before);
    return i;
  }

  // rownum in a select list numbers the rows; "rownum <= n", "rownum < n" and "rownum = 1" in a
  // WHERE clause become a LIMIT of that SELECT.
  size_t Rownum(size_t i, size_t end) {
    Level& level = levels_.back();
    const Token& k = t_[i];
    if (level.clause == Level::Clause::SelectList) {
      w_.Put("ROW_NUMBER() OVER ()", k.space_before);
      bool aliased = i + 1 < end && (IsWord(t_[i + 1], "AS") ||
                                     (t_[i + 1].kind == TokenKind::Word && !IsWord(t_[i + 1], "FROM")) ||
                                     t_[i + 1].kind == TokenKind::Quoted);
      if (!aliased) w_.Put("AS ROWNUM", true);
      return i;
    }
    if (level.clause == Level::Clause::Where && i + 2 < end && t_[i + 2].kind == TokenKind::Number &&
        t_[i + 1].kind == TokenKind::Symbol) {
      const std::string& op = t_[i + 1].text;
      // A whole number only; a fraction, an exponent or a number past the range is refused.
      const std::string& number = t_[i + 2].text;
      long n = 0;
      const auto [end_of_number, error] = std::from_chars(number.data(), number.data() + number.size(), n);
      if (error != std::errc() || end_of_number != number.data() + number.size())
        Fail("rownum condition not supported", sql_);
      long limit = op == "<=" ? n : op == "<" ? n - 1 : (op == "=" && n == 1) ? 1 : -2;
      if (limit < -1) Fail("rownum condition not supported", sql_);
      level.limit = std::max(0L, limit);
      // Remove the condition with its AND; a WHERE left empty is replaced by a true condition.
      std::string& out = w_.str();
      auto trailing = [&](const char* word) {
        size_t n = std::char_traits<char>::length(word);
        return out.size() >= n && out.compare(out.size() - n, n, word) == 0 &&
               (out.size() == n || out[out.size() - n - 1] == ' ');
      };
      if (trailing("AND")) {
        out.resize(out.size() - 3);
        while (!out.empty() && out.back() == ' ') out.pop_back();
      } else if (trailing("WHERE")) {
        if (i + 3 < end && IsWord(t_[i + 3], "AND")) return i + 3;
        w_.Put("1 = 1", true);
      }
      return i + 2;
    }
    Fail("rownum used where it is not supported", sql_);
  }

  const std::vector<Token>& t_;
  std::string_view sql_;
  Writer w_;
  std::vector<std::string> params_;
  std::vector<Level> levels_;
};

PlainSql RewriteRange(const std::vector<Token>& t, size_t begin, size_t end, std::string_view sql) {
  return Rewriter(t, sql).Run(begin, end);
}

bool StartsQuery(const std::vector<Token>& t) {
  return !t.empty() && (IsWord(t[0], "SELECT") || IsWord(t[0], "WITH") || IsSym(t[0], "("));
}

// "SET ROLE name [IDENTIFIED BY password]": read from the raw text, since a password may hold
// characters that are not SQL.
bool TrySetRole(const std::string& sql, Step& step) {
  size_t p = sql.find_first_not_of(" \t\r\n");
  if (p == std::string::npos) return false;
  std::string up = Upper(sql.substr(p));
  if (up.rfind("SET ", 0) != 0) return false;
  size_t q = up.find_first_not_of(" \t\r\n", 4);
  if (q == std::string::npos || up.compare(q, 5, "ROLE ") != 0) return false;
  q = up.find_first_not_of(" \t\r\n", q + 5);
  if (q == std::string::npos) return false;
  size_t role_end = q;
  while (role_end < up.size() && IsWordChar(static_cast<unsigned char>(up[role_end]))) ++role_end;
  step.kind = Step::Kind::SetRole;
  step.role = up.substr(q, role_end - q);
  size_t r = up.find_first_not_of(" \t\r\n", role_end);
  if (r == std::string::npos) return true;
  if (up.compare(r, 11, "IDENTIFIED ") != 0) return true;
  r = up.find_first_not_of(" \t\r\n", r + 11);
  if (r == std::string::npos || up.compare(r, 3, "BY ") != 0) return true;
  std::string password = sql.substr(p + r + 3);
  size_t a = password.find_first_not_of(" \t\r\n");
  size_t b = password.find_last_not_of(" \t\r\n;");
  password = a == std::string::npos ? "" : password.substr(a, b - a + 1);
  if (password.size() >= 2 && password.front() == '"' && password.back() == '"')
    password = password.substr(1, password.size() - 2);
  step.password = password;
  return true;
}

// "ROLLBACK [WORK] TO [SAVEPOINT] name" takes back only what followed the savepoint: a
// statement of its own, not the end of the transaction.
bool RollsBackToSavepoint(const std::vector<Token>& t, size_t at) {
  size_t next = at + 1;
  if (next < t.size() && IsWord(t[next], "WORK")) ++next;
  return next < t.size() && IsWord(t[next], "TO");
}

// An anonymous block "BEGIN stmt; stmt; END;": calls of the ERP's routines, DML and COMMIT.
void TranslateBlock(const std::vector<Token>& t, std::string_view sql, Translation& out) {
  size_t end = t.size();
  if (end && IsSym(t[end - 1], ";")) --end;
  if (end < 2 || !IsWord(t[end - 1], "END")) Fail("PL/SQL block without END", sql);
  --end;
  size_t i = 1;
  while (i < end) {
    size_t j = i;
    int depth = 0;
    while (j < end && !(depth == 0 && IsSym(t[j], ";"))) {
      if (IsSym(t[j], "(")) ++depth;
      if (IsSym(t[j], ")")) --depth;
      ++j;
    }
    if (j > i) {
      Step step;
      const Token& first = t[i];
      if (IsWord(first, "COMMIT")) {
        step.kind = Step::Kind::Commit;
      } else if (IsWord(first, "ROLLBACK") && !RollsBackToSavepoint(t, i)) {
        step.kind = Step::Kind::Rollback;
      } else if (IsWord(first, "NULL")) {
        step.kind = Step::Kind::Nothing;
      } else if (IsWord(first, "INSERT") || IsWord(first, "UPDATE") || IsWord(first, "DELETE")) {
        step.kind = Step::Kind::Sql;
        step.plain = RewriteRange(t, i, j, sql);
      } else if (first.kind == TokenKind::Word) {
        // A routine call: name[.name...] [ ( arg, ... ) ]
        size_t k = i;
        std::string name = Upper(first.text);
        while (k + 2 < j && IsSym(t[k + 1], ".") && t[k + 2].kind == TokenKind::Word) {
          name += "." + Upper(t[k + 2].text);
          k += 2;
        }
        ++k;
        step.kind = Step::Kind::Call;
        step.routine = name;
        if (k < j) {
          if (!IsSym(t[k], "(") || !IsSym(t[j - 1], ")"))
            Fail("PL/SQL construct not supported", sql);
          if (k + 1 < j - 1) {
            std::vector<Token> select;
            select.push_back(Token{TokenKind::Word, "SELECT", false});
            select.insert(select.end(), t.begin() + k + 1, t.begin() + (j - 1));
            select[1].space_before = true;
            step.plain = RewriteRange(select, 0, select.size(), sql);
          }
        }
      } else {
        Fail("PL/SQL construct not supported", sql);
      }
      out.steps.push_back(std::move(step));
    }
    i = j + 1;
  }
}

// The ERP's functions that SQL texts call by dotted names, from the stand-ins' one table: the
// same for every translation, made before any connection opens one (a program that holds two
// copies of this code, as a host that loads the shared library does, translates alike in both).
const std::set<std::string>& FunctionNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> dotted;
    for (const ErpObject& o : ErpObjects())
      if (o.kind == ErpObject::Kind::Function && std::strchr(o.name, '.')) dotted.insert(o.name);
    return dotted;
  }();
  return names;
}

// Statements that the rewrite must not take alone, with the text it should take instead (in the
// same dialect, so parameters keep their names). Matched through OverrideKey.
struct Override {
  const char* oracle;
  const char* replacement;
};
const Override kOverrides[] = {
    // The validation-log report: the log joined to its title and the title's supplier, written
    // with Oracle's outer-join marks.
    {"SELECT L.*, P.NUMERO_TITULO, F.RAZAO_SOCIAL "
     "FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L, KEMTO_FIN.TITULO_PAGAR P, KEMTO_MAT.FORNECEDOR F "
     "WHERE L.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR (+) "
     "AND P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)",
     "SELECT L.*, P.NUMERO_TITULO, F.RAZAO_SOCIAL "
     "FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L "
     "LEFT JOIN KEMTO_FIN.TITULO_PAGAR P ON L.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
     "LEFT JOIN KEMTO_MAT.FORNECEDOR F ON P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR"},
};

}  // namespace

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  bool space = false;
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = s[i];
    if (std::isspace(c)) {
      space = true;
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
      space = true;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) Fail("Unterminated comment", s);
      i = e + 2;
      space = true;
      continue;
    }
    size_t start = i;
    TokenKind kind;
    if (c == '\'' || c == '"') {
      ++i;
      for (;;) {
        if (i >= n) Fail(c == '\'' ? "Unterminated text literal" : "Unterminated quoted name", s);
        if (static_cast<unsigned char>(s[i]) == c) {
          if (i + 1 < n && static_cast<unsigned char>(s[i + 1]) == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      kind = c == '\'' ? TokenKind::String : TokenKind::Quoted;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '-' || s[i + 1] == '+')) {
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      kind = TokenKind::Number;
    } else if (IsWordStart(c)) {
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      kind = TokenKind::Word;
    } else if (c == ':' && i + 1 < n && IsWordChar(static_cast<unsigned char>(s[i + 1]))) {
      ++i;
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      out.push_back(Token{TokenKind::Param, std::string(s.substr(start + 1, i - start - 1)), space});
      space = false;
      continue;
    } else {
      static const char* kTwo[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>"};
      i += 1;
      for (const char* two : kTwo)
        if (s.substr(start, 2) == two) i = start + 2;
      kind = TokenKind::Symbol;
    }
    out.push_back(Token{kind, std::string(s.substr(start, i - start)), space});
    space = false;
  }
  return out;
}

std::string SessionTable(const std::string& upper_name) {
  static const char* const kSessionTables[] = {"KEMTO.CLAUSULA_IN"};
  for (const char* t : kSessionTables)
    if (upper_name == t) return "temp." + upper_name.substr(upper_name.find('.') + 1);
  return {};
}

bool IsKnownFunction(const std::string& upper_name) { return FunctionNames().count(upper_name) > 0; }

std::string FunctionSqlName(const std::string& upper_name) {
  std::string out;
  for (char c : upper_name) {
    if (c == '.') out += "__";
    else out += c;
  }
  return out;
}

std::string OverrideKey(std::string_view sql) {
  std::vector<Token> tokens;
  try {
    tokens = Tokenize(sql);
  } catch (const EDatabaseError&) {
    return std::string(sql);
  }
  std::string key;
  for (const auto& t : tokens) {
    if (!key.empty()) key += ' ';
    if (t.kind == TokenKind::Word) key += Upper(t.text);
    else if (t.kind == TokenKind::Param) key += ":" + Upper(t.text);
    else key += t.text;
  }
  if (key.size() >= 2 && key.compare(key.size() - 2, 2, " ;") == 0) key.resize(key.size() - 2);
  return key;
}

const char* FindOverride(const std::string& oracle_sql) {
  static const std::map<std::string, const char*> table = [] {
    std::map<std::string, const char*> m;
    for (const auto& o : kOverrides) m[OverrideKey(o.oracle)] = o.replacement;
    return m;
  }();
  auto it = table.find(OverrideKey(oracle_sql));
  return it == table.end() ? nullptr : it->second;
}

Translation Translate(const std::string& oracle_sql) {
  Translation out;
  Step role;
  if (TrySetRole(oracle_sql, role)) {
    out.steps.push_back(std::move(role));
    return out;
  }
  const char* replacement = FindOverride(oracle_sql);
  std::string text = replacement ? std::string(replacement) : oracle_sql;
  std::vector<Token> t = Tokenize(text);
  if (t.empty()) Fail("Empty statement", oracle_sql);
  if ((IsWord(t[0], "BEGIN") && !(t.size() > 1 && IsWord(t[1], "TRANSACTION"))) ||
      IsWord(t[0], "DECLARE")) {
    if (IsWord(t[0], "DECLARE")) Fail("PL/SQL declarations are not supported", oracle_sql);
    TranslateBlock(t, oracle_sql, out);
    return out;
  }
  if (IsWord(t[0], "COMMIT")) {
    out.steps.push_back(Step{Step::Kind::Commit, {}, {}, {}, {}});
    return out;
  }
  if (IsWord(t[0], "ROLLBACK") && !RollsBackToSavepoint(t, 0)) {
    out.steps.push_back(Step{Step::Kind::Rollback, {}, {}, {}, {}});
    return out;
  }
  Step step;
  step.kind = Step::Kind::Sql;
  step.plain = RewriteRange(t, 0, t.size(), oracle_sql);
  out.returns_rows = StartsQuery(t);
  out.steps.push_back(std::move(step));
  return out;
}

}  // namespace kb::db::dialect
