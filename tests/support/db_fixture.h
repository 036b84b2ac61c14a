// The test database every room's tests use: every schema in memory with all of data/schema,
// the library's data module attached to it (Data_Base() works), and the clock fixed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/data_module.h"
#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/variant.h"

namespace kbtest {

// A plain helper, usable outside GoogleTest. While it lives, kb::frame::DataModule_Library is
// its data module (the one before is put back afterwards) and the clock stands at kNow.
class TestDatabase {
 public:
  // 2024-03-15 10:30:00, a Friday.
  static kb::TDateTime Now();

  explicit TestDatabase(bool demo_data = false);
  // The same on a database folder (created; it must not hold one yet), so that a second
  // connection can look at what the library committed.
  TestDatabase(bool demo_data, const std::string& folder);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  kb::db::Connection& connection() { return *connection_; }
  kb::frame::TDataModule_Library& data_module() { return *data_module_; }
  kb::db::Database& database() { return data_module_->Database1; }

  // A statement of the system's dialect through the layer, with named values.
  using Binds = std::vector<std::pair<std::string, kb::Variant>>;
  int Exec(const std::string& sql, const Binds& binds = {});
  // The first column of the first row, null when there is none.
  kb::Variant QueryValue(const std::string& sql, const Binds& binds = {});
  std::vector<std::vector<kb::Variant>> QueryRows(const std::string& sql, const Binds& binds = {});
  // Plain SQLite statements (several, separated by ";"), as the schema files are written.
  void Script(const std::string& sqlite_sql);

 private:
  std::unique_ptr<kb::db::Connection> connection_;
  std::unique_ptr<kb::frame::TDataModule_Library> data_module_;
  kb::frame::TDataModule_Library* previous_ = nullptr;
};

// GoogleTest fixture: a fresh TestDatabase per test, with its helpers.
class DbTest : public ::testing::Test {
 protected:
  TestDatabase db_;
  kb::db::Database& Data_Base() { return db_.database(); }
  int Exec(const std::string& sql, const TestDatabase::Binds& binds = {}) { return db_.Exec(sql, binds); }
  kb::Variant QueryValue(const std::string& sql, const TestDatabase::Binds& binds = {}) {
    return db_.QueryValue(sql, binds);
  }
  std::vector<std::vector<kb::Variant>> QueryRows(const std::string& sql, const TestDatabase::Binds& binds = {}) {
    return db_.QueryRows(sql, binds);
  }
  void Script(const std::string& sqlite_sql) { db_.Script(sqlite_sql); }
};

}  // namespace kbtest
