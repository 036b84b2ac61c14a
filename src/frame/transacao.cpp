// TudoOuNada: the work's own transaction, or a savepoint inside the host's.
#include "frame/transacao.h"

#include "frame/data_module.h"
#include "platform/db/db.h"

namespace kb::frame {

namespace {

void Exec(const std::string& sql) {
  db::Query q(&Data_Base());
  q.SQL.Add(sql);
  q.ExecSQL();
}

}  // namespace

void TudoOuNada(SqlName savepoint, const std::function<void()>& trabalho) {
  db::Connection& connection = Data_Base().connection();
  if (!connection.InTransaction()) {
    connection.StartTransaction();
    try {
      trabalho();
      connection.Commit();
    } catch (...) {
      if (connection.InTransaction()) connection.Rollback();
      throw;
    }
    return;
  }
  const std::string nome = savepoint.str();
  Exec("SAVEPOINT " + nome);
  try {
    trabalho();
  } catch (...) {
    // A failure the engine answered by rolling the whole transaction back (a full disk, an I/O
    // error) took the savepoint with it: nothing is left to undo, and the failure itself is what
    // the caller hears of, never a failure of the undoing.
    if (connection.InTransaction()) {
      try {
        Exec("ROLLBACK TO SAVEPOINT " + nome);
        Exec("RELEASE SAVEPOINT " + nome);
      } catch (const std::exception&) {
      }
    }
    throw;
  }
  Exec("RELEASE SAVEPOINT " + nome);
}

}  // namespace kb::frame
