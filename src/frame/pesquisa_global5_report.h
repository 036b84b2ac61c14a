// The selection dialog of the ERP's report forms: wraps a statement, filters it by one column
// and by an activity column, and gives back the chosen row or the keys of the ticked rows.
// Ticks change only the dialog's copy of the rows, never the database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame/pesquisa_global.h"
#include "platform/db/db.h"
#include "platform/stringlist.h"
#include "platform/ui/forms.h"
#include "platform/variant.h"

namespace kb::frame {

// How the caller sets the dialog up before each Open.
struct TParametrosPesquisa {
  std::string Sql;
  Variant ResultField = 1;               // with ticks: field returned per ticked row, from 0
  Variant DefaultField = 2;              // column list entry preselected, from 1
  Variant DefaultOperator = 3;           // operator list entry preselected, from 1
  std::string nomeCampoAtivo;            // activity column (1 active, 0 inactive); empty: found
  pgStyle Style = pgWordSearch;          // kept for the caller; the search panel always shows
  bool utilizaMultiplasSelecao = false;  // ticks: the statement's first column is SEL
  bool EscondeCheckAtivoInativo = false;
};

// Colours of a grid cell, as the ERP platform's colour values (0x00BBGGRR).
struct TCorCelula {
  uint32_t fonte;
  bool fundo_proprio;  // false: the grid's own background
  uint32_t fundo;
};

class TF_PesquisaGlobal5Report : public ui::Form {
 public:
  explicit TF_PesquisaGlobal5Report(ui::Component* owner);
  ~TF_PesquisaGlobal5Report() override;

  TParametrosPesquisa parametrosPesquisa;

  ui::RadioButton* RadioMaiuscula;
  ui::RadioButton* RadioMinuscula;
  ui::RadioButton* RadioIdentico;
  ui::ComboBox* ComboBox1;
  ui::ComboBox* ComboBox2;
  ui::Edit* Word_Search;
  ui::PopupMenu* PopupMenu2;
  ui::Panel* pnlAtivo;
  ui::CheckBox* chkAtivos;
  ui::CheckBox* chkInativos;
  ui::ToolBar* ToolBar2;
  ui::SpeedButton* B_OK;
  ui::SpeedButton* B_Cancela;
  ui::SpeedButton* B_Localiza;
  ui::SpeedButton* B_Tabela;
  ui::Panel* pnlMultiplasSelecao;
  ui::SpeedButton* b_SelecionarTodos;
  ui::SpeedButton* b_DesmarcarTodos;
  ui::SpeedButton* b_InverterSelecao;
  // Eleven columns: 0 the tick box grdColunSelecionado, 1-9 the data columns, 10 the hidden
  // activity column grdAtivo.
  ui::DBGrid* cxGrid1;
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* Pesquisar1;

  static constexpr int kColunaAtivo = 10;

  // The chosen row's fields, or the ResultField of every ticked row; none when cancelled or
  // when anything failed. The parameters are reset in every case.
  std::unique_ptr<StringList> Open();
  // Rebuilds the statement from parametrosPesquisa.Sql and opens it.
  void MontaSQL();
  void LimpaParametros();
  // The dialog's query (made on Data_Base when first needed); null when none.
  db::Query* Query() {
    return query_.get();
  }

  // The search (B_Localiza, Enter, the activity boxes).
  void Localiza();
  // Tick operations on the dialog's copy of the rows.
  void SelecionarTodos();
  void DesmarcarTodos();
  void InverterSelecao();
  // The colours of a row (the current row of the query) as the grid draws it.
  TCorCelula CorDaLinha(bool selecionada);

 private:
  enum class Marca { Todos, Nenhum, Inverte };
  void Marcar(Marca marca);
  db::Query& Q();
  std::unique_ptr<db::Query> query_;
};

}  // namespace kb::frame
