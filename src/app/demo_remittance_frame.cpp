// Demo step: the remittance run refuses payment 2, whose items fail the checks (a settled title, a
// supplier with an invalid CNPJ, one with an invalid CPF): the log report as a PDF, then the
// cancel message; no file is written and the payment stays as it was.
#include <filesystem>
#include <ostream>
#include <sstream>

#include "app/demo_steps.h"
#include "frame/data_module.h"
#include "host/payment_form.h"
#include "platform/errors.h"
#include "platform/ui/console_ui.h"
#include "remittance/remittance.h"

namespace kb::app {

namespace {

std::string One(db::Database& database, const std::string& sql) {
  db::Query q(&database);
  q.SQL.SetText(sql);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
}

}  // namespace

void DemoRemittanceFrame(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  out << "\n== Remittance checks ==\n"
      << "payment 2 (Itaú account 2): a settled title, an invalid CNPJ, an invalid CPF\n";

  // The library as the host has it after DBSync.
  frame::TDataModule_Library data_module;
  frame::TDataModule_Library* previous = frame::DataModule_Library;
  frame::DataModule_Library = &data_module;
  data_module.Sync(ctx.connection.get());
  db::Database& database = frame::Data_Base();

  const std::string dir = ctx.dir + "/remessa";
  std::filesystem::create_directories(dir);
  {
    db::Query q(&database);
    q.SQL.Add("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir");
    q.SQL.Add(" WHERE SEQUENCIAL_CONTA_CORRENTE = 2");
    q.ParamByName("dir").SetAsString(dir);
    q.ExecSQL();
  }

  std::istringstream no_input;
  ui::ConsoleOptions options;
  options.answer = ui::ConsoleOptions::Answer::Yes;
  options.output_dir = ctx.dir;
  ui::ConsoleUi console(no_input, out, options);
  ui::ScopedUi scope(console);

  host::TF_Enviar_Pagamento_Banco form(&database);
  host::TF_Enviar_Pagamento_Banco_Senha senha;
  form.LoadPayment(2);
  remittance::PaymentForm* form_ptr = &form;
  try {
    remittance::GeraPagamentoEletronicoItau(form_ptr, &senha);
    out << "  (the run was not cancelled)\n";
  } catch (const EAbort&) {
    out << "  run cancelled: no remittance file, payment 2 still in state \""
        << One(database, "SELECT SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 2")
        << "\"\n";
  } catch (const ENotAvailable& e) {
    out << "  " << e.what() << "\n";
  }
  for (const std::string& pdf : console.WrittenReports()) out << "  log report: " << pdf << "\n";

  frame::DataModule_Library = previous;
}

}  // namespace kb::app
