// Error translation: the error form F_Erro, which shows the ERP's readable text for a technical
// message and lets the user copy both, and the accounting-inconsistency viewer that replaces it
// for "CTB_ONLINE" errors.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "frame/base_forms.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/forms.h"

namespace kb::frame {

class TF_Erro : public ui::Form {
 public:
  explicit TF_Erro(ui::Component* owner);
  ~TF_Erro() override;

  ui::Memo* Memo1;                // the readable message
  ui::SpeedButton* SpeedButton1;  // "&OK"
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* Copiarinformaestcnicas1;  // "Copiar informações técnicas"
  ui::MenuItem* Fechar1;                  // "Fechar" (Enter)

  // The handler of unhandled exceptions: shows the readable text of the message in this form
  // (modal), or for a "CTB_ONLINE" message records, lists and clears the accounting
  // inconsistencies. Returns when the user has closed the form or the viewer. When the
  // database cannot give a readable text, the technical message is shown as it stands.
  void Translate(ui::Component* sender, const std::exception& e);

  void SpeedButton1Click();
  // Puts on the clipboard the readable and the technical message, each under its heading.
  void Copiarinformaestcnicas1Click();

  const std::string& MensagemTecnica() const {
    return sMensagemTecnica;
  }

 private:
  std::string sMensagemTecnica;
};

// The list of accounting inconsistencies, shown by Translate for a "CTB_ONLINE" error.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner);
  ~TF_ProcessarContabilizacaoInconsistencia() override;

  ui::SpeedButton* B_Imprime;   // "&Imprime"
  db::Query* Q_Inconsistencia;  // open as soon as the form exists
  ui::DBGrid* cxGrid1;
  std::string sEmpresaContabil;
  std::string sPeriodoContabil;

  // The report on the same rows (the label texts are set before it prints).
  report::Report& Relatorio() {
    return *relatorio_;
  }
  // The grid's footer under the company column: the row count, "Total:1.234".
  std::string RodapeTotal() const;

  void B_ImprimeClick();
  void RelatorioBeforePrint();

 private:
  void MontaRelatorio();
  std::unique_ptr<db::Query> q_inconsistencia_;
  std::unique_ptr<report::Report> relatorio_;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

// The error form on a console: its readable message is said where the console says errors
// ("Error: ...", standard error on the terminal, after the line "Form: F_Erro (Mensagem)" that
// introduces it) and the form closes with OK, so that a script's next line goes to the form it
// was meant for.
void MostraErroNoConsole(ui::ConsoleUi& console);

}  // namespace kb::frame
