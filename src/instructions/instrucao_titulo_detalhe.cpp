// TF_Instrucao_Titulo_Detalhe ("Detalhes Instrução"): the date, complement and notes of a
// pending instruction, edited in place on the form's pending row, with the checks of the
// complement's kind.
#include <cmath>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "instructions/instrucao_titulo.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/ui_driver.h"

namespace kb::instructions {

TF_Instrucao_Titulo_Detalhe::TF_Instrucao_Titulo_Detalhe(TF_Instrucao_Titulo& owner)
    : TFilter(&owner, "F_Instrucao_Titulo_Detalhe"), form_(owner) {
  Caption = "Detalhes Instrução";
  db::DataSet* pendente = owner.Q_Instrucao.get();
  Label1 = new ui::Label(this, "Label1");
  Label1->Caption = "Data";
  AdrockDBDateTimeEdit1 = new ui::DBDateEdit(this, "AdrockDBDateTimeEdit1");
  AdrockDBDateTimeEdit1->DataSource = pendente;
  AdrockDBDateTimeEdit1->DataField = "DATA";
  Label2 = new ui::Label(this, "Label2");
  Label2->Caption = "Complemento";
  DBEdit1 = new ui::DBEdit(this, "DBEdit1");
  DBEdit1->DataSource = pendente;
  DBEdit1->DataField = "COMPLEMENTO";
  Label3 = new ui::Label(this, "Label3");
  Label3->Caption = "Observação";
  DBMemo1 = new ui::DBMemo(this, "DBMemo1");
  DBMemo1->DataSource = pendente;
  DBMemo1->DataField = "OBSERVACAO";
  DBMemo1->MaxLength = 1024;
  PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
  Ok1 = PopupMenu1->Add("Ok1", "&OK", {ui::kKeyInsert}, [this] { Ok1Click(); });
  Cancela1 = PopupMenu1->Add("Cancela1", "&Cancela", {ui::kKeyEscape}, [this] { Cancela1Click(); });
  PopupMenuValue = PopupMenu1;
  B_OK->OnClick = [this] { B_OKClick(); };
  B_Cancela->OnClick = [this] { B_CancelaClick(); };
  OnShow = [this] { FormShow(); };

  Q_Verifica_Tipo_Complemento = std::make_unique<db::Query>(&frame::Data_Base());
  Q_Verifica_Tipo_Complemento->Name = "Q_Verifica_Tipo_Complemento";
  Q_Verifica_Tipo_Complemento->SQL =
      StringList{"SELECT CODIGO_INSTRUCAO_COBRANCA, TIPO_COMPLEMENTO",
                 "  FROM KEMTO_FIN.INSTRUCAO_COBRANCA",
                 " WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo_instrucao_cobranca"};
  Created();
}

TF_Instrucao_Titulo_Detalhe::~TF_Instrucao_Titulo_Detalhe() {
  AdrockDBDateTimeEdit1->DataSource = nullptr;
  DBEdit1->DataSource = nullptr;
  DBMemo1->DataSource = nullptr;
}

void TF_Instrucao_Titulo_Detalhe::FormShow() {
  AdrockDBDateTimeEdit1->DataChange();
  DBEdit1->DataChange();
  DBMemo1->DataChange();
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  AdrockDBDateTimeEdit1->Enabled = true;
  AdrockDBDateTimeEdit1->SetDate(std::floor(frame::DataHoraServidor()));
  AdrockDBDateTimeEdit1->Enabled = false;
}

void TF_Instrucao_Titulo_Detalhe::B_OKClick() {
  db::Query& q = *Q_Verifica_Tipo_Complemento;
  q.Close();
  q.ParamByName("codigo_instrucao_cobranca").SetAsFloat(StrToFloat(Trim(form_.Edit_Instrucao->Text)));
  q.Open();
  const std::string tipo = q.FieldByName("TIPO_COMPLEMENTO").AsString();
  q.Close();
  if (tipo == "N") {
    // A text that is no number is said by the field's name, as a negative one is.
    double valor = 0;
    if (!TryStrToFloat(DBEdit1->Text, valor)) {
      ui::MessageDlg(Trim(DBEdit1->Text).empty()
                         ? std::string("Informe um número no campo Complemento!")
                         : "O Complemento \"" + DBEdit1->Text + "\" não é um número válido!",
                     ui::MsgDlgType::Error, ui::mbOK);
      if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
      return;
    }
    if (valor < 0) {
      ui::MessageDlg("Não são permitidos valores negativos!", ui::MsgDlgType::Error, ui::mbOK);
      if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
      return;
    }
  } else if (tipo == "D") {
    try {
      db::Query data(&frame::Data_Base());
      data.SQL.Add("SELECT :data DATA FROM DUAL");
      data.ParamByName("data").SetAsDateTime(
          StrToDate(form_.Q_Instrucao->FieldByName("COMPLEMENTO").AsString()));
      data.Open();
    } catch (const std::exception&) {
      ui::MessageDlg("Data inválida. Por favor, verifique!", ui::MsgDlgType::Error, ui::mbOK);
      if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
      return;
    }
  }
  if (form_.TitulosSelecionados() >= 2)
    form_.Q_Instrucao->FieldByName("COMPLEMENTO").SetAsString(DBEdit1->Text);
  ModalResultValue = ui::ModalResult::Ok;
}

void TF_Instrucao_Titulo_Detalhe::B_CancelaClick() { ModalResultValue = ui::ModalResult::Cancel; }

void TF_Instrucao_Titulo_Detalhe::Ok1Click() {
  if (B_OK->Enabled) B_OK->Click();
}

void TF_Instrucao_Titulo_Detalhe::Cancela1Click() {
  if (B_Cancela->Enabled) B_Cancela->Click();
}

}  // namespace kb::instructions
