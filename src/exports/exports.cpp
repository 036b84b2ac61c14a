// The exported operations: each forwards the host's references unchanged; none catches.
#include "exports/exports.h"

#include "boleto/registro.h"

#include "frame/data_module.h"
#include "frame/library.h"
#include "instructions/instructions.h"
#include "remittance/remittance.h"
#include "returns/returns.h"

namespace {

// Loading the library registers the boleto engine's bank plug-ins, before any export runs.
const bool kBancosRegistrados = [] {
  kb::boleto::RegistrarBancos();
  return true;
}();

}  // namespace

using kb::host::TF_Enviar_Pagamento_Banco;
using kb::host::TF_Enviar_Pagamento_Banco_Senha;
using kb::host::TF_Nota_Faturada;
using kb::host::TF_Processar_Retorno;
using kb::print::TRDprint;

extern "C" {

void ex_instrucao(void*, bool modal) {
  kb::frame::MostraFormulario(kb::instructions::CriaInstrucaoTitulo(&kb::ui::App()), modal,
                              [] { kb::instructions::F_Instrucao_Titulo = nullptr; });
}

void ex_impressao_cheque_pradone(void*, bool modal) {
  kb::frame::MostraFormulario(kb::printing::CriaImpressaoChequePradone(&kb::ui::App()), modal,
                              [] { kb::printing::F_Impressao_Cheque_Pradone = nullptr; });
}

void ex_processar_retorno_santander(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoSantander(*form);
}
void ex_processar_retorno_unibanco(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoUnibanco(*form);
}
void ex_processar_retorno_real(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoREAL(*form);
}
void ex_processar_retorno_itau(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoItau(*form);
}
void ex_processar_retorno_hsbc(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoHSBC(*form);
}
void ex_processar_retorno_brasil(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoBrasil(*form);
}
void ex_processar_retorno_cnab240(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoCNAB240(*form);
}
void ex_processar_retorno_bradescocnab240(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoBradescoCNAB240(*form);
}
void ex_processar_retorno_bradesco(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoBradesco(*form);
}
void ex_processar_retorno_safra(TF_Processar_Retorno** form) {
  kb::returns::ProcessarRetornoSafra(*form);
}

void ex_imprime_boletos_nota_saida_real(kb::db::DataSet** boletos, TRDprint** impressora) {
  kb::printing::Imprime_Boletos_Nota_Saida_Real(*boletos, *impressora);
}
void ex_imprime_boletos_nota_saida_credinosp(kb::db::DataSet** boletos, TRDprint** impressora) {
  kb::printing::Imprime_Boletos_Nota_Saida_Credinosp(*boletos, *impressora);
}
void ex_imprime_boletos_nota_saida_bradesco(kb::db::DataSet** boletos, TRDprint** impressora) {
  kb::printing::Imprime_Boletos_Nota_Saida_Bradesco(*boletos, *impressora);
}
void ex_imprime_boletos_nota_saida_banco_do_brasil(kb::db::DataSet** boletos,
                                                   TRDprint** impressora) {
  kb::printing::Imprime_Boletos_Nota_Saida_Banco_do_Brasil(*boletos, *impressora);
}
void ex_impressao_boleto_morelho(kb::db::DataSet** boletos, TRDprint** impressora) {
  kb::printing::Impressao_Boleto_Morelho(*boletos, *impressora);
}

void ex_impressao_duplicata_durvalese(TF_Nota_Faturada** form) {
  kb::printing::Impressao_Duplicata_Durvalese(*form);
}
void ex_impressao_duplicata_marquesina(TF_Nota_Faturada** form) {
  kb::printing::Impressao_Duplicata_Marquesina(*form);
}

void ex_gera_pagamento_eletronico_safra(TF_Enviar_Pagamento_Banco** form,
                                        TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoSafra(*form, senha);
}
void ex_gera_pagamento_eletronico_santander(TF_Enviar_Pagamento_Banco** form,
                                            TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoSantander(*form, senha);
}
void ex_gera_pagamento_eletronico_unibanco(TF_Enviar_Pagamento_Banco** form,
                                           TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoUnibanco(*form, senha);
}
void ex_gera_pagamento_eletronico_real(TF_Enviar_Pagamento_Banco** form,
                                       TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoReal(*form, senha);
}
void ex_gera_pagamento_eletronico_itau(TF_Enviar_Pagamento_Banco** form,
                                       TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoItau(*form, senha);
}
void ex_gera_pagamento_eletronico_hsbc(TF_Enviar_Pagamento_Banco** form,
                                       TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoHSBC(*form, senha);
}
void ex_gera_pagamento_eletronico_citibank(TF_Enviar_Pagamento_Banco** form,
                                           TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoCitiBank(*form, senha);
}
void ex_gera_pagamento_eletronico_brasil(TF_Enviar_Pagamento_Banco** form,
                                         TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoBrasil(*form, senha);
}
void ex_gera_pagamento_eletronico_cnab240(TF_Enviar_Pagamento_Banco** form,
                                          TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoCNAB240(*form, senha);
}
void ex_gera_pagamento_eletronico_bradescocnab240(TF_Enviar_Pagamento_Banco** form,
                                                  TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoBradescoCNAB240(*form, senha);
}
void ex_gera_pagamento_eletronico_bradesco_v2(TF_Enviar_Pagamento_Banco** form,
                                              TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoBradescoV2(*form, senha);
}
void ex_gera_pagamento_eletronico_bradesco(TF_Enviar_Pagamento_Banco** form,
                                           TF_Enviar_Pagamento_Banco_Senha* senha) {
  kb::remittance::GeraPagamentoEletronicoBradesco(*form, senha);
}

void DBSync(void*, kb::db::Connection* handle, void*) {
  kb::frame::Library::Loaded();
  kb::ui::App().HandleNeeded();
  kb::ui::App().OnException = kb::frame::TrataExcecao;
  kb::frame::DataModule_Library->Sync(handle);
}

void LibExit() {
  if (kb::frame::Library* lib = kb::frame::Library::Current()) lib->LibExit();
}

}  // extern "C"

