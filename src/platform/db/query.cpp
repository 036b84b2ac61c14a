// Query: the system's SQL text and named parameters, run through the dialect on the database's
// connection; rows are read into the dataset at once. A query that only reads keeps the rows of
// its last opening, and answers a later opening inside a transaction from them while nothing it
// reads has changed.
#include "platform/db/names.h"

#include <algorithm>

#include "platform/db/sqlite_impl.h"
#include "platform/settings.h"

namespace kb::db {

[[gnu::hot]] Query::Query(Database* db) : DataSet(db) {}
[[gnu::hot]] Query::~Query() {}

[[gnu::hot]] Param& Query::ParamByName(std::string_view name) {
  for (auto& p : params_)
    if (SameName(p.Name(), name)) return p;
  return params_.emplace_back(name);
}

namespace {

[[gnu::noinline]] void WriteTrace(Database* db, const StringList& sql, const Query::ParamList& params) {
  TraceEntry e;
  e.sql = sql.Text();
  for (const auto& p : params) {
    // A parameter marked secret, or named like a password, is never shown.
    bool secret = p.Secret() || Settings::IsSecret(p.Name());
    e.binds.emplace_back(p.Name(), secret ? "****" : p.Value().IsNull() ? "<null>" : p.Value().AsString());
  }
  db->AddTrace(std::move(e));
}

inline void Trace(Database* db, const StringList& sql, const Query::ParamList& params) {
  if (db->Tracing()) WriteTrace(db, sql, params);
}

[[gnu::hot]] inline void Execute(Database* db, const std::string& name, const StringList& sql, const Query::ParamList& params,
             ResultRows* out) {
  if (!db) throw EDatabaseError(name + ": no database");
  Connection& c = db->connection();
  Trace(db, sql, params);
  c.impl().Run(sql, params, out);
}

bool SameValue(const Variant& a, const Variant& b) { return a.type() == b.type() && a == b; }

bool IsWord(const dialect::Token& t, const char* upper_word) {
  return t.kind == dialect::TokenKind::Word && SameName(t.text, upper_word);
}
bool IsSymbol(const dialect::Token& t, const char* symbol) {
  return t.kind == dialect::TokenKind::Symbol && t.text == symbol;
}

// The outer alias of a text "SELECT alias.* FROM ( ... ) alias", whose rows are those of the
// sub-query; empty for any other text.
std::string OuterAlias(const std::vector<dialect::Token>& t) {
  const size_t n = t.size();
  if (n < 8 || !IsWord(t[0], "SELECT") || t[1].kind != dialect::TokenKind::Word ||
      !IsSymbol(t[2], ".") || !IsSymbol(t[3], "*") || !IsWord(t[4], "FROM") || !IsSymbol(t[5], "("))
    return {};
  if (t[n - 1].kind != dialect::TokenKind::Word || !SameName(t[n - 1].text, t[1].text) ||
      !IsSymbol(t[n - 2], ")"))
    return {};
  // The parentheses from the sixth token close at the one before the alias, and only there.
  int depth = 0;
  for (size_t i = 5; i + 1 < n; ++i) {
    if (IsSymbol(t[i], "(")) ++depth;
    if (IsSymbol(t[i], ")") && --depth == 0 && i != n - 2) return {};
  }
  return depth == 0 ? t[1].text : std::string();
}

}  // namespace

[[gnu::noinline]] void Query::FreeKepts::operator()(Kept* k) const { delete[] k; }

void Query::Kept::Clear() {
  valid = false;
  rows = RowStore();  // nothing of them is kept for later rows
  shared.reset();
}

bool Query::SameBinds(const Kept& k) const {
  for (const auto& [name, value] : k.binds)
    if (!SameValue(BoundValue(params_, name), value)) return false;
  return true;
}

bool Query::SelectKept(size_t first, std::vector<int>& rows) const {
  // The condition's tokens: WHERE, then predicates "alias.column = :param" or
  // "alias.column IS NULL" joined by AND.
  std::string condition;
  for (size_t i = first; i < SQL.Count(); ++i) condition += SQL[i] + "\r\n";
  // The kept text's outer alias and, for each condition met so far, whether the whole text is
  // one of the override table: found once for the statement of that text, whichever query
  // keeps its rows, not at each opening nor for each new query (the text may be long).
  const Kept& k = kept();
  const Prepared& statement = *static_cast<const Prepared*>(k.statement);
  if (!statement.alias_known) {
    std::string base;
    for (const std::string& line : k.sql) base += line + "\r\n";
    try {
      statement.outer_alias = OuterAlias(dialect::Tokenize(base));
    } catch (const EDatabaseError&) {
      statement.outer_alias.clear();
    }
    statement.alias_known = true;
  }
  const std::string& alias = statement.outer_alias;
  if (alias.empty()) return false;
  auto known = std::find_if(statement.overridden.begin(), statement.overridden.end(),
                            [&](const auto& c) { return c.first == condition; });
  if (known == statement.overridden.end()) {
    // A text of the override table runs as the table gives it.
    statement.overridden.emplace_back(condition, dialect::FindOverride(SQL.Text()) != nullptr);
    known = statement.overridden.end() - 1;
  }
  if (known->second) return false;
  std::vector<dialect::Token> t;
  try {
    t = dialect::Tokenize(condition);
  } catch (const EDatabaseError&) {
    return false;
  }

  struct Test {
    int column;
    const Variant* value;  // null: IS NULL
  };
  std::vector<Test> tests;
  size_t i = 0;
  if (t.empty() || !IsWord(t[i++], "WHERE")) return false;
  for (;;) {
    if (i + 3 > t.size() || t[i].kind != dialect::TokenKind::Word || !SameName(t[i].text, alias) ||
        !IsSymbol(t[i + 1], ".") || t[i + 2].kind != dialect::TokenKind::Word)
      return false;
    int column = -1;
    const std::vector<FieldDef>& defs = *kept().defs;
    for (size_t c = 0; c < defs.size(); ++c) {
      if (!SameName(defs[c].name, t[i + 2].text)) continue;
      if (column >= 0) return false;  // two columns of that name
      column = static_cast<int>(c);
    }
    if (column < 0) return false;
    i += 3;
    if (i + 2 <= t.size() && IsSymbol(t[i], "=") && t[i + 1].kind == dialect::TokenKind::Param) {
      // Decided here only for a text column compared byte by byte with a text (or a null).
      const Variant& value = BoundValue(params_, t[i + 1].text);
      if (!(kept().column_kinds[column] & Prepared::kBinaryText)) return false;
      if (value.type() != Variant::Type::String && !value.IsNull()) return false;
      tests.push_back({column, &value});
      i += 2;
    } else if (i + 2 <= t.size() && IsWord(t[i], "IS") && IsWord(t[i + 1], "NULL")) {
      tests.push_back({column, nullptr});
      i += 2;
    } else {
      return false;
    }
    if (i == t.size()) break;
    if (!IsWord(t[i++], "AND")) return false;
  }

  int last = 0;
  for (const Test& test : tests) last = std::max(last, test.column);
  const RowStore& store = *kept().shared;
  std::vector<const uint8_t*> cells(last + 1);
  rows.clear();
  for (int r = 0; r < store.size(); ++r) {
    // The cells up to the furthest column tested.
    const uint8_t* p = store.RowData(r);
    for (const uint8_t*& c : cells) {
      c = p;
      p = RowStore::Skip(p);
    }
    bool meets = true;
    for (const Test& test : tests) {
      const uint8_t* cell = cells[test.column];
      const Variant::Type type = RowStore::TypeOf(cell);
      if (!test.value) {
        meets = meets && type == Variant::Type::Null;
      } else if (type == Variant::Type::Null || test.value->IsNull()) {
        meets = false;  // null equals nothing
      } else if (type != Variant::Type::String) {
        return false;  // not a text: the engine decides
      } else {
        meets = meets && RowStore::TextOf(cell) == test.value->TextView();
      }
    }
    if (meets) rows.push_back(r);
  }
  return true;
}

[[gnu::hot]] bool Query::OpenFromKept() {
  if (!kepts_ || !kept().valid || !db_ || persistent_fields_) return false;
  Connection& c = db_->connection();
  // The cheapest test first: a lookup opened once per item has new values each time.
  if (kept().connection != &c || !SameBinds(kept())) return false;
  const std::vector<std::string>& lines = SQL.lines();
  if (lines.size() < kept().sql.size() || !std::equal(kept().sql.begin(), kept().sql.end(), lines.begin()))
    return false;
  if (!c.impl().Unchanged(kept().generation, kept().writes, kept().tables, kept().transaction,
                          kept().cross_transaction ? &kept().schemas : nullptr, kept().versions))
    return false;

  if (lines.size() == kept().sql.size()) {
    Trace(db_, SQL, params_);
    if (!kept().shared) {
      // The rows come back to the dataset; kept again at the next close if left unedited.
      SetResult(kept().defs, std::move(kept().rows));
      SwapKept();
      kept().Clear();
      open_kept().rows_version = rows_.version();
      return true;
    }
    std::vector<int> all(kept().shared->size());
    for (size_t r = 0; r < all.size(); ++r) all[r] = static_cast<int>(r);
    SetResult(kept().defs, RowStore::Select(kept().shared, all));
    open_from_kept_ = true;
    return true;
  }

  // A condition after the text: the rows that meet it, sharing the kept rows. What the kept
  // statement's text allows is found with the statement, which is there while its cache is.
  if (kept().cache_epoch != c.impl().cache_epoch) return false;
  if (!kept().shared) kept().shared = std::make_shared<const RowStore>(std::move(kept().rows));
  std::vector<int> selected;
  if (!SelectKept(kept().sql.size(), selected)) return false;
  RowStore rows = RowStore::Select(kept().shared, selected);
  // An expression column takes its type from its first value not null in the selected rows, as
  // a run of the query would give it. A column of text, whose values were all texts (or nulls),
  // stays text; a column of one other type keeps it when a selected row holds a value.
  std::vector<FieldDef> defs = *kept().defs;
  for (size_t col = 0; col < defs.size(); ++col) {
    const uint8_t kind = kept().column_kinds[col];
    if (!(kind & Prepared::kTypedByValues)) continue;
    if (!(kind & Prepared::kMixedTypes) && defs[col].type == FieldType::String) continue;
    Variant::Type first = Variant::Type::Null;
    for (int r = 0; r < rows.size() && first == Variant::Type::Null; ++r) {
      const uint8_t* p = rows.RowData(r);
      for (size_t f = 0; f < col; ++f) p = RowStore::Skip(p);
      first = RowStore::TypeOf(p);
    }
    defs[col].type = TypeOfValues(first);
  }
  Trace(db_, SQL, params_);
  SetResult(defs == *kept().defs ? kept().defs : std::make_shared<const std::vector<FieldDef>>(std::move(defs)),
            std::move(rows));
  open_from_kept_ = true;
  return true;
}

[[gnu::hot]] void Query::Open() {
  if (Active()) Close();
  if (kepts_ && OpenFromKept()) return;
  if (kepts_) kept().Clear();
  ResultRows r;
  // The rows are read straight into the dataset's store (left empty when the statement fails).
  if (!rows_.empty()) rows_.clear();
  r.into = &rows_;
  try {
    Execute(db_, Name, SQL, params_, &r);
  } catch (...) {
    rows_.clear();
    throw;
  }
  if (r.Defs().empty()) throw EDatabaseError(Name.empty() ? "Error creating cursor handle" : Name + ": Error creating cursor handle");
  // The statement's own columns are shared; columns typed by their values are the dataset's
  // own, unless they are those it already holds.
  Defs defs = r.columns_of ? r.columns_of->shared_defs
              : r.typed ? r.typed
              : *defs_ == r.own->defs ? defs_
              : spare_defs_ && *spare_defs_ == r.own->defs
                  ? spare_defs_
                  : std::make_shared<const std::vector<FieldDef>>(std::move(r.own->defs));
  SetResult(std::move(defs), std::move(rows_));
  if (!r.reusable || persistent_fields_) {
    if (kepts_) open_kept().valid = false;
    return;
  }
  NoteKept(r);
}

void Query::NoteKept(const ResultRows& r) {
  if (!kepts_) kepts_.reset(new Kept[2]);
  open_kept().valid = true;
  // What a later opening must match to be answered from these rows (copied into buffers kept
  // from earlier openings).
  const Prepared& statement = *r.statement;
  Kept& k = open_kept();
  Connection& connection = db_->connection();
  // A statement run again (a lookup opened once per item) has its text, tables and parameter
  // names there already: the same statement of the same cache is the same text.
  const bool same_statement = k.statement == &statement && k.connection == &connection &&
                              k.cache_epoch == connection.impl().cache_epoch;
  k.connection = &connection;
  k.generation = r.generation;
  k.writes = r.writes;
  k.transaction = r.autocommit ? Connection::Impl::kNoTransaction : connection.impl().transaction;
  if (!same_statement) {
    k.statement = &statement;
    k.cache_epoch = connection.impl().cache_epoch;
    k.tables = statement.reads;
    k.schemas.clear();
    k.schemas_known = true;
    for (const std::string& table : k.tables) {
      const size_t schema = Connection::Impl::SchemaNumber(table);
      if (schema == Connection::Impl::kNoSchema) {
        k.schemas_known = false;
        break;
      }
      if (std::find(k.schemas.begin(), k.schemas.end(), schema) == k.schemas.end())
        k.schemas.push_back(static_cast<uint8_t>(schema));
    }
    k.sql = SQL.lines();
    k.binds.resize(r.plain->param_names.size());
    for (size_t i = 0; i < k.binds.size(); ++i) k.binds[i].first = r.plain->param_names[i];
  }
  for (auto& [name, value] : k.binds) value = BoundValue(params_, name);
  k.cross_transaction = k.schemas_known;
  if (k.cross_transaction) {
    Connection::Impl& impl = connection.impl();
    k.versions.resize(k.schemas.size());
    for (size_t i = 0; i < k.schemas.size(); ++i) {
      k.versions[i] = r.autocommit ? impl.DataVersionOfLastRead(k.schemas[i]) : impl.DataVersion(k.schemas[i]);
      if (k.versions[i] < 0) k.cross_transaction = false;
    }
  }
  if (r.autocommit && !k.cross_transaction) open_kept().valid = false;
  k.column_kinds = statement.column_kinds;
  if (r.own)
    for (size_t c = 0; c < r.own->value_types.size() && c < k.column_kinds.size(); ++c)
      if (r.own->value_types[c].mixed) k.column_kinds[c] |= Prepared::kMixedTypes;
  k.rows_version = rows_.version();
}

[[gnu::hot]] void Query::Close() {
  if (open_from_kept_) {
    // The open rows were a selection of the kept ones, which stay.
    open_from_kept_ = false;
  } else if (!kepts_) {
    // Nothing of this query was ever kept.
  } else if (open_kept().valid && State() == DataSetState::Browse && rows_.version() == open_kept().rows_version) {
    open_kept().defs = defs_;
    open_kept().rows = std::move(rows_);
    SwapKept();
    open_kept().Clear();
  } else {
    kept().Clear();
    open_kept().valid = false;
  }
  DataSet::Close();
}

void Query::ExecSQL() {
  ResultRows r;
  Execute(db_, Name, SQL, params_, &r);
  rows_affected_ = r.changes;
}

// ---------------------------------------------------------------------------------------------
// Lookup

Lookup::Lookup(Database* db, StringList sql) : db_(db), sql_(std::move(sql)) {}

Param& Lookup::ParamByName(std::string_view name) {
  for (auto& p : params_)
    if (SameName(p.Name(), name)) return p;
  return params_.emplace_back(name);
}

[[gnu::hot]] bool Lookup::Run() {
  ResultRows r;
  rows_.clear();
  r.into = &rows_;
  r.values_only = true;
  try {
    Execute(db_, std::string(), sql_, params_, &r);
  } catch (...) {
    rows_.clear();
    throw;
  }
  if (r.Defs().empty()) throw EDatabaseError("Error creating cursor handle");
  if (r.columns_of) {
    if (defs_ != r.columns_of->shared_defs) defs_ = r.columns_of->shared_defs;
  } else if (r.typed) {
    defs_ = std::move(r.typed);
  } else if (!defs_ || *defs_ != r.own->defs) {
    defs_ = std::make_shared<const std::vector<FieldDef>>(std::move(r.own->defs));
  }
  return !rows_.empty();
}

Variant Lookup::Value(std::string_view column) const {
  if (rows_.empty() || !defs_) return Variant();
  const std::vector<FieldDef>& defs = *defs_;
  // The place the name had last time, when it still holds that column.
  int index = -1;
  for (const auto& [name, at] : found_)
    if (name.size() == column.size() && static_cast<size_t>(at) < defs.size() && name == column &&
        defs[at].name.size() == column.size() && SameName(defs[at].name, column)) {
      index = at;
      break;
    }
  if (index < 0) {
    for (size_t c = 0; c < defs.size() && index < 0; ++c)
      if (SameName(defs[c].name, column)) index = static_cast<int>(c);
    if (index < 0) return Variant();
    if (found_.size() < 8) found_.emplace_back(std::string(column), index);
  }
  const uint8_t* cell = rows_.RowData(0);
  for (int c = 0; c < index; ++c) cell = RowStore::Skip(cell);
  return RowStore::Decode(cell);
}

}  // namespace kb::db
