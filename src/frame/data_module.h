// The library's data module: its one database "Data_Base", the hand-over of the host's
// connection that DBSync makes, the session set-up when it opens a connection of its own,
// the language dispatcher and the DevExpress localizer's translation file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/stringlist.h"
#include "platform/ui/forms.h"

namespace kb::frame {

// The TsiLang dispatcher: languages numbered from 1; the number is kept as given.
class SiLangDispatcher {
 public:
  StringList LangNames{"Portuguese", "Spanish", "English"};
  int ActiveLanguage = 1;
};

// The DevExpress localizer: an INI file with one section per language, "name=text" lines.
class Localizer {
 public:
  bool Active = false;
  int LanguageIndex = 0;  // counted from 0
  std::vector<std::string> Languages;  // section names, in file order
  // Reads the file; raises EInOutError when it cannot be read.
  void LoadFromFile(const std::string& path);
  // The active language's text for a name; the name itself when there is none.
  std::string Translate(const std::string& name) const;

 private:
  std::vector<std::map<std::string, std::string>> texts_;
};

class TDataModule_Library : public ui::Component {
 public:
  // Runs DataModuleCreate. A translation file that cannot be read goes to the application's
  // error handling; the data module is created all the same.
  explicit TDataModule_Library(ui::Component* owner = nullptr);
  // Detaches the database from the host's connection, never closing it.
  ~TDataModule_Library() override;

  SiLangDispatcher siLangDispatcher_Main;
  db::Database Database1{"Data_Base"};
  Localizer cxLocalizer;

  void DataModuleCreate();
  // Loads a translation file into the localizer and activates its language number 1 (counted
  // from 0; the last one when the file has fewer).
  void LoadTranslations(const std::string& path);
  // Session set-up on a connection the database opened itself: the role, the national settings
  // and the company of the parameter "DEFAULT COMPANY".
  void Database1AfterConnect();
  void SetEmpresa(double codigo_empresa);
  // DBSync's hand-over: closes the datasets and the database, attaches the host's handle, takes
  // the hand-over rows as the parameter list and selects the language.
  void Sync(db::Connection* handle);
  // Lets go of the host's connection `handle` when the database is attached to it: closes the
  // datasets, forgets the statements the library prepared on it and detaches it, never closing
  // it. What freeing the data module does, and what the host's closing of that connection needs
  // first.
  void DetachHost(const db::Connection* handle);

  // The parameters the data module carries before DBSync (settings filled in).
  static StringList DefaultParams();

 private:
  std::unique_ptr<db::Connection> OpenOwnConnection();
};

// The data module of the library (created at start-up, freed by LibExit); null otherwise.
extern TDataModule_Library* DataModule_Library;

// The database every query of the library names. Raises EDatabaseError when the data module
// does not exist.
db::Database& Data_Base();

// Reads the host's hand-over rows ("*BDE*<name>" in kemto.kemto_session, in n_value order) as
// "name=value" lines, each followed by CR LF, and deletes them (no commit).
void LeParametrosBDE(std::string& parametros);

}  // namespace kb::frame
