// Demo step: the supplier-payment files of the layouts without batches, written by their exports
// on the demo database into DIR/remessa: Bradesco Pag-For in both versions (payments 141 and 142,
// one item of every Pag-For modality), Safra (payment 143, one item of each form) and Citibank
// (payment 144, a payee at Citibank and one elsewhere).
#include <filesystem>

#include "app/demo/steps.h"
#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/library.h"
#include "host/payment_form.h"
#include "platform/errors.h"
#include "platform/textfile.h"

namespace kb::app {

namespace {

using Export = void (*)(host::TF_Enviar_Pagamento_Banco**, host::TF_Enviar_Pagamento_Banco_Senha*);

struct Remessa {
  const char* layout;
  Export exporta;
  int pagamento;
  const char* itens;
};

const Remessa kRemessas[] = {
    {"Bradesco Pag-For (CNAB 500)", ex_gera_pagamento_eletronico_bradesco, 141,
     "11 items: credit, payment order to a favoured party, DOC, savings, two TEDs, tracked titles "
     "at Bradesco and Itaú, boletos of Bradesco and Itaú, a transfer; late and discounted titles"},
    {"Bradesco Pag-For, second version", ex_gera_pagamento_eletronico_bradesco_v2, 142,
     "the same 11 items; the favoured parties' records name their supplier"},
    {"Safra (CNAB 400)", ex_gera_pagamento_eletronico_safra, 143,
     "3 items, one of each form: TED, cheque, boleto"},
    {"Citibank (CNAB 600)", ex_gera_pagamento_eletronico_citibank, 144,
     "2 items: a payee at Citibank, a payee at Itaú"},
};

void Escreve(std::ostream& out, const std::string& dir, const Remessa& r) {
  out << r.layout << ", payment " << r.pagamento << ": " << r.itens << "\n";
  try {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(r.pagamento);
    host::TF_Enviar_Pagamento_Banco* ref = &form;
    r.exporta(&ref, &senha);
    db::Query q(&frame::Data_Base());
    q.SQL.Add("SELECT NOME_ARQUIVO, SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
    q.SQL.Add(" WHERE SEQUENCIAL_PAGAMENTO = :pagamento");
    q.ParamByName("pagamento").SetAsInteger(r.pagamento);
    q.Open();
    const std::string path = dir + "/" + q.FieldByName("NOME_ARQUIVO").AsString() + ".REM";
    out << "  payment " << r.pagamento << " is now " << q.FieldByName("SITUACAO").AsString()
        << " (sent), file " << path << "\n";
    if (FileExists(path)) {
      const auto lines = ReadAllLines(path);
      out << "  " << lines.size() << " records; the first begins "
          << (lines.empty() ? std::string() : lines[0].substr(0, 60)) << "\n";
    }
  } catch (const EAbort&) {
    out << "  the run stopped after telling why\n";
  } catch (const std::exception& e) {
    out << "  error: " << e.what() << "\n";
  }
}

}  // namespace

void DemoPagForSafraCitibank(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "Bradesco Pag-For, Safra and Citibank remittances")) return;
  DemoSession session(ctx);
  std::string dir;
  for (int conta : {141, 143, 144}) dir = DemoRemittanceDirectory(ctx, conta);
  out << "remittance directory " << dir << "\n";
  for (const Remessa& r : kRemessas) Escreve(out, dir, r);
  LibExit();
}

}  // namespace kb::app
