// The printing routines until they are built: each says so before it touches anything.
#include <string>

#include "platform/errors.h"
#include "printing/printing.h"

namespace kb::printing {

namespace {

[[noreturn]] void NotAvailable(const char* export_name, const char* what) {
  throw ENotAvailable(std::string(export_name) + ": " + what + " is not yet available");
}

}  // namespace

TF_Impressao_Cheque_Pradone* F_Impressao_Cheque_Pradone = nullptr;

void Impressao_Boleto_Morelho(BoletoDataSet*&, TRDprint*&) {
  NotAvailable("ex_impressao_boleto_morelho", "boleto printing on pre-printed forms");
}
void Imprime_Boletos_Nota_Saida_Banco_do_Brasil(BoletoDataSet*&, TRDprint*&) {
  NotAvailable("ex_imprime_boletos_nota_saida_banco_do_brasil", "Banco do Brasil boleto printing");
}
void Imprime_Boletos_Nota_Saida_Bradesco(BoletoDataSet*&, TRDprint*&) {
  NotAvailable("ex_imprime_boletos_nota_saida_bradesco", "Bradesco boleto printing");
}
void Imprime_Boletos_Nota_Saida_Credinosp(BoletoDataSet*&, TRDprint*&) {
  NotAvailable("ex_imprime_boletos_nota_saida_credinosp", "Credinosp boleto printing");
}
void Imprime_Boletos_Nota_Saida_Real(BoletoDataSet*&, TRDprint*&) {
  NotAvailable("ex_imprime_boletos_nota_saida_real", "Banco Real boleto printing");
}
void Impressao_Duplicata_Marquesina(NotaFaturada*&) {
  NotAvailable("ex_impressao_duplicata_marquesina", "duplicata printing as raw printer text");
}
void Impressao_Duplicata_Durvalese(NotaFaturada*&) {
  NotAvailable("ex_impressao_duplicata_durvalese", "duplicata printing on the matrix printer");
}
ui::Form* CriaImpressaoChequePradone(ui::Component*) {
  NotAvailable("ex_impressao_cheque_pradone", "cheque printing");
}

}  // namespace kb::printing
