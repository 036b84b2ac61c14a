// Items of the supplier-payment layouts without batches (Bradesco Pag-For, Safra, Citibank) held
// in memory: the payment and account rows with what these layouts read, and an item with every
// column they read beside those of every writer (a payable title of a company with nothing of its
// own yet).
#pragma once

#include "record/row.h"
#include "support/payment_items.h"

namespace kbtest {

// Q_Pagamento of payment 1 (paid on 15/03/2024) and Q_Parametro of its account.
MemoryRow PagamentoSequencial();
MemoryRow ParametroSequencial();

// A payable-title item of the payment, due on the payment date.
MemoryRow ItemSequencial(int key, const char* modalidade, double valor_bruto);

}  // namespace kbtest
