// The Bradesco Pag-For supplier-payment layout ("CNAB 500"), run by GeraPagamentoEletronicoBradesco
// and GeraPagamentoEletronicoBradescoV2: its two writers, record tables and item checks, open to
// the tests and the benchmark.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/sequential_layout.h"

namespace kb::remittance {

// The first version writes a favoured party, when the item names one, in place of the supplier
// at 002-095; the second always writes the supplier there.
enum class PagForVersao { V1, V2 };
const SequentialLayout& BradescoPagForLayout(PagForVersao versao);

// Every record table of the layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const record::Record*>> BradescoPagForRecords();

// The faults of one item of Q_Arquivo that the Pag-For writers check themselves (the settled
// title and the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> PagForItemFaults(record::Row& item);

}  // namespace kb::remittance
