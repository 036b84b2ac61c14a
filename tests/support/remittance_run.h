// GoogleTest fixture for a remittance generator's whole run on the demo database: the accounts
// given write into a folder of the test's own, the clock stands at 14/03/2024 10:20:30 (so the
// first file of the payment date 15/03/2024 is PG140300.REM), and helpers read the payment's
// state, its items' total and the validation log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/payment_form.h"
#include "remittance/remittance.h"
#include "support/db_fixture.h"

namespace kbtest {

class RemittanceRunTest : public ::testing::Test {
 protected:
  // The accounts (SEQUENCIAL_CONTA_CORRENTE) whose remittance directory is the test's folder.
  explicit RemittanceRunTest(std::vector<int> contas) : contas_(std::move(contas)) {}
  void SetUp() override;
  void TearDown() override;

  using Routine = void (*)(kb::remittance::PaymentForm*&, kb::remittance::PasswordDialog*);
  // The generator on the payment as the host opens it; `prepare` may change the form first.
  void Run(Routine routine, double pagamento,
           const std::function<void(kb::host::TF_Enviar_Pagamento_Banco&)>& prepare = {});

  // The path of a file in the test's folder.
  std::string Path(const std::string& name = "PG140300.REM") const;
  std::string Situacao(int pagamento);
  // VALOR_BRUTO of the payment's items plus the value of its transfers.
  double Total(int pagamento);
  // The messages of the validation log, in order.
  std::vector<std::string> Log();
  // The generator's run on the payment cancelled by its validation log: the log report shown,
  // then the member's notice (the plain message box, else the information dialog); no file
  // added to the folder and the payment not sent.
  void ExpectCancelledByLog(Routine routine, int pagamento, bool message_box);

  TestDatabase db_{true};
  kb::host::TF_Enviar_Pagamento_Banco_Senha senha_;
  std::filesystem::path dir_;

 private:
  std::vector<int> contas_;
};

}  // namespace kbtest
