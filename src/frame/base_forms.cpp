// The base forms and the base report: their look, their handlers and the shared Enter rule.
#include "frame/base_forms.h"

#include "frame/kemto.h"
#include "platform/db/db.h"
#include "platform/errors.h"

namespace kb::frame {

const char* const kNomeSistema = "Kemto ERP";

// Enter acts as Tab, with three exceptions. A plain data grid moves to its next column and still
// receives the key. A memo keeps Enter under Memo and MemoAndGridSite. A grid site keeps it only
// under MemoAndGridSite. For example, TF_Single_Form passes None, so Enter in a memo moves focus
// on, while TF_Single_Form5 lets both keep it.
void EnterAsNextControl(ui::Form& form, char& key, EnterKeepers keepers) {
  if (key != ui::kKeyEnter) return;
  ui::Control* active = form.ActiveControl;
  auto* grid = dynamic_cast<ui::DBGrid*>(active);
  // A control that is both a DBGrid and a CxGrid counts as a grid site, so it skips the column
  // step and follows the keepers rule.
  const bool grid_site = dynamic_cast<ui::CxGrid*>(active) != nullptr;
  if (grid && !grid_site) {
    grid->NextColumn();
    return;  // the key goes on to the grid
  }
  const bool memo = dynamic_cast<ui::Memo*>(active) != nullptr;
  if ((memo && keepers != EnterKeepers::None) ||
      (grid_site && keepers == EnterKeepers::MemoAndGridSite)) {
    return;
  }
  // Zeroing the key stops the control from also receiving the Enter that has just moved focus.
  key = 0;
  form.SelectNext();
}

namespace {

// The button is made with the bar as its owner; with no hint given, it has an empty one.
ui::SpeedButton* ToolButton(ui::ToolBar* bar, const std::string& name, const std::string& caption,
                            const std::string& hint = {}) {
  auto* b = new ui::SpeedButton(bar, name);
  b->Caption = caption;
  b->Hint = hint;
  return b;
}

}  // namespace

// ---- The toolbar forms ----

TToolBarForm::TToolBarForm(ui::Component* owner, std::string name, const std::string& caption)
    : ui::Form(owner, std::move(name)) {
  Caption = caption;
  Panel_ToolBar = new ui::Panel(this, "Panel_ToolBar");
  Panel_ToolBar->Color = "clWhite";
  Panel_ToolBar->Height = 37;
  // The subclasses put their buttons on ToolBar1 inside this 37-high panel; the 5-high white strip
  // and the bevel are plain decoration.
  Panel_TopToolBar = new ui::Panel(Panel_ToolBar, "Panel_TopToolBar");
  Panel_TopToolBar->Color = "clWhite";
  Panel_TopToolBar->Height = 5;
  ToolBar1 = new ui::ToolBar(Panel_ToolBar, "ToolBar1");
  ToolBar1->ButtonWidth = 70;
  ToolBar1->ButtonHeight = 26;
  Bevel_Panel = new ui::Bevel(Panel_ToolBar, "Bevel_Panel");
}

TOkCancelForm::TOkCancelForm(ui::Component* owner, std::string name, const std::string& caption)
    : TToolBarForm(owner, std::move(name), caption) {
  // The form previews key presses, and the OnKeyPress handlers of TFilter and TF_Detail_Grid use
  // this to apply EnterAsNextControl.
  KeyPreview = true;
  B_OK = ToolButton(ToolBar1, "B_OK", "&OK");
  B_Cancela = ToolButton(ToolBar1, "B_Cancela", "&Cancela");
}

// ---- TF_Global_Form, TF_Single_Form ----

TF_Global_Form::TF_Global_Form(ui::Component* owner, std::string name)
    : TToolBarForm(owner, std::move(name), "<Inserir um Título>") {}

void TF_Global_Form::B_SairClick() { Close(); }

// ---- TSingleForm ----

template <class GlobalForm>
TSingleForm<GlobalForm>::TSingleForm(ui::Component* owner, std::string name,
                                     const std::string& hint, const std::string& menu_caption,
                                     bool glyph_above, EnterKeepers keepers)
    : GlobalForm(owner, std::move(name)), keepers_(keepers) {
  this->KeyPreview = true;
  B_Sair = ToolButton(this->ToolBar1, "B_Sair", "&Sair", hint);
  B_Sair->GlyphAbove = glyph_above;
  PopupMenu3 = new ui::PopupMenu(this, "PopupMenu3");
  // Escape fires Sair1, which clicks B_Sair. The key, the menu and the button therefore all reach
  // B_SairClick, and a subclass that changes B_Sair's OnClick changes all three.
  Sair1 = PopupMenu3->Add("Sair1", menu_caption, {ui::kKeyEscape}, [this] { Sair1Click(); });
  this->PopupMenuValue = PopupMenu3;
  B_Sair->OnClick = [this] { B_SairClick(); };
  this->OnCreate = [this] { FormCreate(); };
  this->OnShow = [this] { FormShow(); };
  this->OnDestroy = [this] { FormDestroy(); };
  this->OnKeyPress = [this](char& key) { FormKeyPress(key); };
}

template <class GlobalForm>
TSingleForm<GlobalForm>::~TSingleForm() {
  this->Destroying();
}

template <class GlobalForm>
void TSingleForm<GlobalForm>::FormCreate() {
  // Pending messages are handled before FormCriado marks the creation as done.
  ui::App().ProcessMessages();
  FormCriado = true;
}

template <class GlobalForm>
void TSingleForm<GlobalForm>::FormShow() {
  // NomeFormAtivo holds this form's name from its showing until FormDestroy clears it.
  NomeFormAtivo = this->Name;
}

template <class GlobalForm>
void TSingleForm<GlobalForm>::FormDestroy() {
  NomeFormAtivo.clear();
}

template <class GlobalForm>
void TSingleForm<GlobalForm>::FormKeyPress(char& key) {
  EnterAsNextControl(*this, key, keepers_);
}

template <class GlobalForm>
void TSingleForm<GlobalForm>::B_SairClick() {
  // TF_Single_Form runs TF_Global_Form's closing and closes again: the same effect.
  this->Close();
}

template <class GlobalForm>
void TSingleForm<GlobalForm>::Sair1Click() {
  B_Sair->Click();
}

// The members of the template are defined only in this file, so these two bases are the only ones
// that link; a third GlobalForm needs its own line here.
template class TSingleForm<TF_Global_Form>;
template class TSingleForm<TF_Global_Form5>;

// Enter always moves focus on in this form, even in a memo or grid site, and the exit button's
// glyph sits beside its caption.
TF_Single_Form::TF_Single_Form(ui::Component* owner, std::string name)
    : TSingleForm(owner, std::move(name), "Cerra la pantalla", "&Salir", false,
                  EnterKeepers::None) {}

// ---- TF_Global_Form5, TF_Single_Form5 ----

TF_Global_Form5::TF_Global_Form5(ui::Component* owner, std::string name)
    : TToolBarForm(owner, std::move(name), "<Inserir um Título>") {
  Panel_Separator_1 = new ui::Panel(ToolBar1, "Panel_Separator_1");
}

// The glyph sits above the caption here, and memos and grid sites keep Enter.
TF_Single_Form5::TF_Single_Form5(ui::Component* owner, std::string name)
    : TSingleForm(owner, std::move(name), "Fechar a tela", "&Sair", true,
                  EnterKeepers::MemoAndGridSite) {}

// ---- TFilter ----

TFilter::TFilter(ui::Component* owner, std::string name)
    : TOkCancelForm(owner, std::move(name), "Filter") {
  B_OK->OnClick = [this] { B_OKClick(); };
  B_Cancela->OnClick = [this] { B_CancelaClick(); };
  OnKeyPress = [this](char& key) { FormKeyPress(key); };
}

// OK and Cancel both only close; whatever a subclass needs from them comes from handlers it binds
// in their place.
void TFilter::B_OKClick() { Close(); }
void TFilter::B_CancelaClick() { Close(); }
void TFilter::FormKeyPress(char& key) { EnterAsNextControl(*this, key, EnterKeepers::Memo); }

// ---- TF_Print_Form ----

TF_Print_Form::TF_Print_Form(ui::Component* owner, std::string name)
    : TToolBarForm(owner, std::move(name), "Relatorio") {
  KeyPreview = true;
  B_Visualiza = ToolButton(ToolBar1, "B_Visualiza", "&Visualiza", "Exibe o relatório no vídeo");
  B_Imprime = ToolButton(ToolBar1, "B_Imprime", "&Imprime", "Imprime o relatório");
  ToolButton1 = ToolButton(ToolBar1, "ToolButton1", "");
  ToolButton1->Separator = true;
  B_Sair = ToolButton(ToolBar1, "B_Sair", "&Sair", "Fecha a tela");
  PrintDialog1 = new ui::PrintDialog(this, "PrintDialog1");
  PrintDialog1->AllowPageNumbers = true;
  PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
  // The menu's items are bound to no handler, as the form is designed.
  PopupMenu1->Add("Visualiza1", "&Visualiza", {'L', true});
  PopupMenu1->Add("Imprime1", "&Imprime", {'P', true});
  PopupMenu1->Add("N1", "-");
  PopupMenu1->Add("Sair1", "&Sair", {ui::kKeyEscape});
  PopupMenuValue = PopupMenu1;
  B_Visualiza->OnClick = [this] { B_VisualizaClick(); };
  B_Imprime->OnClick = [this] { B_ImprimeClick(); };
  B_Sair->OnClick = [this] { B_SairClick(); };
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnKeyPress = [this](char& key) { FormKeyPress(key); };
}

void TF_Print_Form::FormCreate() {
  ui::App().ProcessMessages();
  // FormCreate wraps the handlers the two buttons hold at that moment. A subclass must therefore
  // bind its own before OnCreate runs: a handler assigned later replaces the wrapper and runs
  // without the reentry guard.
  evento_visualiza_filho_ = B_Visualiza->OnClick;
  evento_imprime_filho_ = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this] { ExecutaVisualizaFilho(); };
  B_Imprime->OnClick = [this] { ExecutaImprimeFilho(); };
  botao_clicado_ = false;
}

