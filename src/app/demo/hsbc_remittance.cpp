// Demo step: the HSBC CNAB 240 remittance file of payment 39 (two credits, a payment of modality
// 07, a boleto with a rebate and late charges, a GPS with its segment D), written by
// ex_gera_pagamento_eletronico_hsbc into DIR/remessa as PGddmmNN.REM.
#include "app/demo/steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoHsbcRemittance(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "HSBC CNAB 240 remittance")) return;
  DemoSession session(ctx);
  std::ostream& out = *ctx.out;
  const std::string dir = DemoRemittanceDirectory(ctx, 39);
  out << "payment 39 at HSBC: 5 items in 4 batches (two credits with segments A and B, a "
         "payment of modality 07, a boleto by segment J, a GPS with segments A, B and D); "
         "remittance directory "
      << dir << "\n";
  DemoWriteRemittance(ctx, dir, 39, ex_gera_pagamento_eletronico_hsbc);
  LibExit();
}

}  // namespace kb::app
