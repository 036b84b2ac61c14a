// Stand-in for the Itaú CNAB 240 writer until itau_cnab240.cpp exists; delete this file when
// adding it (both define MakeItauCnab240Writer).
#include "platform/errors.h"
#include "remittance/itau_cnab240.h"

namespace kb::remittance {

std::unique_ptr<BankWriter> MakeItauCnab240Writer() {
  throw ENotAvailable("GeraPagamentoEletronicoItau: the Itaú CNAB 240 remittance file is not yet available");
}

}  // namespace kb::remittance
