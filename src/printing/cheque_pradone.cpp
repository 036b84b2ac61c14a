// The cheque printing form: its controls, the work table WORK_CHEQUE, the choice of bank,
// agency and account, the proposed first number and the buttons that edit the list.
#include "printing/cheque_pradone.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "frame/library.h"
#include "frame/pesquisa_global.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::printing {

TF_Impressao_Cheque_Pradone* F_Impressao_Cheque_Pradone = nullptr;

namespace {

void Executa(const std::string& sql) {
  db::Query q(&frame::Data_Base());
  q.SQL.SetText(sql);
  q.ExecSQL();
}

ui::SpeedButton* Botao(ui::Component* owner, const std::string& name, const std::string& caption) {
  auto* b = new ui::SpeedButton(owner, name);
  b->Caption = caption;
  return b;
}

ui::Edit* Campo(ui::Component* owner, const std::string& name, bool somente_leitura = false) {
  auto* e = new ui::Edit(owner, name);
  e->ReadOnly = somente_leitura;
  return e;
}

int64_t Inteiro(const ui::Edit* e) { return StrToIntDef(Trim(e->Text), 0); }

bool SoDigitos(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Documents compared as numbers when both are numbers ("999" before "1000"), else as text.
bool DocumentoAntes(const std::string& a, const std::string& b) {
  if (SoDigitos(a) && SoDigitos(b)) {
    std::string x = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    std::string y = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    if (x.size() != y.size()) return x.size() < y.size();
    if (x != y) return x < y;
    return false;
  }
  return a < b;
}

}  // namespace

// ---- The hold on the work table ----
//
// One cheque form per database user holds WORK_CHEQUE: inside the process by a set of holders,
// across processes by an exclusive lock on a file beside the database, which the system drops
// when the form's process ends, so a crash never leaves the table blocked.
class TF_Impressao_Cheque_Pradone::Reserva {
 public:
  static std::unique_ptr<Reserva> Toma(db::Connection& c) {
    std::string arquivo;
    std::string chave = Chave(c, c.user(), arquivo);
    std::lock_guard<std::mutex> lock(Mutex());
    if (Chaves().count(chave)) return nullptr;
    int fd = -1;
    if (!arquivo.empty()) {
      std::string nome = arquivo + ".work_cheque." + c.user() + ".lock";
      fd = ::open(nome.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
      }
    }
    Chaves().insert(chave);
    return std::unique_ptr<Reserva>(new Reserva(chave, fd));
  }
  static bool Tomada(db::Connection& c, const std::string& usuario) {
    std::string arquivo;
    std::string chave = Chave(c, usuario, arquivo);
    std::lock_guard<std::mutex> lock(Mutex());
    if (Chaves().count(chave)) return true;
    if (arquivo.empty()) return false;
    std::string nome = arquivo + ".work_cheque." + usuario + ".lock";
    int fd = ::open(nome.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;  // never taken
    const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !livre;
  }
  ~Reserva() {
    std::lock_guard<std::mutex> lock(Mutex());
    Chaves().erase(chave_);
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  Reserva(std::string chave, int fd) : chave_(std::move(chave)), fd_(fd) {}
  // The hold's key for a user of the connection's database; `arquivo` its main file ("" in
  // memory).
  static std::string Chave(db::Connection& c, const std::string& usuario, std::string& arquivo) {
    arquivo = db::MainDatabaseFile(c);
    return usuario + "@" + (arquivo.empty() ? "memory:" + std::to_string(reinterpret_cast<uintptr_t>(&c))
                                            : arquivo);
  }
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::set<std::string>& Chaves() {
    static std::set<std::string> s;
    return s;
  }
  std::string chave_;
  int fd_;
};

bool TF_Impressao_Cheque_Pradone::FormularioAberto(db::Connection& c, const std::string& usuario) {
  return Reserva::Tomada(c, usuario);
}

// ---- The form ----

TF_Impressao_Cheque_Pradone::TF_Impressao_Cheque_Pradone(ui::Component* owner)
    : TF_Single_Form(owner, "F_Impressao_Cheque_Pradone"),
      TB_Work_Cheque(&frame::Data_Base()),
      Q_Total(&frame::Data_Base()),
      TB_Banco(&frame::Data_Base()) {
  Caption = "Impressão dos Cheques";
  AdrockSpinEdit1 = Campo(this, "AdrockSpinEdit1");
  Edit2 = Campo(this, "Edit2", true);
  Edit1 = Campo(this, "Edit1");
  Edit3 = Campo(this, "Edit3", true);
  AdrockSpinEdit2 = Campo(this, "AdrockSpinEdit2");
  Edit4 = Campo(this, "Edit4", true);
  GroupBox1 = new ui::GroupBox(this, "GroupBox1");
  GroupBox1->Caption = "Numeração de Cheques";
  AdrockSpinEdit3 = Campo(GroupBox1, "AdrockSpinEdit3");
  AdrockSpinEdit3->Text = "0";
  AdrockSpinEdit4 = Campo(GroupBox1, "AdrockSpinEdit4");
  AdrockSpinEdit4->Text = "999999";
  DBEdit1 = Campo(this, "DBEdit1", true);
  DBGrid1 = new ui::DBGrid(this, "DBGrid1");
  DBGrid1->MultiSelect = true;
  DBGrid1->DataSource = &TB_Work_Cheque;
  DBGrid1->Columns = {{"DOCUMENTO", "Documento"}, {"NOMINAL", "NOMINAL"}, {"VALOR", "VALOR"}};
  b_executa = Botao(this, "b_executa", "Executa a consulta");
  b_conta = Botao(this, "b_conta", "Pesquisa Número das Contas");
  SpeedButton3 = Botao(this, "SpeedButton3", "Pesquisa Número das Contas");
  SpeedButton4 = Botao(this, "SpeedButton4", "Pesquisa Número das Contas");
  b_adiciona = Botao(ToolBar1, "b_adiciona", "&Adiciona");
  B_Print = Botao(ToolBar1, "B_Print", "&Cheque");
  SpeedButton1 = Botao(ToolBar1, "SpeedButton1", "Cóp&ia ");
  b_modifica = Botao(ToolBar1, "b_modifica", "&Modifica");
  b_exclui = Botao(ToolBar1, "b_exclui", "&Exclui");
  SpeedButton2 = Botao(ToolBar1, "SpeedButton2", "Reci&bo");
  b_verso = Botao(ToolBar1, "b_verso", "&Verso");
  b_relacao = Botao(ToolBar1, "b_relacao", "&Relação");
  B_selecionar = Botao(ToolBar1, "B_selecionar", "Selecio&nar Todos");
  RDprint1 = new print::TRDprint(this, "RDprint1");
  RDprint1->FonteTamanhoPadrao = print::TFonteTamanho::S10cpp;
  RDprint1->TamanhoQteLPP = print::TTamanhoQteLPP::Seis;
  RDprint1->Copias = 1;
  RDprint1->Preview = false;
  // Model, copies, preview and the output folder and target as the other printing exports
  // have them, from the [printer] settings.
  print::ConfiguraDasConfiguracoes(*RDprint1);
  Extenso1 = new common::TExtenso(this, "Extenso1");

  TB_Work_Cheque.Name = "TB_Work_Cheque";
  Q_Total.Name = "Q_Total";
  Q_Total.SQL.SetText(
      "SELECT SUM(Valor) VALOR FROM WORK_CHEQUE WHERE imprime = 1 AND "
      "sequencial_conta_corrente = :conta");
  TB_Banco.Name = "TB_Banco";
  TB_Banco.SQL.SetText("SELECT * FROM KEMTO_FIN.BANCO ORDER BY CODIGO_BANCO");

  AdrockSpinEdit1->OnExit = [this] { AdrockSpinEdit1Exit(); };
  Edit1->OnExit = [this] { Edit1Exit(); };
  AdrockSpinEdit2->OnExit = [this] { AdrockSpinEdit2Exit(); };
  b_executa->OnClick = [this] { b_executaClick(); };
  b_conta->OnClick = [this] { b_contaClick(); };
  SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
  SpeedButton4->OnClick = [this] { SpeedButton4Click(); };
  b_adiciona->OnClick = [this] { b_adicionaClick(); };
  b_modifica->OnClick = [this] { b_modificaClick(); };
  DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
  b_exclui->OnClick = [this] { b_excluiClick(); };
  B_selecionar->OnClick = [this] { B_selecionarClick(); };
  B_Print->OnClick = [this] { B_PrintClick(); };
  b_verso->OnClick = [this] { b_versoClick(); };
  SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
  b_relacao->OnClick = [this] { b_relacaoClick(); };
  SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
  DBGrid1->OnTitleClick = [](const ui::GridColumn&) {};
  OnCreate = [this] { FormCreate(); };
}

TF_Impressao_Cheque_Pradone::~TF_Impressao_Cheque_Pradone() {
  Destroying();
  if (F_Impressao_Cheque_Pradone == this) F_Impressao_Cheque_Pradone = nullptr;
}

void TF_Impressao_Cheque_Pradone::FormCreate() {
  TF_Single_Form::FormCreate();
  for (ui::SpeedButton* b : {B_Print, SpeedButton1, b_modifica, b_exclui, SpeedButton2, b_verso,
                             b_relacao, B_selecionar})
    b->Enabled = false;
  TB_Banco.Open();

  // A second form of the same user would drop and refill the table the first one works on, and
  // both would number the same pending cheques.
  reserva_ = Reserva::Toma(frame::Data_Base().connection());
  if (!reserva_) {
    ui::MessageDlg("Já existe uma impressão de cheques aberta para este usuário !",
                   ui::MsgDlgType::Error, ui::mbOK);
    throw EAbort();
  }
  OnDestroy = [this] { FormDestroy(); };
  RetomaImpressoesInterrompidas();

  try {
    Executa("DROP table work_cheque");
  } catch (const std::exception&) {
  }
  Executa(
      "CREATE table work_cheque (documento VARCHAR2(10) not null, nominal VARCHAR2(40), "
      "valor NUMBER(12,2) not null, imprime NUMBER(1), recibo NUMBER(1), "
      "sequencial_movimento_bancario NUMBER not null, sequencial_conta_corrente NUMBER not null, "
      "DATA date)");
  tabela_criada_ = true;
  Executa("CREATE INDEX AK_WORK_CHEQUE_DOCUMENTO ON WORK_CHEQUE(DOCUMENTO) ");
  Executa(
      "INSERT INTO work_cheque (documento, nominal, valor, imprime, recibo, "
      "sequencial_movimento_bancario, sequencial_conta_corrente, data) "
      "SELECT documento, nominal, valor, 1, imprime_recibo, sequencial_movimento_bancario, "
      "sequencial_conta_corrente, data FROM KEMTO_FIN.MOVIMENTO_BANCARIO "
      "WHERE codigo_especie_movimento = 'CHE' AND documento = '-' "
      "AND sequencial_movimento_bancario NOT IN (SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM "
      "KEMTO_FIN.KB_CHEQUE_IMPRESSAO) "
      "ORDER BY documento, nominal, sequencial_movimento_bancario");
  AbreSemFiltro();
  modifica_ = new TF_Impressao_Cheque_Modifica_Pradone(this);
  modifica_->Created();
}

void TF_Impressao_Cheque_Pradone::FormDestroy() {
  TF_Single_Form::FormDestroy();
  TB_Work_Cheque.Close();
  Q_Total.Close();
  if (tabela_criada_) {
    try {
      Executa("DROP table work_cheque");
    } catch (const std::exception&) {
      // The connection may already be gone with the host; the next form drops it again.
    }
  }
  reserva_.reset();
}

void TF_Impressao_Cheque_Pradone::AbreSemFiltro() {
  filtrado_ = false;
  TB_Work_Cheque.Close();
  TB_Work_Cheque.SQL.SetText("SELECT * FROM WORK_CHEQUE ORDER BY DOCUMENTO");
  TB_Work_Cheque.Open();
}

void TF_Impressao_Cheque_Pradone::FiltroConta() {
  filtrado_ = true;
  TB_Work_Cheque.Close();
  // The key is the form's own integer, written as digits.
  TB_Work_Cheque.SQL.SetText("SELECT * FROM WORK_CHEQUE WHERE (imprime = 1) and "
                             "(sequencial_conta_corrente = " +
                             std::to_string(conta_selecionada) + ") ORDER BY DOCUMENTO");
  TB_Work_Cheque.Open();
}

void TF_Impressao_Cheque_Pradone::AjustaBotoes() {
  bool tem = TB_Work_Cheque.Active() && !TB_Work_Cheque.IsEmpty();
  for (ui::SpeedButton* b : {B_Print, SpeedButton1, b_modifica, b_exclui, SpeedButton2, b_verso,
                             b_relacao, B_selecionar})
    b->Enabled = tem;
}

void TF_Impressao_Cheque_Pradone::AtualizaTotal() {
  Q_Total.Close();
  Q_Total.ParamByName("conta").SetAsInteger(conta_selecionada);
  Q_Total.Open();
  DBEdit1->Text = Q_Total.FieldByName("VALOR").IsNull()
                      ? ""
                      : FormatFloat("###,###,##0.00", Q_Total.FieldByName("VALOR").AsFloat());
}

int64_t TF_Impressao_Cheque_Pradone::NumeroInicial() const { return Inteiro(AdrockSpinEdit3); }
int64_t TF_Impressao_Cheque_Pradone::NumeroFinal() const { return Inteiro(AdrockSpinEdit4); }

void TF_Impressao_Cheque_Pradone::AdrockSpinEdit1Exit() {
  AdrockSpinEdit3->Text = "0";
  AdrockSpinEdit4->Text = "999999";
  int64_t banco = Inteiro(AdrockSpinEdit1);
  if (banco == 0) return;
  db::Query q(&frame::Data_Base());
  q.SQL.SetText(
      "SELECT nome, codigo_banco, sequencial_conta_corrente FROM KEMTO_FIN.BANCO "
      "WHERE codigo_banco = :banco");
  q.ParamByName("banco").SetAsInteger(banco);
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg("Banco Inexistente !", ui::MsgDlgType::Error, ui::mbOK);
    AdrockSpinEdit1->SetFocus();
    return;
  }
  Edit2->Text = q.FieldByName("nome").AsString();
  Edit1->Text = "";
  AdrockSpinEdit2->Text = "";
  db::Query c(&frame::Data_Base());
  c.SQL.SetText(
      "SELECT A.CODIGO_AGENCIA, C.NUMERO_CONTA FROM KEMTO_FIN.CONTA_CORRENTE C, "
      "KEMTO_FIN.AGENCIA A WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
      "AND C.SEQUENCIAL_CONTA_CORRENTE = :conta");
  c.ParamByName("conta").SetAsInteger(q.FieldByName("sequencial_conta_corrente").AsInteger());
  c.Open();
  if (!c.IsEmpty()) {
    Edit1->Text = c.FieldByName("CODIGO_AGENCIA").AsString();
    Edit1Exit();
    AdrockSpinEdit2->Text = c.FieldByName("NUMERO_CONTA").AsString();
    AdrockSpinEdit2Exit();
  }
}

void TF_Impressao_Cheque_Pradone::Edit1Exit() {
  agencia_selecionada = 0;
  if (Edit1->Text.empty()) return;
  db::Query q(&frame::Data_Base());
  q.SQL.SetText(
      "SELECT Nome, sequencial_agencia FROM KEMTO_FIN.AGENCIA WHERE codigo_banco = :banco "
      "AND codigo_agencia = :agencia");
  q.ParamByName("banco").SetAsInteger(Inteiro(AdrockSpinEdit1));
  q.ParamByName("agencia").SetAsString(Edit1->Text);
  q.Open();
  agencia_selecionada = q.IsEmpty() ? 0 : q.FieldByName("sequencial_agencia").AsInteger();
  if (!q.IsEmpty()) {
    Edit3->Text = q.FieldByName("Nome").AsString();
  } else {
    ui::MessageDlg("Agência Inexistente !", ui::MsgDlgType::Error, ui::mbOK);
    Edit1->SetFocus();
  }
}

void TF_Impressao_Cheque_Pradone::AdrockSpinEdit2Exit() {
  conta_selecionada = 0;
  if (Inteiro(AdrockSpinEdit2) == 0) return;
  db::Query q(&frame::Data_Base());
  q.SQL.SetText(
      "SELECT nome, sequencial_conta_corrente FROM KEMTO_FIN.CONTA_CORRENTE "
      "WHERE sequencial_agencia = :agencia AND numero_conta = :numero");
  q.ParamByName("agencia").SetAsInteger(agencia_selecionada);
  q.ParamByName("numero").SetAsString(Trim(AdrockSpinEdit2->Text));
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg("Conta Inexistente !", ui::MsgDlgType::Error, ui::mbOK);
    AdrockSpinEdit2->SetFocus();
    return;
  }
  Edit4->Text = q.FieldByName("nome").AsString();
  conta_selecionada = q.FieldByName("sequencial_conta_corrente").AsInteger();
  if (NumeroInicial() == 0) {
    // The greatest number read as a number: "1000" comes after "999", which text order puts
    // first. Documents that are not numbers are no cheque numbers of this form. The numbers of
    // cheques on their way to the printer, not yet recorded on their movements, are taken too.
    db::Query m(&frame::Data_Base());
    m.SQL.SetText(
        "SELECT documento FROM KEMTO_FIN.MOVIMENTO_BANCARIO WHERE sequencial_conta_corrente = "
        ":conta AND codigo_especie_movimento = 'CHE' AND documento <> '-' "
        "UNION ALL SELECT DOCUMENTO FROM KEMTO_FIN.KB_CHEQUE_IMPRESSAO "
        "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
    m.ParamByName("conta").SetAsInteger(conta_selecionada);
    m.Open();
    int64_t maior = 0;
    for (m.First(); !m.Eof(); m.Next()) {
      std::string d = Trim(m.FieldByName("documento").AsString());
      int64_t n = 0;
      if (SoDigitos(d) && TryStrToInt(d, n)) maior = std::max(maior, n);
    }
    AdrockSpinEdit3->Text = std::to_string(maior + 1);
  }
}

void TF_Impressao_Cheque_Pradone::b_executaClick() {
  AdrockSpinEdit2Exit();
  FiltroConta();
  AjustaBotoes();
  AtualizaTotal();
}

void TF_Impressao_Cheque_Pradone::b_contaClick() {
  auto& p = *frame::F_PesquisaGlobal;
  p.Query().Close();
  p.Query().SQL.SetText(
      "SELECT CODIGO_BANCO \"Código\",NOME \"Nome do Banco\" FROM KEMTO_FIN.BANCO");
  p.Query().SQL.Add(" WHERE NOME like :wordsearch ");
  p.ResultField = 1;
  p.WordSearch = true;
  Variant v = p.Open();
  if (!v.IsNull()) {
    AdrockSpinEdit1->Text = v.AsString();
    AdrockSpinEdit1Exit();
  }
}

void TF_Impressao_Cheque_Pradone::SpeedButton3Click() {
  auto& p = *frame::F_PesquisaGlobal;
  p.Query().Close();
  p.Query().SQL.SetText(
      "SELECT CODIGO_AGENCIA \"Código\", NOME \"Nome\" FROM KEMTO_FIN.AGENCIA "
      "WHERE CODIGO_BANCO = :banco AND Nome like :WordSearch ORDER BY CODIGO_AGENCIA");
  p.Query().ParamByName("banco").SetAsInteger(Inteiro(AdrockSpinEdit1));
  p.ResultField = 1;
  p.WordSearch = true;
  Variant v = p.Open();
  if (!v.IsNull()) {
    Edit1->Text = v.AsString();
    Edit1Exit();
  }
}

void TF_Impressao_Cheque_Pradone::SpeedButton4Click() {
  auto& p = *frame::F_PesquisaGlobal;
  p.Query().Close();
  p.Query().SQL.SetText(
      "SELECT NUMERO_CONTA \"Nro. da Conta\", NOME \"Nome\" FROM KEMTO_FIN.CONTA_CORRENTE "
      "WHERE SEQUENCIAL_AGENCIA = :agencia AND CODIGO_EMPRESA = :empresa "
      "AND Nome like :WordSearch ORDER BY NUMERO_CONTA");
  p.Query().ParamByName("agencia").SetAsInteger(agencia_selecionada);
  p.Query().ParamByName("empresa").SetValue(frame::EmpresaAtual());
  p.ResultField = 1;
  p.WordSearch = true;
  Variant v = p.Open();
  if (!v.IsNull()) {
    AdrockSpinEdit2->Text = std::to_string(StrToIntDef(v.AsString(), 0));
    AdrockSpinEdit2Exit();
  }
}

void TF_Impressao_Cheque_Pradone::b_adicionaClick() {
  DBGrid1->SetFocus();
  if (!TB_Work_Cheque.Active()) AbreSemFiltro();
  {
    auto dialogo = ui::CreateForm<TF_Impressao_Cheque_Adiciona_Pradone>(this);
    dialogo->ShowModal();
  }
  FiltroConta();
  AtualizaTotal();
  AjustaBotoes();
}

void TF_Impressao_Cheque_Pradone::b_modificaClick() {
  DBGrid1->SetFocus();
  if (TB_Work_Cheque.Active() && !TB_Work_Cheque.IsEmpty()) modifica_->AlteraRegistro(&TB_Work_Cheque);
  AtualizaTotal();
}

void TF_Impressao_Cheque_Pradone::DBGrid1DblClick() {
  if (b_modifica->Enabled) b_modificaClick();
}

void TF_Impressao_Cheque_Pradone::b_excluiClick() {
  DBGrid1->SetFocus();
  if (ui::MessageDlg("Deseja excluir o registro ?", ui::MsgDlgType::Confirmation,
                     ui::mbYes | ui::mbNo) == ui::ModalResult::Yes &&
      TB_Work_Cheque.Active() && !TB_Work_Cheque.IsEmpty()) {
    db::Query d(&frame::Data_Base());
    d.SQL.SetText("DELETE FROM WORK_CHEQUE WHERE sequencial_movimento_bancario = :seq");
    d.ParamByName("seq").SetAsInteger(
        TB_Work_Cheque.FieldByName("sequencial_movimento_bancario").AsInteger());
    d.ExecSQL();
    int recno = TB_Work_Cheque.RecNo();
    if (filtrado_) FiltroConta(); else AbreSemFiltro();
    if (!TB_Work_Cheque.IsEmpty())
      TB_Work_Cheque.SetRecNo(std::min(recno, TB_Work_Cheque.RecordCount()));
  }
  AjustaBotoes();
  AtualizaTotal();
}

void TF_Impressao_Cheque_Pradone::B_selecionarClick() {
  DBGrid1->SelectedRows.clear();
  for (TB_Work_Cheque.First(); !TB_Work_Cheque.Eof(); TB_Work_Cheque.Next())
    DBGrid1->SelectedRows.insert(TB_Work_Cheque.RecNo());
  TB_Work_Cheque.First();
}

std::vector<ChequePendente> TF_Impressao_Cheque_Pradone::ConsultaCheques() {
  int64_t qtde = NumeroFinal() - NumeroInicial() + 1;
  std::vector<ChequePendente> out;
  if (qtde <= 0) return out;
  db::Query q(&frame::Data_Base());
  q.Name = "Q_Cheque";
  // The row limit takes the rows in the order they entered the work table, before the order
  // of the list, so that every open of the same table gives the same cheques.
  q.SQL.SetText(
      "SELECT Documento, Nominal, DATA, Valor, Sequencial_Movimento_Bancario FROM WORK_CHEQUE "
      "WHERE sequencial_conta_corrente = :conta AND imprime = 1 "
      "AND sequencial_movimento_bancario NOT IN (SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM "
      "KEMTO_FIN.KB_CHEQUE_IMPRESSAO) AND rownum <= " +
      std::to_string(qtde) + " ORDER BY rowid");
  q.ParamByName("conta").SetAsInteger(conta_selecionada);
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    out.push_back({q.FieldByName("Documento").AsString(), q.FieldByName("Nominal").AsString(),
                   q.FieldByName("DATA").AsDateTime(), q.FieldByName("Valor").AsFloat(),
                   q.FieldByName("Sequencial_Movimento_Bancario").AsInteger()});
  std::stable_sort(out.begin(), out.end(), [](const ChequePendente& a, const ChequePendente& b) {
    if (a.documento != b.documento) return DocumentoAntes(a.documento, b.documento);
    if (a.nominal != b.nominal) return a.nominal < b.nominal;
    return a.movimento < b.movimento;
  });
  return out;
}

std::vector<ChequePendente> TF_Impressao_Cheque_Pradone::LinhasDaConta() {
  FiltroConta();
  std::vector<ChequePendente> out;
  for (TB_Work_Cheque.First(); !TB_Work_Cheque.Eof(); TB_Work_Cheque.Next())
    out.push_back({TB_Work_Cheque.FieldByName("documento").AsString(),
                   TB_Work_Cheque.FieldByName("nominal").AsString(),
                   TB_Work_Cheque.FieldByName("DATA").AsDateTime(),
                   TB_Work_Cheque.FieldByName("valor").AsFloat(),
                   TB_Work_Cheque.FieldByName("sequencial_movimento_bancario").AsInteger()});
  TB_Work_Cheque.First();
  return out;
}

LeiauteCheque TF_Impressao_Cheque_Pradone::Leiaute() {
  TB_Banco.Close();
  TB_Banco.Open();
  LeiauteCheque l;
  if (!TB_Banco.Locate("CODIGO_BANCO", Variant(Inteiro(AdrockSpinEdit1)))) return l;
  auto i = [&](const char* n) { return static_cast<int>(TB_Banco.FieldByName(n).AsInteger()); };
  l.quantidade_linhas = i("QUANTIDADE_LINHAS");
  l.largura = i("LARGURA");
  l.quantidade_cheques = std::max(1, i("QUANTIDADE_CHEQUES"));
  l.impressao_oitavos = i("IMPRESSAO_OITAVOS");
  l.linha_valor = i("LINHA_VALOR");
  l.coluna_valor = i("COLUNA_VALOR");
  l.linha_extenso1 = i("LINHA_EXTENSO1");
  l.coluna_extenso1 = i("COLUNA_EXTENSO1");
  l.linha_extenso2 = i("LINHA_EXTENSO2");
  l.coluna_extenso2 = i("COLUNA_EXTENSO2");
  l.linha_nominal = i("LINHA_NOMINAL");
  l.coluna_nominal = i("COLUNA_NOMINAL");
  l.linha_data = i("LINHA_DATA");
  l.coluna_data = i("COLUNA_DATA");
  l.linha_ano = i("LINHA_ANO");
  l.coluna_ano = i("COLUNA_ANO");
  return l;
}

// ---- Creation through the export ----

ui::Form* CriaImpressaoChequePradone(ui::Component* owner) {
  auto* form = new TF_Impressao_Cheque_Pradone(owner);
  try {
    form->Created();
  } catch (...) {
    delete form;
    throw;
  }
  F_Impressao_Cheque_Pradone = form;
  return form;
}

}  // namespace kb::printing
