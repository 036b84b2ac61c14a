// The SQLite connection behind the host's database handle: opening a folder or memory with the
// ERP's schemas attached, the statement cache, binds and reads, transactions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/db/sql_functions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/thread_cache.h"
#include "platform/db/sqlite_impl.h"

namespace kb::db {

const char* const kSchemas[] = {"KEMTO", "KEMTO_FIN", "KEMTO_MAT", "KEMTO_FIS", "KEMTO_VEN", "KEMTO_COOP"};
const size_t kSchemaCount = sizeof(kSchemas) / sizeof(kSchemas[0]);

namespace {

// The connection's authorizer (below).
int NoteEffect(void* data, int action, const char* arg1, const char* arg2, const char* schema,
               const char* trigger);

FieldType TypeFromDecl(const char* decl, int* size) {
  *size = 0;
  if (!decl) return FieldType::Unknown;
  std::string d = UpperCaseAscii(decl);
  auto open = d.find('(');
  if (open != std::string::npos) *size = std::atoi(d.c_str() + open + 1);
  if (d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos)
    return (*size = 0), FieldType::DateTime;
  if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos ||
      d.find("CLOB") != std::string::npos)
    return FieldType::String;
  if (d.find("BLOB") != std::string::npos || d.find("RAW") != std::string::npos)
    return (*size = 0), FieldType::Blob;
  *size = 0;
  if (d.find("INT") != std::string::npos) return FieldType::Integer;
  if (d.find("BOOL") != std::string::npos) return FieldType::Boolean;
  return FieldType::Float;  // NUMBER, NUMERIC, FLOAT, REAL, DECIMAL: as the ERP's database engine
}

// A text of 19 bytes read from an expression column that has the exact storage form of a
// date-time.
bool HasIsoDateTimeForm(const unsigned char* s) {
  static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
  for (int i = 0; i < 19; ++i) {
    if (kPattern[i] == 'd' ? !std::isdigit(s[i]) : s[i] != static_cast<unsigned char>(kPattern[i]))
      return false;
  }
  return true;
}

// The engine's error as the layer raises it: a lock another connection holds for longer than the
// busy timeout is EDatabaseBusy, a write on a connection opened read-only EReadOnlyWrite,
// anything else EDatabaseError.
[[noreturn]] void Raise(int rc, const std::string& message) {
  const int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw EDatabaseBusy(message);
  if (primary == SQLITE_READONLY) throw EReadOnlyWrite(message);
  throw EDatabaseError(message);
}

// "SCHEMA.TABLE" for the table the engine names without its schema ("TABLE.COLUMN" of its
// constraint messages), as the statement `sql` names it; the name as it is when the statement
// does not qualify it.
std::string QualifiedTable(const std::string& table, const char* sql) {
  if (!sql) return table;
  const std::string text = UpperCaseAscii(sql);
  const std::string name = UpperCaseAscii(table);
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; };
  for (size_t at = text.find("." + name); at != std::string::npos; at = text.find("." + name, at + 1)) {
    const size_t end = at + 1 + name.size();
    if (end < text.size() && word(text[end])) continue;
    size_t begin = at;
    while (begin > 0 && word(text[begin - 1])) --begin;
    if (begin < at) return text.substr(begin, at - begin) + "." + name;
  }
  return name;
}

// `"SCHEMA"."TABLE"."COLUMN"` of the engine's "TABLE.COLUMN".
std::string QuotedColumn(const std::string& table_column, const char* sql) {
  const size_t dot = table_column.rfind('.');
  if (dot == std::string::npos) return "\"" + UpperCaseAscii(table_column) + "\"";
  return "\"" + ReplaceAll(QualifiedTable(table_column.substr(0, dot), sql), ".", "\".\"") + "\".\"" +
         UpperCaseAscii(table_column.substr(dot + 1)) + "\"";
}

// The engine's refusal of a statement in Oracle's words where Oracle refuses the same statement
// with an error of its own: its code and text, with what the engine names after it (`sql`, the
// statement run, when known). Any other message as the engine gives it.
std::string OracleMessage(int rc, const std::string& msg, const char* sql) {
  std::string rest;
  auto after = [&](std::string_view prefix) {
    if (msg.compare(0, prefix.size(), prefix) != 0) return false;
    rest = msg.substr(prefix.size());
    return true;
  };
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
    if (!after("UNIQUE constraint failed: ")) return msg;
    // Each column of the key as "TABLE.COLUMN", the table once.
    const size_t dot = rest.find('.');
    return "ORA-00001: unique constraint (" +
           (dot == std::string::npos ? rest : QualifiedTable(rest.substr(0, dot), sql) + rest.substr(dot)) +
           ") violated";
  }
  if (rc == SQLITE_CONSTRAINT_NOTNULL && after("NOT NULL constraint failed: ")) {
    // An UPDATE that sets the column NULL, or an INSERT (of the statement's first of the two).
    const std::string text = sql ? UpperCaseAscii(sql) : std::string();
    const size_t update = text.find("UPDATE "), insert = text.find("INSERT ");
    if (update != std::string::npos && (insert == std::string::npos || update < insert))
      return "ORA-01407: cannot update (" + QuotedColumn(rest, sql) + ") to NULL";
    return "ORA-01400: cannot insert NULL into (" + QuotedColumn(rest, sql) + ")";
  }
  if ((rc & 0xFF) == SQLITE_READONLY && msg == "attempt to write a readonly database")
    return "ORA-16000: database or pluggable database open for read-only access";
  if (after("no such table: ")) return "ORA-00942: table or view does not exist (" + UpperCaseAscii(rest) + ")";
  if (after("no such column: ")) return "ORA-00904: \"" + UpperCaseAscii(rest) + "\": invalid identifier";
  if (after("ambiguous column name: ")) return "ORA-00918: column ambiguously defined (" + UpperCaseAscii(rest) + ")";
  // "table T has 3 columns but 2 values were supplied", "3 values for 2 columns", "sub-select
  // returns 2 columns - expected 1": more values than the columns they go to, or fewer.
  int values = 0, columns = 0;
  if (std::sscanf(msg.c_str(), "table %*s has %d columns but %d values were supplied", &columns, &values) == 2 ||
      std::sscanf(msg.c_str(), "%d values for %d columns", &values, &columns) == 2 ||
      std::sscanf(msg.c_str(), "sub-select returns %d columns - expected %d", &values, &columns) == 2)
    return values > columns ? "ORA-00913: too many values" : "ORA-00947: not enough values";
  if (msg.find("do not have the same number of result columns") != std::string::npos)
    return "ORA-01789: query block has incorrect number of result columns";
  return msg;
}

[[noreturn]] void Failed(sqlite3* db, int rc, const char* context) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  Raise(rc, *context ? msg + " (" + context + ")" : msg);
}

inline void Check(sqlite3* db, int rc, const char* context) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) Failed(db, rc, context);
}

// The busy timeout of every connection, in milliseconds: the setting [database] busy_timeout in
// seconds (a decimal point or comma allowed), 5 seconds when it is not set.
int BusyTimeoutMs() {
  const std::string text = Trim(Settings::Instance().Get("database", "busy_timeout", ""));
  if (text.empty()) return 5000;
  const std::optional<double> seconds = ParseSeconds(text);
  if (!seconds || *seconds > 3600)
    throw EDatabaseError("The setting [database] busy_timeout must be a number of seconds from 0 to 3600, not '" +
                         text + "'");
  return static_cast<int>(*seconds * 1000 + 0.5);
}

// A file name as an SQLite URI ("file:" + the path with every byte outside the plain ones
// percent-encoded), so that no character of a folder's name changes how the engine reads it.
std::string FileUri(const std::string& path, const char* mode) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?mode=" + mode;
}

// Runs one plain statement with text parameters on a connection being opened.
void ExecWithTexts(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    for (size_t i = 0; i < texts.size() && rc == SQLITE_OK; ++i)
      rc = sqlite3_bind_text(stmt, static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
    }
  }
  const std::string msg = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) Raise(rc, msg);
}

// The integer a plain query gives in its first column of its first row (0 when none).
int64_t CountWithTexts(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  int64_t n = 0;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
  }
  const std::string msg = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) Raise(rc, msg);
  return n;
}

