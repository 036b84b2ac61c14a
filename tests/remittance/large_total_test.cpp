// A payment whose total passes 10^13 in every layout: where the file's fields hold its amounts
// (a CNAB 240 batch trailer's 18 digits, Pag-For's 17, a credit's 15) the file is written with
// them to the cent; where a field does not, the payment is refused in its validation log naming
// the amount and the field (an item's amount on the item, a trailer's total with the payment or
// its batch), and no file is written. One row per layout, on a credit of its demo payment
// raised to 9 999 999 999 999,99.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remittance/remittance.h"
#include "support/remittance_run.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using Routine = void (*)(PaymentForm*&, PasswordDialog*);

std::string NoItem(const char* valor, const char* posicoes, int digitos, const char* ate) {
  return std::string("O valor ") + valor + " não cabe nas posições " + posicoes + " do registro do item, de " +
         std::to_string(digitos) + " dígitos (até " + ate + "): o arquivo do banco não comporta esse valor!";
}

std::string NoTrailer(const char* de, const char* total, const char* posicoes, const char* trailer) {
  return std::string("O total ") + de + ", " + total + ", não cabe nas posições " + posicoes + " do " + trailer +
         ", de 15 dígitos (até 9.999.999.999.999,99): divida o pagamento";
}

struct Layout {
  const char* name;
  Routine routine;
  int pagamento;
  int item;
  bool message_box;              // the run's cancel notice is the plain message box
  std::vector<std::string> log;  // the validation log; empty when the file is written
};

const Layout kLayouts[] = {
    // The title's document value (195-204) has 10 digits; the trailer's 17 hold the total.
    {"Pag-For", GeraPagamentoEletronicoBradesco, 141, 14101, true,
     {NoItem("9.999.999.999.968,99", "195-204", 10, "99.999.999,99")}},
    {"Pag-For 2", GeraPagamentoEletronicoBradescoV2, 142, 14201, false,
     {NoItem("9.999.999.999.968,99", "195-204", 10, "99.999.999,99")}},
    {"Safra", GeraPagamentoEletronicoSafra, 143, 14301, false,
     {NoItem("9.999.999.999.999,99", "127-139", 13, "99.999.999.999,99"),
      NoTrailer("do pagamento 143", "10.000.000.000.447,39", "125-139", "trailer do arquivo")}},
    {"Citibank", GeraPagamentoEletronicoCitiBank, 144, 14401, false,
     {NoTrailer("do pagamento 144", "10.000.000.000.484,99", "019-033", "trailer do arquivo")}},
    {"Unibanco", GeraPagamentoEletronicoUnibanco, 15, 1501, false,
     {NoItem("9.999.999.999.999,99", "055-067", 13, "99.999.999.999,99"),
      "O total do pagamento 15, 10.000.000.004.462,49, não cabe nas posições 008-020 do trailer do "
      "arquivo, de 13 dígitos (até 99.999.999.999,99): divida o pagamento"}},
    {"Itaú", GeraPagamentoEletronicoItau, 1, 101, false, {}},
    {"HSBC", GeraPagamentoEletronicoHSBC, 39, 3901, false,
     {NoItem("9.999.999.999.999,99", "122-134", 13, "99.999.999.999,99"),
      NoTrailer("do lote da modalidade 01 e finalidade 20 do pagamento 39", "10.000.000.001.249,99", "027-041",
                "trailer do lote")}},
    {"Santander", GeraPagamentoEletronicoSantander, 33, 3301, false, {}},
    {"Bradesco CNAB 240", GeraPagamentoEletronicoBradescoCNAB240, 16, 1601, false, {}},
    {"CNAB 240", GeraPagamentoEletronicoCNAB240, 17, 1701, false, {}},
    {"Banco do Brasil", GeraPagamentoEletronicoBrasil, 18, 1801, false, {}},
    {"Real", GeraPagamentoEletronicoReal, 19, 1901, false, {}},
};

class LargeTotalTest : public kbtest::RemittanceRunTest {
 protected:
  LargeTotalTest() : RemittanceRunTest({1, 15, 16, 17, 18, 19, 33, 39, 141, 143, 144}) {}
};

TEST_F(LargeTotalTest, EveryLayoutWritesTheTotalToTheCentOrRefusesItNamingTheField) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 9999999999999.99 "
             "WHERE SEQUENCIAL_ITEM_PAGAMENTO = :i",
             {{"i", l.item}});
    if (l.log.empty()) {
      testing::TestUi ui;
      ui.ExpectMessageContaining(ui::MsgDlgType::Information, " gerado");
      Run(l.routine, l.pagamento);
      EXPECT_EQ("E", Situacao(l.pagamento));
      EXPECT_EQ(std::vector<std::string>{}, Log());
      continue;
    }
    ExpectCancelledByLog(l.routine, l.pagamento, l.message_box);
    EXPECT_EQ(l.log, Log());
    db_.Exec("DELETE FROM KEMTO_FIN.LOG_REMESSA_PAGFOR");
  }
}

}  // namespace
}  // namespace kb::remittance
