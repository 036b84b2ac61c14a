// What the tests of the layouts without batches (Bradesco Pag-For, Safra, Citibank) share: the
// writing of a layout from items held in memory, and the whole run of a generator on the demo
// database (payments 141 and 142 at Bradesco, 143 at Safra, 144 at Citibank), on 14/03/2024.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/payment_form.h"
#include "record/row.h"
#include "remittance/remittance.h"
#include "remittance/sequential_layout.h"
#include "support/db_fixture.h"

namespace kb::remittance {

// Positions a-b (1-based, inclusive) of a record, and the amount written there in cents.
std::string At(const std::string& line, int a, int b);
double Cents(const std::string& line, int a, int b);

// The records the layout writes for the items, with the payment and account rows of
// support/sequential_items.h, as lines (the totals of the writing in `totals` when given).
std::vector<std::string> Write(const SequentialLayout& layout, std::vector<record::MemoryRow> itens,
                               FileTotals* totals = nullptr);

using Generator = void (*)(PaymentForm*&, PasswordDialog*);

class SequentialRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the generator on the payment as the host does: its form loaded, then `prepare`.
  void Run(Generator generator, double pagamento,
           const std::function<void(host::TF_Enviar_Pagamento_Banco&)>& prepare = {});
  // The file of the day's first remittance (PG1403 + "00").
  std::string Path() const;
  std::string Pagamento(double pagamento, const char* column);
  int64_t Contador(double conta);
  // The payment neither sent nor named, its account's counter at 0.
  void ExpectPaymentUnchanged(double pagamento);
  std::vector<std::string> Log();

  kbtest::TestDatabase db_{true};
  std::filesystem::path dir_;
};

}  // namespace kb::remittance
