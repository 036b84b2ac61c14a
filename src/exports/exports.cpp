// The export table and its entry points: each operation forwards the host's references
// unchanged to its routine; the entry points with C linkage run the table's operations and
// record how each call ended (LibLastResult).
#include "exports/exports.h"

#include <iostream>

#include "boleto/registro.h"
#include "exports/resultado.h"
#include "frame/data_module.h"
#include "frame/library.h"
#include "instructions/instructions.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "remittance/remittance.h"
#include "returns/returns.h"

namespace kb::exports {

namespace {

// Loading the library registers the boleto engine's bank plug-ins, before any export runs.
const bool kBancosRegistrados = [] {
  boleto::RegistrarBancos();
  return true;
}();

bool loaded_by_host = false;

// The host's reference to one of its objects, which a call without it cannot work on: a null
// reference fails the call, naming the object, before the routine reads it.
template <class T>
T*& Referencia(T** ref, const char* objeto) {
  if (ref == nullptr || *ref == nullptr)
    throw Exception(std::string("The host's ") + objeto + " was not given (a null reference)");
  return *ref;
}
template <class T>
T* Objeto(T* object, const char* objeto) {
  if (object == nullptr)
    throw Exception(std::string("The host's ") + objeto + " was not given (a null pointer)");
  return object;
}

// The host's object reads through a database of its own; the operation works on the one DBSync
// handed over. Made on another database (a second database the host has open, a copy), it would
// mark a payment of the one sent with the other's file, or answer one's titles with the other's
// items: refused before the routine reads it. A connection to the same folder is the same
// database. An object without a database, or a library without the host's connection, is left
// to the routine.
void DoBancoDoHost(db::DataSet* dados, const char* objeto) {
  db::Connection* dele = dados && dados->database() ? dados->database()->handle() : nullptr;
  db::Connection* entregue = frame::DataModule_Library ? frame::Data_Base().handle() : nullptr;
  if (!dele || !entregue || dele == entregue) return;
  const std::string arquivo = db::MainDatabaseFile(*dele), do_host = db::MainDatabaseFile(*entregue);
  if (SameFile(arquivo, do_host)) return;
  throw Exception(std::string("The host's ") + objeto + " was made on another database (" +
                  (arquivo.empty() ? "in memory" : arquivo) + ") than the one DBSync handed over (" +
                  (do_host.empty() ? "in memory" : do_host) + "): nothing was done");
}

// The operations of each kind: the routine given the host's references.
template <auto Rotina>
void Retorno(host::TF_Processar_Retorno** form) {
  host::TF_Processar_Retorno*& f = Referencia(form, "return form");
  DoBancoDoHost(f->Q_Retorno, "return form");
  Rotina(f);
}
template <auto Rotina>
void Boleto(db::DataSet** boletos, print::TRDprint** impressora) {
  db::DataSet*& b = Referencia(boletos, "boleto dataset");
  DoBancoDoHost(b, "boleto dataset");
  Rotina(b, Referencia(impressora, "printer"));
}
template <auto Rotina>
void Duplicata(host::TF_Nota_Faturada** form) {
  host::TF_Nota_Faturada*& f = Referencia(form, "invoice form");
  DoBancoDoHost(f->Q_Nota_Fiscal, "invoice form");
  Rotina(f);
}
template <auto Rotina>
void Gerador(host::TF_Enviar_Pagamento_Banco** form, host::TF_Enviar_Pagamento_Banco_Senha* senha) {
  host::TF_Enviar_Pagamento_Banco*& f = Referencia(form, "payment form");
  DoBancoDoHost(f->Q_Pagamento, "payment form");
  Rotina(f, Objeto(senha, "password dialog"));
}

void Instrucao(void*, bool modal) {
  frame::MostraFormulario(instructions::CriaInstrucaoTitulo(&ui::App()), modal,
                          [] { instructions::F_Instrucao_Titulo = nullptr; });
}

void ChequePradone(void*, bool modal) {
  frame::MostraFormulario(printing::CriaImpressaoChequePradone(&ui::App()), modal,
                          [] { printing::F_Impressao_Cheque_Pradone = nullptr; });
}

// Flushes standard output when an entry point returns: what the library printed reaches the
// host's output even when that is no terminal and the host ends without flushing it.
struct SaidaDescarregada {
  ~SaidaDescarregada() { std::cout.flush(); }
};

// Runs what an entry point does and records how it ended. Loaded by a host, nothing leaves:
// the silent abort returns quietly (the user was told), any other failure is shown to the user
// through the library's error path; else the exception travels on to the caller.
template <class Fn>
void Chama(Fn&& faz) {
  const SaidaDescarregada saida;
  try {
    faz();
    Resultado(KB_RESULT_DONE);
  } catch (const EAbort&) {
    Resultado(KB_RESULT_CANCELLED);
    if (!loaded_by_host) throw;
  } catch (const std::exception& e) {
    Resultado(KB_RESULT_FAILED, e.what());
    if (!loaded_by_host) throw;
    try {
      ui::App().HandleException(nullptr, e);
    } catch (...) {
      // Showing the error failed too: the host still learns it from LibLastResult.
    }
  } catch (...) {
    Resultado(KB_RESULT_FAILED, "unknown exception");
    if (!loaded_by_host) throw;
    try {
      ui::App().HandleException(nullptr, Exception("unknown exception"));
    } catch (...) {
    }
  }
}

// The operation of the entry point `nome`, from the table, given the host's references.
template <class Ponteiro, class... Args>
void Opera(const char* nome, Ponteiro ExportInfo::*tipo, Args... args) {
  Chama([&] {
    const ExportInfo* e = BuscaExport(nome);
    if (!e || !(e->*tipo))
      throw Exception(std::string(nome) + ": not an operation of the export table");
    if (loaded_by_host) frame::Library::Loaded();
    (e->*tipo)(args...);
  });
}

}  // namespace

void SetLoadedByHost(bool host) { loaded_by_host = host; }

void DBSync(db::Connection* handle) {
  frame::Library& library = frame::Library::Loaded();
  if (library.Exited()) throw Exception("DBSync: the library has exited (LibExit)");
  ui::App().HandleNeeded();
  ui::App().OnException = frame::TrataExcecao;
  frame::DataModule_Library->Sync(handle);
}

void LibExit() {
  if (frame::Library* library = frame::Library::Current()) library->LibExit();
}

}  // namespace kb::exports

