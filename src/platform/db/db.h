// The database layer: a connection the host opens (SQLite underneath, the ERP's schemas as
// attached databases), the library's database object that attaches to it, and datasets in the
// ERP platform's spirit (SQL as lines, named parameters, Open/ExecSQL, a cursor, field reads
// with the platform's null rules, cached-update editing). The system's Oracle-dialect SQL texts are
// translated before they reach SQLite (see dialect.h). Nothing outside src/platform/db includes
// sqlite3.h.
#pragma once

#include <cstdint>
#include <list>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/row_store.h"
#include "platform/db/stable_list.h"
#include "platform/errors.h"
#include "platform/stringlist.h"
#include "platform/variant.h"

namespace kb::db {

// A statement that would write on a connection opened read-only (Access::ReadOnly): refused
// before anything is written.
class EReadOnlyWrite : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A read-only opening that meets the journal of a run that did not end (killed, or the machine
// stopped) and could not have it rolled back: only a connection that may write the folder can.
class EJournalToRollBack : public EDatabaseError {
 public:
  EJournalToRollBack(std::string journal, const std::string& message)
      : EDatabaseError(message), journal_(std::move(journal)) {}
  const std::string& journal() const { return journal_; }

 private:
  std::string journal_;
};

// ---------------------------------------------------------------------------------------------
// Connection: what the host opens and owns. Library and host share it and its one transaction.

class Connection {
 public:
  // How a database folder is opened: reading and writing; reading only (no statement of any
  // form writes); or creating the folder and every file that is missing.
  enum class Access { ReadWrite, ReadOnly, Create };
  // A database folder: "main.db" plus one file per schema ("KEMTO.db", "KEMTO_FIN.db", ...).
  // Unless the access creates them, every file must be there: nothing is created. Raises
  // EDatabaseError naming the file that is missing or damaged (also a schema file that holds no
  // table, such as an empty one). A read-only opening first rolls back, with a connection that
  // may write, the journal a run left that did not end; when it cannot, EJournalToRollBack.
  static std::unique_ptr<Connection> OpenFolder(const std::string& dir, Access access = Access::ReadWrite);
  // Whether a folder holds a database (its "main.db").
  static bool FolderExists(const std::string& dir);
  // The first database file the folder lacks (main.db first), or "" when it has them all.
  static std::string MissingFile(const std::string& dir);
  // The database files a folder holds (main.db, the schema files and their journals), as
  // paths, main.db first; empty when it holds none (or is not there).
  static std::vector<std::string> DatabaseFiles(const std::string& dir);
  // Deletes a folder's database files (main.db, the schema files and their journals), nothing
  // else, and gives their paths. Raises EDatabaseError when a file cannot be removed.
  static std::vector<std::string> RemoveFolder(const std::string& dir);
  // A new database folder with the schema (and the demo data): all in one transaction, so a
  // failure leaves no half-made database. Raises EDatabaseError, naming them, when the folder
  // holds any database file: it never touches a file it did not create, and on a failure it
  // removes only the files and the (empty) folders it created.
  static std::unique_ptr<Connection> CreateFolder(const std::string& dir, bool demo_data);
  // Every schema in memory (tests).
  static std::unique_ptr<Connection> OpenMemory();
  ~Connection();

  // The data folder: KEMTO_BANK_DATA, else the one found from where the library's file stands:
  // share/kemto-bank of the installed tree (the first candidate, when none has a schema
  // folder), or in a build tree the link kemto-bank-data beside the program.
  static std::string DataDir();
  // Runs the DDL of every file in data/schema (in name order); for tests and "db init".
  void CreateSchema();
  // Runs every file of data/demo (in name order): the demo company, accounts and payments.
  void LoadDemoData();
  // Runs every ".sql" file of a folder in name order (EDatabaseError names the failing file).
  void RunScripts(const std::string& folder);
  // Runs a script of plain SQLite statements separated by ";" at line ends.
  void ExecScript(const std::string& sql);

  // Transactions span every schema file and are atomic across them. A statement that finds a
  // file locked by another connection waits up to the busy timeout (the setting [database]
  // busy_timeout, in seconds; 5 by default), then raises EDatabaseBusy.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Work tied to the end of the open transaction, however it ends (Commit, Rollback, a COMMIT or
  // ROLLBACK inside a block, the connection closed): `before_commit` runs right before the
  // transaction commits (an exception from it stops the commit and reaches the one who
  // committed, the transaction still open; it runs once), and `after` once the transaction has
  // ended, told whether it committed (its exceptions are dropped: the end is final).
  struct TransactionWork {
    std::function<void()> before_commit;
    std::function<void(bool committed)> after;
  };
  void AtTransactionEnd(TransactionWork work);

  // Takes now, inside the open transaction, the write locks that writing these tables will need
  // (the engine locks a schema's whole file), so that a writer knows it has the database before
  // it starts work it cannot take back. Waits up to the busy timeout for another writer when the
  // transaction has not yet read the tables' files, else fails at once. Raises EDatabaseBusy.
  void LockForWriting(const std::vector<std::string>& tables);
  // The time a statement waits for a lock another connection holds (the setting's value unless
  // set here).
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const;

  // The engine session that owns this handle; a database object of another session refuses it.
  int session() const { return session_; }
  void set_session(int s) { session_ = s; }

  // The database user of the session (Oracle's USER), "KEMTO$ADMIN" unless set.
  const std::string& user() const { return user_; }
  void set_user(std::string u) { user_ = std::move(u); }

  // Statements prepared by the engine so far (the statement cache keeps this low).
  uint64_t PrepareCount() const;
  // Statements of the cache the engine prepared again since they were made (after a change of
  // the schema).
  uint64_t ReprepareCount() const;
  // The statement cache is on unless turned off (to measure what it saves).
  void SetStatementCache(bool on);
  // Empties the statement cache: every statement is prepared anew when it next runs. What a
  // database object lets go of the connection with, when the code that prepared the statements
  // may be unloaded while the connection stays open.
  void ForgetStatements();
  // Makes each schema file of this connection's database (the session's own "temp" among them)
  // a copy of the same file of `from`, another connection of the same schemas: the engine's
  // backup, page by page, of every file this connection committed to since it last copied it
  // (every file the first time). Neither may be inside a transaction; rows kept from before
  // answer no later query. Gives the number of files copied. For the fuzz harnesses: a
  // database made once, put back after an input that committed. Raises EDatabaseError.
  int CopyFrom(Connection& from);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  Connection();
  std::unique_ptr<Impl> impl_;
  int session_ = 0;
  std::string user_ = "KEMTO$ADMIN";
};

// For the benchmark: runs a plain SQLite query with one integer parameter once per key on one
// prepared statement, straight on the engine (no rewrite, no datasets), reading every column
// as text. Returns the total length of the texts read.
uint64_t RawLookupLoop(Connection& c, const std::string& sqlite_sql, const std::vector<int64_t>& keys);

// For the benchmarks: a statement of the system, translated as the layer translates it, run on one
// plain prepared statement straight on the engine (no statement cache, no datasets): once with
// the named values, or, when `key` names a parameter, once for each of `keys` bound to it. Every
// row is stepped and every column read by its type (a text by its bytes, no copy). Gives the rows
// read and the bytes of their texts.
struct RawResult {
  uint64_t rows = 0;
  uint64_t text_bytes = 0;
};
RawResult RawRun(Connection& c, const std::string& sql,
                 const std::vector<std::pair<std::string, Variant>>& binds,
                 const std::string& key = {}, const std::vector<double>& keys = {});
// The file of the connection's main database; empty for a database in memory.
std::string MainDatabaseFile(Connection& c);

// For tests: the engine's plan of a statement of the system, one line per step of the plan (the
// details of SQLite's EXPLAIN QUERY PLAN).
std::vector<std::string> QueryPlan(Connection& c, const std::string& sql);

// One executed statement as the trace keeps it (secrets redacted).
struct TraceEntry {
  std::string sql;                                    // the system's text, as given
  std::vector<std::pair<std::string, std::string>> binds;  // name, value as text
};

class DataSet;
struct ResultRows;

// ---------------------------------------------------------------------------------------------
// Database: the data module's "Data_Base". Attaches to the host's connection and never closes it.

class Database {
 public:
  explicit Database(std::string name = "Data_Base", int session = 0);
  ~Database();

  const std::string& name() const { return name_; }

  // Adopts the host's handle. Raises EDatabaseError("Database handle owned by a different
  // session") when the handle belongs to another engine session.
  void AttachHandle(Connection* handle);
  // Forgets the handle (never closes it).
  void DetachHandle();
  Connection* handle() const { return handle_; }

  // Closes every dataset open on this database, then the database (an own connection is
  // closed; an attached handle is kept attached).
  void Close();
  bool Connected() const;

  // The connection statements run on: the attached handle, or an own connection opened on
  // demand from the parameters (OnOwnConnect runs after it opens). Raises EDatabaseError when
  // there is neither a handle nor a way to log in.
  Connection& connection();

  // Engine parameters, one "KEY=value" line each.
  StringList& Params() { return params_; }

  // Called after an own connection has opened (the data module's after-connect handler).
  std::function<void(Database&)> OnOwnConnect;
  // Opens an own connection when no handle is attached (set by the data module; returns null
  // when no login is configured).
  std::function<std::unique_ptr<Connection>(Database&)> OpenOwnConnection;

  // Statement trace, newest last; tests read it. Off unless enabled.
  void EnableTrace(bool on) { trace_on_ = on; }
  bool Tracing() const { return trace_on_; }
  const std::vector<TraceEntry>& Trace() const { return trace_; }
  void ClearTrace() { trace_.clear(); }
  void AddTrace(TraceEntry entry);

  void Register(DataSet* ds) { datasets_.push_back(ds); }
  void Unregister(DataSet* ds) {
    // The one going is most often the one made last (a query made for one lookup).
    if (!datasets_.empty() && datasets_.back() == ds) return datasets_.pop_back();
    UnregisterEarlier(ds);
  }

 private:
  std::string name_;
  int session_;
  Connection* handle_ = nullptr;
  std::unique_ptr<Connection> own_;
  StringList params_;
  void UnregisterEarlier(DataSet* ds);
  std::vector<DataSet*> datasets_;
  bool trace_on_ = false;
  std::vector<TraceEntry> trace_;
};

// ---------------------------------------------------------------------------------------------
// Fields and parameters.

enum class FieldType { String, Integer, Float, DateTime, Boolean, Blob, Unknown };

struct FieldDef {
  std::string name;
  FieldType type = FieldType::String;
  int size = 0;  // text fields: longer texts are cut on assignment (characters); 0 = no limit
  bool operator==(const FieldDef&) const = default;
};

class Field {
 public:
  Field(DataSet* owner, int index) : owner_(owner), index_(index) {}
  const std::string& FieldName() const;
  FieldType DataType() const;
  int Size() const;
  int Index() const { return index_; }

  bool IsNull() const;
  Variant Value() const;
  std::string AsString() const;   // null: ""
  double AsFloat() const;         // null: 0
  int64_t AsInteger() const;      // null: 0
  TDateTime AsDateTime() const;   // null: 0
  bool AsBoolean() const;

  // Assignments need the dataset in insert or edit state (EDatabaseError otherwise). An empty
  // text stores null, as in Oracle.
  void SetValue(const Variant& v);
  void SetAsString(const std::string& v);
  void SetAsFloat(double v);
  void SetAsInteger(int64_t v);
  void SetAsDateTime(TDateTime v);
  void Clear();
  // The value each assignment above gives the field, converted to its type (before the
  // dataset's rule for texts: DataSet::Stored).
  Variant ValueOfString(const std::string& v) const;
  Variant ValueOfFloat(double v) const;
  Variant ValueOfDateTime(TDateTime v) const;

 private:
  DataSet* owner_;
  int index_;
};

enum class ParamType { Unknown, String, Integer, Float, DateTime };

class Param {
 public:
  explicit Param(std::string_view name) : name_(name) {}
  const std::string& Name() const { return name_; }
  void SetAsString(const std::string& v) { type_ = ParamType::String; value_ = v.empty() ? Variant() : Variant(v); }
  void SetAsFloat(double v) { type_ = ParamType::Float; value_ = v; }
  void SetAsInteger(int64_t v) { type_ = ParamType::Integer; value_ = v; }
  void SetAsDateTime(TDateTime v) { type_ = ParamType::DateTime; value_ = Variant::FromDateTime(v); }
  void SetValue(const Variant& v) { value_ = v; }
  void Clear() { value_ = Variant(); }
  const Variant& Value() const { return value_; }
  ParamType Type() const { return type_; }
  // Marks the value as secret: the trace shows "****".
  void SetSecret(bool s) { secret_ = s; }
  bool Secret() const { return secret_; }

 private:
  std::string name_;
  ParamType type_ = ParamType::Unknown;
  Variant value_;
  bool secret_ = false;
};

// ---------------------------------------------------------------------------------------------
// DataSet: rows in memory with a cursor. Edits are cached updates: they change the dataset's own
// rows only (nothing is written back to the database).

enum class DataSetState { Inactive, Browse, Edit, Insert };

class DataSet {
 public:
  explicit DataSet(Database* db = nullptr);
  virtual ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  std::string Name;  // the component's name (Q_Arquivo, ...)

  virtual void Open();
  virtual void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  DataSetState State() const { return state_; }

  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const;
  bool Bof() const;
  bool IsEmpty() const { return rows_.empty(); }
  int RecordCount() const { return rows_.size(); }
  int RecNo() const { return cursor_ + 1; }  // 1-based; 0 when empty
  void SetRecNo(int recno);
  // Moves to the first row whose fields equal the values (text compared as text); false when
  // none (the cursor stays).
  bool Locate(const std::vector<std::string>& fields, const std::vector<Variant>& values,
              bool case_insensitive = false);
  bool Locate(const std::string& field, const Variant& value) {
    return Locate(std::vector<std::string>{field}, std::vector<Variant>{value});
  }

  int FieldCount() const { return static_cast<int>(defs_->size()); }
  Field& Fields(int index);
  Field& FieldByName(std::string_view name);  // case-insensitive; EDatabaseError when absent
  Field* FindField(std::string_view name);
  const std::vector<FieldDef>& FieldDefs() const { return *defs_; }
  // Persistent fields: defined before opening. A query then maps its result columns onto them
  // by name (types and sizes kept); without them the query takes its columns as they come.
  void DefineField(const std::string& name, FieldType type, int size = 0);
  void ClearFieldDefs();

  // Editing.
  void Insert();  // new row before the current one
  void Append();  // new row at the end
  // A new row at the end written straight into the rows, field after field in their order: the
  // row Append, an assignment to each field (SetAsFloat, SetAsString, SetAsDateTime, or none for
  // a null) and Post make, without an edit row between. Making one posts an edit row under way.
  // A value that does not convert raises; a row not ended (a raise, or no End) is not added.
  // Nothing else may change the dataset while one is being written.
  class NewRow {
   public:
    explicit NewRow(DataSet& ds);
    ~NewRow();
    NewRow(const NewRow&) = delete;
    NewRow& operator=(const NewRow&) = delete;
    // The next field's value: as Values gives it.
    void Null() { One({Value::kNull, 0, {}}); }
    void Float(double v) { One({Value::kNumber, v, {}}); }
    void Text(std::string_view v) { One({Value::kText, 0, v}); }
    void DateTime(TDateTime v) { One({Value::kDate, v, {}}); }
    // The values of the next fields, one a field, in one pass over the row's room. The usual
    // value (a number into a number field, a text its text field keeps as it stands, an empty
    // text as null) goes straight into the row; any other is converted as an assignment
    // converts it.
    struct Value {
      enum Kind : uint8_t { kNull, kNumber, kText, kDate } kind;
      double number;  // a number or a date
      std::string_view text;
    };
    void Values(const Value* values, size_t n);
    // Adds the row (the fields after the last given are null) and moves the cursor to it.
    void End();

   private:
    void One(const Value& v) { Values(&v, 1); }
    // Raises: every field has its value.
    [[noreturn, gnu::cold]] void NoMoreFields() const;
    void Converted(int field, double v, Variant (Field::*convert)(double) const);
    void OtherText(int field, std::string_view v);
    void Add(int field, Variant v);  // a value as an assignment keeps it (Stored)
    DataSet& ds_;
    const FieldDef* defs_;  // the dataset's fields, which do not change while a row is written
    size_t count_;
    size_t field_ = 0;
    bool ended_ = false;
  };
  // Whether the field keeps a text assigned to it as it stands: a text field, the text not empty
  // and within the field's size in bytes (Stored then changes nothing).
  bool KeepsText(int field, std::string_view v) const { return KeepsText(defs_->at(static_cast<size_t>(field)), v); }
  static bool KeepsText(const FieldDef& def, std::string_view v) {
    return def.type == FieldType::String && !v.empty() && (def.size <= 0 || v.size() <= static_cast<size_t>(def.size));
  }
  // A value as an assignment to the field keeps it: an empty text is null, and a text longer
  // than a sized field is cut to its size.
  void Stored(int field, Variant& v) const {
    if (v.type() != Variant::Type::String) return;
    const size_t bytes = v.TextView().size();
    const int size = defs_->at(static_cast<size_t>(field)).size;
    // Most texts are neither empty nor over their field's size in bytes: kept as they are.
    if (bytes == 0 || (size > 0 && bytes > static_cast<size_t>(size))) StoredText(field, v);
  }
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // Observers of row changes (grids); called after each change of cursor or data.
  std::function<void()> OnChange;

  // Raw access for the layer. CurrentValue's reference holds until the cursor moves or the
  // rows change.
  Variant RawValue(int row, int field) const;
  void SetRawValue(int field, Variant v);  // on the current (edit) row
  const Variant& CurrentValue(int field) const;
  // When the current row's value of the field is a text (or bytes): true, and `text` shows it
  // where the row holds it, without a copy; valid as CurrentValue's reference. Else false.
  bool CurrentText(int field, std::string_view* text) const;
  // The bytes the dataset's rows take in memory.
  size_t RowMemory() const { return rows_.MemoryBytes(); }
  // The database it reads through (null for one of its own rows alone).
  Database* database() const { return db_; }

 protected:
  friend class Database;
  void Notify() {
    if (OnChange) OnChange();
  }
  // The columns of a dataset: shared with the statement that gives them (or with the kept rows)
  // rather than copied for each opening; never null.
  using Defs = std::shared_ptr<const std::vector<FieldDef>>;
  static const Defs& NoDefs() {
    static const Defs none = std::make_shared<const std::vector<FieldDef>>();
    return none;
  }
  // The dataset's rows become `rows` (which takes the ones before).
  void SetResult(Defs defs, RowStore&& rows);
  // SetResult's rows for fields defined by hand: each field takes its column of the result.
  void MapOntoDefinedFields(const Defs& given, RowStore&& rows);
  // The column each field defined by hand takes, found for the result columns `mapped_from_`
  // (held, so never another's at their address) and the fields then defined: a query reopened
  // on the same statement finds its columns by name once.
  Defs mapped_from_;
  std::vector<int> mapped_source_;
  Database* db_;
  Defs defs_ = NoDefs();
  bool persistent_fields_ = false;
  RowStore rows_;
  int cursor_ = -1;
  DataSetState state_ = DataSetState::Inactive;
  std::vector<Variant> edit_row_;
  bool edit_is_new_ = false;
  int insert_at_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  // The current row's values, decoded from the store as they are read: the cells of the
  // fields up to the furthest read are found once a row, each value decoded once.
  struct Slot {
    const uint8_t* cell = nullptr;
    uint64_t decoded = 0;  // the stamp of the row `value` was decoded for
    Variant value;
  };
  // Each field with the slot of its current value, made when the field is first used (a lookup
  // reads few of its columns); an opening with fewer columns leaves the rest unused.
  struct FieldEntry {
    FieldEntry(DataSet* owner, int index) : field(owner, index) {}
    Field field;
    mutable Slot slot;
  };
  // The entries, which never move once made (a Field& stays valid while the dataset lives and
  // its fields are not redefined).
  using FieldTable = StableList<FieldEntry, 4>;
  mutable FieldTable field_objs_;
  // The entry of a field of the open columns, made with those before it if need be.
  FieldEntry& Entry(int field) const {
    if (field_objs_.size() <= static_cast<size_t>(field)) AddEntries(field);
    return field_objs_[field];
  }
  void AddEntries(int up_to) const;
  Defs spare_defs_;  // the columns of the last opening, kept by Close

 private:
  const uint8_t* CurrentCell(int field) const;
  void StoredText(int field, Variant& v) const;  // Stored's rule for a text that may change
  Field* FindFieldByName(std::string_view name);  // FindField's comparison with each column's name
  const Variant& CachedValue(int field) const;
  mutable uint64_t stamp_ = 0;  // moves on with each row the slots are for
  mutable int cached_row_ = -1;
  mutable uint64_t cached_version_ = 0;
  mutable int walked_ = 0;  // fields whose cells are found
  mutable const uint8_t* next_cell_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Query: SQL as lines and named parameters (matched without regard to case). Values always
// travel as bound parameters. Statements are prepared once per SQL text and reused.

class Query : public DataSet {
 public:
  explicit Query(Database* db);
  ~Query() override;

  StringList SQL;

  // The parameter of that name (":name" in the text), created on first use.
  // References stay valid while the query lives (parameters are never moved).
  Param& ParamByName(std::string_view name);
  using ParamList = StableList<Param, 2>;
  ParamList& Params() { return params_; }

  // Runs the statement and keeps its rows; raises EDatabaseError with the engine's message
  // ("Error creating cursor handle" when the statement gives no result columns). Inside a
  // transaction, while none of the tables it reads was written since, a query that only reads
  // may be answered from the rows it had when it was last closed instead of running again; so
  // may it in a later transaction with rows read in an earlier one, or outside any (more than
  // one row), while no other connection committed to the files of what it reads since (their
  // data_version) and this one neither wrote those tables nor rolled back:
  // - opened again with the same text and the same values of the parameters it names, it takes
  //   those rows back (as they were read: edits made to them are not kept);
  // - opened with that text followed by a condition on the rows of its outer alias
  //   ("SELECT V.* FROM (...) V" then "WHERE V.X = :X", "AND V.Y = :Y", "AND V.Z is null"),
  //   it takes the rows that meet the condition, in their order, where the condition can be
  //   decided on the values held (text columns compared with texts, nulls); else it runs.
  void Open() override;
  void Close() override;
  // Runs a statement that gives no rows (also a PL/SQL block).
  void ExecSQL();
  int RowsAffected() const { return rows_affected_; }

 private:
  // Rows a closed query may be answered from, and what they must match.
  struct Kept {
    bool valid = false;
    Connection* connection = nullptr;
    uint64_t generation = 0;
    uint64_t writes = 0;
    uint64_t transaction = 0;
    // The schemas of `tables` by number (schemas_known: every one is the connection's own) and
    // each one's data_version when the rows were read (cross_transaction: every one known).
    std::vector<uint8_t> schemas;
    bool schemas_known = false;
    bool cross_transaction = false;
    std::vector<int64_t> versions;
    // The statement the rows were read with (its text and tables are those below) and the
    // statement cache it was in.
    const void* statement = nullptr;
    uint64_t cache_epoch = 0;
    std::vector<std::string> tables;  // read by the query
    std::vector<std::string> sql;     // the text's lines
    // The values of the parameters the text names (upper-case names, in the text's order).
    std::vector<std::pair<std::string, Variant>> binds;
    Defs defs;
    std::vector<uint8_t> column_kinds;  // how a condition may compare each column
    uint64_t rows_version = 0;          // of the rows as read (an edit changes it)
    RowStore rows;                      // once closed, until shared
    std::shared_ptr<const RowStore> shared;  // once an opening took a selection of them
    void Clear();
  };
  bool SameBinds(const Kept& k) const;
  // Answers the opening from kept_, when it can; true when it did.
  bool OpenFromKept();
  // Notes what a later opening must match to be answered from the rows just read.
  void NoteKept(const ResultRows& r);
  // The rows of kept_ that meet the condition in the lines after its text; false when the
  // condition cannot be decided on them.
  bool SelectKept(size_t first_condition_line, std::vector<int>& rows) const;

  ParamList params_;
  int rows_affected_ = 0;
  // Two sets, one for the open rows (while they may be kept) and one for the closed query's;
  // closing turns the first into the second (their buffers are kept for the next openings).
  // Freed out of line: a query made for one lookup never keeps rows, and its destruction stays
  // short.
  struct FreeKepts {
    void operator()(Kept* k) const;
  };
  std::unique_ptr<Kept[], FreeKepts> kepts_;  // made once the query's rows may be kept
  int open_index_ = 0;
  Kept& open_kept() { return kepts_[open_index_]; }
  Kept& kept() { return kepts_[1 - open_index_]; }
  const Kept& kept() const { return kepts_[1 - open_index_]; }
  void SwapKept() { open_index_ = 1 - open_index_; }
  bool open_from_kept_ = false;  // the open rows are a selection of kept_'s shared rows
};

// A statement of the system run again and again with new values for its row (the item lookup
// a return reader makes for each line of a file): translated and prepared once, as a query's
// text is, and each run binds the parameters and reads the rows into a store of its own, kept
// from run to run, without a dataset, a cursor or rows kept for a later opening. The values,
// their types and the errors are those a query of the same text gives.
class Lookup {
 public:
  Lookup(Database* db, StringList sql);
  const StringList& SQL() const { return sql_; }
  // As a query's parameters.
  Param& ParamByName(std::string_view name);
  // Runs the statement; true when it gave a row. Raises EDatabaseError as Query::Open does
  // ("Error creating cursor handle" when the statement gives no result columns).
  bool Run();
  // The value of the column of that name (case-insensitive) in the first row of the last run;
  // null when the run gave no row or the statement has no such column.
  Variant Value(std::string_view column) const;

 private:
  Database* db_;
  StringList sql_;
  Query::ParamList params_;
  RowStore rows_;
  std::shared_ptr<const std::vector<FieldDef>> defs_;
  // The places of the names asked for, checked against the columns at each use.
  mutable std::vector<std::pair<std::string, int>> found_;
};

// A cached-update table with fields defined by hand (a form's local table).
class MemDataSet : public DataSet {
 public:
  MemDataSet() : DataSet(nullptr) {}
  void Open() override;  // opens empty with the defined fields
};

}  // namespace kb::db
