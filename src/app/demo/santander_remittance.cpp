// Demo step: the Santander CNAB 240 remittance file of payment 33 (credits, a payment by segment
// I, a boleto, a bill and every tax form), written by ex_gera_pagamento_eletronico_santander into
// DIR/remessa as PGddmmNN.TXT.
#include "app/demo/steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoSantanderRemittance(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "Santander CNAB 240 remittance")) return;
  DemoSession session(ctx);
  std::ostream& out = *ctx.out;
  const std::string dir = DemoRemittanceDirectory(ctx, 33);
  out << "payment 33 at Santander: 12 items in 11 batches (credits, a payment by segment I, a "
         "boleto, a bill by its bar code, DARF, GPS, DARF Simples, GARE, IPVA, licensing, "
         "DPVAT); remittance directory "
      << dir << "\n";
  DemoWriteRemittance(ctx, dir, 33, ex_gera_pagamento_eletronico_santander, ".TXT");
  LibExit();
}

}  // namespace kb::app
