// The library's top door: the exported operations, with C linkage, as the ERP's host calls them.
// Each takes the locations of the host's own objects, in the table's order, and forwards them
// unchanged to its routine; none catches anything. Ordinals 1-3 belong to the runtime.
#pragma once

#include <string>
#include <vector>

#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "printing/printing.h"

// The library's own code is built with hidden visibility: of all it defines, only what carries
// this mark (the entry points below) is in the shared library's dynamic symbol table, beside
// the linker's version script (libkemtobank.map), which lists the same names.
#define KB_EXPORT __attribute__((visibility("default")))

extern "C" {

// 4 and 20: the form operations; the first argument is ignored, the flag asks for a modal form.
KB_EXPORT void ex_instrucao(void* ignorado, bool modal);
KB_EXPORT void ex_impressao_cheque_pradone(void* ignorado, bool modal);

// 5-13 and 22: return readers, given the host's return form by reference.
KB_EXPORT void ex_processar_retorno_santander(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_unibanco(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_real(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_itau(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_hsbc(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_brasil(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_cnab240(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_bradescocnab240(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_bradesco(kb::host::TF_Processar_Retorno** form);
KB_EXPORT void ex_processar_retorno_safra(kb::host::TF_Processar_Retorno** form);

// 14-17 and 21: boletos, given the host's boleto dataset and matrix printer by reference.
KB_EXPORT void ex_imprime_boletos_nota_saida_real(kb::db::DataSet** boletos,
                                                  kb::print::TRDprint** impressora);
KB_EXPORT void ex_imprime_boletos_nota_saida_credinosp(kb::db::DataSet** boletos,
                                                       kb::print::TRDprint** impressora);
KB_EXPORT void ex_imprime_boletos_nota_saida_bradesco(kb::db::DataSet** boletos,
                                                      kb::print::TRDprint** impressora);
KB_EXPORT void ex_imprime_boletos_nota_saida_banco_do_brasil(kb::db::DataSet** boletos,
                                                             kb::print::TRDprint** impressora);
KB_EXPORT void ex_impressao_boleto_morelho(kb::db::DataSet** boletos,
                                           kb::print::TRDprint** impressora);

// 18-19: duplicatas, given the host's invoiced-notes form by reference.
KB_EXPORT void ex_impressao_duplicata_durvalese(kb::host::TF_Nota_Faturada** form);
KB_EXPORT void ex_impressao_duplicata_marquesina(kb::host::TF_Nota_Faturada** form);

// 23-34: remittance generators, given the host's payment form by reference and its password
// dialog.
KB_EXPORT void ex_gera_pagamento_eletronico_safra(kb::host::TF_Enviar_Pagamento_Banco** form,
                                                  kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_santander(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_unibanco(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_real(kb::host::TF_Enviar_Pagamento_Banco** form,
                                                 kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_itau(kb::host::TF_Enviar_Pagamento_Banco** form,
                                                 kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_hsbc(kb::host::TF_Enviar_Pagamento_Banco** form,
                                                 kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_citibank(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_brasil(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_cnab240(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_bradescocnab240(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_bradesco_v2(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);
KB_EXPORT void ex_gera_pagamento_eletronico_bradesco(
    kb::host::TF_Enviar_Pagamento_Banco** form, kb::host::TF_Enviar_Pagamento_Banco_Senha* senha);

// 35: hands the host's open connection to the library (the first and third arguments are
// ignored). Installs the error translator, then attaches the data module's database.
KB_EXPORT void DBSync(void* ignorado1, kb::db::Connection* handle, void* ignorado3);
// 36: frees the library's dialogs, error form and data module; the host keeps its connection.
KB_EXPORT void LibExit();

}  // extern "C"

namespace kb::exports {

// The export table as data, for the command-line host and the demo.
enum class TipoExport { Formulario, Retorno, Boleto, Duplicata, Gerador, DBSync, LibExit };

using ExportFormulario = void (*)(void*, bool);
using ExportRetorno = void (*)(host::TF_Processar_Retorno**);
using ExportBoleto = void (*)(db::DataSet**, print::TRDprint**);
using ExportDuplicata = void (*)(host::TF_Nota_Faturada**);
using ExportGerador = void (*)(host::TF_Enviar_Pagamento_Banco**,
                               host::TF_Enviar_Pagamento_Banco_Senha*);

struct ExportInfo {
  int ordinal;
  const char* nome;  // "ex_gera_pagamento_eletronico_itau"
  TipoExport tipo;
  const char* rotina;  // what it reaches: "GeraPagamentoEletronicoItau"
  // The entry point of its kind (the others are null).
  ExportFormulario formulario = nullptr;
  ExportRetorno retorno = nullptr;
  ExportBoleto boleto = nullptr;
  ExportDuplicata duplicata = nullptr;
  ExportGerador gerador = nullptr;
};

// Ordinals 4 to 36, in order.
const std::vector<ExportInfo>& TabelaExports();
// The entry of that name, or nullptr.
const ExportInfo* BuscaExport(const std::string& nome);

}  // namespace kb::exports
