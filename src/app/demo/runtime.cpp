// Demo step: the text helpers, the CPF and CNPJ checks and an amount in words, as the bank
// files and cheques use them.
#include <ostream>

#include "app/demo/steps.h"
#include "common/check_cpf_cgc.h"
#include "common/extenso.h"
#include "common/rotinas.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::app {

void DemoRuntime(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  out << "== text helpers, validators, amounts in words\n";

  const std::string name = "Construções São João d'Ávila Ltda";
  const std::string field = CutPadRight(AnsiUpperCase(common::TiraAcentos(name)), 30);
  out << "  supplier name     : " << name << "\n"
      << "  as a bank field   : [" << field << "] (30 characters)\n";

  const double amount = 1234567.89;
  out << "  amount            : " << FormatFloat("#,##0.00", amount) << "\n"
      << "  as a bank field   : " << FormatFloat("000000000000000", amount * 100) << "\n"
      << "  payment date      : " << FormatDateTime("DDMMYYYY", EncodeDate(2025, 3, 14)) << "\n";

  for (const char* cnpj : {"11.222.333/0001-81", "11.222.333/0001-80"}) {
    out << "  CNPJ " << cnpj << " : " << (common::ValidaCGC(cnpj) ? "valid" : "invalid")
        << " -> " << common::CNPJNumerico(cnpj) << "\n";
  }
  for (const char* cpf : {"529.982.247-25", "529.982.247-24"}) {
    out << "  CPF  " << cpf << "     : " << (common::ValidaCPF(cpf) ? "valid" : "invalid") << "\n";
  }

  common::TExtenso extenso;
  extenso.SetValue(amount);
  out << "  in words          : " << extenso.Text() << "\n";
}

}  // namespace kb::app
