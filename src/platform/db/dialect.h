// The Oracle dialect of the system's SQL texts, turned into what SQLite runs: a tokenizer, the
// rewrite step (named parameters, DELETE without FROM, sequences, package functions, rownum,
// PL/SQL blocks, SET ROLE) and the one table of statements the rewrite must not take alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kb::db::dialect {

enum class TokenKind { Word, Quoted, String, Number, Param, Symbol };

struct Token {
  TokenKind kind;
  std::string text;   // as written (a Param without its ":")
  bool space_before;  // blank or comment between it and the token before
};

// Splits a text into tokens; blanks and comments ("--" to the line end, "/* */") are dropped.
// Raises EDatabaseError on an unterminated literal or comment.
std::vector<Token> Tokenize(std::string_view sql);

// A plain statement ready for SQLite: its text uses numbered parameters "?1".."?n" and
// param_names[i] is the upper-case name of "?(i+1)".
struct PlainSql {
  std::string sql;
  std::vector<std::string> param_names;
};

// One step of a translated statement.
struct Step {
  enum class Kind { Sql, Call, Commit, Rollback, SetRole, Nothing };
  Kind kind = Kind::Sql;
  PlainSql plain;          // Sql: the statement; Call: "SELECT arg1, arg2, ..." (or empty)
  std::string routine;     // Call: the upper-case dotted name ("KEMTO.PKG_KEMTO.SET_EMPRESA")
  std::string role;        // SetRole
  std::string password;    // SetRole: as written (never logged)
};

struct Translation {
  std::vector<Step> steps;
  bool returns_rows = false;  // a single query step
};

// Names the rewrite recognises as the ERP's database routines (functions in expressions and
// procedures in blocks): the upper-case dotted names of the stand-ins' functions (erp_objects.h).
bool IsKnownFunction(const std::string& upper_name);
// The SQLite name a package function is registered under ("KEMTO.PKG_KEMTO.GET_EMPRESA" ->
// "KEMTO__PKG_KEMTO__GET_EMPRESA").
std::string FunctionSqlName(const std::string& upper_name);

// The session's own table a schema-qualified name stands for ("KEMTO.CLAUSULA_IN" ->
// "temp.CLAUSULA_IN"), or empty when the name is an ordinary table's.
std::string SessionTable(const std::string& upper_name);

// Translates one statement of the system (as its lines give it) for SQLite. Raises
// EDatabaseError for a construct the rewrite does not take.
Translation Translate(const std::string& oracle_sql);

// The override table: a system statement the rewrite cannot take safely, matched by its text
// with blanks and comments ignored and without regard to case of words outside literals.
// Returns null when there is no entry.
const char* FindOverride(const std::string& oracle_sql);
// The key a statement is matched by in the override table.
std::string OverrideKey(std::string_view oracle_sql);

}  // namespace kb::db::dialect
