// Demo step: the remittance run refuses payment 2, whose items fail the checks (a settled title, a
// supplier with an invalid CNPJ, one with an invalid CPF): the log report as a PDF, then the
// cancel message; no file is written and the payment stays as it was.
#include <filesystem>
#include <ostream>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "frame/data_module.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "host/payment_form.h"
#include "platform/errors.h"

namespace kb::app {

namespace {

std::string One(const std::string& sql) {
  db::Query q(&frame::Data_Base());
  q.SQL.SetText(sql);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
}

}  // namespace

void DemoRemittanceFrame(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "Remittance checks")) return;
  DemoSession session(ctx);

  const std::string dir = DemoRemittanceDirectory(ctx, 2);
  out << "payment 2 (Itaú account 2): a settled title, a supplier with an invalid CNPJ, one with "
         "an invalid CPF\n";
  try {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(2);
    host::TF_Enviar_Pagamento_Banco* ref = &form;
    ex_gera_pagamento_eletronico_itau(&ref, &senha);
    out << "the run was not cancelled\n";
  } catch (const EAbort&) {
    out << "run cancelled: no remittance file; payment 2 is still in state \""
        << One("SELECT SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 2")
        << "\"; the log holds "
        << One("SELECT COUNT(*) FROM KEMTO_FIN.LOG_REMESSA_PAGFOR") << " rows\n";
  } catch (const std::exception& e) {
    out << "error: " << e.what() << "\n";
  }
  for (const std::string& pdf : session.console().WrittenReports()) {
    out << "log report: " << pdf << "\n";
    PrintValidationLog(frame::Data_Base(), pdf, out);
  }
  LibExit();
}

}  // namespace kb::app
