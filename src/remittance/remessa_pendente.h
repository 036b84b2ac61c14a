// The end of a remittance run that a crash at any moment cannot split: the file is written under
// a hidden temporary name that its run keeps locked, written to the disk, recorded in the
// database (KEMTO_FIN.KB_REMESSA_PENDENTE) in the same commit as the closing updates, then given
// its name, the name written to the disk, and the record cleared. Whatever moment a run is
// stopped at, either its payment is unsent and no file stands under a name the bank receives,
// or the payment is recorded sent and its whole file stands under the recorded name (from the
// next command on, which finishes a committed name).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file_lock.h"

namespace kb {
class TextFileWriter;
}
namespace kb::db {
class Database;
}

namespace kb::remittance {

// The steps of a run's file, in order.
enum class RunStep {
  Created,      // the temporary file made and locked; nothing written
  Written,      // every record written, the file not yet closed
  Durable,      // closed, its data and name on the disk; not yet checked
  Recorded,     // the closing updates and the record made, not yet committed
  Committed,    // committed; the file not yet named
  Renamed,      // named; the name not yet on the disk
  NameDurable,  // the name on the disk; the record not yet cleared
  Cleared,      // the record cleared; the user not yet told
};
// For tests: called at each step of every run's file, in the process that runs it, with the file
// being written while it is open (else null). Nothing in the library or the program sets it.
using RunStepHook = std::function<void(RunStep, TextFileWriter*)>;
void SetRunStepHook(RunStepHook hook);
void ReachStep(RunStep step, TextFileWriter* file = nullptr);

// A file whose payment is (to be) recorded as sent while the file lies under its temporary name.
struct PendingRemittance {
  std::string temporary;  // absolute paths
  std::string path;
  double pagamento = 0;
  double conta = 0;
  std::string nome_arquivo;  // the name the payment stores
  std::string situacao_anterior;
  std::string nome_arquivo_anterior;
};

// The run's file under its temporary name, locked while the run lives; removed when the object
// goes unless it was handed on.
class RunFile {
 public:
  RunFile() = default;
  ~RunFile() { Remove(); }
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  // Creates the file new under a hidden name beside `path` ("DIR/.NAME.remessa-XXXXXX") and
  // opens `writer` on it. Raises EInOutError.
  void Create(TextFileWriter& writer, const std::string& path);
  const std::string& temporary() const { return temporary_; }
  // Once the writer has closed it: its data and its name written to the disk. Raises EInOutError.
  void MakeDurable();
  // The lock, handed on to whoever finishes the file.
  FileLock TakeLock() { return std::move(lock_); }
  // Forgets the file (handed on) or removes it.
  void Release() { temporary_.clear(); }
  void Remove();

 private:
  std::string temporary_;
  FileLock lock_;
};

// The record of the file's pending name, inserted in the caller's open transaction.
void RecordPending(db::Database& db, const PendingRemittance& pending, const char* tag);
// Gives a committed file its name (the caller holds its lock): renamed, never over another
// file, the name written to the disk, the record cleared. When the name cannot be taken the
// payment is given back as it was before the run, in a transaction of its own, and the file is
// removed: false then, with the reason.
bool NameCommitted(db::Database& db, const PendingRemittance& pending, const FileLock& lock,
                   std::string& reason);
// What every opening of the database does first, outside any transaction: gives its name to the
// file of each record whose run was stopped after its commit (one its run still holds is left
// to it), clears the records of files already named, and removes from the accounts' remittance
// folders the files of runs stopped before their commit. Gives what it named, one text each.
std::vector<std::string> FinishPendingRemittances(db::Database& db);
// Removes from `folder` the temporary files that runs stopped before their commit left there:
// a file still locked by its run, or named by a record, stays.
void RemoveLeftFiles(db::Database& db, const std::string& folder);

}  // namespace kb::remittance
