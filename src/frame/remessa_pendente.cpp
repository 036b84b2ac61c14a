// The run's file from its temporary name to its own, the marks and records of the runs' files,
// and what the next opening of the database finishes.
#include "frame/remessa_pendente.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/crypto.h"
#include "platform/db/db.h"
#include "platform/file_lock.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/ui/ui_driver.h"

namespace kb::frame {

namespace {

RunStepHook& Hook() {
  static RunStepHook hook;
  return hook;
}

// The kind in the temporary names of the run's files: only runs make files of that form, and
// always keep them locked while they live.
constexpr const char* kKind = "remessa";
constexpr size_t kMarkSize = 6;

bool IsRunFileName(const std::string& name) {
  const std::string mark = std::string(".") + kKind + "-";
  const size_t at = name.rfind(mark);
  return name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 &&
         name.size() == at + mark.size() + kMarkSize;
}

// The mark that ends a run file's name ("" for another name).
std::string MarkOf(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return IsRunFileName(name) ? name.substr(name.size() - kMarkSize) : std::string();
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

bool TableExists(db::Database& db, const char* table) {
  db::Query q(&db);
  q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.sqlite_master WHERE name = :tabela");
  q.ParamByName("tabela").SetAsString(table);
  q.Open();
  return q.Fields(0).AsInteger() > 0;
}

bool HasColumn(db::Database& db, const std::string& table, const char* column) {
  db::Query q(&db);
  q.SQL.Add("SELECT * FROM KEMTO_FIN." + table + " WHERE 1 = 0");
  q.Open();
  return q.FindField(column) != nullptr;
}

// A column given to a table made before it existed. Another run that gives it the column at the
// same moment makes this one's ALTER fail: the columns are then looked at again, and only a
// column still missing raises.
void AddColumnIfMissing(db::Database& db, const std::string& table, const char* column, const char* type) {
  if (HasColumn(db, table, column)) return;
  try {
    Exec(db, {"ALTER TABLE KEMTO_FIN." + table + " ADD COLUMN " + column + " " + type}, {});
  } catch (const EDatabaseBusy&) {
    throw;
  } catch (const EDatabaseError&) {
    if (!HasColumn(db, table, column)) throw;
  }
}

// The columns that tell a whole file, given to a table made before they existed (in the caller's
// transaction).
void AddMissingColumns(db::Database& db) {
  AddColumnIfMissing(db, "KB_REMESSA_PENDENTE", "TAMANHO", "NUMBER");
  AddColumnIfMissing(db, "KB_REMESSA_PENDENTE", "RESUMO_SHA256", "TEXT");
}

void ClearRecord(db::Database& db, const std::string& temporary) {
  Exec(db, {"DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE WHERE ARQUIVO_TEMPORARIO = :temporario"},
       {{"temporario", Variant(Absolute(temporary))}});
}

void ClearMark(db::Database& db, const std::string& mark) {
  if (mark.empty() || !TableExists(db, "KB_REMESSA_OCULTO")) return;
  Exec(db, {"DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO WHERE MARCA = :marca"}, {{"marca", Variant(mark)}});
}

// The file gone (named, or removed): its record and its mark with it.
void ClearFile(db::Database& db, const std::string& temporary) {
  ClearRecord(db, temporary);
  ClearMark(db, MarkOf(temporary));
}

// The marks of this database's runs' files: recorded with its origin, or before marks carried one
// (those count as its own, as they always did).
std::set<std::string> OwnMarks(db::Database& db) {
  std::set<std::string> marks;
  if (!TableExists(db, "KB_REMESSA_OCULTO")) return marks;  // a folder made before the table existed
  const std::string origin = MarkOrigin(db);
  db::Query q(&db);
  q.SQL.Add("SELECT * FROM KEMTO_FIN.KB_REMESSA_OCULTO");
  q.Open();
  db::Field* origem = q.FindField("ORIGEM");
  for (; !q.Eof(); q.Next())
    if (!origem || origem->IsNull() || (!origin.empty() && origem->AsString() == origin))
      marks.insert(q.FieldByName("MARCA").AsString());
  return marks;
}

// The payment as it was before the run, the account's counter one back, the record gone: all in
// one transaction (the caller holds none). The mark stays until the file is gone.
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

// Whether the payment is still recorded as sent in the record's file.
bool PaymentHoldsTheFile(db::Database& db, const PendingRemittance& p) {
  db::Query q(&db);
  q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
  q.SQL.Add(" WHERE SEQUENCIAL_PAGAMENTO = :pagamento AND SITUACAO = 'E' AND NOME_ARQUIVO = :nome");
  q.ParamByName("pagamento").SetAsFloat(p.pagamento);
  q.ParamByName("nome").SetAsString(p.nome_arquivo);
  q.Open();
  return q.Fields(0).AsInteger() > 0;
}

// Removes a run's file: true once it is gone (also when it was gone already), false when the
// folder does not let it go now (a user who may not write there), `why` then saying so.
bool Gone(const std::string& path, std::string* why = nullptr) {
  if (RemoveFile(path) || errno == ENOENT) return true;
  if (why) *why = std::strerror(errno);
  return false;
}

// Removes the hidden file of a record that is done with and clears the record; the mark goes only
// with the file (one the folder keeps for now keeps it, so that a later opening removes it).
// True once the file is gone, `why` else saying why it stays.
bool DropHidden(db::Database& db, const std::string& temporary, std::string* why = nullptr) {
  const bool gone = Gone(temporary, why);
  if (gone) {
    ClearFile(db, temporary);
  } else {
    ClearRecord(db, temporary);
  }
  return gone;
}

bool IsPlainFile(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What tells the plain file at `path` from the run's whole file ("" when nothing does): its size,
// else its content, when the record says them.
std::string UnlikeTheRunsFile(const PendingRemittance& p, const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::string("não pôde ser lido: ") + std::strerror(errno);
  if (p.tamanho >= 0 && static_cast<int64_t>(st.st_size) != p.tamanho)
    return "tem " + std::to_string(st.st_size) + " bytes, e a execução gravou " + std::to_string(p.tamanho);
  if (p.resumo.empty()) return {};
  try {
    if (crypto::FileSha256Hex(path) != p.resumo) return "o seu conteúdo não é o que a execução gravou";
  } catch (const EInOutError& e) {
    return std::string("não pôde ser lido: ") + e.what();
  }
  return {};
}

std::vector<PendingRemittance> Records(db::Database& db) {
  std::vector<PendingRemittance> records;
  if (!TableExists(db, "KB_REMESSA_PENDENTE")) return records;  // a folder made before the table existed
  db::Query q(&db);
  q.SQL.Add("SELECT * FROM KEMTO_FIN.KB_REMESSA_PENDENTE");
  q.Open();
  // A table made before a column existed has none.
  db::Field* tamanho = q.FindField("TAMANHO");
  db::Field* resumo = q.FindField("RESUMO_SHA256");
  for (; !q.Eof(); q.Next()) {
    PendingRemittance p;
    p.temporary = q.FieldByName("ARQUIVO_TEMPORARIO").AsString();
    p.path = q.FieldByName("ARQUIVO").AsString();
    p.pagamento = q.FieldByName("SEQUENCIAL_PAGAMENTO").AsFloat();
    p.conta = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    p.nome_arquivo = q.FieldByName("NOME_ARQUIVO").AsString();
    p.situacao_anterior = q.FieldByName("SITUACAO_ANTERIOR").AsString();
    p.nome_arquivo_anterior = q.FieldByName("NOME_ARQUIVO_ANTERIOR").AsString();
    if (tamanho && !tamanho->IsNull()) p.tamanho = tamanho->AsInteger();
    if (resumo && !resumo->IsNull()) p.resumo = resumo->AsString();
    records.push_back(std::move(p));
  }
  return records;
}

std::string Folder(const PendingRemittance& p) { return ExtractFileDir(p.path); }

// The mark of a record whose hidden name is its run's (".NAME.remessa-MARK" beside its file, an
// absolute path); "" for any other record.
std::string RecordMark(const PendingRemittance& p) {
  const std::string mark = MarkOf(p.temporary);
  if (mark.empty() || p.path.empty() || p.path[0] != '/' || ExtractFileName(p.path).empty()) return {};
  return p.temporary == TemporaryPathBeside(p.path, kKind, mark) ? mark : std::string();
}

std::string InFolder(const std::string& dir, const std::string& name) {
  return (dir == "/" ? "" : dir) + "/" + name;
}

// Each account's remittance folder as its parameter names it (trimmed; none left empty).
std::vector<std::pair<double, std::string>> AccountParameters(db::Database& db) {
  std::vector<std::pair<double, std::string>> parameters;
  db::Query q(&db);
  q.SQL.Add("SELECT SEQUENCIAL_CONTA_CORRENTE, DIRETORIO_ARQUIVO_REMESSA FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
  q.SQL.Add(" WHERE DIRETORIO_ARQUIVO_REMESSA IS NOT NULL");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    std::string dir = Trim(q.Fields(1).AsString());
    if (!dir.empty()) parameters.emplace_back(q.Fields(0).AsFloat(), std::move(dir));
  }
  return parameters;
}

// The accounts' remittance folders, as absolute paths, each once: the only folders where a run's
// file is sought, named or removed by the opening of the database.
std::vector<std::string> AccountFolders(db::Database& db) {
  std::vector<std::string> folders;
  for (const auto& [conta, dir] : AccountParameters(db)) {
    std::string folder = Absolute(dir);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

// Whether two paths reach the same folder: the same text, or the same folder through links.
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

// The record now tells the folder where its run's file was found.
void Follow(db::Database& db, PendingRemittance& p, const std::string& dir) {
  const std::string path = InFolder(dir, ExtractFileName(p.path));
  const std::string temporary = TemporaryPathBeside(path, kKind, MarkOf(p.temporary));
  Exec(db,
       {"UPDATE KEMTO_FIN.KB_REMESSA_PENDENTE SET ARQUIVO_TEMPORARIO = :novo_temporario, ARQUIVO = :novo",
        " WHERE ARQUIVO_TEMPORARIO = :temporario"},
       {{"novo_temporario", Variant(temporary)}, {"novo", Variant(path)}, {"temporario", Variant(p.temporary)}});
  p.path = path;
  p.temporary = temporary;
}

// The folder, among `dirs`, where a plain file of the record's name is the run's own whole file;
// "" when there is none. A record that does not keep the content is checked by size in `own` only.
std::string WhereNamed(const PendingRemittance& p, const std::vector<std::string>& dirs, const std::string& own) {
  for (const std::string& dir : dirs) {
    if (p.resumo.empty() && dir != own) continue;
    const std::string path = InFolder(dir, ExtractFileName(p.path));
    if (IsPlainFile(path) && UnlikeTheRunsFile(p, path).empty()) return dir;
  }
  return {};
}

}  // namespace

void SetRunStepHook(RunStepHook hook) { Hook() = std::move(hook); }

void ReachStep(RunStep step, TextFileWriter* file) {
  if (Hook()) Hook()(step, file);
}

std::string MarkOrigin(db::Database& db) {
  db::Connection& connection = db.connection();
  const std::string file = db::MainDatabaseFile(connection);
  if (file.empty()) return "memória " + std::to_string(reinterpret_cast<uintptr_t>(&connection));
  return FileIdentity(file);
}

RunMark::~RunMark() {
  if (!db_) return;
  try {
    ClearMark(*db_, mark_);
  } catch (const std::exception&) {
    // The mark of a file that is gone lingers, naming nothing.
  }
}

void RunMark::Reserve(db::Database& db) {
  const std::string origin = MarkOrigin(db);
  if (origin.empty()) throw EInOutError("Cannot read the database's file " + db::MainDatabaseFile(db.connection()));
  for (int attempt = 0;; ++attempt) {
    const std::string mark = TemporarySuffix();
    try {
      // A table made before marks carried their origin gets the column.
      AddColumnIfMissing(db, "KB_REMESSA_OCULTO", "ORIGEM", "TEXT");
      Exec(db, {"INSERT INTO KEMTO_FIN.KB_REMESSA_OCULTO (MARCA, ORIGEM) VALUES (:marca, :origem)"},
           {{"marca", Variant(mark)}, {"origem", Variant(origin)}});
    } catch (const EDatabaseBusy&) {
      throw;
    } catch (const EDatabaseError&) {
      if (attempt == 20) throw;  // a mark of another run: another one is drawn
      continue;
    }
    db_ = &db;
    mark_ = mark;
    return;
  }
}

void RunFile::Create(TextFileWriter& writer, const std::string& path, const std::string& mark) {
  const std::string temporary = TemporaryPathBeside(path, kKind, mark);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A file of that name is another database's (its mark is recorded here for this run only).
    bool created = false;
    try {
      created = writer.CreateNew(temporary);
    } catch (const EInOutError& e) {
      // Said by the file's own name: the hidden name it is written under is the run's own.
      const std::string prefix = "Cannot create file \"" + temporary + "\": ";
      const std::string what = e.what();
      throw EInOutError("Não foi possível criar o arquivo de remessa " + path + ": " +
                        (what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what));
    }
    if (!created) break;
    // Locked at once; a process that cleared the folder of this database's stopped runs' files
    // in between removed it (it was not locked yet): then it is made again.
    FileLock lock = FileLock::Take(writer.Descriptor(), temporary);
    if (lock.Names(temporary)) {
      temporary_ = temporary;
      lock_ = std::move(lock);
      return;
    }
    writer.Close();
  }
  throw EInOutError("Cannot create a temporary file beside \"" + path + "\"");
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

void RemoveRunFile(db::Database& db, const std::string& temporary) {
  // A file the folder keeps for now keeps its mark, so that a later opening removes it.
  if (!Gone(temporary)) return;
  try {
    ClearMark(db, MarkOf(temporary));
  } catch (const std::exception&) {
    // The mark of a file that is gone lingers, naming nothing.
  }
}

void RecordPending(db::Database& db, const PendingRemittance& p, const char* tag) {
  AddMissingColumns(db);
  Exec(db,
       {std::string("INSERT ") + tag + " INTO KEMTO_FIN.KB_REMESSA_PENDENTE (ARQUIVO_TEMPORARIO, ARQUIVO,",
        "    SEQUENCIAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO_ANTERIOR,",
        "    NOME_ARQUIVO_ANTERIOR, TAMANHO, RESUMO_SHA256)",
        "  VALUES (:temporario, :arquivo, :pagamento, :conta, :nome, :situacao, :nome_anterior, :tamanho,",
        "          :resumo)"},
       {{"temporario", Variant(Absolute(p.temporary))},
        {"arquivo", Variant(Absolute(p.path))},
        {"pagamento", Variant(p.pagamento)},
        {"conta", Variant(p.conta)},
        {"nome", Variant(p.nome_arquivo)},
        {"situacao", Variant(p.situacao_anterior)},
        {"nome_anterior", Variant(p.nome_arquivo_anterior)},
        {"tamanho", p.tamanho < 0 ? Variant() : Variant(static_cast<double>(p.tamanho))},
        {"resumo", p.resumo.empty() ? Variant() : Variant(p.resumo)}});
}

Naming NameCommitted(db::Database& db, const PendingRemittance& p, const FileLock& lock,
                     std::string& reason) {
  ReachStep(RunStep::Committed);
  try {
    if (KindOfPath(p.path) != PathKind::None && lock.Names(p.path)) {
      RemoveFile(p.temporary);  // named by a link whose temporary name was not yet removed
    } else {
      RenameNoReplace(p.temporary, p.path);
    }
  } catch (const EInOutError& e) {
    reason = e.what();
    // Nothing took the name: the folder may not be written now (no permission, a share gone
    // read-only). The file and its record stay for a later command.
    if (KindOfPath(p.path) == PathKind::None) return Naming::Waiting;
    // The run's own whole file under its name (a copy of the hidden file that the clerk gave the
    // name): the payment is sent in it, and the hidden file goes.
    if (!p.resumo.empty() && IsPlainFile(p.path) && UnlikeTheRunsFile(p, p.path).empty()) {
      // A hidden copy the folder keeps for now keeps its mark: a later opening removes it.
      try {
        DropHidden(db, p.temporary);
      } catch (const std::exception&) {
        // The file stands under its name: the next opening of the database clears the record.
      }
      return Naming::FoundNamed;
    }
    // Another content took the name after the run had made sure it was free: the payment goes
    // back to what it was, and the file, which nobody may send, is removed; its mark stays until
    // it is, so that a later opening removes a file this one could not.
    GiveBack(db, p);
    ReachStep(RunStep::GivenBack);
    RemoveRunFile(db, p.temporary);
    return Naming::GivenBack;
  }
  ReachStep(RunStep::Renamed);
  try {
    SyncFolder(ExtractFileDir(p.path));
  } catch (const EInOutError&) {
    // The name is made; the system writes it to the disk in its own time.
  }
  ReachStep(RunStep::NameDurable);
  try {
    ClearFile(db, p.temporary);
  } catch (const std::exception&) {
    // The file has its name: the next opening of the database clears what is left here.
  }
  ReachStep(RunStep::Cleared);
  return Naming::Named;
}

namespace {

std::string Awaits(const PendingRemittance& p) {
  return "O pagamento " + FloatToStr(p.pagamento) + " está registrado como enviado e aguarda o seu arquivo " + p.path;
}

// What the clerk can do of a payment whose file is not where it was written, or not whole.
constexpr const char* kConfira =
    "confira se o banco recebeu o arquivo; se não o recebeu, volte o pagamento a não enviado e gere o "
    "arquivo de novo.";

// A record that is not followed: nothing is done by it, and the clerk hears why (and, when the
// payment `holds` the file, still recorded as sent in it, what to look at).
PendingNote LeftAlone(const PendingRemittance& p, bool holds, const std::string& cause) {
  const std::string pagamento = FloatToStr(p.pagamento);
  return {true, "O registro de arquivo pendente " + p.temporary + " (pagamento " + pagamento + ", arquivo " +
                    p.path + ") não é seguido: " + cause + ". Nenhum arquivo foi removido nem renomeado por ele" +
                    (holds
                         ? "; o pagamento " + pagamento + " está registrado como enviado nesse arquivo: " + kConfira
                         : std::string(".")) };
}

// Removes from each of `folders` the files that this database's runs left there and that no
// record waits for. The marks and the records are read once for all of them; a mark cleared with
// its file leaves the set, so that each folder sees what a fresh look at the database would show.
void RemoveLeftFiles(db::Database& db, const std::vector<std::string>& folders) {
  if (folders.empty()) return;
  std::set<std::string> marks = OwnMarks(db);
  if (marks.empty()) return;
  std::set<std::string> waited_for;  // the marks of the files that records wait for
  for (const PendingRemittance& p : Records(db)) waited_for.insert(MarkOf(p.temporary));
  for (const std::string& folder : folders) {
    if (marks.empty()) return;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) continue;
    std::vector<std::string> left;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (!IsRunFileName(name)) continue;
      const std::string mark = name.substr(name.size() - kMarkSize);
      if (marks.count(mark) && !waited_for.count(mark)) left.push_back((folder.empty() ? "" : folder + "/") + name);
    }
    ::closedir(d);
    for (const std::string& path : left) {
      FileLock lock;
      if (FileLock::TryTake(path, lock) != FileLock::Attempt::Locked) continue;
      // A file the folder keeps for now (a user who may not write there) keeps its mark.
      if (!Gone(path)) continue;
      const std::string mark = MarkOf(path);
      ClearMark(db, mark);
      marks.erase(mark);
    }
  }
}

}  // namespace

std::string WaitingNote(const PendingRemittance& p, const std::string& cause) {
  return Awaits(p) + ", gravado inteiro com o nome oculto " + ExtractFileName(p.temporary) + " na pasta " +
         Folder(p) + ": " + cause +
         ". O próximo comando que abrir o banco de dados com acesso à pasta dá ao arquivo o seu nome.";
}

std::vector<PendingNote> FinishPendingRemittances(db::Database& db) {
  std::vector<PendingNote> notes;
  const std::vector<PendingRemittance> records = Records(db);
  const std::vector<std::string> folders = AccountFolders(db);
  const std::set<std::string> own = records.empty() ? std::set<std::string>() : OwnMarks(db);
  for (PendingRemittance p : records) {
    const std::string mark = RecordMark(p);
    if (mark.empty()) {
      notes.push_back(LeftAlone(p, PaymentHoldsTheFile(db, p),
                                "o nome oculto não é o de um arquivo de remessa gravado ao lado do seu "
                                "arquivo (.NOME.remessa-MARCA)"));
      continue;
    }
    if (!own.count(mark)) {
      // Another database's record (this is a copy of it, or its original): once that run's whole
      // file stands under its name in an account's folder, nothing waits any more, and the row
      // goes; no file is ever touched for it.
      // Nor does anything wait once the payment is no longer recorded as sent in that file (given
      // back, sent again in another): the row goes, said once.
      const std::string cause = "a marca " + mark + " do arquivo não foi registrada por este banco de dados "
                                "(o registro veio com uma cópia do banco de dados, ou do banco de dados "
                                "de que este é uma cópia)";
      const bool holds = PaymentHoldsTheFile(db, p);
      if (p.tamanho >= 0 && holds && !WhereNamed(p, folders, Folder(p)).empty()) {
        ClearRecord(db, p.temporary);
        continue;
      }
      if (!holds) {
        ClearRecord(db, p.temporary);
        notes.push_back({false, "O registro de arquivo pendente " + p.temporary + " (pagamento " +
                                    FloatToStr(p.pagamento) + ", arquivo " + p.path + ") foi apagado: " + cause +
                                    ", e o pagamento " + FloatToStr(p.pagamento) +
                                    " não está mais registrado como enviado nesse arquivo. Nenhum arquivo foi "
                                    "removido nem renomeado por ele."});
        continue;
      }
      notes.push_back(LeftAlone(p, holds, cause));
      continue;
    }
    if (p.tamanho < 0) {
      notes.push_back(LeftAlone(p, PaymentHoldsTheFile(db, p), "o registro não diz o tamanho do arquivo"));
      continue;
    }
    // The folders the run's file is sought in: the record's own first, when it is an account's,
    // then every other account's (the file followed to a folder mounted at a new path, or reached
    // by another path). A file is never sought elsewhere.
    const std::string recorded = Folder(p);
    // No two of them reach one folder: the record's own, when it is an account's, stands first
    // and keeps out every account's folder that is the same.
    std::vector<std::string> dirs;
    const bool recorded_is_account =
        std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return SameFolder(f, recorded); });
    if (recorded_is_account) dirs.push_back(recorded);
    for (const std::string& f : folders)
      if (std::none_of(dirs.begin(), dirs.end(), [&](const std::string& d) { return SameFolder(d, f); }))
        dirs.push_back(f);
    const std::string hidden = ExtractFileName(p.temporary);
    const std::string pagamento = FloatToStr(p.pagamento);
    FileLock lock;
    std::string found, unreachable;
    bool running = false;
    for (const std::string& dir : dirs) {
      std::string why;
      const FileLock::Attempt attempt = FileLock::TryTake(InFolder(dir, hidden), lock, &why);
      if (attempt == FileLock::Attempt::Locked) {
        found = dir;
        break;
      }
      if (attempt == FileLock::Attempt::HeldElsewhere) {
        running = true;  // its run is still going: it names the file itself
        break;
      }
      if (attempt == FileLock::Attempt::Unreachable && dir == recorded) unreachable = why;
    }
    if (running) continue;
    const bool holds = PaymentHoldsTheFile(db, p);

    if (found.empty()) {
      const std::string named = holds ? WhereNamed(p, dirs, recorded) : std::string();
      if (!named.empty()) {
        ClearFile(db, p.temporary);  // named already, there (the bank may since have taken it)
      } else if (!recorded_is_account) {
        notes.push_back(LeftAlone(p, holds, "a pasta " + recorded +
                                                " não é a pasta de remessa de nenhuma conta "
                                                "(DIRETORIO_ARQUIVO_REMESSA), e o arquivo oculto " + hidden +
                                                " não está na pasta de remessa de nenhuma conta"));
      } else if (!holds) {
        // A payment given back (or sent again in another file) since: nothing to name; a hidden
        // file in a folder away now is removed once it is back.
        if (unreachable.empty()) ClearFile(db, p.temporary);
      } else if (!unreachable.empty()) {
        notes.push_back({true, WaitingNote(p, "a pasta ou o arquivo não pôde ser acessado agora (" + unreachable + ")")});
      } else if (const std::string under = InFolder(recorded, ExtractFileName(p.path)); IsPlainFile(under)) {
        // Another database's file of that name, written while this one's folder was away, or the
        // run's file cut or changed since it was named.
        notes.push_back({true, Awaits(p) + ", gravado com o nome oculto " + hidden + ", que não está na pasta " +
                                   Folder(p) + ": o arquivo que está com o nome " + ExtractFileName(p.path) +
                                   " não confere com o que a execução gravou (" + UnlikeTheRunsFile(p, under) +
                                   "): " + kConfira});
      } else {
        notes.push_back({true, "O pagamento " + pagamento + " está registrado como enviado, mas o seu arquivo " +
                                   p.path + " não está inteiro na pasta " + Folder(p) +
                                   ", nem com o seu nome nem com o nome oculto " + hidden + ": " + kConfira});
      }
      continue;
    }

    // The run's file found: its record follows it to where it stands now.
    if (found != recorded) Follow(db, p, found);
    if (!holds) {
      // A payment given back (or sent again in another file) since: its file is never named. A
      // file the folder does not let go now keeps its mark, and a later opening removes it.
      std::string why;
      if (DropHidden(db, p.temporary, &why)) {
        notes.push_back({false, "O arquivo oculto " + hidden + " do pagamento " + pagamento + " foi removido da pasta " +
                                    Folder(p) + " sem receber o nome " + p.path +
                                    ": o pagamento não está mais registrado como enviado nesse arquivo."});
      } else {
        notes.push_back({false, "O arquivo oculto " + hidden + " do pagamento " + pagamento +
                                    " não pôde ser removido da pasta " + Folder(p) + " agora (" + why +
                                    ") e nunca recebe o nome " + p.path +
                                    ": o pagamento não está mais registrado como enviado nesse arquivo. O "
                                    "próximo comando que abrir o banco de dados com acesso à pasta o remove."});
      }
      continue;
    }
    // A hidden file damaged since its run wrote it (cut, changed) never takes the name.
    if (const std::string unlike = UnlikeTheRunsFile(p, p.temporary); !unlike.empty()) {
      notes.push_back({true, Awaits(p) + ", mas o arquivo gravado com o nome oculto " + hidden + " na pasta " +
                                 Folder(p) + " está danificado ou incompleto (" + unlike +
                                 ") e não recebe o nome: " + kConfira});
      continue;
    }
    // The run's own whole file under its name in another account's folder (the clerk's copy of the
    // hidden one there): the payment is sent in that one, and naming the hidden one too would give
    // the bank the file twice. The hidden one goes (or keeps its mark while its folder keeps it).
    if (!p.resumo.empty()) {
      std::vector<std::string> others;
      for (const std::string& dir : dirs)
        if (dir != found) others.push_back(dir);  // `dirs` names each folder once
      if (const std::string elsewhere = WhereNamed(p, others, found); !elsewhere.empty()) {
        std::string why;
        const bool gone = DropHidden(db, p.temporary, &why);
        notes.push_back({false, "O arquivo " + InFolder(elsewhere, ExtractFileName(p.path)) + " do pagamento " +
                                    pagamento + " já está com o seu nome, inteiro, na pasta " + elsewhere +
                                    " (o arquivo com esse nome é o que a execução gravou): o pagamento continua "
                                    "enviado e o arquivo oculto " + hidden + " da pasta " + Folder(p) +
                                    (gone ? " foi removido, sem receber o nome."
                                          : " não pôde ser removido agora (" + why + ") e nunca recebe o nome.")});
        continue;
      }
    }
    std::string reason;
    switch (NameCommitted(db, p, lock, reason)) {
      case Naming::Named:
        notes.push_back({false, "Arquivo " + p.path + " do pagamento " + pagamento +
                                    " gerado ! (a execução que registrou o pagamento como enviado não "
                                    "chegou a dar ao arquivo o seu nome)"});
        break;
      case Naming::FoundNamed:
        notes.push_back({false, "O arquivo " + p.path + " do pagamento " + pagamento +
                                    " já está com o seu nome, inteiro (o arquivo com esse nome é o que a "
                                    "execução gravou): o pagamento continua enviado e o arquivo oculto " +
                                    hidden + " foi removido."});
        break;
      case Naming::GivenBack:
        notes.push_back({false, "O arquivo " + p.path + " do pagamento " + pagamento +
                                    " não pôde receber o seu nome (" + reason +
                                    "): o pagamento voltou a não enviado e o arquivo foi removido."});
        break;
      case Naming::Waiting:
        notes.push_back({true, WaitingNote(p, "o arquivo não pôde receber o seu nome agora (" + reason + ")")});
        break;
    }
  }
  // The files that this database's runs left in the accounts' remittance folders and that no
  // record waits for.
  RemoveLeftFiles(db, folders);
  return notes;
}

void FinishPendingRemittancesAndTell(db::Database& db, bool hand_over) {
  // The warnings told since the last hand-over of the host's connection, and on which one: a
  // generator that starts right after the hand-over does not say them twice.
  static const db::Connection* told_on = nullptr;
  static std::set<std::string> told;
  if (hand_over) {
    told_on = &db.connection();
    told.clear();
  }
  if (db.connection().InTransaction()) return;  // the host's open work: finished at the next opening
  std::vector<PendingNote> notes;
  try {
    notes = FinishPendingRemittances(db);
  } catch (const EDatabaseBusy&) {
    // Another run holds the database: its end finishes what it can, the next opening the rest.
  }
  for (const PendingNote& note : notes) {
    if (note.waiting && told_on == &db.connection() && !told.insert(note.text).second) continue;
    ui::MessageDlg(note.text, note.waiting ? ui::MsgDlgType::Warning : ui::MsgDlgType::Information, ui::mbOK);
  }
}

std::vector<double> AccountsOfFolder(db::Database& db, const std::string& dir) {
  const std::string folder = Trim(dir);
  std::vector<double> accounts;
  for (const auto& [conta, other] : AccountParameters(db))
    if (SameFolder(other, folder)) accounts.push_back(conta);
  return accounts;
}

void RemoveLeftFiles(db::Database& db, const std::string& folder) { RemoveLeftFiles(db, std::vector{folder}); }

}  // namespace kb::frame