void TF_Print_Form::FormShow() {
  // The preview and print buttons share the same "print" permission, looked up by this form's
  // Name.
  B_Imprime->Enabled = TemPermissao("print", Name);
  B_Visualiza->Enabled = TemPermissao("print", Name);
}

void TF_Print_Form::FormKeyPress(char& key) { EnterAsNextControl(*this, key, EnterKeepers::None); }
void TF_Print_Form::B_SairClick() { Close(); }
void TF_Print_Form::B_ConfiguraClick() { PrintDialog1->Execute(); }

// The previewing or printing handler runs guarded. If a second click arrives while a handler is
// still running, for instance one that processes messages, it raises EAbort, the silent abort. A
// null handler does nothing.
void TF_Print_Form::ExecutaFilho(const std::function<void()>& handler) {
  SetActiveControl(nullptr);  // a pending edit is finished first
  if (botao_clicado_) throw EAbort();
  botao_clicado_ = true;
  // The flag is cleared when the scope ends, both on return and when the handler raises, so a
  // failed report does not lock both buttons for good.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{botao_clicado_};
  if (handler) handler();
}

void TF_Print_Form::ExecutaVisualizaFilho() { ExecutaFilho(evento_visualiza_filho_); }
void TF_Print_Form::ExecutaImprimeFilho() { ExecutaFilho(evento_imprime_filho_); }

