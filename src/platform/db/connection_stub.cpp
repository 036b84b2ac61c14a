// Placeholder until the database layer lands.
#include "platform/db/db.h"

namespace kb::db {

struct Connection::Impl {};
Connection::Connection() = default;
Connection::~Connection() = default;

}  // namespace kb::db
