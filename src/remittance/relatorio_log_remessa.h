// The report of the remittance validation log: every row of KEMTO_FIN.LOG_REMESSA_PAGFOR with its
// title number and supplier name, under the company, payment date and payment number that the
// generator fills in.
#pragma once

#include <memory>

#include "platform/db/db.h"
#include "platform/report/report.h"
#include "platform/ui/forms.h"

namespace kb::remittance {

class TF_Relatorio_Log_Remessa_Pagfor : public report::Report {
 public:
  // The owner is the generator's payment form; the dataset runs on Data_Base.
  explicit TF_Relatorio_Log_Remessa_Pagfor(ui::Component* owner = nullptr);
  ~TF_Relatorio_Log_Remessa_Pagfor() override;

  report::Label* QRLabel1;   // "Inconsistências Arquivo Remessa Pag-For"
  report::Label* QRLabel2;   // company
  report::Label* QRLabel3;   // payment date
  report::Label* QRLabel11;  // payment number
  db::Query* Q_Relatorio;

 private:
  ui::Component* owner_;
  std::unique_ptr<db::Query> q_relatorio_;
};

}  // namespace kb::remittance
