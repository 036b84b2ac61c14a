// A bill's code (arrecadação, first digit 8) that carries the actual amount to pay (its third
// digit, the value identifier, 6 or 8) is paid by the bank for that amount: in every layout the
// item whose code carries another amount than the item's VALOR_BRUTO is refused in the
// validation log, naming both; a code of a reference value (7 or 9) carries no amount to compare.
// One row per layout, on an item of its demo payment.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "remittance/remittance.h"
#include "support/remittance_run.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using Routine = void (*)(PaymentForm*&, PasswordDialog*);

// Bar codes of 651,28 (positions 5-15), check digits right: the actual value by modulus 10 (6)
// and by modulus 11 (8), and a reference value (7); the digitable lines of the first and third.
const char kEfetivo10[] = "85640000006512802391122233300018120240300007";
const char kEfetivo11[] = "85890000006512802391122233300018120240300007";
const char kReferencia[] = "85720000006512802391122233300018120240300007";
const char kLinhaEfetivo10[] = "856400000068512802391122223330001817202403000070";
const char kLinhaReferencia[] = "857200000068512802391122223330001817202403000070";

struct Layout {
  const char* name;
  Routine routine;
  int pagamento;
  int item;                 // the item that holds the code
  bool message_box;         // the run's cancel notice is the plain message box
  bool pays_bills;          // the item is a bill of the payment, its run otherwise sound
  bool linha = false;       // the layout reads the bill's digitable line, not its bar code
};

const Layout kLayouts[] = {
    {"Pag-For", GeraPagamentoEletronicoBradesco, 141, 14110, true, false},
    {"Pag-For 2", GeraPagamentoEletronicoBradescoV2, 142, 14210, false, false},
    {"Safra", GeraPagamentoEletronicoSafra, 143, 14303, false, false},
    {"Citibank", GeraPagamentoEletronicoCitiBank, 144, 14401, false, false},
    {"Unibanco", GeraPagamentoEletronicoUnibanco, 15, 1510, false, false},
    {"Itaú", GeraPagamentoEletronicoItau, 1, 115, false, true, true},
    {"HSBC", GeraPagamentoEletronicoHSBC, 39, 3905, false, false},
    {"Santander", GeraPagamentoEletronicoSantander, 33, 3312, false, true},
    {"Bradesco CNAB 240", GeraPagamentoEletronicoBradescoCNAB240, 16, 1614, false, true},
    {"CNAB 240", GeraPagamentoEletronicoCNAB240, 17, 1705, false, true},
    {"Banco do Brasil", GeraPagamentoEletronicoBrasil, 18, 1809, false, true},
    {"Real", GeraPagamentoEletronicoReal, 19, 1902, false, false},
};

class BillCodeAmountTest : public kbtest::RemittanceRunTest {
 protected:
  BillCodeAmountTest() : RemittanceRunTest({1, 15, 16, 17, 18, 19, 33, 39, 141, 143, 144}) {}

  // The item of 612,80 holding the code (as its bar code, or as its digitable line).
  void Give(const Layout& l, const char* code, bool linha) {
    db_.Exec(std::string("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 612.80, ") +
                 (linha ? "CODIGO_BARRA_BOLETO = NULL, LINHA_DIGITAVEL_BOLETO = :c"
                        : "CODIGO_BARRA_BOLETO = :c, LINHA_DIGITAVEL_BOLETO = NULL") +
                 " WHERE SEQUENCIAL_ITEM_PAGAMENTO = :i",
             {{"c", code}, {"i", l.item}});
  }
  void ExpectCancelled(const Layout& l) { ExpectCancelledByLog(l.routine, l.pagamento, l.message_box); }
  bool Logged(const std::string& row) {
    const std::vector<std::string> log = Log();
    return std::find(log.begin(), log.end(), row) != log.end();
  }
  static std::string Fault(const std::string& nome) {
    return nome + " da conta ou tributo traz o valor 651,28 e o item paga 612,80: o banco pagaria o "
                  "valor do código; corrija o código ou o valor do item!";
  }
};

TEST_F(BillCodeAmountTest, ACodeOfAnotherActualAmountRefusesTheItemInEveryLayout) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    Give(l, l.linha ? kLinhaEfetivo10 : kEfetivo10, l.linha);
    ExpectCancelled(l);
    const std::string fault = l.linha ? Fault(std::string("A linha digitável ") + kLinhaEfetivo10)
                                      : Fault(std::string("O código de barras ") + kEfetivo10);
    EXPECT_TRUE(Logged(fault)) << ::testing::PrintToString(Log());
    db_.Exec("DELETE FROM KEMTO_FIN.LOG_REMESSA_PAGFOR");
  }
}

TEST_F(BillCodeAmountTest, ACodeOfAnActualAmountByModulusElevenIsComparedAlike) {
  const Layout& bradesco = kLayouts[8];
  Give(bradesco, kEfetivo11, false);
  ExpectCancelled(bradesco);
  EXPECT_EQ((std::vector<std::string>{Fault(std::string("O código de barras ") + kEfetivo11)}), Log());
}

TEST_F(BillCodeAmountTest, ABarCodeWhereTheLayoutReadsTheLineIsComparedAlike) {
  const Layout& itau = kLayouts[5];
  Give(itau, kEfetivo10, false);
  ExpectCancelled(itau);
  EXPECT_TRUE(Logged(Fault(std::string("O código de barras ") + kEfetivo10))) << ::testing::PrintToString(Log());
}

// A reference value carries no amount of the bill: the bank takes the item's, and the run of a
// layout that pays bills goes through.
TEST_F(BillCodeAmountTest, ACodeOfAReferenceValuePasses) {
  for (const Layout& l : kLayouts) {
    if (!l.pays_bills) continue;
    SCOPED_TRACE(l.name);
    Give(l, l.linha ? kLinhaReferencia : kReferencia, l.linha);
    testing::TestUi ui;
    ui.ExpectMessageContaining(ui::MsgDlgType::Information, " gerado");
    Run(l.routine, l.pagamento);
    EXPECT_EQ("E", Situacao(l.pagamento));
    EXPECT_EQ(std::vector<std::string>{}, Log());
  }
}

// The code carrying the item's own amount passes: the demo's FGTS bill of 612,80.
TEST_F(BillCodeAmountTest, ACodeOfTheItemsAmountPasses) {
  const Layout& bradesco = kLayouts[8];
  Give(bradesco, "85670000006128002391122233300018120240300007", false);
  testing::TestUi ui;
  ui.ExpectMessageContaining(ui::MsgDlgType::Information, " gerado");
  Run(bradesco.routine, bradesco.pagamento);
  EXPECT_EQ("E", Situacao(bradesco.pagamento));
}

}  // namespace
}  // namespace kb::remittance
