// The run that every supplier-payment remittance generator shares: reload the items, check them
// and log every fault, stop with the log report when anything was logged, name and open the file,
// let the bank writer write its records, close the file, check it, and record the result on the
// payment. A bank writer only adds its item checks and its records.
#pragma once

#include <string>

#include "platform/stringlist.h"
#include "platform/textfile.h"
#include "remittance/remittance.h"

namespace kb::remittance {

// How the member handles the writing step and its failures.
enum class Design {
  Older,    // Bradesco Pag-For (both), Safra, HSBC
  Newer,    // Citibank, Unibanco
  Guarded,  // the CNAB 240 members but HSBC
};

enum class ExpectedAmount {
  ItemsTotal,  // valor_total of the first item
  Summed,      // summed by the member's records
  Zero,        // left at 0
};

// One row of the member table.
struct Member {
  const char* generator;   // "GeraPagamentoEletronicoItau"
  int bank_code;           // 341
  const char* layout;      // "CNAB 240"
  const char* tag;         // "/*PRG #7990*/"
  Design design;
  bool empties_log_first;
  bool checks_cpf_cnpj;
  ExpectedAmount expected_amount;
  const char* extension;   // ".REM"
};

class RemessaRun;

// What a bank adds to the run.
class BankWriter {
 public:
  virtual ~BankWriter() = default;
  // The member's own checks of the current item of Q_Arquivo; each fault goes to run.Log().
  virtual void CheckItem(RemessaRun& run) = 0;
  // Writes every record of the file (for CNAB 240: the batch loop) through run.file().
  virtual void WriteRecords(RemessaRun& run) = 0;
};

// The state of one run, handed to the bank writer.
class RemessaRun {
 public:
  RemessaRun(const Member& member, PaymentForm& form, PasswordDialog& senha);

  const Member& member() const { return member_; }
  PaymentForm& form() { return form_; }
  PasswordDialog& senha() { return senha_; }
  TextFileWriter& file() { return file_; }

  // Logs a fault of the current item of Q_Arquivo (GravaLogRemessa with its title and supplier).
  void Log(const std::string& message);
  // Reloads Q_Arquivo: SQL := sql_arquivo plus the condition lines (a batch condition on V),
  // SEQUENCIAL_PAGAMENTO and DATA_PAGAMENTO from Q_Pagamento; opens it on its first row.
  void ReloadItems(const StringList& condition = {});
  // A record: written as one line with CR LF.
  void WriteRecord(const std::string& line) { file_.WriteLn(line); }
  // The member's tag inside an SQL text ("/*PRG #7990*/").
  const char* tag() const { return member_.tag; }

  double record_sequence = 1;  // the member's own record numbering (1 = file header)
  std::string path;            // the file being written
  std::string bare_name;       // the name the payment stores

 private:
  const Member& member_;
  PaymentForm& form_;
  PasswordDialog& senha_;
  TextFileWriter file_;
};

// The whole run of a generator (reload, checks, log report, name, file, records, validation and
// the closing updates). Throws EAbort after telling the user why it stops.
void RunGenerator(const Member& member, BankWriter& writer, PaymentForm*& form,
                  PasswordDialog* senha);

}  // namespace kb::remittance
