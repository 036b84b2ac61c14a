// Demo step: Unibanco's return file that answers the demo payment 15
// (data/demo/unibanco_retorno.ret: items paid, a DOC rejected, a credit order not yet processed,
// the taxes, both boletos; the transfer answers no payment item), read by the export
// ex_processar_retorno_unibanco; the rows are shown, summed up and written as CSV under DIR.
#include "app/demo_steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoReturnsHsbcUnibanco(DemoContext& ctx) {
  DemoReadReturn(ctx, "Unibanco return", &ex_processar_retorno_unibanco, "unibanco_retorno.ret",
                 "retorno_unibanco.csv");
}

}  // namespace kb::app
