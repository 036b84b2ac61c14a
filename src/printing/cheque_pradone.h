// The cheque printing form made for the customer Pradone: the account's pending cheques in the
// work table WORK_CHEQUE of the database user, the print run (fronts on the matrix printer,
// backs, carbon copies as "Cheque.txt"), the add, modify and copy-number dialogs, the receipts
// and the list of issued cheques.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/extenso.h"
#include "frame/base_forms.h"
#include "platform/db/db.h"
#include "platform/print/rdprint.h"
#include "platform/ui/forms.h"
#include "printing/printing.h"

namespace kb::printing {

// ---- The amount in words on a cheque (pure functions) ----

// One scan over the words W: appends W's characters (upper case a to z) from position s while
// the position is at most e; at the second position in a row past the end of W the words are
// finished: one "*" for each position from p + 1 to f, then ")".
struct VarreduraExtenso {
  std::string linha;   // the line with what the scan appended
  bool terminou = false;
  int proxima = 0;     // the position after the scan (q)
};
VarreduraExtenso VarreExtenso(const std::string& palavras, std::string linha, int s, int e, int f);

// The two words lines of a cheque for the amount's words and the amount in figures ("1.234,56"),
// with the company's figures flag. nullopt when the words do not end within the two lines (or
// there are none): such a cheque would read another amount than its figures.
struct LinhasExtenso {
  std::string linha1;
  std::string linha2;
};
std::optional<LinhasExtenso> MontaLinhasExtenso(const std::string& palavras,
                                                const std::string& valor_formatado,
                                                bool valor_na_linha);

// Month name of the cheque ("Janeiro" .. "Dezembro"); "" outside 1 to 12.
std::string NomeMesCheque(int mes);

// The bank's cheque layout (a row of KEMTO_FIN.BANCO).
struct LeiauteCheque {
  int quantidade_linhas = 0, largura = 0, quantidade_cheques = 1, impressao_oitavos = 0;
  int linha_valor = 0, coluna_valor = 0, linha_extenso1 = 0, coluna_extenso1 = 0;
  int linha_extenso2 = 0, coluna_extenso2 = 0, linha_nominal = 0, coluna_nominal = 0;
  int linha_data = 0, coluna_data = 0, linha_ano = 0, coluna_ano = 0;
};

// A row of the cheque query: a pending cheque of the account.
struct ChequePendente {
  std::string documento;
  std::string nominal;
  TDateTime data = 0;
  double valor = 0;
  int64_t movimento = 0;
};

// The steps of the fronts' job, in order. Before its job is handed to the printer a run
// commits which movements go out under which numbers (KEMTO_FIN.KB_CHEQUE_IMPRESSAO); the
// numbers reach the movements, and that record goes, in one commit once the printer took the
// job. A run stopped between the two leaves the record, and the next cheque form asks the
// clerk whether those cheques were printed.
enum class ChequeStep {
  Recorded,  // the record committed; the job not yet handed to the printer
  Printed,   // the printer took the job (its spooler ended with 0); the numbers not yet recorded
  Numbered,  // the numbers on the movements and the record cleared, committed
};
// For tests: called at each step of every fronts' job, in the process that prints it. Nothing
// in the library or the program sets it.
using ChequeStepHook = std::function<void(ChequeStep)>;
void SetChequeStepHook(ChequeStepHook hook);

class TF_Impressao_Cheque_Modifica_Pradone;

class TF_Impressao_Cheque_Pradone : public frame::TF_Single_Form {
 public:
  explicit TF_Impressao_Cheque_Pradone(ui::Component* owner = nullptr);
  ~TF_Impressao_Cheque_Pradone() override;

  // Controls.
  ui::Edit* AdrockSpinEdit1;  // bank code
  ui::Edit* Edit2;            // bank name
  ui::Edit* Edit1;            // agency code
  ui::Edit* Edit3;            // agency name
  ui::Edit* AdrockSpinEdit2;  // account number
  ui::Edit* Edit4;            // account name
  ui::GroupBox* GroupBox1;    // "Numeração de Cheques"
  ui::Edit* AdrockSpinEdit3;  // first number
  ui::Edit* AdrockSpinEdit4;  // last number
  ui::Edit* DBEdit1;          // "Valor Total"
  ui::DBGrid* DBGrid1;
  ui::SpeedButton* b_executa;
  ui::SpeedButton* b_conta;
  ui::SpeedButton* SpeedButton3;
  ui::SpeedButton* SpeedButton4;
  ui::SpeedButton* b_adiciona;
  ui::SpeedButton* B_Print;
  ui::SpeedButton* SpeedButton1;
  ui::SpeedButton* b_modifica;
  ui::SpeedButton* b_exclui;
  ui::SpeedButton* SpeedButton2;
  ui::SpeedButton* b_verso;
  ui::SpeedButton* b_relacao;
  ui::SpeedButton* B_selecionar;
  print::TRDprint* RDprint1;
  common::TExtenso* Extenso1;

