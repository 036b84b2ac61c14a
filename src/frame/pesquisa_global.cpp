// The search dialogs TF_PesquisaGlobal, TF_PesquisaGlobal2 and TF_PesquisaGlobal5.
#include "frame/pesquisa_global.h"

#include "frame/data_module.h"
#include "frame/pesquisa_sql.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/ui/ui_driver.h"

namespace kb::frame {

namespace {

ui::SpeedButton* ToolButton(ui::Component* owner, const std::string& name,
                            const std::string& caption) {
  auto* b = new ui::SpeedButton(owner, name);
  b->Caption = caption;
  return b;
}

bool SameText(const std::string& a, const std::string& b) {
  return AnsiUpperCase(a) == AnsiUpperCase(b);
}

}  // namespace

std::string CondicaoDaPesquisa(const ui::RadioButton& maiusculas,
                               const ui::RadioButton& minusculas, const ui::ComboBox& coluna,
                               const ui::ComboBox& operador, const ui::Edit& texto,
                               std::string& valor) {
  TCaixaPesquisa caixa = TCaixaPesquisa::Identico;
  if (maiusculas.Checked)
    caixa = TCaixaPesquisa::Maiusculas;
  else if (minusculas.Checked)
    caixa = TCaixaPesquisa::Minusculas;
  return LinhaCondicao(coluna.Text(), caixa, operador.Text(), texto.Text, valor);
}

// ---------------------------------------------------------------------------------------------
// TPesquisaForm

TPesquisaForm::TPesquisaForm(ui::Component* owner, const std::string& name)
    : ui::Form(owner, name) {
  Caption = "Pesquisa ";
  Visible = false;
  ToolBar2 = new ui::ToolBar(this, "ToolBar2");
  B_OK = ToolButton(ToolBar2, "B_OK", "&OK");
  B_OK->OnClick = [this] { ModalResultValue = ui::ModalResult::Ok; };
  B_Cancela = ToolButton(ToolBar2, "B_Cancela", "&Cancela");
  B_Cancela->OnClick = [this] { ModalResultValue = ui::ModalResult::Cancel; };
  B_Tabela = ToolButton(ToolBar2, "B_Tabela", "&Tabela");
  B_Tabela->Visible = false;
  Panel1 = new ui::Panel(this, "Panel1");
  Word_Search = new ui::Edit(Panel1, "Word_Search");
  DBGrid1 = new ui::DBGrid(this, "DBGrid1");
  DBGrid1->ReadOnly = true;
  DBGrid1->OnDblClick = [this] { B_OK->Click(); };
  PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
  Pesquisar1 = PopupMenu1->Add("Pesquisar1", "&Pesquisar", ui::ShortCut{0, false, 3},
                               [this] { Pesquisar(); });
  OK1 = PopupMenu1->Add("OK1", "OK", ui::ShortCut{ui::kKeyEnter}, [this] { B_OK->Click(); });
  Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", ui::ShortCut{ui::kKeyEscape},
                             [this] { B_Cancela->Click(); });
  PopupMenuValue = PopupMenu1;
  PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
  PopupMenu2->Add("Localizar1", "Localizar", ui::ShortCut{ui::kKeyEnter}, [this] {
    Pesquisar();
    DBGrid1->SetFocus();
  });
  // Enter in the search text searches.
  OnKeyPress = [this](char& key) {
    if (key == ui::kKeyEnter && ActiveControl == Word_Search) {
      key = 0;
      Pesquisar();
    }
  };
  KeyPreview = true;
}

TPesquisaForm::~TPesquisaForm() {
  if (DBGrid1) DBGrid1->DataSource = nullptr;
}

db::Query& TPesquisaForm::Query() {
  db::Database& db = Data_Base();
  if (!query_ || query_db_ != &db) {
    query_ = std::make_unique<db::Query>(&db);
    query_->Name = "Query";
    query_db_ = &db;
    DBGrid1->DataSource = query_.get();
  }
  return *query_;
}

void TPesquisaForm::MostraColunas() {
  DBGrid1->Columns.clear();
  db::Query& q = Query();
  for (int i = 0; i < q.FieldCount(); ++i) {
    ui::GridColumn c;
    c.FieldName = q.Fields(i).FieldName();
    c.Caption = c.FieldName;
    DBGrid1->Columns.push_back(c);
  }
  DBGrid1->SelectedIndex = 0;
}

void TPesquisaForm::Reabre() {
  db::Query& q = Query();
  q.Close();
  q.Open();
  MostraColunas();
}

Variant TPesquisaForm::ValorCampo(int field) {
  db::Query& q = Query();
  if (!q.Active() || q.IsEmpty() || field < 1 || field > q.FieldCount()) return Variant();
  return q.Fields(field - 1).Value();
}

// ---------------------------------------------------------------------------------------------
// TPesquisaMoldura: TF_PesquisaGlobal2 and TF_PesquisaGlobal5

