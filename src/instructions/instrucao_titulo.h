// The collection-instruction form TF_Instrucao_Titulo ("Instruções"): the list of open
// receivable titles with its filters and searches, the choice of the instruction (and, for one
// that changes the collection species, of the species, the local company and the account), the
// pending instructions and their confirmation; the account of a species change TContaCorrente;
// the detail dialog TF_Instrucao_Titulo_Detalhe (date, complement and notes of an instruction).
//
// Every handler runs on the form's own events: its failures go to the application's handler
// (the error form once DBSync ran). Nothing is written to the database before b_confirmar.
#pragma once

#include <memory>
#include <string>

#include "frame/base_forms.h"
#include "instructions/catalogo.h"
#include "instructions/instructions.h"
#include "platform/currency.h"
#include "platform/db/db.h"
#include "platform/stringlist.h"
#include "platform/ui/forms.h"
#include "platform/variant.h"

namespace kb::instructions {

// One bank account, as a species change records it.
class TContaCorrente {
 public:
  double sequencialContaCorrente = 0;
  double numeroConta = 0;
  double codigoBanco = 0;
  std::string descricaoConta;
  std::string nomeBanco;
  std::string codigoAgencia;
  std::string nomeAgencia;

  // Reads the account of that key with its agency and bank; without one, every field is
  // emptied (numbers 0).
  void carregaDados(double sequencial_conta_corrente);
  void limpaDados();
  double getSequencialContaCorrente() const { return sequencialContaCorrente; }
};

class TF_Instrucao_Titulo;

class TF_Instrucao_Titulo_Detalhe : public frame::TFilter {
 public:
  // The dialog edits the current row of the form's pending list in place.
  explicit TF_Instrucao_Titulo_Detalhe(TF_Instrucao_Titulo& owner);
  ~TF_Instrucao_Titulo_Detalhe() override;

  ui::Label* Label1;  // "Data"
  ui::DBDateEdit* AdrockDBDateTimeEdit1;
  ui::Label* Label2;  // "Complemento"
  ui::DBEdit* DBEdit1;
  ui::Label* Label3;  // "Observação"
  ui::DBMemo* DBMemo1;
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* Ok1;
  ui::MenuItem* Cancela1;
  std::unique_ptr<db::Query> Q_Verifica_Tipo_Complemento;

  void FormShow();
  void B_OKClick();
  void B_CancelaClick();
  void Ok1Click();
  void Cancela1Click();

 private:
  TF_Instrucao_Titulo& form_;
};

// A saved text of the title list and the search value bound with it.
struct TSqlSalvo {
  StringList linhas;
  bool tem_valor = false;
  Variant valor;
};

class TF_Instrucao_Titulo : public frame::TF_Single_Form {
 public:
  explicit TF_Instrucao_Titulo(ui::Component* owner = nullptr);
  ~TF_Instrucao_Titulo() override;

  // ---- State ----
  StringList sql_anterior_titulo;  // the list's design text
  TSqlSalvo sql_apos_pesquisa;     // the list after the last search: what rebuilds start from
  TSqlSalvo sql_apos_pesquisa2;    // the hit query of the last search-and-add
  Currency valor_total;            // the total of the pending instructions
  TContaCorrente contaCorrenteSelecionada;

  // ---- Datasets ----
  std::unique_ptr<db::Query> Q_Titulo;
  std::unique_ptr<db::Query> Q_Auxiliar;
  std::unique_ptr<db::Query> Q_Empresa;
  std::unique_ptr<db::Query> Q_Parametro;
  std::unique_ptr<db::MemDataSet> Q_Instrucao;

  // ---- Instruction, species, company and account ----
  ui::Label* Label_Instrucao;  // "Ins&trução"
  ui::Edit* Edit_Instrucao;
  ui::SpeedButton* b_instrucao;
  ui::Label* Lb_Instrucao;
  ui::Label* Label_Especie;  // "Espécie Co&brança"
  ui::Edit* Edit_Especie;
  ui::SpeedButton* b_especie;
  ui::Label* Lb_Especie;
  ui::Panel* pnlContaCorrente;
  ui::Label* Label_EmpresaLocal;  // "Local "
  ui::Edit* EdtEmpresaLocal;
  ui::SpeedButton* b_pesquisaEmpresaLocal;
  ui::Label* lblDescricaoEmpresaLocal;
  ui::Label* Label_ContaCorrente;  // "Conta Corrente "
  ui::Edit* EdtContaCorrente;
  ui::SpeedButton* b_pesquisaContaCorrente;
  ui::Label* lblDescricaoContaCorrente;
  ui::Label* Label_Banco;  // "Banco"
  ui::Label* lblDescricaoBanco;
  ui::Label* Label_Agencia;  // "Agência"
  ui::Label* lblDescricaoAgencia;
  ui::Panel* pnlMoraMulta;
  ui::Label* Label_MoraDiaria;  // "Mora Diária"
  ui::Label* lblMoraDiariaValor;
  ui::Label* Label_Multa;  // "Multa"
  ui::Label* lblMultaValor;