// Opens main_file with the schema files of schema_dir attached (in memory when schema_dir is
// empty). Every file must be there unless the access creates them; an error names the file.
std::unique_ptr<Connection::Impl> OpenImpl(const std::string& main_file, const std::string& schema_dir,
                                           Connection::Access access) {
  // The engine keeps no memory statistics (each allocation would take a global lock for them).
  // This must precede the engine's start; when something else started it, it is left as it is.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK &&
                                  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
  (void)configured;
  const bool memory = schema_dir.empty();
  const char* mode = access == Connection::Access::ReadOnly ? "ro"
                     : access == Connection::Access::Create ? "rwc"
                                                            : "rw";
  auto impl = std::make_unique<Connection::Impl>();
  const std::string main_uri = memory ? main_file : FileUri(main_file, mode);
  int rc = sqlite3_open_v2(main_uri.c_str(), &impl->db,
                           (access == Connection::Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                               (memory || access == Connection::Access::Create ? SQLITE_OPEN_CREATE : 0) |
                               SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc);
    throw EDatabaseError("Cannot open database " + main_file + ": " + msg);
  }
  sqlite3_extended_result_codes(impl->db, 1);
  sqlite3_set_authorizer(impl->db, NoteEffect, &impl->noting_effects);
  // Readers and writers of other processes are waited for, up to the timeout, rather than failed.
  impl->busy_timeout_ms = BusyTimeoutMs();
  sqlite3_busy_timeout(impl->db, impl->busy_timeout_ms);
  // A double-quoted name is always an identifier, as in Oracle: an unknown column is an error,
  // never a string.
  sqlite3_db_config(impl->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(impl->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Each file is attached and read once on its own, so that a missing or damaged file is named.
  // The rollback journal stays: a commit over several schema files is atomic across them only with
  // it (the engine's write-ahead log makes such a commit atomic per file only).
  // A schema file that holds none of its tables is empty or damaged (a new database has its
  // tables in every schema file): named here rather than found as a missing table later.
  auto check_file = [&](const std::string& file, const std::string& schema) {
    int64_t tables = 0;
    try {
      tables = CountWithTexts(impl->db, "SELECT COUNT(*) FROM " + schema + ".sqlite_master");
    } catch (const EDatabaseError& e) {
      throw EDatabaseError("Cannot open database " + file + ": " + e.what());
    }
    if (tables > 0 || schema == "main" || access == Connection::Access::Create) return;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    throw EDatabaseError("Cannot open database " + file + ": " +
                         (!ec && size == 0 ? std::string("the file is empty (0 bytes)")
                                           : std::string("the file holds no table of its schema")) +
                         ": it is damaged or not the schema's file");
  };
  // The command's outputs never take the name of a file of the database, nor of its journals.
  if (!memory) NoteDatabaseFile(main_file);
  if (!memory) check_file(main_file, "main");
  for (size_t i = 0; i < kSchemaCount; ++i) {
    const std::string file = memory ? ":memory:" : schema_dir + "/" + kSchemas[i] + ".db";
    try {
      ExecWithTexts(impl->db, std::string("ATTACH DATABASE ?1 AS ") + kSchemas[i],
                    {memory ? file : FileUri(file, mode)});
    } catch (const EDatabaseError& e) {
      throw EDatabaseError("Cannot open database " + file + ": " + e.what());
    }
    if (!memory) NoteDatabaseFile(file);
    if (!memory) check_file(file, kSchemas[i]);
  }
  char* err = nullptr;
  const char* setup =
      "PRAGMA case_sensitive_like = ON;"
      "CREATE TEMP TABLE DUAL (DUMMY VARCHAR2(1)); INSERT INTO temp.DUAL VALUES ('X');";
  if (sqlite3_exec(impl->db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw EDatabaseError("Cannot open database " + main_file + ": " + msg);
  }
  RegisterSqlFunctions(*impl);
  RegisterErpObjects(*impl);
  // The session's own tables (Oracle's global temporary tables): each connection has its own
  // rows, which no other connection sees. The system's texts name them in their schema
  // (KEMTO.CLAUSULA_IN); the rewrite sends them here (dialect::SessionTable).
  static const char kSessionTables[] =
      // Value lists for IN clauses, by key; each row fills one of NUMERO, DATA, CARACTER.
      "CREATE TEMP TABLE CLAUSULA_IN (CHAVE NUMBER(10) NOT NULL, NUMERO NUMBER, DATA DATE,"
      " CARACTER VARCHAR2(4000));"
      "CREATE INDEX temp.CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE);"
      // Values arrive as text and the database converts them to the column's type, with the
      // session's national settings (decimal comma, dates \"DD/MM/YYYY\").
      "CREATE TEMP TRIGGER CLAUSULA_IN_CONVERTE AFTER INSERT ON CLAUSULA_IN"
      " WHEN typeof(NEW.NUMERO) = 'text' OR (typeof(NEW.DATA) = 'text' AND"
      " NEW.DATA NOT LIKE '____-__-__ __:__:__')"
      " BEGIN UPDATE CLAUSULA_IN SET NUMERO = TO_NUMBER(NUMERO), DATA = TO_DATE(DATA)"
      " WHERE rowid = NEW.rowid; END;";
  if (sqlite3_exec(impl->db, kSessionTables, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw EDatabaseError("Cannot open database " + main_file + ": " + msg);
  }
  // Read-only: no statement of any form writes (the files are opened read-only as well). Set
  // after the session's own tables, which every connection has.
  if (access == Connection::Access::ReadOnly)
    sqlite3_exec(impl->db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
  return impl;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInOutError("Cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the engine reports of a statement while preparing it.
struct StatementEffects {
  bool all_pure = true;  // every function called is pure
  bool known = true;     // nothing but reads and writes of rows of tables
  std::vector<std::string> reads, writes;
};

void AddTable(std::vector<std::string>& tables, const char* schema, const char* table) {
  std::string name = UpperCaseAscii(schema ? schema : "main") + "." + UpperCaseAscii(table ? table : "");
  if (std::find(tables.begin(), tables.end(), name) == tables.end()) tables.push_back(std::move(name));
}

// Functions whose result depends on their arguments alone (the engine's own and the Oracle ones
// of sql_functions.cpp; the date functions too, as long as the text holds no 'now').
bool IsPureFunction(std::string_view name) {
  static const char* const kPure[] = {
      "ABS", "ADD_MONTHS", "AVG", "CHAR", "COALESCE", "CONCAT", "COUNT", "DATE", "DATETIME",
      "DECODE", "DENSE_RANK", "GLOB", "GROUP_CONCAT", "HEX", "IFNULL", "IIF", "INSTR", "JULIANDAY",
      "LAG", "LAST_DAY", "LEAD", "LENGTH", "LIKE", "LOWER", "LPAD", "LTRIM", "MAX", "MIN", "MOD",
      "NULLIF", "NVL", "NVL2", "PRINTF", "QUOTE", "RANK", "REPLACE", "ROUND", "ROW_NUMBER", "RPAD",
      "RTRIM", "STRFTIME", "SUBSTR", "SUBSTRING", "SUM", "TIME", "TO_CHAR", "TO_DATE", "TO_NUMBER",
      "TOTAL", "TRIM", "TRUNC", "TYPEOF", "UNICODE", "UPPER"};
  const std::string upper = UpperCaseAscii(name);
  for (const char* f : kPure)
    if (upper == f) return true;
  return sql::IsDeterministicFunction(upper);
}

// The connection's authorizer, set once when it opens: setting an authorizer makes the engine
// prepare again every statement it holds, so it stays in place and notes nothing unless a
// statement is being prepared (`data` points at the effects being noted, or at null).
int NoteEffect(void* data, int action, const char* arg1, const char* arg2, const char* schema,
               const char*) {
  auto* e = static_cast<StatementEffects*>(*static_cast<void**>(data));
  if (!e) return SQLITE_OK;
  switch (action) {
    case SQLITE_FUNCTION:
      if (!(arg2 && IsPureFunction(arg2))) e->all_pure = false;
      break;
    case SQLITE_READ:
      AddTable(e->reads, schema, arg1);
      break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      AddTable(e->writes, schema, arg1);
      break;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
      break;
    default:
      e->known = false;
  }
  return SQLITE_OK;
}

// Whether a result column is a table's column compared byte by byte: the column it comes from
// has the BINARY collation.
bool IsBinaryTextColumn(sqlite3* db, sqlite3_stmt* stmt, int column) {
  const char* database = sqlite3_column_database_name(stmt, column);
  const char* table = sqlite3_column_table_name(stmt, column);
  const char* origin = sqlite3_column_origin_name(stmt, column);
  if (!database || !table || !origin) return false;
  const char* collation = nullptr;
  if (sqlite3_table_column_metadata(db, database, table, origin, nullptr, &collation, nullptr,
                                    nullptr, nullptr) != SQLITE_OK)
    return false;
  return collation && UpperCaseAscii(collation) == "BINARY";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values

namespace {

// A Decimal value as the layer's blob of a number past 15 digits (sql::WideBytes); a text that
// is no number (which no read gives) raises.
std::string DecimalBytes(const Variant& v) {
  sql::Decimal d;
  if (!sql::FromText(v.TextView(), d)) throw EDatabaseError("ORA-01722: invalid number: " + std::string(v.TextView()));
  return sql::WideBytes(d);
}

}  // namespace

[[gnu::hot]] void BindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& v) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case Variant::Type::Null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case Variant::Type::Bool:
    case Variant::Type::Int:
      rc = sqlite3_bind_int64(stmt, index, v.AsInteger());
      break;
    case Variant::Type::Double:
      rc = sqlite3_bind_double(stmt, index, v.AsFloat());
      break;
    case Variant::Type::DateTime: {
      std::string iso = DateTimeToIso(v.AsDateTime());
      rc = sqlite3_bind_text(stmt, index, iso.data(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::String: {
      const std::string_view s = v.TextView();
      rc = s.empty() ? sqlite3_bind_null(stmt, index)
                     : sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::Blob: {
      const std::string_view s = v.TextView();
      rc = s.empty() ? sqlite3_bind_null(stmt, index)
                     : sqlite3_bind_blob(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::Decimal: {
      // The number as the layer carries one past 15 digits through the engine.
      const std::string wide = DecimalBytes(v);
      rc = sqlite3_bind_blob(stmt, index, wide.data(), static_cast<int>(wide.size()), SQLITE_TRANSIENT);
      break;
    }
  }
  Check(db, rc, "bind");
}

namespace {

// A parameter's value taken as Oracle takes a bind compared with or stored in a column of that
// type.
[[gnu::noinline]] Variant ConvertedBind(const Variant& v, dialect::ParamConversion c, const std::string& name) {
  using C = dialect::ParamConversion;
  const Variant::Type t = v.type();
  const bool number = t == Variant::Type::Int || t == Variant::Type::Double || t == Variant::Type::Bool;
  switch (c) {
    case C::Number:
    case C::Integer: {
      if (t == Variant::Type::DateTime)
        throw EDatabaseError("ORA-00932: inconsistent datatypes: expected NUMBER got DATE (:" + name + ")");
      sql::Decimal d;
      if (t == Variant::Type::String || t == Variant::Type::Decimal) {
        if (!sql::FromText(v.TextView(), d)) throw EDatabaseError("ORA-01722: invalid number (:" + name + ")");
      } else if (number) {
        if (c == C::Number) return v;
        d = t == Variant::Type::Double ? sql::FromDouble(v.AsFloat()) : sql::FromInt(v.AsInteger());
      } else {
        return v;
      }
      if (c == C::Integer) d = sql::Round(d, 0);
      int64_t i = 0;
      if (sql::ToInt64(d, i)) return Variant(i);
      // The engine binds a double: a text of more digits than it keeps is refused, not rounded.
      if (!sql::FitsDouble(d))
        throw EDatabaseError("forma não suportada: número com mais de 15 algarismos significativos no parâmetro :" +
                             name + ": " + sql::DecimalToText(d));
      return Variant(sql::ToDouble(d));
    }
    case C::Date: {
      if (number) throw EDatabaseError("ORA-00932: inconsistent datatypes: expected DATE got NUMBER (:" + name + ")");
      if (t != Variant::Type::String) return v;
      sql::Date d;
      std::string error;
      if (!sql::ParseIso(v.TextView(), d) && !sql::ParseOracleDate(std::string(v.TextView()), "", d, error))
        throw EDatabaseError(error + " (:" + name + ")");
      return Variant(sql::FormatIso(d));
    }
    case C::Text:
      if (t == Variant::Type::Decimal) return Variant::FromText(v.TextView());
      if (t == Variant::Type::Double) return Variant(sql::NumberToText(v.AsFloat()));
      if (t == Variant::Type::Int || t == Variant::Type::Bool) return Variant(std::to_string(v.AsInteger()));
      if (t == Variant::Type::DateTime) return Variant(DateToStr(v.AsDateTime()));
      return v;
    case C::TextOnly:
      if (number || t == Variant::Type::DateTime)
        throw EDatabaseError("forma não suportada: o parâmetro :" + name +
                             ", um número ou uma data, comparado com uma coluna de texto (o Oracle converteria "
                             "a coluna; passe o parâmetro como texto)");
      return v;
    case C::None:
      break;
  }
  return v;
}

}  // namespace

[[gnu::hot]] void BindParam(sqlite3* db, sqlite3_stmt* stmt, const dialect::PlainSql& plain, size_t i,
                            const Variant& v) {
  using C = dialect::ParamConversion;
  const C c = plain.conversions.empty() ? C::None : plain.conversions[i];
  const Variant::Type t = v.type();
  // The most frequent bind, a whole number (a key) taken as it is, straight to the engine.
  if (t == Variant::Type::Int && (c == C::None || c == C::Number || c == C::Integer))
    return Check(db, sqlite3_bind_int64(stmt, static_cast<int>(i + 1), v.AsInteger()), "bind");
  // The value as it is: nothing to convert, or already of the type the column takes.
  const bool as_is = c == C::None || t == Variant::Type::Null ||
                     (c == C::Number && (t == Variant::Type::Int || t == Variant::Type::Double)) ||
                     (c == C::Integer && t == Variant::Type::Int) || (c == C::Date && t == Variant::Type::DateTime) ||
                     ((c == C::Text || c == C::TextOnly) && t == Variant::Type::String);
  if (as_is) return BindValue(db, stmt, static_cast<int>(i + 1), v);
  BindValue(db, stmt, static_cast<int>(i + 1), ConvertedBind(v, c, plain.param_names[i]));
}

namespace {

// Appends a text that may hold a date-time (of a column declared DATE or TIMESTAMP, or else of 19
// bytes) when it is one: of the declared column, or with the storage form of one. True when it
// was appended as a date-time.
[[gnu::noinline]] bool AddIfDateTime(const unsigned char* s, int size, bool declared_date, RowStore& rows) {
  if (!declared_date && !HasIsoDateTimeForm(s)) return false;
  TDateTime d;
  if (!TryIsoToDateTime(std::string_view(reinterpret_cast<const char*>(s), size), d)) return false;
  rows.AddDateTime(d);
  return true;
}

// A number past 15 significant digits (the layer's own blob) is read by the program as its
// exact text (Variant::Type::Decimal), never rounded to a double, written as AsString writes a
// float (decimal comma, a zero before it): the text, or empty for bytes of any other kind.
[[gnu::cold, gnu::noinline]] std::string WideText(sqlite3_value* v) {
  sql::Decimal d;
  const char* bytes = static_cast<const char*>(sqlite3_value_blob(v));
  if (!bytes || !sql::FromWideBytes(std::string_view(bytes, sql::kWideBytes), d)) return {};
  std::string text = sql::DecimalToText(d);
  const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  if (sign < text.size() && text[sign] == kDecimalSeparator) text.insert(sign, 1, '0');
  return text;
}

// Appends one value of the statement's row (of that kind, and of that size when it is a text
// or bytes) and returns its type.
inline Variant::Type ReadCell(sqlite3_value* v, int kind, int size, const Prepared& p, int c, RowStore& rows) {
  switch (kind) {
    case SQLITE_INTEGER:
      rows.AddInt(sqlite3_value_int64(v));
      return Variant::Type::Int;
    case SQLITE_FLOAT:
      rows.AddDouble(sqlite3_value_double(v));
      return Variant::Type::Double;
    case SQLITE_TEXT: {
      // The bytes as stored (the database is UTF-8): reading them as a blob spares SQLite the
      // copy it makes to end a text with a NUL.
      const auto* s = static_cast<const unsigned char*>(sqlite3_value_blob(v));
      if (s && (p.declared_date[c] || size == 19) && AddIfDateTime(s, size, p.declared_date[c], rows))
        return Variant::Type::DateTime;
      rows.AddText(s ? std::string_view(reinterpret_cast<const char*>(s), size) : std::string_view(), c);
      return Variant::Type::String;
    }
    case SQLITE_BLOB:
      if (size == static_cast<int>(sql::kWideBytes)) [[unlikely]] {
        if (const std::string text = WideText(v); !text.empty()) {
          rows.AddDecimal(text);
          return Variant::Type::Decimal;
        }
      }
      rows.AddBlob(std::string_view(static_cast<const char*>(sqlite3_value_blob(v)), size));
      return Variant::Type::Blob;
    default:
      rows.AddNull();
      return Variant::Type::Null;
  }
}

// Appends the value of column c of the statement's row, read alone, and returns its type.
inline Variant::Type ReadColumn(sqlite3_stmt* stmt, const Prepared& p, int c, RowStore& rows) {
  sqlite3_value* v = sqlite3_column_value(stmt, c);
  const int kind = sqlite3_value_type(v);
  const int size = kind == SQLITE_TEXT || kind == SQLITE_BLOB ? sqlite3_value_bytes(v) : 0;
  return ReadCell(v, kind, size, p, c, rows);
}

inline void NoteType(Variant::Type type, ValueTypes& types) {
  if (types.first == Variant::Type::Null)
    types.first = type;
  else if (type != Variant::Type::Null && type != types.first)
    types.mixed = true;
}

// A later row of a result: first the kinds and sizes of its values (the statement's own,
// read in place: the connection is used by one thread at a time), so that the row's room is
// reserved once (a text may then refer to an equal one before it, which must not move); then
// the values, into arrays of one entry a column.
inline void ReadLaterRow(sqlite3_stmt* stmt, const Prepared& p, RowStore& rows, ValueTypes* types,
                         sqlite3_value** values, int* kinds, int* sizes) {
  const int n = static_cast<int>(p.defs.size());
  size_t bytes = 0;
  for (int c = 0; c < n; ++c) {
    sqlite3_value* v = sqlite3_column_value(stmt, c);
    values[c] = v;
    const int kind = sqlite3_value_type(v);
    kinds[c] = kind;
    if (kind == SQLITE_TEXT || kind == SQLITE_BLOB) {
      sizes[c] = sqlite3_value_bytes(v);
      bytes += 5 + static_cast<size_t>(sizes[c]);
    } else {
      sizes[c] = 0;
      bytes += 9;
    }
  }
  rows.BeginRow(bytes);
  for (int c = 0; c < n; ++c) {
    const Variant::Type type = ReadCell(values[c], kinds[c], sizes[c], p, c, rows);
    if (types) NoteType(type, types[c]);
  }
  rows.EndRow();
}

constexpr int kColumnsOnStack = 16;

// A later row of a result of more columns than the stack's arrays hold.
// Its arrays are the thread's, kept from row to row (or the call's own once the thread's objects
// have been freed).
[[gnu::noinline]] void ReadWideLaterRow(sqlite3_stmt* stmt, const Prepared& p, RowStore& rows, ValueTypes* types) {
  struct Arrays {
    std::vector<sqlite3_value*> values;
    std::vector<int> kinds, sizes;
  };
  Arrays own;
  Arrays& a = ThreadCache<Arrays>::Or(own);
  const size_t n = p.defs.size();
  a.values.resize(n), a.kinds.resize(n), a.sizes.resize(n);
  ReadLaterRow(stmt, p, rows, types, a.values.data(), a.kinds.data(), a.sizes.data());
}

}  // namespace

[[gnu::hot]] void ReadRow(sqlite3_stmt* stmt, const Prepared& p, RowStore& rows, ValueTypes* types) {
  const int n = static_cast<int>(p.defs.size());
  if (rows.empty()) {
    // The first row of a result has no text before it to share: its values go straight in.
    for (int c = 0; c < n; ++c) {
      const Variant::Type type = ReadColumn(stmt, p, c, rows);
      if (types) NoteType(type, types[c]);
    }
    rows.EndRow();
    return;
  }
  if (n > kColumnsOnStack) return ReadWideLaterRow(stmt, p, rows, types);
  sqlite3_value* values[kColumnsOnStack];
  int kinds[kColumnsOnStack];
  int sizes[kColumnsOnStack];
  ReadLaterRow(stmt, p, rows, types, values, kinds, sizes);
}

namespace {

// A row of a query whose ROWNUM columns are numbered as its rows are read (ascending in
// `numbered`): `number` there, the statement's values elsewhere.
[[gnu::noinline]] void ReadNumberedRow(sqlite3_stmt* stmt, const Prepared& p, const std::vector<int>& numbered,
                                       int64_t number, RowStore& rows, ValueTypes* types) {
  const int n = static_cast<int>(p.defs.size());
  size_t next = 0;
  for (int c = 0; c < n; ++c) {
    Variant::Type type = Variant::Type::Int;
    if (next < numbered.size() && numbered[next] == c) {
      rows.AddInt(number);
      ++next;
    } else {
      type = ReadColumn(stmt, p, c, rows);
    }
    if (types) NoteType(type, types[c]);
  }
  rows.EndRow();
}

}  // namespace

Variant ReadValue(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      const char* s = static_cast<const char*>(sqlite3_value_blob(v));  // no NUL-ended copy
      return Variant::FromText(s ? std::string_view(s, sqlite3_value_bytes(v)) : std::string_view());
    }
    case SQLITE_BLOB:
      if (sqlite3_value_bytes(v) == static_cast<int>(sql::kWideBytes))
        if (const std::string text = WideText(v); !text.empty()) return Variant::FromDecimal(text);
      return Variant::FromBlob(std::string(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
      return Variant();
  }
}

void ResultValue(sqlite3_context* ctx, const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Null:
      sqlite3_result_null(ctx);
      break;
    case Variant::Type::Bool:
    case Variant::Type::Int:
      sqlite3_result_int64(ctx, v.AsInteger());
      break;
    case Variant::Type::Double:
      sqlite3_result_double(ctx, v.AsFloat());
      break;
    case Variant::Type::DateTime: {
      std::string iso = DateTimeToIso(v.AsDateTime());
      sqlite3_result_text(ctx, iso.data(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::String: {
      std::string s = v.AsString();
      if (s.empty()) sqlite3_result_null(ctx);
      else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::Blob: {
      std::string s = v.AsString();
      sqlite3_result_blob(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::Decimal: {
      const std::string wide = DecimalBytes(v);
      sqlite3_result_blob(ctx, wide.data(), static_cast<int>(wide.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Schema

const dialect::TableInfo* SchemaCache::Table(const std::string& upper_name) {
  const std::string key = UpperCaseAscii(upper_name);
  auto it = tables_.find(key);
  if (it != tables_.end()) return it->second.get();
  // "SCHEMA.TABLE", or "TABLE" in the order the engine looks for it.
  std::vector<std::string> schemas;
  std::string table = key;
  const size_t dot = key.find('.');
  if (dot != std::string::npos) {
    schemas.push_back(key.substr(0, dot));
    table = key.substr(dot + 1);
  } else {
    schemas = {"TEMP", "MAIN"};
    for (size_t i = 0; i < kSchemaCount; ++i) schemas.emplace_back(kSchemas[i]);
  }
  for (const std::string& schema : schemas) {
    const bool known = schema == "TEMP" || schema == "MAIN" ||
                       std::any_of(kSchemas, kSchemas + kSchemaCount, [&](const char* s) { return schema == s; });
    if (!known) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    const std::string master = schema == "TEMP" ? "sqlite_temp_master" : schema + ".sqlite_master";
    std::string type;
    if (sqlite3_prepare_v2(db_, ("SELECT type FROM " + master + " WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE").c_str(),
                           -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    if (type.empty()) continue;
    auto info = std::make_unique<dialect::TableInfo>();
    info->view = type == "view";
    std::vector<size_t> key_columns;
    stmt = nullptr;
    const std::string pragma = "PRAGMA " + schema + ".table_xinfo(\"" + table + "\")";
    if (sqlite3_prepare_v2(db_, pragma.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        dialect::ColumnInfo c;
        const unsigned char* name = sqlite3_column_text(stmt, 1);
        const unsigned char* decl = sqlite3_column_text(stmt, 2);
        c.name = UpperCaseAscii(name ? reinterpret_cast<const char*>(name) : "");
        c.type = UpperCaseAscii(decl ? reinterpret_cast<const char*>(decl) : "");
        c.not_null = sqlite3_column_int(stmt, 3) != 0;
        if (sqlite3_column_int(stmt, 5) > 0) key_columns.push_back(info->columns.size());
        info->columns.push_back(std::move(c));
      }
    }
    sqlite3_finalize(stmt);
    // The rowid itself (a single INTEGER PRIMARY KEY) holds no NULL.
    if (key_columns.size() == 1 && info->columns[key_columns[0]].type == "INTEGER")
      info->columns[key_columns[0]].not_null = true;
    return tables_.emplace(key, std::move(info)).first->second.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Impl

uint64_t NewCacheEpoch() {
  // Each copy of this code in a process counts from a random start of its own (below 2^63, so
  // it never wraps), so that the numbers of two copies do not meet: a host that loads the shared
  // library holds a copy in its own code, and either copy may name the cache of a connection
  // the other made.
  static std::atomic<uint64_t> last{(uint64_t{std::random_device{}()} << 31) ^ std::random_device{}()};
  return ++last;
}

Prepared::~Prepared() {
  if (stmt) sqlite3_finalize(stmt);
}

Connection::Impl::~Impl() {
  for (sqlite3_stmt* q : version_queries)
    if (q) sqlite3_finalize(q);
  for (KeptExec& k : kept_exec)
    for (sqlite3_stmt* q : k.statements) sqlite3_finalize(q);
  ForgetRecent();
  cache.clear();
  raw_cache.clear();
  if (db) sqlite3_close_v2(db);
}

void Connection::Impl::Fail(const std::string& context, const char* sql) {
  const int rc = sqlite3_extended_errcode(db);
  std::string msg = OracleMessage(rc, sqlite3_errmsg(db), sql);
  NoteEndedByEngine();
  Raise(rc, context.empty() ? msg : msg + " (" + context + ")");
}

void Connection::Impl::NoteEndedByEngine() {
  // A failure the engine answered by rolling the whole transaction back (a full disk, an I/O
  // error, RAISE(ROLLBACK)): the transaction's work ends now, not with the next one, and no rows
  // it read are taken back.
  if (!sqlite3_get_autocommit(db)) return;
  ++generation;
  ++transaction;
  if (!at_end.empty()) EndTransaction(false);
}

std::unique_ptr<Prepared> Connection::Impl::Prepare(const std::string& sqlite_sql) {
  auto p = std::make_unique<Prepared>();
  ++prepares;
  const char* tail = nullptr;
  // What the statement reads, writes and calls, as the engine reports it while preparing it.
  StatementEffects effects;
  noting_effects = &effects;
  int rc = sqlite3_prepare_v3(db, sqlite_sql.c_str(), static_cast<int>(sqlite_sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &p->stmt, &tail);
  noting_effects = nullptr;
  if (rc != SQLITE_OK) Fail({}, sqlite_sql.c_str());
  if (!p->stmt) throw EDatabaseError("Empty statement");
  if (tail && *tail && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos)
    throw EDatabaseError("More than one statement in one text");
  int n = sqlite3_column_count(p->stmt);
  p->defs.reserve(n);
  for (int i = 0; i < n; ++i) {
    FieldDef d;
    const char* name = sqlite3_column_name(p->stmt, i);
    d.name = name ? name : "";
    int size = 0;
    d.type = TypeFromDecl(sqlite3_column_decltype(p->stmt, i), &size);
    d.size = size;
    p->declared_date.push_back(d.type == FieldType::DateTime);
    uint8_t kind = 0;
    if (d.type == FieldType::Unknown) {
      kind = Prepared::kTypedByValues;
      p->typed_by_values = true;
    } else if (d.type == FieldType::String && IsBinaryTextColumn(db, p->stmt, i)) {
      kind = Prepared::kBinaryText;
    }
    p->column_kinds.push_back(kind);
    p->defs.push_back(std::move(d));
  }
  p->pure = n > 0 && sqlite3_stmt_readonly(p->stmt) && effects.all_pure && effects.known &&
            effects.writes.empty() && UpperCaseAscii(sqlite_sql).find("'NOW'") == std::string::npos;
  p->reads = std::move(effects.reads);
  p->writes = std::move(effects.writes);
  p->effects_known = effects.known;
  p->shared_defs = std::make_shared<const std::vector<FieldDef>>(p->defs);
  return p;
}

void Connection::Impl::NoteImpureEffects(const Prepared& p) {
  if (!p.effects_known) {
    ++generation;
    return;
  }
  if (p.writes.empty()) return;
  ++writes;
  for (const std::string& t : p.writes) written[t] = writes;
}

bool Connection::Impl::Unchanged(uint64_t generation_then, uint64_t writes_then,
                                 const std::vector<std::string>& tables, uint64_t transaction_then,
                                 const std::vector<uint8_t>* schemas,
                                 const std::vector<int64_t>& versions_then) {
  if (generation != generation_then || sqlite3_get_autocommit(db)) return false;
  for (const std::string& t : tables) {
    auto it = written.find(t);
    if (it != written.end() && it->second > writes_then) return false;
  }
  if (transaction_then == transaction) return true;
  // Read in an earlier transaction: nobody else committed to their files since.
  if (!schemas || schemas->size() != versions_then.size()) return false;
  for (size_t i = 0; i < schemas->size(); ++i) {
    const int64_t now = DataVersion((*schemas)[i]);
    if (now < 0 || now != versions_then[i]) return false;
  }
  return true;
}

size_t Connection::Impl::SchemaNumber(std::string_view table) {
  const size_t dot = table.find('.');
  if (dot == std::string_view::npos) return kNoSchema;
  const std::string_view schema = table.substr(0, dot);
  if (schema == "MAIN") return 0;
  if (schema == "TEMP") return 1;
  for (size_t i = 0; i < kSchemaCount; ++i)
    if (schema == kSchemas[i]) return 2 + i;
  return kNoSchema;
}

namespace {

std::string SchemaName(size_t schema) {
  return schema == 0 ? "main" : schema == 1 ? "temp" : kSchemas[schema - 2];
}

}  // namespace

int64_t Connection::Impl::DataVersionOfLastRead(size_t schema) {
  // The engine's count of the file's changes (its own included) stays as the statement's read
  // left it until the next read of the file; data_version is that count less this connection's
  // own commits, a difference that only its own commits change.
  const std::string name = SchemaName(schema);
  unsigned int read = 0, now = 0;
  if (sqlite3_file_control(db, name.c_str(), SQLITE_FCNTL_DATA_VERSION, &read) != SQLITE_OK) return -1;
  versions_of = UINT64_MAX;  // read outside the transaction the cache is for
  // Without waiting for another writer: rows that cannot be checked now are simply not kept.
  sqlite3_busy_timeout(db, 0);
  const int64_t version = DataVersion(schema);
  sqlite3_busy_timeout(db, busy_timeout_ms);
  versions_of = UINT64_MAX;
  if (version < 0 || sqlite3_file_control(db, name.c_str(), SQLITE_FCNTL_DATA_VERSION, &now) != SQLITE_OK)
    return -1;
  return static_cast<uint32_t>(read + (static_cast<uint32_t>(version) - now));
}

int64_t Connection::Impl::DataVersion(size_t schema) {
  if (versions_of != transaction) {
    versions.assign(2 + kSchemaCount, -1);
    versions_of = transaction;
  }
  int64_t& version = versions.at(schema);
  if (version >= 0) return version;
  if (version_queries.empty()) version_queries.assign(2 + kSchemaCount, nullptr);
  sqlite3_stmt*& q = version_queries[schema];
  if (!q) {
    const std::string sql = "PRAGMA " + SchemaName(schema) + ".data_version";
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &q, nullptr) != SQLITE_OK) {
      q = nullptr;
      return -1;
    }
  }
  // A file it cannot read now (another writer's commit) counts as changed: the query runs.
  const int rc = sqlite3_step(q);
  const int64_t got = rc == SQLITE_ROW ? static_cast<uint32_t>(sqlite3_column_int64(q, 0)) : -1;
  sqlite3_reset(q);
  if (got >= 0) version = got;
  return got;
}

[[gnu::always_inline]] inline void Connection::Impl::ExecPrepared(Prepared& p, const dialect::PlainSql& plain,
                                                                  const Query::ParamList& params, ResultRows* out,
                                                                  bool collect) {
  sqlite3_stmt* stmt = p.stmt;
  NoteEffects(p);
  if (plain.sequence_rows) [[unlikely]]
    sequence_rows.clear();
  for (size_t i = 0; i < plain.param_names.size(); ++i) BindParam(db, stmt, plain, i, BoundValue(params, plain.param_names[i]));
  struct Reset {  // every parameter is bound on each run: no need to clear the bindings
    sqlite3_stmt* s;
    ~Reset() { sqlite3_reset(s); }
  } reset{stmt};
  const int n = static_cast<int>(p.defs.size());
  // The columns of an expression take the type of their first value that is not null, among the
  // rows of every step that read into `out` (noted while each row is read).
  ValueTypes* types = nullptr;
  if (collect && out && p.typed_by_values && !out->values_only) {
    std::vector<ValueTypes>& value_types = out->Owned().value_types;
    value_types.resize(n);
    types = value_types.data();
  }
  int64_t number = 0;  // the rows this run has read
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail({}, sqlite3_sql(stmt));
    if (!collect || !out) continue;
    if (plain.numbered.empty()) ReadRow(stmt, p, out->Rows(), types);
    else ReadNumberedRow(stmt, p, plain.numbered, ++number, out->Rows(), types);
  }
  if (!out) return;
  if (!collect) {
    out->changes += sqlite3_changes(db);
    return;
  }
  if (!p.typed_by_values || out->values_only) {
    out->columns_of = &p;
    return;
  }
  TypeByValues(p, out);
}

void Connection::Impl::TypeByValues(const Prepared& p, ResultRows* out) {
  out->columns_of = nullptr;
  const std::vector<ValueTypes>& types = out->Owned().value_types;
  // A lookup run once per item gives the same types each time: the columns made for the last
  // result serve again.
  bool same = p.typed_defs != nullptr;
  for (size_t c = 0; same && c < p.defs.size(); ++c)
    same = p.defs[c].type != FieldType::Unknown || (*p.typed_defs)[c].type == TypeOfValues(types[c].first);
  if (!same) {
    auto defs = std::make_shared<std::vector<FieldDef>>(p.defs);
    for (size_t c = 0; c < defs->size(); ++c)
      if ((*defs)[c].type == FieldType::Unknown) (*defs)[c].type = TypeOfValues(types[c].first);
    p.typed_defs = std::move(defs);
  }
  out->typed = p.typed_defs;
}

// Out of line: GCC, inlining the optional's construction into every caller, warns of members it
// takes for uninitialized there.
[[gnu::noinline]] ResultRows::Own& ResultRows::MakeOwn() { return own.emplace(); }

RowStore& ResultRows::OwnRows() {
  Own& o = Owned();
  if (!o.rows) o.rows = std::make_unique<RowStore>();
  return *o.rows;
}

FieldType TypeOfValues(Variant::Type first_not_null) {
  switch (first_not_null) {
    case Variant::Type::Int:
      return FieldType::Integer;
    case Variant::Type::Double:
      return FieldType::Float;
    case Variant::Type::DateTime:
      return FieldType::DateTime;
    case Variant::Type::Blob:
      return FieldType::Blob;
    case Variant::Type::Decimal:
      return FieldType::Float;
    default:
      return FieldType::String;
  }
}

void Connection::Impl::RunRaw(const std::string& sql, const std::vector<Variant>& binds, ResultRows* out) {
  auto it = raw_cache.find(sql);
  std::unique_ptr<Prepared> fresh;
  Prepared* p;
  if (it == raw_cache.end()) {
    fresh = Prepare(sql);
    p = fresh.get();
  } else {
    p = it->second.get();
    if (sqlite3_stmt_busy(p->stmt)) {  // in use further up the stack: a private copy
      fresh = Prepare(sql);
      p = fresh.get();
    }
  }
  NoteEffects(*p);
  for (size_t i = 0; i < binds.size(); ++i) BindValue(db, p->stmt, static_cast<int>(i + 1), binds[i]);
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{p->stmt};
  for (;;) {
    int rc = sqlite3_step(p->stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail({}, sql.c_str());
    if (out) ReadRow(p->stmt, *p, out->Rows(), nullptr);
  }
  if (out) {
    out->Owned().defs = p->defs;
    out->changes += sqlite3_changes(db);
  }
  if (fresh && it == raw_cache.end()) raw_cache.emplace(sql, std::move(fresh));
}

void Connection::Impl::BeforeCommit() {
  for (PendingWork& p : at_end) {
    if (p.prepared) continue;
    if (p.work.before_commit) p.work.before_commit();
    p.prepared = true;
  }
}

void Connection::Impl::EndTransaction(bool committed) {
  sequences_used.clear();
  std::vector<PendingWork> work;
  work.swap(at_end);
  for (PendingWork& p : work) {
    if (!p.work.after) continue;
    try {
      p.work.after(committed);
    } catch (const std::exception&) {
      // The transaction has ended either way; what follows its end cannot undo that.
    }
  }
}

int Connection::Impl::ExecKept(std::string_view sql, std::string* message) {
  auto kept = std::find_if(kept_exec.begin(), kept_exec.end(), [&](const KeptExec& k) { return k.sql == sql; });
  if (kept == kept_exec.end()) {
    KeptExec k{std::string(sql), {}};
    const char* rest = k.sql.c_str();
    while (*rest) {
      sqlite3_stmt* statement = nullptr;
      const int rc = sqlite3_prepare_v2(db, rest, -1, &statement, &rest);
      if (rc != SQLITE_OK) {
        if (message) *message = sqlite3_errmsg(db);
        for (sqlite3_stmt* q : k.statements) sqlite3_finalize(q);
        return rc;
      }
      if (statement) k.statements.push_back(statement);  // none for blanks or a comment
    }
    kept = kept_exec.insert(kept_exec.end(), std::move(k));
  }
  for (sqlite3_stmt* statement : kept->statements) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      if (message) *message = sqlite3_errmsg(db);
      sqlite3_reset(statement);
      return rc;
    }
    sqlite3_reset(statement);
  }
  return SQLITE_OK;
}

void Connection::Impl::EndStatement(const char* sql, bool committed) {
  ++transaction;
  std::string err;
  const int rc = ExecKept(sql, &err);
  if (rc != SQLITE_OK) {
    ++generation;  // whatever the engine kept of the transaction, its rows are not taken back
    std::string msg = !err.empty() ? err : (committed ? "commit failed" : "rollback failed");
    // A failed commit leaves the transaction open (to be committed again or rolled back),
    // unless the engine rolled it back by itself.
    if (sqlite3_get_autocommit(db)) EndTransaction(false);
    Raise(rc, msg);
  }
  EndTransaction(committed);
}

void Connection::Impl::CommitWork() {
  ++transaction;
  if (sqlite3_get_autocommit(db)) return;
  BeforeCommit();
  EndStatement("COMMIT", true);
  Begin();
}

void Connection::Impl::RollbackWork() {
  ++generation;
  ++transaction;
  if (sqlite3_get_autocommit(db)) return;
  Rollback();
  Begin();
}

namespace {
constexpr char kStartSavepoint[] = "KB_INICIO_TRANSACAO";
}  // namespace

void Connection::Impl::Begin() {
  // Straight to the engine: a start of a transaction changes no rows, so rows kept from an
  // earlier one stay as good as the checks of Unchanged say.
  ++transaction;
  static const std::string kBegin = std::string("BEGIN; SAVEPOINT ") + kStartSavepoint;
  std::string err;
  const int rc = ExecKept(kBegin, &err);
  if (rc != SQLITE_OK) {
    std::string msg = !err.empty() ? err : "begin failed";
    NoteEndedByEngine();
    Raise(rc, msg);
  }
}

void Connection::Impl::Rollback() {
  // Rows kept from this transaction's reads answer no later one.
  ++generation;
  ++transaction;
  const std::map<std::string, int64_t> used = std::move(sequences_used);
  sequences_used.clear();
  if (used.empty()) return EndStatement("ROLLBACK", false);
  auto keep = [&] {
    for (const auto& [name, last] : used)
      RunRaw("UPDATE KEMTO.KB_SEQUENCE SET LAST_NUMBER = MAX(LAST_NUMBER, ?2) WHERE SEQUENCE_NAME = ?1",
             {Variant(name), Variant(last)}, nullptr);
  };
  static const std::string back = std::string("ROLLBACK TO ") + kStartSavepoint;
  if (ExecKept(back, nullptr) == SQLITE_OK) {
    // Still inside the transaction, which holds its locks: nobody takes a number meanwhile.
    keep();
    EndStatement("COMMIT", false);
    return;
  }
  // A transaction opened by a statement of its own has no savepoint at its start.
  EndStatement("ROLLBACK", false);
  keep();
}

[[gnu::always_inline]] inline void Connection::Impl::RunSteps(CachedStatement& c, const Query::ParamList& params,
                                                              ResultRows* out) {
  const auto& steps = c.translation.steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    const dialect::Step& s = steps[i];
    if (s.kind != dialect::Step::Kind::Sql) {
      RunOtherStep(c, i, params);
      continue;
    }
    Prepared& p = i < c.prepared.size() && c.prepared[i] ? *c.prepared[i] : PrepareStep(c, i);
    ExecPrepared(p, s.plain, params, out, c.translation.returns_rows);
  }
}

Prepared& Connection::Impl::PrepareStep(CachedStatement& c, size_t i) {
  if (c.prepared.size() < c.translation.steps.size()) c.prepared.resize(c.translation.steps.size());
  if (!c.prepared[i]) c.prepared[i] = Prepare(c.translation.steps[i].plain.sql);
  return *c.prepared[i];
}

void Connection::Impl::RunOtherStep(CachedStatement& c, size_t i, const Query::ParamList& params) {
  const dialect::Step& s = c.translation.steps[i];
  switch (s.kind) {
    case dialect::Step::Kind::Sql:
      break;
    case dialect::Step::Kind::Call: {
      std::vector<Variant> args;
      if (!s.plain.sql.empty()) {
        ResultRows r;
        ExecPrepared(PrepareStep(c, i), s.plain, params, &r, true);
        if (!r.Rows().empty()) args = r.Rows().Row(0, static_cast<int>(r.Defs().size()));
      }
      ++generation;
      CallErpProcedure(*this, s.routine, args);
      break;
    }
    case dialect::Step::Kind::Commit:
      CommitWork();
      break;
    case dialect::Step::Kind::Rollback:
      RollbackWork();
      break;
    case dialect::Step::Kind::SetRole: {
      std::vector<Variant> args{Variant(s.role), Variant(s.password)};
      ++generation;
      CallErpProcedure(*this, "SET ROLE", args);
      break;
    }
    case dialect::Step::Kind::Nothing:
      break;
  }
}

[[gnu::hot]] void Connection::Impl::NoteReusable(CachedStatement& c, ResultRows* out) {
  const auto& steps = c.translation.steps;
  // Inside a transaction nothing but this connection changes what it reads (the engine holds
  // its read locks to the end), and the connection moves its generation on when it does.
  // Rows read outside one may serve a later transaction, which checks their files first.
  if (out && !out->values_only && steps.size() == 1 && steps[0].kind == dialect::Step::Kind::Sql &&
      c.translation.returns_rows && c.prepared[0]->pure) {
    out->autocommit = sqlite3_get_autocommit(db);
    if (out->autocommit && out->Rows().size() < 2) return;
    out->reusable = true;
    out->generation = generation;
    out->writes = writes;
    out->statement = c.prepared[0].get();
    out->plain = &steps[0].plain;
  }
}

namespace {

// Each line's hash (the library's string hash) combined in order; the joined text is hashed by
// the same lines. A line holding a line break of its own only costs a second translation.
size_t Combine(size_t h, std::string_view line) {
  return (h ^ std::hash<std::string_view>{}(line)) * 1099511628211ull;
}

}  // namespace

size_t SqlTextHash::operator()(const std::string& text) const {
  size_t h = 14695981039346656037ull;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    h = Combine(h, std::string_view(text).substr(start, end - start));
    start = end + 2;
  }
  return h;
}

size_t SqlTextHash::operator()(const StringList& lines) const {
  size_t h = 14695981039346656037ull;
  for (const auto& line : lines) h = Combine(h, line);
  return h;
}

bool SqlTextEqual::operator()(const StringList& lines, const std::string& text) const {
  const char* t = text.data();
  const size_t n = text.size();
  size_t pos = 0;
  for (const auto& line : lines) {
    const size_t length = line.size();
    if (n - pos < length + 2 || std::memcmp(t + pos, line.data(), length) != 0) return false;
    pos += length;
    if (t[pos] != '\r' || t[pos + 1] != '\n') return false;
    pos += 2;
  }
  return pos == n;
}

CachedStatement& Connection::Impl::FindCached(const StringList& sql) {
  auto it = cache.find(sql);
  if (it == cache.end()) {
    auto c = std::make_unique<CachedStatement>();
    std::string text = sql.Text();
    c->translation = dialect::Translate(text, &schema);
    // A statement naming a table the schema lacks is translated again until it is there (its
    // types are known only then); it fails in the engine meanwhile.
    if (!c->translation.complete) {
      uncached = std::move(c);
      return *uncached;
    }
    it = cache.emplace(std::move(text), std::move(c)).first;
  }
  MakeRecent(kRecent - 1, Recent{&it->first, it->second.get()});
  return *it->second;
}

[[gnu::hot]] CachedStatement* Connection::Impl::FindRecent(const StringList& sql) {
  const SqlTextEqual same;
  for (size_t i = 0; i < kRecent && recent[i].statement; ++i) {
    if (!same(sql, *recent[i].text)) continue;
    const Recent found = recent[i];
    MakeRecent(i, found);
    return found.statement;
  }
  return nullptr;
}

void Connection::Impl::RunAlone(CachedStatement& alone, const Query::ParamList& params, ResultRows* out) {
  RunSteps(alone, params, out);
  if (out && out->columns_of) {
    out->Owned().defs = out->columns_of->defs;
    out->columns_of = nullptr;
  }
}

// The ways of running a text other than on its cached statement, out of Run's line: a lookup run
// once per item goes through Run every time, and its code stays short.
[[gnu::noinline]] void Connection::Impl::RunUncached(const StringList& sql, const Query::ParamList& params,
                                                     ResultRows* out) {
  CachedStatement fresh;
  fresh.translation = dialect::Translate(sql.Text(), &schema);
  RunAlone(fresh, params, out);
}

[[gnu::noinline]] void Connection::Impl::RunApart(CachedStatement& c, const Query::ParamList& params, ResultRows* out) {
  if (&c == uncached.get()) {
    CachedStatement alone = std::move(*uncached);
    uncached.reset();
    return RunAlone(alone, params, out);
  }
  // The same text run again from inside itself (a stand-in): a private copy.
  CachedStatement copy;
  copy.translation = c.translation;
  RunAlone(copy, params, out);
}

[[gnu::hot]] void Connection::Impl::Run(const StringList& sql, const Query::ParamList& params, ResultRows* out) {
  if (!cache_on) [[unlikely]]
    return RunUncached(sql, params, out);
  CachedStatement* recent_statement = FindRecent(sql);
  CachedStatement& c = recent_statement ? *recent_statement : FindCached(sql);
  if (&c == uncached.get() || c.busy) [[unlikely]]
    return RunApart(c, params, out);
  c.busy = true;
  struct Release {
    bool& b;
    ~Release() { b = false; }
  } release{c.busy};
  RunSteps(c, params, out);
  NoteReusable(c, out);
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;

Connection::~Connection() {
  // Closing the connection rolls back what it holds open (the sequences keep their numbers).
  if (!impl_) return;
  if (!impl_->sequences_used.empty() && InTransaction()) {
    try {
      impl_->Rollback();
    } catch (const std::exception&) {
      // The connection closes either way.
    }
  }
  impl_->EndTransaction(false);
}

std::unique_ptr<Connection> Connection::OpenFolder(const std::string& dir, Access access) {
  // An empty path names no folder (joined with a file's name it would name one of the root).
  if (dir.empty()) throw EDatabaseError("Cannot open database: the folder's path is empty");
  if (access == Access::Create) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw EDatabaseError("Cannot create database folder " + dir + ": " + ec.message());
  }
  // A read-only connection cannot roll back the journal a run left when it was killed (the
  // engine needs to write for that): a connection that may write reads every file first, which
  // rolls it back, and is closed again.
  std::string journal;
  if (access == Access::ReadOnly) {
    for (const std::string& f : DatabaseFiles(dir))
      if (f.ends_with("-journal")) journal = f;
  }
  std::string rollback_error;
  if (!journal.empty()) {
    try {
      OpenImpl(dir + "/main.db", dir, Access::ReadWrite);
    } catch (const EDatabaseError& e) {
      rollback_error = e.what();
    }
  }
  std::unique_ptr<Connection> c(new Connection());
  try {
    c->impl_ = OpenImpl(dir + "/main.db", dir, access);
  } catch (const EDatabaseError& e) {
    if (rollback_error.empty()) throw;
    throw EJournalToRollBack(journal, std::string(e.what()) + " (" + journal +
                                          " holds the changes of a run that did not end; they "
                                          "are rolled back only by opening " + dir +
                                          " with leave to write: " + rollback_error + ")");
  }
  c->impl_->self = c.get();
  return c;
}

bool Connection::FolderExists(const std::string& dir) {
  return std::filesystem::exists(std::filesystem::path(dir) / "main.db");
}

namespace {

// The names of a folder's database files without their ending: main, then each schema.
std::vector<std::string> DatabaseNames() {
  std::vector<std::string> names{"main"};
  for (size_t i = 0; i < kSchemaCount; ++i) names.push_back(kSchemas[i]);
  return names;
}

}  // namespace

std::string Connection::MissingFile(const std::string& dir) {
  for (const auto& n : DatabaseNames()) {
    const std::filesystem::path file = std::filesystem::path(dir) / (n + ".db");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return file.string();
  }
  return {};
}

std::vector<std::string> Connection::DatabaseFiles(const std::string& dir) {
  std::vector<std::string> present;
  for (const auto& n : DatabaseNames()) {
    for (const char* suffix : {".db", ".db-journal"}) {
      const std::filesystem::path file = std::filesystem::path(dir) / (n + suffix);
      std::error_code ec;
      // A link or anything else under a database file's name counts as one too.
      if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) present.push_back(file.string());
    }
  }
  return present;
}

std::vector<std::string> Connection::RemoveFolder(const std::string& dir) {
  std::vector<std::string> removed;
  for (const std::string& file : DatabaseFiles(dir)) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) throw EDatabaseError("Cannot remove " + file + ": " + ec.message());
    removed.push_back(file);
  }
  return removed;
}

std::unique_ptr<Connection> Connection::CreateFolder(const std::string& dir, bool demo_data) {
  if (const auto present = DatabaseFiles(dir); !present.empty()) {
    std::string names;
    for (const auto& f : present) names += (names.empty() ? "" : ", ") + std::filesystem::path(f).filename().string();
    throw EDatabaseError(dir + " already holds database files (" + names + ")");
  }
  if (dir.empty()) throw EDatabaseError("Cannot create database folder: the folder's path is empty");
  // The folders of the path that are not there, the deepest first: made here, and removed again
  // on a failure (each only while it is empty).
  std::vector<std::filesystem::path> folders_made;
  std::error_code ec;
  for (std::filesystem::path p = std::filesystem::absolute(dir, ec).lexically_normal();
       !ec && !p.empty(); p = p.parent_path()) {
    std::error_code not_found;  // (set for a name that is not there)
    if (std::filesystem::exists(std::filesystem::symlink_status(p, not_found))) break;
    if (!p.filename().empty()) folders_made.push_back(p);  // (empty: a trailing separator)
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) throw EDatabaseError("Cannot create database folder " + dir + ": " + ec.message());
  // Each file is made here, new (never one that is there already), so that a failure removes
  // exactly what this call made.
  std::vector<std::string> created;
  auto remove_created = [&created, &folders_made] {
    for (const std::string& f : created) {
      ::unlink((f + "-journal").c_str());
      ::unlink(f.c_str());
    }
    for (const auto& folder : folders_made) {
      std::error_code not_empty;
      if (!std::filesystem::remove(folder, not_empty) || not_empty) break;
    }
  };
  std::unique_ptr<Connection> c;
  try {
    for (const auto& n : DatabaseNames()) {
      const std::string file = (std::filesystem::path(dir) / (n + ".db")).string();
      // Owner-only, as every file the system writes: the database names payers and suppliers
      // (the engine gives its journals the same mode).
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) throw EDatabaseError("Cannot create " + file + ": " + std::strerror(errno));
      ::close(fd);
      created.push_back(file);
    }
    c = OpenFolder(dir, Access::Create);
    c->StartTransaction();
    c->CreateSchema();
    if (demo_data) c->LoadDemoData();
    c->Commit();
  } catch (...) {
    c.reset();
    remove_created();
    throw;
  }
  return c;
}

std::unique_ptr<Connection> Connection::OpenMemory() {
  std::unique_ptr<Connection> c(new Connection());
  c->impl_ = OpenImpl(":memory:", "", Access::Create);
  c->impl_->self = c.get();
  return c;
}

std::string Connection::DataDir() {
  const char* env = std::getenv("KEMTO_BANK_DATA");
  if (env && *env) return env;
  // Where the library's file stands: installed, the data folder is at its place relative to the
  // program's folder or the shared library's (the build gives both); in a build tree, the link
  // beside each built program names the source tree's data folder.
  const std::string& dir = LibraryDir();
  const std::string candidates[] = {dir + KB_DATA_FROM_BINDIR, dir + KB_DATA_FROM_LIBDIR,
                                    dir + "kemto-bank-data"};
  std::error_code ec;
  for (const std::string& c : candidates)
    if (std::filesystem::is_directory(c + "/schema", ec)) return c;
  return candidates[0];
}

void Connection::RunScripts(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path().string());
  if (ec) throw EDatabaseError("Cannot read " + folder + ": " + ec.message());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    try {
      ExecScript(ReadFile(f));
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(std::filesystem::path(f).filename().string() + ": " + e.what());
    }
  }
}

namespace {

std::string QuotedName(const std::string& name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }

// Oracle cannot store an empty text: '' is NULL. So that a row another program writes into
// the database files reads as Oracle reads it (IS NULL, NVL, ||, comparisons), every table of
// the schemas turns '' into NULL in the row just inserted or updated, by triggers kept in the
// database itself, whichever program writes. The system's own statements never store ''
// (they bind and store it as NULL): their rows pay the test of the triggers' WHEN alone, and
// no read pays anything. A NOT NULL column refuses '' then, as Oracle does. The statements
// that make the triggers, for the tables of the schemas.
std::string EmptyTextTriggers(sqlite3* db) {
  std::string script;
  std::vector<std::string> schemas{"main"};
  for (size_t i = 0; i < kSchemaCount; ++i) schemas.emplace_back(kSchemas[i]);
  for (const std::string& schema : schemas) {
    struct Column {
      std::string name, type;
      int pk;
    };
    // Each table's columns but the hidden and generated ones, in their order.
    std::vector<std::pair<std::string, std::vector<Column>>> tables;
    const std::string sql = "SELECT m.name, p.name, p.type, p.pk FROM " + schema +
                            ".sqlite_master AS m JOIN pragma_table_xinfo(m.name, '" + schema +
                            "') AS p WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' AND p.hidden = 0"
                            " ORDER BY m.name, p.cid";
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(stmt, i);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      rc = SQLITE_OK;
      const std::string table = text(0);
      if (tables.empty() || tables.back().first != table) tables.emplace_back(table, std::vector<Column>());
      tables.back().second.push_back({text(1), text(2), sqlite3_column_int(stmt, 3)});
    }
    const std::string msg = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) Raise(rc, msg);
    for (const auto& [table, columns] : tables) {
      // The row by its rowid: a single INTEGER PRIMARY KEY is the rowid itself and holds no text.
      const bool rowid_key = std::count_if(columns.begin(), columns.end(), [](const Column& c) { return c.pk > 0; }) == 1 &&
                             std::any_of(columns.begin(), columns.end(),
                                         [](const Column& c) { return c.pk > 0 && UpperCaseAscii(c.type) == "INTEGER"; });
      std::string when, set, names;
      for (const Column& c : columns) {
        if (rowid_key && c.pk > 0) continue;
        const std::string q = QuotedName(c.name);
        when += (when.empty() ? "NEW." : " OR NEW.") + q + " = ''";
        set += (set.empty() ? "" : ", ") + q + " = NULLIF(" + q + ", '')";
        names += (names.empty() ? "" : ", ") + q;
      }
      if (when.empty()) continue;
      const std::string on = " ON " + QuotedName(table) + " WHEN " + when + " BEGIN UPDATE " + QuotedName(table) +
                             " SET " + set + " WHERE ROWID = NEW.ROWID; END;\n";
      const std::string create = "CREATE TRIGGER IF NOT EXISTS " + schema + ".";
      script += create + QuotedName(table + "_VAZIO_NULO_INSERT") + " AFTER INSERT" + on;
      script += create + QuotedName(table + "_VAZIO_NULO_UPDATE") + " AFTER UPDATE OF " + names + on;
    }
  }
  return script;
}

}  // namespace

void Connection::CreateSchema() {
  RunScripts(DataDir() + "/schema");
  // In one savepoint: the engine then writes its schema tables once, not once a trigger.
  const std::string triggers = EmptyTextTriggers(impl_->db);
  try {
    ExecScript("SAVEPOINT KB_TEXTO_VAZIO;\n" + triggers + "RELEASE KB_TEXTO_VAZIO;");
  } catch (const EDatabaseError&) {
    sqlite3_exec(impl_->db, "ROLLBACK TO KB_TEXTO_VAZIO; RELEASE KB_TEXTO_VAZIO;", nullptr, nullptr, nullptr);
    throw;
  }
}

void Connection::LoadDemoData() { RunScripts(DataDir() + "/demo"); }

void Connection::ExecScript(const std::string& sql) {
  ++impl_->generation;
  char* err = nullptr;
  const int rc = sqlite3_exec(impl_->db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : "script failed";
    sqlite3_free(err);
    impl_->NoteEndedByEngine();
    Raise(rc, msg);
  }
}

void Connection::StartTransaction() {
  if (InTransaction()) throw EDatabaseError("A transaction is already active");
  impl_->Begin();
}

void Connection::Commit() {
  if (!InTransaction()) {
    impl_->EndTransaction(false);
    throw EDatabaseError("No transaction is active");
  }
  impl_->BeforeCommit();
  impl_->EndStatement("COMMIT", true);
}

void Connection::Rollback() {
  ++impl_->generation;
  if (!InTransaction()) {
    impl_->EndTransaction(false);
    throw EDatabaseError("No transaction is active");
  }
  impl_->Rollback();
}

void Connection::AtTransactionEnd(TransactionWork work) {
  if (!InTransaction()) throw EDatabaseError("No transaction is active");
  impl_->at_end.push_back({std::move(work), false});
}

void Connection::LockForWriting(const std::vector<std::string>& tables) {
  if (!InTransaction()) throw EDatabaseError("No transaction is active");
  for (const std::string& table : tables) {
    const bool plain = !table.empty() && std::all_of(table.begin(), table.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
    });
    if (!plain) throw EDatabaseError("Not a table name: " + table);
    // A write that changes no row: the engine takes the file's write lock for it, waiting for
    // another writer when this transaction has not read the file yet. It is run straight on the
    // engine, so that no query takes it for a change of the table.
    char* err = nullptr;
    const int rc = sqlite3_exec(impl_->db, ("DELETE FROM " + table + " WHERE 0").c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string msg = err ? err : "lock failed";
      sqlite3_free(err);
      Raise(rc, msg);
    }
  }
}

void Connection::SetBusyTimeout(int milliseconds) {
  impl_->busy_timeout_ms = milliseconds;
  sqlite3_busy_timeout(impl_->db, milliseconds);
}

int Connection::BusyTimeout() const { return impl_->busy_timeout_ms; }

uint64_t Connection::PrepareCount() const { return impl_->prepares; }

uint64_t Connection::ReprepareCount() const {
  uint64_t n = 0;
  auto add = [&n](const Prepared* p) {
    if (p && p->stmt) n += static_cast<uint64_t>(sqlite3_stmt_status(p->stmt, SQLITE_STMTSTATUS_REPREPARE, 0));
  };
  for (const auto& [text, cached] : impl_->cache)
    for (const auto& p : cached->prepared) add(p.get());
  for (const auto& [text, p] : impl_->raw_cache) add(p.get());
  return n;
}

void Connection::SetStatementCache(bool on) {
  impl_->cache_on = on;
  if (!on) ForgetStatements();
}

void Connection::ForgetStatements() {
  impl_->cache_epoch = NewCacheEpoch();
  impl_->ForgetRecent();
  impl_->cache.clear();
  impl_->raw_cache.clear();
}

std::string MainDatabaseFile(Connection& c) {
  const char* f = sqlite3_db_filename(c.impl().db, "main");
  return f ? std::string(f) : std::string();
}

uint64_t RawLookupLoop(Connection& c, const std::string& sqlite_sql, const std::vector<int64_t>& keys) {
  sqlite3* db = c.impl().db;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sqlite_sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) c.impl().Fail();
  uint64_t total = 0;
  for (int64_t key : keys) {
    sqlite3_bind_int64(stmt, 1, key);
    int n = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) {
        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
        total += text.size();
      }
    }
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return total;
}

RawResult RawRun(Connection& c, const std::string& sql,
                 const std::vector<std::pair<std::string, Variant>>& binds, const std::string& key,
                 const std::vector<double>& keys) {
  const dialect::Translation t = dialect::Translate(sql, &c.impl().schema);
  if (t.steps.size() != 1 || t.steps[0].kind != dialect::Step::Kind::Sql)
    throw EDatabaseError("Only a single statement runs raw");
  const dialect::PlainSql& plain = t.steps[0].plain;
  sqlite3* db = c.impl().db;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, plain.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) c.impl().Fail();
  const std::string key_name = UpperCaseAscii(key);
  int key_index = 0;
  for (size_t i = 0; i < plain.param_names.size(); ++i) {
    if (plain.param_names[i] == key_name) key_index = static_cast<int>(i + 1);
    for (const auto& [name, value] : binds)
      if (UpperCaseAscii(name) == plain.param_names[i]) BindParam(db, stmt, plain, i, value);
  }
  RawResult result;
  const int n = sqlite3_column_count(stmt);
  auto step = [&] {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++result.rows;
      for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER:
            result.text_bytes += sqlite3_column_int64(stmt, i) == 0;
            break;
          case SQLITE_FLOAT:
            result.text_bytes += sqlite3_column_double(stmt, i) == 0;
            break;
          case SQLITE_TEXT:
          case SQLITE_BLOB:
            result.text_bytes += sqlite3_column_blob(stmt, i) ? sqlite3_column_bytes(stmt, i) : 0;
            break;
          default:
            break;
        }
      }
    }
    sqlite3_reset(stmt);
  };
  if (key_index == 0) {
    step();
  } else {
    for (double k : keys) {
      sqlite3_bind_double(stmt, key_index, k);
      step();
    }
  }
  sqlite3_finalize(stmt);
  return result;
}

std::vector<std::string> QueryPlan(Connection& c, const std::string& sql) {
  const dialect::Translation t = dialect::Translate(sql, &c.impl().schema);
  if (t.steps.size() != 1 || t.steps[0].kind != dialect::Step::Kind::Sql)
    throw EDatabaseError("Only a single statement has a plan");
  const std::string explain = "EXPLAIN QUERY PLAN " + t.steps[0].plain.sql;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(c.impl().db, explain.c_str(), -1, &stmt, nullptr) != SQLITE_OK) c.impl().Fail();
  std::vector<std::string> details;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    details.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
  sqlite3_finalize(stmt);
  return details;
}

bool Connection::InTransaction() const { return !sqlite3_get_autocommit(impl_->db); }

int Connection::CopyFrom(Connection& from) {
  if (InTransaction() || from.InTransaction()) throw EDatabaseError("A transaction is already active");
  Impl& to = *impl_;
  const size_t files = 2 + kSchemaCount;
  auto commits = [&](const std::string& name) {
    unsigned int count = 0;
    if (sqlite3_file_control(to.db, name.c_str(), SQLITE_FCNTL_DATA_VERSION, &count) != SQLITE_OK)
      throw EDatabaseError("Cannot read the changes of " + name);
    return count;
  };
  const bool first = to.copied_versions.size() != files;
  if (first) to.copied_versions.assign(files, 0);
  int copied = 0;
  for (size_t schema = 0; schema < files; ++schema) {
    const std::string name = SchemaName(schema);
    if (!first && commits(name) == to.copied_versions[schema]) continue;
    sqlite3_backup* backup = sqlite3_backup_init(to.db, name.c_str(), from.impl_->db, name.c_str());
    if (!backup) to.Fail("copy of " + name);
    const int step = sqlite3_backup_step(backup, -1);
    const int rc = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) Raise(step, std::string(sqlite3_errstr(step)) + " (copy of " + name + ")");
    if (rc != SQLITE_OK) to.Fail("copy of " + name);
    to.copied_versions[schema] = commits(name);
    ++copied;
  }
  // What was kept of the old content answers nothing now.
  ++to.generation;
  ++to.transaction;
  return copied;
}

}  // namespace kb::db
