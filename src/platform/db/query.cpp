// Query: the system's SQL text and named parameters, run through the dialect on the database's
// connection; rows are read into the dataset at once.
#include "platform/db/names.h"

#include "platform/db/sqlite_impl.h"
#include "platform/settings.h"

namespace kb::db {

namespace {

}  // namespace

Query::Query(Database* db) : DataSet(db) {}
Query::~Query() = default;

Param& Query::ParamByName(const std::string& name) {
  for (auto& p : params_)
    if (SameName(p.Name(), name)) return p;
  return params_.emplace_back(name);
}

namespace {

void Trace(Database* db, const StringList& sql, const std::list<Param>& params) {
  if (db->Tracing()) {
    TraceEntry e;
    e.sql = sql.Text();
    for (const auto& p : params) {
      // A parameter marked secret, or named like a password, is never shown.
      bool secret = p.Secret() || Settings::IsSecret(p.Name());
      e.binds.emplace_back(p.Name(), secret ? "****" : p.Value().IsNull() ? "<null>" : p.Value().AsString());
    }
    db->AddTrace(std::move(e));
  }
}

void Execute(Database* db, const std::string& name, const StringList& sql, const std::list<Param>& params,
             ResultRows* out) {
  if (!db) throw EDatabaseError(name + ": no database");
  Connection& c = db->connection();
  Trace(db, sql, params);
  c.impl().Run(sql, [&params](const std::string& upper) -> const Variant* {
    for (const auto& p : params)
      if (SameName(p.Name(), upper)) return &p.Value();
    return nullptr;
  }, out);
}

}  // namespace

std::vector<std::pair<std::string, Variant>> Query::Binds() const {
  std::vector<std::pair<std::string, Variant>> binds;
  binds.reserve(params_.size());
  for (const auto& p : params_) binds.emplace_back(p.Name(), p.Value());
  return binds;
}

namespace {

bool SameBinds(const std::vector<std::pair<std::string, Variant>>& a,
               const std::vector<std::pair<std::string, Variant>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].first != b[i].first || a[i].second.type() != b[i].second.type() || !(a[i].second == b[i].second))
      return false;
  return true;
}

}  // namespace

void Query::Open() {
  if (Active()) Close();
  std::unique_ptr<Reuse> kept = std::move(kept_);
  if (kept && db_ && !persistent_fields_) {
    Connection& c = db_->connection();
    if (kept->connection == &c && c.impl().Unchanged(kept->generation, kept->writes, kept->tables) &&
        SQL.Text() == kept->sql && SameBinds(Binds(), kept->binds)) {
      Trace(db_, SQL, params_);
      SetResult(std::move(kept->defs), std::move(kept->rows));
      kept->rows_version = rows_.version();
      reuse_ = std::move(kept);
      return;
    }
  }
  ResultRows r;
  Execute(db_, Name, SQL, params_, &r);
  if (r.defs.empty()) throw EDatabaseError(Name.empty() ? "Error creating cursor handle" : Name + ": Error creating cursor handle");
  SetResult(std::move(r.defs), std::move(r.rows));
  if (r.reusable && !persistent_fields_) {
    reuse_ = std::make_unique<Reuse>();
    reuse_->connection = &db_->connection();
    reuse_->generation = r.generation;
    reuse_->writes = r.writes;
    reuse_->tables = std::move(r.reads);
    reuse_->sql = SQL.Text();
    reuse_->binds = Binds();
    reuse_->rows_version = rows_.version();
  }
}

void Query::Close() {
  std::unique_ptr<Reuse> reuse = std::move(reuse_);
  if (reuse && State() == DataSetState::Browse && rows_.version() == reuse->rows_version) {
    reuse->defs = defs_;
    reuse->rows = std::move(rows_);
    kept_ = std::move(reuse);
  } else {
    kept_.reset();
  }
  DataSet::Close();
}

void Query::ExecSQL() {
  ResultRows r;
  Execute(db_, Name, SQL, params_, &r);
  rows_affected_ = r.changes;
}

}  // namespace kb::db