TPesquisaMoldura::TPesquisaMoldura(ui::Component* owner, const std::string& name,
                                   const std::vector<std::string>& operadores)
    : TPesquisaForm(owner, name) {
  ComboBox1 = new ui::ComboBox(Panel1, "ComboBox1");
  ComboBox2 = new ui::ComboBox(Panel1, "ComboBox2");
  for (const auto& op : operadores) ComboBox2->Items.Add(op);
  RadioMaiuscula = new ui::RadioButton(Panel1, "RadioMaiuscula");
  RadioMaiuscula->Caption = "&Maiúsculas";
  RadioMaiuscula->Checked = true;
  RadioMinuscula = new ui::RadioButton(Panel1, "RadioMinuscula");
  RadioMinuscula->Caption = "Mi&núsculas";
  RadioIdentico = new ui::RadioButton(Panel1, "RadioIdentico");
  RadioIdentico->Caption = "&Idêntico";
  DBGrid1->OnTitleClick = [this](const ui::GridColumn& c) { OrdenaPorTitulo(c); };
}

void TPesquisaMoldura::Prepara(const std::string& sql, int default_field, int default_operator,
                               pgStyle style, const std::string& order_field) {
  db::Query& q = Query();
  q.Close();
  q.SQL = MontaMolduraPesquisa(sql, order_field);
  tem_valor_ = false;
  Reabre();
  DepoisDeAbrir();
  const bool busca = style == pgWordSearch;
  BotaoPesquisa()->Visible = busca;
  Panel1->Visible = busca;
  Pesquisar1->Enabled = busca;
  if (busca) {
    ComboBox1->Items.Clear();
    for (int i = 0; i < q.FieldCount(); ++i) ComboBox1->Items.Add(q.Fields(i).FieldName());
    ComboBox1->SetItemIndex(default_field - 1);
    ComboBox2->SetItemIndex(default_operator - 1);
  }
}

void TPesquisaMoldura::ReabreComValor() {
  if (tem_valor_) Query().ParamByName(kParametroPesquisa).SetAsString(valor_);
  Reabre();
  DepoisDeAbrir();
}

void TPesquisaMoldura::Pesquisar() {
  ui::Hourglass hourglass;
  std::string valor;
  const std::string condicao = CondicaoDaPesquisa(*RadioMaiuscula, *RadioMinuscula, *ComboBox1,
                                                  *ComboBox2, *Word_Search, valor);
  db::Query& q = Query();
  q.Close();
  InsereCondicao(q.SQL, condicao);
  tem_valor_ = true;
  valor_ = valor;
  ReabreComValor();
}

void TPesquisaMoldura::OrdenaPorTitulo(const ui::GridColumn& column) {
  ui::Hourglass hourglass;
  db::Query& q = Query();
  q.Close();
  InsereOrdenacao(q.SQL, column.FieldName);
  ReabreComValor();
}

// ---------------------------------------------------------------------------------------------
// TF_PesquisaGlobal2

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Component* owner)
    : TPesquisaMoldura(owner, "F_PesquisaGlobal2",
                       {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}) {
  B_Pesquisa = ToolButton(ToolBar2, "B_Pesquisa", "&Pesquisar");
  B_Pesquisa->OnClick = [this] { Pesquisar(); };
  OnShow = [this] {
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
  };
  // Enter on the grid accepts the row.
  OnKeyPress = [this, pesquisa = OnKeyPress](char& key) {
    if (key == ui::kKeyEnter && ActiveControl == DBGrid1) {
      key = 0;
      B_OK->Click();
      return;
    }
    pesquisa(key);
  };
  Created();
}

Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField,
                                 int DefaultOperator, pgStyle Style) {
  Prepara(SQL, DefaultField, DefaultOperator, Style, {});
  Variant result;
  if (ShowModal() == ui::ModalResult::Ok) result = ValorCampo(ResultField);
  Query().Close();
  return result;
}

// ---------------------------------------------------------------------------------------------
// TF_PesquisaGlobal5

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner)
    : TPesquisaMoldura(owner, "F_PesquisaGlobal5",
                       {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}) {
  B_Localiza = ToolButton(ToolBar2, "B_Localiza", "&Localizar");
  B_Localiza->Hint = "Localiza um registro";
  B_Localiza->Enabled = false;
  B_Localiza->OnClick = [this] { Pesquisar(); };
  Word_Search->OnChange = [this] { B_Localiza->Enabled = !Word_Search->Text.empty(); };
  OnShow = [this] {
    if (Tag == 1) {
      if (Word_Search->CanFocus()) Word_Search->SetFocus();
    } else if (DBGrid1->CanFocus()) {
      DBGrid1->SetFocus();
    }
  };
  Created();
}

Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField,
                                 int DefaultOperator, pgStyle Style,
                                 const std::string& OrderField) {
  Prepara(SQL, DefaultField, DefaultOperator, Style, OrderField);
  if (Style == pgWordSearch) {
    for (size_t i = 0; i < ComboBox1->Items.Count(); ++i) {
      if (SameText(ComboBox1->Items[i], "ROWID")) {
        const std::string chosen = ComboBox1->Text();
        ComboBox1->Items.Delete(i);
        ComboBox1->ItemIndex = ComboBox1->Items.IndexOf(chosen);
        break;
      }
    }
    Tag = 1;
  } else {
    Tag = 0;
  }
  Variant result;
  if (ShowModal() == ui::ModalResult::Ok) result = ValorCampo(ResultField);
  Query().Close();
  return result;
}

