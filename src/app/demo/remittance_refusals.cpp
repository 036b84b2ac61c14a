// Demo step: what keeps a payment from being paid twice or in another bank's layout, as the
// command line runs it (its output and exit code): a second run of the Itaú payment 1, sent in
// its own step, and the HSBC generator on payment 33 of the Santander account (sent again on
// purpose). Neither writes a file or changes the payment. Then what the command line refuses
// rather than tell of a success: the Itaú payment sent again into a remittance folder that is
// not there, and with a bill whose code carries another amount than the item's, the Santander
// and the generic CNAB 240 readers given Itaú's return file, the Pag-For reader given
// Unibanco's, and boletos and duplicatas of titles and invoices the host
// does not find; each leaves everything as it was.
#include <functional>
#include <iostream>
#include <ostream>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "platform/db/db.h"

namespace kb::app {

namespace {

void Run(std::ostream& out, const Args& args) {
  out << "$ kemto-bank run";
  for (const std::string& a : args) out << " " << a;
  out << "\n" << std::flush;
  const int rc = CmdRun(args);
  std::cout << std::flush;
  std::cerr << std::flush;
  out << "exit code " << rc << "\n";
}

// A column of the rows of `table` that `where` selects, set to `value` for the runs of `work`
// and set back.
void WithValue(DemoContext& ctx, const std::string& table, const std::string& column,
               const std::string& where, const std::string& value, const std::function<void()>& work) {
  db::Database d("DemoRefusals");
  d.AttachHandle(ctx.connection.get());
  auto set = [&](const std::string& v) {
    db::Query q(&d);
    q.SQL = {"UPDATE " + table + " SET " + column + " = :v WHERE " + where};
    q.ParamByName("v").SetAsString(v);
    q.ExecSQL();
  };
  db::Query q(&d);
  q.SQL = {"SELECT " + column + " FROM " + table + " WHERE " + where};
  q.Open();
  const std::string before = q.Fields(0).AsString();
  q.Close();
  set(value);
  try {
    work();
  } catch (...) {
    set(before);
    d.DetachHandle();
    throw;
  }
  set(before);
  d.DetachHandle();
}

}  // namespace

void DemoRemittanceRefusals(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "Payments the host and the generators refuse")) return;
  const std::string erp = ctx.dir + "/erp";
  const Args kRuns[] = {
      {"ex_gera_pagamento_eletronico_itau", erp, "--pagamento", "1", "--yes"},
      // Sent again on purpose, but not in another bank's layout.
      {"ex_gera_pagamento_eletronico_hsbc", erp, "--pagamento", "33", "--reenviar", "--yes"},
  };
  for (const Args& args : kRuns) Run(out, args);

  out << "\n== What the command line refuses rather than tell of a success ==\n";
  // The account's remittance folder named where nothing is: the run says which parameter names
  // it, writes nothing and leaves the payment as it was.
  const std::string ausente = ctx.dir + "/remessa_ausente";
  out << "(the Itaú account's remittance folder set to " << ausente << ", which is not there)\n";
  WithValue(ctx, "KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO", "DIRETORIO_ARQUIVO_REMESSA",
            "SEQUENCIAL_CONTA_CORRENTE = 1", ausente, [&] {
              Run(out, {"ex_gera_pagamento_eletronico_itau", erp, "--pagamento", "1", "--reenviar", "--yes"});
            });
  // The FGTS bill of 612,80 (item 115) given a line whose code carries 651,28, the amount the
  // bank would pay: the item is refused in the validation log, naming both amounts.
  const std::string linha = "856400000068512802391122223330001817202403000070";
  out << "(the Itaú payment's FGTS bill of 612,80 given the line " << linha << ", of 651,28)\n";
  WithValue(ctx, "KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO", "LINHA_DIGITAVEL_BOLETO", "SEQUENCIAL_ITEM_PAGAMENTO = 115",
            linha, [&] {
              Run(out, {"ex_gera_pagamento_eletronico_itau", erp, "--pagamento", "1", "--reenviar", "--yes"});
            });
  const std::string itau = db::Connection::DataDir() + "/demo/itau_retorno.ret";
  const Args kRefusals[] = {
      // Another bank's return file: refused by both banks before any row.
      {"ex_processar_retorno_santander", erp, "--arquivo", itau},
      // The reader of any bank leaves a bank's file to the bank's own reader.
      {"ex_processar_retorno_cnab240", erp, "--arquivo", itau},
      // Another layout's file, whose header names no bank: no payment record of the reader's.
      {"ex_processar_retorno_bradesco", erp, "--arquivo",
       db::Connection::DataDir() + "/demo/unibanco_retorno.ret"},
      // A selection the host does not find: nothing printed, no file replaced.
      {"ex_imprime_boletos_nota_saida_banco_do_brasil", erp, "--titulos", "999", "--primeiro-boleto",
       "1", "--yes"},
      {"ex_impressao_duplicata_marquesina", erp, "--notas", "9"},
  };
  for (const Args& args : kRefusals) Run(out, args);
}

}  // namespace kb::app
