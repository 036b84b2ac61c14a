// The run every remittance generator shares, from the reload of the items to the closing
// updates; the member's writer adds its item checks and its records.
#include "remittance/remittance_run.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "common/codigo_barras.h"
#include "frame/data_module.h"
#include "frame/kemto.h"
#include "frame/remessa_pendente.h"
#include "frame/transacao.h"
#include "platform/crypto.h"
#include "platform/datetime.h"
#include "platform/file_lock.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/ui/ui_driver.h"
#include "remittance/relatorio_log_remessa.h"
#include "remittance/remessa_log.h"

namespace kb::remittance {

using frame::PendingRemittance;
using frame::ReachStep;
using frame::RunStep;

RemittanceRun::RemittanceRun(const Member& member, PaymentForm& form, PasswordDialog& senha)
    : member_(member), form_(form), senha_(senha) {}

void RemittanceRun::Log(const std::string& message) {
  db::Query& item = *form_.Q_Arquivo;
  GravaLogRemessa(message, item.FieldByName("sequencial_titulo_pagar").AsFloat(),
                  item.FieldByName("codigo_fornecedor").AsFloat());
}

void RemittanceRun::ReloadItems(const std::vector<std::string>& condition,
                                const std::function<void(db::Query&)>& bind) {
  db::Query& q = *form_.Q_Arquivo;
  db::Query& pagamento = *form_.Q_Pagamento;
  q.Close();
  q.SQL.SetText(form_.sql_arquivo);
  for (const std::string& line : condition) q.SQL.Add(line);
  q.ParamByName("SEQUENCIAL_PAGAMENTO")
      .SetAsFloat(pagamento.FieldByName("sequencial_pagamento").AsFloat());
  q.ParamByName("DATA_PAGAMENTO").SetAsDateTime(pagamento.FieldByName("data_pagamento").AsDateTime());
  if (bind) bind(q);
  q.Open();
  q.First();
}

namespace {

void Exec(const std::string& sql, const std::function<void(db::Query&)>& bind = {}) {
  db::Query q(&frame::Data_Base());
  q.SQL.SetText(sql);
  if (bind) bind(q);
  q.ExecSQL();
}

// validar_cnpj_cpf = 1 asks for the CPF and CNPJ check; empty (or no configuration row) does
// not, unless the member needs a number there: then the run stops and says where to set it.
bool ValidarCnpjCpf(const Member& member) {
  const Variant v = frame::ValorConfiguracao("validar_cnpj_cpf");
  int64_t n = 0;
  const bool numero = !v.IsNull() && TryStrToInt(v.AsString(), n);
  if (!numero && member.requires_validar_cnpj_cpf) {
    ui::MessageDlg("A configuração \"validar_cnpj_cpf\" não está preenchida com um número! "
                   "Informe 1 para validar o CPF/CNPJ dos fornecedores ou 0 para não validar.",
                   ui::MsgDlgType::Error, ui::mbOK);
    throw EAbort();
  }
  return numero && n == 1;
}

// A bill's code the item holds (its bar code, its digitable line: a code whose first digit is
// 8) must be one the bank can read, whatever layout carries it: its digits as FEBRABAN's
// layout for collection by bar code has them and every check digit right. A code that carries
// the actual amount to pay (third digit 6 or 8) is paid for that amount, so it must be the
// amount the file pays for the item: VALOR_BRUTO, what every layout tells the bank to pay. One
// fault a code.
class BillCodeChecks {
 public:
  explicit BillCodeChecks(record::DataSetRow& item) : item_(item) {}

  void Check(RemittanceRun& run) {
    Check(run, kCodigo, false);
    Check(run, kLinha, true);
  }

