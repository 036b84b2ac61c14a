// The run's file from its temporary name to its own, the record of a committed name, and what the
// next opening of the database finishes.
#include "remittance/remessa_pendente.h"

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"

namespace kb::remittance {

namespace {

RunStepHook& Hook() {
  static RunStepHook hook;
  return hook;
}

// The kind in the temporary names of the run's files: only runs make files of that form, and
// always keep them locked while they live.
constexpr const char* kKind = "remessa";

bool IsRunFileName(const std::string& name) {
  const std::string mark = std::string(".") + kKind + "-";
  const size_t at = name.rfind(mark);
  return name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 &&
         name.size() == at + mark.size() + 6;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

void Exec(db::Database& db, const std::vector<std::string>& sql,
          const std::vector<std::pair<const char*, Variant>>& binds, int* rows = nullptr) {
  db::Query q(&db);
  for (const auto& line : sql) q.SQL.Add(line);
  for (const auto& [name, value] : binds) q.ParamByName(name).SetValue(value);
  q.ExecSQL();
  if (rows) *rows = q.RowsAffected();
}

void ClearRecord(db::Database& db, const std::string& temporary) {
  Exec(db, {"DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE WHERE ARQUIVO_TEMPORARIO = :temporario"},
       {{"temporario", Variant(Absolute(temporary))}});
}

// The payment as it was before the run, the account's counter one back, the record gone: all in
// one transaction (the caller holds none).
void GiveBack(db::Database& db, const PendingRemittance& p) {
  db::Connection& connection = db.connection();
  connection.StartTransaction();
  try {
    int rows = 0;
    Exec(db,
         {"UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO",
          "   SET SITUACAO = :situacao, NOME_ARQUIVO = :nome_anterior",
          " WHERE SEQUENCIAL_PAGAMENTO = :pagamento AND SITUACAO = 'E' AND NOME_ARQUIVO = :nome"},
         {{"situacao", Variant(p.situacao_anterior)},
          {"nome_anterior", Variant(p.nome_arquivo_anterior)},
          {"pagamento", Variant(p.pagamento)},
          {"nome", Variant(p.nome_arquivo)}},
         &rows);
    if (rows > 0)
      Exec(db,
           {"UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO",
            "   SET SEQUENCIAL_PAGA_ELETRONICO = SEQUENCIAL_PAGA_ELETRONICO - 1",
            " WHERE SEQUENCIAL_CONTA_CORRENTE = :conta AND SEQUENCIAL_PAGA_ELETRONICO > 0"},
           {{"conta", Variant(p.conta)}});
    ClearRecord(db, p.temporary);
    connection.Commit();
  } catch (...) {
    if (connection.InTransaction()) connection.Rollback();
    throw;
  }
}

bool TableExists(db::Database& db) {
  db::Query q(&db);
  q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.sqlite_master WHERE name = 'KB_REMESSA_PENDENTE'");
  q.Open();
  return q.Fields(0).AsInteger() > 0;
}

std::vector<PendingRemittance> Records(db::Database& db) {
  std::vector<PendingRemittance> records;
  if (!TableExists(db)) return records;  // a folder made before the table existed
  db::Query q(&db);
  q.SQL.Add("SELECT ARQUIVO_TEMPORARIO, ARQUIVO, SEQUENCIAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE,");
  q.SQL.Add("       NOME_ARQUIVO, SITUACAO_ANTERIOR, NOME_ARQUIVO_ANTERIOR");
  q.SQL.Add("  FROM KEMTO_FIN.KB_REMESSA_PENDENTE");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    PendingRemittance p;
    p.temporary = q.Fields(0).AsString();
    p.path = q.Fields(1).AsString();
    p.pagamento = q.Fields(2).AsFloat();
    p.conta = q.Fields(3).AsFloat();
    p.nome_arquivo = q.Fields(4).AsString();
    p.situacao_anterior = q.Fields(5).AsString();
    p.nome_arquivo_anterior = q.Fields(6).AsString();
    records.push_back(std::move(p));
  }
  return records;
}

}  // namespace

void SetRunStepHook(RunStepHook hook) { Hook() = std::move(hook); }

void ReachStep(RunStep step, TextFileWriter* file) {
  if (Hook()) Hook()(step, file);
}

void RunFile::Create(TextFileWriter& writer, const std::string& path) {
  for (int attempt = 0;; ++attempt) {
    const std::string temporary = TemporaryPathBeside(path, kKind);
    if (writer.CreateNew(temporary)) {
      // Locked at once; a process that cleared the folder of stopped runs' files in between
      // removed it (it was not locked yet): then another name is taken.
      FileLock lock = FileLock::Take(writer.Descriptor(), temporary);
      if (lock.Names(temporary)) {
        temporary_ = temporary;
        lock_ = std::move(lock);
        return;
      }
    }
    if (attempt == 100) throw EInOutError("Cannot create a temporary file beside \"" + path + "\"");
  }
}

void RunFile::MakeDurable() {
  lock_.Sync();
  SyncFolder(ExtractFileDir(temporary_));
}

void RunFile::Remove() {
  if (temporary_.empty()) return;
  RemoveFile(temporary_);
  temporary_.clear();
  lock_.Release();
}

void RecordPending(db::Database& db, const PendingRemittance& p, const char* tag) {
  Exec(db,
       {std::string("INSERT ") + tag + " INTO KEMTO_FIN.KB_REMESSA_PENDENTE (ARQUIVO_TEMPORARIO, ARQUIVO,",
        "    SEQUENCIAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO_ANTERIOR,",
        "    NOME_ARQUIVO_ANTERIOR)",
        "  VALUES (:temporario, :arquivo, :pagamento, :conta, :nome, :situacao, :nome_anterior)"},
       {{"temporario", Variant(Absolute(p.temporary))},
        {"arquivo", Variant(Absolute(p.path))},
        {"pagamento", Variant(p.pagamento)},
        {"conta", Variant(p.conta)},
        {"nome", Variant(p.nome_arquivo)},
        {"situacao", Variant(p.situacao_anterior)},
        {"nome_anterior", Variant(p.nome_arquivo_anterior)}});
}

bool NameCommitted(db::Database& db, const PendingRemittance& p, const FileLock& lock,
                   std::string& reason) {
  ReachStep(RunStep::Committed);
  try {
    if (KindOfPath(p.path) != PathKind::None && lock.Names(p.path)) {
      RemoveFile(p.temporary);  // named by a link whose temporary name was not yet removed
    } else {
      RenameNoReplace(p.temporary, p.path);
    }
  } catch (const EInOutError& e) {
    // Another program took the name after the run had made sure it was free: the payment goes
    // back to what it was, and the file, which nobody may send, is removed.
    reason = e.what();
    GiveBack(db, p);
    RemoveFile(p.temporary);
    return false;
  }
  ReachStep(RunStep::Renamed);
  try {
    SyncFolder(ExtractFileDir(p.path));
  } catch (const EInOutError&) {
    // The name is made; the system writes it to the disk in its own time.
  }
  ReachStep(RunStep::NameDurable);
  try {
    ClearRecord(db, p.temporary);
  } catch (const std::exception&) {
    // The file has its name: the next opening of the database clears what is left here.
  }
  ReachStep(RunStep::Cleared);
  return true;
}

std::vector<std::string> FinishPendingRemittances(db::Database& db) {
  std::vector<std::string> done;
  const std::vector<PendingRemittance> records = Records(db);
  for (const PendingRemittance& p : records) {
    FileLock lock;
    switch (FileLock::TryTake(p.temporary, lock)) {
      case FileLock::Attempt::HeldElsewhere:
        break;  // its run is still going: it names the file itself
      case FileLock::Attempt::NotThere:
        ClearRecord(db, p.temporary);  // named already (the bank may since have taken it)
        break;
      case FileLock::Attempt::Locked: {
        std::string reason;
        if (NameCommitted(db, p, lock, reason)) {
          done.push_back("Arquivo " + p.path + " do pagamento " + FloatToStr(p.pagamento) +
                         " gerado ! (a execução que registrou o pagamento como enviado foi "
                         "interrompida antes de dar ao arquivo o seu nome)");
        } else {
          done.push_back("O arquivo " + p.path + " do pagamento " + FloatToStr(p.pagamento) +
                         " não pôde receber o seu nome (" + reason +
                         "): o pagamento voltou a não enviado e o arquivo foi removido.");
        }
        break;
      }
    }
  }
  // The files that runs stopped before their commit left in the accounts' remittance folders.
  if (!TableExists(db)) return done;
  db::Query q(&db);
  q.SQL.Add("SELECT DISTINCT DIRETORIO_ARQUIVO_REMESSA FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
  q.SQL.Add(" WHERE DIRETORIO_ARQUIVO_REMESSA IS NOT NULL");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string dir = Trim(q.Fields(0).AsString());
    if (!dir.empty()) RemoveLeftFiles(db, dir);
  }
  return done;
}

void RemoveLeftFiles(db::Database& db, const std::string& folder) {
  std::vector<std::string> recorded;
  for (const PendingRemittance& p : Records(db)) recorded.push_back(p.temporary);
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return;
  std::vector<std::string> left;
  while (const dirent* e = ::readdir(d))
    if (IsRunFileName(e->d_name)) left.push_back((folder.empty() ? "" : folder + "/") + e->d_name);
  ::closedir(d);
  for (const std::string& path : left) {
    const std::string absolute = Absolute(path);
    if (std::find(recorded.begin(), recorded.end(), absolute) != recorded.end()) continue;
    FileLock lock;
    if (FileLock::TryTake(path, lock) == FileLock::Attempt::Locked) RemoveFile(path);
  }
}

}  // namespace kb::remittance
