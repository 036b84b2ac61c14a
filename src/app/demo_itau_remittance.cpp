// Demo step: the Itaú CNAB 240 remittance file of payment 1, written by the export
// ex_gera_pagamento_eletronico_itau on the demo database into DIR/remessa.
#include <filesystem>

#include "app/demo_steps.h"
#include "frame/data_module.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "host/payment_form.h"
#include "platform/errors.h"
#include "platform/textfile.h"

namespace kb::app {

void DemoItauRemittance(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "Itaú CNAB 240 remittance")) return;
  DemoSession session(ctx);
  const std::string dir = DemoRemittanceDirectory(ctx, 1);
  out << "payment 1: 15 items, one of each modality the Itaú file carries; remittance directory "
      << dir << "\n";
  session.Run([&] {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(1);
    host::TF_Enviar_Pagamento_Banco* ref = &form;
    ex_gera_pagamento_eletronico_itau(&ref, &senha);
    db::Query q(&frame::Data_Base());
    q.SQL.Add("SELECT NOME_ARQUIVO, SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
    q.SQL.Add(" WHERE SEQUENCIAL_PAGAMENTO = 1");
    q.Open();
    const std::string name = q.FieldByName("NOME_ARQUIVO").AsString();
    const std::string path = dir + "/" + name + ".REM";
    out << "payment 1 is now " << q.FieldByName("SITUACAO").AsString() << " (sent), file "
        << path << "\n";
    if (FileExists(path)) {
      const auto lines = ReadAllLines(path);
      out << "  " << lines.size() << " records of 240 characters; the first two:\n";
      for (size_t i = 0; i < lines.size() && i < 2; ++i) out << "  " << lines[i] << "\n";
    }
  });
}

}  // namespace kb::app
