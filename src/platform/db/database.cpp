// The library's database object: attaches to the host's connection (never closing it), or opens
// a connection of its own when a login is configured; keeps the statement trace.
#include <algorithm>
#include <cctype>

#include "platform/db/db.h"

namespace kb::db {

namespace {

// "IDENTIFIED BY secret" -> "IDENTIFIED BY ****" (the role statement carries its password).
std::string RedactSecrets(std::string sql) {
  std::string up = sql;
  for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t p = up.find("IDENTIFIED");
  while (p != std::string::npos) {
    size_t by = up.find_first_not_of(" \t\r\n", p + 10);
    if (by != std::string::npos && up.compare(by, 2, "BY") == 0) {
      size_t start = up.find_first_not_of(" \t\r\n", by + 2);
      if (start == std::string::npos) break;
      size_t end = up.find_first_of(" \t\r\n;", start);
      if (end == std::string::npos) end = up.size();
      sql.replace(start, end - start, "****");
      up.replace(start, end - start, "****");
    }
    p = up.find("IDENTIFIED", p + 10);
  }
  return sql;
}

}  // namespace

Database::Database(std::string name, int session) : name_(std::move(name)), session_(session) {}

Database::~Database() {
  for (DataSet* ds : datasets_) {
    ds->Close();
    ds->db_ = nullptr;
  }
}

void Database::AttachHandle(Connection* handle) {
  if (!handle) throw EDatabaseError(name_ + ": no database handle given");
  if (handle->session() != session_) throw EDatabaseError("Database handle owned by a different session");
  if (own_) Close();
  handle_ = handle;
}

void Database::DetachHandle() { handle_ = nullptr; }

void Database::Close() {
  for (DataSet* ds : std::vector<DataSet*>(datasets_)) ds->Close();
  own_.reset();
}

bool Database::Connected() const { return handle_ != nullptr || own_ != nullptr; }

[[gnu::hot]] Connection& Database::connection() {
  if (handle_) return *handle_;
  if (own_) return *own_;
  std::unique_ptr<Connection> c;
  if (OpenOwnConnection) c = OpenOwnConnection(*this);
  if (!c)
    throw EDatabaseError(name_ +
                         ": not connected: the host's connection is not attached (DBSync) and no "
                         "database login is configured");
  own_ = std::move(c);
  if (OnOwnConnect) {
    try {
      OnOwnConnect(*this);
    } catch (...) {
      own_.reset();
      throw;
    }
  }
  return *own_;
}

void Database::AddTrace(TraceEntry entry) {
  if (!trace_on_) return;
  entry.sql = RedactSecrets(std::move(entry.sql));
  trace_.push_back(std::move(entry));
}

void Database::UnregisterEarlier(DataSet* ds) {
  // Each dataset is registered once; the search starts from the newest.
  for (size_t i = datasets_.size(); i-- > 0;) {
    if (datasets_[i] != ds) continue;
    datasets_.erase(datasets_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

}  // namespace kb::db