 private:
  void Check(RemittanceRun& run, const record::ColumnName& column, bool linha) {
    const std::string texto(Trim(item_.Value(column).AsString()));
    if (!common::EhCodigoArrecadacao(texto)) return;
    const common::ConferenciaArrecadacao c =
        linha ? common::ConfereLinhaArrecadacao(texto) : common::ConfereCodigoArrecadacao(texto);
    const std::string nome = (linha ? "A linha digitável " : "O código de barras ") + texto +
                             " da conta ou tributo";
    if (c.Confere()) {
      int64_t centavos = 0;
      if (!common::ValorEfetivoArrecadacao(texto, centavos)) return;
      const double valor_bruto = item_.Value(kValorBruto).AsFloat();
      if (centavos == ToCents(valor_bruto)) return;
      run.Log(nome + " traz o valor " + FormatFloat("#,##0.00", static_cast<double>(centavos) / 100) +
              " e o item paga " + FormatFloat("#,##0.00", valor_bruto) +
              ": o banco pagaria o valor do código; corrija o código ou o valor do item!");
      return;
    }
    if (!c.digitos) {
      run.Log(nome + (linha ? " deve ter 48 dígitos!" : " deve ter 44 dígitos!"));
      return;
    }
    if (!c.identificador) {
      run.Log(nome + " tem no 3º dígito (" + texto.substr(2, 1) +
              ") uma identificação de valor que não existe: deve ser 6, 7, 8 ou 9!");
      return;
    }
    std::vector<std::string> errados;
    for (size_t b = 0; b < c.blocos.size(); ++b)
      if (!c.blocos[b]) errados.push_back("o dígito do bloco " + std::to_string(b + 1));
    if (!c.geral) errados.push_back("o dígito verificador geral (4º dígito)");
    std::string lista = errados[0];
    for (size_t i = 1; i < errados.size(); ++i)
      lista += (i + 1 == errados.size() ? " e " : ", ") + errados[i];
    run.Log(nome + " não confere: " + lista + (errados.size() == 1 ? " está" : " estão") +
            " incorreto" + (errados.size() == 1 ? "!" : "s!"));
  }

  inline static const record::ColumnName kCodigo{"CODIGO_BARRA_BOLETO"};
  inline static const record::ColumnName kLinha{"LINHA_DIGITAVEL_BOLETO"};
  inline static const record::ColumnName kValorBruto{"VALOR_BRUTO"};
  record::DataSetRow& item_;
};

// The checks every member makes on a payable-title item: settled title and, when asked, the
// supplier's CPF or CNPJ. Made for one opening of Q_Arquivo, read through `item`: its columns
// are found once, the settled-title query is prepared once and run again for each item, and
// the kind of each supplier is read once.
class TitleChecks {
 public:
  TitleChecks(RemittanceRun& run, record::DataSetRow& item, bool check_documents)
      : run_(run),
        check_documents_(check_documents),
        item_(item),
        liquidado_(&frame::Data_Base()),
        sequencial_(liquidado_.ParamByName("sequencial")),
        fornecedor_(&frame::Data_Base()),
        codigo_fornecedor_(fornecedor_.ParamByName("codigo_fornecedor")) {
    liquidado_.SQL.Add(std::string("SELECT ") + run.tag() +
                       " sequencial_titulo_pagar, codigo_fornecedor from kemto_fin.Titulo_Pagar ");
    liquidado_.SQL.Add("  where sequencial_titulo_pagar = :sequencial");
    liquidado_.SQL.Add("    and data_baixa is not null");
    fornecedor_.SQL.Add(std::string("select ") + run.tag() + " tipo_pessoa from kemto_mat.fornecedor");
    fornecedor_.SQL.Add(" where codigo_fornecedor = :codigo_fornecedor");
  }

  // Whether the current item is a payable title, which these checks are for.
  bool IsTitle() { return item_.Value(kTipo).TextView() == "D"; }

  void Check() {
    sequencial_.SetAsFloat(item_.Value(kTitulo).AsFloat());
    liquidado_.Open();
    if (!liquidado_.IsEmpty())
      GravaLogRemessa("Título já está liquidado!",
                      liquidado_.FieldByName("sequencial_titulo_pagar").AsFloat(),
                      liquidado_.FieldByName("codigo_fornecedor").AsFloat());
    if (!check_documents_) return;
    const double fornecedor = item_.Value(kFornecedor).AsFloat();
    auto tipo = tipos_pessoa_.find(fornecedor);
    if (tipo == tipos_pessoa_.end()) {
      codigo_fornecedor_.SetAsFloat(fornecedor);
      fornecedor_.Open();
      tipo = tipos_pessoa_.emplace(fornecedor, fornecedor_.FieldByName("tipo_pessoa").AsString()).first;
    }
    const std::string documento = item_.Value(kDocumento).AsString();
    PasswordDialog& senha = run_.senha();
    if (tipo->second == "F") {
      senha.CheckCPF1->SetCPF(documento);
      if (!senha.CheckCPF1->Valid()) run_.Log("CPF " + documento + " está inválido!");
    } else {
      senha.CheckCGC1->SetCGC(documento);
      if (!senha.CheckCGC1->Valid()) run_.Log("CNPJ " + documento + " está inválido!");
    }
  }

