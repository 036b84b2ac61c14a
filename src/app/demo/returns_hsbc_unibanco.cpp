// Demo step: the return files of HSBC and Unibanco, read by their exports on the host's return
// form; the rows are shown, summed up and written as CSV under DIR.
// - data/demo/hsbc_retorno.ret: HSBC's payment confirmation of the demo payment 39 (the credits
//   paid on their scheduled dates, the payment of modality 07 rejected, the GPS and the boleto
//   paid);
// - data/demo/unibanco_retorno.ret: Unibanco's answer to the demo payment 15 (items paid, a DOC
//   rejected, a credit order not yet processed, the taxes, both boletos; the transfer answers no
//   payment item).
#include "app/demo/steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoReturnsHsbcUnibanco(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "HSBC CNAB 240 and Unibanco returns")) return;
  DemoReadReturn(ctx, "hsbc_retorno.ret", &ex_processar_retorno_hsbc, "retorno_hsbc.csv");
  DemoReadReturn(ctx, "unibanco_retorno.ret", &ex_processar_retorno_unibanco,
                 "retorno_unibanco.csv");
}

}  // namespace kb::app
