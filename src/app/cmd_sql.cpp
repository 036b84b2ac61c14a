// kemto-bank sql DIR "SELECT ...": runs one query of the system's dialect on a database folder
// and prints its rows as CSV (a header line, then one line a row). Only queries run: the folder
// is opened read-only, so no statement of any form writes; the text is the one statement, with
// nothing added to it. Like every command that opens a database, it first finishes what a
// stopped remittance run committed.
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/commands.h"
#include "frame/remessa_pendente.h"
#include "platform/csv.h"
#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/db/dialect.h"
#include "platform/text.h"

namespace kb::app {

namespace {

// A value in a neutral form: numbers with a decimal point (all their digits), dates as ISO text.
std::string CsvValue(const Variant& v) {
  std::string s;
  switch (v.type()) {
    case Variant::Type::Null:
      return "";
    case Variant::Type::Double: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", v.AsFloat());
      s = buf;
      break;
    }
    case Variant::Type::DateTime:
      s = DateTimeToIso(v.AsDateTime());
      break;
    case Variant::Type::Blob:
      s = "<" + std::to_string(v.AsString().size()) + " bytes>";
      break;
    case Variant::Type::Decimal:
      s = ReplaceAll(v.AsString(), ",", ".");  // past 15 digits: every digit, in the same form
      break;
    default:
      s = v.AsString();
  }
  return CsvField(s);
}

bool IsQuery(const std::string& sql) {
  auto tokens = db::dialect::Tokenize(sql);
  if (tokens.empty()) return false;
  std::string first = UpperCaseAscii(tokens[0].text);
  return first == "SELECT" || first == "WITH" || first == "(";
}

}  // namespace

std::string FolderProblem(const std::string& dir) {
  const std::string missing = db::Connection::MissingFile(dir);
  if (missing.empty()) return {};
  const auto present = db::Connection::DatabaseFiles(dir);
  if (present.empty()) return dir + " holds no database (see 'kemto-bank db init')";
  return dir + " holds no complete database: " + missing + " is missing beside " + FileNames(present) +
         " (put it back from a copy; 'kemto-bank db init' changes nothing there, and 'kemto-bank db "
         "reset' would delete those files)";
}

const char* const kQueriesOnly = "kemto-bank: 'sql' runs queries only (SELECT ...)\n";

int CmdSql(const Args& args) {
  const char* const kUso = "usage: kemto-bank sql DIR \"SELECT ...\"\n";
  if (WantsHelp(args)) {
    std::cout << kUso;
    return 0;
  }
  if (args.size() != 2) {
    std::cerr << "kemto-bank sql: "
              << (args.size() > 2 ? "the query is given as one word: put it in quotes"
                                  : "DIR and a query are required")
              << "\n"
              << kUso;
    return 2;
  }
  const std::string& dir = args[0];
  if (const std::string problem = FolderProblem(dir); !problem.empty()) {
    std::cerr << "kemto-bank: " << problem << "\n";
    return 1;
  }
  if (!IsQuery(args[1])) {
    std::cerr << kQueriesOnly;
    return 2;
  }
  // What a remittance run that was stopped after its commit left is finished first, on a
  // connection that may write (which also rolls back the journal of a run that did not end);
  // a user who may not write the folder reads on without it.
  try {
    auto writer = db::Connection::OpenFolder(dir);
    db::Database d;
    d.AttachHandle(writer.get());
    for (const frame::PendingNote& note : frame::FinishPendingRemittances(d))
      std::cerr << "kemto-bank: " << note.text << "\n";
  } catch (const EDatabaseError&) {
  }
  std::unique_ptr<db::Connection> connection;
  try {
    connection = db::Connection::OpenFolder(dir, db::Connection::Access::ReadOnly);
  } catch (const db::EJournalToRollBack& e) {
    std::cerr << "kemto-bank: " << e.what() << "\nkemto-bank: run this command again as a user who "
              << "may write " << dir << " (it rolls the journal back), then as you like\n";
    return 1;
  }
  db::Database database;
  database.AttachHandle(connection.get());
  db::Query q(&database);
  q.SQL.SetText(args[1]);
  try {
    q.Open();
  } catch (const db::EReadOnlyWrite& e) {
    // A write spelled as a query (behind WITH, a sequence's NEXTVAL) is refused as a plain one:
    // the database is open read-only. What names the write is said after.
    std::cerr << kQueriesOnly;
    const std::string what = e.what();
    if (what.rfind("ORA-16000", 0) != 0) std::cerr << "kemto-bank: " << what << "\n";
    return 2;
  }
  std::string line;
  for (int i = 0; i < q.FieldCount(); ++i) line += (i ? "," : "") + CsvField(q.Fields(i).FieldName());
  std::cout << line << "\n";
  for (; !q.Eof(); q.Next()) {
    line.clear();
    for (int i = 0; i < q.FieldCount(); ++i) line += (i ? "," : "") + CsvValue(q.Fields(i).Value());
    std::cout << line << "\n";
  }
  return 0;
}

}  // namespace kb::app
