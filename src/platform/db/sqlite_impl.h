// Inside the database layer: the SQLite connection, its statement cache and the session state
// the ERP's stand-in routines keep. Only src/platform/db includes this header.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/dialect.h"
#include "platform/db/names.h"

namespace kb::db {

// The schemas of the ERP, each an attached database of that name.
extern const char* const kSchemas[];
extern const size_t kSchemaCount;

// One prepared SQLite statement with what reading its rows needs.
struct Prepared {
  sqlite3_stmt* stmt = nullptr;
  std::vector<FieldDef> defs;       // result columns (names upper-case as Oracle gives them)
  std::shared_ptr<const std::vector<FieldDef>> shared_defs;  // the same, for the datasets
  std::vector<char> declared_date;  // per column: declared DATE / TIMESTAMP
  // Per column: kTypedByValues when it is an expression, whose type its values give;
  // kBinaryText when it is a table's text column compared byte by byte (BINARY collation).
  // kMixedTypes belongs to a result: its column holds values of two types.
  enum : uint8_t { kTypedByValues = 1, kBinaryText = 2, kMixedTypes = 4 };
  std::vector<uint8_t> column_kinds;
  bool typed_by_values = false;     // any column is
  // A query that only reads and calls only functions whose result depends on their arguments:
  // run again on unchanged data it gives the same rows.
  bool pure = false;
  // The tables ("SCHEMA.TABLE", upper case) it reads and writes, its triggers' included; when
  // it may change more than rows of known tables (DDL, pragmas, savepoints), effects_known is
  // false.
  std::vector<std::string> reads;
  std::vector<std::string> writes;
  bool effects_known = true;
  // Found when a query first puts a condition after the system text this statement was prepared
  // for (query.cpp), and kept with the statement for every query of that text: the text's outer
  // alias ("" when it has none), and for each condition text whether the whole text is one of
  // the override table.
  mutable bool alias_known = false;
  mutable std::string outer_alias;
  mutable std::vector<std::pair<std::string, bool>> overridden;
  // The columns of the last result typed by its values (typed_by_values): the next result whose
  // values give the same types shares them instead of copying the columns again.
  mutable std::shared_ptr<const std::vector<FieldDef>> typed_defs;
  ~Prepared();
};

// A system statement translated once: its steps and their prepared statements.
struct CachedStatement {
  dialect::Translation translation;
  std::vector<std::unique_ptr<Prepared>> prepared;  // per step (null until first use)
  bool busy = false;
};

// The types of a column's values, as its rows are read: the type of the first value not null,
// and whether another value had another type.
struct ValueTypes {
  Variant::Type first = Variant::Type::Null;
  bool mixed = false;
};

// Rows read by a statement.
struct ResultRows {
  // Made for every statement run: each member set on its own (a block clear of the whole would
  // cost a lookup more than the stores).
  ResultRows() noexcept {}
  // What a result holds of its own, made when it is first needed (most results need none: a
  // query's rows go to its dataset's store, with the statement's columns).
  struct Own {
    std::vector<FieldDef> defs;           // the result's columns, when not the statement's
    std::vector<ValueTypes> value_types;  // per column, for columns typed by their values
    std::unique_ptr<RowStore> rows;       // when no store is given
  };
  std::optional<Own> own;
  Own& Owned() { return own ? *own : MakeOwn(); }
  Own& MakeOwn();
  // The result's columns: when they are the statement's own columns unchanged, those of
  // `columns_of` (no copy made), else the result's own.
  const Prepared* columns_of = nullptr;
  // The statement's columns with the types the values gave (shared with the statement while
  // they stay the same), when it has columns typed by their values.
  std::shared_ptr<const std::vector<FieldDef>> typed;
  const std::vector<FieldDef>& Defs() const {
    static const std::vector<FieldDef> none;
    return columns_of ? columns_of->defs : typed ? *typed : own ? own->defs : none;
  }
  // Where the rows are read to: a store of the caller's (a dataset's own, so that its rows need
  // no move), else one of the result's own, made when the first row comes.
  RowStore* into = nullptr;
  RowStore& Rows() { return into ? *into : OwnRows(); }
  RowStore& OwnRows();
  // The rows' values alone are wanted (a Lookup): columns typed by their values keep the
  // statement's columns (no types found from the values), and nothing is noted for keeping.
  bool values_only = false;
  int changes = 0;
  // Reusable: the rows of a pure query read inside a transaction, with the connection's
  // generation and write count then: while the generation is the same and none of the tables it
  // reads was written since, running the query again gives these rows. The statement (its
  // tables, its columns) and its parameter names are those of `statement` and `plain`, which
  // stay valid until the statement cache changes.
  bool reusable = false;
  // Read outside any transaction: rows of more than one row only (a lookup's row is not worth
  // the check), taken back only in a later transaction that finds their files unchanged.
  bool autocommit = false;
  uint64_t generation = 0;
  uint64_t writes = 0;
  const Prepared* statement = nullptr;
  const dialect::PlainSql* plain = nullptr;
};

// The statement cache is keyed by the SQL text as its lines give it (each line followed by
// CR LF); a lookup hashes and compares the lines where they are, without joining them.
struct SqlTextHash {
  using is_transparent = void;
  size_t operator()(const std::string& text) const;
  size_t operator()(const StringList& lines) const;
};
struct SqlTextEqual {
  using is_transparent = void;
  bool operator()(const std::string& a, const std::string& b) const { return a == b; }
  bool operator()(const StringList& lines, const std::string& text) const;
  bool operator()(const std::string& text, const StringList& lines) const { return (*this)(lines, text); }
};

// The value a query's parameter of that upper-case name binds: its value, or null when the query
// has none of that name.
inline const Variant& BoundValue(const Query::ParamList& params, std::string_view upper_name) {
  for (const Param& p : params)
    if (SameName(p.Name(), upper_name)) return p.Value();
  return Variant::Null();
}

// A number never given before (statement cache epochs).
uint64_t NewCacheEpoch();

// The tables and views of a connection as the rewrite asks for them, read from the engine once
// per name (a table found is remembered; a name not found is asked again next time).
class SchemaCache : public dialect::SchemaInfo {
 public:
  explicit SchemaCache(sqlite3*& db) : db_(db) {}
  const dialect::TableInfo* Table(const std::string& upper_name) override;
  void Clear() { tables_.clear(); }

