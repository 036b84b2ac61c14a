// The base forms the library's forms derive from (white toolbar strip, Enter as next control,
// closing buttons, the print guard and permission check, the detail-grid editing modes) and the
// base report with the company logo, title, printing date and page number.
//
// Handlers are plain members: a descendant that replaces an event calls the base's handler as
// its inherited step. The most-derived class's constructor calls Created() (or the form is made
// with ui::CreateForm), so that FormCreate sees the descendant's own bindings.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/report/report.h"
#include "platform/ui/forms.h"

namespace kb::db {
class DataSet;
}

namespace kb::ui {
// Makes a form and runs its creation (OnCreate), as the ERP's form creation does.
template <class T, class... Args>
std::unique_ptr<T> CreateForm(Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  form->Created();
  return form;
}
}  // namespace kb::ui

namespace kb::frame {

// Which kinds of control keep Enter for themselves in a form's FormKeyPress.
enum class EnterKeepers { None, Memo, MemoAndGridSite };

// Enter as next control: on a data grid the selected column moves right (wrapping) and the key
// goes on to the grid; on a control that keeps Enter nothing happens; otherwise the key is
// swallowed and the focus moves to the next control. Other keys are left alone.
void EnterAsNextControl(ui::Form& form, char& key, EnterKeepers keepers);

// A form with the white strip across the top: a 37-pixel panel with a 5-pixel top strip, the
// toolbar (buttons 70 x 26) and a bottom line.
class TToolBarForm : public ui::Form {
 public:
  TToolBarForm(ui::Component* owner, std::string name, const std::string& caption);
  ui::Panel* Panel_ToolBar;
  ui::Panel* Panel_TopToolBar;
  ui::ToolBar* ToolBar1;
  ui::Bevel* Bevel_Panel;
};

// A toolbar form with the buttons B_OK "&OK" and B_Cancela "&Cancela" (TFilter, TF_Detail_Grid).
class TOkCancelForm : public TToolBarForm {
 public:
  TOkCancelForm(ui::Component* owner, std::string name, const std::string& caption);
  ui::SpeedButton* B_OK;
  ui::SpeedButton* B_Cancela;
};

class TF_Global_Form : public TToolBarForm {
 public:
  explicit TF_Global_Form(ui::Component* owner = nullptr, std::string name = "F_Global_Form");
  void B_SairClick();  // closes the form
};

class TF_Global_Form5 : public TToolBarForm {
 public:
  explicit TF_Global_Form5(ui::Component* owner = nullptr, std::string name = "F_Global_Form5");
  ui::Panel* Panel_Separator_1;
};

// What TF_Single_Form and TF_Single_Form5 add to their global form: the closing button, its
// Esc menu, and the handlers for the active form's name, the creation flag and Enter.
template <class GlobalForm>
class TSingleForm : public GlobalForm {
 public:
  TSingleForm(ui::Component* owner, std::string name, const std::string& hint,
              const std::string& menu_caption, bool glyph_above, EnterKeepers keepers);
  ~TSingleForm() override;
  ui::SpeedButton* B_Sair;
  ui::PopupMenu* PopupMenu3;
  ui::MenuItem* Sair1;
  void FormCreate();   // FormCriado := true
  void FormShow();     // NomeFormAtivo := the form's name
  void FormDestroy();  // NomeFormAtivo := ""
  void FormKeyPress(char& key);
  void B_SairClick();  // closes
  void Sair1Click();   // clicks B_Sair

