// The ERP's database objects that are not tables (packages, procedures, functions, sequences,
// roles) as stand-ins in C++ against the schema. A stand-in sees the session through ErpSession;
// all of them are registered in one table in erp_objects.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/variant.h"

namespace kb::db {

class Connection;

class ErpSession {
 public:
  explicit ErpSession(Connection& c) : c_(c) {}
  Connection& connection() { return c_; }
  // Plain SQLite statements with positional binds "?".
  std::vector<std::vector<Variant>> Select(const std::string& sqlite_sql, const std::vector<Variant>& binds = {});
  Variant SelectValue(const std::string& sqlite_sql, const std::vector<Variant>& binds = {});
  int Exec(const std::string& sqlite_sql, const std::vector<Variant>& binds = {});
  // Package variables of the session, null until set.
  Variant& State(const std::string& key);
  bool RoleEnabled(const std::string& role) const;
  void EnableRole(const std::string& role);
  // Notes a number a sequence gave, so that a rollback never gives it back.
  void NoteSequenceNumber(const std::string& sequence, int64_t number);
  // The key of the row a sequence last gave a number to in the running statement and that
  // number (null when none), for the statements that refer to it more than once a row.
  std::pair<int64_t, Variant>& SequenceRow(const std::string& sequence);

 private:
  Connection& c_;
};

using ErpRoutine = Variant (*)(ErpSession& session, const std::vector<Variant>& args);

struct ErpObject {
  const char* name;  // upper-case dotted name as the SQL texts call it
  enum class Kind { Function, Procedure } kind;
  int args;          // number of arguments (-1: any)
  ErpRoutine routine;
};

// The stand-ins, for tests and tools that list them.
const std::vector<ErpObject>& ErpObjects();

// SHA-256 of a text as lower-case hex (how the stand-ins keep passwords).
std::string PasswordHash(const std::string& password);

}  // namespace kb::db
