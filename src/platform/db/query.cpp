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

void Execute(Database* db, const std::string& name, const StringList& sql, const std::list<Param>& params,
             ResultRows* out) {
  if (!db) throw EDatabaseError(name + ": no database");
  Connection& c = db->connection();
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
  c.impl().Run(sql, [&params](const std::string& upper) -> const Variant* {
    for (const auto& p : params)
      if (SameName(p.Name(), upper)) return &p.Value();
    return nullptr;
  }, out);
}

}  // namespace

void Query::Open() {
  if (Active()) Close();
  ResultRows r;
  Execute(db_, Name, SQL, params_, &r);
  if (r.defs.empty()) throw EDatabaseError(Name.empty() ? "Error creating cursor handle" : Name + ": Error creating cursor handle");
  SetResult(std::move(r.defs), std::move(r.rows));
}

void Query::ExecSQL() {
  ResultRows r;
  Execute(db_, Name, SQL, params_, &r);
  rows_affected_ = r.changes;
}

}  // namespace kb::db