 private:
  inline static const record::ColumnName kTipo{"tipo"};
  inline static const record::ColumnName kTitulo{"sequencial_titulo_pagar"};
  inline static const record::ColumnName kFornecedor{"codigo_fornecedor"};
  inline static const record::ColumnName kDocumento{"cgc_fornecedor"};

  RemittanceRun& run_;
  const bool check_documents_;
  record::DataSetRow& item_;
  // Both opened again for each title (or supplier) with a new parameter.
  db::Query liquidado_;
  db::Param& sequencial_;
  db::Query fornecedor_;
  db::Param& codigo_fornecedor_;
  std::map<double, std::string> tipos_pessoa_;  // the kind of each supplier already read
};

// Log rows after the checks: preview the log report, tell the user, abort.
[[noreturn]] void CancelWithLogReport(RemittanceRun& run) {
  if (run.member().cancel_sets_erro_validacao) ErroValidacao = 1;
  db::Query& pagamento = *run.form().Q_Pagamento;
  {
    TF_Relatorio_Log_Remessa_Pagfor report(&run.form());
    try {
      report.QRLabel2->Caption = "Empresa: " + pagamento.FieldByName("razao_social_empresa").AsString();
      report.QRLabel3->Caption = "Data Pagamento: " + pagamento.FieldByName("Data_Pagamento").AsString();
      report.QRLabel11->Caption =
          "Número Pagamento: " + pagamento.FieldByName("Sequencial_Pagamento").AsString();
      report.Q_Relatorio->Close();
      report.Q_Relatorio->Open();
      report.Preview();
    } catch (const std::exception&) {
      // The run is cancelled either way; the message below says so.
    }
  }
  if (run.member().cancel_notice == CancelNotice::MessageBox)
    ui::Ui().MessageBox(
        "Atenção: Envio do arquivo cancelado! Devido as inconsistência o arquivo não foi gerado",
        "", ui::mbOK);
  else
    ui::MessageDlg("Envio do arquivo cancelado !", ui::MsgDlgType::Information, ui::mbOK);
  throw EAbort();
}

bool HasSeparatorAtEnd(const std::string& dir) {
  return !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
}

// The path as it is created: the file name in upper case, the directory as configured.
std::string CreatedPath(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return path.substr(0, path.size() - name.size()) + AnsiUpperCase(name);
}

void CloseQuietly(TextFileWriter& file) {
  try {
    if (file.IsOpen()) file.Close();
  } catch (const std::exception&) {
  }
}

// The three closing updates and the record of the file's pending name, all or none: inside the
// open transaction (the run's own, or the host's) they form a savepoint, undone when one of them
// fails.
void RecordSentPayment(RemittanceRun& run, const PendingRemittance& pending) {
  db::Query& pagamento = *run.form().Q_Pagamento;
  const double conta = pagamento.FieldByName("sequencial_conta_corrente").AsFloat();
  const double sequencial = pagamento.FieldByName("sequencial_pagamento").AsFloat();
  const std::string tag = run.tag();
  auto updates = [&] {
    Exec("UPDATE " + tag + " KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO " +
             "   SET SEQUENCIAL_PAGA_ELETRONICO = NVL(SEQUENCIAL_PAGA_ELETRONICO,0) + 1 " +
             " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL",
         [&](db::Query& q) { q.ParamByName("SEQUENCIAL").SetAsFloat(conta); });
    Exec("UPDATE " + tag + " KEMTO_FIN.PAGAMENTO_ELETRONICO " +
             "   SET NOME_ARQUIVO = :nome_arquivo_puro " +
             "WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento ",
         [&](db::Query& q) {
           q.ParamByName("nome_arquivo_puro").SetAsString(run.bare_name);
           q.ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
         });
    Exec("UPDATE " + tag + " KEMTO_FIN.PAGAMENTO_ELETRONICO " + "   SET SITUACAO = 'E' " +
             " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento",
         [&](db::Query& q) { q.ParamByName("sequencial_pagamento").SetAsFloat(sequencial); });
    frame::RecordPending(frame::Data_Base(), pending, run.tag());
  };
  frame::TudoOuNada("KB_REMESSA_ENVIADA", updates);
}

// What a run that cannot have the database (another run holds it longer than the busy timeout
// allows waiting) tells the user, before any file is written or after its file was removed.
const char* const kBancoEmUso =
    "O banco de dados está em uso por outra execução. O arquivo não foi gerado e o pagamento não "
    "foi alterado; tente novamente em instantes.";

[[noreturn]] void DatabaseInUse() {
  ui::MessageDlg(kBancoEmUso, ui::MsgDlgType::Error, ui::mbOK);
  throw EAbort();
}

// The write side of a run, from before the file is named to the commit that records the payment
// as sent. It takes the database's write lock first, so that a run that cannot have the
// database stops before it writes any file, and so that two runs never name their files from
// the same remittance number. Without a transaction of the host's the run has one of its own,
// rolled back unless committed; inside the host's, the host's commit or rollback decides.
class SendingTransaction {
 public:
  explicit SendingTransaction(db::Connection& connection)
      : connection_(connection), own_(!connection.InTransaction()) {
    if (own_) connection_.StartTransaction();
    try {
      connection_.LockForWriting({"KEMTO_FIN.PAGAMENTO_ELETRONICO", "KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO"});
    } catch (...) {
      RollBackOwn();
      throw;
    }
  }
  ~SendingTransaction() { RollBackOwn(); }
  SendingTransaction(const SendingTransaction&) = delete;
  SendingTransaction& operator=(const SendingTransaction&) = delete;

