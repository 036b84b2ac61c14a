// The Citibank supplier-payment layout ("CNAB 600"), run by GeraPagamentoEletronicoCitiBank: its
// writer, record tables and item checks, open to the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/sequential_layout.h"

namespace kb::remittance {

const SequentialLayout& CitibankLayout();

// Every record table of the layout with its length, by name.
struct CitibankRecord {
  std::string name;
  const record::Record* record;
  int length;
};
std::vector<CitibankRecord> CitibankRecords();

// The faults of one item of Q_Arquivo that the Citibank writer checks itself (the settled title
// and the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> CitibankItemFaults(record::Row& item);

}  // namespace kb::remittance
