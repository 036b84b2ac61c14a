// The search dialogs: TF_PesquisaGlobal runs the caller's own statement with a search parameter;
// TF_PesquisaGlobal2 and TF_PesquisaGlobal5 wrap any statement and let the user filter it by one
// column and sort it by a column title. Created once at start-up and reused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/ui/forms.h"
#include "platform/variant.h"

namespace kb::frame {

enum pgStyle { pgSingle, pgWordSearch };

// What the three dialogs share: toolbar, search panel, grid and the dialog's query. The query
// runs on Data_Base; it is made when first needed (the dialogs exist before the data module).
class TPesquisaForm : public ui::Form {
 public:
  TPesquisaForm(ui::Component* owner, const std::string& name);
  ~TPesquisaForm() override;

  ui::ToolBar* ToolBar2;
  ui::SpeedButton* B_OK;
  ui::SpeedButton* B_Cancela;
  ui::SpeedButton* B_Tabela;
  ui::Panel* Panel1;
  ui::Edit* Word_Search;
  ui::DBGrid* DBGrid1;
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* Pesquisar1;
  ui::MenuItem* OK1;
  ui::MenuItem* Cancela1;
  ui::PopupMenu* PopupMenu2;

  // The dialog's query (on Data_Base); raises when the data module does not exist.
  db::Query& Query();

 protected:
  // Closes and opens the query, then shows its columns in the grid.
  void Reabre();
  virtual void Pesquisar() = 0;
  // The grid's columns from the query's fields.
  void MostraColunas();
  // The value of field number `field` (from 1) of the current row; null when out of range.
  Variant ValorCampo(int field);

 private:
  std::unique_ptr<db::Query> query_;
  db::Database* query_db_ = nullptr;
};

// The two dialogs that wrap a statement and search it by one column.
class TPesquisaMoldura : public TPesquisaForm {
 public:
  TPesquisaMoldura(ui::Component* owner, const std::string& name,
                   const std::vector<std::string>& operadores);

  ui::ComboBox* ComboBox1;  // column
  ui::ComboBox* ComboBox2;  // operator
  ui::RadioButton* RadioMaiuscula;
  ui::RadioButton* RadioMinuscula;
  ui::RadioButton* RadioIdentico;

 protected:
  // Opens the frame around sql (with a first sort when order_field is set) and sets the panel.
  void Prepara(const std::string& sql, int default_field, int default_operator, pgStyle style,
               const std::string& order_field);
  // The search: the condition for the chosen column, case and operator, the value bound.
  void Pesquisar() override;
  // A click on a column title: sort ascending by it; the condition stays.
  void OrdenaPorTitulo(const ui::GridColumn& column);
  // Shows the search button and panel or hides them.
  virtual ui::Control* BotaoPesquisa() = 0;
  virtual void DepoisDeAbrir() {}

 private:
  void ReabreComValor();
  bool tem_valor_ = false;
  std::string valor_;
};

class TF_PesquisaGlobal2 : public TPesquisaMoldura {
 public:
  explicit TF_PesquisaGlobal2(ui::Component* owner);

  ui::SpeedButton* B_Pesquisa;

  // The value of field ResultField (from 1) of the chosen row, or null when cancelled.
  Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
               pgStyle Style);

 protected:
  ui::Control* BotaoPesquisa() override {
    return B_Pesquisa;
  }
};

class TF_PesquisaGlobal5 : public TPesquisaMoldura {
 public:
  explicit TF_PesquisaGlobal5(ui::Component* owner);

  ui::SpeedButton* B_Localiza;

  // As TF_PesquisaGlobal2, sorted at first by OrderField when it is not empty; a search that
  // finds exactly one row closes the dialog with it.
  Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
               pgStyle Style, const std::string& OrderField = {});

 protected:
  ui::Control* BotaoPesquisa() override {
    return B_Localiza;
  }
  void Pesquisar() override;
  void DepoisDeAbrir() override;
};

// The dialog over the caller's own statement: the caller fills Query().SQL (with a text
// parameter WordSearch in its condition when it wants the search panel), ResultField and
// WordSearch, then calls Open.
class TF_PesquisaGlobal : public TPesquisaForm {
 public:
  explicit TF_PesquisaGlobal(ui::Component* owner);

  ui::SpeedButton* B_Pesquisa;
  ui::Label* Label1;              // "Modo de Pesquisa:"
  ui::RadioButton* RadioButton1;  // "Conteúdo"
  ui::RadioButton* RadioButton2;  // "Iniciado por"
  ui::RadioButton* RadioButton3;  // "Finalizado por"

  int ResultField = 1;
  bool WordSearch = false;

  // The value of field ResultField of the chosen row (every field of it kept for GetResults),
  // or null when cancelled (GetResults keeps the row accepted before).
  Variant Open();
  // Field i (from 1) of the row last accepted; null when out of range.
  Variant GetResults(int index) const;

 protected:
  void Pesquisar() override;

 private:
  void BindWordSearch(const std::string& texto);
  std::vector<Variant> Results;
};

// The condition line of a search from the dialog's case buttons, column, operator and text;
// `valor` receives the text to bind.
std::string CondicaoDaPesquisa(const ui::RadioButton& maiusculas,
                               const ui::RadioButton& minusculas, const ui::ComboBox& coluna,
                               const ui::ComboBox& operador, const ui::Edit& texto,
                               std::string& valor);

// Sorts the grid's query by the column (toggling ascending and descending); does nothing when
// the grid's dataset is not a query. A sort the database refuses shows "Erro no filtro!", puts
// the previous statement back and ends in the silent abort.
void OrdenaGrid(ui::DBGrid*& grid, const ui::GridColumn& column);

}  // namespace kb::frame
