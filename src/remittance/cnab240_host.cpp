// The CNAB 240 batch loop over the host's datasets: the batches of Q_Lote and the reload of
// Q_Arquivo from sql_arquivo for each batch.
#include "host/payment_form.h"
#include "platform/db/db.h"
#include "remittance/cnab240.h"

namespace kb::remittance::cnab240 {

HostBatchSource::HostBatchSource(host::TF_Enviar_Pagamento_Banco& form)
    : form_(form),
      pagamento_(*form.Q_Pagamento),
      parametro_(*form.Q_Parametro),
      lote_(*form.Q_Lote),
      arquivo_(*form.Q_Arquivo) {}

void HostBatchSource::OpenBatches() {
  db::Query& q = *form_.Q_Lote;
  q.Close();
  q.ParamByName("sequencial_pagamento").SetAsFloat(pagamento_.Float("sequencial_pagamento"));
  q.Open();
  q.First();
  lote_.Rebind();
}

bool HostBatchSource::BatchesEof() { return form_.Q_Lote->Eof(); }

void HostBatchSource::NextBatch() { form_.Q_Lote->Next(); }

void HostBatchSource::OpenItems(BatchCondition condition) {
  db::Query& q = *form_.Q_Arquivo;
  const std::string finalidade = lote_.Text("finalidade_doc");
  bool binds_finalidade = false;
  const auto lines = BatchConditionLines(condition, finalidade, &binds_finalidade);
  q.Close();
  q.SQL.Clear();
  q.SQL.SetText(form_.sql_arquivo);
  for (const auto& line : lines) q.SQL.Add(line);
  q.ParamByName("sequencial_pagamento").SetAsFloat(pagamento_.Float("sequencial_pagamento"));
  q.ParamByName("data_pagamento").SetAsDateTime(pagamento_.Date("data_pagamento"));
  q.ParamByName("MODALIDADE_PAGAMENTO").SetAsString(lote_.Text("modalidade_pagamento"));
  if (binds_finalidade) q.ParamByName("FINALIDADE_DOC").SetAsString(finalidade);
  q.Open();
  q.First();
  arquivo_.Rebind();
}

bool HostBatchSource::ItemsEof() { return form_.Q_Arquivo->Eof(); }

void HostBatchSource::NextItem() { form_.Q_Arquivo->Next(); }

}  // namespace kb::remittance::cnab240
