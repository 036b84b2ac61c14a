// The in-memory test database with the whole schema and the data module attached.
#include "support/db_fixture.h"

namespace kbtest {

using kb::Variant;

kb::TDateTime TestDatabase::Now() {
  kb::DateParts p;
  p.year = 2024;
  p.month = 3;
  p.day = 15;
  p.hour = 10;
  p.minute = 30;
  return kb::EncodeDateTime(p);
}

TestDatabase::TestDatabase(bool demo_data) : TestDatabase(demo_data, std::string()) {}

TestDatabase::TestDatabase(bool demo_data, const std::string& folder) {
  kb::Clock::SetFixed(Now());
  if (folder.empty()) {
    connection_ = kb::db::Connection::OpenMemory();
    connection_->CreateSchema();
    if (demo_data) connection_->LoadDemoData();
  } else {
    connection_ = kb::db::Connection::CreateFolder(folder, demo_data);
  }
  previous_ = kb::frame::DataModule_Library;
  data_module_ = std::make_unique<kb::frame::TDataModule_Library>();
  data_module_->Database1.AttachHandle(connection_.get());
  kb::frame::DataModule_Library = data_module_.get();
}

TestDatabase::~TestDatabase() {
  data_module_.reset();
  kb::frame::DataModule_Library = previous_;
  connection_.reset();
  kb::Clock::Reset();
}

namespace {

void Bind(kb::db::Query& q, const TestDatabase::Binds& binds) {
  for (const auto& [name, value] : binds) q.ParamByName(name).SetValue(value);
}

}  // namespace

int TestDatabase::Exec(const std::string& sql, const Binds& binds) {
  kb::db::Query q(&database());
  q.SQL.SetText(sql);
  Bind(q, binds);
  q.ExecSQL();
  return q.RowsAffected();
}

std::vector<std::vector<Variant>> TestDatabase::QueryRows(const std::string& sql, const Binds& binds) {
  kb::db::Query q(&database());
  q.SQL.SetText(sql);
  Bind(q, binds);
  q.Open();
  std::vector<std::vector<Variant>> rows;
  for (; !q.Eof(); q.Next()) {
    std::vector<Variant> row;
    for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).Value());
    rows.push_back(std::move(row));
  }
  return rows;
}

Variant TestDatabase::QueryValue(const std::string& sql, const Binds& binds) {
  auto rows = QueryRows(sql, binds);
  return rows.empty() || rows[0].empty() ? Variant() : rows[0][0];
}

void TestDatabase::Script(const std::string& sqlite_sql) { connection_->ExecScript(sqlite_sql); }

}  // namespace kbtest
