// The twelve supplier-payment remittance generators and their member table. Each runs the shared
// remittance run with its bank's writer; a member whose writer is not built yet says so before
// it touches the database.
#include "platform/errors.h"
#include "remittance/itau_cnab240.h"
#include "remittance/remessa_frame.h"
#include "remittance/remittance.h"

namespace kb::remittance {

namespace {

// Every member empties the validation log before its checks, so a row left by an earlier run never
// cancels this one.
using enum Design;
using enum ExpectedAmount;

const Member kBradesco = {"GeraPagamentoEletronicoBradesco", 237, "CNAB 500", "/*PRG #7326*/",
                          Older, true, true, ItemsTotal, ".REM"};
const Member kBradescoV2 = {"GeraPagamentoEletronicoBradescoV2", 237, "CNAB 500", "/*PRG #7326*/",
                            Older, true, true, ItemsTotal, ".REM"};
const Member kSafra = {"GeraPagamentoEletronicoSafra", 0, "CNAB 400", "/*PRG #7326*/",
                       Older, true, true, ItemsTotal, ".REM"};
const Member kCitiBank = {"GeraPagamentoEletronicoCitiBank", 745, "CNAB 600", "/*PRG #7977*/",
                          Newer, true, true, ItemsTotal, ".REM"};
const Member kUnibanco = {"GeraPagamentoEletronicoUnibanco", 409, "CNAB 320", "/*PRG #7968*/",
                          Newer, true, true, Summed, ".REM"};
const Member kBrasil = {"GeraPagamentoEletronicoBrasil", 1, "CNAB 240", "/*PRG #7863*/",
                        Guarded, true, false, Zero, ".REM"};
const Member kHSBC = {"GeraPagamentoEletronicoHSBC", 399, "CNAB 240", "/*PRG #7325*/",
                      Older, true, true, ItemsTotal, ".REM"};
const Member kItau = {"GeraPagamentoEletronicoItau", 341, "CNAB 240", "/*PRG #7990*/",
                      Guarded, true, true, ItemsTotal, ".REM"};
const Member kReal = {"GeraPagamentoEletronicoReal", 356, "CNAB 240", "/*PRG #7863*/",
                      Guarded, true, true, ItemsTotal, ".REM"};
const Member kSantander = {"GeraPagamentoEletronicoSantander", 33, "CNAB 240", "/*PRG #7990*/",
                           Guarded, true, true, ItemsTotal, ".TXT"};
const Member kBradescoCNAB240 = {"GeraPagamentoEletronicoBradescoCNAB240", 237, "CNAB 240",
                                 "/*PRG #7863*/", Guarded, true, false, Zero, ".REM"};
const Member kCNAB240 = {"GeraPagamentoEletronicoCNAB240", 0, "CNAB 240", "/*PRG #7863*/",
                         Guarded, true, false, Zero, ".REM"};

// A member whose bank writer is not built yet.
[[noreturn]] void NotAvailable(const Member& m, const char* file) {
  throw ENotAvailable(std::string(m.generator) + ": the " + file + " is not yet available");
}

}  // namespace

void GeraPagamentoEletronicoBradesco(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kBradesco, "Bradesco Pag-For remittance file");
}
void GeraPagamentoEletronicoBradescoV2(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kBradescoV2, "Bradesco Pag-For remittance file");
}
void GeraPagamentoEletronicoSafra(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kSafra, "Safra remittance file");
}
void GeraPagamentoEletronicoCitiBank(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kCitiBank, "Citibank remittance file");
}
void GeraPagamentoEletronicoUnibanco(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kUnibanco, "Unibanco remittance file");
}
void GeraPagamentoEletronicoBrasil(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kBrasil, "Banco do Brasil CNAB 240 remittance file");
}
void GeraPagamentoEletronicoHSBC(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kHSBC, "HSBC CNAB 240 remittance file");
}
void GeraPagamentoEletronicoItau(PaymentForm*& form, PasswordDialog* senha) {
  const std::unique_ptr<BankWriter> writer = MakeItauCnab240Writer();
  RunGenerator(kItau, *writer, form, senha);
}
void GeraPagamentoEletronicoReal(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kReal, "Banco Real CNAB 240 remittance file");
}
void GeraPagamentoEletronicoSantander(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kSantander, "Santander CNAB 240 remittance file");
}
void GeraPagamentoEletronicoBradescoCNAB240(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kBradescoCNAB240, "Bradesco CNAB 240 remittance file");
}
void GeraPagamentoEletronicoCNAB240(PaymentForm*&, PasswordDialog*) {
  NotAvailable(kCNAB240, "generic CNAB 240 remittance file");
}

}  // namespace kb::remittance
