// The Unibanco supplier-payment layout ("CNAB 320", bank 409), run by
// GeraPagamentoEletronicoUnibanco: its writer, record tables, control number and item checks,
// open to the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/sequential_layout.h"

namespace kb::remittance {

const SequentialLayout& UnibancoLayout();

// Every record table of the layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const record::Record*>> UnibancoRecords();

// The control number of a detail record (263-280): (dados + valor) x operacao, the three texts
// read as whole numbers, the product written with 18 to 30 digits (a negative one with its sign
// in front); of that text T of length L, characters L - 18 to L - 1 are kept (all of T when L is
// 18), with zeros on the left to 18. Exact at any size. A text that is no whole number, or a
// product of more than 30 digits, raises Exception naming the text's field.
//   dados:    the payee's bank data, a tax reference or zeros (the modality's dadosFavorecido)
//   valor:    the amount in cents as 055-067 write it
//   operacao: the compensation code's first character as 053 writes it
std::string UnibancoControlNumber(const std::string& dados, const std::string& valor,
                                  const std::string& operacao);

// The faults of one item of Q_Arquivo that the Unibanco writer checks itself (the settled title
// and the supplier's CPF/CNPJ are the run's), in the order they are logged.
std::vector<std::string> UnibancoItemFaults(record::Row& item);

}  // namespace kb::remittance
