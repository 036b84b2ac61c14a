// The Itaú CNAB 240 supplier-payment layout as the record engine runs it, and the Itaú item
// checks, open to the tests and the benchmark (the run itself goes through
// MakeItauCnab240Writer in itau_cnab240.h).
#pragma once

#include <string>
#include <vector>

#include "remittance/cnab240.h"

namespace kb::remittance {

// The Itaú member of the CNAB 240 structure: its records, its item amounts and its segments.
const cnab240::Bank& ItauCnab240Bank();

// Every record table of the layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const cnab240::Record*>> ItauCnab240Records();

// The faults of one item of Q_Arquivo that the Itaú writer checks itself (the settled title and
// the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> ItauItemFaults(cnab240::Row& item);

// The records an item of the batch modality gets, as the text of their kinds ("A B", "J J52 B",
// ...), or empty when the layout has none for it.
std::string ItauRecordsOf(const std::string& modalidade);

}  // namespace kb::remittance