  // Data.
  db::Query TB_Work_Cheque;  // the work table, ordered by DOCUMENTO, with the account filter
  db::Query Q_Total;
  db::Query TB_Banco;

  // State.
  int64_t conta_selecionada = 0;
  std::string movimentos_impressos;
  int64_t agencia_selecionada = 0;
  int64_t proximo_numero_cheque = 0;

  // Handlers.
  void FormCreate();
  void FormDestroy();
  void AdrockSpinEdit1Exit();
  void Edit1Exit();
  void AdrockSpinEdit2Exit();
  void b_executaClick();
  void b_contaClick();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void b_adicionaClick();
  void b_modificaClick();
  void DBGrid1DblClick();
  void b_excluiClick();
  void B_selecionarClick();
  void B_PrintClick();
  void b_versoClick();
  void SpeedButton1Click();
  void b_relacaoClick();
  void SpeedButton2Click();

  // The run's parts.
  // Fronts of the range; returns the cheques printed and recorded, in their order.
  std::vector<ChequePendente> Imprime_Cheque();
  // Backs of the cheques, each in its slot on the sheet (a cheque paying no title leaves its
  // slot blank).
  void Impressao_Verso(const std::vector<ChequePendente>& cheques);
  // Copies of the cheques as "Cheque.txt"; false when the copy-number dialog was cancelled.
  bool ImprimeCopias(const std::vector<ChequePendente>& cheques);
  // The list of issued cheques for the movements in movimentos_impressos.
  void MostraRelacao();
  // The cheques of runs stopped after they recorded what went to the printer and before their
  // numbers were recorded: for each account the clerk is shown them and asked whether they
  // were printed (their numbers recorded on the movements) or not (back to the list).
  void RetomaImpressoesInterrompidas();

  // The account's rows still to print, at most the size of the range, in the order they
  // entered the work table, then ordered by document (numbers as numbers), payee and key.
  std::vector<ChequePendente> ConsultaCheques();
  // The account's rows still to print, in the work table's order.
  std::vector<ChequePendente> LinhasDaConta();
  void FiltroConta();  // reopens the work table with the account filter
  void AbreSemFiltro();
  void AjustaBotoes();
  void AtualizaTotal();
  int64_t NumeroInicial() const;
  int64_t NumeroFinal() const;
  LeiauteCheque Leiaute();

  // The database-user hold on the work table; released with the form.
  class Reserva;
  // Whether a form of that database user holds the work table now (in this process or
  // another).
  static bool FormularioAberto(db::Connection& c, const std::string& usuario);

 private:
  std::unique_ptr<Reserva> reserva_;
  bool filtrado_ = false;
  bool tabela_criada_ = false;
  TF_Impressao_Cheque_Modifica_Pradone* modifica_ = nullptr;
};

// Add dialog: pending cheques that were removed from the list, or cheques printed in a period.
class TF_Impressao_Cheque_Adiciona_Pradone : public frame::TF_Single_Form {
 public:
  explicit TF_Impressao_Cheque_Adiciona_Pradone(ui::Component* owner = nullptr);
  ui::RadioGroup* AdrockRadioGroup1;
  ui::DateEdit* AdrockDateTimeEdit1;
  ui::DateEdit* AdrockDateTimeEdit2;
  ui::DBGrid* DBGrid1;
  ui::SpeedButton* b_executa;
  ui::SpeedButton* b_cancela;
  db::Query Q_Nao_Impresso;
  db::Query Q_Impresso;

  void FormCreate();
  void AdrockRadioGroup1Click();
  void b_executaClick();
  void B_SairClick();
  void DBGrid1DblClick();
  void b_cancelaClick();

 private:
  db::Query* mostrada_ = nullptr;
};

// Modify dialog: only the payee of the current work row changes.
class TF_Impressao_Cheque_Modifica_Pradone : public frame::TF_Detail_Grid {
 public:
  explicit TF_Impressao_Cheque_Modifica_Pradone(ui::Component* owner = nullptr);
  ui::Edit* DBEdit_Documento;
  ui::Edit* DBEdit_Nominal;
  ui::Edit* DBEdit_Valor;
  void FormCreate();
  void FormShow();
  void OkClick();
};

// Copy-number dialog.
class TF_Impressao_Cheque_Pradone_Numero : public frame::TFilter {
 public:
  explicit TF_Impressao_Cheque_Pradone_Numero(ui::Component* owner = nullptr);
  ui::Edit* AdrockSpinEdit1;  // "Cópia"
  bool confirmado = false;
};

// Receipt print dialog.
class TF_Relatorio_Recibo : public frame::TF_Print_Form {
 public:
  explicit TF_Relatorio_Recibo(ui::Component* owner = nullptr);
  void B_ImprimeClick(bool imprime);
};

}  // namespace kb::printing
