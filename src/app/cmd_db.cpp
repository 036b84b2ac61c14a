// kemto-bank db init DIR [--demo] | db reset DIR [--demo]: creates (or re-creates) a database
// folder with the schema, and with --demo the demo company, accounts, suppliers and payments.
#include <iostream>

#include "app/commands.h"
#include "platform/db/db.h"

namespace kb::app {

namespace {

int Usage(std::ostream& out = std::cerr) {
  out << "usage: kemto-bank db init DIR [--demo]\n"
         "       kemto-bank db reset DIR [--demo]\n";
  return 2;
}

}  // namespace

int CmdDb(const Args& args) {
  if (WantsHelp(args)) {
    Usage(std::cout);
    return 0;
  }
  if (args.size() < 2 || args.size() > 3) return Usage();
  const std::string& action = args[0];
  const std::string& dir = args[1];
  bool demo = false;
  if (args.size() == 3) {
    if (args[2] != "--demo") return Usage();
    demo = true;
  }
  if (action == "init") {
    if (db::Connection::FolderExists(dir)) {
      std::cerr << "kemto-bank: " << dir << " already holds a database (use 'kemto-bank db reset " << dir << "')\n";
      return 1;
    }
  } else if (action == "reset") {
    db::Connection::RemoveFolder(dir);
  } else {
    return Usage();
  }
  db::Connection::CreateFolder(dir, demo);
  std::cout << "database " << (action == "init" ? "created" : "reset") << " in " << dir
            << (demo ? " with the demo data" : "") << "\n";
  return 0;
}

}  // namespace kb::app