  // Commits the run's own transaction (nothing when it is the host's); when that fails it is
  // rolled back, and a database that stayed busy is told to the user.
  void Commit() {
    if (!own_) return;
    try {
      connection_.Commit();
    } catch (const EDatabaseBusy&) {
      RollBackOwn();
      DatabaseInUse();
    } catch (...) {
      RollBackOwn();
      throw;
    }
  }

 private:
  void RollBackOwn() {
    if (!own_ || !connection_.InTransaction()) return;
    try {
      connection_.Rollback();
    } catch (const std::exception&) {
      // Closing the connection rolls it back in any case.
    }
  }
  db::Connection& connection_;
  const bool own_;
};

// The payment's account must be of a bank the member writes for: its own bank, or for a member
// of the account's bank, a bank whose register row names the member's export for its
// remittances. Checked before anything else, so that no other bank's layout is ever written.
void CheckBank(RemittanceRun& run) {
  const Member& member = run.member();
  const std::string codigo = Trim(run.form().Q_Pagamento->FieldByName("codigo_banco").AsString());
  double banco = 0;
  const bool numero = !codigo.empty() && TryStrToFloat(codigo, banco);
  const std::string banco_texto = numero ? ZerosEsquerda(FloatToStr(banco), 3) : codigo;
  std::string recusa;
  if (!numero) {
    recusa = "A conta corrente do pagamento não tem banco cadastrado! O arquivo não foi gerado.";
  } else if (member.bank != 0) {
    if (banco != member.bank)
      recusa = "Este arquivo de remessa é do banco " + ZerosEsquerda(IntToStr(member.bank), 3) +
               " e a conta corrente do pagamento é do banco " + banco_texto +
               "! O arquivo não foi gerado.";
  } else {
    db::Query q(&frame::Data_Base());
    q.SQL.Add(std::string("SELECT ") + run.tag() + " REMESSA_PAGAMENTO_ELETRONICO FROM KEMTO_FIN.BANCO");
    q.SQL.Add(" WHERE CODIGO_BANCO = :codigo_banco");
    q.ParamByName("codigo_banco").SetAsFloat(banco);
    q.Open();
    if (UpperCaseAscii(Trim(q.FieldByName("REMESSA_PAGAMENTO_ELETRONICO").AsString())) !=
        UpperCaseAscii(member.export_name))
      recusa = "O cadastro do banco " + banco_texto +
               " da conta corrente do pagamento não indica este arquivo de remessa (" +
               member.export_name + ")! O arquivo não foi gerado.";
  }
  if (recusa.empty()) return;
  ui::MessageDlg(recusa, ui::MsgDlgType::Error, ui::mbOK);
  throw EAbort();
}

// The payment's state and file name as the host's Q_Pagamento shows them, and as the database
// holds them now.
struct Envio {
  std::string situacao, nome_arquivo;
  bool operator==(const Envio&) const = default;
};

Envio EnvioDoHost(db::Query& pagamento) {
  Envio e;
  if (db::Field* f = pagamento.FindField("situacao")) e.situacao = f->AsString();
  if (db::Field* f = pagamento.FindField("nome_arquivo")) e.nome_arquivo = f->AsString();
  return e;
}

// Inside the run's write lock: the payment is still as the host handed it over. Another run that
// sent it meanwhile (two clerks on the same payment) stops this one before any file.
void CheckNotSentMeanwhile(RemittanceRun& run) {
  db::Query& pagamento = *run.form().Q_Pagamento;
  if (!pagamento.FindField("situacao")) return;  // a host that does not show it
  db::Query q(&frame::Data_Base());
  q.SQL.Add(std::string("SELECT ") + run.tag() + " SITUACAO, NOME_ARQUIVO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
  q.SQL.Add(" WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento");
  q.ParamByName("sequencial_pagamento").SetAsFloat(pagamento.FieldByName("sequencial_pagamento").AsFloat());
  q.Open();
  const Envio agora{q.FieldByName("SITUACAO").AsString(), q.FieldByName("NOME_ARQUIVO").AsString()};
  if (agora == EnvioDoHost(pagamento)) return;
  ui::MessageDlg("O pagamento " + pagamento.FieldByName("sequencial_pagamento").AsString() +
                     " foi enviado por outra execução enquanto este arquivo era preparado (arquivo " +
                     agora.nome_arquivo + ")! O arquivo não foi gerado.",
                 ui::MsgDlgType::Error, ui::mbOK);
  throw EAbort();
}

// The day's number of the names already given on the day `dia` to the files of the accounts
// whose remittance folder is `dir` however their parameters spell it (a link to it, another path
// to it): one more than the highest, or 0. The host's number counts the accounts that name the
// folder by the same text; a name is thus never given twice in one folder on a day.
double NumeroDoDiaNaPasta(const std::string& tag, const std::string& dir, TDateTime dia) {
  const std::vector<double> contas = frame::AccountsOfFolder(frame::Data_Base(), dir);
  const std::string hoje = DateToStr(dia);
  db::Query q(&frame::Data_Base());
  q.SQL.Add("SELECT " + tag + " SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
  q.SQL.Add(" WHERE UPPER(SUBSTR(NOME_ARQUIVO, 1, 6)) = :prefixo AND LENGTH(NOME_ARQUIVO) > 6");
  q.ParamByName("prefixo").SetAsString("PG" + Utf8Copy(hoje, 1, 2) + Utf8Copy(hoje, 4, 2));
  q.Open();
  double maior = -1;
  for (; !q.Eof(); q.Next()) {
    if (std::find(contas.begin(), contas.end(), q.Fields(0).AsFloat()) == contas.end()) continue;
    const std::string numero = q.Fields(1).AsString().substr(6);
    double n = 0;
    if (numero.size() <= 15 && numero.find_first_not_of("0123456789") == std::string::npos &&
        TryStrToFloat(numero, n))
      maior = std::max(maior, n);
  }
  return maior + 1;
}

// An amount as the database gives it, exactly: a whole number, a double (as its 15 significant
// digits) or a number past them (its text).
AmountSum ExactAmount(const Variant& v) {
  if (v.type() == Variant::Type::Decimal) return AmountSum::FromText(v.TextView());
  AmountSum sum;
  sum += v.AsFloat();
  return sum;
}

// The totals of the writing, where the written-file check reads them.
void PublishTotals(const Member& member, const FileTotals& totals, PasswordDialog& senha) {
  if (member.expected_amount == ExpectedAmount::Summed) {
    ValorTotalExato = totals.valor_total;
    senha.valor_total = totals.valor_total.ToDouble();
  }
  ValorTotalGeradoExato = totals.valor_total_gerado;
  senha.qtde_registros_arquivo = totals.qtde_registros_arquivo;
  senha.qtde_registros_controle = totals.qtde_registros_controle;
  senha.valor_total_gerado = totals.valor_total_gerado.ToDouble();
  QtdeRegistrosDetalhe = totals.qtde_registros_detalhe;
}

}  // namespace

void RunGenerator(const Member& member, const BankWriter& writer, PaymentForm*& form_ref,
                  PasswordDialog* senha_ptr) {
  PaymentForm& form = *form_ref;
  PasswordDialog& senha = *senha_ptr;
  RemittanceRun run(member, form, senha);
  db::Query& pagamento = *form.Q_Pagamento;
  db::Query& parametro = *form.Q_Parametro;
  db::Query& itens = *form.Q_Arquivo;
  const std::string tag = member.tag;

  // A file that an earlier run recorded as sent but could not name is named first.
  frame::FinishPendingRemittancesAndTell(frame::Data_Base());
  CheckBank(run);

  // Until the file is created, a database held by another run stops the run with that said.
  try {
    // A row left by an earlier run must not cancel this one: every member starts with an empty
    // log.
    Exec("DELETE " + tag + " KEMTO_FIN.LOG_REMESSA_PAGFOR");

    // The items, and the checks of every item; each fault is one log row. When the host holds
    // no transaction the reload and the checks read in one of their own: one view of the data
    // for all items, the database takes its locks once rather than for each query, and the rows
    // read are the ones the records are written from (the batches are taken from them while
    // nobody else changed their tables). It holds nothing to keep but the log rows.
    {
      db::Connection& connection = frame::Data_Base().connection();
      const bool own_transaction = !connection.InTransaction();
      if (own_transaction) connection.StartTransaction();
      try {
        run.ReloadItems();
        ErroValidacao = 0;
        // The items' total as the database sums it, exactly also past the 15 digits a double
        // keeps (the check of the written file compares it to the cent).
        ValorTotalExato = {};
        if (member.expected_amount == ExpectedAmount::ItemsTotal && !itens.IsEmpty())
          ValorTotalExato = ExactAmount(itens.FieldByName("valor_total").Value());
        senha.valor_total = ValorTotalExato.ToDouble();
        record::DataSetRow item(itens);
        record::DataSetRow conta(parametro);
        const bool validar =
            (member.checks_cpf_cnpj || member.requires_validar_cnpj_cpf) && ValidarCnpjCpf(member);
        TitleChecks titles(run, item, member.checks_cpf_cnpj && validar);
        BillCodeChecks bills(item);
        for (itens.First(); !itens.Eof(); itens.Next()) {
          if (titles.IsTitle()) titles.Check();
          for (const std::string& fault : writer.ItemFaults(item, conta)) run.Log(fault);
          bills.Check(run);
        }
        writer.CheckPayment(run);
      } catch (...) {
        if (own_transaction && connection.InTransaction()) connection.Rollback();
        throw;
      }
      if (own_transaction && connection.InTransaction()) connection.Commit();
    }

    // Anything logged cancels the run.
    {
      db::Query q(&frame::Data_Base());
      q.SQL.Add((member.log_select_glued ? "Select" : "Select ") + tag +
                " * from kemto_fin.log_remessa_pagfor");
      q.Open();
      if (!q.IsEmpty()) CancelWithLogReport(run);
    }
  } catch (const EDatabaseBusy&) {
    DatabaseInUse();
  }

  if (itens.IsEmpty() && !member.writes_file_without_items && !member.names_file_without_items)
    return;

  // Directory and name.
  const std::string dir = parametro.IsEmpty()
                              ? std::string()
                              : parametro.FieldByName("diretorio_arquivo_remessa").AsString();
  if (Trim(dir).empty()) {
    ui::MessageDlg("É necessário parametrizar o diretório do arquivo de remessa!",
                   ui::MsgDlgType::Error, ui::mbOK);
    throw EAbort();
  }
  // The mark of the run's hidden file is recorded before the file is made, so that only this
  // database removes it should the run be stopped before its commit.
  frame::RunMark mark;
  std::optional<SendingTransaction> sending;
  // The name carries today's day and month; its number counts the names the account's files
  // were given on that day, so that no name is given twice.
  const TDateTime dia = Clock::Today();
  double numero = 0;
  try {
    mark.Reserve(frame::Data_Base());
    sending.emplace(frame::Data_Base().connection());
    CheckNotSentMeanwhile(run);
    form.Q_Remessa->Close();
    form.Q_Remessa->ParamByName("data").SetAsDateTime(dia);
    form.Q_Remessa->ParamByName("conta").SetAsFloat(pagamento.FieldByName("sequencial_conta_corrente").AsFloat());
    form.Q_Remessa->Open();
    numero = std::max(form.Q_Remessa->FieldByName("remessa").AsFloat(), NumeroDoDiaNaPasta(tag, dir, dia));
  } catch (const EDatabaseBusy&) {
    sending.reset();
    DatabaseInUse();
  }
  const std::string hoje = DateToStr(dia);
  const std::string nome = "PG" + Utf8Copy(hoje, 1, 2) + Utf8Copy(hoje, 4, 2) + ZerosEsquerda(FloatToStr(numero), 2);
  run.bare_name = nome;
  std::string path = dir + (HasSeparatorAtEnd(dir) ? "" : "/") + nome + member.extension;

  // An existing file is never overwritten: the user names another one or gives up.
  bool named_by_user = false;
  while (FileExists(CreatedPath(path))) {
    ui::MessageDlg("O arquivo " + CreatedPath(path) +
                       " já existe no diretório! Por favor, digite outro nome!",
                   ui::MsgDlgType::Warning, ui::mbOK);
    senha.OpenDialog1->FileName = CreatedPath(path);
    if (!senha.OpenDialog1->Execute()) throw EAbort();
    path = senha.OpenDialog1->FileName;
    named_by_user = true;
    run.bare_name = ChangeFileExt(ExtractFileName(path), "");
  }

  if (itens.IsEmpty() && !member.writes_file_without_items) return;

  // Only a file can become the bank's file: a device, a folder, a pipe or a link to one of them
  // (or to nothing) is refused before anything is written.
  run.path = CreatedPath(path);
  if (KindOfPath(run.path) == PathKind::Other) {
    ui::MessageDlg("O caminho " + run.path +
                       " não é um arquivo comum e não pode receber o arquivo de remessa!",
                   ui::MsgDlgType::Error, ui::mbOK);
    throw EAbort();
  }

  // The run makes no folder: a folder that is not there is said by its name and the parameter
  // that names it, before anything is written.
  if (const std::string pasta = ExtractFileDir(run.path); !DirectoryExists(pasta)) {
    // A name that stands for something else (a file, a device) is no folder that is missing.
    std::error_code ec;
    const char* falta = std::filesystem::exists(pasta, ec) ? " não é um diretório!" : " não existe!";
    ui::MessageDlg(
        named_by_user
            ? "O diretório " + pasta + falta + " Informe um arquivo num diretório existente."
            : "O diretório do arquivo de remessa " + pasta +
                  " (DIRETORIO_ARQUIVO_REMESSA dos parâmetros de pagamento eletrônico da conta)" +
                  falta + " Crie o diretório ou corrija o parâmetro e gere o arquivo de novo.",
        ui::MsgDlgType::Error, ui::mbOK);
    throw EAbort();
  }

  // The records go to a temporary name in the same folder, which the run keeps locked; the file
  // takes its own name only once it is complete, checked, on the disk and its payment recorded as
  // sent in the same commit as the record of its pending name. A run that stops before the
  // commit (an error, the check, a kill) leaves nothing under a name the bank receives; one that
  // stops after it leaves a record the next opening of the database finishes. The files of runs
  // that stopped before their commit go first (this run holds the write lock; a file whose run
  // is still going stays, locked).
  frame::RemoveLeftFiles(frame::Data_Base(), ExtractFileDir(run.path));
  frame::RunFile file;
  file.Create(run.file(), run.path, mark.mark());
  ArquivoRemessa = file.temporary();
  BytesArquivoRemessa = UINT64_MAX;
  run.totals = FileTotals{};
  PublishTotals(member, run.totals, senha);
  ReachStep(RunStep::Created, &run.file());

  // The records. A failure while writing never ends with the payment sent: the file is closed
  // and removed, and the error reaches the user. A write that failed (a full disk) stops the
  // run there with its own reason; another error (a value that does not convert) is followed,
  // unless it simply goes on to the host, by the check of what was written.
  auto closed = [&] {
    PublishTotals(member, run.totals, senha);
    CloseQuietly(run.file());
    BytesArquivoRemessa = run.file().BytesWritten();
  };
  auto shown = [&](const std::exception& e) {
    if (member.write_failure != WriteFailure::CheckedAndShown) throw;
    ui::MessageDlg(e.what(), ui::MsgDlgType::Error, ui::mbOK);
    throw EAbort();
  };
  std::string resumo;  // of the whole file, recorded with it to tell it from any other later
  try {
    writer.WriteRecords(run);
    PublishTotals(member, run.totals, senha);
    ReachStep(RunStep::Written, &run.file());
    run.file().Close();
    BytesArquivoRemessa = run.file().BytesWritten();
    file.MakeDurable();
    resumo = crypto::FileSha256Hex(file.temporary());
  } catch (const EAbort&) {
    closed();
    throw;
  } catch (const EInOutError& e) {
    closed();
    shown(e);
  } catch (const std::exception& e) {
    closed();
    if (member.write_failure != WriteFailure::PassedOn) {
      try {
        ValidaArquivoRemessa(senha, form);
      } catch (const std::exception&) {
        // The file is damaged; the error that damaged it is the one to show.
      }
    }
    shown(e);
  }
  ReachStep(RunStep::Durable);

  // The check of the written file; a file that fails it is removed.
  ValidaArquivoRemessa(senha, form);
  if (ErroValidacao != 0) return;

  // The payment is recorded as sent with the record of the file's pending name; right before the
  // commit the name is made sure to be free. Once committed, the file takes its name, the record
  // goes, and the user hears of it; when the transaction ends otherwise, the file is removed.
  PendingRemittance pending;
  pending.temporary = file.temporary();
  pending.path = run.path;
  pending.pagamento = pagamento.FieldByName("sequencial_pagamento").AsFloat();
  pending.conta = pagamento.FieldByName("sequencial_conta_corrente").AsFloat();
  pending.nome_arquivo = run.bare_name;
  pending.tamanho = static_cast<int64_t>(run.file().BytesWritten());
  pending.resumo = resumo;
  const Envio antes = EnvioDoHost(pagamento);
  pending.situacao_anterior = antes.situacao;
  pending.nome_arquivo_anterior = antes.nome_arquivo;
  RecordSentPayment(run, pending);
  ReachStep(RunStep::Recorded);
  const std::string message = "Arquivo " + run.path + member.sent_message_end;
  auto lock = std::make_shared<FileLock>(file.TakeLock());
  auto named = std::make_shared<bool>(false);
  file.Release();
  mark.Release();  // cleared with the file's record
  // The host may commit its transaction after the library has let go of the connection (after
  // LibExit): the file's end works on the connection itself.
  db::Connection* connection = &frame::Data_Base().connection();
  connection->AtTransactionEnd(
      {.before_commit =
           [pending] {
             if (KindOfPath(pending.path) != PathKind::None)
               throw EInOutError("Cannot rename file \"" + pending.temporary + "\" to \"" +
                                 pending.path + "\": File exists");
           },
       .after =
           [pending, lock, named, message, connection](bool committed) {
             db::Database database("KB_REMESSA", connection->session());
             database.AttachHandle(connection);
             if (!committed) {
               frame::RemoveRunFile(database, pending.temporary);
               return;
             }
             std::string reason;
             frame::Naming naming = frame::Naming::Waiting;
             try {
               naming = frame::NameCommitted(database, pending, *lock, reason);
               *named = naming == frame::Naming::Named || naming == frame::Naming::FoundNamed;
             } catch (const std::exception& e) {
               // The payment could not be given back (the database held by another run): its
               // record stays, and the next opening of the database finishes it.
               lock->Release();
               ui::MessageDlg("O arquivo " + pending.path + " não pôde receber o seu nome (" + e.what() +
                                  "); o próximo comando que abrir o banco de dados conclui o envio.",
                              ui::MsgDlgType::Error, ui::mbOK);
               return;
             }
             lock->Release();
             if (*named) {
               ArquivoRemessa = pending.path;
               ui::MessageDlg(message, ui::MsgDlgType::Information, ui::mbOK);
             } else if (naming == frame::Naming::Waiting) {
               ui::MessageDlg(frame::WaitingNote(pending, "o arquivo não pôde receber o seu nome agora (" +
                                                              reason + ")"),
                              ui::MsgDlgType::Warning, ui::mbOK);
             } else {
               ui::MessageDlg("O arquivo " + pending.path + " não pôde receber o seu nome (" + reason +
                                  "); o pagamento não foi enviado e o arquivo foi removido.",
                              ui::MsgDlgType::Error, ui::mbOK);
             }
           }});
  sending->Commit();
  // In the run's own transaction the commit is done: a file that could not take its name was
  // told, and the run stops so.
  if (!frame::Data_Base().connection().InTransaction() && !*named) throw EAbort();
}

}  // namespace kb::remittance
