// The error form F_Erro and the accounting-inconsistency viewer.
#include "frame/erro.h"

#include <utility>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/ui_driver.h"

namespace kb::frame {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

constexpr const char* kGravaInconsistencia =
    "BEGIN"
    "  KEMTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
    "END;";
constexpr const char* kZeraInconsistencia =
    "BEGIN"
    "  KEMTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
    "  DELETE KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO;"
    "END;";

void Executa(const char* sql) {
  db::Query q(&Data_Base());
  q.SQL.Add(sql);
  q.ExecSQL();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TF_Erro

TF_Erro::TF_Erro(ui::Component* owner) : ui::Form(owner, "F_Erro") {
  Caption = "Mensagem";
  Visible = false;
  Memo1 = new ui::Memo(this, "Memo1");
  Memo1->ReadOnly = true;
  SpeedButton1 = new ui::SpeedButton(this, "SpeedButton1");
  SpeedButton1->Caption = "&OK";
  SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
  PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
  Copiarinformaestcnicas1 =
      PopupMenu1->Add("Copiarinformaestcnicas1", "Copiar informações técnicas", {},
                      [this] { Copiarinformaestcnicas1Click(); });
  Fechar1 = PopupMenu1->Add("Fechar1", "Fechar", ui::ShortCut{ui::kKeyEnter},
                            [this] { SpeedButton1Click(); });
  PopupMenuValue = PopupMenu1;
  Created();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::SpeedButton1Click() {
  ModalResultValue = ui::ModalResult::Ok;
}

void TF_Erro::Copiarinformaestcnicas1Click() {
  StringList copia;
  copia.Add("****** Mensagem Exibida ******");
  copia.Add(Memo1->Lines.Text());
  copia.Add("");
  copia.Add("****** Mensagem Técnica ******");
  copia.Add(sMensagemTecnica);
  ui::Ui().SetClipboardText(copia.Text());
}

void TF_Erro::Translate(ui::Component* /*sender*/, const std::exception& e) {
  const std::string mensagem = e.what();
  if (!Contains(mensagem, "CTB_ONLINE")) {
    sMensagemTecnica = mensagem;
    std::string legivel;
    try {
      db::Query q(&Data_Base());
      q.SQL.Add("select kemto.pkg_erro.mensagem_erro(:1) mensagem from dual");
      q.ParamByName("1").SetAsString(mensagem);
      q.Open();
      legivel = q.FieldByName("mensagem").AsString();
    } catch (const std::exception&) {
      // No readable text to be had (no database, the function failing): the user still sees
      // what went wrong.
      legivel = mensagem;
    }
    Memo1->Lines.SetText(legivel);
    ShowModal();
    return;
  }

  Executa(kGravaInconsistencia);
  try {
    F_ProcessarContabilizacaoInconsistencia =
        new TF_ProcessarContabilizacaoInconsistencia(&ui::App());
    db::Query& q = *F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia;
    q.Close();
    q.Open();
    if (!q.IsEmpty()) F_ProcessarContabilizacaoInconsistencia->ShowModal();
  } catch (...) {
    delete std::exchange(F_ProcessarContabilizacaoInconsistencia, nullptr);
    Executa(kZeraInconsistencia);
    throw;
  }
  delete std::exchange(F_ProcessarContabilizacaoInconsistencia, nullptr);
  Executa(kZeraInconsistencia);
}

// ---------------------------------------------------------------------------------------------
// TF_ProcessarContabilizacaoInconsistencia

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(
    ui::Component* owner)
    : TF_Single_Form5(owner, "F_ProcessarContabilizacaoInconsistencia") {
  Caption = "Inconsistências Contábeis";
  B_Imprime = new ui::SpeedButton(ToolBar1, "B_Imprime");
  B_Imprime->Caption = "&Imprime";
  B_Imprime->Hint = "Imprimir o relatório";
  B_Imprime->OnClick = [this] { B_ImprimeClick(); };

  q_inconsistencia_ = std::make_unique<db::Query>(&Data_Base());
  Q_Inconsistencia = q_inconsistencia_.get();
  Q_Inconsistencia->Name = "Q_Inconsistencia";
  Q_Inconsistencia->SQL.Add(
      "select t.*, substr(t.descricao_erro, 1, 250) descricao "
      "from KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO t order by t.data, t.especie");

  cxGrid1 = new ui::DBGrid(this, "cxGrid1");
  cxGrid1->ReadOnly = true;
  cxGrid1->DataSource = Q_Inconsistencia;
  const std::pair<const char*, const char*> colunas[] = {
      {"CODIGO_EMPRESA", "Empresa"}, {"DATA", "Data"},           {"CHAVE", "Chave"},
      {"ESPECIE", "Espécie"},        {"DOCUMENTO", "Documento"}, {"DESCRICAO", "Descrição"},
  };
  for (const auto& [campo, titulo] : colunas) {
    ui::GridColumn c;
    c.FieldName = campo;
    c.Caption = titulo;
    cxGrid1->Columns.push_back(c);
  }

  MontaRelatorio();

  // FormCreate: the base form's step, then the company and the period of the report's header.
  OnCreate = [this, base = OnCreate] {
    if (base) base();
    sEmpresaContabil = NomeEmpresa(static_cast<double>(EmpresaAtual().AsInteger()));
    sPeriodoContabil = DateToStr(DataHoraServidor()) + " a " + DateToStr(DataHoraServidor());
  };
  Q_Inconsistencia->Open();
  Created();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  if (cxGrid1) cxGrid1->DataSource = nullptr;
}

std::string TF_ProcessarContabilizacaoInconsistencia::RodapeTotal() const {
  const int n = Q_Inconsistencia->Active() ? Q_Inconsistencia->RecordCount() : 0;
  return "Total:" + FormatFloat("#,##0", n);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
  relatorio_->Find<report::Label>("pplbEmpresa")->Caption = sEmpresaContabil;
  relatorio_->Find<report::Label>("pplbPeriodo")->Caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  relatorio_->Print();
}

void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio() {
  relatorio_ = std::make_unique<report::Report>();
  report::Report& r = *relatorio_;
  r.Name = "Relatorio";
  r.Title = "Relação Inconsistências Contabilização";
  r.FontSize = 8;
  r.DataSet = Q_Inconsistencia;  // the pipeline Q_Relatorio
  r.BeforePrint = [this](report::Report&) { RelatorioBeforePrint(); };

  // Column positions (mm) shared by the heads and the detail line.
  struct Coluna {
    const char* titulo;
    const char* campo;
    double left, width;
    const char* mask;
  };
  const Coluna colunas[] = {
      {"Empresa", "CODIGO_EMPRESA", 0, 16, ""}, {"Data", "DATA", 17, 18, "dd/mm/yyyy"},
      {"Chave", "CHAVE", 36, 30, ""},           {"Espécie", "ESPECIE", 67, 22, ""},
      {"Documento", "DOCUMENTO", 90, 24, ""},   {"Descrição", "DESCRICAO_ERRO", 115, 75, ""},
  };

  report::Band& cabecalho = r.AddBand(report::BandKind::PageHeader, "ppHeaderBand1", 30);
  report::Label& titulo =
      cabecalho.AddLabel("ppLabelTitulo", r.Title, 0, 0, 190, report::Align::Center);
  titulo.FontSize = 12;
  titulo.Bold = true;
  cabecalho.AddLabel("ppLabelEmpresa", "Empresa:", 0, 9).Bold = true;
  cabecalho.AddLabel("pplbEmpresa", "", 16, 9, 174);
  cabecalho.AddLabel("ppLabelPeriodo", "Período:", 0, 14).Bold = true;
  cabecalho.AddLabel("pplbPeriodo", "", 16, 14, 174);
  for (const auto& c : colunas)
    cabecalho.AddLabel(std::string("ppTitulo") + c.campo, c.titulo, c.left, 22, c.width).Bold =
        true;
  cabecalho.AddHLine("ppLineCabecalho", 0, 27, 190);

  report::Band& detalhe = r.AddBand(report::BandKind::Detail, "ppDetailBand1", 5);
  for (const auto& c : colunas) {
    if (std::string(c.campo) == "DESCRICAO_ERRO") {
      auto& memo = detalhe.Add<report::Memo>("ppDBMemoDescricao", c.left, 0, c.width, 5);
      memo.DataField = c.campo;  // the full text, growing with it
      continue;
    }
    detalhe.AddField(std::string("ppDB") + c.campo, c.campo, c.left, 0, c.width,
                     report::Align::Left, c.mask);
  }

  report::Band& rodape = r.AddBand(report::BandKind::PageFooter, "ppFooterBand1", 8);
  rodape.AddHLine("ppLineRodape", 0, 0, 190);
  rodape.AddLabel("ppLabelSistema", kNomeSistema, 0, 2);
  auto& emissao = rodape.Add<report::SystemData>("ppSystemEmissao", 100, 2, 50, 4);
  emissao.Kind = report::SystemData::Data::DateTime;
  emissao.Text = "Emissão: ";
  auto& pagina = rodape.Add<report::SystemData>("ppSystemPagina", 160, 2, 30, 4);
  pagina.Kind = report::SystemData::Data::PageNumber;
  pagina.Text = "Pag.: ";
  pagina.Alignment = report::Align::Right;
}

void MostraErroNoConsole(ui::ConsoleUi& console) {
  console.OnErrorModal("F_Erro", [&console](ui::Form& form) {
    const auto* memo = form.Find<ui::Memo>("Memo1");
    std::string text;
    if (memo)
      for (const auto& line : memo->Lines) text += (text.empty() ? "" : "\n") + line;
    console.Err() << "Error: " << text << "\n";
    return ui::ModalResult::Ok;
  });
}

}  // namespace kb::frame
