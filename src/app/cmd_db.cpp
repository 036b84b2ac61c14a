// kemto-bank db init DIR [--demo] | db reset DIR [--demo]: creates (or re-creates) a database
// folder with the schema, and with --demo the demo company, accounts, suppliers and payments.
// `init` never touches a database file that is there already; `reset` takes only a folder that
// holds database files, deletes them (and nothing else), says which, and creates them again.
#include <filesystem>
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

// What was wrong with the words, then the usage.
int Usage(const std::string& motivo) {
  std::cerr << "kemto-bank db: " << motivo << "\n";
  return Usage();
}

}  // namespace

std::string FileNames(const std::vector<std::string>& paths) {
  std::string names;
  for (const std::string& p : paths)
    names += (names.empty() ? "" : ", ") + std::filesystem::path(p).filename().string();
  return names;
}

int CmdDb(const Args& args) {
  if (WantsHelp(args)) {
    Usage(std::cout);
    return 0;
  }
  if (args.empty()) return Usage("init or reset is required");
  if (const std::string duas = RepeatedOption(args); !duas.empty())
    return Usage(duas + " is given twice");
  const std::string& action = args[0];
  if (action != "init" && action != "reset") return Usage("unknown sub-command '" + action + "'");
  if (args.size() < 2) return Usage("db " + action + " needs a folder DIR");
  const std::string& dir = args[1];
  if (dir.empty()) return Usage("DIR may not be empty");
  const bool demo = args.size() > 2 && args[2] == "--demo";
  if (args.size() > (demo ? 3u : 2u)) return Usage(UntakenWord(args[demo ? 3 : 2], {}));
  const auto present = db::Connection::DatabaseFiles(dir);
  if (action == "init") {
    if (!present.empty()) {
      std::cerr << "kemto-bank: " << dir << " already holds database files (" << FileNames(present)
                << "): 'db init' changes nothing there ('kemto-bank db reset " << dir
                << "' deletes them and creates the database again)\n";
      return 1;
    }
  } else if (action == "reset") {
    // Only a folder that holds a database (whole or not) is reset: a mistyped name makes no
    // new folder.
    if (present.empty()) {
      std::cerr << "kemto-bank: " << dir << " holds no database: 'db reset' resets only a folder "
                << "that holds one, and changes nothing here ('kemto-bank db init " << dir
                << "' creates one)\n";
      return 1;
    }
    const auto removed = db::Connection::RemoveFolder(dir);
    std::cout << "deleted from " << dir << ": " << FileNames(removed) << "\n";
  }
  // A failure leaves nothing made: no file and no folder of its own (main says why, exit 1).
  db::Connection::CreateFolder(dir, demo);
  std::cout << "database " << (action == "init" ? "created" : "reset") << " in " << dir
            << (demo ? " with the demo data" : "") << "\n";
  return 0;
}

}  // namespace kb::app
