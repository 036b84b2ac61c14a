// The SQLite connection behind the host's database handle: opening a folder or memory with the
// ERP's schemas attached, the statement cache, binds and reads, transactions.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/datetime.h"
#include "platform/text.h"
#include "platform/db/sqlite_impl.h"

namespace kb::db {

const char* const kSchemas[] = {"KEMTO", "KEMTO_FIN", "KEMTO_MAT", "KEMTO_FIS", "KEMTO_VEN", "KEMTO_COOP"};
const size_t kSchemaCount = sizeof(kSchemas) / sizeof(kSchemas[0]);

namespace {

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

// A text read from an expression column that has the exact storage form of a date-time.
bool LooksLikeIsoDateTime(const unsigned char* s, int n) {
  if (n != 19) return false;
  static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
  for (int i = 0; i < 19; ++i) {
    if (kPattern[i] == 'd' ? !std::isdigit(s[i]) : s[i] != static_cast<unsigned char>(kPattern[i]))
      return false;
  }
  return true;
}

void Check(sqlite3* db, int rc, const std::string& context) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw EDatabaseError(context.empty() ? msg : msg + " (" + context + ")");
  }
}

std::unique_ptr<Connection::Impl> OpenImpl(const std::string& main_file,
                                           const std::string& schema_dir) {
  // The engine keeps no memory statistics (each allocation would take a global lock for them).
  // This must precede the engine's start; when something else started it, it is left as it is.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  auto impl = std::make_unique<Connection::Impl>();
  int rc = sqlite3_open_v2(main_file.c_str(), &impl->db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc);
    throw EDatabaseError("Cannot open database " + main_file + ": " + msg);
  }
  sqlite3_extended_result_codes(impl->db, 1);
  // A double-quoted name is always an identifier, as in Oracle: an unknown column is an error,
  // never a string.
  sqlite3_db_config(impl->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(impl->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  std::string setup = "PRAGMA case_sensitive_like = ON;";
  for (size_t i = 0; i < kSchemaCount; ++i) {
    std::string file = schema_dir.empty() ? ":memory:" : schema_dir + "/" + kSchemas[i] + ".db";
    setup += "ATTACH DATABASE '" + file + "' AS " + kSchemas[i] + ";";
  }
  setup += "CREATE TEMP TABLE DUAL (DUMMY VARCHAR2(1)); INSERT INTO temp.DUAL VALUES ('X');";
  char* err = nullptr;
  if (sqlite3_exec(impl->db, setup.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw EDatabaseError("Cannot open database " + main_file + ": " + msg);
  }
  RegisterSqlFunctions(*impl);
  RegisterErpObjects(*impl);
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
  return false;
}

int NoteEffect(void* data, int action, const char* arg1, const char* arg2, const char* schema,
               const char*) {
  auto* e = static_cast<StatementEffects*>(data);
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values

void BindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& v) {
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
      std::string s = v.AsString();
      rc = s.empty() ? sqlite3_bind_null(stmt, index)
                     : sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::Blob: {
      std::string s = v.AsString();
      rc = s.empty() ? sqlite3_bind_null(stmt, index)
                     : sqlite3_bind_blob(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
  }
  Check(db, rc, "bind");
}

void ReadRow(sqlite3_stmt* stmt, const Prepared& p, RowStore& rows, Variant::Type* types) {
  const int n = static_cast<int>(p.defs.size());
  for (int c = 0; c < n; ++c) {
    // The statement's own value, read in place (the connection is used by one thread at a time).
    sqlite3_value* v = sqlite3_column_value(stmt, c);
    Variant::Type type = Variant::Type::Null;
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER:
        rows.AddInt(sqlite3_value_int64(v));
        type = Variant::Type::Int;
        break;
      case SQLITE_FLOAT:
        rows.AddDouble(sqlite3_value_double(v));
        type = Variant::Type::Double;
        break;
      case SQLITE_TEXT: {
        // The bytes as stored (the database is UTF-8): reading them as a blob spares SQLite the
        // copy it makes to end a text with a NUL.
        const auto* s = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        const int size = sqlite3_value_bytes(v);
        type = Variant::Type::String;
        if (s && (p.declared_date[c] || LooksLikeIsoDateTime(s, size))) {
          TDateTime d;
          if (TryIsoToDateTime(std::string_view(reinterpret_cast<const char*>(s), size), d)) {
            rows.AddDateTime(d);
            type = Variant::Type::DateTime;
            break;
          }
        }
        rows.AddText(s ? std::string_view(reinterpret_cast<const char*>(s), size) : std::string_view());
        break;
      }
      case SQLITE_BLOB:
        rows.AddBlob(std::string_view(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
        type = Variant::Type::Blob;
        break;
      default:
        rows.AddNull();
    }
    if (types && types[c] == Variant::Type::Null) types[c] = type;
  }
  rows.EndRow();
}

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
  }
}

// ---------------------------------------------------------------------------------------------
// Impl

Prepared::~Prepared() {
  if (stmt) sqlite3_finalize(stmt);
}

Connection::Impl::~Impl() {
  cache.clear();
  raw_cache.clear();
  if (db) sqlite3_close_v2(db);
}

void Connection::Impl::Fail(const std::string& context) const {
  std::string msg = sqlite3_errmsg(db);
  throw EDatabaseError(context.empty() ? msg : msg + " (" + context + ")");
}

std::unique_ptr<Prepared> Connection::Impl::Prepare(const std::string& sqlite_sql) {
  auto p = std::make_unique<Prepared>();
  ++prepares;
  const char* tail = nullptr;
  // What the statement reads, writes and calls, as the engine reports it while preparing it.
  StatementEffects effects;
  sqlite3_set_authorizer(db, NoteEffect, &effects);
  int rc = sqlite3_prepare_v3(db, sqlite_sql.c_str(), static_cast<int>(sqlite_sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &p->stmt, &tail);
  sqlite3_set_authorizer(db, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail();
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
    p->defs.push_back(std::move(d));
  }
  p->pure = n > 0 && sqlite3_stmt_readonly(p->stmt) && effects.all_pure && effects.known &&
            effects.writes.empty() && UpperCaseAscii(sqlite_sql).find("'NOW'") == std::string::npos;
  p->reads = std::move(effects.reads);
  p->writes = std::move(effects.writes);
  p->effects_known = effects.known;
  return p;
}

void Connection::Impl::NoteEffects(const Prepared& p) {
  if (p.pure) return;
  if (!p.effects_known) {
    ++generation;
    return;
  }
  if (p.writes.empty()) return;
  ++writes;
  for (const std::string& t : p.writes) written[t] = writes;
}

bool Connection::Impl::Unchanged(uint64_t generation_then, uint64_t writes_then,
                                 const std::vector<std::string>& tables) const {
  if (generation != generation_then || sqlite3_get_autocommit(db)) return false;
  for (const std::string& t : tables) {
    auto it = written.find(t);
    if (it != written.end() && it->second > writes_then) return false;
  }
  return true;
}

void Connection::Impl::ExecPrepared(Prepared& p, const dialect::PlainSql& plain,
                                    const ParamLookup& params, ResultRows* out, bool collect) {
  sqlite3_stmt* stmt = p.stmt;
  NoteEffects(p);
  for (size_t i = 0; i < plain.param_names.size(); ++i) {
    const Variant* v = params ? params(plain.param_names[i]) : nullptr;
    BindValue(db, stmt, static_cast<int>(i + 1), v ? *v : Variant());
  }
  struct Reset {  // every parameter is bound on each run: no need to clear the bindings
    sqlite3_stmt* s;
    ~Reset() { sqlite3_reset(s); }
  } reset{stmt};
  const int n = static_cast<int>(p.defs.size());
  bool first = true;
  // The columns of an expression take the type of their first value that is not null, among the
  // rows of every step that read into `out` (noted while each row is read).
  Variant::Type* types = nullptr;
  if (collect && out) {
    out->first_types.resize(n, Variant::Type::Null);
    types = out->first_types.data();
  }
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail();
    if (!collect || !out) continue;
    if (first) {
      out->defs = p.defs;
      first = false;
    }
    ReadRow(stmt, p, out->rows, types);
  }
  if (out) {
    if (collect && first) out->defs = p.defs;
    if (collect) {
      // A column of an expression takes its type from the values read.
      for (int c = 0; c < n; ++c) {
        if (out->defs[c].type != FieldType::Unknown) continue;
        FieldType t = FieldType::String;
        const Variant::Type vt = out->first_types[c];
        if (vt != Variant::Type::Null) {
          t = vt == Variant::Type::Int ? FieldType::Integer
              : vt == Variant::Type::Double ? FieldType::Float
              : vt == Variant::Type::DateTime ? FieldType::DateTime
              : vt == Variant::Type::Blob ? FieldType::Blob
                                          : FieldType::String;
        }
        out->defs[c].type = t;
      }
    } else {
      out->changes += sqlite3_changes(db);
    }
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
    if (rc != SQLITE_ROW) Fail();
    if (out) ReadRow(p->stmt, *p, out->rows, nullptr);
  }
  if (out) {
    out->defs = p->defs;
    out->changes += sqlite3_changes(db);
  }
  if (fresh && it == raw_cache.end()) raw_cache.emplace(sql, std::move(fresh));
}

void Connection::Impl::CommitWork() {
  ++generation;
  if (sqlite3_get_autocommit(db)) return;
  char* err = nullptr;
  if (sqlite3_exec(db, "COMMIT; BEGIN;", nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "commit failed";
    sqlite3_free(err);
    throw EDatabaseError(msg);
  }
}

void Connection::Impl::RollbackWork() {
  ++generation;
  if (sqlite3_get_autocommit(db)) return;
  char* err = nullptr;
  if (sqlite3_exec(db, "ROLLBACK; BEGIN;", nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "rollback failed";
    sqlite3_free(err);
    throw EDatabaseError(msg);
  }
}

void Connection::Impl::RunSteps(CachedStatement& c, const ParamLookup& params, ResultRows* out) {
  const auto& steps = c.translation.steps;
  if (c.prepared.size() < steps.size()) c.prepared.resize(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const dialect::Step& s = steps[i];
    switch (s.kind) {
      case dialect::Step::Kind::Sql: {
        if (!c.prepared[i]) c.prepared[i] = Prepare(s.plain.sql);
        bool collect = c.translation.returns_rows;
        ExecPrepared(*c.prepared[i], s.plain, params, out, collect);
        break;
      }
      case dialect::Step::Kind::Call: {
        std::vector<Variant> args;
        if (!s.plain.sql.empty()) {
          if (!c.prepared[i]) c.prepared[i] = Prepare(s.plain.sql);
          ResultRows r;
          ExecPrepared(*c.prepared[i], s.plain, params, &r, true);
          if (!r.rows.empty()) args = r.rows.Row(0, static_cast<int>(r.defs.size()));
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
  // Inside a transaction nothing but this connection changes what it reads (the engine holds
  // its read locks to the end), and the connection moves its generation on when it does.
  if (out && steps.size() == 1 && steps[0].kind == dialect::Step::Kind::Sql &&
      c.translation.returns_rows && c.prepared[0]->pure && !sqlite3_get_autocommit(db)) {
    out->reusable = true;
    out->generation = generation;
    out->writes = writes;
    out->reads = c.prepared[0]->reads;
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
  size_t pos = 0;
  for (const auto& line : lines) {
    if (text.compare(pos, line.size(), line) != 0) return false;
    pos += line.size();
    if (text.compare(pos, 2, "\r\n") != 0) return false;
    pos += 2;
  }
  return pos == text.size();
}

void Connection::Impl::Run(const StringList& sql, const ParamLookup& params, ResultRows* out) {
  if (!cache_on) {
    CachedStatement fresh;
    fresh.translation = dialect::Translate(sql.Text());
    RunSteps(fresh, params, out);
    return;
  }
  auto it = cache.find(sql);
  if (it == cache.end()) {
    auto c = std::make_unique<CachedStatement>();
    std::string text = sql.Text();
    c->translation = dialect::Translate(text);
    it = cache.emplace(std::move(text), std::move(c)).first;
  }
  CachedStatement& c = *it->second;
  if (c.busy) {  // the same text run again from inside itself (a stand-in): a private copy
    CachedStatement copy;
    copy.translation = c.translation;
    RunSteps(copy, params, out);
    return;
  }
  c.busy = true;
  struct Release {
    bool& b;
    ~Release() { b = false; }
  } release{c.busy};
  RunSteps(c, params, out);
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;
Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::OpenFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw EDatabaseError("Cannot create database folder " + dir + ": " + ec.message());
  std::unique_ptr<Connection> c(new Connection());
  c->impl_ = OpenImpl(dir + "/main.db", dir);
  c->impl_->self = c.get();
  return c;
}

bool Connection::FolderExists(const std::string& dir) {
  return std::filesystem::exists(std::filesystem::path(dir) / "main.db");
}

void Connection::RemoveFolder(const std::string& dir) {
  std::vector<std::string> names{"main"};
  for (size_t i = 0; i < kSchemaCount; ++i) names.push_back(kSchemas[i]);
  for (const auto& n : names) {
    for (const char* suffix : {".db", ".db-journal"}) {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(dir) / (n + suffix), ec);
      if (ec) throw EDatabaseError("Cannot remove " + (std::filesystem::path(dir) / (n + suffix)).string() + ": " + ec.message());
    }
  }
}

std::unique_ptr<Connection> Connection::CreateFolder(const std::string& dir, bool demo_data) {
  if (FolderExists(dir)) throw EDatabaseError(dir + " already holds a database");
  auto c = OpenFolder(dir);
  try {
    c->StartTransaction();
    c->CreateSchema();
    if (demo_data) c->LoadDemoData();
    c->Commit();
  } catch (...) {
    c.reset();
    RemoveFolder(dir);
    throw;
  }
  return c;
}

std::unique_ptr<Connection> Connection::OpenMemory() {
  std::unique_ptr<Connection> c(new Connection());
  c->impl_ = OpenImpl(":memory:", "");
  c->impl_->self = c.get();
  return c;
}

std::string Connection::DataDir() {
  const char* env = std::getenv("KEMTO_BANK_DATA");
  if (env && *env) return env;
  return KB_SOURCE_DIR "/data";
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

void Connection::CreateSchema() { RunScripts(DataDir() + "/schema"); }

void Connection::LoadDemoData() { RunScripts(DataDir() + "/demo"); }

void Connection::ExecScript(const std::string& sql) {
  ++impl_->generation;
  char* err = nullptr;
  if (sqlite3_exec(impl_->db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "script failed";
    sqlite3_free(err);
    throw EDatabaseError(msg);
  }
}

void Connection::StartTransaction() {
  if (InTransaction()) throw EDatabaseError("A transaction is already active");
  ExecScript("BEGIN");
}

void Connection::Commit() {
  if (!InTransaction()) throw EDatabaseError("No transaction is active");
  ExecScript("COMMIT");
}

void Connection::Rollback() {
  if (!InTransaction()) throw EDatabaseError("No transaction is active");
  ExecScript("ROLLBACK");
}

uint64_t Connection::PrepareCount() const { return impl_->prepares; }

void Connection::SetStatementCache(bool on) {
  impl_->cache_on = on;
  if (!on) impl_->cache.clear();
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

std::vector<std::string> QueryPlan(Connection& c, const std::string& sql) {
  const dialect::Translation t = dialect::Translate(sql);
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

}  // namespace kb::db