void TF_PesquisaGlobal5::Pesquisar() {
  TPesquisaMoldura::Pesquisar();
  db::Query& q = Query();
  if (q.RecordCount() == 1)
    B_OK->Click();
  else if (q.RecordCount() > 1)
    q.First();
}

void TF_PesquisaGlobal5::DepoisDeAbrir() {
  for (auto& c : DBGrid1->Columns)
    if (SameText(c.FieldName, "ROWID")) c.Visible = false;
}

// ---------------------------------------------------------------------------------------------
// TF_PesquisaGlobal

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::Component* owner)
    : TPesquisaForm(owner, "F_PesquisaGlobal") {
  B_Pesquisa = ToolButton(ToolBar2, "B_Pesquisa", "&Pesquisar");
  B_Pesquisa->OnClick = [this] { Pesquisar(); };
  Label1 = new ui::Label(Panel1, "Label1");
  Label1->Caption = "Modo de Pesquisa:";
  RadioButton1 = new ui::RadioButton(Panel1, "RadioButton1");
  RadioButton1->Caption = "Conteúdo";
  RadioButton1->Hint = "Considera o conteúdo do campo para executar a pesquisa";
  RadioButton1->Checked = true;
  RadioButton2 = new ui::RadioButton(Panel1, "RadioButton2");
  RadioButton2->Caption = "Iniciado por";
  RadioButton2->Hint = "Considera o início do campo para executar a pesquisa";
  RadioButton3 = new ui::RadioButton(Panel1, "RadioButton3");
  RadioButton3->Caption = "Finalizado por";
  RadioButton3->Hint = "Considera o final do campo para executar a pesquisa";
  DBGrid1->OnTitleClick = [this](const ui::GridColumn& c) {
    ui::DBGrid* grid = DBGrid1;
    OrdenaGrid(grid, c);
  };
  OnShow = [this] {
    Pesquisar1->Enabled = WordSearch;
    Word_Search->Text.clear();
    if (WordSearch) {
      Panel1->Visible = true;
      if (Word_Search->CanFocus()) Word_Search->SetFocus();
      BindWordSearch("");
    } else {
      Panel1->Visible = false;
    }
    Reabre();
  };
  Created();
}

void TF_PesquisaGlobal::BindWordSearch(const std::string& texto) {
  TModoPesquisa modo = TModoPesquisa::Conteudo;
  if (RadioButton2->Checked)
    modo = TModoPesquisa::IniciadoPor;
  else if (RadioButton3->Checked)
    modo = TModoPesquisa::FinalizadoPor;
  Query().ParamByName("WordSearch").SetAsString(PadraoPesquisa(modo, texto));
}

void TF_PesquisaGlobal::Pesquisar() {
  ui::Hourglass hourglass;
  BindWordSearch(Word_Search->Text);
  Reabre();
}

Variant TF_PesquisaGlobal::Open() {
  Variant result;
  if (ShowModal() == ui::ModalResult::Ok) {
    result = ValorCampo(ResultField);
    db::Query& q = Query();
    Results.clear();
    for (int i = 0; i < q.FieldCount(); ++i) Results.push_back(ValorCampo(i + 1));
  }
  Query().Close();
  return result;
}

Variant TF_PesquisaGlobal::GetResults(int index) const {
  if (index < 1 || index > static_cast<int>(Results.size())) return Variant();
  return Results[index - 1];
}

// ---------------------------------------------------------------------------------------------
// OrdenaGrid

void OrdenaGrid(ui::DBGrid*& grid, const ui::GridColumn& column) {
  auto* q = grid ? dynamic_cast<db::Query*>(grid->DataSource) : nullptr;
  if (!q) return;
  ui::Hourglass hourglass;
  const StringList antigo = q->SQL;
  const auto params = q->Params();  // a copy
  const std::string novo = OrdenaSQL(antigo.Text(), column.FieldName);
  auto restore_params = [&] {
    for (const auto& p : params) q->ParamByName(p.Name()) = p;
  };
  try {
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(novo);
    restore_params();
    q->Open();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    ui::MessageDlg("Erro no filtro!", ui::MsgDlgType::Error, ui::mbOK);
    q->Close();
    q->SQL = antigo;
    restore_params();
    q->Open();
    throw EAbort();
  }
}

}  // namespace kb::frame
