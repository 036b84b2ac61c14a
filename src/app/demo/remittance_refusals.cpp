// Demo step: what keeps a payment from being paid twice or in another bank's layout, as the
// command line runs it (its output and exit code): a second run of the Itaú payment 1, sent in
// its own step, and the HSBC generator on payment 33 of the Santander account (sent again on
// purpose). Neither writes a file or changes the payment.
#include <iostream>
#include <ostream>

#include "app/commands.h"
#include "app/demo/steps.h"

namespace kb::app {

void DemoRemittanceRefusals(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "Payments the host and the generators refuse")) return;
  const std::string erp = ctx.dir + "/erp";
  const Args kRuns[] = {
      {"ex_gera_pagamento_eletronico_itau", erp, "--pagamento", "1", "--yes"},
      // Sent again on purpose, but not in another bank's layout.
      {"ex_gera_pagamento_eletronico_hsbc", erp, "--pagamento", "33", "--reenviar", "--yes"},
  };
  for (const Args& args : kRuns) {
    out << "$ kemto-bank run";
    for (const std::string& a : args) out << " " << a;
    out << "\n" << std::flush;
    const int rc = CmdRun(args);
    std::cout << std::flush;
    std::cerr << std::flush;
    out << "exit code " << rc << "\n";
  }
}

}  // namespace kb::app
