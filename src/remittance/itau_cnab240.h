// The Itaú (341) CNAB 240 supplier-payment layout, run by GeraPagamentoEletronicoItau: the member
// of the CNAB 240 structure, and its record tables and item checks, open to the tests and the
// benchmark.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/cnab240.h"

namespace kb::remittance {

// The Itaú member of the CNAB 240 structure: its records, its item amounts and its segments.
const cnab240::Bank& ItauCnab240Bank();

// Every record table of the layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const record::Record*>> ItauCnab240Records();

// The faults of one item of Q_Arquivo that the Itaú writer checks itself (the settled title and
// the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> ItauItemFaults(record::Row& item);

// The records an item of the batch modality gets, as the text of their kinds ("A B", "J J52 B",
// ...), or empty when the layout has none for it.
std::string ItauRecordsOf(const std::string& modalidade);

}  // namespace kb::remittance