 private:
  sqlite3*& db_;
  std::unordered_map<std::string, std::unique_ptr<dialect::TableInfo>> tables_;
};

struct Connection::Impl {
  Connection* self = nullptr;
  sqlite3* db = nullptr;
  std::unordered_map<std::string, std::unique_ptr<CachedStatement>, SqlTextHash, SqlTextEqual> cache;
  std::unordered_map<std::string, std::unique_ptr<Prepared>> raw_cache;  // plain SQLite texts
  // The statements of the texts run last, the latest first, each with its text as the cache
  // keys it: one of these texts again (a lookup run once per item, between the openings of a
  // form's own queries) finds its statement by comparing the lines with the text, without
  // hashing them or copying them. Forgotten when the cache is emptied (the cache lets go of no
  // statement otherwise).
  struct Recent {
    const std::string* text = nullptr;
    CachedStatement* statement = nullptr;
  };
  static constexpr size_t kRecent = 4;
  Recent recent[kRecent];
  void ForgetRecent() {
    for (Recent& r : recent) r = Recent{};
  }
  // The statement of one of the recent texts (moved to the front), else null.
  CachedStatement* FindRecent(const StringList& sql);
  // `r` first, the ones before place `at` one place on (the one at `at` is let go of).
  void MakeRecent(size_t at, Recent r) {
    for (; at > 0; --at) recent[at] = recent[at - 1];
    recent[0] = r;
  }
  // A statement FindCached translated but does not keep (see there), run once.
  std::unique_ptr<CachedStatement> uncached;
  // Names this cache among every connection's, and moves on whenever it is emptied: a statement's
  // address with its cache's epoch names it.
  uint64_t cache_epoch = NewCacheEpoch();

