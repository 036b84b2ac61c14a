// Demo step: the Itaú CNAB 240 remittance file of payment 1, written by the export
// ex_gera_pagamento_eletronico_itau on the demo database into DIR/remessa.
#include "app/demo/steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoItauRemittance(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "Itaú CNAB 240 remittance")) return;
  DemoSession session(ctx);
  const std::string dir = DemoRemittanceDirectory(ctx, 1);
  *ctx.out << "payment 1: 15 items, one of each modality the Itaú file carries; remittance "
              "directory "
           << dir << "\n";
  DemoWriteRemittance(ctx, dir, 1, ex_gera_pagamento_eletronico_itau);
  LibExit();
}

}  // namespace kb::app
