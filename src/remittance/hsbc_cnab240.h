// The HSBC (399) CNAB 240 supplier-payment layout, run by GeraPagamentoEletronicoHSBC: the member
// of the CNAB 240 structure, and its record tables and item checks, open to the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/cnab240.h"

namespace kb::remittance {

// The HSBC member of the CNAB 240 structure: its records, its item amounts and its segments.
const cnab240::Bank& HsbcCnab240Bank();

// Every record table of the layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const record::Record*>> HsbcCnab240Records();

// The faults of one item of Q_Arquivo that the HSBC writer checks itself (the settled title and
// the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> HsbcItemFaults(record::Row& item);

}  // namespace kb::remittance
