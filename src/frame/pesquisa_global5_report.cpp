// TF_PesquisaGlobal5Report: the selection dialog with ticks and the activity filter.
#include "frame/pesquisa_global5_report.h"

#include <algorithm>

#include "frame/data_module.h"
#include "frame/pesquisa_sql.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/ui/ui_driver.h"

namespace kb::frame {

namespace {

// Colours are in the 0x00BBGGRR order that TCorCelula uses, so the value 0x0000FF is the red
// channel alone.
constexpr uint32_t clBlack = 0x000000;
constexpr uint32_t clWhite = 0xFFFFFF;
constexpr uint32_t clRed = 0x0000FF;
constexpr uint32_t kAzulSelecao = 6956042;
// Data columns run from 1 to 9. Column 0 is the tick box and kColunaAtivo (10) is the hidden
// activity column, so a query field has a fixed place to land.
constexpr int kColunasDados = 9;  // grid columns 1 to 9

ui::SpeedButton* Botao(ui::Component* owner, const std::string& name, const std::string& caption,
                       const std::string& hint = {}) {
  auto* b = new ui::SpeedButton(owner, name);
  b->Caption = caption;
  b->Hint = hint;
  return b;
}

// Both sides are compared after AnsiUpperCase. The first match is returned, or -1 when no item
// matches.
int IndexOfText(const StringList& items, const std::string& text) {
  for (size_t i = 0; i < items.Count(); ++i)
    if (AnsiUpperCase(items[i]) == AnsiUpperCase(text)) return static_cast<int>(i);
  return -1;
}

// An index outside the list clears the selection instead of pointing past the items. For example,
// DefaultField 2 selects entry 1, while DefaultField 0 gives -1 and nothing is selected.
void SelectIfInRange(ui::ComboBox& combo, int index) {
  combo.SetItemIndex(index >= 0 && index < static_cast<int>(combo.Items.Count()) ? index : -1);
}

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(ui::Component* owner)
    : ui::Form(owner, "F_PesquisaGlobal5Report") {
  Caption = "Pesquisa ";
  Visible = false;
  ToolBar2 = new ui::ToolBar(this, "ToolBar2");
  B_OK = Botao(ToolBar2, "B_OK", "&OK");
  // Setting the modal result ends the ShowModal in Open. Ok leads Open to read the rows into the
  // result list.
  B_OK->OnClick = [this] { ModalResultValue = ui::ModalResult::Ok; };
  B_Cancela = Botao(ToolBar2, "B_Cancela", "&Cancela");
  B_Cancela->OnClick = [this] { ModalResultValue = ui::ModalResult::Cancel; };
  B_Localiza = Botao(ToolBar2, "B_Localiza", "&Localizar", "Localiza um registro");
  B_Localiza->Enabled = false;
  B_Localiza->OnClick = [this] { Localiza(); };
  B_Tabela = Botao(ToolBar2, "B_Tabela", "");
  B_Tabela->Visible = false;

  auto* painel = new ui::Panel(this, "Panel1");
  RadioMaiuscula = new ui::RadioButton(painel, "RadioMaiuscula");
  RadioMaiuscula->Caption = "&Maiúsculas";
  RadioMaiuscula->Checked = true;
  RadioMinuscula = new ui::RadioButton(painel, "RadioMinuscula");
  RadioMinuscula->Caption = "Mi&núsculas";
  RadioIdentico = new ui::RadioButton(painel, "RadioIdentico");
  RadioIdentico->Caption = "&Idêntico";
  ComboBox1 = new ui::ComboBox(painel, "ComboBox1");
  ComboBox2 = new ui::ComboBox(painel, "ComboBox2");
  for (const char* op : {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"})
    ComboBox2->Items.Add(op);
  Word_Search = new ui::Edit(painel, "Word_Search");
  // The search button is enabled only while the search box holds text.
  Word_Search->OnChange = [this] { B_Localiza->Enabled = !Word_Search->Text.empty(); };
  PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
  PopupMenu2->Add("Localizar1", "Localizar", ui::ShortCut{ui::kKeyEnter}, [this] {
    Localiza();
    cxGrid1->SetFocus();
  });

  pnlAtivo = new ui::Panel(this, "pnlAtivo");
  chkAtivos = new ui::CheckBox(pnlAtivo, "chkAtivos");
  chkAtivos->Caption = "Ativos";
  chkAtivos->Checked = true;
  // Ticking either activity box reruns the search, so the grid follows the boxes.
  chkAtivos->OnClick = [this] { Localiza(); };
  chkInativos = new ui::CheckBox(pnlAtivo, "chkInativos");
  chkInativos->Caption = "Inativos";
  chkInativos->OnClick = [this] { Localiza(); };

  pnlMultiplasSelecao = new ui::Panel(this, "pnlMultiplasSelecao");
  b_SelecionarTodos = Botao(pnlMultiplasSelecao, "b_SelecionarTodos", "", "Selecionar Todos");
  b_SelecionarTodos->OnClick = [this] { SelecionarTodos(); };
  b_DesmarcarTodos = Botao(pnlMultiplasSelecao, "b_DesmarcarTodos", "", "Desmarcar Todos");
  b_DesmarcarTodos->OnClick = [this] { DesmarcarTodos(); };
  b_InverterSelecao = Botao(pnlMultiplasSelecao, "b_InverterSelecao", "", "Inverter Seleção");
  b_InverterSelecao->OnClick = [this] { InverterSelecao(); };

  cxGrid1 = new ui::DBGrid(this, "cxGrid1");
  cxGrid1->ReadOnly = true;
  // Sized so that index kColunaAtivo exists. Open fills in the field names on each call.
  cxGrid1->Columns.resize(kColunaAtivo + 1);
  cxGrid1->Columns[kColunaAtivo].Visible = false;
  // Acts only on a row that exists. In tick mode the row gets SEL = 1 in the dialog's copy before
  // OK, so a double-clicked row is always among the returned keys.
  cxGrid1->OnDblClick = [this] {
    if (!query_ || !query_->Active() || query_->IsEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
      query_->Edit();
      query_->FieldByName("SEL").SetAsInteger(1);
      query_->Post();
    }
    B_OK->Click();
  };

  PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
  Pesquisar1 = PopupMenu1->Add("Pesquisar1", "&Localizar", ui::ShortCut{0, false, 3},
                               [this] { Localiza(); });
  PopupMenu1->Add("OK1", "OK", ui::ShortCut{ui::kKeyEnter}, [this] { B_OK->Click(); });
  PopupMenu1->Add("Cancela1", "Cancela", ui::ShortCut{ui::kKeyEscape},
                  [this] { B_Cancela->Click(); });
  PopupMenuValue = PopupMenu1;

  OnShow = [this] {
    // Open sets Tag to 1, so the dialog starts with focus in the search box.
    if (Tag == 1) {
      if (Word_Search->CanFocus()) Word_Search->SetFocus();
    } else if (cxGrid1->CanFocus()) {
      cxGrid1->SetFocus();
    }
    // The boxes are set without their click handlers: one search follows.
    chkInativos->Checked = false;
    chkAtivos->Checked = true;
    Localiza();
  };
  OnClose = [this] {
    // Any close other than OK resets the parameters here. On OK, Open resets them itself after
    // reading the rows.
    if (ModalResultValue != ui::ModalResult::Ok) LimpaParametros();
  };
  // With KeyPreview set, the form sees the key before the edit does. Enter in the search box is
  // swallowed (key = 0) and runs the search instead.
  OnKeyPress = [this](char& key) {
    if (key == ui::kKeyEnter && ActiveControl == Word_Search) {
      key = 0;
      Localiza();
    }
  };
  KeyPreview = true;
  LimpaParametros();  // FormCreate
  Created();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
  // Detaches the grid before query_ is destroyed with the other members.
  if (cxGrid1) cxGrid1->DataSource = nullptr;
}

void TF_PesquisaGlobal5Report::LimpaParametros() {
  parametrosPesquisa = TParametrosPesquisa{};
}

// Data_Base() is reached on every call, not only when creating. The query is created once per Open
// cycle, since Open destroys it at the end, and becomes the grid's data source.
db::Query& TF_PesquisaGlobal5Report::Q() {
  db::Database& db = Data_Base();
  if (!query_) {
    query_ = std::make_unique<db::Query>(&db);
    query_->Name = "Query";
    cxGrid1->DataSource = query_.get();
  }
  return *query_;
}

// Each call rebuilds the statement from the caller's Sql. Any condition or activity line that an
// earlier Localiza added is dropped.
void TF_PesquisaGlobal5Report::MontaSQL() {
  db::Query& q = Q();
  q.Close();
  q.SQL = MontaMolduraSelecao(parametrosPesquisa.Sql);
  q.Open();
}

// Order matters here. The grid is reset and the activity column chosen before MontaSQL, the column
// list comes from the opened query's fields, and the query is dropped at the end whether or not
// anything failed.
std::unique_ptr<StringList> TF_PesquisaGlobal5Report::Open() {
  std::unique_ptr<StringList> lista;
  TParametrosPesquisa& p = parametrosPesquisa;
  try {
    const bool ticks = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->Visible = ticks;
    for (auto& c : cxGrid1->Columns) {
      c.FieldName.clear();
      c.Visible = true;
    }
    cxGrid1->Columns[0].Visible = ticks;
    cxGrid1->Columns[kColunaAtivo].Visible = false;
    // A substring test on the upper-cased statement: any occurrence of ATIVO makes ATIVO the
    // activity column.
    if (p.nomeCampoAtivo.empty() && Contains(AnsiUpperCase(p.Sql), "ATIVO"))
      p.nomeCampoAtivo = "ATIVO";
    pnlAtivo->Visible = !p.nomeCampoAtivo.empty();
    if (pnlAtivo->Visible) {
      cxGrid1->Columns[kColunaAtivo].FieldName = p.nomeCampoAtivo;
      chkAtivos->Visible = !p.EscondeCheckAtivoInativo;
      chkInativos->Visible = !p.EscondeCheckAtivoInativo;
    }

    MontaSQL();
    db::Query& q = Q();
    B_Localiza->Visible = true;
    Pesquisar1->Enabled = true;
    ComboBox1->Items.Clear();
    // The column list starts with every field. The activity field and SEL are removed from it
    // below.
    for (int i = 0; i < q.FieldCount(); ++i) ComboBox1->Items.Add(q.Fields(i).FieldName());

    // Fields beyond the grid's columns are not shown: the data columns stop before grdAtivo.
    bool tem_ativo = false, tem_sel = false;
    for (int i = 0; i < q.FieldCount(); ++i) {
      const std::string nome = AnsiUpperCase(q.Fields(i).FieldName());
      if (nome == AnsiUpperCase(p.nomeCampoAtivo)) tem_ativo = true;
      if (ticks && nome == "SEL") tem_sel = true;
      // With ticks, field 0 (SEL) lands in tick column 0 and field i in column i. Without ticks,
      // field i lands in column i + 1. For example, 12 fields without ticks fill columns 1 to 9
      // with fields 0 to 8, and fields 9 to 11 get no column.
      const int coluna = ticks ? i : i + 1;
      if (coluna <= kColunasDados) {
        cxGrid1->Columns[coluna].FieldName = q.Fields(i).FieldName();
        cxGrid1->Columns[coluna].Caption = q.Fields(i).FieldName();
      }
    }
    // The items are the same field names that set tem_ativo, so the lookup finds the entry.
    if (tem_ativo) ComboBox1->Items.Delete(IndexOfText(ComboBox1->Items, p.nomeCampoAtivo));
    // n is the first column left without a field, counted while SEL is still in the list. For
    // example, fields A, B, ATIVO without ticks leave 2 items, so n = 3 and columns 3 to 9 hide.
    // Fields SEL, A, B, ATIVO with ticks leave 3 items, also hiding columns 3 to 9.
    const int n = static_cast<int>(ComboBox1->Items.Count()) + (ticks ? 0 : 1);
    for (int c = std::max(n, 0); c <= kColunasDados; ++c) cxGrid1->Columns[c].Visible = false;
    if (ticks) cxGrid1->Columns[0].Caption.clear();
    if (tem_sel) ComboBox1->Items.Delete(IndexOfText(ComboBox1->Items, "SEL"));
    // The defaults count from 1, while the combo indices count from 0.
    SelectIfInRange(*ComboBox1, static_cast<int>(p.DefaultField.AsInteger()) - 1);
    SelectIfInRange(*ComboBox2, static_cast<int>(p.DefaultOperator.AsInteger()) - 1);
    Tag = 1;

    // OnShow runs one search before the user sees any rows.
    if (ShowModal() == ui::ModalResult::Ok) {
      lista = std::make_unique<StringList>();
      q.First();
      if (ticks) {
        // A single remaining row is returned whole, ticked or not. Otherwise only the ticked rows
        // contribute, each giving its ResultField counted from 0.
        if (q.RecordCount() == 1) {
          for (int i = 0; i < q.FieldCount(); ++i) lista->Add(q.Fields(i).AsString());
        } else {
          const int campo = static_cast<int>(p.ResultField.AsInteger());
          for (; !q.Eof(); q.Next())
            if (q.FieldByName("SEL").AsInteger() == 1) lista->Add(q.Fields(campo).AsString());
        }
      } else {
        for (int i = 0; i < q.FieldCount(); ++i) lista->Add(q.Fields(i).AsString());
      }
      LimpaParametros();
    }
    // The query is closed after reading. Below, the grid is detached and the query destroyed.
    q.Close();
  } catch (const std::exception& e) {
    // The caller gets what was built so far; the user still learns why.
    LimpaParametros();
    if (query_) query_->Close();
    ui::App().HandleException(this, e);
  }
  // The dialog outlives the data module: it keeps no query between calls.
  cxGrid1->DataSource = nullptr;
  query_.reset();
  return lista;
}

void TF_PesquisaGlobal5Report::Localiza() {
  ui::Hourglass hourglass;
  // With both boxes cleared nothing could match, so the search stops with a message and the grid
  // keeps its rows.
  if (pnlAtivo->Visible && !chkAtivos->Checked && !chkInativos->Checked) {
    ui::MessageDlg("Informe uma das situações, \"Ativo\" ou \"Inativo\" !",
                   ui::MsgDlgType::Information, ui::mbOK);
    return;
  }
  // Rebuilding first means the insertion below replaces the previous condition instead of stacking
  // onto it.
  MontaSQL();
  db::Query& q = Q();
  std::string valor;
  const std::string condicao = CondicaoDaPesquisa(*RadioMaiuscula, *RadioMinuscula, *ComboBox1,
                                                  *ComboBox2, *Word_Search, valor);
  q.Close();
  // The condition goes after the WHERE marker; the activity line is appended after the ORDER BY
  // marker, at the very end.
  InsereCondicao(q.SQL, condicao);
  if (pnlAtivo->Visible)
    q.SQL.Add(
        LinhaAtivo(parametrosPesquisa.nomeCampoAtivo, chkAtivos->Checked, chkInativos->Checked));
  // The typed text travels as a bound parameter, not inside the statement text.
  q.ParamByName(kParametroPesquisa).SetAsString(valor);
  q.Open();
  // Exactly one match accepts at once, through B_OK's modal result.
  if (q.RecordCount() == 1)
    B_OK->Click();
  else if (q.RecordCount() > 1)
    q.First();
}

void TF_PesquisaGlobal5Report::Marcar(Marca marca) {
  db::Query& q = Q();
  // Opens the query if it is closed, so the tick buttons also work before any search.
  if (!q.Active()) q.Open();
  if (q.IsEmpty()) return;
  // Every row is rewritten through Edit and Post, and then the cursor returns to the row that was
  // current.
  const int atual = q.RecNo();
  for (q.First(); !q.Eof(); q.Next()) {
    db::Field& sel = q.FieldByName("SEL");
    int valor = 0;
    switch (marca) {
      case Marca::Todos:
        valor = 1;
        break;
      case Marca::Nenhum:
        valor = 0;
        break;
      case Marca::Inverte:
        // Any value other than 1 counts as unticked and becomes 1.
        valor = sel.AsInteger() == 1 ? 0 : 1;
        break;
    }
    q.Edit();
    sel.SetAsInteger(valor);
    q.Post();
  }
  q.SetRecNo(atual);
}

void TF_PesquisaGlobal5Report::SelecionarTodos() {
  Marcar(Marca::Todos);
}
void TF_PesquisaGlobal5Report::DesmarcarTodos() {
  Marcar(Marca::Nenhum);
}
void TF_PesquisaGlobal5Report::InverterSelecao() {
  Marcar(Marca::Inverte);
}

// Selection takes priority. Otherwise, with the activity panel shown, a row whose activity field
// reads anything but "1" (for example "0") is red. Rows with no such field are black on the grid's
// background.
TCorCelula TF_PesquisaGlobal5Report::CorDaLinha(bool selecionada) {
  if (selecionada) return {clWhite, true, kAzulSelecao};
  if (pnlAtivo->Visible && query_ && query_->Active()) {
    db::Field* ativo = query_->FindField(cxGrid1->Columns[kColunaAtivo].FieldName);
    if (ativo && ativo->AsString() != "1") return {clRed, false, 0};
  }
  return {clBlack, false, 0};
}

}  // namespace kb::frame
