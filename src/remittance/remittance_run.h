// The run that every supplier-payment remittance generator shares: reload the items, check them
// and log every fault, stop with the log report when anything was logged, name and open the file,
// let the bank writer write its records, close the file, check it, and record the result on the
// payment. A bank writer only adds its item checks and its records; what sets one member's run
// apart from another's is a field of its row in the member table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "record/record.h"
#include "record/row.h"
#include "remittance/payment_fields.h"
#include "remittance/remittance.h"

namespace kb::db {
class Query;
}

namespace kb::remittance {

// What the run does when an exception leaves the writing of the records. The file is closed in
// every case, and the payment is never recorded as sent.
enum class WriteFailure {
  PassedOn,            // the exception goes on to the host; the file is not checked
  CheckedAndPassedOn,  // the written file is checked, then the exception goes on to the host
  CheckedAndShown,     // the written file is checked, the error is shown, then the silent abort
};

// How the run tells the user that the log cancelled it.
enum class CancelNotice {
  Dialog,      // information dialog "Envio do arquivo cancelado !"
  MessageBox,  // plain message box "Atenção: Envio do arquivo cancelado! Devido as ..."
};

// Where the payment's expected amount (the password dialog's valor_total) comes from.
enum class ExpectedAmount {
  ItemsTotal,  // valor_total of the first item
  Summed,      // summed by the member's records
};

// One row of the member table.
struct Member {
  const char* generator = "";  // "GeraPagamentoEletronicoItau"
  // The export that calls it ("ex_gera_pagamento_eletronico_itau").
  const char* export_name = "";
  // The bank whose file it writes (341); 0 for a member that writes the account's bank's, for
  // which that bank's register row must name the export (REMESSA_PAGAMENTO_ELETRONICO).
  int bank = 0;
  const char* tag = "";        // "/*PRG #7990*/", in every SQL text of the run
  // The log query's tag follows "Select" without a blank ("Select/*PRG #7990*/ * from ...").
  bool log_select_glued = false;
  // A run cancelled by the log sets ErroValidacao to 1.
  bool cancel_sets_erro_validacao = true;
  CancelNotice cancel_notice = CancelNotice::Dialog;
  // The settled-title check is followed by the supplier's CPF or CNPJ check when the
  // configuration asks for it.
  bool checks_cpf_cnpj = true;
  ExpectedAmount expected_amount = ExpectedAmount::ItemsTotal;
  // A payment without items still gets a file (its layout writes its own empty file).
  bool writes_file_without_items = false;
  // A payment without items (and no file of its own) ends after its file is named, the
  // directory checked and an existing file asked about; else right after the checks.
  bool names_file_without_items = true;
  // The configuration's validar_cnpj_cpf must hold a whole number: when it is empty or holds
  // none, the run stops before any check with a message that names it.
  bool requires_validar_cnpj_cpf = false;
  WriteFailure write_failure = WriteFailure::PassedOn;
  const char* extension = ".REM";
  // The end of the success message "Arquivo " + path + ...
  const char* sent_message_end = " gerado !";
};

class RemittanceRun;

// What a bank adds to the run.
class BankWriter {
 public:
  virtual ~BankWriter() = default;
  // The member's own faults of one item (the current row of Q_Arquivo), in the order they are
  // logged; the run logs them with the item's title and supplier.
  virtual std::vector<std::string> ItemFaults(record::Row& item) const = 0;
  // The same for a member whose checks also read the account's parameters (the current row of
  // Q_Parametro); the run calls this one. By default the item's faults alone.
  virtual std::vector<std::string> ItemFaults(record::Row& item, record::Row& parametro) const {
    (void)parametro;
    return ItemFaults(item);
  }
  // The faults of the payment as a whole, after every item was checked (the layout's limits):
  // logged with run.Log on the item they concern. By default none.
  virtual void CheckPayment(RemittanceRun& run) const { (void)run; }
  // Writes every record of the file to run.sink(), counting them in run.totals.
  virtual void WriteRecords(RemittanceRun& run) const = 0;
};

// The state of one run, handed to the bank writer.
class RemittanceRun {
 public:
  RemittanceRun(const Member& member, PaymentForm& form, PasswordDialog& senha);

  const Member& member() const { return member_; }
  PaymentForm& form() { return form_; }
  PasswordDialog& senha() { return senha_; }
  TextFileWriter& file() { return file_; }
  // The records: each written as one line of the file, with CR LF.
  record::LineSink& sink() { return sink_; }

  // Logs a fault of the current item of Q_Arquivo (GravaLogRemessa with its title and supplier).
  void Log(const std::string& message);
  // Reloads Q_Arquivo: SQL := sql_arquivo plus the condition lines (a batch condition on V),
  // SEQUENCIAL_PAGAMENTO and DATA_PAGAMENTO from Q_Pagamento, then the condition's own
  // parameters; opens it on its first row.
  void ReloadItems(const std::vector<std::string>& condition = {},
                   const std::function<void(db::Query&)>& bind = {});
  // The member's tag inside an SQL text ("/*PRG #7990*/").
  const char* tag() const { return member_.tag; }

  FileTotals totals;      // of the file being written; the file check reads them
  // The file's path. Its records go to a temporary file beside it (file() writes that one),
  // which takes this name only once it is complete, checked and the payment recorded as sent.
  std::string path;
  std::string bare_name;  // the name the payment stores

 private:
  const Member& member_;
  PaymentForm& form_;
  PasswordDialog& senha_;
  TextFileWriter file_;
  record::FileSink sink_{file_};
};

// The whole run of a generator (reload, checks, log report, name, file, records, validation and
// the closing updates). Throws EAbort after telling the user why it stops. A payment whose
// account is of a bank the member does not write for, or that another run sent after the host
// loaded it, stops the run before any file; so does a database that another run holds past the
// busy timeout. A run that stops after it began writing leaves no file under a name the bank
// receives; one stopped after its commit is finished by the next opening (remessa_pendente.h).
void RunGenerator(const Member& member, const BankWriter& writer, PaymentForm*& form,
                  PasswordDialog* senha);

}  // namespace kb::remittance
