// Demo step: the Bradesco Pag-For and Safra return files that answer the demo payments 141 and
// 143 (data/demo/pagfor_retorno.ret: a payment confirmation with tracked titles, a transfer and a
// refused DOC; data/demo/safra_retorno.ret: a payment, a refused cheque and a boleto), read by the
// exports ex_processar_retorno_bradesco and ex_processar_retorno_safra on the host's return form;
// the rows are shown, summed up and written as CSV under DIR.
#include "app/demo/steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoReturnsPagForSafra(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "Bradesco Pag-For and Safra returns")) return;
  DemoReadReturn(ctx, "pagfor_retorno.ret", &ex_processar_retorno_bradesco,
                 "retorno_pagfor.csv");
  DemoReadReturn(ctx, "safra_retorno.ret", &ex_processar_retorno_safra, "retorno_safra.csv");
}

}  // namespace kb::app
