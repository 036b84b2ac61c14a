// The end of a remittance run that a crash at any moment cannot split: the file is written under
// a hidden temporary name that its run keeps locked, written to the disk, recorded in the
// database (KEMTO_FIN.KB_REMESSA_PENDENTE) in the same commit as the closing updates, then given
// its name, the name written to the disk, and the record cleared. Whatever moment a run is
// stopped at, either its payment is unsent and no file stands under a name the bank receives,
// or the payment is recorded as sent and its whole file stands under the recorded name or, while
// its folder cannot be reached, still under its hidden name with the record kept (from the next
// command on, which finishes a committed name as soon as it can reach the folder).
//
// A run's file is known by its mark, never by a path: the hidden name ends in a mark that the
// database records (KEMTO_FIN.KB_REMESSA_OCULTO) before the file is made, with the origin of the
// database (the identity of its main file on the disk, which no copy of the database shares).
// Only the database that recorded a mark acts on the file: it names the file its record waits
// for, wherever among the accounts' remittance folders the file now stands (the record follows
// it), and it removes a file whose mark no record waits for (a run stopped before its commit, a
// payment given back). A mark lives until its file is gone. Another database whose accounts name
// the same folder, and a copy of this one (a backup, a test copy), leave the file alone. A
// record is trusted only as far as it is checked: its hidden name must be its run's
// (".NAME.remessa-MARK" beside its file), its mark this database's, and the file is sought only
// in the accounts' remittance folders; any other record is left alone and said (one of another
// database's mark goes, said once, when its payment is no longer recorded as sent in its file).
// A file is removed only where its folder lets it go: one that stays keeps its mark.
#pragma once

#include <cstdint>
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

namespace kb::frame {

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
  GivenBack,    // after Committed, another file holding the name: the payment given back and
                // committed, the file not yet removed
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
  int64_t tamanho = -1;  // the whole file's bytes; -1 when the record does not say
  std::string resumo;    // SHA-256 of the whole file, lower-case hex; "" when the record does not say
};

// The origin the marks of this database carry: the identity of its main file on the disk
// (FileIdentity), which a copy of the database, however made, does not share; for a database in
// memory, its connection. "" when the file cannot be reached.
std::string MarkOrigin(db::Database& db);

// The mark of one run's hidden name, recorded in the database with its origin before the file is
// made: in the caller's open transaction, or committed on its own when there is none. The record
// goes with the object, unless it was handed on to whoever finishes the file.
class RunMark {
 public:
  RunMark() = default;
  ~RunMark();  // never raises: a record it cannot clear only lingers
  RunMark(const RunMark&) = delete;
  RunMark& operator=(const RunMark&) = delete;

  // Records a fresh mark (a table made before marks carried their origin first gets the column).
  // Raises EDatabaseError (EDatabaseBusy while another run holds the database), EInOutError when
  // the database's own file cannot be reached.
  void Reserve(db::Database& db);
  const std::string& mark() const { return mark_; }
  void Release() { db_ = nullptr; }

 private:
  db::Database* db_ = nullptr;
  std::string mark_;
};

// The run's file under its temporary name, locked while the run lives; removed when the object
// goes unless it was handed on.
class RunFile {
 public:
  RunFile() = default;
  ~RunFile() { Remove(); }
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  // Creates the file new under the hidden name of `mark` beside `path`
  // ("DIR/.NAME.remessa-MARK") and opens `writer` on it. Raises EInOutError.
  void Create(TextFileWriter& writer, const std::string& path, const std::string& mark);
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

// Removes a run's file that is not to take its name, then its mark (never raises).
void RemoveRunFile(db::Database& db, const std::string& temporary);

// The record of the file's pending name, inserted in the caller's open transaction (which
// first gives a table made before TAMANHO or RESUMO_SHA256 existed the missing columns).
void RecordPending(db::Database& db, const PendingRemittance& pending, const char* tag);

// How the naming of a committed file ended.
enum class Naming {
  Named,        // the file has its name, the record is cleared
  FoundNamed,   // the run's own whole file stood under the name already (a copy of the hidden
                // one): the hidden one removed, the record cleared, the payment sent
  GivenBack,    // another file took the name: the payment is as before the run, the file removed
  Waiting,      // the folder could not be written now: the file and its record stay
};
// Gives a committed file its name (the caller holds its lock): renamed, never over another
// file, the name written to the disk, the record cleared. A plain file under the name with the
// recorded size and content is the run's own: the hidden one goes and the payment stays sent.
// When another content took the name the payment is given back as it was before the run, in a
// transaction of its own that clears the record, then the file is removed, then its mark.
// `reason` says why the file did not take its name (FoundNamed, GivenBack, Waiting).
Naming NameCommitted(db::Database& db, const PendingRemittance& pending, const FileLock& lock,
                     std::string& reason);
// What the clerk is told of a committed file that stays under its hidden name for now: the
// payment, the file, its folder and hidden name, `cause`, and that the payment waits for it.
std::string WaitingNote(const PendingRemittance& pending, const std::string& cause);

// What finishing the pending files has to tell; `waiting` when a payment recorded as sent still
// has no file under its name.
struct PendingNote {
  bool waiting = false;
  std::string text;
};
// What every opening of the database does first, outside any transaction, for each record
// that is this database's (a hidden name of its run's form beside its file, a mark of this
// database, the whole file's size recorded): seeks the run's file in the accounts' remittance
// folders, the record's own first, and follows it where it now stands; gives its name to the
// file whose run was stopped after its commit when it is whole (one its run still holds is left
// to it); clears the record once the run's own file stands under its name; keeps it, and says
// so, while the hidden file cannot be reached, is damaged, or is in neither name; removes,
// never naming it, the hidden file whose whole copy stands under its name in another account's
// folder (the clerk's: the payment is sent in that one); removes the
// hidden file of a payment no longer recorded as sent in it. A file is the run's own, whole,
// when it has the recorded size and content (SHA-256); a record made before the content was
// recorded is checked by size alone, in its own folder. Any other record is left alone and said.
// Then removes from the accounts' remittance folders the files of this database's runs that no
// record waits for.
std::vector<PendingNote> FinishPendingRemittances(db::Database& db);
// The same, each note shown to the user (waiting ones as warnings); a database held by another
// run leaves the work to the next opening. A warning told since the host's connection was last
// handed over (`hand_over`: this is the hand-over) on the same connection is not told again.
void FinishPendingRemittancesAndTell(db::Database& db, bool hand_over = false);
// The accounts whose remittance folder (DIRETORIO_ARQUIVO_REMESSA) is `dir`: the same text, or
// the same folder reached by another path (a link, a trailing "/", another spelling of it).
std::vector<double> AccountsOfFolder(db::Database& db, const std::string& dir);

// Removes from `folder` the temporary files that this database's runs left there and that no
// record waits for: a file still locked by its run, whose mark a record holds (whatever path it
// was recorded under), or made by another database's run (or the original of this copy) stays.
void RemoveLeftFiles(db::Database& db, const std::string& folder);

}  // namespace kb::frame
