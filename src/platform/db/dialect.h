// The Oracle dialect of the system's SQL texts, turned into what SQLite runs: a tokenizer, the
// rewrite step (named parameters, DELETE without FROM, sequences, package functions, rownum,
// PL/SQL blocks, SET ROLE), the expressions rewritten so that they give Oracle's results (see
// dialect_sql.cpp) and the one table of statements the rewrite must not take alone.
#pragma once

#include <cstdint>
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

// How a parameter's value is taken before it is bound, as Oracle converts a bind where the
// statement compares or stores it: with a number column (a text becomes a number, with the
// decimal comma), a date column (a text "DD/MM/YYYY" becomes a date), a text column (a number or
// a date becomes its text); TextOnly (compared with a text column, where Oracle would convert
// the column instead) refuses a number or a date; Integer (stored in a column of whole
// numbers) rounds as well.
enum class ParamConversion : uint8_t { None, Number, Integer, Date, Text, TextOnly };

// A plain statement ready for SQLite: its text uses numbered parameters "?1".."?n" and
// param_names[i] is the upper-case name of "?(i+1)"; conversions[i] (when not empty) how its
// value is taken. One name may have two numbers when it is taken in two ways.
struct PlainSql {
  std::string sql;
  std::vector<std::string> param_names;
  std::vector<ParamConversion> conversions;
  // The columns (from 0) that give ROWNUM: the text holds 0 there, and each row read takes its
  // own number in the result, from 1.
  std::vector<int> numbered;
  // A row takes a sequence's NEXTVAL through KB_NEXTVAL(name, key) (several references of the
  // row, each the same number): the connection forgets the numbers of the rows of the last run
  // before each run.
  bool sequence_rows = false;
};

// What the rewrite knows of the tables and views a statement names (their columns' declared
// types decide how Oracle converts values in comparisons, arithmetic and assignments).
struct ColumnInfo {
  std::string name;  // upper case
  std::string type;  // the declared type, upper case ("VARCHAR2(30)", "NUMBER", "DATE", ...)
  bool not_null = false;
};
struct TableInfo {
  std::vector<ColumnInfo> columns;
  bool view = false;
};
class SchemaInfo {
 public:
  virtual ~SchemaInfo() = default;
  // The table or view of that upper-case name ("SCHEMA.TABLE", or "TABLE" as the engine finds
  // an unqualified name), or null when there is none.
  virtual const TableInfo* Table(const std::string& upper_name) = 0;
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
  // Every table the statement names was found in the schema given (types are known where the
  // schema gives them); false when one was not, or no schema was given.
  bool complete = false;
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

// Translates one statement of the system (as its lines give it) for SQLite, with the column
// types `schema` gives (none: every type unknown, nothing converted on their account). Raises
// EDatabaseError for a construct the rewrite does not take ("função não suportada: ...",
// "forma não suportada: ...") or that Oracle refuses.
Translation Translate(const std::string& oracle_sql, SchemaInfo* schema = nullptr);

// The override table: a system statement the rewrite cannot take safely, matched by its text
// with blanks and comments ignored and without regard to case of words outside literals.
// Returns null when there is no entry.
const char* FindOverride(const std::string& oracle_sql);
// The key a statement is matched by in the override table.
std::string OverrideKey(std::string_view oracle_sql);

}  // namespace kb::db::dialect