namespace kb::exports {

const std::vector<ExportInfo>& TabelaExports() {
  using T = TipoExport;
  static const std::vector<ExportInfo> tabela = [] {
    std::vector<ExportInfo> t;
    auto form = [&t](int o, const char* n, const char* r, ExportFormulario f) {
      t.push_back({o, n, T::Formulario, r, f});
    };
    auto ret = [&t](int o, const char* n, const char* r, ExportRetorno f) {
      t.push_back({o, n, T::Retorno, r, nullptr, f});
    };
    auto bol = [&t](int o, const char* n, const char* r, ExportBoleto f) {
      t.push_back({o, n, T::Boleto, r, nullptr, nullptr, f});
    };
    auto dup = [&t](int o, const char* n, const char* r, ExportDuplicata f) {
      t.push_back({o, n, T::Duplicata, r, nullptr, nullptr, nullptr, f});
    };
    auto gen = [&t](int o, const char* n, const char* r, ExportGerador f) {
      t.push_back({o, n, T::Gerador, r, nullptr, nullptr, nullptr, nullptr, f});
    };
    form(4, "ex_instrucao", "TF_Instrucao_Titulo", ex_instrucao);
    ret(5, "ex_processar_retorno_santander", "ProcessarRetornoSantander",
        ex_processar_retorno_santander);
    ret(6, "ex_processar_retorno_unibanco", "ProcessarRetornoUnibanco",
        ex_processar_retorno_unibanco);
    ret(7, "ex_processar_retorno_real", "ProcessarRetornoREAL", ex_processar_retorno_real);
    ret(8, "ex_processar_retorno_itau", "ProcessarRetornoItau", ex_processar_retorno_itau);
    ret(9, "ex_processar_retorno_hsbc", "ProcessarRetornoHSBC", ex_processar_retorno_hsbc);
    ret(10, "ex_processar_retorno_brasil", "ProcessarRetornoBrasil", ex_processar_retorno_brasil);
    ret(11, "ex_processar_retorno_cnab240", "ProcessarRetornoCNAB240",
        ex_processar_retorno_cnab240);
    ret(12, "ex_processar_retorno_bradescocnab240", "ProcessarRetornoBradescoCNAB240",
        ex_processar_retorno_bradescocnab240);
    ret(13, "ex_processar_retorno_bradesco", "ProcessarRetornoBradesco",
        ex_processar_retorno_bradesco);
    bol(14, "ex_imprime_boletos_nota_saida_real", "Imprime_Boletos_Nota_Saida_Real",
        ex_imprime_boletos_nota_saida_real);
    bol(15, "ex_imprime_boletos_nota_saida_credinosp", "Imprime_Boletos_Nota_Saida_Credinosp",
        ex_imprime_boletos_nota_saida_credinosp);
    bol(16, "ex_imprime_boletos_nota_saida_bradesco", "Imprime_Boletos_Nota_Saida_Bradesco",
        ex_imprime_boletos_nota_saida_bradesco);
    bol(17, "ex_imprime_boletos_nota_saida_banco_do_brasil",
        "Imprime_Boletos_Nota_Saida_Banco_do_Brasil",
        ex_imprime_boletos_nota_saida_banco_do_brasil);
    dup(18, "ex_impressao_duplicata_durvalese", "Impressao_Duplicata_Durvalese",
        ex_impressao_duplicata_durvalese);
    dup(19, "ex_impressao_duplicata_marquesina", "Impressao_Duplicata_Marquesina",
        ex_impressao_duplicata_marquesina);
    form(20, "ex_impressao_cheque_pradone", "TF_Impressao_Cheque_Pradone",
         ex_impressao_cheque_pradone);
    bol(21, "ex_impressao_boleto_morelho", "Impressao_Boleto_Morelho", ex_impressao_boleto_morelho);
    ret(22, "ex_processar_retorno_safra", "ProcessarRetornoSafra", ex_processar_retorno_safra);
    gen(23, "ex_gera_pagamento_eletronico_safra", "GeraPagamentoEletronicoSafra",
        ex_gera_pagamento_eletronico_safra);
    gen(24, "ex_gera_pagamento_eletronico_santander", "GeraPagamentoEletronicoSantander",
        ex_gera_pagamento_eletronico_santander);
    gen(25, "ex_gera_pagamento_eletronico_unibanco", "GeraPagamentoEletronicoUnibanco",
        ex_gera_pagamento_eletronico_unibanco);
    gen(26, "ex_gera_pagamento_eletronico_real", "GeraPagamentoEletronicoReal",
        ex_gera_pagamento_eletronico_real);
    gen(27, "ex_gera_pagamento_eletronico_itau", "GeraPagamentoEletronicoItau",
        ex_gera_pagamento_eletronico_itau);
    gen(28, "ex_gera_pagamento_eletronico_hsbc", "GeraPagamentoEletronicoHSBC",
        ex_gera_pagamento_eletronico_hsbc);
    gen(29, "ex_gera_pagamento_eletronico_citibank", "GeraPagamentoEletronicoCitiBank",
        ex_gera_pagamento_eletronico_citibank);
    gen(30, "ex_gera_pagamento_eletronico_brasil", "GeraPagamentoEletronicoBrasil",
        ex_gera_pagamento_eletronico_brasil);
    gen(31, "ex_gera_pagamento_eletronico_cnab240", "GeraPagamentoEletronicoCNAB240",
        ex_gera_pagamento_eletronico_cnab240);
    gen(32, "ex_gera_pagamento_eletronico_bradescocnab240",
        "GeraPagamentoEletronicoBradescoCNAB240", ex_gera_pagamento_eletronico_bradescocnab240);
    gen(33, "ex_gera_pagamento_eletronico_bradesco_v2", "GeraPagamentoEletronicoBradescoV2",
        ex_gera_pagamento_eletronico_bradesco_v2);
    gen(34, "ex_gera_pagamento_eletronico_bradesco", "GeraPagamentoEletronicoBradesco",
        ex_gera_pagamento_eletronico_bradesco);
    t.push_back({35, "DBSync", T::DBSync, "DBSync"});
    t.push_back({36, "LibExit", T::LibExit, "LibExit"});
    return t;
  }();
  return tabela;
}

const ExportInfo* BuscaExport(const std::string& nome) {
  for (const auto& e : TabelaExports())
    if (nome == e.nome) return &e;
  return nullptr;
}

}  // namespace kb::exports
