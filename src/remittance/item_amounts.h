// The additions and discounts of a payable-title item, worked out from its columns by the rule the
// supplier-payment layouts share, with the switches where a layout departs from it.
//
// The rule (a transfer has no additions and no discounts):
//   additions: the expenses (DESPESAS) when not 0; when the title is late (DIAS_ATRASO > 0), the
//     fine (MULTA) and the interest (VALOR_MORA), or, beside the expenses, the fine when there is
//     one, else the interest when the title bears it (MORA_DIARIA > 0);
//   discounts: the rebate (ABATIMENTO) when above 0, then
//     - with a rebate: the fixed or percentage discount (DESCONTO, TIPO_DESCONTO "P") when it is
//       above 0 and still valid on the payment date (DATA_DESCONTO1), else the daily discount;
//     - without one: the fixed or percentage discount when valid on the payment date, plus the
//       daily discount;
//   the daily discount: DESCONTO_DIARIO for every day from today to the title's first due date
//     (DATA_VENCIMENTO_ORIGINAL), when that date is on or after the payment date and today is
//     before it; else none, so a discount is never negative.
// The document's own value (the nominal) is VALOR_BRUTO - additions + discounts; the bank is told
// to pay VALOR_BRUTO.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/row.h"
#include "remittance/payment_fields.h"

namespace kb::remittance {

// Where a layout departs from the shared rule.
struct AmountPolicy {
  // Modalities (exact text) whose additions and discounts are zero when the title's
  // valor_documento is 0: a boleto whose bar code carries no value is paid for what it says.
  std::vector<std::string> none_without_document_value;
};

// The amounts of the item (the current row of Q_Arquivo) paid on the payment's data_pagamento
// (the current row of Q_Pagamento), today being the clock's date.
ItemAmounts WorkOutItemAmounts(record::Row& item, record::Row& pagamento,
                               const AmountPolicy& policy = {});

// The share of `part` in `whole` in hundredths of a percent (850 of 20000 is 4.25 %, 425),
// worked out exactly from the whole cents of both and rounded half to even. A `whole` of 0
// cents raises Exception naming `whole_name`, the column it was read from: the share would be
// no number at all.
int64_t ShareInHundredthsOfPercent(double part, double whole, const char* whole_name);

}  // namespace kb::remittance
