// Demo step: the Unibanco supplier-payment file (CNAB 320) of payment 15, written by its export on
// the demo database into DIR/remessa: one item of every modality of the layout, the control
// number of each detail and the trailer's count and sum.
#include "app/demo/steps.h"
#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/library.h"
#include "host/payment_form.h"
#include "platform/errors.h"
#include "platform/textfile.h"

namespace kb::app {

void DemoUnibancoRemittance(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "Unibanco remittance (CNAB 320)")) return;
  DemoSession session(ctx);
  const std::string dir = DemoRemittanceDirectory(ctx, 15);
  out << "payment 15: 11 items, modalities 01 (one- and two-character check digit, a late title), "
         "02, 03 (at Unibanco and, a transfer, at Itaú), 04, 05, 06, 07, 30 and 31\n";
  try {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(15);
    host::TF_Enviar_Pagamento_Banco* ref = &form;
    ex_gera_pagamento_eletronico_unibanco(&ref, &senha);
    db::Query q(&frame::Data_Base());
    q.SQL.Add("SELECT NOME_ARQUIVO, SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
    q.SQL.Add(" WHERE SEQUENCIAL_PAGAMENTO = 15");
    q.Open();
    const std::string path = dir + "/" + q.FieldByName("NOME_ARQUIVO").AsString() + ".REM";
    out << "  payment 15 is now " << q.FieldByName("SITUACAO").AsString() << " (sent), file "
        << path << "\n";
    if (FileExists(path)) {
      const auto lines = ReadAllLines(path);
      for (size_t i = 1; i + 1 < lines.size(); ++i)
        out << "  detail " << lines[i].substr(314, 6) << " type " << lines[i].substr(0, 1)
            << (lines[i][0] == '2' ? ", amount " + lines[i].substr(54, 13) + ", control number " +
                                         lines[i].substr(262, 18)
                                   : std::string(", document value ") + lines[i].substr(141, 13))
            << "\n";
      if (!lines.empty())
        out << "  trailer: " << lines.back().substr(1, 6) << " payments, total "
            << lines.back().substr(7, 13) << "\n";
    }
  } catch (const EAbort&) {
    out << "  the run stopped after telling why\n";
  } catch (const std::exception& e) {
    out << "  error: " << e.what() << "\n";
  }
  LibExit();
}

}  // namespace kb::app
