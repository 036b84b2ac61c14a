// What the printing tests share: the receivable records they print (inserted as plain SQLite
// statements), the [printer] settings for a test's scope, and a fake spooler that records the
// arguments it was started with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/db_fixture.h"

namespace kbtest {

// The company (CNPJ 11.222.333/0001-81), the configuration row (cooperative 1), customers 1
// (Alfa Ltda, billing address in São Paulo), 2 (Beta ME, no billing address), 3 (a person with a
// CPF) and 4 (Gama Comércio), representative 5, species 1 (minimum 100, fee 3,50), bank 341.
void CadastroBase(TestDatabase& db);
// Boleto titles 11 (1.234,56), 12 (100,00: the species' minimum) and 13 (99,99, issued at
// 10:30), with the cooperative's invoice notes of 11 (two) and 12 (three of 60 characters).
void TitulosBoleto(TestDatabase& db);
// Duplicata titles 21 (discount, four notes, invoice left on the 6th), 22 (a person's, due on
// issue, abatement agreed on its order, sold at the point of sale to a rural property without
// a postal code) and 23 (plain), all "G".
void TitulosDurvalese(TestDatabase& db);
// Invoices 42 (seq 701) and 43 (seq 702) of customer 4 with titles 31 ("G", 1.234,50) and 32
// (no duplicata state, 3.042.854,94: its words are 100 characters); shipment 9.
void NotasMarquesina(TestDatabase& db);

// Sets [printer] keys for the scope and clears them afterwards.
class PrinterSettings {
 public:
  PrinterSettings(std::vector<std::pair<std::string, std::string>> values);
  ~PrinterSettings();

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// An executable script in `folder` that writes the number of its arguments and then each
// argument on a line of `record`, then exits with `status`.
std::string FakeSpooler(const std::filesystem::path& folder, const std::string& record,
                        int status = 0);
// The lines of a file (LF), without their ends.
std::vector<std::string> FileLines(const std::string& path);

}  // namespace kbtest
