// TF_Instrucao_Titulo: the choice of the instruction and, for one that changes the collection
// species, of the species, the local company and the account; the preview of the species'
// daily interest and fine; the account TContaCorrente.
#include "frame/kemto.h"
#include "frame/library.h"
#include "frame/pesquisa_global.h"
#include "instructions/catalogo.h"
#include "instructions/instrucao_sql.h"
#include "instructions/instrucao_titulo.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/ui_driver.h"

namespace kb::instructions {

namespace {

// Caption of every MessageBox warning raised by the company and account checks below.
const char kAtencao[] = ".:: Atenção ::.";
const ui::ShortCut kF3{0, false, 3};

// Reads the trimmed text as a number and yields 0 when it does not convert, so both "" and "abc"
// give 0, which MostraMoraMulta takes as no species at all.
double NumeroOuZero(const std::string& text) {
  double n = 0;
  return TryStrToFloat(Trim(text), n) ? n : 0;
}

// A whole number typed in an edit; EConvertError for anything else.
int64_t Inteiro(const std::string& text) { return StrToInt(Trim(text)); }

// Skips SetFocus when CanFocus is false, for instance while the account panel is hidden, so a
// check can run from an edit the user cannot reach.
void FocaSePuder(ui::Control* c) {
  if (c->CanFocus()) c->SetFocus();
}

// Serves both as the company search dialog's text and, wrapped, as the check query in
// ValidaEmpresaLocal, which filters by the alias "Código" and reads "Razão Social"; renaming an
// alias breaks that check.
const char kSqlEmpresas[] =
    "SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KEMTO_FIS.EMPRESA "
    "ORDER BY CODIGO_EMPRESA";

}  // namespace

// ---- TContaCorrente ----

void TContaCorrente::carregaDados(double sequencial_conta_corrente) {
  // Joins account, agency and bank on the account key; a key with no row, including the 0 left by
  // a cancelled search, resets the whole object instead of keeping the previous account.
  db::Query q(&frame::Data_Base());
  q.SQL = StringList{
      "SELECT CC.SEQUENCIAL_CONTA_CORRENTE, TO_NUMBER(CC.NUMERO_CONTA) NUMERO_CONTA,",
      "       A.CODIGO_BANCO, CC.NOME, B.NOME NOME_BANCO, A.CODIGO_AGENCIA, A.NOME NOME_AGENCIA",
      "  FROM KEMTO_FIN.CONTA_CORRENTE CC, KEMTO_FIN.AGENCIA A, KEMTO_FIN.BANCO B",
      " WHERE A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA",
      "   AND B.CODIGO_BANCO = A.CODIGO_BANCO",
      "   AND CC.SEQUENCIAL_CONTA_CORRENTE = :sequencial"};
  q.ParamByName("sequencial").SetAsFloat(sequencial_conta_corrente);
  q.Open();
  // The reset leaves sequencialContaCorrente at its constructed value, which ValidaContaCorrente
  // reads through its "<= 0" test as no account found.
  if (q.IsEmpty()) return limpaDados();
  sequencialContaCorrente = sequencial_conta_corrente;
  numeroConta = q.FieldByName("NUMERO_CONTA").AsFloat();
  codigoBanco = q.FieldByName("CODIGO_BANCO").AsFloat();
  descricaoConta = q.FieldByName("NOME").AsString();
  nomeBanco = q.FieldByName("NOME_BANCO").AsString();
  codigoAgencia = q.FieldByName("CODIGO_AGENCIA").AsString();
  nomeAgencia = q.FieldByName("NOME_AGENCIA").AsString();
}

// Assigning a freshly constructed object returns every field to its initial value in one step, so
// no field of an earlier account survives.
void TContaCorrente::limpaDados() { *this = TContaCorrente(); }

// ---- The instruction ----

Instrucao TF_Instrucao_Titulo::InstrucaoPermitida() {
  // Both failures show a message and then throw EAbort, so callers such as Edit_InstrucaoExit and
  // b_adicionaClick stop without a second message; only an unknown code sends focus back to the
  // edit.
  const Instrucao i = LeInstrucao(Trim(Edit_Instrucao->Text));
  if (!i.existe) {
    ui::MessageDlg("Instrução cobrança inválida !", ui::MsgDlgType::Error, ui::mbOK);
    Edit_Instrucao->SetFocus();
    throw EAbort();
  }
  // Only a permission value of 0 is refused; any other value lets the instruction through.
  if (i.permissao_usuario == 0) {
    ui::MessageDlg("Operação não permitida! Usuário: \"" + frame::UsuarioBanco() +
                       "\", não tem permissão na instrução de cobrança: \"" + i.descricao +
                       "\".  Por favor, verifique",
                   ui::MsgDlgType::Information, ui::mbOK);
    throw EAbort();
  }
  return i;
}

// The search lists only the instructions the user holds permission for; the parameter query can
// add an upper bound on the code.
void TF_Instrucao_Titulo::b_instrucaoClick() {
  Edit_Instrucao->SetFocus();
  std::string sql =
      "SELECT UPPER(DESCRICAO) \"Descrição\", CODIGO_INSTRUCAO_COBRANCA \"Código\" "
      "FROM KEMTO_FIN.INSTRUCAO_COBRANCA "
      "WHERE KEMTO_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) = 1";
  // The bound is applied only when Q_Parametro is open, has a row and its code is not null; a
  // limit of 10, for example, appends "AND CODIGO_INSTRUCAO_COBRANCA <= 10", and otherwise every
  // permitted instruction is listed.
  if (Q_Parametro->Active() && !Q_Parametro->IsEmpty()) {
    db::Field& limite = Q_Parametro->FieldByName("CODIGO_INSTRUCAO_COBRANCA");
    if (!limite.IsNull()) sql += " AND CODIGO_INSTRUCAO_COBRANCA <= " + IntToStr(limite.AsInteger());
  }
  const Variant escolhido = frame::F_PesquisaGlobal2->Open(sql, 2, 1, 1, frame::pgWordSearch);
  // A null result means the dialog returned no choice; the edit keeps whatever it held.
  if (escolhido.IsNull()) return;
  Edit_Instrucao->SetText(escolhido.AsString());
  // A picked code goes through the same check as one typed by hand.
  Edit_InstrucaoExit();
}

void TF_Instrucao_Titulo::Edit_InstrucaoExit() {
  // Reset first, so an empty code, or one refused by the exception below, never leaves an earlier
  // description on the label.
  Lb_Instrucao->Caption = "< Nenhum >";
  if (Trim(Edit_Instrucao->Text).empty()) return;
  const Instrucao i = InstrucaoPermitida();
  Lb_Instrucao->Caption = i.descricao;
  // Only instructions whose campo_modificacao is "I" change the species. For any other, the
  // species, company and account inputs are disabled and emptied, so PreencheLinha stores no
  // species (it tests Edit_Especie->Enabled) and no account (it tests the panel's visibility).
  if (i.campo_modificacao != "I") {
    Edit_Especie->Enabled = false;
    b_especie->Enabled = false;
    EdtEmpresaLocal->SetText("");
    EdtContaCorrente->SetText("");
    Edit_Especie->SetText("");
    for (ui::Label* l : {lblDescricaoEmpresaLocal, lblDescricaoContaCorrente, lblDescricaoBanco,
                         lblDescricaoAgencia, Lb_Especie})
      l->Caption.clear();
    pnlContaCorrente->Visible = false;
    if (ComboBox1->Enabled) ComboBox1->SetFocus();
  } else {
    Edit_Especie->Enabled = true;
    b_especie->Enabled = true;
    Edit_Especie->SetFocus();
  }
  // With the species emptied, NumeroOuZero gives 0 and the preview hides; for an "I" instruction,
  // a species already typed is previewed again.
  MostraMoraMulta(InstrucaoAlteraEspecie(), NumeroOuZero(Edit_Especie->Text));
}

void TF_Instrucao_Titulo::Edit_InstrucaoKeyDown(const ui::ShortCut& key) {
  if (key == kF3 && b_instrucao->Enabled) b_instrucao->Click();
}

// Answers without any message: a code that does not convert, or one of zero or below ("abc", "0"),
// returns false before the catalogue is read.
bool TF_Instrucao_Titulo::InstrucaoAlteraEspecie() {
  double codigo = 0;
  if (!TryStrToFloat(Trim(Edit_Instrucao->Text), codigo) || codigo <= 0) return false;
  const Instrucao i = LeInstrucao(Trim(Edit_Instrucao->Text));
  return i.existe && i.campo_modificacao == "I";
}

// The preview shows only for a species-changing instruction with a positive species id. A species
// missing from the catalogue shows "0,00" in both labels; otherwise the interest is shown as
// FloatToStr gives it and the fine with thousands grouping and two decimals.
void TF_Instrucao_Titulo::MostraMoraMulta(bool AlteraEspecie, double IdEspecie) {
  if (!AlteraEspecie || IdEspecie <= 0) {
    pnlMoraMulta->Visible = false;
    lblMoraDiariaValor->Caption.clear();
    lblMultaValor->Caption.clear();
    return;
  }
  pnlMoraMulta->Visible = true;
  const Especie e = LeEspecie(Variant(IdEspecie));
  if (!e.existe) {
    lblMoraDiariaValor->Caption = "0,00";
    lblMultaValor->Caption = "0,00";
    return;
  }
  lblMoraDiariaValor->Caption = FloatToStr(e.percentual_mora_diaria);
  lblMultaValor->Caption = FormatFloat(",0.00", e.multa);
}

// ---- The species ----

void TF_Instrucao_Titulo::b_especieClick() {
  Edit_Especie->SetFocus();
  const Variant escolhido = frame::F_PesquisaGlobal2->Open(
      "SELECT ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\" "
      "FROM KEMTO_FIN.ESPECIE_COBRANCA",
      1, 2, 1, frame::pgWordSearch);
  if (escolhido.IsNull()) return;
  Edit_Especie->SetText(escolhido.AsString());
  Edit_EspecieExit();
}

void TF_Instrucao_Titulo::Edit_EspecieExit() {
  const std::string id = Trim(Edit_Especie->Text);
  // An empty species is refused with EAbort, which is why Atualiza_Dados clears ActiveControl
  // before emptying this edit.
  if (id.empty()) {
    ui::MessageDlg("É necessário selecionar uma Espécie Cobrança!", ui::MsgDlgType::Warning, ui::mbOK);
    throw EAbort();
  }
  MostraMoraMulta(InstrucaoAlteraEspecie(), NumeroOuZero(id));
  const Especie e = LeEspecie(Variant(id));
  // Hidden first, so the account panel shows only for an existing species of tipo "CO"; that
  // visibility then decides whether b_adicionaClick asks for an account.
  pnlContaCorrente->Visible = false;
  if (e.existe) {
    Lb_Especie->Caption = e.descricao;
    if (e.tipo == "CO") pnlContaCorrente->Visible = true;
  }
  // The caption ends up as the description BuscaValor reads from ESPECIE_COBRANCA by this id,
  // whatever the block above set.
  Lb_Especie->Caption =
      frame::BuscaValor("KEMTO_FIN.ESPECIE_COBRANCA", "Descricao", "id_especie_cobranca", "",
                        Variant(id))
          .AsString();
}

void TF_Instrucao_Titulo::Edit_EspecieKeyDown(const ui::ShortCut& key) {
  if (key == kF3 && b_especie->Enabled) b_especie->Click();
}

// ---- The local company ----

void TF_Instrucao_Titulo::b_pesquisaEmpresaLocalClick() { ValidaEmpresaLocal(true); }
void TF_Instrucao_Titulo::EdtEmpresaLocalExit() { ValidaEmpresaLocal(false); }

void TF_Instrucao_Titulo::EdtEmpresaLocalKeyDown(const ui::ShortCut& key) {
  if (key == kF3) b_pesquisaEmpresaLocal->Click();
}

// With Pesquisar set and the button enabled, the search may fill the edit first; then whatever the
// edit holds is checked. Text that is not a whole number raises EConvertError from Inteiro, and a
// known company also triggers B_PesquisaClick.
void TF_Instrucao_Titulo::ValidaEmpresaLocal(bool Pesquisar) {
  if (Pesquisar && b_pesquisaEmpresaLocal->Enabled) {
    const Variant escolhido = frame::F_PesquisaGlobal2->Open(kSqlEmpresas, 1, 2, 1, frame::pgWordSearch);
    if (!escolhido.IsNull()) EdtEmpresaLocal->SetText(escolhido.AsString());
  }
  if (Trim(EdtEmpresaLocal->Text).empty()) return;
  const int64_t codigo = Inteiro(EdtEmpresaLocal->Text);
  db::Query q(&frame::Data_Base());
  // Wrapping the same text keeps the check and the search dialog on one company list and lets the
  // filter use the alias "Código".
  q.SQL = StringList{"SELECT * FROM (", kSqlEmpresas, ") WHERE \"Código\" = :codigo"};
  q.ParamByName("codigo").SetAsInteger(codigo);
  q.Open();
  if (!q.IsEmpty()) {
    lblDescricaoEmpresaLocal->Caption = q.FieldByName("Razão Social").AsString();
    B_PesquisaClick();
    return;
  }
  ui::MessageBox("Empresa Local não cadastrada!", kAtencao, ui::mbOK);
  lblDescricaoEmpresaLocal->Caption.clear();
  FocaSePuder(EdtEmpresaLocal);
}

// ---- The account ----

void TF_Instrucao_Titulo::b_pesquisaContaCorrenteClick() { ValidaContaCorrente(true); }
void TF_Instrucao_Titulo::EdtContaCorrenteExit() { ValidaContaCorrente(false); }

void TF_Instrucao_Titulo::EdtContaCorrenteKeyDown(const ui::ShortCut& key) {
  if (key == kF3) b_pesquisaContaCorrente->Click();
}

// Preconditions are checked in order: species filled, species in the catalogue, bank set on the
// species, local company filled. Each failure shows its message and returns false. A species text
// that does not convert raises from StrToFloat.
bool TF_Instrucao_Titulo::ValidaContaCorrente(bool Pesquisar) {
  if (Trim(Edit_Especie->Text).empty()) {
    ui::MessageBox("Informe a Epécie de Cobrança!", kAtencao, ui::mbOK);
    Edit_Especie->SetFocus();
    return false;
  }
  const Especie e = LeEspecie(Variant(StrToFloat(Trim(Edit_Especie->Text))));
  if (!e.existe) {
    ui::MessageBox("Espécie de Cobrança não cadastrada!", kAtencao, ui::mbOK);
    return false;
  }
  if (e.codigo_banco.IsNull()) {
    ui::MessageBox("Banco não informado na Epécie de Cobrança!", kAtencao, ui::mbOK);
    return false;
  }
  if (Trim(EdtEmpresaLocal->Text).empty()) {
    ui::MessageBox("Informe a Empresa Local!", kAtencao, ui::mbOK);
    return false;
  }
  // The account list depends on the species' bank and the local company, so it has to be rebuilt
  // whenever either one changes.
  const std::string contas = SqlContas(e.codigo_banco.AsInteger(), Inteiro(EdtEmpresaLocal->Text));

  // A key of 0 means no account has been chosen yet; escolhe sets it from the dialog and leaves 0
  // when the dialog is cancelled.
  double chave = 0;
  auto escolhe = [&] {
    const Variant v = frame::F_PesquisaGlobal2->Open(contas, 7, 1, 1, frame::pgWordSearch);
    chave = v.IsNull() ? 0 : v.AsFloat();
  };
  if (Pesquisar && b_pesquisaContaCorrente->Enabled) escolhe();
  // Only the typed path demands a number; the search path goes on with an empty edit and relies on
  // the chosen key.
  if (Trim(EdtContaCorrente->Text).empty() && !Pesquisar) {
    ui::MessageBox(
        "Conta Corrente não Informada!\rPreenchimento obrigatório para Instruções de alteração "
        "de Espécie de Cobrança.",
        kAtencao, ui::mbOK);
    FocaSePuder(EdtContaCorrente);
    return false;
  }
  // On the search path the typed number is ignored and only the key filters. Typing 1234 filters
  // by TO_NUMBER("Número") = 1234, so two accounts sharing that number in different agencies give
  // two rows and open the dialog.
  const double numero = Pesquisar ? 0 : StrToFloat(Trim(EdtContaCorrente->Text));
  db::Query q(&frame::Data_Base());
  q.SQL = StringList{"SELECT * FROM (", contas, ") WHERE 1 = 1"};
  if (numero != 0) {
    q.SQL.Add("   AND TO_NUMBER(\"Número\") = :numero");
    q.ParamByName("numero").SetAsFloat(numero);
  }
  if (chave != 0) {
    q.SQL.Add("   AND \"Chave\" = :chave");
    q.ParamByName("chave").SetAsFloat(chave);
  }
  q.Open();
  // An empty result clears the labels, but control still reaches carregaDados, which resets the
  // account for key 0 and makes the method return false.
  if (q.IsEmpty()) {
    for (ui::Label* l : {lblDescricaoContaCorrente, lblDescricaoBanco, lblDescricaoAgencia})
      l->Caption.clear();
    ui::MessageBox(
        "Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!", kAtencao,
        ui::mbOK);
    FocaSePuder(EdtContaCorrente);
  } else if (q.RecordCount() == 1) {
    chave = q.FieldByName("Chave").AsFloat();
  } else {
    // With several rows the user chooses; cancelling leaves the key at 0 and the method returns
    // false.
    escolhe();
  }

  contaCorrenteSelecionada.carregaDados(chave);
  if (contaCorrenteSelecionada.sequencialContaCorrente <= 0) return false;
  const TContaCorrente& c = contaCorrenteSelecionada;
  lblDescricaoContaCorrente->Caption = c.descricaoConta;
  lblDescricaoBanco->Caption = FloatToStr(c.codigoBanco) + " - " + c.nomeBanco;
  lblDescricaoAgencia->Caption = c.codigoAgencia + " - " + c.nomeAgencia;
  // The edit is rewritten with the stored number, so a later typed-path check finds the same
  // account again.
  EdtContaCorrente->SetText(FloatToStr(c.numeroConta));
  return true;
}

}  // namespace kb::instructions
