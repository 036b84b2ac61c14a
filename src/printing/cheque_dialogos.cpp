// The cheque form's add, modify and copy-number dialogs.
#include "frame/data_module.h"
#include "platform/format.h"
#include "platform/text.h"
#include "printing/cheque_pradone.h"

namespace kb::printing {

// ---- Add ----

TF_Impressao_Cheque_Adiciona_Pradone::TF_Impressao_Cheque_Adiciona_Pradone(ui::Component* owner)
    : TF_Single_Form(owner, "F_Impressao_Cheque_Adiciona_Pradone"),
      Q_Nao_Impresso(&frame::Data_Base()),
      Q_Impresso(&frame::Data_Base()) {
  Caption = "Adicionar Cheques";
  AdrockRadioGroup1 = new ui::RadioGroup(this, "AdrockRadioGroup1");
  AdrockRadioGroup1->Items.Add("Não Impressos");
  AdrockRadioGroup1->Items.Add("Impressos");
  AdrockDateTimeEdit1 = new ui::DateEdit(this, "AdrockDateTimeEdit1");
  AdrockDateTimeEdit2 = new ui::DateEdit(this, "AdrockDateTimeEdit2");
  DBGrid1 = new ui::DBGrid(this, "DBGrid1");
  DBGrid1->Columns = {{"DOCUMENTO", "Nº"}, {"NOMINAL", "Nominal"}, {"VALOR", "Valor"}};
  b_executa = new ui::SpeedButton(ToolBar1, "b_executa");
  b_executa->Caption = "Executa a consulta";
  b_cancela = new ui::SpeedButton(ToolBar1, "b_cancela");
  b_cancela->Caption = "&Cancela";
  B_Sair->Caption = "&OK";
  // Shared tail of both lists: only the chosen account's movements, leaving out any already marked
  // to print (imprime = 1) in WORK_CHEQUE, so both queries need :conta bound before opening.
  const char* resto =
      " AND sequencial_conta_corrente = :conta AND NOT EXISTS (SELECT 1 FROM WORK_CHEQUE W "
      "WHERE W.sequencial_movimento_bancario = M.sequencial_movimento_bancario AND W.imprime = 1) "
      "ORDER BY documento";
  // Unprinted cheques are those whose documento is still '-', with no period bound.
  Q_Nao_Impresso.SQL.SetText(
      std::string("SELECT Documento, Nominal, Valor, Sequencial_Movimento_Bancario FROM "
                  "KEMTO_FIN.MOVIMENTO_BANCARIO M WHERE codigo_especie_movimento = 'CHE' AND "
                  "documento = '-'") + resto);
  // Printed cheques already carry a number and are limited to the period from :inicial to :final,
  // both inclusive.
  Q_Impresso.SQL.SetText(
      std::string("SELECT Documento, Nominal, Valor, Sequencial_Movimento_Bancario FROM "
                  "KEMTO_FIN.MOVIMENTO_BANCARIO M WHERE codigo_especie_movimento = 'CHE' AND "
                  "documento <> '-' AND data BETWEEN :inicial AND :final") + resto);
  AdrockRadioGroup1->OnClick = [this] { AdrockRadioGroup1Click(); };
  b_executa->OnClick = [this] { b_executaClick(); };
  B_Sair->OnClick = [this] { B_SairClick(); };
  DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
  b_cancela->OnClick = [this] { b_cancelaClick(); };
  OnCreate = [this] { FormCreate(); };
}

void TF_Impressao_Cheque_Adiciona_Pradone::FormCreate() {
  TF_Single_Form::FormCreate();
  // The dialog opens on the unprinted list, whose query takes no dates, so the period edits stay
  // disabled until the second option is picked.
  AdrockRadioGroup1->ItemIndex = 0;
  AdrockDateTimeEdit1->Enabled = false;
  AdrockDateTimeEdit2->Enabled = false;
}

void TF_Impressao_Cheque_Adiciona_Pradone::AdrockRadioGroup1Click() {
  bool impressos = AdrockRadioGroup1->ItemIndex == 1;
  if (!impressos) {
    // Zero is the date b_executaClick treats as blank, so switching back to unprinted clears the
    // period.
    AdrockDateTimeEdit1->SetDate(0);
    AdrockDateTimeEdit2->SetDate(0);
  }
  AdrockDateTimeEdit1->Enabled = impressos;
  AdrockDateTimeEdit2->Enabled = impressos;
}

void TF_Impressao_Cheque_Adiciona_Pradone::b_executaClick() {
  DBGrid1->SetFocus();
  // The account is read from the main form at each run, so the list follows its current choice.
  const int64_t conta = F_Impressao_Cheque_Pradone->conta_selecionada;
  if (AdrockRadioGroup1->ItemIndex != 1) {
    Q_Nao_Impresso.Close();
    Q_Nao_Impresso.ParamByName("conta").SetAsInteger(conta);
    Q_Nao_Impresso.Open();
    mostrada_ = &Q_Nao_Impresso;
  } else {
    // Either date at zero stops the run before any query is reopened, so the grid keeps showing
    // the previous list.
    if (AdrockDateTimeEdit1->Date == 0 || AdrockDateTimeEdit2->Date == 0) {
      ui::MessageDlg("Período inicial e/ou final não pode ficar em branco !", ui::MsgDlgType::Error,
                     ui::mbOK);
      AdrockDateTimeEdit1->SetFocus();
      return;
    }
    if (AdrockDateTimeEdit2->Date < AdrockDateTimeEdit1->Date) {
      ui::MessageDlg("Período inicial não pode ser maior que o final !", ui::MsgDlgType::Error,
                     ui::mbOK);
      AdrockDateTimeEdit1->SetFocus();
      return;
    }
    Q_Impresso.Close();
    Q_Impresso.ParamByName("inicial").SetAsDateTime(AdrockDateTimeEdit1->Date);
    Q_Impresso.ParamByName("final").SetAsDateTime(AdrockDateTimeEdit2->Date);
    Q_Impresso.ParamByName("conta").SetAsInteger(conta);
    Q_Impresso.Open();
    mostrada_ = &Q_Impresso;
  }
  DBGrid1->DataSource = mostrada_;
}

void TF_Impressao_Cheque_Adiciona_Pradone::B_SairClick() {
  // OK does nothing until a list has been run and has a current row.
  if (!mostrada_ || !mostrada_->Active() || mostrada_->IsEmpty()) return;
  // Column 3 is Sequencial_Movimento_Bancario, fourth in both SELECTs; reordering their columns
  // changes which value is taken as the movement.
  const int64_t sequencial = mostrada_->Fields(3).AsInteger();
  db::Query q(&frame::Data_Base());
  q.SQL = {"SELECT imprime FROM Work_Cheque", "WHERE (sequencial_movimento_bancario = :sequencial)"};
  q.ParamByName("sequencial").SetAsInteger(sequencial);
  q.Open();
  // A list opened earlier can still show a movement marked since, so the mark is checked again
  // here.
  if (!q.IsEmpty() && q.FieldByName("imprime").AsInteger() == 1) {
    ui::MessageDlg("Este registro já existe !", ui::MsgDlgType::Error, ui::mbOK);
    DBGrid1->SetFocus();
    return;
  }
  db::Query w(&frame::Data_Base());
  // A row left with another imprime value is marked again rather than inserted twice; otherwise
  // the row is copied from the movement, with imprime 1 and recibo taken from imprime_recibo.
  if (!q.IsEmpty()) {
    w.SQL.SetText("UPDATE WORK_CHEQUE SET imprime = 1 WHERE sequencial_movimento_bancario = :seq");
  } else {
    w.SQL.SetText(
        "INSERT INTO work_cheque (documento, nominal, valor, imprime, recibo, "
        "sequencial_movimento_bancario, sequencial_conta_corrente, data) "
        "SELECT documento, nominal, valor, 1, imprime_recibo, sequencial_movimento_bancario, "
        "sequencial_conta_corrente, data FROM KEMTO_FIN.MOVIMENTO_BANCARIO "
        "WHERE sequencial_movimento_bancario = :seq");
  }
  w.ParamByName("seq").SetAsInteger(sequencial);
  w.ExecSQL();
  // The main form refilters its list, then each open list here is reopened, so the added movement
  // drops out through the NOT EXISTS clause.
  F_Impressao_Cheque_Pradone->FiltroConta();
  for (db::Query* lista : {&Q_Nao_Impresso, &Q_Impresso})
    if (lista->Active()) {
      lista->Close();
      lista->Open();
    }
}

void TF_Impressao_Cheque_Adiciona_Pradone::DBGrid1DblClick() {
  // Double-click adds the row only while OK is enabled; adding leaves the dialog open, and only
  // b_cancela closes it.
  if (B_Sair->Enabled) B_SairClick();
}

void TF_Impressao_Cheque_Adiciona_Pradone::b_cancelaClick() { Close(); }

// ---- Modify ----

TF_Impressao_Cheque_Modifica_Pradone::TF_Impressao_Cheque_Modifica_Pradone(ui::Component* owner)
    : TF_Detail_Grid(owner, "F_Impressao_Cheque_Modifica_Pradone") {
  Caption = "Modificar Cheque";
  DBEdit_Documento = new ui::Edit(this, "DBEdit_Documento");
  DBEdit_Documento->Enabled = false;
  DBEdit_Nominal = new ui::Edit(this, "DBEdit_Nominal");
  // Forty characters is also the cut OkClick applies before writing.
  DBEdit_Nominal->MaxLength = 40;
  DBEdit_Valor = new ui::Edit(this, "DBEdit_Valor");
  DBEdit_Valor->Enabled = false;
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  B_OK->OnClick = [this] { OkClick(); };
}

// Nominal is the only enabled edit, so it takes the first focus.
void TF_Impressao_Cheque_Modifica_Pradone::FormCreate() { FirstTabField = DBEdit_Nominal; }

void TF_Impressao_Cheque_Modifica_Pradone::FormShow() {
  // The edits are refilled from MainTable's current row each time the dialog shows; with no
  // MainTable they keep what they had.
  if (!MainTable) return;
  DBEdit_Documento->Text = MainTable->FieldByName("DOCUMENTO").AsString();
  DBEdit_Nominal->Text = MainTable->FieldByName("NOMINAL").AsString();
  DBEdit_Valor->Text = FormatFloat("###,###,##0.00", MainTable->FieldByName("VALOR").AsFloat());
}

void TF_Impressao_Cheque_Modifica_Pradone::OkClick() {
  // The payee changes only in WORK_CHEQUE, keyed by the movement of MainTable's current row; the
  // bank movement itself is left as it is.
  const int64_t seq = MainTable->FieldByName("sequencial_movimento_bancario").AsInteger();
  const std::string nominal = Utf8Left(DBEdit_Nominal->Text, 40);
  db::Query w(&frame::Data_Base());
  w.SQL.SetText("UPDATE WORK_CHEQUE SET nominal = :nominal WHERE sequencial_movimento_bancario = :seq");
  w.ParamByName("nominal").SetAsString(nominal);
  w.ParamByName("seq").SetAsInteger(seq);
  w.ExecSQL();
  // The same trimmed name goes into MainTable so its grid matches the database before the base OK
  // handling runs.
  MainTable->FieldByName("NOMINAL").SetAsString(nominal);
  B_OKClick();
}

// ---- Copy number ----

TF_Impressao_Cheque_Pradone_Numero::TF_Impressao_Cheque_Pradone_Numero(ui::Component* owner)
    : TFilter(owner, "F_Impressao_Cheque_Pradone_Numero") {
  Caption = "Informe o número da cópia cheque...";
  AdrockSpinEdit1 = new ui::Edit(this, "AdrockSpinEdit1");
  // The number entered is the first copy's: ImprimeCopias subtracts one, then adds one per cheque
  // that has payments, so 5 numbers the copies 5, 6 and so on; text that is not a number counts as
  // 0.
  AdrockSpinEdit1->Text = "0";
  // confirmado is set before the base handler so ImprimeCopias, reading it after ShowModal, prints
  // only when OK was pressed.
  B_OK->OnClick = [this] {
    confirmado = true;
    B_OKClick();
  };
  B_Cancela->OnClick = [this] {
    confirmado = false;
    B_CancelaClick();
  };
}

}  // namespace kb::printing