using kb::exports::ExportInfo;
using kb::exports::Opera;

extern "C" {

void ex_instrucao(void* ignorado, bool modal) {
  Opera(__func__, &ExportInfo::formulario, ignorado, modal);
}
void ex_impressao_cheque_pradone(void* ignorado, bool modal) {
  Opera(__func__, &ExportInfo::formulario, ignorado, modal);
}

void ex_processar_retorno_santander(KbReturnForm** form) {
  Opera(__func__, &ExportInfo::retorno, form);
}
void ex_processar_retorno_unibanco(KbReturnForm** form) {
  Opera(__func__, &ExportInfo::retorno, form);
}
void ex_processar_retorno_real(KbReturnForm** form) { Opera(__func__, &ExportInfo::retorno, form); }
void ex_processar_retorno_itau(KbReturnForm** form) { Opera(__func__, &ExportInfo::retorno, form); }
void ex_processar_retorno_hsbc(KbReturnForm** form) { Opera(__func__, &ExportInfo::retorno, form); }
void ex_processar_retorno_brasil(KbReturnForm** form) {
  Opera(__func__, &ExportInfo::retorno, form);
}
void ex_processar_retorno_cnab240(KbReturnForm** form) {
  Opera(__func__, &ExportInfo::retorno, form);
}
void ex_processar_retorno_bradescocnab240(KbReturnForm** form) {
  Opera(__func__, &ExportInfo::retorno, form);
}
void ex_processar_retorno_bradesco(KbReturnForm** form) {
  Opera(__func__, &ExportInfo::retorno, form);
}
void ex_processar_retorno_safra(KbReturnForm** form) {
  Opera(__func__, &ExportInfo::retorno, form);
}

void ex_imprime_boletos_nota_saida_real(KbDataSet** boletos, KbPrinter** impressora) {
  Opera(__func__, &ExportInfo::boleto, boletos, impressora);
}
void ex_imprime_boletos_nota_saida_credinosp(KbDataSet** boletos, KbPrinter** impressora) {
  Opera(__func__, &ExportInfo::boleto, boletos, impressora);
}
void ex_imprime_boletos_nota_saida_bradesco(KbDataSet** boletos, KbPrinter** impressora) {
  Opera(__func__, &ExportInfo::boleto, boletos, impressora);
}
void ex_imprime_boletos_nota_saida_banco_do_brasil(KbDataSet** boletos, KbPrinter** impressora) {
  Opera(__func__, &ExportInfo::boleto, boletos, impressora);
}
void ex_impressao_boleto_morelho(KbDataSet** boletos, KbPrinter** impressora) {
  Opera(__func__, &ExportInfo::boleto, boletos, impressora);
}

void ex_impressao_duplicata_durvalese(KbInvoicedNotesForm** form) {
  Opera(__func__, &ExportInfo::duplicata, form);
}
void ex_impressao_duplicata_marquesina(KbInvoicedNotesForm** form) {
  Opera(__func__, &ExportInfo::duplicata, form);
}

void ex_gera_pagamento_eletronico_safra(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_santander(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_unibanco(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_real(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_itau(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_hsbc(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_citibank(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_brasil(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_cnab240(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_bradescocnab240(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_bradesco_v2(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}
void ex_gera_pagamento_eletronico_bradesco(KbPaymentForm** form, KbPasswordDialog* senha) {
  Opera(__func__, &ExportInfo::gerador, form, senha);
}

void DBSync(void*, KbConnection* handle, void*) {
  kb::exports::Chama([handle] { kb::exports::DBSync(handle); });
}

void LibExit() {
  kb::exports::Chama([] { kb::exports::LibExit(); });
}

int LibLastResult(const char** message) { return kb::exports::UltimoResultado(message); }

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
    form(4, "ex_instrucao", "TF_Instrucao_Titulo", Instrucao);
    ret(5, "ex_processar_retorno_santander", "ProcessarRetornoSantander",
        Retorno<returns::ProcessarRetornoSantander>);
    ret(6, "ex_processar_retorno_unibanco", "ProcessarRetornoUnibanco",
        Retorno<returns::ProcessarRetornoUnibanco>);
    ret(7, "ex_processar_retorno_real", "ProcessarRetornoREAL",
        Retorno<returns::ProcessarRetornoREAL>);
    ret(8, "ex_processar_retorno_itau", "ProcessarRetornoItau",
        Retorno<returns::ProcessarRetornoItau>);
    ret(9, "ex_processar_retorno_hsbc", "ProcessarRetornoHSBC",
        Retorno<returns::ProcessarRetornoHSBC>);
    ret(10, "ex_processar_retorno_brasil", "ProcessarRetornoBrasil",
        Retorno<returns::ProcessarRetornoBrasil>);
    ret(11, "ex_processar_retorno_cnab240", "ProcessarRetornoCNAB240",
        Retorno<returns::ProcessarRetornoCNAB240>);
    ret(12, "ex_processar_retorno_bradescocnab240", "ProcessarRetornoBradescoCNAB240",
        Retorno<returns::ProcessarRetornoBradescoCNAB240>);
    ret(13, "ex_processar_retorno_bradesco", "ProcessarRetornoBradesco",
        Retorno<returns::ProcessarRetornoBradesco>);
    bol(14, "ex_imprime_boletos_nota_saida_real", "Imprime_Boletos_Nota_Saida_Real",
        Boleto<printing::Imprime_Boletos_Nota_Saida_Real>);
    bol(15, "ex_imprime_boletos_nota_saida_credinosp", "Imprime_Boletos_Nota_Saida_Credinosp",
        Boleto<printing::Imprime_Boletos_Nota_Saida_Credinosp>);
    bol(16, "ex_imprime_boletos_nota_saida_bradesco", "Imprime_Boletos_Nota_Saida_Bradesco",
        Boleto<printing::Imprime_Boletos_Nota_Saida_Bradesco>);
    bol(17, "ex_imprime_boletos_nota_saida_banco_do_brasil",
        "Imprime_Boletos_Nota_Saida_Banco_do_Brasil",
        Boleto<printing::Imprime_Boletos_Nota_Saida_Banco_do_Brasil>);
    dup(18, "ex_impressao_duplicata_durvalese", "Impressao_Duplicata_Durvalese",
        Duplicata<printing::Impressao_Duplicata_Durvalese>);
    dup(19, "ex_impressao_duplicata_marquesina", "Impressao_Duplicata_Marquesina",
        Duplicata<printing::Impressao_Duplicata_Marquesina>);
    form(20, "ex_impressao_cheque_pradone", "TF_Impressao_Cheque_Pradone", ChequePradone);
    bol(21, "ex_impressao_boleto_morelho", "Impressao_Boleto_Morelho",
        Boleto<printing::Impressao_Boleto_Morelho>);
    ret(22, "ex_processar_retorno_safra", "ProcessarRetornoSafra",
        Retorno<returns::ProcessarRetornoSafra>);
    gen(23, "ex_gera_pagamento_eletronico_safra", "GeraPagamentoEletronicoSafra",
        Gerador<remittance::GeraPagamentoEletronicoSafra>);
    gen(24, "ex_gera_pagamento_eletronico_santander", "GeraPagamentoEletronicoSantander",
        Gerador<remittance::GeraPagamentoEletronicoSantander>);
    gen(25, "ex_gera_pagamento_eletronico_unibanco", "GeraPagamentoEletronicoUnibanco",
        Gerador<remittance::GeraPagamentoEletronicoUnibanco>);
    gen(26, "ex_gera_pagamento_eletronico_real", "GeraPagamentoEletronicoReal",
        Gerador<remittance::GeraPagamentoEletronicoReal>);
    gen(27, "ex_gera_pagamento_eletronico_itau", "GeraPagamentoEletronicoItau",
        Gerador<remittance::GeraPagamentoEletronicoItau>);
    gen(28, "ex_gera_pagamento_eletronico_hsbc", "GeraPagamentoEletronicoHSBC",
        Gerador<remittance::GeraPagamentoEletronicoHSBC>);
    gen(29, "ex_gera_pagamento_eletronico_citibank", "GeraPagamentoEletronicoCitiBank",
        Gerador<remittance::GeraPagamentoEletronicoCitiBank>);
    gen(30, "ex_gera_pagamento_eletronico_brasil", "GeraPagamentoEletronicoBrasil",
        Gerador<remittance::GeraPagamentoEletronicoBrasil>);
    gen(31, "ex_gera_pagamento_eletronico_cnab240", "GeraPagamentoEletronicoCNAB240",
        Gerador<remittance::GeraPagamentoEletronicoCNAB240>);
    gen(32, "ex_gera_pagamento_eletronico_bradescocnab240",
        "GeraPagamentoEletronicoBradescoCNAB240",
        Gerador<remittance::GeraPagamentoEletronicoBradescoCNAB240>);
    gen(33, "ex_gera_pagamento_eletronico_bradesco_v2", "GeraPagamentoEletronicoBradescoV2",
        Gerador<remittance::GeraPagamentoEletronicoBradescoV2>);
    gen(34, "ex_gera_pagamento_eletronico_bradesco", "GeraPagamentoEletronicoBradesco",
        Gerador<remittance::GeraPagamentoEletronicoBradesco>);
    t.push_back({35, "DBSync", T::DBSync, "DBSync"});
    t.push_back({36, "LibExit", T::LibExit, "LibExit"});
    // How the last call ended: the one entry point beyond the ERP's, for a host that cannot
    // catch the library's exceptions.
    t.push_back({37, "LibLastResult", T::Resultado, "LibLastResult"});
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
