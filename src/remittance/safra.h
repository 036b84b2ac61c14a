// The Safra supplier-payment layout ("CNAB 400"), run by GeraPagamentoEletronicoSafra: its writer,
// record tables and item checks, open to the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/sequential_layout.h"

namespace kb::remittance {

const SequentialLayout& SafraLayout();

// Every record table of the layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const record::Record*>> SafraRecords();

// The faults of one item of Q_Arquivo that the Safra writer checks itself (the settled title and
// the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> SafraItemFaults(record::Row& item);

}  // namespace kb::remittance
