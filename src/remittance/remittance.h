// The twelve supplier-payment remittance generators. Each takes the host's payment form (by
// reference) and its password dialog and returns nothing; it ends normally, with EAbort after
// telling the user, or with an exception that travels back to the host.
#pragma once

#include "host/payment_form.h"

namespace kb::remittance {

using PaymentForm = host::TF_Enviar_Pagamento_Banco;
using PasswordDialog = host::TF_Enviar_Pagamento_Banco_Senha;

void GeraPagamentoEletronicoBradesco(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoBradescoV2(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoSafra(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoCitiBank(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoUnibanco(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoBrasil(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoHSBC(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoItau(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoReal(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoSantander(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoBradescoCNAB240(PaymentForm*& form, PasswordDialog* senha);
void GeraPagamentoEletronicoCNAB240(PaymentForm*& form, PasswordDialog* senha);

}  // namespace kb::remittance
