// The Itaú (341) CNAB 240 supplier-payment writer, run by GeraPagamentoEletronicoItau.
#pragma once

#include <memory>

#include "remittance/remessa_frame.h"

namespace kb::remittance {

std::unique_ptr<BankWriter> MakeItauCnab240Writer();

}  // namespace kb::remittance