  SchemaCache schema{db};
  // Session state of the ERP's stand-ins (package variables, enabled roles).
  std::map<std::string, Variant> package_state;
  std::set<std::string> roles;
  uint64_t prepares = 0;
  void* noting_effects = nullptr;  // what the statement being prepared reads, writes and calls
  int busy_timeout_ms = 0;
  bool cache_on = true;
  // Moves on before anything that may change what any query reads: a statement of unknown
  // effects, every procedure call, every rollback (also one the engine made).
  uint64_t generation = 0;
  // Moves on at every start and end of a transaction. Rows read in an earlier transaction are
  // still what the tables hold when, besides the above, no other connection committed to the
  // files of their schemas since: each file's data_version then and now.
  uint64_t transaction = 0;
  // The data_version of each schema file as the transaction `versions_of` sees it (-1 while not
  // asked), by the schema's number (SchemaNumber). Another connection's commit to the file moves
  // it on; this connection's own writes do not (they are in `written`).
  uint64_t versions_of = UINT64_MAX;
  std::vector<int64_t> versions;
  std::vector<sqlite3_stmt*> version_queries;  // "PRAGMA <schema>.data_version", by number
  // CopyFrom: each schema file's count of commits (the engine's, its own included) right after
  // it was last copied, by number; empty before the first copy.
  std::vector<unsigned int> copied_versions;
  static constexpr size_t kNoSchema = SIZE_MAX;
  // The number of the schema of a table as the engine names its reads ("KEMTO_FIN.TITULO"):
  // main, temp, then the ERP's schemas; kNoSchema for one the connection did not attach itself.
  static size_t SchemaNumber(std::string_view table);
  // The schema file's data_version in the open transaction (read once a transaction); -1 when
  // it cannot be read now.
  int64_t DataVersion(size_t schema);
  // Outside any transaction, right after a statement that read the schema: the data_version the
  // file had when the statement read it, as DataVersion gives it in a later transaction; -1
  // when it cannot be known without waiting.
  int64_t DataVersionOfLastRead(size_t schema);
  // `transaction` of rows read outside any transaction.
  static constexpr uint64_t kNoTransaction = UINT64_MAX;
  // Writes to known tables: a count, and for each table the count at its last write.
  uint64_t writes = 0;
  std::unordered_map<std::string, uint64_t> written;
  // Notes what running a prepared statement may change (a pure one changes nothing).
  void NoteEffects(const Prepared& p) {
    if (!p.pure) NoteImpureEffects(p);
  }
  void NoteImpureEffects(const Prepared& p);
  // Whether rows read with that generation and write count from those tables are still what
  // the tables hold.
  // When they were read in an earlier transaction, the data_version of each of their schemas'
  // files (`schemas`, by number; null: rows of their own transaction only) must be the one read
  // then (`versions_then`).
  bool Unchanged(uint64_t generation_then, uint64_t writes_then, const std::vector<std::string>& tables,
                 uint64_t transaction_then, const std::vector<uint8_t>* schemas,
                 const std::vector<int64_t>& versions_then);

  ~Impl();

  // Runs a statement of the system (Oracle dialect), its binds the values of the query's
  // parameters of their names (null for a name the query has none of). Raises EDatabaseError.
  void Run(const StringList& sql, const Query::ParamList& params, ResultRows* out);
  // Runs a plain SQLite statement with positional binds (cached by text).
  void RunRaw(const std::string& sql, const std::vector<Variant>& binds, ResultRows* out);
  // Prepares a plain SQLite text (not cached).
  std::unique_ptr<Prepared> Prepare(const std::string& sqlite_sql);
  // Work waiting for the end of the open transaction.
  struct PendingWork {
    Connection::TransactionWork work;
    bool prepared = false;  // its before_commit has run
  };
  std::vector<PendingWork> at_end;
  // Runs the before_commit parts not yet run (an exception stops there).
  void BeforeCommit();
  // Runs the after parts and forgets the work.
  void EndTransaction(bool committed);
  // Runs COMMIT or ROLLBACK, then the work of the transaction's end.
  void EndStatement(const char* sql, bool committed);
  // Runs an engine text of statements that give no rows (a transaction's start or end), as
  // sqlite3_exec runs it, on statements prepared once for the text and kept for the next time
  // (a transaction is started and ended again and again with the same few texts). Gives the
  // engine's code; on a failure, its message in `message` (when given).
  int ExecKept(std::string_view sql, std::string* message);
  struct KeptExec {
    std::string sql;
    std::vector<sqlite3_stmt*> statements;
  };
  std::vector<KeptExec> kept_exec;

