// The CNAB 240 batch loop over the host's datasets: the batches of Q_Lote and the reload of
// Q_Arquivo for each batch, written to the run's file.
#include "host/payment_form.h"
#include "platform/db/db.h"
#include "remittance/cnab240.h"

#include <map>
#include <utility>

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

void Bank::CheckPayment(RemittanceRun& run) const {
  db::Query& itens = *run.form().Q_Arquivo;
  record::DataSetRow item(itens);
  record::DataSetRow pagamento(*run.form().Q_Pagamento);
  record::DataSetRow parametro(*run.form().Q_Parametro);
  const bool purpose_may_be_null = Condition() == BatchCondition::ModalityFirst;
  // Each batch by purpose and modality: its row as Q_Lote reads it (the item's modality and
  // purpose) and its detail records so far, -1 once the batch was logged.
  struct Batch {
    record::MemoryRow lote;
    int count = 0;
  };
  std::map<std::pair<std::string, std::string>, Batch> batches;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const std::string modalidade = item.Text("modalidade_pagamento");
    const std::string finalidade = item.Text("finalidade_doc");
    if (modalidade.empty() || (finalidade.empty() && !purpose_may_be_null)) continue;
    auto [it, added] = batches.try_emplace({finalidade, modalidade});
    Batch& batch = it->second;
    if (added)
      batch.lote = record::MemoryRow{
          {"modalidade_pagamento", Variant(modalidade)},
          {"finalidade_doc", finalidade.empty() ? Variant() : Variant(finalidade)}};
    int& count = batch.count;
    if (count < 0) continue;
    count += Writer::DetailRecordsOf(*this, item, batch.lote, pagamento, parametro);
    if (count <= kMaxDetailRecords) continue;
    count = -1;
    run.Log("O lote da modalidade " + modalidade + " e finalidade " +
            (finalidade.empty() ? std::string("(nenhuma)") : finalidade) + " passa de " +
            std::to_string(kMaxDetailRecords) +
            " registros de detalhe, o limite do lote no CNAB 240: divida o pagamento");
  }
}

void Bank::WriteRecords(RemittanceRun& run) const {
  HostBatchSource source(run);
  Writer writer(*this, source, run.sink(), run.totals);
  writer.Run();
}

}  // namespace kb::remittance::cnab240