// ---- TF_Detail_Grid ----

TF_Detail_Grid::TF_Detail_Grid(ui::Component* owner, std::string name)
    : TOkCancelForm(owner, std::move(name), "Inserir o nome") {
  B_OK->OnClick = [this] { B_OKClick(); };
  B_Cancela->OnClick = [this] { B_CancelaClick(); };
  OnActivate = [this] { FormActivate(); };
  OnClose = [this] { FormClose(); };
  OnKeyPress = [this](char& key) { FormKeyPress(key); };
}

// Mode and table are set before ShowModal because FormActivate reads them: 'N' inserts, 'A' edits
// and 'C' only shows.
void TF_Detail_Grid::Open(char mode, db::DataSet* dataset) {
  operation = mode;
  MainTable = dataset;
  ShowModal();
}

void TF_Detail_Grid::NovoRegistro(db::DataSet* dataset) { Open('N', dataset); }
void TF_Detail_Grid::AlteraRegistro(db::DataSet* dataset) { Open('A', dataset); }
void TF_Detail_Grid::ConsultaRegistro(db::DataSet* dataset) { Open('C', dataset); }

void TF_Detail_Grid::FormActivate() {
  press_ok = false;
  // A form opened without a dataset, for example shown directly rather than through Open, reports
  // the error and terminates the application.
  if (!MainTable) {
    ui::MessageDlg("Procedimento inválido de ativação do formulário.", ui::MsgDlgType::Error,
                   ui::mbOK);
    ui::App().Terminate();
    return;
  }
  switch (operation) {
    case 'A':
      MainTable->Edit();
      if (FirstTabField) FirstTabField->SetFocus();
      break;
    case 'N':
      MainTable->Append();
      if (FirstTabField) FirstTabField->SetFocus();
      break;
    case 'C':
      // Each control whose parent is the form itself is disabled. ObjectField and ObjectFieldClass
      // end up naming the last one visited, with the class name cut to 255 characters.
      for (ui::Control* c : TabControls()) {
        if (c->Parent() != this) continue;
        ObjectField = c;
        ObjectFieldClass = c->ClassName().substr(0, 255);
        c->Enabled = false;
      }
      // B_OK is enabled explicitly, so the consult view can still be left with OK.
      B_OK->Enabled = true;
      break;
    default: break;
  }
}

