// The CNAB 240 batch loop over the host's datasets: the batches of Q_Lote and the reload of
// Q_Arquivo for each batch, written to the run's file.
#include "host/payment_form.h"
#include "platform/db/db.h"
#include "remittance/cnab240.h"

namespace kb::remittance::cnab240 {

HostBatchSource::HostBatchSource(RemittanceRun& run)
    : run_(run),
      pagamento_(*run.form().Q_Pagamento),
      parametro_(*run.form().Q_Parametro),
      lote_(*run.form().Q_Lote),
      arquivo_(*run.form().Q_Arquivo) {}

void HostBatchSource::OpenBatches() {
  db::Query& q = *run_.form().Q_Lote;
  q.Close();
  q.ParamByName("sequencial_pagamento").SetAsFloat(pagamento_.Float("sequencial_pagamento"));
  q.Open();
  q.First();
  lote_.Rebind();
}

bool HostBatchSource::BatchesEof() { return run_.form().Q_Lote->Eof(); }

void HostBatchSource::NextBatch() { run_.form().Q_Lote->Next(); }

void HostBatchSource::OpenItems(BatchCondition condition) {
  const std::string finalidade = lote_.Text("finalidade_doc");
  const std::string modalidade = lote_.Text("modalidade_pagamento");
  bool binds_finalidade = false;
  const auto lines = BatchConditionLines(condition, finalidade, &binds_finalidade);
  run_.ReloadItems(lines, [&](db::Query& q) {
    q.ParamByName("MODALIDADE_PAGAMENTO").SetAsString(modalidade);
    if (binds_finalidade) q.ParamByName("FINALIDADE_DOC").SetAsString(finalidade);
  });
  arquivo_.Rebind();
}

bool HostBatchSource::ItemsEof() { return run_.form().Q_Arquivo->Eof(); }

void HostBatchSource::NextItem() { run_.form().Q_Arquivo->Next(); }

void Bank::WriteRecords(RemittanceRun& run) const {
  HostBatchSource source(run);
  Writer writer(*this, source, run.sink(), run.totals);
  writer.Run();
}

}  // namespace kb::remittance::cnab240
