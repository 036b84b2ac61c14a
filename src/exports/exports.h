// The library's top door: the export table, whose entry points (declared with C linkage in
// the installed header kemtobank.h, beside the host's objects) a host loads and calls. Each
// operation forwards the locations of the host's own objects, in the table's order, unchanged
// to its routine. Ordinals 1-3 belong to the runtime.
#pragma once

#include <kemtobank.h>

#include <string>
#include <vector>

#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "printing/printing.h"

namespace kb::exports {

// The export table as data, for the command-line host and the demo.
enum class TipoExport {
  Formulario,
  Retorno,
  Boleto,
  Duplicata,
  Gerador,
  DBSync,
  LibExit,
  Resultado,  // LibLastResult
};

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
  // The operation of its kind (the others are null), as C++: it raises what its routine raises,
  // for the programs that link the library's objects and catch them (the command line, the
  // tests). The entry point of that name runs the same.
  ExportFormulario formulario = nullptr;
  ExportRetorno retorno = nullptr;
  ExportBoleto boleto = nullptr;
  ExportDuplicata duplicata = nullptr;
  ExportGerador gerador = nullptr;
};

// Ordinals 4 to 37, in order: the ERP's (4 to 36) and LibLastResult.
const std::vector<ExportInfo>& TabelaExports();
// The entry of that name, or nullptr.
const ExportInfo* BuscaExport(const std::string& nome);

// DBSync and LibExit as C++ (they raise what fails).
void DBSync(db::Connection* handle);
void LibExit();

// How the entry points end when what they run raises. In the programs that link the library's
// objects (the command line, the tests), which are C++ and catch what the ERP's routines raise
// as the ERP's host does, it travels on to the caller. In the shared library a host loads, no
// exception leaves an entry point: the silent abort returns quietly, any other failure is shown
// to the user through the library's error path (the error form after DBSync, else an error
// dialog) and returns; LibLastResult gives the outcome either way. The shared library also
// starts the library at the first call of any entry point, as its loading would.
void SetLoadedByHost(bool loaded_by_host);

}  // namespace kb::exports