void TF_Detail_Grid::B_OKClick() {
  // press_ok is set before Close, so FormClose does not cancel the row that was just posted.
  press_ok = true;
  switch (operation) {
    case 'A':
      // Edits are cached in the dataset, so the posted row is already what a refresh would
      // read back: nothing is re-read.
      MainTable->Post();
      Close();
      break;
    case 'N':
      MainTable->Post();
      // In 'N' mode the form stays open: each OK posts the row and appends a blank one for the
      // next entry.
      MainTable->Append();
      if (FirstTabField) FirstTabField->SetFocus();
      break;
    case 'C': Close(); break;
    default: break;
  }
}

void TF_Detail_Grid::B_CancelaClick() {
  // MainTable may be null here when FormActivate found no dataset and terminated.
  if (MainTable) MainTable->Cancel();
  Close();
}

void TF_Detail_Grid::FormClose() {
  // Unless OK has been pressed since the form was last activated, any way of closing cancels what
  // MainTable holds pending.
  if (!press_ok) B_CancelaClick();
}

void TF_Detail_Grid::FormKeyPress(char& key) { EnterAsNextControl(*this, key, EnterKeepers::Memo); }

// ---- TF_Relatorio_Default ----

TF_Relatorio_Default::TF_Relatorio_Default(ui::Component* owner, std::string name)
    : owner_(owner) {
  Name = std::move(name);
  // These settings apply to every report built on this one: 8-point text, nothing printed when
  // empty, header on the first page and footer on the last.
  FontSize = 8;
  PrintIfEmpty = false;
  FirstPageHeader = true;
  LastPageFooter = true;
  // The page header is 20 high: the logo in 40 by 18 at the left, the right-aligned 14-point bold
  // title, and a 190-wide rule at 19. The footer below is 8 high.
  QRBand2 = &AddBand(report::BandKind::PageHeader, "QRBand2", 20);
  QRImage1 = &QRBand2->Add<report::Image>("QRImage1", 0, 0, 40, 18);
  QRLabel1 = &QRBand2->AddLabel("QRLabel1", "Título do Relatório", 50, 6, 140, report::Align::Right);
  QRLabel1->FontSize = 14;
  QRLabel1->Bold = true;
  QRShape1 = &QRBand2->AddHLine("QRShape1", 0, 19, 190);
  QRBand4 = &AddBand(report::BandKind::PageFooter, "QRBand4", 8);
  QRShape2 = &QRBand4->AddHLine("QRShape2", 0, 0, 190);
  QRLabelSistema = &QRBand4->AddLabel("QRLabelSistema", kNomeSistema, 0, 2);
  QRSysData1 = &QRBand4->Add<report::SystemData>("QRSysData1", 80, 2, 0, 0);
  QRSysData1->Text = "Emissão: ";
  QRSysData2 = &QRBand4->Add<report::SystemData>("QRSysData2", 150, 2, 40, 0);
  // Only QRSysData2 sets its Kind, to the page number; QRSysData1 keeps its default kind behind
  // the "Emissão: " text.
  QRSysData2->Kind = report::SystemData::Data::PageNumber;
  QRSysData2->Text = "Página: ";
  QRSysData2->Alignment = report::Align::Right;
  BeforePrint = [this](report::Report&) { F_Relatorio_DefaultBeforePrint(); };
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint() { CarregaLogotipo(); }

void TF_Relatorio_Default::CarregaLogotipo() {
  // Tag works as a once-per-report mark. 0 means the logo has not been tried, and it is set to 1
  // before loading, so a second BeforePrint (a preview followed by printing) keeps the first
  // result and a failed load is not retried. A disabled image is never loaded.
  if (!QRImage1->Enabled || QRImage1->Tag != 0) return;
  QRImage1->Tag = 1;  // once per report, also when loading fails
  try {
    std::unique_ptr<TBitmap> logo = LogotipoEmpresa();
    // With no company logo, the image gets empty data and prints blank.
    QRImage1->Jpeg = logo ? logo->Data : std::string();
  } catch (...) {
    // The report prints without a logo.
  }
}

}  // namespace kb::frame
