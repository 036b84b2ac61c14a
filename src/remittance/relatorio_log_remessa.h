// The report of the remittance validation log: every row of KEMTO_FIN.LOG_REMESSA_PAGFOR with its
// title number and supplier name, under the company, payment date and payment number that the
// generator fills in.
#pragma once

#include <memory>

#include "frame/base_forms.h"
#include "platform/db/db.h"
#include "platform/ui/forms.h"

namespace kb::remittance {

// On the base report (logo, title, footer with the printing date and page).
class TF_Relatorio_Log_Remessa_Pagfor : public frame::TF_Relatorio_Default {
 public:
  // The owner is the generator's payment form; the dataset runs on Data_Base.
  explicit TF_Relatorio_Log_Remessa_Pagfor(ui::Component* owner = nullptr);
  ~TF_Relatorio_Log_Remessa_Pagfor() override;

  report::Label* QRLabel2;   // company
  report::Label* QRLabel3;   // payment date
  report::Label* QRLabel11;  // payment number
  db::Query* Q_Relatorio;

 private:
  std::unique_ptr<db::Query> q_relatorio_;
};

}  // namespace kb::remittance
