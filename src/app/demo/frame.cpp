// Demo step: the library's start-up, DBSync on the demo database, the export table, one error
// translated through F_Erro, the accounting-inconsistency viewer printed to PDF, and LibExit.
#include "app/demo/steps.h"
#include "frame/data_module.h"
#include "frame/erro.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "host/return_form.h"
#include "platform/errors.h"

namespace kb::app {

namespace {

// Whether a return reader is built: one asked to read a file that is not there answers with
// something else than "not available" (a reader only fills the host's dataset).
bool LeitorDisponivel(const exports::ExportInfo& e, db::Database& db) {
  host::TF_Processar_Retorno form(&db);
  form.Edit2->SetText("/nonexistent/kemto-bank-demo.ret");
  host::TF_Processar_Retorno* ref = &form;
  try {
    e.retorno(&ref);
  } catch (const ENotAvailable&) {
    return false;
  } catch (const std::exception&) {
  }
  return true;
}

void Executa(const std::string& sql) {
  db::Query q(&frame::Data_Base());
  q.SQL.Add(sql);
  q.ExecSQL();
}

}  // namespace

void DemoFrame(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  out << "\n== The library frame ==\n";
  if (!ctx.connection) {
    out << "no demo database: skipped\n";
    return;
  }
  DemoConsole demo_console(ctx);
  ui::ConsoleUi& console = demo_console.console();

  frame::Library library;
  out << "start-up: F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, "
         "F_PesquisaGlobal5Report, F_Erro and DataModule_Library created\n";
  DBSync(nullptr, ctx.connection.get(), nullptr);
  out << "DBSync: the library works on the host's connection (language "
      << frame::DataModule_Library->siLangDispatcher_Main.ActiveLanguage << ")\n";

  out << "exports:\n";
  for (const auto& e : exports::TabelaExports()) {
    out << "  " << (e.ordinal < 10 ? " " : "") << e.ordinal << "  " << e.nome << " -> " << e.rotina;
    if (e.tipo == exports::TipoExport::Retorno)
      out << (LeitorDisponivel(e, frame::Data_Base()) ? "" : "  (not yet available)");
    out << "\n";
  }

  // An error in one of the library's forms, as the user meets it.
  console.OnModal("F_Erro", [&out](ui::Form& f) {
    auto& erro = static_cast<frame::TF_Erro&>(f);
    out << "F_Erro shows: " << erro.Memo1->Lines.Text();
    erro.Copiarinformaestcnicas1->Click();
    return ui::ModalResult::Ok;
  });
  ui::App().Guard(nullptr, [] { Executa("select * from KEMTO.TABELA_QUE_NAO_EXISTE"); });

  // An accounting error: the viewer lists the inconsistencies and prints them.
  Executa(
      "INSERT INTO KEMTO_FIS.INCONSISTENCIA_PENDENTE (USUARIO, CODIGO_EMPRESA, DATA, CHAVE, "
      "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (USER, 1, SYSDATE, 'NF 1234/1', 'NF-e', '1234', "
      "'Conta contábil de receita não informada para o CFOP 5102')");
  console.OnModal("F_ProcessarContabilizacaoInconsistencia", [&out](ui::Form& f) {
    auto& viewer = static_cast<frame::TF_ProcessarContabilizacaoInconsistencia&>(f);
    out << "Inconsistências Contábeis: " << viewer.RodapeTotal() << "\n";
    viewer.B_Imprime->Click();
    return ui::ModalResult::Ok;
  });
  ui::App().Guard(nullptr, [] { throw EDatabaseError("ORA-20500: CTB_ONLINE: lançamento 1234"); });

  ::LibExit();
  out << "LibExit: the dialogs, the error form and the data module are gone; the host keeps its "
         "connection\n";
}

}  // namespace kb::app