  // Commit inside a block: ends the session's transaction and, when one was open, opens the
  // next one (as Oracle does), so the host's later Commit or Rollback still finds one.
  void CommitWork();
  void RollbackWork();
  // Opens a transaction, with a savepoint at its start (see Rollback).
  void Begin();
  // Rolls the open transaction back. A sequence never gives a number back (as Oracle's): when
  // the transaction took numbers, the work is taken back to its start, the sequences are moved
  // past the numbers given, and that alone is committed.
  void Rollback();
  // The highest number each sequence gave in the open transaction.
  std::map<std::string, int64_t> sequences_used;
  // The number each sequence gave the row being made by a statement that refers to it more than
  // once a row (PlainSql::sequence_rows), with that row's key; emptied as such a statement runs.
  std::map<std::string, std::pair<int64_t, Variant>> sequence_rows;
  // Raises the engine's error of the last statement; when the engine ended the transaction
  // with it, the transaction's work learns of its end first.
  // Its message in Oracle's words where Oracle has its own for it; `sql` is the statement that
  // failed, when known.
  [[noreturn]] void Fail(const std::string& context = {}, const char* sql = nullptr);
  void NoteEndedByEngine();

  // The steps of a cached statement, run where Run runs them (inline: a lookup run once per item
  // goes through them every time).
  inline void RunSteps(CachedStatement& c, const Query::ParamList& params, ResultRows* out);
  // Runs a statement of a translation of its own (not the cache's); its columns are copied out
  // before it goes.
  void RunAlone(CachedStatement& alone, const Query::ParamList& params, ResultRows* out);
  // Run without the cache (turned off): the text translated for this run alone.
  void RunUncached(const StringList& sql, const Query::ParamList& params, ResultRows* out);
  // Run on a statement of its own: `c` is the one FindCached did not keep, or a cached one
  // already running (a stand-in runs its own text again), whose translation is copied.
  void RunApart(CachedStatement& c, const Query::ParamList& params, ResultRows* out);
  // The statement of the text, from the cache (translated and added when it is not there yet);
  // it becomes the text run last.
  CachedStatement& FindCached(const StringList& sql);
  // The prepared statement of a step of `c`, prepared now if it was not yet.
  Prepared& PrepareStep(CachedStatement& c, size_t step);
  // A step of `c` other than a statement (a procedure call, a commit, ...).
  void RunOtherStep(CachedStatement& c, size_t step, const Query::ParamList& params);
  // Marks `out` reusable when the cached statement's rows may be taken back later.
  void NoteReusable(CachedStatement& c, ResultRows* out);
  // The types of the expression columns of a result read with `p`, from the values read.
  static void TypeByValues(const Prepared& p, ResultRows* out);
  inline void ExecPrepared(Prepared& p, const dialect::PlainSql& plain, const Query::ParamList& params,
                           ResultRows* out, bool collect);
};

// Binding and reading values the way the layer stores them (dates as ISO text, "" as null).
void BindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& v);
// Binds parameter `index` of a plain statement: its value, taken as its conversion says.
// Raises EDatabaseError where Oracle would refuse the value.
void BindParam(sqlite3* db, sqlite3_stmt* stmt, const dialect::PlainSql& plain, size_t index, const Variant& v);
// The type of an expression column whose first value that is not null has that type (text when
// every value is null).
FieldType TypeOfValues(Variant::Type first_not_null);
// Appends the statement's current row to `rows`; notes in `types` (when given, one a column) the
// type of each value.
void ReadRow(sqlite3_stmt* stmt, const Prepared& p, RowStore& rows, ValueTypes* types);
Variant ReadValue(sqlite3_value* v);
void ResultValue(sqlite3_context* ctx, const Variant& v);

// Registers the Oracle functions (sql_functions.cpp) and the ERP's stand-ins (erp_objects.cpp)
// on a new connection.
void RegisterSqlFunctions(Connection::Impl& impl);
void RegisterErpObjects(Connection::Impl& impl);
// Calls a stand-in procedure of a block; raises EDatabaseError when none has that name.
void CallErpProcedure(Connection::Impl& impl, const std::string& name, const std::vector<Variant>& args);

}  // namespace kb::db
