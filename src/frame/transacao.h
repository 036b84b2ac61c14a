// Work on Data_Base that is done whole or not at all, whether or not the host holds a
// transaction open on the shared connection.
#pragma once

#include <functional>

#include "frame/kemto.h"

namespace kb::frame {

// Runs the work. When the connection has no transaction open, the work runs in one of its own,
// committed when it ends. Inside the host's open transaction it runs under the savepoint of that
// name: nothing of the host's is committed, and the host's own commit or rollback decides it.
// A failure takes back the work's own changes (the transaction, or back to the savepoint) and
// is passed on.
void TudoOuNada(SqlName savepoint, const std::function<void()>& trabalho);

}  // namespace kb::frame
