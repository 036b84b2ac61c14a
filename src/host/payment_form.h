// The host's payment form and its password dialog, as the ERP's host program hands them to the
// remittance generators: the payment, the account's parameters, the items (with the saved SQL
// text sql_arquivo), the day's remittance number and the CNAB 240 batches.
#pragma once

#include <memory>
#include <string>

#include "common/check_cpf_cgc.h"
#include "platform/db/db.h"
#include "platform/ui/forms.h"

namespace kb::host {

class TF_Enviar_Pagamento_Banco : public ui::Form {
 public:
  explicit TF_Enviar_Pagamento_Banco(db::Database* db, ui::Component* owner = nullptr);
  ~TF_Enviar_Pagamento_Banco() override;

  db::Query* Q_Pagamento;  // current row: the payment
  db::Query* Q_Parametro;  // current row: the account's payment parameters
  db::Query* Q_Arquivo;    // the items; params SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO
  db::Query* Q_Remessa;    // params data (the day), conta; field remessa
  db::Query* Q_Lote;       // param SEQUENCIAL_PAGAMENTO; the CNAB 240 batches
  std::string sql_arquivo; // the SQL text of Q_Arquivo: "SELECT ... FROM (...) V", no condition

  // Opens the form's datasets for one payment, as the host does before it calls a generator.
  // Raises kb::Exception("Pagamento N não encontrado") when there is no such payment.
  void LoadPayment(double sequencial_pagamento);

 private:
  std::unique_ptr<db::Query> q_pagamento_, q_parametro_, q_arquivo_, q_remessa_, q_lote_;
};

class TF_Enviar_Pagamento_Banco_Senha : public ui::Form {
 public:
  explicit TF_Enviar_Pagamento_Banco_Senha(ui::Component* owner = nullptr);
  ~TF_Enviar_Pagamento_Banco_Senha() override;

  ui::OpenDialog* OpenDialog1;  // default extension "REM"
  common::TCheckCGC* CheckCGC1;
  common::TCheckCPF* CheckCPF1;
  double valor_total_gerado = 0;
  double valor_total = 0;
  double qtde_registros_controle = 0;
  double qtde_registros_arquivo = 0;

 private:
  std::unique_ptr<ui::OpenDialog> open_dialog_;
  std::unique_ptr<common::TCheckCGC> check_cgc_;
  std::unique_ptr<common::TCheckCPF> check_cpf_;
};

}  // namespace kb::host
