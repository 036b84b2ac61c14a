// The Banco Real (356) CNAB 240 supplier-payment layout, run by GeraPagamentoEletronicoReal:
// Banco do Brasil's layout (brasil_cnab240.h) with Banco Real's differences, its item amounts in
// two parts and its item checks.
#pragma once

#include <string>
#include <vector>

#include "record/row.h"
#include "remittance/bradesco_cnab240.h"
#include "remittance/cnab240.h"

namespace kb::remittance::real {

// The layout and its member.
const bradesco::Layout& RealLayout();
const cnab240::Bank& RealCnab240Bank();

// The faults of one item, in the order they are logged (the settled title and the supplier's
// CPF or CNPJ are the run's checks).
std::vector<std::string> RealItemFaults(record::Row& item, record::Row& parametro);

namespace mensagem {
inline constexpr const char* kModalidade =
    "Modalidade/Lançamento de pagamento inválida ou não preenchida!";
}  // namespace mensagem

}  // namespace kb::remittance::real