 private:
  EnterKeepers keepers_;
};

class TF_Single_Form : public TSingleForm<TF_Global_Form> {
 public:
  // B_Sair "&Sair" (hint "Cerra la pantalla") and Sair1 "&Salir"; Enter always moves on.
  explicit TF_Single_Form(ui::Component* owner = nullptr, std::string name = "F_Single_Form");
};

class TF_Single_Form5 : public TSingleForm<TF_Global_Form5> {
 public:
  // B_Sair "&Sair" (hint "Fechar a tela", glyph above) and Sair1 "&Sair"; Enter is kept by
  // multi-line edits and grid sites.
  explicit TF_Single_Form5(ui::Component* owner = nullptr, std::string name = "F_Single_Form5");
};

class TFilter : public TOkCancelForm {
 public:
  explicit TFilter(ui::Component* owner = nullptr, std::string name = "Filter");
  void B_OKClick();       // closes
  void B_CancelaClick();  // closes
  void FormKeyPress(char& key);
};

class TF_Print_Form : public TToolBarForm {
 public:
  explicit TF_Print_Form(ui::Component* owner = nullptr, std::string name = "F_Print_Form");
  ui::SpeedButton* B_Visualiza;
  ui::SpeedButton* B_Imprime;
  ui::SpeedButton* ToolButton1;  // the divider
  ui::SpeedButton* B_Sair;
  ui::PrintDialog* PrintDialog1;
  ui::PopupMenu* PopupMenu1;

  // Keeps the descendant's handlers of B_Visualiza and B_Imprime and puts the guarded ones in
  // their place.
  void FormCreate();
  void FormShow();  // both buttons enabled by TemPermissao("print", Name)
  void FormKeyPress(char& key);
  void B_SairClick();
  void B_VisualizaClick() {}
  void B_ImprimeClick() {}
  void B_ConfiguraClick();  // runs PrintDialog1
  // The guarded buttons: a click while the kept handler still runs raises the silent abort.
  void ExecutaVisualizaFilho();
  void ExecutaImprimeFilho();

  bool BotaoClicado() const { return botao_clicado_; }

 private:
  void ExecutaFilho(const std::function<void()>& handler);
  bool botao_clicado_ = false;
  std::function<void()> evento_visualiza_filho_;
  std::function<void()> evento_imprime_filho_;
};

class TF_Detail_Grid : public TOkCancelForm {
 public:
  explicit TF_Detail_Grid(ui::Component* owner = nullptr, std::string name = "F_Detail_Grid");
  db::DataSet* MainTable = nullptr;  // belongs to the caller
  char operation = 0;                // 'N' new, 'A' alter, 'C' consult
  ui::Control* FirstTabField = nullptr;
  bool press_ok = false;
  ui::Control* ObjectField = nullptr;
  std::string ObjectFieldClass;  // class name of the control last disabled (up to 255)

  // Set the mode and the dataset, then show the form modally.
  void NovoRegistro(db::DataSet* dataset);
  void AlteraRegistro(db::DataSet* dataset);
  void ConsultaRegistro(db::DataSet* dataset);

  void FormActivate();
  void FormClose();
  void FormKeyPress(char& key);
  void B_OKClick();
  void B_CancelaClick();

 private:
  void Open(char mode, db::DataSet* dataset);
};

// The base report: A4 portrait, 10 mm margins, page header QRBand2 with the logo QRImage1 and
// the title QRLabel1, page footer QRBand4 with the ERP's name, "Emissão:" and "Página:";
// nothing printed when its dataset is empty. The logo is loaded before printing.
class TF_Relatorio_Default : public report::Report {
 public:
  // The owner only names where the report belongs; the report's holder frees it.
  explicit TF_Relatorio_Default(ui::Component* owner = nullptr,
                                std::string name = "F_Relatorio_Default");
  ui::Component* Owner() const { return owner_; }

  report::Band* QRBand2;
  report::Image* QRImage1;
  report::Label* QRLabel1;
  report::Line* QRShape1;
  report::Band* QRBand4;
  report::Line* QRShape2;
  report::Label* QRLabelSistema;
  report::SystemData* QRSysData1;  // "Emissão: " and the printing date and time
  report::SystemData* QRSysData2;  // "Página: " and the page number

  void F_Relatorio_DefaultBeforePrint();
  // Once per report object, when QRImage1 is enabled with tag 0: the company's logo, or no
  // picture; never fails.
  void CarregaLogotipo();

 private:
  ui::Component* owner_;
};

// The text of the ERP's name line in the base report's footer.
extern const char* const kNomeSistema;

}  // namespace kb::frame
