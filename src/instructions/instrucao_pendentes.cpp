// TF_Instrucao_Titulo: the pending instructions (adding titles with the chosen instruction,
// removing them, the total) and their confirmation, which records them in
// KEMTO_FIN.INSTRUCAO_TITULO and recomputes the fine and daily interest of titles whose
// collection moves to another bank.
#include <cmath>
#include <functional>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "frame/transacao.h"
#include "instructions/catalogo.h"
#include "instructions/instrucao_titulo.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/ui_driver.h"

namespace kb::instructions {

// How the instruction takes its complement.
struct TF_Instrucao_Titulo::Complemento {
  // When false, PreparaComplemento fills "." and disables the detail edit.
  bool tem = false;  // the catalogue's COMPLEMENTO is 1
  // "V" gives a read-only "."; "D" an empty field with a date mask; any other value an empty free
  // field.
  std::string tipo;  // TIPO_COMPLEMENTO
};

namespace {

db::Field& Campo(db::DataSet& ds, const char* nome) { return ds.FieldByName(nome); }

// Whether the configuration column asks for "METODO_C" (in any case). A value that cannot be
// read asks for the other method.
bool MetodoC(frame::SqlName coluna) {
  try {
    return UpperCaseAscii(frame::ValorConfiguracao(coluna).AsString()) == "METODO_C";
  } catch (const std::exception&) {
    return false;
  }
}

// The query lives only for this call; the callback binds the parameters before ExecSQL runs.
void Exec(const StringList& sql, const std::function<void(db::Query&)>& bind) {
  db::Query q(&frame::Data_Base());
  q.SQL = sql;
  bind(q);
  q.ExecSQL();
}

}  // namespace

// Remove and confirm are enabled only while the pending list has rows; the total is shown with two
// decimals and no grouping.
void TF_Instrucao_Titulo::ShowTotal() {
  Label6->Caption = FormatFloat("0.00", valor_total.ToDouble());
  b_remove->Enabled = !Q_Instrucao->IsEmpty();
  b_confirmar->Enabled = b_remove->Enabled;
}

// Writes COMPLEMENTO, so it must run on a freshly appended row. Mask and read-only are reset first
// so the previous row's settings do not carry over.
void TF_Instrucao_Titulo::PreparaComplemento(const Complemento& c) {
  ui::DBEdit* edit = F_Instrucao_Titulo_Detalhe->DBEdit1;
  db::Field& complemento = Campo(*Q_Instrucao, "COMPLEMENTO");
  edit->EditMask.clear();
  edit->ReadOnly = false;
  if (!c.tem) {
    complemento.SetAsString(".");
    edit->Enabled = false;
    edit->Color = "clMenu";
    return;
  }
  edit->Enabled = true;
  edit->Color = "clWindow";
  if (c.tipo == "V") {
    complemento.SetAsString(".");
    edit->ReadOnly = true;
    return;
  }
  // Cleared so the user has to type the complement in the detail dialog.
  complemento.Clear();
  if (c.tipo == "D") edit->EditMask = "99/99/0000";
}

// Copies the current Q_Titulo row into the current pending row. The species is stored only while
// the species edit is enabled, and the account only while the account panel is visible; a
// non-numeric instruction or species text raises from StrToFloat.
void TF_Instrucao_Titulo::PreencheLinha() {
  db::DataSet& p = *Q_Instrucao;
  db::Query& t = *Q_Titulo;
  Campo(p, "SEQUENCIAL_TITULO_RECEBER").SetValue(Campo(t, "Chave").Value());
  Campo(p, "NUMERO_TITULO").SetAsString(Campo(t, "Numero").AsString());
  Campo(p, "NUMERO_TITULO_BANCO").SetAsString(Campo(t, "NUMERO_TITULO_BANCO").AsString());
  Campo(p, "DATA_VENCIMENTO").SetValue(Campo(t, "Vencimento").Value());
  Campo(p, "VALOR").SetAsFloat(Campo(t, "Valor").AsFloat());
  Campo(p, "FAVORECIDO").SetAsString(Campo(t, "Favorecido").AsString());
  Campo(p, "CODIGO_INSTRUCAO_COBRANCA").SetAsFloat(StrToFloat(Trim(Edit_Instrucao->Text)));
  Campo(p, "DESCRICAO_INSTRUCAO").SetAsString(Lb_Instrucao->Caption);
  if (Edit_Especie->Enabled)
    Campo(p, "ID_ESPECIE_COBRANCA").SetAsFloat(StrToFloat(Trim(Edit_Especie->Text)));
  else
    Campo(p, "ID_ESPECIE_COBRANCA").Clear();
  if (pnlContaCorrente->Visible)
    Campo(p, "SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(contaCorrenteSelecionada.getSequencialContaCorrente());
  else
    Campo(p, "SEQUENCIAL_CONTA_CORRENTE").Clear();
}

void TF_Instrucao_Titulo::b_adicionaClick() {
  // The account is checked along the typed path before anything else, and the permission check may
  // throw EAbort; both run before a row is appended.
  if (pnlContaCorrente->Visible && !ValidaContaCorrente(false)) return;
  const Instrucao instrucao = InstrucaoPermitida();
  const Complemento regras{instrucao.complemento == 1, instrucao.tipo_complemento};
  db::DataSet& p = *Q_Instrucao;
  const TDateTime hoje = Clock::Today();
  // Read before Append, because PreparaComplemento and the detail dialog do not change it.
  const bool altera_especie = Edit_Especie->Enabled;
  p.Append();
  PreparaComplemento(regras);
  try {
    if (TitulosSelecionados() <= 1) {
      PreencheLinha();
      Campo(p, "DATA").SetAsDateTime(hoje);
      // A species-changing row never shows the detail dialog: its complement carries the species
      // code and its observation ".".
      if (altera_especie || F_Instrucao_Titulo_Detalhe->ShowModal() == ui::ModalResult::Ok) {
        if (altera_especie) {
          Campo(p, "DATA").SetAsDateTime(hoje);
          Campo(p, "COMPLEMENTO").SetAsString(Edit_Especie->Text);
          Campo(p, "OBSERVACAO").SetAsString(".");
        }
        p.Post();
        valor_total += Currency::FromDouble(Campo(p, "VALOR").AsFloat());
        Montar_SQL_Titulo();
      } else {
        p.Cancel();
      }
    } else {
      // With several titles selected, the detail dialog opens once, for the first row. Its date,
      // complement and observation are then copied to every selected title.
      Campo(p, "DATA").SetAsDateTime(hoje);
      bool aceito = true;
      TDateTime data = hoje;
      std::string complemento = Edit_Especie->Text, observacao = ".";
      if (!altera_especie) {
        aceito = F_Instrucao_Titulo_Detalhe->ShowModal() == ui::ModalResult::Ok;
        data = Campo(p, "DATA").AsDateTime();
        complemento = Campo(p, "COMPLEMENTO").AsString();
        observacao = F_Instrucao_Titulo_Detalhe->DBMemo1->Text();
      }
      if (!aceito) {
        p.Cancel();
      } else {
        // The grid's repainting is suspended while the list is walked.
        for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next()) {
          // Only rows whose RecNo is among the grid's selected rows are added.
          if (!DBGrid1->SelectedRows.count(Q_Titulo->RecNo())) continue;
          PreencheLinha();
          Campo(p, "DATA").SetAsDateTime(data);
          Campo(p, "COMPLEMENTO").SetAsString(complemento);
          Campo(p, "OBSERVACAO").SetAsString(observacao);
          p.Post();
          valor_total += Currency::FromDouble(Campo(p, "VALOR").AsFloat());
          // Each Post is followed by a new Append and PreparaComplemento, so the next selected
          // title lands in a fresh row; the row left over at the end is cancelled below.
          p.Append();
          PreparaComplemento(regras);
        }
        p.Cancel();  // the last, empty row
      }
      Montar_SQL_Titulo();
    }
  } catch (...) {
    // No half-filled row stays in the list.
    p.Cancel();
    // Rows posted before the failure stay in the list with their values already added to the
    // total; the rethrow reaches the caller after the buttons have been brought up to date.
    ShowTotal();
    throw;
  }
  ShowTotal();
}

void TF_Instrucao_Titulo::Adiciona1Click() {
  if (b_adiciona->Enabled) b_adiciona->Click();
}

void TF_Instrucao_Titulo::b_removeClick() {
  if (!Q_Instrucao->IsEmpty()) {
    // The value is subtracted before Delete, while the row being removed is still current, so the
    // total matches the remaining rows.
    valor_total -= Currency::FromDouble(Campo(*Q_Instrucao, "VALOR").AsFloat());
    Q_Instrucao->Delete();
  }
  Montar_SQL_Titulo();
  ShowTotal();
}

void TF_Instrucao_Titulo::Remove1Click() {
  if (b_remove->Enabled) b_remove->Click();
}

// ---- Confirmation ----

namespace {

// The new fine and daily interest of a title whose collection moves to another bank's "CO"
// species: the interest is the species' percentage itself under "METODO_C", else that
// percentage of the title's value; the fine is that percentage of the value under "METODO_C",
// else the species' fine itself.
void RecalculaMultaMora(double sequencial_titulo, const Especie& especie) {
  // Only an open title (DATA_BAIXA null) is changed, and only when ORIGEM is "D", the species is
  // "CO" and the title's bank differs from the species' bank. For a value of 1000, a percentage of
  // 2 and a fine of 10: under METODO_C the interest is 2 and the fine 1000*10/100 = 100; otherwise
  // the interest is 1000*2/100 = 20 and the fine is 10.
  db::Query titulo(&frame::Data_Base());
  titulo.Name = "Q_Titulo_Altera";
  titulo.SQL = StringList{"SELECT * FROM KEMTO_FIN.V_TITULO_RECEBER",
                          " WHERE SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber",
                          "   AND DATA_BAIXA IS NULL"};
  titulo.ParamByName("sequencial_titulo_receber").SetAsFloat(sequencial_titulo);
  titulo.Open();
  if (titulo.IsEmpty()) return;
  if (titulo.FieldByName("ORIGEM").AsString() != "D" || especie.tipo != "CO" ||
      titulo.FieldByName("CODIGO_BANCO").AsFloat() == especie.codigo_banco.AsFloat())
    return;
  const double valor = titulo.FieldByName("VALOR").AsFloat();
  const double mora = MetodoC("CALCULO_MORA") ? especie.percentual_mora_diaria
                                              : valor * especie.percentual_mora_diaria / 100;
  const double multa = MetodoC("CALCULO_MULTA") ? valor * especie.multa / 100 : especie.multa;
  Exec(StringList{"UPDATE kemto_fin.titulo_receber",
                  "   SET multa = :multa, mora_diaria = :mora_diaria",
                  " WHERE sequencial_titulo_receber = :sequencial_titulo_receber"},
       [&](db::Query& q) {
         q.Name = "Q_Atualiza_Titulo";
         q.ParamByName("multa").SetAsFloat(multa);
         q.ParamByName("mora_diaria").SetAsFloat(mora);
         q.ParamByName("sequencial_titulo_receber").SetAsFloat(sequencial_titulo);
       });
}

}  // namespace

void TF_Instrucao_Titulo::b_confirmarClick() {
  db::DataSet& p = *Q_Instrucao;
  // Every insert and recalculation runs inside TudoOuNada; code after this call is reached only
  // when it returns.
  frame::TudoOuNada("KB_INSTRUCAO_TITULO", [&] {
    for (p.First(); !p.Eof(); p.Next()) {
      // Each pending row takes its own key from the sequence before its insert.
      const double chave = frame::ProximoSequencial("KEMTO_FIN.SQ_INSTRUCAO_TITULO");
      const double titulo = Campo(p, "SEQUENCIAL_TITULO_RECEBER").AsFloat();
      Exec(StringList{"INSERT INTO KEMTO_FIN.INSTRUCAO_TITULO",
                      "  (sequencial_instrucao_receber, codigo_instrucao_cobranca,",
                      "   sequencial_titulo_receber, data, usuario, complemento, observacao,",
                      "   seq_conta_corrente)",
                      "VALUES (:sequencial_instrucao_receber, :codigo_instrucao_cobranca,",
                      "   :sequencial_titulo_receber, :data, uid, :complemento, :observacao,",
                      "   :seq_conta_corrente)"},
           [&](db::Query& q) {
             q.ParamByName("sequencial_instrucao_receber").SetAsFloat(chave);
             q.ParamByName("codigo_instrucao_cobranca")
                 .SetAsFloat(Campo(p, "CODIGO_INSTRUCAO_COBRANCA").AsFloat());
             q.ParamByName("sequencial_titulo_receber").SetAsFloat(titulo);
             // std::floor keeps only the whole-day part of the date value, so the time of day is
             // not stored.
             q.ParamByName("data").SetAsDateTime(std::floor(Campo(p, "DATA").AsDateTime()));
             q.ParamByName("complemento").SetAsString(Campo(p, "COMPLEMENTO").AsString());
             q.ParamByName("observacao").SetAsString(Campo(p, "OBSERVACAO").AsString());
             const double conta = Campo(p, "SEQUENCIAL_CONTA_CORRENTE").AsFloat();
             // An account of 0 is bound as null, as with rows that carry no account.
             if (conta != 0)
               q.ParamByName("seq_conta_corrente").SetAsFloat(conta);
             else
               q.ParamByName("seq_conta_corrente").Clear();
           });
      db::Field& id_especie = Campo(p, "ID_ESPECIE_COBRANCA");
      // Rows without a species only get the insert; rows with a species also have their fine and
      // interest recalculated.
      if (id_especie.IsNull()) continue;
      const Especie especie = LeEspecie(id_especie.Value());
      if (especie.existe) RecalculaMultaMora(titulo, especie);
    }
  });
  Atualiza_Dados();
  // The total is the pending list's: it starts again from nothing.
  valor_total = Currency();
  ShowTotal();
  Edit_Instrucao->SetFocus();
  ui::MessageDlg("Operação confirmada !", ui::MsgDlgType::Information, ui::mbOK);
}

// Reopens the pending query, which empties the list, then clears every input and label and hides
// the account panel.
void TF_Instrucao_Titulo::Atualiza_Dados() {
  Q_Instrucao->Close();
  Q_Instrucao->Open();
  for (ui::Edit* e : {Edit_Instrucao, Edit_Especie, EdtEmpresaLocal, EdtContaCorrente}) {
    e->SetText("");
    // An edit emptied here is left without its check (an empty species would be refused).
    if (ActiveControl == e) ActiveControl = nullptr;
  }
  for (ui::Label* l : {Lb_Instrucao, Lb_Especie, lblDescricaoEmpresaLocal, lblDescricaoContaCorrente,
                       lblDescricaoBanco, lblDescricaoAgencia, lblMoraDiariaValor, lblMultaValor})
    l->Caption.clear();
  pnlContaCorrente->Visible = false;
}

}  // namespace kb::instructions