  // ---- Title filter and search (" Títulos ") ----
  ui::GroupBox* GroupBox1;
  ui::Label* Label_Empresa;  // "E&mpresa"
  ui::DBLookupComboBox* DBLookupComboBox1;
  ui::CheckBox* CheckBox1;  // "Período"
  ui::DateEdit* AdrockDateTimeEdit1;
  ui::DateEdit* AdrockDateTimeEdit2;
  ui::RadioButton* RadioButton1;  // "Vencimento"
  ui::RadioButton* RadioButton2;  // "Emissão"
  ui::CheckBox* CheckBox2;        // "Todos os Títulos de Pastas Fechadas"
  ui::CheckBox* cbEspecie;        // "Espécie"
  ui::Edit* edEspecie;
  ui::SpeedButton* SpeedButton1;
  ui::Label* lbEspecie;
  ui::ComboBox* ComboBox1;  // the field searched
  ui::ComboBox* ComboBox2;  // the operator
  ui::Edit* Word_Search;
  ui::RadioButton* RadioMaiuscula;
  ui::RadioButton* RadioMinuscula;
  ui::RadioButton* RadioIdentico;
  ui::Button* B_Pesquisa;
  ui::SpeedButton* SpeedButton2;  // "Pesquisar e &Incluir"
  ui::Button* b_seleciona;
  ui::DBGrid* DBGrid1;
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* Adiciona1;

  // ---- Pending instructions ----
  ui::Button* b_adiciona;
  ui::Button* b_remove;
  ui::GroupBox* GroupBox2;  // "Instruções"
  ui::DBGrid* DBGrid2;
  ui::PopupMenu* PopupMenu2;
  ui::MenuItem* Remove1;
  ui::Label* Label5;  // "Total"
  ui::Label* Label6;
  ui::SpeedButton* b_confirmar;

  TF_Instrucao_Titulo_Detalhe* F_Instrucao_Titulo_Detalhe = nullptr;

  // ---- The list and its searches ----
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void FormClose() {}
  void B_PesquisaClick();
  void Montar_SQL_Titulo();
  void SpeedButton2Click();
  void DBGrid1TitleClick(const ui::GridColumn& column);
  void OrdenaTitulos(const ui::GridColumn& column);
  void b_selecionaClick();
  void CheckBox1Click();
  void CheckBox2Click();
  void cbEspecieClick();
  void SpeedButton1Click();
  void edEspecieExit();
  void edEspecieKeyDown(const ui::ShortCut& key);
  void Q_TituloBeforeOpen();
  void Q_TituloAfterOpen();
  void Q_AuxiliarBeforeOpen();

  // ---- The instruction and its species ----
  void b_instrucaoClick();
  void Edit_InstrucaoExit();
  void Edit_InstrucaoKeyDown(const ui::ShortCut& key);
  void b_especieClick();
  void Edit_EspecieExit();
  void Edit_EspecieKeyDown(const ui::ShortCut& key);
  bool InstrucaoAlteraEspecie();
  void MostraMoraMulta(bool AlteraEspecie, double IdEspecie);
  void b_pesquisaEmpresaLocalClick();
  void EdtEmpresaLocalExit();
  void EdtEmpresaLocalKeyDown(const ui::ShortCut& key);
  void ValidaEmpresaLocal(bool Pesquisar);
  void b_pesquisaContaCorrenteClick();
  void EdtContaCorrenteExit();
  void EdtContaCorrenteKeyDown(const ui::ShortCut& key);
  bool ValidaContaCorrente(bool Pesquisar);

  // ---- Pending instructions ----
  void b_adicionaClick();
  void b_removeClick();
  void Adiciona1Click();
  void Remove1Click();
  void Q_InstrucaoAfterOpen() {}
  void b_confirmarClick();
  void Atualiza_Dados();

  // Rows selected in the title grid.
  int TitulosSelecionados() const;

 private:
  // The local company the list keeps to: the one typed while the account panel shows, else 0
  // (every one). EConvertError for a code that is not a number.
  double EmpresaLocalDaLista() const;
  // The template a search starts from, by the filter switches.
  StringList ModeloPesquisa() const;
  // The condition of the search fields, with the value to bind.
  struct Pesquisa;
  Pesquisa CondicaoAtual();
  // Binds the list's parameters (company, period, species, search value) to a query.
  void BindLista(db::Query& q, const TSqlSalvo& salvo);
  // Inserts the pending titles under key 6; true when there was one.
  bool InserePendentes();
  void AbreTitulos();
  void ShowTotal();
  // Puts the complement field and the detail dialog's complement edit as the instruction takes
  // them.
  struct Complemento;
  void PreparaComplemento(const Complemento& c);
  void PreencheLinha();
  // The instruction whose code Edit_Instrucao holds; a code the catalogue lacks, or one the
  // user may not give, is refused with its message and the silent abort.
  Instrucao InstrucaoPermitida();
};

}  // namespace kb::instructions
