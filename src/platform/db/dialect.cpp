// The steps of a statement of the system (PL/SQL blocks, COMMIT, ROLLBACK, SET ROLE, a statement
// for dialect_sql.cpp to rewrite), the tokenizer and the override table.
#include "platform/db/dialect.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/db/dialect_rewrite.h"
#include "platform/db/erp_objects.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace kb::db::dialect {
namespace {

// The classes of characters a statement's text is split by, as the "C" locale has them: the
// same for a host that runs under another locale.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsWordStart(unsigned char c) { return IsLetter(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

// The length of the symbol at the start of s: 2 for "||", "<=", ">=", "<>", "!=", "^=", ":="
// and "=>", else 1.
size_t SymbolLength(std::string_view s) {
  if (s.size() < 2) return 1;
  switch (s[0]) {
    case '|': return s[1] == '|' ? 2 : 1;
    case '<': return s[1] == '=' || s[1] == '>' ? 2 : 1;
    case '>':
    case '!':
    case '^':
    case ':': return s[1] == '=' ? 2 : 1;
    case '=': return s[1] == '>' ? 2 : 1;
    default: return 1;
  }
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

[[noreturn]] void Fail(const std::string& what, std::string_view sql) { FailStatement(what, sql); }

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

// A routine's arguments are rewritten as the list of one SELECT, where every reference to a
// sequence's NEXTVAL takes one number for the row; PL/SQL takes a number for each reference. A
// sequence referred to more than once there, NEXTVAL among them, is refused rather than given
// one number for all.
void RefuseSequenceTakenTwice(const std::vector<Token>& t, size_t begin, size_t end, std::string_view sql) {
  std::map<std::string, std::pair<int, bool>> seen;  // name -> references, NEXTVAL among them
  for (size_t a = begin + 2; a < end; ++a) {
    if (t[a].kind != TokenKind::Word || !IsSym(t[a - 1], ".") || t[a - 2].kind != TokenKind::Word) continue;
    const std::string tail = Upper(t[a].text);
    if (tail != "NEXTVAL" && tail != "CURRVAL") continue;
    const std::string last = Upper(t[a - 2].text);  // the sequence, without its schema
    auto& [count, next] = seen[last];
    ++count;
    next = next || tail == "NEXTVAL";
    if (count > 1 && next)
      Fail("forma não suportada: a sequência " + last + " mais de uma vez nos argumentos de uma rotina", sql);
  }
}

// An anonymous block "BEGIN stmt; stmt; END;": calls of the ERP's routines, DML and COMMIT.
void TranslateBlock(const std::vector<Token>& t, std::string_view sql, SchemaInfo* schema, Translation& out) {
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
        step.plain = RewriteStatement(t, i, j, sql, schema, out.complete);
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
            RefuseSequenceTakenTwice(t, k + 1, j - 1, sql);
            std::vector<Token> select;
            select.push_back(Token{TokenKind::Word, "SELECT", false});
            select.insert(select.end(), t.begin() + k + 1, t.begin() + (j - 1));
            select[1].space_before = true;
            step.plain = RewriteStatement(select, 0, select.size(), sql, schema, out.complete);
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
  out.reserve(s.size() / 6 + 4);  // a token and its blank take about six characters
  bool space = false;
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = s[i];
    if (IsBlank(c)) {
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
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < n && (IsDigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (IsDigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '-' || s[i + 1] == '+')) {
        i += 2;
        while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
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
      i += SymbolLength(s.substr(start));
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

namespace {

struct OverrideEntry {
  std::string key;
  std::vector<std::string> words;  // the entry's words, upper-cased, the longest first
  const char* replacement;
};

}  // namespace

const char* FindOverride(const std::string& oracle_sql) {
  static const std::vector<OverrideEntry> table = [] {
    std::vector<OverrideEntry> entries;
    for (const auto& o : kOverrides) {
      OverrideEntry e{OverrideKey(o.oracle), {}, o.replacement};
      for (const Token& t : Tokenize(o.oracle))
        if (t.kind == TokenKind::Word) e.words.push_back(Upper(t.text));
      std::sort(e.words.begin(), e.words.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
      });
      e.words.erase(std::unique(e.words.begin(), e.words.end()), e.words.end());
      entries.push_back(std::move(e));
    }
    return entries;
  }();
  // A text whose key is an entry's holds each of the entry's words as it is written, in any
  // case (a word is a piece of the text, upper-cased in the key): a statement that lacks one of
  // them for every entry, which is nearly every statement, is not tokenized for its key.
  const std::string upper = Upper(oracle_sql);
  const auto holds_all = [&](const OverrideEntry& e) {
    return std::all_of(e.words.begin(), e.words.end(),
                       [&](const std::string& w) { return upper.find(w) != std::string::npos; });
  };
  if (std::none_of(table.begin(), table.end(), holds_all)) return nullptr;
  const std::string key = OverrideKey(oracle_sql);
  for (const OverrideEntry& e : table)
    if (e.key == key) return e.replacement;
  return nullptr;
}

Translation Translate(const std::string& oracle_sql, SchemaInfo* schema) {
  Translation out;
  out.complete = schema != nullptr;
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
    TranslateBlock(t, oracle_sql, schema, out);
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
  step.plain = RewriteStatement(t, 0, t.size(), oracle_sql, schema, out.complete);
  out.returns_rows = StartsQuery(t);
  out.steps.push_back(std::move(step));
  return out;
}

}  // namespace kb::db::dialect
