// The demo's steps, in the order `kemto-bank demo` runs them. Each step lives in its own
// source (demo_<room>.cpp) and prints what it did.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/db/db.h"
#include "platform/ui/console_ui.h"

namespace kb::frame {
class Library;
}
namespace kb::host {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
class TF_Processar_Retorno;
}

namespace kb::app {

struct DemoContext {
  std::string dir;           // the demo folder; the database lives in dir + "/erp"
  std::ostream* out;         // where the steps report
  std::unique_ptr<kb::db::Connection> connection;  // opened by DemoDatabase
  std::string pix_brcode_boleto;  // the Itaú title's due-date charge (DemoPixCharges)
  ~DemoContext();
};

// The console a step's dialogs go to while it lives: every question answered yes, previewed
// reports written as PDF files under ctx.dir.
class DemoConsole {
 public:
  explicit DemoConsole(DemoContext& ctx);
  ui::ConsoleUi& console() { return console_; }

 private:
  std::istringstream no_input_;
  ui::ConsoleUi console_;
  ui::ScopedUi scope_;
};

// The opening an operation step shares: prints its heading and says whether the demo database
// is there (when it is not, says so: the step is skipped).
bool DemoStepStarts(DemoContext& ctx, const std::string& heading);

// The library as the host has it for one operation: the demo's ConsoleUi, the library loaded, and
// DBSync called with the demo database; the library is unloaded when it goes.
class DemoSession {
 public:
  explicit DemoSession(DemoContext& ctx);
  ~DemoSession();
  ui::ConsoleUi& console() { return console_.console(); }

 private:
  DemoConsole console_;
  std::unique_ptr<frame::Library> library_;
};

// Runs the work of an operation step: an error is printed in its place (the silent abort as a
// run that stopped after telling why); then LibExit, as the host ends its call.
void DemoOperation(std::ostream& out, const std::function<void()>& work);

// Points the remittance directory of the account's payment parameters at DIR/remessa (created)
// and returns it. Needs the library loaded and synchronised.
std::string DemoRemittanceDirectory(DemoContext& ctx, int sequencial_conta_corrente);

// Writes the payment's remittance file through the generator's export into `dir` (its
// account's remittance directory) and prints the payment's state, the file and its first two
// records; a refusal or an error is printed, never thrown. `extension` is the file's (".TXT" for
// Santander).
using Generator = void (*)(host::TF_Enviar_Pagamento_Banco** form,
                           host::TF_Enviar_Pagamento_Banco_Senha* senha);
void DemoWriteRemittance(DemoContext& ctx, const std::string& dir, int sequencial_pagamento,
                         Generator generator, const char* extension = ".REM");

// Reads the demo return file data/demo/FILE through the reader's export on the host's return
// form (one host call), prints its rows and summary and writes them to DIR/CSV_NAME; an error is
// printed. The step has printed its heading (DemoStepStarts).
using ReturnExport = void (*)(host::TF_Processar_Retorno** form);
void DemoReadReturn(DemoContext& ctx, const std::string& file, ReturnExport reader,
                    const std::string& csv_name);

void DemoRuntime(DemoContext& ctx);             // text helpers, validators, amounts in words
void DemoDatabase(DemoContext& ctx);            // a fresh demo database in dir/erp
void DemoFrame(DemoContext& ctx);               // the library's start-up, DBSync, a report
void DemoRemittanceFrame(DemoContext& ctx);     // a payment whose items fail the checks
void DemoItauRemittance(DemoContext& ctx);      // the Itaú CNAB 240 remittance file
void DemoBradescoRemittance(DemoContext& ctx);  // Bradesco and generic CNAB 240 files
void DemoBrasilRealRemittance(DemoContext& ctx);  // Banco do Brasil and Banco Real files
void DemoPagForSafraCitibank(DemoContext& ctx);   // the Pag-For, Safra and Citibank files
void DemoUnibancoRemittance(DemoContext& ctx);    // the Unibanco file of payment 15
void DemoSantanderRemittance(DemoContext& ctx);   // the Santander CNAB 240 file
void DemoHsbcRemittance(DemoContext& ctx);        // the HSBC CNAB 240 file
void DemoReturns(DemoContext& ctx);             // reading the return files
void DemoReturnsPagForSafra(DemoContext& ctx);  // the Pag-For and Safra return files
void DemoReturnsHsbcUnibanco(DemoContext& ctx);  // the HSBC and Unibanco return files
void DemoSharedDatabase(DemoContext& ctx);      // another run holding the database; read-only
void DemoRemittanceRefusals(DemoContext& ctx);  // a sent payment again, another bank's generator
void DemoInstrucoes(DemoContext& ctx);          // collection instructions on demo titles
void DemoPix(DemoContext& ctx);                 // the Itaú PIX PSP on the loopback bank
void DemoPixCharges(DemoContext& ctx);          // the PIX charges of the demo's Itaú title
void DemoBoleto(DemoContext& ctx);              // boletos of a few banks: codes and bar images
void DemoBoletoForms(DemoContext& ctx);         // the boleto forms as PDF files and pictures
void DemoPrinting(DemoContext& ctx);            // boletos and duplicatas on the matrix printer
void DemoCheque(DemoContext& ctx);              // the cheque form: fronts, backs, copies, list, receipts
void DemoCobranca(DemoContext& ctx);            // collection remittances and returns, reports

}  // namespace kb::app
