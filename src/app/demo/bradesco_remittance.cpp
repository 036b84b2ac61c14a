// Demo step: the Bradesco CNAB 240 remittance file of payment 16 (PIX transfers, boletos, bills
// and taxes), written by ex_gera_pagamento_eletronico_bradescocnab240, and the generic CNAB 240
// file of payment 17 at Sicredi (bank 748), written by ex_gera_pagamento_eletronico_cnab240 from
// the bank register, both into DIR/remessa.
#include "app/demo/steps.h"
#include "exports/exports.h"

namespace kb::app {

void DemoBradescoRemittance(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "Bradesco CNAB 240 and generic CNAB 240 remittances")) return;
  DemoSession session(ctx);
  std::ostream& out = *ctx.out;
  const std::string dir = DemoRemittanceDirectory(ctx, 16);
  DemoRemittanceDirectory(ctx, 17);
  out << "payment 16 at Bradesco: 19 items in 16 batches (credits, PIX by key and QR code, "
         "boletos, bills with FGTS, DARF, GPS, DARF Simples, DARJ, GARE); remittance directory "
      << dir << "\n";
  DemoWriteRemittance(ctx, dir, 16, ex_gera_pagamento_eletronico_bradescocnab240);
  out << "payment 17 at Sicredi (748), by the generic writer: bank code, name and layout "
         "versions from the bank register\n";
  DemoWriteRemittance(ctx, dir, 17, ex_gera_pagamento_eletronico_cnab240);
  LibExit();
}

}  // namespace kb::app
