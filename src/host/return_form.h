// The host's return form, as the ERP's host program hands it to the return readers: the file
// name, the result dataset Q_Retorno (cached, never applied by the library), the caption, the
// item lookup query, the process button and the file-kind number.
#pragma once

#include <memory>
#include <string>

#include "platform/db/db.h"
#include "platform/ui/forms.h"

namespace kb::host {

class TF_Processar_Retorno : public ui::Form {
 public:
  explicit TF_Processar_Retorno(db::Database* db, ui::Component* owner = nullptr);
  ~TF_Processar_Retorno() override;

  ui::Edit* Edit2;                  // the return file's path
  db::Query* Q_Retorno;             // one template row over DUAL; typed, sized fields
  ui::Label* Label8;                // the file's kind, as the readers name it
  db::Query* Q_LocalizaPagamento;   // param id_titulo_pagar_modalidade
  ui::Button* b_processa;           // "&Processa Retorno", disabled at first
  int tipo_arquivo_retorno = 0;     // 0 payments, 1 scheduling/consistency
  // Lines that answer an item but could not be read, left out of the result (set by the run).
  int linhas_fora_do_resultado = 0;

  void Repaint() { ++repaint_count; }
  int repaint_count = 0;

 private:
  std::unique_ptr<db::Query> q_retorno_, q_localiza_;
  std::unique_ptr<ui::Edit> edit2_;
  std::unique_ptr<ui::Label> label8_;
  std::unique_ptr<ui::Button> b_processa_;
};

}  // namespace kb::host
