// The data module: the database hand-over of DBSync, the own connection's session set-up, the
// language dispatcher and the translation file.
#include "frame/data_module.h"

#include <algorithm>

#include "frame/remessa_pendente.h"
#include "platform/db/erp_objects.h"
#include "platform/format.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/textfile.h"

namespace kb::frame {

TDataModule_Library* DataModule_Library = nullptr;

db::Database& Data_Base() {
  if (!DataModule_Library) throw EDatabaseError("Data_Base: the library's data module does not exist");
  return DataModule_Library->Database1;
}

// ---------------------------------------------------------------------------------------------
// Localizer

void Localizer::LoadFromFile(const std::string& path) {
  std::vector<std::string> lines = ReadAllLines(path);
  Languages.clear();
  texts_.clear();
  for (const std::string& raw : lines) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      Languages.push_back(line.substr(1, line.size() - 2));
      texts_.emplace_back();
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos || texts_.empty()) continue;
    texts_.back()[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

std::string Localizer::Translate(const std::string& name) const {
  if (!Active || LanguageIndex < 0 || LanguageIndex >= static_cast<int>(texts_.size())) return name;
  auto it = texts_[LanguageIndex].find(name);
  return it == texts_[LanguageIndex].end() ? name : it->second;
}

// ---------------------------------------------------------------------------------------------
// TDataModule_Library

StringList TDataModule_Library::DefaultParams() {
  Settings& s = Settings::Instance();
  StringList p;
  p.Add("SERVER NAME=" + s.Get("database", "server", ""));
  p.Add("NET PROTOCOL=TNS");
  p.Add("OPEN MODE=READ/WRITE");
  p.Add("SCHEMA CACHE SIZE=8");
  p.Add("LANGDRIVER=BLLT1PT0");
  p.Add("SQLQRYMODE=SERVER");
  p.Add("SQLPASSTHRU MODE=SHARED AUTOCOMMIT");
  p.Add("SCHEMA CACHE TIME=-1");
  p.Add("MAX ROWS=-1");
  p.Add("BATCH COUNT=200");
  p.Add("ENABLE SCHEMA CACHE=FALSE");
  p.Add("SCHEMA CACHE DIR=");
  p.Add("ENABLE BCD=FALSE");
  p.Add("ENABLE INTEGERS=FALSE");
  p.Add("LIST SYNONYMS=NONE");
  p.Add("ROWSET SIZE=20");
  p.Add("BLOBS TO CACHE=6144");
  p.Add("BLOB SIZE=8192");
  p.Add("USER NAME=" + s.Get("database", "user", "kemto$admin"));
  p.Add("PASSWORD=" + s.Get("database", "password", ""));
  p.Add("DEFAULT COMPANY=1");
  return p;
}

TDataModule_Library::TDataModule_Library(ui::Component* owner) : ui::Component(owner, "DataModule_Library") {
  Database1.Params() = DefaultParams();
  Database1.OpenOwnConnection = [this](db::Database&) { return OpenOwnConnection(); };
  Database1.OnOwnConnect = [this](db::Database&) { Database1AfterConnect(); };
  try {
    DataModuleCreate();
  } catch (const std::exception& e) {
    ui::App().HandleException(this, e);
  }
}

TDataModule_Library::~TDataModule_Library() {
  Database1.Close();
  DetachHost(Database1.handle());
  if (DataModule_Library == this) DataModule_Library = nullptr;
}

void TDataModule_Library::DetachHost(const db::Connection* handle) {
  db::Connection* attached = Database1.handle();
  if (!attached || attached != handle) return;
  Database1.Close();
  // The host keeps its connection and may unload the library after LibExit, or close the
  // connection before it: none of the statements the library prepared on it stays in its cache.
  attached->ForgetStatements();
  Database1.DetachHandle();
}

void TDataModule_Library::DataModuleCreate() {
  // ExecutableDir ends with its separator: one "/" before the name.
  std::string path = ExecutableDir() + "traducaodevexpress.ini";
  if (!FileExists(path)) return;
  LoadTranslations(path);
}

void TDataModule_Library::LoadTranslations(const std::string& path) {
  cxLocalizer.LoadFromFile(path);
  int last = static_cast<int>(cxLocalizer.Languages.size()) - 1;
  cxLocalizer.LanguageIndex = std::max(0, std::min(1, last));
  cxLocalizer.Active = true;
}

// The own connection: the folder named by "SERVER NAME", logged in with "USER NAME" and
// "PASSWORD" against the database's logins. Without a server and a password there is no login.
std::unique_ptr<db::Connection> TDataModule_Library::OpenOwnConnection() {
  const StringList& p = Database1.Params();
  std::string server = p.Value("SERVER NAME");
  std::string user = p.Value("USER NAME");
  std::string password = p.Value("PASSWORD");
  if (server.empty() || user.empty() || password.empty()) return nullptr;
  auto c = db::Connection::OpenFolder(server);
  db::ErpSession session(*c);
  Variant hash = session.SelectValue("SELECT PASSWORD_HASH FROM KEMTO.KB_LOGIN WHERE USUARIO = ?1",
                                     {Variant(UpperCaseAscii(user))});
  if (hash.IsNull() || hash.AsString() != db::PasswordHash(password))
    throw EDatabaseError("ORA-01017: invalid username/password; logon denied");
  c->set_user(UpperCaseAscii(user));
  return c;
}

void TDataModule_Library::Database1AfterConnect() {
  db::Query q(&Database1);
  q.SQL.Add("SET ROLE KEMTO_USER IDENTIFIED BY " + Settings::Instance().Get("database", "role_password", ""));
  q.ExecSQL();
  q.SQL.Clear();
  q.SQL.Add("BEGIN KEMTO.SET_NLS_PARAMETERS; END;");
  q.ExecSQL();
  double empresa = 1;
  if (!TryStrToFloat(Database1.Params().Value("DEFAULT COMPANY"), empresa)) empresa = 1;
  q.SQL.Clear();
  q.SQL.Add("BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(:empresa); END;");
  q.ParamByName("empresa").SetAsFloat(empresa);
  q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  db::Query q(&Database1);
  q.SQL.Add("BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(:empresa); END;");
  q.ParamByName("empresa").SetAsFloat(codigo_empresa);
  q.ExecSQL();
}

void TDataModule_Library::Sync(db::Connection* handle) {
  Database1.Close();
  Database1.AttachHandle(handle);
  std::string lines;
  LeParametrosBDE(lines);
  Database1.DetachHandle();
  Database1.Params().SetText(lines);
  Database1.AttachHandle(handle);
  int64_t language = 1;
  if (!TryStrToInt(Database1.Params().Value("LANGUAGE"), language)) language = 1;
  siLangDispatcher_Main.ActiveLanguage = static_cast<int>(language);
  // A remittance run stopped after its commit is finished as soon as the library has the host's
  // connection, not only when a generator starts.
  FinishPendingRemittancesAndTell(Database1, /*hand_over=*/true);
}

void LeParametrosBDE(std::string& parametros) {
  db::Query q(&Data_Base());
  q.SQL.Add("select * from kemto.kemto_session where name like '*BDE*%' order by n_value");
  q.Open();
  std::string text;
  for (; !q.Eof(); q.Next())
    text += ReplaceAll(q.FieldByName("name").AsString(), "*BDE*", "") + "=" + q.FieldByName("c_value").AsString() + "\r\n";
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("delete kemto.kemto_session where name like '*BDE*%'");
  q.ExecSQL();
  parametros = text;
}

}  // namespace kb::frame
