// The CNAB 240 batch loop over the host's datasets: the batches of Q_Lote and the reload of
// Q_Arquivo for each batch, written to the run's file.
#include "host/payment_form.h"
#include "platform/db/db.h"
#include "remittance/cnab240.h"

#include <map>
#include <optional>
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
  // purpose), the writing of its items counted and summed, whether it was logged for its count,
  // and its last item (its number in Q_Arquivo).
  struct Batch {
    record::MemoryRow lote;
    FileTotals totals;
    std::optional<Writer> tally;
    bool logged = false;
    int last_item = 0;
  };
  auto lote = [](const std::string& finalidade, const std::string& modalidade) {
    return "lote da modalidade " + modalidade + " e finalidade " +
           (finalidade.empty() ? std::string("(nenhuma)") : finalidade);
  };
  std::map<std::pair<std::string, std::string>, Batch> batches;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const std::string modalidade = item.Text("modalidade_pagamento");
    const std::string finalidade = item.Text("finalidade_doc");
    if (modalidade.empty() || (finalidade.empty() && !purpose_may_be_null)) continue;
    auto [it, added] = batches.try_emplace({finalidade, modalidade});
    Batch& batch = it->second;
    if (added) {
      batch.lote = record::MemoryRow{
          {"numero_lote", Variant(static_cast<int64_t>(batches.size()))},
          {"modalidade_pagamento", Variant(modalidade)},
          {"finalidade_doc", finalidade.empty() ? Variant() : Variant(finalidade)}};
      batch.tally.emplace(Writer::Counting(*this, batch.totals, batch.lote, pagamento, parametro));
    }
    batch.tally->Tally(item);
    if (auto valor = batch.tally->TakeLongAmount()) run.Log(ItemFieldFault(*valor));
    batch.last_item = itens.RecNo();
    if (batch.logged || batch.tally->counters().batch_sequence <= kMaxDetailRecords) continue;
    batch.logged = true;
    run.Log("O " + lote(finalidade, modalidade) + " passa de " + std::to_string(kMaxDetailRecords) +
            " registros de detalhe, o limite do lote no CNAB 240: divida o pagamento");
  }
  // What each batch's trailer would hold, once its items are summed.
  for (auto& [key, batch] : batches) {
    Context& ctx = batch.tally->context();
    std::optional<record::LongField> longo;
    try {
      longo = record::FirstLongField(BatchTrailer(ctx), ctx);
    } catch (const std::exception&) {
      // A trailer that cannot be made is told by the writing.
    }
    if (!longo) continue;
    itens.SetRecNo(batch.last_item);
    run.Log(TrailerFault(
        "do " + lote(key.first, key.second) + " do pagamento " + pagamento.Text("sequencial_pagamento"),
        "trailer do lote", *longo));
  }
}

void Bank::WriteRecords(RemittanceRun& run) const {
  HostBatchSource source(run);
  Writer writer(*this, source, run.sink(), run.totals);
  writer.Run();
}

}  // namespace kb::remittance::cnab240
