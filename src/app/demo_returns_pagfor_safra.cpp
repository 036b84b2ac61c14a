// Demo step: the Bradesco Pag-For and Safra return files that answer the demo payments 141 and
// 143 (data/demo/pagfor_retorno.ret: a payment confirmation with tracked titles, a transfer and a
// refused DOC; data/demo/safra_retorno.ret: a payment, a refused cheque and a boleto), read by the
// exports ex_processar_retorno_bradesco and ex_processar_retorno_safra on the host's return form;
// the rows are shown, summed up and written as CSV under DIR.
#include <iomanip>

#include "app/commands.h"
#include "app/demo_steps.h"
#include "exports/exports.h"
#include "frame/data_module.h"
#include "host/return_form.h"
#include "platform/text.h"

namespace kb::app {

namespace {

using Reader = void (*)(host::TF_Processar_Retorno** form);

void ReadDemoReturn(DemoContext& ctx, const char* file, Reader reader, const char* csv_name) {
  std::ostream& out = *ctx.out;
  DemoSession session(ctx);  // one host call: the library is let go at its end
  const std::string path = db::Connection::DataDir() + "/demo/" + file;
  out << "return file " << path << "\n";
  DemoOperation(out, [&] {
    host::TF_Processar_Retorno form(&frame::Data_Base());
    host::TF_Processar_Retorno* ref = &form;
    form.Edit2->SetText(path);
    reader(&ref);

    db::Query& q = *form.Q_Retorno;
    out << "  ID  item   TIPO  SITUACAO   IR1  IR2  VALOR_PAGAMENTO  DATA_PAGAMENTO  CAMPO_TOTAL\n";
    for (q.First(); !q.Eof(); q.Next()) {
      auto f = [&q](const char* name) { return q.FieldByName(name).AsString(); };
      out << "  " << std::setw(2) << f("ID") << "  " << PadRight(f("NUMERO_PAGAMENTO"), 5) << "  "
          << PadRight(f("TIPO"), 4) << "  " << PadRight(f("SITUACAO"), 9) << "  "
          << PadRight(f("IR1"), 3) << "  " << PadRight(f("IR2"), 3) << "  "
          << PadLeft(f("VALOR_PAGAMENTO"), 15) << "  " << PadRight(f("DATA_PAGAMENTO"), 14)
          << "  " << f("CAMPO_TOTAL") << "\n";
    }
    PrintReturnSummary(form, out);
    const std::string csv = ctx.dir + "/" + csv_name;
    WriteCsv(q, csv);
    out << "result rows written to " << csv << "\n";
  });
}

}  // namespace

void DemoReturnsPagForSafra(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "Bradesco Pag-For and Safra returns")) return;
  ReadDemoReturn(ctx, "pagfor_retorno.ret", &ex_processar_retorno_bradesco,
                 "retorno_pagfor.csv");
  ReadDemoReturn(ctx, "safra_retorno.ret", &ex_processar_retorno_safra, "retorno_safra.csv");
}

}  // namespace kb::app
