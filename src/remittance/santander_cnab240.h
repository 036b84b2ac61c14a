// The Santander (033) CNAB 240 supplier-payment layout, run by
// GeraPagamentoEletronicoSantander: the member of the CNAB 240 structure, and its record tables
// and item checks, open to the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/cnab240.h"

namespace kb::remittance {

// The Santander member of the CNAB 240 structure: its records, its item amounts and its
// segments.
const cnab240::Bank& SantanderCnab240Bank();

// Every record table of the layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const record::Record*>> SantanderCnab240Records();

// The faults of one item of Q_Arquivo that the Santander writer checks itself (the settled
// title and the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> SantanderItemFaults(record::Row& item);

// The records an item of the batch modality gets ("A B", "I", "J J52", "N B", "O"), or empty
// when the layout has none for it. The modality is compared exactly, as the batch's is.
std::string SantanderRecordsOf(const std::string& modalidade);

}  // namespace kb::remittance
