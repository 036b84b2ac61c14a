// The cheque print run: fronts on the form's matrix printer, numbers recorded on the bank
// movements, backs, carbon copies as "Cheque.txt" and the list of issued cheques.
#include <string>
#include <vector>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "frame/transacao.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/print/raw_text.h"
#include "platform/text.h"
#include "printing/cheque_pradone.h"

namespace kb::printing {

namespace {

int64_t Inteiro(const ui::Edit* e) { return StrToIntDef(Trim(e->Text), 0); }

std::string Brancos(int n) { return std::string(static_cast<size_t>(std::max(0, n)), ' '); }

std::string CidadeEmpresa() {
  db::Query q(&frame::Data_Base());
  q.SQL.SetText("SELECT cidade FROM KEMTO_FIS.Empresa WHERE codigo_empresa = :empresa");
  q.ParamByName("empresa").SetValue(frame::EmpresaAtual());
  q.Open();
  return q.FieldByName("cidade").AsString();
}

bool ValorNaLinha(int64_t movimento) {
  db::Query q(&frame::Data_Base());
  q.Name = "Q_Parametros";
  q.SQL.SetText(
      "SELECT P.IMPRIMIR_VALOR_EXTENSO FROM KEMTO_FIN.PARAMETROS P, KEMTO_FIN.MOVIMENTO_BANCARIO M "
      "WHERE P.CODIGO_EMPRESA = M.CODIGO_EMPRESA AND M.SEQUENCIAL_MOVIMENTO_BANCARIO = "
      ":SEQUENCIAL_MOVIMENTO_BANCARIO");
  q.ParamByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetAsInteger(movimento);
  q.Open();
  return q.FieldByName("IMPRIMIR_VALOR_EXTENSO").AsInteger() != 0;
}

// The titles a movement pays, as the back lists them.
std::string TitulosDoVerso(int64_t movimento, bool& tem) {
  db::Query q(&frame::Data_Base());
  q.Name = "Q_Impressao_Verso";
  q.SQL.SetText(
      "SELECT TRIM(T.NUMERO_TITULO) NUMERO_TITULO, TRIM(T.NUMERO_TITULO_BANCO) "
      "NUMERO_TITULO_BANCO, TRIM(T.CODIGO_ESPECIE) CODIGO_ESPECIE "
      "FROM KEMTO_FIN.PAGAMENTO_TITULO P, KEMTO_FIN.TITULO_PAGAR T "
      "WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR "
      "AND P.SEQUENCIAL_MOVIMENTO_BANCARIO = :seq ORDER BY P.SEQUENCIAL_PAGAMENTO_TITULO");
  q.ParamByName("seq").SetAsInteger(movimento);
  q.Open();
  std::string lista;
  tem = !q.IsEmpty();
  for (q.First(); !q.Eof(); q.Next()) {
    std::string banco = q.FieldByName("NUMERO_TITULO_BANCO").AsString();
    if (banco == "." || banco == "-") banco = q.FieldByName("NUMERO_TITULO").AsString();
    if (!lista.empty()) lista += ", ";
    lista += q.FieldByName("CODIGO_ESPECIE").AsString() + "-" + banco;
  }
  return lista;
}

ChequeStepHook& Gancho() {
  static ChequeStepHook gancho;
  return gancho;
}

void ReachChequeStep(ChequeStep passo) {
  if (Gancho()) Gancho()(passo);
}

// The record of the cheques going to the printer, made in a database from before it existed.
void GaranteRegistroSaida() {
  db::Query q(&frame::Data_Base());
  q.SQL.SetText("SELECT COUNT(*) FROM KEMTO_FIN.sqlite_master WHERE name = 'KB_CHEQUE_IMPRESSAO'");
  q.Open();
  if (q.Fields(0).AsInteger() > 0) return;
  q.Close();
  q.SQL.SetText(
      "CREATE TABLE KEMTO_FIN.KB_CHEQUE_IMPRESSAO (SEQUENCIAL_MOVIMENTO_BANCARIO INTEGER PRIMARY "
      "KEY, SEQUENCIAL_CONTA_CORRENTE INTEGER NOT NULL, DOCUMENTO TEXT NOT NULL, NOMINAL TEXT, "
      "VALOR NUMERIC, USUARIO TEXT NOT NULL)");
  q.ExecSQL();
}

// The record's row of the cheque, in the open transaction, while it still stands as it was
// recorded (its movement under its number); false when there was none.
bool ApagaRegistro(const ChequePendente& c) {
  db::Query d(&frame::Data_Base());
  d.SQL.SetText(
      "DELETE FROM KEMTO_FIN.KB_CHEQUE_IMPRESSAO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento "
      "AND DOCUMENTO = :documento");
  d.ParamByName("movimento").SetAsInteger(c.movimento);
  d.ParamByName("documento").SetAsString(c.documento);
  d.ExecSQL();
  return d.RowsAffected() > 0;
}

// The record's rows of the cheques (each under the number it was recorded with), in the open
// transaction.
void ApagaSaida(const std::vector<ChequePendente>& cheques) {
  for (const ChequePendente& c : cheques) ApagaRegistro(c);
}

// Which movements go to the printer under which numbers, committed. The form made the record
// when it was created.
void RegistraSaida(const std::vector<ChequePendente>& cheques, int64_t conta) {
  const std::string usuario = frame::Data_Base().connection().user();
  frame::TudoOuNada("KB_CHEQUES_A_IMPRIMIR", [&] {
    for (const ChequePendente& c : cheques) {
      db::Query i(&frame::Data_Base());
      i.SQL.SetText(
          "INSERT INTO KEMTO_FIN.KB_CHEQUE_IMPRESSAO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
          "SEQUENCIAL_CONTA_CORRENTE, DOCUMENTO, NOMINAL, VALOR, USUARIO) "
          "VALUES (:movimento, :conta, :documento, :nominal, :valor, :usuario)");
      i.ParamByName("movimento").SetAsInteger(c.movimento);
      i.ParamByName("conta").SetAsInteger(conta);
      i.ParamByName("documento").SetAsString(c.documento);
      i.ParamByName("nominal").SetAsString(c.nominal);
      i.ParamByName("valor").SetAsFloat(c.valor);
      i.ParamByName("usuario").SetAsString(usuario);
      i.ExecSQL();
    }
  });
}

// The cheque's number and payee on its movement, in the open transaction; `condicao` narrows
// the movement's row further.
void RegistraNumero(const ChequePendente& c, const std::string& condicao) {
  db::Query u(&frame::Data_Base());
  u.Name = "Q_Update_Movimento";
  u.SQL.SetText(
      "UPDATE Kemto_Fin.Movimento_Bancario SET Documento = :doc, Nominal = :nome "
      "WHERE Sequencial_Movimento_Bancario = :sequencial" + condicao);
  u.ParamByName("doc").SetAsString(c.documento);
  u.ParamByName("nome").SetAsString(c.nominal);
  u.ParamByName("sequencial").SetAsInteger(c.movimento);
  u.ExecSQL();
}

// The record cleared after a job that printed nothing; false when it could not be.
bool LimpaSaida(const std::vector<ChequePendente>& cheques) {
  try {
    frame::TudoOuNada("KB_CHEQUES_NAO_IMPRESSOS", [&] { ApagaSaida(cheques); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// One payment line of a copy.
struct PagamentoCopia {
  std::string especie, numero, razao;
  double liquido = 0;
};

}  // namespace

void SetChequeStepHook(ChequeStepHook hook) { Gancho() = std::move(hook); }

std::vector<ChequePendente> TF_Impressao_Cheque_Pradone::Imprime_Cheque() {
  proximo_numero_cheque = NumeroInicial();
  LeiauteCheque l = Leiaute();
  std::vector<ChequePendente> cheques = ConsultaCheques();
  std::vector<ChequePendente> impressos;
  if (cheques.empty()) return impressos;

  // Every amount must read in full in its two words lines before the job opens.
  struct Frente {
    LinhasExtenso extenso;
    std::string valor;
  };
  std::vector<Frente> frentes;
  for (const ChequePendente& c : cheques) {
    std::string valor = FormatFloat("###,###,##0.00", c.valor);
    auto linhas = MontaLinhasExtenso(Extenso1->GetExtenso(c.valor), valor, ValorNaLinha(c.movimento));
    if (!linhas) {
      ui::MessageDlg("Valor por extenso não cabe no cheque !\n" + c.nominal + " - " + valor,
                     ui::MsgDlgType::Error, ui::mbOK);
      throw EAbort();
    }
    frentes.push_back({*linhas, valor});
  }
  const std::string cidade = CidadeEmpresa();

  auto ajusta = [&] {
    RDprint1->TamanhoQteLPP =
        l.impressao_oitavos == 1 ? print::TTamanhoQteLPP::Oito : print::TTamanhoQteLPP::Seis;
    RDprint1->TamanhoQteColunas = l.largura * l.quantidade_cheques;
    RDprint1->TamanhoQteLinhas = l.quantidade_linhas;
  };
  ajusta();
  RDprint1->Abrir();
  if (!RDprint1->Setup()) {
    RDprint1->Fechar();
    return impressos;
  }
  ajusta();

  // The fronts are placed first, in the job; nothing is recorded yet.
  int k = 0;
  bool pagina_pendente = false;
  size_t i = 0;
  try {
    for (; i < cheques.size(); ++i) {
      const ChequePendente& c = cheques[i];
      const Frente& f = frentes[i];
      if (pagina_pendente) {
        RDprint1->Novapagina();
        pagina_pendente = false;
      }
      const int d = l.largura * k;
      RDprint1->Imp(l.linha_valor, l.coluna_valor + d, "(" + f.valor + ")");
      RDprint1->Imp(l.linha_extenso1, l.coluna_extenso1 + d, f.extenso.linha1);
      RDprint1->Imp(l.linha_extenso2, l.coluna_extenso2 + d, f.extenso.linha2);
      std::string nominal = c.nominal;
      for (size_t n = Utf8Length(nominal); n < 55; ++n) nominal += '*';
      RDprint1->Imp(l.linha_nominal, l.coluna_nominal + d, nominal);
      const std::string data = DateToStr(c.data);
      const int mes = static_cast<int>(StrToIntDef(Utf8Copy(data, 4, 2), 0));
      RDprint1->Imp(l.linha_data, l.coluna_data + d,
                    cidade + ", " + Utf8Copy(data, 1, 2) + "    " + NomeMesCheque(mes));
      RDprint1->Imp(l.linha_ano, l.coluna_ano + d, Utf8Copy(data, 7, 4));
      if (++k == l.quantidade_cheques) {
        k = 0;
        pagina_pendente = true;
      }
      ChequePendente impresso = c;
      impresso.documento = std::to_string(proximo_numero_cheque);
      impressos.push_back(impresso);
      ++proximo_numero_cheque;
    }
  } catch (const std::exception& e) {
    // The job is abandoned before anything was printed or recorded.
    RDprint1->Abortar();
    throw kb::Exception("Impressão interrompida no cheque de " + cheques[i].nominal + ": " + e.what());
  }
  // Before the job goes to the printer, a commit of its own says which movements go out under
  // which numbers: a run stopped from here on (killed, the machine down, while the spooler
  // prints or right after) leaves the next form to show those cheques to the clerk and ask
  // whether they were printed. The job runs with no transaction open, so a printer that hangs
  // holds no lock of the database; the numbers reach the movements, and the record goes, in
  // one commit once the printer took every cheque (its spooler ended with status 0).
  const std::string faixa = impressos.front().documento + " a " + impressos.back().documento;
  try {
    RegistraSaida(impressos, conta_selecionada);
  } catch (const std::exception& e) {
    RDprint1->Abortar();
    throw kb::Exception("Os cheques não foram impressos e nenhum número de cheque foi registrado: " +
                        std::string(e.what()));
  }
  ReachChequeStep(ChequeStep::Recorded);
  bool entregue = false;
  std::string falha;
  try {
    entregue = RDprint1->Fechar();
    if (!entregue) falha = "nada foi entregue à impressora";
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!entregue) {
    if (RDprint1->JobOpen()) RDprint1->Abortar();
    if (!LimpaSaida(impressos))
      falha += " (os cheques " + faixa + " ficam registrados como enviados à impressora: a próxima "
               "impressão de cheques pergunta se foram impressos)";
    throw kb::Exception("Os cheques não foram impressos e nenhum número de cheque foi registrado: " + falha);
  }
  ReachChequeStep(ChequeStep::Printed);
  try {
    frame::TudoOuNada("KB_CHEQUES_IMPRESSOS", [&] {
      for (const ChequePendente& c : impressos) RegistraNumero(c, "");
      ApagaSaida(impressos);
    });
  } catch (const std::exception& e) {
    // The record stays: no run gives these numbers again, and the next form asks the clerk.
    AdrockSpinEdit3->Text = std::to_string(proximo_numero_cheque);
    throw kb::Exception("Os cheques " + faixa + " foram impressos, mas os seus números não puderam ser "
                        "registrados nos movimentos: " + e.what() +
                        ". A próxima impressão de cheques pergunta se os registra.");
  }
  ReachChequeStep(ChequeStep::Numbered);
  return impressos;
}

void TF_Impressao_Cheque_Pradone::RetomaImpressoesInterrompidas() {
  GaranteRegistroSaida();
  db::Connection& conexao = frame::Data_Base().connection();
  struct Interrompido {
    int64_t conta = 0;
    std::string numero_conta;
    std::vector<ChequePendente> cheques;
  };
  std::vector<Interrompido> contas;
  {
    db::Query q(&frame::Data_Base());
    q.SQL.SetText(
        "SELECT R.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, R.SEQUENCIAL_MOVIMENTO_BANCARIO, "
        "R.DOCUMENTO, R.NOMINAL, R.VALOR, R.USUARIO FROM KEMTO_FIN.KB_CHEQUE_IMPRESSAO R "
        "LEFT JOIN KEMTO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE "
        "ORDER BY R.SEQUENCIAL_CONTA_CORRENTE, LENGTH(R.DOCUMENTO), R.DOCUMENTO");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      // A form of another user that holds its work table now may be printing these: they are
      // its to finish.
      const std::string usuario = q.FieldByName("USUARIO").AsString();
      if (usuario != conexao.user() && FormularioAberto(conexao, usuario)) continue;
      const int64_t conta = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsInteger();
      if (contas.empty() || contas.back().conta != conta)
        contas.push_back({conta, q.FieldByName("NUMERO_CONTA").AsString(), {}});
      contas.back().cheques.push_back({q.FieldByName("DOCUMENTO").AsString(),
                                       q.FieldByName("NOMINAL").AsString(), 0,
                                       q.FieldByName("VALOR").AsFloat(),
                                       q.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsInteger()});
    }
  }
  auto faixa_de = [](const std::vector<ChequePendente>& cheques) {
    return cheques.size() == 1 ? "o cheque " + cheques.front().documento
                               : "os cheques " + cheques.front().documento + " a " + cheques.back().documento;
  };
  for (const Interrompido& i : contas) {
    const std::string conta = i.numero_conta.empty() ? std::to_string(i.conta) : i.numero_conta;
    const std::string faixa = faixa_de(i.cheques);
    std::string lista;
    for (const ChequePendente& c : i.cheques)
      lista += "Cheque " + c.documento + ": " + c.nominal + ", " + FormatFloat("###,###,##0.00", c.valor) +
               " (movimento " + std::to_string(c.movimento) + ")\n";
    const bool registra =
        ui::MessageDlg("A impressão de cheques da conta " + conta +
                           " parou durante a impressão, antes de registrar os números dos cheques. "
                           "Estes cheques podem ter sido impressos:\n" + lista +
                           "Confira os formulários na impressora. Registrar estes números nos "
                           "movimentos? Sim: os cheques ficam com estes números. Não: os cheques "
                           "voltam à lista sem número, para serem impressos de novo.",
                       ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) == ui::ModalResult::Yes;
    // The answer holds for the cheques whose record still stands as it was shown: another form
    // shown them at the same time (another user's) may have been answered first, and that answer
    // stands. A movement numbered meanwhile by other means keeps its number.
    std::vector<ChequePendente> respondidos;
    frame::TudoOuNada("KB_CHEQUES_RETOMADOS", [&] {
      respondidos.clear();
      for (const ChequePendente& c : i.cheques) {
        if (!ApagaRegistro(c)) continue;
        if (registra) RegistraNumero(c, " AND Documento = '-'");
        respondidos.push_back(c);
      }
    });
    if (respondidos.empty()) {
      ui::MessageDlg("A pergunta sobre " + faixa + " da conta " + conta +
                         " já foi respondida em outro formulário de impressão de cheques: nada foi alterado.",
                     ui::MsgDlgType::Information, ui::mbOK);
      continue;
    }
    ui::MessageDlg(registra ? "Números registrados: " + faixa_de(respondidos) + " da conta " + conta + "."
                            : "Sem número, de volta à lista: " + faixa_de(respondidos) + " da conta " + conta + ".",
                   ui::MsgDlgType::Information, ui::mbOK);
  }
}

void TF_Impressao_Cheque_Pradone::B_PrintClick() {
  const int64_t inicial = NumeroInicial(), final_ = NumeroFinal();
  if (inicial == 0 || final_ == 0) {
    ui::MessageDlg("Número inicial e/ou final não pode ser ZERO !", ui::MsgDlgType::Error, ui::mbOK);
    AdrockSpinEdit3->SetFocus();
    return;
  }
  if (final_ < inicial) {
    ui::MessageDlg("Número inicial não pode ser maior que o final !", ui::MsgDlgType::Error,
                   ui::mbOK);
    AdrockSpinEdit3->SetFocus();
    return;
  }
  std::vector<ChequePendente> impressos;
  if (ui::MessageDlg("Deseja imprimir o(s) cheque(s) ?", ui::MsgDlgType::Confirmation,
                     ui::mbYes | ui::mbNo) == ui::ModalResult::Yes)
    impressos = Imprime_Cheque();
  // Numbers recorded are given: the form proposes the next one, as choosing the account does,
  // so that printing again in the same form never gives a cheque number a second time.
  if (!impressos.empty()) AdrockSpinEdit3->Text = std::to_string(proximo_numero_cheque);

  // Only the cheques the fronts printed and recorded take their numbers in the work table.
  movimentos_impressos.clear();
  for (const ChequePendente& c : impressos) {
    db::Query w(&frame::Data_Base());
    w.SQL.SetText(
        "UPDATE WORK_CHEQUE SET DOCUMENTO = :doc WHERE sequencial_movimento_bancario = :seq");
    w.ParamByName("doc").SetAsString(c.documento);
    w.ParamByName("seq").SetAsInteger(c.movimento);
    w.ExecSQL();
    if (!movimentos_impressos.empty()) movimentos_impressos += ",";
    movimentos_impressos += std::to_string(c.movimento);
  }

  // The cheques printed leave the list whatever becomes of their backs, copies and list: a
  // printer that fails there must not leave them to be numbered again.
  auto conclui = [this] {
    // An empty key list never reaches SQL ("IN ()" is no statement).
    if (!movimentos_impressos.empty()) {
      db::Query u(&frame::Data_Base());
      u.SQL = {"UPDATE WORK_CHEQUE", "   SET IMPRIME = 0 ",
               "WHERE  sequencial_movimento_bancario IN (" + movimentos_impressos + ")"};
      u.ExecSQL();
    }
    FiltroConta();
    AjustaBotoes();
    AtualizaTotal();
  };
  try {
    if (ui::MessageDlg("Deseja imprimir o(s) verso(s) do(s) cheque(s) ?",
                       ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) == ui::ModalResult::Yes &&
        !impressos.empty())
      Impressao_Verso(impressos);
    if (ui::MessageDlg("Deseja imprimir a(s) cópia(s) de cheque(s) ?", ui::MsgDlgType::Confirmation,
                       ui::mbYes | ui::mbNo) == ui::ModalResult::Yes &&
        !impressos.empty())
      ImprimeCopias(impressos);
    if (ui::MessageDlg("Deseja imprimir a relação de cheques emitidos ?",
                       ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) == ui::ModalResult::Yes)
      MostraRelacao();
  } catch (...) {
    try {
      conclui();
    } catch (const std::exception&) {
      // The failure that stopped the run is the one to tell.
    }
    throw;
  }
  conclui();
}

void TF_Impressao_Cheque_Pradone::Impressao_Verso(const std::vector<ChequePendente>& cheques) {
  LeiauteCheque l = Leiaute();
  RDprint1->TamanhoQteColunas = l.largura * l.quantidade_cheques;
  RDprint1->TamanhoQteLinhas = l.quantidade_linhas;
  RDprint1->Abrir();
  if (!RDprint1->Setup()) {
    RDprint1->Fechar();
    return;
  }
  int i = 0;
  bool pagina_pendente = false;
  try {
    for (const ChequePendente& c : cheques) {
      bool tem = false;
      std::string lista = TitulosDoVerso(c.movimento, tem);
      if (pagina_pendente) {
        RDprint1->Novapagina();
        pagina_pendente = false;
      }
      // A cheque that pays no title leaves its slot blank, so that every back stays behind its
      // own front.
      if (tem) {
        const int col = l.largura * i + 5;
        RDprint1->Imp(l.linha_extenso1, col, "Este cheque destina-se ao pagamento de: ");
        RDprint1->Imp(l.linha_extenso1, col + 41, Utf8Copy(lista, 1, 20));
        for (int parte = 0; parte < 5 && static_cast<int>(Utf8Length(lista)) > 20 + 60 * parte;
             ++parte)
          RDprint1->Imp(l.linha_extenso1 + 1 + parte, col, Utf8Copy(lista, 21 + 60 * parte, 60));
      }
      if (i + 1 == l.quantidade_cheques) {
        i = 0;
        pagina_pendente = true;
      } else {
        ++i;
      }
    }
  } catch (...) {
    RDprint1->Abortar();
    throw;
  }
  RDprint1->Fechar();
}

void TF_Impressao_Cheque_Pradone::b_versoClick() {
  std::vector<ChequePendente> linhas = LinhasDaConta();
  if (!linhas.empty()) Impressao_Verso(linhas);
}

bool TF_Impressao_Cheque_Pradone::ImprimeCopias(const std::vector<ChequePendente>& cheques) {
  auto dialogo = ui::CreateForm<TF_Impressao_Cheque_Pradone_Numero>(this);
  dialogo->ShowModal();
  if (!dialogo->confirmado) return false;
  int64_t copia = Inteiro(dialogo->AdrockSpinEdit1) - 1;
  const std::string agencia = Edit1->Text;
  print::RawText texto;
  for (const ChequePendente& c : cheques) {
    db::Query q(&frame::Data_Base());
    q.Name = "Q_Impressao";
    q.SQL.SetText(
        "SELECT RPAD(T.NUMERO_TITULO, 10) NUMERO_TITULO, "
        "RPAD(KEMTO_FIN.Descricao_Titulo(T.SEQUENCIAL_TITULO_PAGAR), 40) RAZAO_SOCIAL, "
        "T.CODIGO_ESPECIE, P.VALOR_LIQUIDO, B.NOME NOME_BANCO, M.DATA, M.DOCUMENTO, M.NOMINAL "
        "FROM KEMTO_FIN.MOVIMENTO_BANCARIO M, KEMTO_FIN.PAGAMENTO_TITULO P, "
        "KEMTO_FIN.TITULO_PAGAR T, KEMTO_FIN.BANCO B "
        "WHERE M.SEQUENCIAL_MOVIMENTO_BANCARIO = :seq "
        "AND P.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO "
        "AND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
        "AND B.CODIGO_BANCO = :codigo_banco ORDER BY M.DOCUMENTO, P.SEQUENCIAL_PAGAMENTO_TITULO");
    q.ParamByName("seq").SetAsInteger(c.movimento);
    q.ParamByName("codigo_banco").SetAsInteger(Inteiro(AdrockSpinEdit1));
    q.Open();
    if (q.IsEmpty()) continue;
    ++copia;
    int folha = 1;
    std::vector<PagamentoCopia> pagamentos;
    for (q.First(); !q.Eof(); q.Next())
      pagamentos.push_back({q.FieldByName("CODIGO_ESPECIE").AsString(),
                            q.FieldByName("NUMERO_TITULO").AsString(),
                            q.FieldByName("RAZAO_SOCIAL").AsString(),
                            q.FieldByName("VALOR_LIQUIDO").AsFloat()});
    q.First();
    const std::string banco = Utf8Left(q.FieldByName("NOME_BANCO").AsString(), 40);
    const std::string data = DateTimeToStr(q.FieldByName("DATA").AsDateTime());
    const std::string documento = q.FieldByName("DOCUMENTO").AsString();
    const std::string nominal = Utf8Left(q.FieldByName("NOMINAL").AsString(), 45);
    const std::string extenso = UpperCaseAscii(Extenso1->GetExtenso(c.valor));
    const std::string linha2 = Brancos(12) + banco;
    const std::string linha3 = Brancos(12) + agencia + Brancos(44) + data;
    const std::string linha11 = Brancos(29) + nominal;
    const std::string linha12 = Brancos(5) + std::string(69, '=');

    texto.WriteLn(Brancos(46) + "Copia: " + std::to_string(copia) + "/" + std::to_string(folha));
    texto.WriteLn(linha2);
    texto.WriteLn(linha3);
    texto.WriteLn();
    texto.WriteLn();
    texto.WriteLn(Brancos(8) + PadLeft(documento, 10) + Brancos(30) +
                  FormatFloat("#,###,##0.00", c.valor));
    texto.WriteLn();
    texto.WriteLn(Brancos(7) + Utf8Copy(extenso, 1, 65));
    texto.WriteLn(Brancos(7) + Utf8Copy(extenso, 66, 100));
    texto.WriteLn();
    texto.WriteLn(linha11);
    texto.WriteLn(linha12);
    int linha = 12;
    int na_folha = 0;
    for (size_t p = 0; p < pagamentos.size(); ++p) {
      if (na_folha == 14) {
        for (int e = 0; e < 4; ++e) texto.WriteLn();
        texto.WriteLn("       CONTINUA NA PROXIMA COPIA");
        for (int e = 0; e < 3; ++e) texto.WriteLn();
        ++folha;
        texto.WriteLn("       CONTINUACAO DA COPIA ANTERIOR         Copia: " + std::to_string(copia) +
                      "/" + std::to_string(folha));
        texto.WriteLn(linha2);
        texto.WriteLn(linha3);
        for (int e = 0; e < 8; ++e) texto.WriteLn();
        texto.WriteLn(linha11);
        texto.WriteLn(linha12);
        linha = 13;
        na_folha = 0;
      }
      const PagamentoCopia& pg = pagamentos[p];
      texto.WriteLn("   " + PadLeft(pg.especie, 5) + " " + PadLeft(pg.numero, 8) + " " + pg.razao +
                    " " + PadLeft(FormatFloat("#,###,##0.00", pg.liquido), 12));
      ++linha;
      ++na_folha;
    }
    for (; linha < 34; ++linha) texto.WriteLn();
  }
  print::PrintRawText(print::RawPrinterTarget::FromSettings(), "Cheque.txt", texto.bytes());
  return true;
}

void TF_Impressao_Cheque_Pradone::SpeedButton1Click() { ImprimeCopias(LinhasDaConta()); }

}  // namespace kb::printing
