// TF_Instrucao_Titulo: the form's controls, its life cycle, and the title list with its
// filters, searches and sorting.
#include "instructions/instrucao_titulo.h"

#include <utility>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "frame/library.h"
#include "frame/pesquisa_global.h"
#include "frame/pesquisa_sql.h"
#include "instructions/instrucao_sql.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/ui_driver.h"

namespace kb::instructions {

TF_Instrucao_Titulo* F_Instrucao_Titulo = nullptr;

// Creates the form under the given owner and stores it in the global pointer. Each call overwrites
// that pointer, so it always names the form created last.
ui::Form* CriaInstrucaoTitulo(ui::Component* owner) {
  F_Instrucao_Titulo = new TF_Instrucao_Titulo(owner);
  return F_Instrucao_Titulo;
}

namespace {

// Builds a control of type T with its owner and name, then sets its Caption. The caption defaults
// to empty. The new pointer exists only as the return value, so each caller stores it in a member.
template <class T>
T* Novo(ui::Component* owner, const std::string& name, const std::string& caption = {}) {
  auto* c = new T(owner, name);
  c->Caption = caption;
  return c;
}

// Builds a grid column that binds a dataset field name to a header caption and leaves every other
// column setting at its default.
ui::GridColumn Coluna(const std::string& field, const std::string& caption) {
  ui::GridColumn c;
  c.FieldName = field;
  c.Caption = caption;
  return c;
}

// Caption shown in Lb_Instrucao and Lb_Especie while nothing is chosen. FormShow resets both
// labels to it.
const char kNenhum[] = "< Nenhum >";

}  // namespace

// Builds every control in code and wires each event to a member handler through a lambda that
// captures this. It then defines the five datasets and calls Created(). The handlers therefore
// reach the form only while it lives, which is why the destructor detaches the grids and the
// lookup.
TF_Instrucao_Titulo::TF_Instrucao_Titulo(ui::Component* owner)
    : TF_Single_Form(owner, "F_Instrucao_Titulo") {
  Caption = "Instruções";
  db::Database* db = &frame::Data_Base();

  // The confirm button sits on the base form's ToolBar1 rather than on this form's panels.
  // FormShow disables it.
  b_confirmar = Novo<ui::SpeedButton>(ToolBar1, "b_confirmar", "&Confirmar");
  b_confirmar->Hint = "Confirmar operação";
  b_confirmar->OnClick = [this] { b_confirmarClick(); };

  // The instruction and its species, at the top.
  Label_Instrucao = Novo<ui::Label>(this, "Label_Instrucao", "Ins&trução");
  Edit_Instrucao = Novo<ui::Edit>(this, "Edit_Instrucao");
  Edit_Instrucao->OnExit = [this] { Edit_InstrucaoExit(); };
  Edit_Instrucao->OnKeyDown = [this](const ui::ShortCut& k) { Edit_InstrucaoKeyDown(k); };
  b_instrucao = Novo<ui::SpeedButton>(this, "b_instrucao");
  b_instrucao->OnClick = [this] { b_instrucaoClick(); };
  Lb_Instrucao = Novo<ui::Label>(this, "Lb_Instrucao", kNenhum);
  Label_Especie = Novo<ui::Label>(this, "Label_Especie", "Espécie Co&brança");
  Edit_Especie = Novo<ui::Edit>(this, "Edit_Especie");
  // The species edit and its search button start disabled. No line in this file enables them.
  Edit_Especie->Enabled = false;
  Edit_Especie->OnExit = [this] { Edit_EspecieExit(); };
  Edit_Especie->OnKeyDown = [this](const ui::ShortCut& k) { Edit_EspecieKeyDown(k); };
  b_especie = Novo<ui::SpeedButton>(this, "b_especie");
  b_especie->Enabled = false;
  b_especie->OnClick = [this] { b_especieClick(); };
  Lb_Especie = Novo<ui::Label>(this, "Lb_Especie", kNenhum);

  pnlContaCorrente = Novo<ui::Panel>(this, "pnlContaCorrente");
  // Kept hidden here and again in FormShow. EmpresaLocalDaLista reads EdtEmpresaLocal only while
  // this panel is visible, so hiding it makes the list cover every local company.
  pnlContaCorrente->Visible = false;
  Label_EmpresaLocal = Novo<ui::Label>(pnlContaCorrente, "Label_EmpresaLocal", "Local ");
  EdtEmpresaLocal = Novo<ui::Edit>(pnlContaCorrente, "EdtEmpresaLocal");
  EdtEmpresaLocal->OnExit = [this] { EdtEmpresaLocalExit(); };
  EdtEmpresaLocal->OnKeyDown = [this](const ui::ShortCut& k) { EdtEmpresaLocalKeyDown(k); };
  b_pesquisaEmpresaLocal = Novo<ui::SpeedButton>(pnlContaCorrente, "b_pesquisaEmpresaLocal");
  b_pesquisaEmpresaLocal->OnClick = [this] { b_pesquisaEmpresaLocalClick(); };
  lblDescricaoEmpresaLocal = Novo<ui::Label>(pnlContaCorrente, "lblDescricaoEmpresaLocal");
  Label_ContaCorrente = Novo<ui::Label>(pnlContaCorrente, "Label_ContaCorrente", "Conta Corrente ");
  EdtContaCorrente = Novo<ui::Edit>(pnlContaCorrente, "EdtContaCorrente");
  EdtContaCorrente->OnExit = [this] { EdtContaCorrenteExit(); };
  EdtContaCorrente->OnKeyDown = [this](const ui::ShortCut& k) { EdtContaCorrenteKeyDown(k); };
  b_pesquisaContaCorrente = Novo<ui::SpeedButton>(pnlContaCorrente, "b_pesquisaContaCorrente");
  b_pesquisaContaCorrente->OnClick = [this] { b_pesquisaContaCorrenteClick(); };
  lblDescricaoContaCorrente = Novo<ui::Label>(pnlContaCorrente, "lblDescricaoContaCorrente");
  Label_Banco = Novo<ui::Label>(pnlContaCorrente, "Label_Banco", "Banco");
  lblDescricaoBanco = Novo<ui::Label>(pnlContaCorrente, "lblDescricaoBanco");
  Label_Agencia = Novo<ui::Label>(pnlContaCorrente, "Label_Agencia", "Agência");
  lblDescricaoAgencia = Novo<ui::Label>(pnlContaCorrente, "lblDescricaoAgencia");

  pnlMoraMulta = Novo<ui::Panel>(this, "pnlMoraMulta");
  // Hidden at creation; FormShow passes the instruction and species to MostraMoraMulta.
  pnlMoraMulta->Visible = false;
  Label_MoraDiaria = Novo<ui::Label>(pnlMoraMulta, "Label_MoraDiaria", "Mora Diária");
  lblMoraDiariaValor = Novo<ui::Label>(pnlMoraMulta, "lblMoraDiariaValor");
  Label_Multa = Novo<ui::Label>(pnlMoraMulta, "Label_Multa", "Multa");
  lblMultaValor = Novo<ui::Label>(pnlMoraMulta, "lblMultaValor");

  // The title filter panel.
  GroupBox1 = Novo<ui::GroupBox>(this, "GroupBox1", " Títulos ");
  Label_Empresa = Novo<ui::Label>(GroupBox1, "Label_Empresa", "E&mpresa");
  DBLookupComboBox1 = Novo<ui::DBLookupComboBox>(GroupBox1, "DBLookupComboBox1");
  CheckBox1 = Novo<ui::CheckBox>(GroupBox1, "CheckBox1", "Período");
  CheckBox1->OnClick = [this] { CheckBox1Click(); };
  AdrockDateTimeEdit1 = Novo<ui::DateEdit>(GroupBox1, "AdrockDateTimeEdit1");
  AdrockDateTimeEdit2 = Novo<ui::DateEdit>(GroupBox1, "AdrockDateTimeEdit2");
  RadioButton1 = Novo<ui::RadioButton>(GroupBox1, "RadioButton1", "Vencimento");
  RadioButton1->Checked = true;
  RadioButton2 = Novo<ui::RadioButton>(GroupBox1, "RadioButton2", "Emissão");
  // The period dates and the due/issue choice stay hidden until CheckBox1Click shows them.
  for (ui::Control* c : std::initializer_list<ui::Control*>{AdrockDateTimeEdit1, AdrockDateTimeEdit2,
                                                            RadioButton1, RadioButton2})
    c->Visible = false;
  CheckBox2 = Novo<ui::CheckBox>(GroupBox1, "CheckBox2", "Todos os Títulos de Pastas Fechadas");
  CheckBox2->OnClick = [this] { CheckBox2Click(); };
  cbEspecie = Novo<ui::CheckBox>(GroupBox1, "cbEspecie", "Espécie");
  cbEspecie->OnClick = [this] { cbEspecieClick(); };
  edEspecie = Novo<ui::Edit>(GroupBox1, "edEspecie");
  edEspecie->Enabled = false;
  edEspecie->OnExit = [this] { edEspecieExit(); };
  edEspecie->OnKeyDown = [this](const ui::ShortCut& k) { edEspecieKeyDown(k); };
  SpeedButton1 = Novo<ui::SpeedButton>(GroupBox1, "SpeedButton1");
  SpeedButton1->Enabled = false;
  SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
  lbEspecie = Novo<ui::Label>(GroupBox1, "lbEspecie");
  // The species filter stays hidden until CheckBox2Click shows it, because it only applies to the
  // closed-folder template.
  for (ui::Control* c : std::initializer_list<ui::Control*>{cbEspecie, edEspecie, SpeedButton1, lbEspecie})
    c->Visible = false;
  ComboBox1 = Novo<ui::ComboBox>(GroupBox1, "ComboBox1");
  ComboBox2 = Novo<ui::ComboBox>(GroupBox1, "ComboBox2");
  // The text of the chosen item is passed to CondicaoPesquisa as the operator. Index 0,
  // "Contendo", is what FormShow selects.
  for (const char* op : {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"})
    ComboBox2->Items.Add(op);
  Word_Search = Novo<ui::Edit>(GroupBox1, "Word_Search");
  RadioMaiuscula = Novo<ui::RadioButton>(GroupBox1, "RadioMaiuscula", "&Maiúsculas");
  RadioMinuscula = Novo<ui::RadioButton>(GroupBox1, "RadioMinuscula", "Mi&núsculas");
  RadioIdentico = Novo<ui::RadioButton>(GroupBox1, "RadioIdentico", "&Idêntico");
  B_Pesquisa = Novo<ui::Button>(GroupBox1, "B_Pesquisa", "&Pesquisar");
  B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
  SpeedButton2 = Novo<ui::SpeedButton>(GroupBox1, "SpeedButton2", "Pesquisar e &Incluir");
  SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
  b_seleciona = Novo<ui::Button>(GroupBox1, "b_seleciona", "Selecionar &Todos");
  b_seleciona->OnClick = [this] { b_selecionaClick(); };
  DBGrid1 = Novo<ui::DBGrid>(GroupBox1, "DBGrid1");
  // With multi-select on, SelectedRows holds record numbers. b_selecionaClick fills it with
  // 1..RecordCount, and AbreTitulos empties it on every reopen.
  DBGrid1->MultiSelect = true;
  DBGrid1->ReadOnly = true;
  // Each FieldName must match a field defined on Q_Titulo below. OrdenaTitulos also passes the
  // clicked column's FieldName to OrdenaPor to sort the list.
  DBGrid1->Columns = {Coluna("Codigo Empresa", "Empresa"), Coluna("Chave", "Chave"),
                      Coluna("Especie", "Esp."),           Coluna("Numero", "Número"),
                      Coluna("NUMERO_TITULO_BANCO", "No Titulo Banco"),
                      Coluna("Favorecido", "Favorecido"),  Coluna("Vencimento", "Vencimento"),
                      Coluna("Valor", "Valor")};
  DBGrid1->OnTitleClick = [this](const ui::GridColumn& c) { DBGrid1TitleClick(c); };
  PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
  // Insert opens the same action from the title grid's popup menu.
  Adiciona1 = PopupMenu1->Add("Adiciona1", "&Adiciona", {ui::kKeyInsert}, [this] { Adiciona1Click(); });
  DBGrid1->PopupMenuValue = PopupMenu1;

  // The pending instructions.
  b_adiciona = Novo<ui::Button>(this, "b_adiciona", "&Adiciona");
  b_adiciona->Enabled = false;
  b_adiciona->OnClick = [this] { b_adicionaClick(); };
  b_remove = Novo<ui::Button>(this, "b_remove", "&Remove");
  b_remove->Enabled = false;
  b_remove->OnClick = [this] { b_removeClick(); };
  GroupBox2 = Novo<ui::GroupBox>(this, "GroupBox2", "Instruções");
  DBGrid2 = Novo<ui::DBGrid>(GroupBox2, "DBGrid2");
  DBGrid2->ReadOnly = true;
  DBGrid2->Columns = {Coluna("SEQUENCIAL_TITULO_RECEBER", "Chave"),
                      Coluna("NUMERO_TITULO", "Número"),
                      Coluna("NUMERO_TITULO_BANCO", "No Título Banco"),
                      Coluna("DATA_VENCIMENTO", "Vencimento"),
                      Coluna("VALOR", "Valor"),
                      Coluna("DESCRICAO_INSTRUCAO", "Instrução"),
                      Coluna("COMPLEMENTO", "Complemento"),
                      Coluna("OBSERVACAO", "Observação")};
  PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
  Remove1 = PopupMenu2->Add("Remove1", "&Remove", {ui::kKeyDelete, true}, [this] { Remove1Click(); });
  DBGrid2->PopupMenuValue = PopupMenu2;
  Label5 = Novo<ui::Label>(GroupBox2, "Label5", "Total");
  // The total starts as "0,00", written with a comma decimal separator.
  Label6 = Novo<ui::Label>(GroupBox2, "Label6", "0,00");

  // The datasets.
  Q_Titulo = std::make_unique<db::Query>(db);
  Q_Titulo->Name = "Q_Titulo";
  // The design text of the list. FormCreate saves it in sql_anterior_titulo, and ModeloPesquisa
  // falls back to it when no filter switch is on.
  Q_Titulo->SQL = SqlTitulos();
  // The list's fields, as every text of it gives them.
  const std::pair<const char*, db::FieldType> campos[] = {
      {"Chave", db::FieldType::Integer},          {"Numero", db::FieldType::String},
      {"Codigo Empresa", db::FieldType::Integer}, {"Especie", db::FieldType::String},
      {"Favorecido", db::FieldType::String},      {"Vencimento", db::FieldType::DateTime},
      {"Valor", db::FieldType::Float},            {"Codigo Cliente", db::FieldType::Integer},
      {"Data Emissão", db::FieldType::DateTime},  {"Origem", db::FieldType::String},
      {"Codigo Banco", db::FieldType::Integer},   {"ABATIMENTO", db::FieldType::Float},
      {"NUMERO_TITULO_BANCO", db::FieldType::String}, {"Borderô", db::FieldType::Integer},
      {"VALOR_ABERTO", db::FieldType::Float},
  };
  for (const auto& [nome, tipo] : campos) Q_Titulo->DefineField(nome, tipo);
  DBGrid1->DataSource = Q_Titulo.get();
  Q_Auxiliar = std::make_unique<db::Query>(db);
  Q_Auxiliar->Name = "Q_Auxiliar";
  Q_Empresa = std::make_unique<db::Query>(db);
  Q_Empresa->Name = "Q_Empresa";
  // The first row, code 0 with the caption '<Todas>', is joined to the companies that
  // KEMTO.PERMISSAO_EMPRESA allows. FormCreate selects key 0, so the lookup starts on that row.
  Q_Empresa->SQL = StringList{
      "SELECT 0 CODIGO_EMPRESA, '<Todas>' RAZAO_SOCIAL FROM DUAL",
      "UNION",
      "SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL "
      "RAZAO_SOCIAL",
      "  FROM KEMTO_FIS.EMPRESA",
      " WHERE KEMTO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1",
      " ORDER BY RAZAO_SOCIAL"};
  DBLookupComboBox1->ListSource = Q_Empresa.get();
  DBLookupComboBox1->KeyField = "CODIGO_EMPRESA";
  DBLookupComboBox1->ListField = "RAZAO_SOCIAL";
  Q_Parametro = std::make_unique<db::Query>(db);
  Q_Parametro->Name = "Q_Parametro";
  // Bound to frame::EmpresaAtual() and reopened on each FormShow, not to the company chosen in the
  // lookup.
  Q_Parametro->SQL = StringList{"SELECT CODIGO_INSTRUCAO_COBRANCA FROM KEMTO_FIN.PARAMETROS",
                                " WHERE CODIGO_EMPRESA = :empresa"};
  // The pending list: rows in memory only, never written back.
  Q_Instrucao = std::make_unique<db::MemDataSet>();
  Q_Instrucao->Name = "Q_Instrucao";
  // Each entry is a name, a type and a size. The size is 0 for non-string fields and gives the
  // width of the string fields.
  const std::tuple<const char*, db::FieldType, int> pendentes[] = {
      {"SEQUENCIAL_TITULO_RECEBER", db::FieldType::Float, 0},
      {"NUMERO_TITULO", db::FieldType::String, 30},
      {"NUMERO_TITULO_BANCO", db::FieldType::String, 30},
      {"DATA_VENCIMENTO", db::FieldType::DateTime, 0},
      {"VALOR", db::FieldType::Float, 0},
      {"FAVORECIDO", db::FieldType::String, 40},
      {"CODIGO_INSTRUCAO_COBRANCA", db::FieldType::Float, 0},
      {"DATA", db::FieldType::DateTime, 0},
      {"USUARIO", db::FieldType::Float, 0},
      {"COMPLEMENTO", db::FieldType::String, 30},
      {"DESCRICAO_INSTRUCAO", db::FieldType::String, 40},
      {"ID_ESPECIE_COBRANCA", db::FieldType::Float, 0},
      {"OBSERVACAO", db::FieldType::String, 1024},
      {"SEQUENCIAL_CONTA_CORRENTE", db::FieldType::Float, 0},
  };
  for (const auto& [nome, tipo, tamanho] : pendentes) Q_Instrucao->DefineField(nome, tipo, tamanho);
  DBGrid2->DataSource = Q_Instrucao.get();

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnDestroy = [this] { FormDestroy(); };
  OnClose = [this] { FormClose(); };
  // Created() is where the creation handlers run. FormCreate opens Q_Empresa there, so a database
  // failure surfaces inside this try.
  try {
    Created();
  } catch (...) {
    // A creation that fails (no database to read the companies from) leaves no form: the base
    // form's own destruction step is all that runs as it goes.
    OnDestroy = [this] { TF_Single_Form::FormDestroy(); };
    // The exception is rethrown so the caller still sees that construction failed.
    throw;
  }
}

// Destroying() runs first because FormDestroy still uses the form's members. The unique_ptr
// datasets are destroyed only after this body ends, so the grids and the lookup are detached from
// them here first.
TF_Instrucao_Titulo::~TF_Instrucao_Titulo() {
  Destroying();  // FormDestroy touches the form's own members
  DBGrid1->DataSource = nullptr;
  DBGrid2->DataSource = nullptr;
  DBLookupComboBox1->ListSource = nullptr;
}

// ---- Life cycle ----

void TF_Instrucao_Titulo::FormCreate() {
  TF_Single_Form::FormCreate();
  // The saved design text is what ModeloPesquisa returns when neither CheckBox1 nor CheckBox2 is
  // checked.
  sql_anterior_titulo = Q_Titulo->SQL;
  // Starts with the design text and no search value, so a rebuild before any search
  // (Montar_SQL_Titulo) reproduces the plain list.
  sql_apos_pesquisa = TSqlSalvo{Q_Titulo->SQL, false, Variant()};
  // The detail dialog is created once per form; FormDestroy deletes it.
  F_Instrucao_Titulo_Detalhe = new TF_Instrucao_Titulo_Detalhe(*this);
  Q_Empresa->Open();
  DBLookupComboBox1->ListChange();
  // Key 0 selects the '<Todas>' row of Q_Empresa.
  DBLookupComboBox1->SetKeyValue(Variant(int64_t{0}));
  contaCorrenteSelecionada.limpaDados();
}

void TF_Instrucao_Titulo::FormShow() {
  TF_Single_Form::FormShow();
  pnlContaCorrente->Visible = false;
  // Every show starts with empty IN clauses under the three keys, so keys accumulated during a
  // previous show do not carry over.
  frame::LimpaClausulaIn(kChaveAcumulados);
  frame::LimpaClausulaIn(kChaveNaoUsada);
  frame::LimpaClausulaIn(kChavePendentes);
  Lb_Instrucao->Caption = kNenhum;
  Lb_Especie->Caption = kNenhum;
  Q_Titulo->Close();
  // The company parameter is bound from the lookup before AbreTitulos, which binds the local
  // company and opens the list.
  Q_Titulo->ParamByName("empresa").SetValue(DBLookupComboBox1->KeyValue());
  AbreTitulos();
  ComboBox1->Items.Clear();
  // The search field list is rebuilt from the opened query's fields, so it always matches what
  // Q_Titulo defines.
  for (int i = 0; i < Q_Titulo->FieldCount(); ++i) ComboBox1->Items.Add(Q_Titulo->Fields(i).FieldName());
  ComboBox1->SetItemIndex(4);  // "Favorecido"
  ComboBox2->SetItemIndex(0);  // "Contendo"
  Q_Instrucao->Open();  // the shape of a row, and no row
  b_remove->Enabled = false;
  b_confirmar->Enabled = false;
  Q_Parametro->Close();
  Q_Parametro->ParamByName("empresa").SetValue(frame::EmpresaAtual());
  Q_Parametro->Open();
  double especie = 0;
  // Species text that is blank or not a number counts as 0, for example "abc" gives 0.
  if (!TryStrToFloat(Trim(Edit_Especie->Text), especie)) especie = 0;
  MostraMoraMulta(InstrucaoAlteraEspecie(), especie);
}

void TF_Instrucao_Titulo::FormDestroy() {
  TF_Single_Form::FormDestroy();
  // The pointer is set to nullptr before the delete runs, so the member never holds a freed
  // dialog.
  delete std::exchange(F_Instrucao_Titulo_Detalhe, nullptr);
}

// ---- Opening the list ----

double TF_Instrucao_Titulo::EmpresaLocalDaLista() const {
  // Returns 0 when the account panel is hidden or the edit is blank; otherwise the trimmed text is
  // converted, so "  12 " gives 12. Text that is not a number throws from StrToFloat.
  if (!pnlContaCorrente->Visible || Trim(EdtEmpresaLocal->Text).empty()) return 0;
  return StrToFloat(Trim(EdtEmpresaLocal->Text));
}

void TF_Instrucao_Titulo::Q_TituloBeforeOpen() {
  Q_Titulo->ParamByName("codigo_empresa_local").SetAsFloat(EmpresaLocalDaLista());
}

void TF_Instrucao_Titulo::Q_AuxiliarBeforeOpen() {
  Q_Auxiliar->ParamByName("codigo_empresa_local").SetAsFloat(EmpresaLocalDaLista());
}

void TF_Instrucao_Titulo::Q_TituloAfterOpen() {
  // "Valor" is shown as ",0.00" in the grid.
  b_adiciona->Enabled = !Q_Titulo->IsEmpty();
}

void TF_Instrucao_Titulo::AbreTitulos() {
  // SelectedRows holds record numbers, and after a reopen they would point at different titles.
  // The order of the next steps is bind the local company, open, then update the add button.
  DBGrid1->SelectedRows.clear();  // the rows of the list as it was
  Q_TituloBeforeOpen();
  Q_Titulo->Open();
  Q_TituloAfterOpen();
}

void TF_Instrucao_Titulo::BindLista(db::Query& q, const TSqlSalvo& salvo) {
  q.ParamByName("empresa").SetValue(DBLookupComboBox1->KeyValue());
  // Period dates are bound only when CheckBox1 is checked and the text mentions data_inicial,
  // compared in lower case. A text built without the period placeholders is therefore not asked
  // for them.
  if (CheckBox1->Checked && Contains(AnsiLowerCase(q.SQL.Text()), "data_inicial")) {
    q.ParamByName("data_inicial").SetAsDateTime(AdrockDateTimeEdit1->Date);
    q.ParamByName("data_final").SetAsDateTime(AdrockDateTimeEdit2->Date);
  }
  if (cbEspecie->Checked) q.ParamByName("CODIGO_ESPECIE").SetAsString(edEspecie->Text);
  // The search value is bound under kParametroPesquisa only when the saved text came from a search
  // that carried one.
  if (salvo.tem_valor) q.ParamByName(frame::kParametroPesquisa).SetValue(salvo.valor);
}

bool TF_Instrucao_Titulo::InserePendentes() {
  // With no pending row, it returns false and inserts nothing.
  if (Q_Instrucao->IsEmpty()) return false;
  const int atual = Q_Instrucao->RecNo();
  // Walks every pending row and adds its SEQUENCIAL_TITULO_RECEBER under kChavePendentes. It then
  // restores the current record by RecNo so the pending grid's cursor is unchanged. Callers clear
  // that key first.
  for (Q_Instrucao->First(); !Q_Instrucao->Eof(); Q_Instrucao->Next())
    frame::InsereClausulaIn(kChavePendentes,
                            Q_Instrucao->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
  Q_Instrucao->SetRecNo(atual);
  return true;
}

// ---- Searches ----

struct TF_Instrucao_Titulo::Pesquisa {
  std::string linha;
  Variant valor;
};

StringList TF_Instrucao_Titulo::ModeloPesquisa() const {
  // The period filter wins over the closed-folder one. The two checkbox handlers uncheck each
  // other's switch, so normally only one is on. RadioButton1 chooses due dates over issue dates.
  if (CheckBox1->Checked) return RadioButton1->Checked ? SqlTitulosVencimento() : SqlTitulosEmissao();
  if (CheckBox2->Checked) return SqlPastasFechadas(cbEspecie->Checked);
  return sql_anterior_titulo;
}

TF_Instrucao_Titulo::Pesquisa TF_Instrucao_Titulo::CondicaoAtual() {
  std::string valor = Word_Search->Text;
  // "Maiúsculas" upper-cases the typed value and "Minúsculas" lower-cases it; "Idêntico", or no
  // choice, keeps it as typed. For example, "silva" with "Maiúsculas" gives "SILVA".
  if (RadioMaiuscula->Checked)
    valor = AnsiUpperCase(valor);
  else if (RadioMinuscula->Checked)
    valor = AnsiLowerCase(valor);
  const std::string campo = ComboBox1->Text();
  db::Field* f = Q_Titulo->FindField(campo);
  // The field's type comes from Q_Titulo. A name that Q_Titulo does not have is treated as a
  // string.
  const TCondicao c = CondicaoPesquisa(campo, f ? f->DataType() : db::FieldType::String,
                                       ComboBox2->Text(), valor);
  return Pesquisa{c.linha, c.valor};
}

void TF_Instrucao_Titulo::B_PesquisaClick() {
  Q_Titulo->Close();
  const StringList modelo = ModeloPesquisa();
  Q_Titulo->SQL = EnvolveModelo(modelo);
  // The hourglass lasts until the method returns, covering the build and the reopen in
  // Montar_SQL_Titulo.
  ui::Hourglass hourglass;
  const Pesquisa p = CondicaoAtual();
  Q_Titulo->SQL = MontaPesquisa(modelo, p.linha);
  // The text is saved with its value, so later rebuilds (Montar_SQL_Titulo) repeat this search.
  sql_apos_pesquisa = TSqlSalvo{Q_Titulo->SQL, true, p.valor};
  Montar_SQL_Titulo();
}

void TF_Instrucao_Titulo::Montar_SQL_Titulo() {
  // The pending keys are cleared and re-inserted from Q_Instrucao, so the list text always
  // reflects the current pending rows.
  frame::LimpaClausulaIn(kChavePendentes);
  Q_Titulo->Close();
  const bool pendentes = InserePendentes();
  Q_Titulo->SQL = MontaLista(sql_apos_pesquisa.linhas, pendentes);
  BindLista(*Q_Titulo, sql_apos_pesquisa);
  AbreTitulos();
}

void TF_Instrucao_Titulo::SpeedButton2Click() {
  frame::LimpaClausulaIn(kChavePendentes);
  // The previous search is dropped. The list text becomes the wrapped template plus the line for
  // the kChaveAcumulados keys, saved without a search value.
  sql_apos_pesquisa = TSqlSalvo{};
  Q_Titulo->Close();
  const StringList modelo = ModeloPesquisa();
  Q_Titulo->SQL = EnvolveModelo(modelo);
  Q_Auxiliar->Close();
  Q_Auxiliar->SQL = Q_Titulo->SQL;
  Q_Titulo->SQL.Add(LinhaChaves(kChaveAcumulados, true));
  sql_apos_pesquisa = TSqlSalvo{Q_Titulo->SQL, false, Variant()};

  // The hourglass is scoped to this lambda, so it covers only the building of the condition.
  const Pesquisa p = [&] {
    ui::Hourglass hourglass;
    return CondicaoAtual();
  }();
  // The hit query is the template with the condition line and its value, kept apart from the list
  // text.
  sql_apos_pesquisa2 = TSqlSalvo{MontaPesquisa(modelo, p.linha), true, p.valor};
  const bool pendentes = InserePendentes();
  Q_Auxiliar->SQL = MontaLista(sql_apos_pesquisa2.linhas, pendentes);
  BindLista(*Q_Auxiliar, sql_apos_pesquisa2);
  Q_AuxiliarBeforeOpen();
  Q_Auxiliar->Open();
  // Each hit's Chave is added under kChaveAcumulados before Q_Titulo is rebuilt from the text that
  // carries the kChaveAcumulados line.
  for (Q_Auxiliar->First(); !Q_Auxiliar->Eof(); Q_Auxiliar->Next())
    frame::InsereClausulaIn(kChaveAcumulados, Q_Auxiliar->FieldByName("Chave").Value());

  Q_Titulo->SQL = MontaLista(sql_apos_pesquisa.linhas, pendentes);
  BindLista(*Q_Titulo, sql_apos_pesquisa);
  AbreTitulos();
  // The titles are added only when the search found at least one hit.
  if (!Q_Auxiliar->IsEmpty()) b_adicionaClick();
}

// ---- Sorting and selecting ----

void TF_Instrucao_Titulo::DBGrid1TitleClick(const ui::GridColumn& column) { OrdenaTitulos(column); }

void TF_Instrucao_Titulo::OrdenaTitulos(const ui::GridColumn& column) {
  ui::Hourglass hourglass;
  // Sorts whichever Query the grid shows and returns if the grid's source is not a Query.
  // OrdenaPor rewrites the query's SQL by the column's field name.
  auto* q = dynamic_cast<db::Query*>(DBGrid1->DataSource);
  if (!q) return;
  q->Close();
  OrdenaPor(q->SQL, column.FieldName);
  if (q == Q_Titulo.get())
    AbreTitulos();
  else
    q->Open();
}

void TF_Instrucao_Titulo::b_selecionaClick() {
  // Does nothing on a closed or empty list. Otherwise it marks record numbers 1 to RecordCount and
  // moves to the first row.
  if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
  for (int r = 1; r <= Q_Titulo->RecordCount(); ++r) DBGrid1->SelectedRows.insert(r);
  Q_Titulo->First();
}

int TF_Instrucao_Titulo::TitulosSelecionados() const {
  return static_cast<int>(DBGrid1->SelectedRows.size());
}

// ---- Filter switches ----

void TF_Instrucao_Titulo::CheckBox1Click() {
  const bool periodo = CheckBox1->Checked;
  if (periodo) {
    // Checking the period resets both dates to today and unchecks the closed-folder switch, so
    // only one template filter holds.
    AdrockDateTimeEdit1->SetDate(Clock::Today());
    AdrockDateTimeEdit2->SetDate(Clock::Today());
    CheckBox2->SetChecked(false);
  }
  for (ui::Control* c : std::initializer_list<ui::Control*>{AdrockDateTimeEdit1, AdrockDateTimeEdit2,
                                                            RadioButton1, RadioButton2})
    c->Visible = periodo;
}

void TF_Instrucao_Titulo::CheckBox2Click() {
  const bool pastas = CheckBox2->Checked;
  if (pastas) {
    // Both branches uncheck the species filter, so it never stays on when its controls are hidden.
    // Checking this switch also turns the period off.
    cbEspecie->SetChecked(false);
    CheckBox1->SetChecked(false);
  } else {
    cbEspecie->SetChecked(false);
  }
  for (ui::Control* c : std::initializer_list<ui::Control*>{cbEspecie, edEspecie, SpeedButton1, lbEspecie})
    c->Visible = pastas;
}

void TF_Instrucao_Titulo::cbEspecieClick() {
  const bool especie = cbEspecie->Checked;
  edEspecie->Enabled = especie;
  SpeedButton1->Enabled = especie;
  // The focus moves only when the edit can take it, for example when it is visible and enabled.
  if (especie && edEspecie->CanFocus()) edEspecie->SetFocus();
}

void TF_Instrucao_Titulo::SpeedButton1Click() {
  frame::TF_PesquisaGlobal& pesquisa = *frame::F_PesquisaGlobal;
  db::Query& q = pesquisa.Query();
  q.Close();
  q.SQL = StringList{"SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\"",
                     "  FROM KEMTO_FIN.ESPECIE_TITULO"};
  pesquisa.ResultField = 2;
  pesquisa.WordSearch = false;
  // The value returned by the global search goes into edEspecie as a species code. A null result,
  // from a search that chose nothing, leaves the edit and the label unchanged.
  const Variant escolhido = pesquisa.Open();
  if (escolhido.IsNull()) return;
  edEspecie->SetText(escolhido.AsString());
  edEspecieExit();
}

void TF_Instrucao_Titulo::edEspecieExit() {
  // Looks up the description of the typed code in kemto_fin.especie_titulo and shows it as text in
  // lbEspecie.
  lbEspecie->Caption = frame::BuscaValor("kemto_fin.especie_titulo", "descricao", "codigo_especie",
                                         "", Variant(edEspecie->Text))
                           .AsString();
}

void TF_Instrucao_Titulo::edEspecieKeyDown(const ui::ShortCut& key) {
  // The shortcut opens the species search only while SpeedButton1 is enabled, that is, while
  // cbEspecie is checked.
  if (key == ui::ShortCut{0, false, 3} && SpeedButton1->Enabled) SpeedButton1->Click();
}

}  // namespace kb::instructions
