// The twelve supplier-payment remittance generators and their member table. Each runs the shared
// remittance run with its bank's writer.
#include "remittance/bradesco_cnab240.h"
#include "remittance/bradesco_pagfor.h"
#include "remittance/brasil_cnab240.h"
#include "remittance/citibank.h"
#include "remittance/hsbc_cnab240.h"
#include "remittance/itau_cnab240.h"
#include "remittance/real_cnab240.h"
#include "remittance/remittance_run.h"
#include "remittance/remittance.h"
#include "remittance/safra.h"
#include "remittance/unibanco.h"
#include "remittance/santander_cnab240.h"

namespace kb::remittance {

namespace {

using enum CancelNotice;
using enum ExpectedAmount;
using enum WriteFailure;

// The member table. The CNAB 240 members write a file (of trailers) also for a payment without
// items and, but for HSBC, check the written file after a failure and show the error
// themselves; the older members (Pag-For, Safra, HSBC) leave ErroValidacao alone when the log
// cancels them. Pag-For and Safra end right after the checks when the payment has no items,
// before the file is named; Citibank and Unibanco need a number in validar_cnpj_cpf. Each
// writes for its bank (the Bradesco account chooses among its three), Safra and the generic
// CNAB 240 writer for a bank whose register row names them.
const Member kBradesco = {
    .generator = "GeraPagamentoEletronicoBradesco",
    .export_name = "ex_gera_pagamento_eletronico_bradesco",
    .bank = 237,
    .tag = "/*PRG #7326*/",
    .cancel_sets_erro_validacao = false,
    .cancel_notice = MessageBox,
    .names_file_without_items = false,
    .write_failure = PassedOn,
};
const Member kBradescoV2 = {
    .generator = "GeraPagamentoEletronicoBradescoV2",
    .export_name = "ex_gera_pagamento_eletronico_bradesco_v2",
    .bank = 237,
    .tag = "/*PRG #7326*/",
    .cancel_sets_erro_validacao = false,
    .names_file_without_items = false,
    .write_failure = PassedOn,
};
const Member kSafra = {
    .generator = "GeraPagamentoEletronicoSafra",
    .export_name = "ex_gera_pagamento_eletronico_safra",
    .tag = "/*PRG #7326*/",
    .cancel_sets_erro_validacao = false,
    .names_file_without_items = false,
    .write_failure = PassedOn,
};
const Member kCitiBank = {
    .generator = "GeraPagamentoEletronicoCitiBank",
    .export_name = "ex_gera_pagamento_eletronico_citibank",
    .bank = 745,
    .tag = "/*PRG #7977*/",
    .requires_validar_cnpj_cpf = true,
    .write_failure = CheckedAndPassedOn,
};
const Member kUnibanco = {
    .generator = "GeraPagamentoEletronicoUnibanco",
    .export_name = "ex_gera_pagamento_eletronico_unibanco",
    .bank = 409,
    .tag = "/*PRG #7968*/",
    .expected_amount = Summed,
    .requires_validar_cnpj_cpf = true,
    .write_failure = CheckedAndPassedOn,
};
// Banco do Brasil compares the amount written with the items' total (valor_total), so that a
// file that lacks an item is refused.
const Member kBrasil = {
    .generator = "GeraPagamentoEletronicoBrasil",
    .export_name = "ex_gera_pagamento_eletronico_brasil",
    .bank = 1,
    .tag = "/*PRG #7863*/",
    .checks_cpf_cnpj = false,
    .expected_amount = ItemsTotal,
    .writes_file_without_items = true,
    .write_failure = CheckedAndShown,
};
const Member kHSBC = {
    .generator = "GeraPagamentoEletronicoHSBC",
    .export_name = "ex_gera_pagamento_eletronico_hsbc",
    .bank = 399,
    .tag = "/*PRG #7325*/",
    .cancel_sets_erro_validacao = false,
    .writes_file_without_items = true,
    .write_failure = PassedOn,
};
const Member kItau = {
    .generator = "GeraPagamentoEletronicoItau",
    .export_name = "ex_gera_pagamento_eletronico_itau",
    .bank = 341,
    .tag = "/*PRG #7990*/",
    .log_select_glued = true,
    .writes_file_without_items = true,
    .write_failure = CheckedAndShown,
};
// Banco Real reads validar_cnpj_cpf as a number: without one it stops before any check.
const Member kReal = {
    .generator = "GeraPagamentoEletronicoReal",
    .export_name = "ex_gera_pagamento_eletronico_real",
    .bank = 356,
    .tag = "/*PRG #7863*/",
    .writes_file_without_items = true,
    .requires_validar_cnpj_cpf = true,
    .write_failure = CheckedAndShown,
};
const Member kSantander = {
    .generator = "GeraPagamentoEletronicoSantander",
    .export_name = "ex_gera_pagamento_eletronico_santander",
    .bank = 33,
    .tag = "/*PRG #7990*/",
    .log_select_glued = true,
    .writes_file_without_items = true,
    .write_failure = CheckedAndShown,
    .extension = ".TXT",
    .sent_message_end = " gerado!",
};
// The Bradesco and generic CNAB 240 members compare the amount written with the items' total
// (valor_total), so that a file that lacks an item is refused.
const Member kBradescoCNAB240 = {
    .generator = "GeraPagamentoEletronicoBradescoCNAB240",
    .export_name = "ex_gera_pagamento_eletronico_bradescocnab240",
    .bank = 237,
    .tag = "/*PRG #7863*/",
    .checks_cpf_cnpj = false,
    .expected_amount = ItemsTotal,
    .writes_file_without_items = true,
    .write_failure = CheckedAndShown,
};
const Member kCNAB240 = {
    .generator = "GeraPagamentoEletronicoCNAB240",
    .export_name = "ex_gera_pagamento_eletronico_cnab240",
    .tag = "/*PRG #7863*/",
    .checks_cpf_cnpj = false,
    .expected_amount = ItemsTotal,
    .writes_file_without_items = true,
    .write_failure = CheckedAndShown,
};

}  // namespace

void GeraPagamentoEletronicoBradesco(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kBradesco, BradescoPagForLayout(PagForVersao::V1), form, senha);
}
void GeraPagamentoEletronicoBradescoV2(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kBradescoV2, BradescoPagForLayout(PagForVersao::V2), form, senha);
}
void GeraPagamentoEletronicoSafra(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kSafra, SafraLayout(), form, senha);
}
void GeraPagamentoEletronicoCitiBank(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kCitiBank, CitibankLayout(), form, senha);
}
void GeraPagamentoEletronicoUnibanco(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kUnibanco, UnibancoLayout(), form, senha);
}
void GeraPagamentoEletronicoBrasil(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kBrasil, brasil::BrasilCnab240Bank(), form, senha);
}
void GeraPagamentoEletronicoHSBC(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kHSBC, HsbcCnab240Bank(), form, senha);
}
void GeraPagamentoEletronicoItau(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kItau, ItauCnab240Bank(), form, senha);
}
void GeraPagamentoEletronicoReal(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kReal, real::RealCnab240Bank(), form, senha);
}
void GeraPagamentoEletronicoSantander(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kSantander, SantanderCnab240Bank(), form, senha);
}
void GeraPagamentoEletronicoBradescoCNAB240(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kBradescoCNAB240, bradesco::BradescoCnab240Bank(), form, senha);
}
void GeraPagamentoEletronicoCNAB240(PaymentForm*& form, PasswordDialog* senha) {
  RunGenerator(kCNAB240, bradesco::GenericCnab240Bank(), form, senha);
}

}  // namespace kb::remittance
