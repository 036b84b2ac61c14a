// Demo step: the Banco do Brasil CNAB 240 remittance file of payment 18 (credits with each
// clearing code, an order of payment, boletos, bills with FGTS and each tax form), written by
// ex_gera_pagamento_eletronico_brasil, and the Banco Real file of payment 19 (a boleto without
// J-52, credits, tax forms and vehicle taxes), written by ex_gera_pagamento_eletronico_real, both
// into DIR/remessa.
#include "app/demo/steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoBrasilRealRemittance(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "Banco do Brasil and Banco Real CNAB 240 remittances")) return;
  DemoSession session(ctx);
  std::ostream& out = *ctx.out;
  const std::string dir = DemoRemittanceDirectory(ctx, 18);
  DemoRemittanceDirectory(ctx, 19);
  out << "payment 18 at Banco do Brasil: 14 items in 10 batches (credits to Banco do Brasil and "
         "other banks, DOCs, an order of payment, boletos, bills with FGTS, DARF, GPS, DARF "
         "Simples, DARJ, GARE); remittance directory "
      << dir << "\n";
  DemoWriteRemittance(ctx, dir, 18, ex_gera_pagamento_eletronico_brasil);
  out << "payment 19 at Banco Real: 11 items in 11 batches (credits, a boleto paid as 100.00 of "
         "108.00, DARF, GPS, DARF Simples, GARE, a DARJ as a credit, IPVA, licensing, DPVAT)\n";
  DemoWriteRemittance(ctx, dir, 19, ex_gera_pagamento_eletronico_real);
  LibExit();
}

}  // namespace kb::app
