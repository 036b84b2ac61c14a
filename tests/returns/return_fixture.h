// What the return reader tests share: a database with a payment's items, the host's return
// form, a scripted user, fixture files and lines built field by field, and the result rows read
// back as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/db_fixture.h"
#include "host/return_form.h"
#include "returns/returns.h"
#include "support/test_ui.h"

namespace kb::returns::testing {

using Reader = void (*)(ReturnForm*&);

// One result row, every column as the dataset gives it as text ("" for an empty column).
// Expected rows name only the columns that are not empty.
struct Row {
  std::string id{}, situacao{}, cgc{}, fornecedor{}, banco{}, agencia{}, digito_agencia{},
      conta_corrente{}, digito_conta_corrente{}, campo_total{}, numero_pagamento{},
      valor_documento{}, valor_pagamento{}, tipo_documento{}, forma_pagamento{},
      data_vencimento{}, data_pagamento{}, ir1{}, ir2{}, ir3{}, ir4{}, ir5{}, numero_titulo{},
      tipo{}, codigo_banco{}, id_titulo_pagar_modalidade{}, processar{}, agendamento{};
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Row& row);

// A CNAB 240 line of 240 blanks with the given fields: (position, text), 1-based.
std::string Line(std::initializer_list<std::pair<int, std::string>> fields);
// The occurrence codes field (231) of up to five codes.
std::pair<int, std::string> Codes(std::initializer_list<const char*> codes);

class ReturnReaderTest : public kbtest::DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The path of a fixture file under tests/golden/returns.
  static std::string Fixture(const std::string& name);
  // Writes lines as a return file (Windows-1252, CR LF) in the test's folder; returns its path.
  std::string WriteFile(const std::vector<std::string>& lines, const std::string& name = "t.ret");
  // Runs the reader on the file through the host's form variable. The fixture's items are of
  // payment 1, sent from account 1 (agency 0019, account 12345), which is at the file's bank (the
  // bank a CNAB 240 header names, else the reader's) unless the test set its account itself.
  void Read(Reader reader, const std::string& path);
  // Puts payment 1's account at this bank, agency and account for every later run.
  void PaymentAccount(int bank, const std::string& agencia, const std::string& conta);

  std::vector<Row> Rows();
  host::TF_Processar_Retorno& form() { return *form_; }
  // The rows of a file that answers one item twice, rejected and then paid: two rows of that
  // item, in that order.
  void ExpectRejectionThenPayment();

  kb::testing::TestUi ui;

 private:
  bool account_set_ = false;
  std::unique_ptr<host::TF_Processar_Retorno> form_;
  ReturnForm* form_var_ = nullptr;
  std::string dir_;
};

}  // namespace kb::returns::testing
