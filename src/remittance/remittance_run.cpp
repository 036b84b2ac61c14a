// The run every remittance generator shares, from the reload of the items to the closing
// updates; the member's writer adds its item checks and its records.
#include "remittance/remittance_run.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "frame/transacao.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/ui/ui_driver.h"
#include "remittance/relatorio_log_remessa.h"
#include "remittance/remessa_log.h"

namespace kb::remittance {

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

// The three closing updates, all or none: inside the open transaction (the run's own, or the
// host's) they form a savepoint, undone when one of them fails.
void RecordSentPayment(RemittanceRun& run) {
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

// The file under its temporary name while it is written and checked: removed unless it was
// handed on to the end of the transaction.
class PartialFile {
 public:
  PartialFile() = default;
  ~PartialFile() {
    if (!path_.empty()) RemoveFile(path_);
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  void Set(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }
  std::string Release() { return std::exchange(path_, std::string()); }

 private:
  std::string path_;
};

// Creates the file under a new temporary name beside its final path (the same folder, so that
// giving it its name is one rename).
void CreateBeside(TextFileWriter& file, const std::string& final_path, PartialFile& partial) {
  for (int attempt = 0;; ++attempt) {
    const std::string temporary = TemporaryPathBeside(final_path);
    if (file.CreateNew(temporary)) {
      partial.Set(temporary);
      return;
    }
    if (attempt == 100) throw EInOutError("Cannot create a temporary file beside \"" + final_path + "\"");
  }
}

// The totals of the writing, where the written-file check reads them.
void PublishTotals(const Member& member, const FileTotals& totals, PasswordDialog& senha) {
  if (member.expected_amount == ExpectedAmount::Summed) senha.valor_total = totals.valor_total;
  senha.qtde_registros_arquivo = totals.qtde_registros_arquivo;
  senha.qtde_registros_controle = totals.qtde_registros_controle;
  senha.valor_total_gerado = totals.valor_total_gerado;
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

  // Until the file is created, a database held by another run stops the run with that said.
  try {
    // A row left by an earlier run must not cancel this one: every member starts with an empty
    // log.
    Exec("DELETE " + tag + " KEMTO_FIN.LOG_REMESSA_PAGFOR");

    // The items.
    run.ReloadItems();
    ErroValidacao = 0;
    senha.valor_total = 0;
    if (member.expected_amount == ExpectedAmount::ItemsTotal && !itens.IsEmpty())
      senha.valor_total = itens.FieldByName("valor_total").AsFloat();

    // The checks of every item; each fault is one log row. When the host holds no transaction
    // the checks read in one of their own: one view of the data for all items, and the database
    // takes its locks once rather than for each query. It holds nothing to keep: each log row is
    // committed as it is written.
    {
      record::DataSetRow item(itens);
      record::DataSetRow conta(parametro);
      const bool validar =
          (member.checks_cpf_cnpj || member.requires_validar_cnpj_cpf) && ValidarCnpjCpf(member);
      TitleChecks titles(run, item, member.checks_cpf_cnpj && validar);
      db::Connection& connection = frame::Data_Base().connection();
      const bool own_transaction = !connection.InTransaction();
      if (own_transaction) connection.StartTransaction();
      try {
        for (itens.First(); !itens.Eof(); itens.Next()) {
          if (titles.IsTitle()) titles.Check();
          for (const std::string& fault : writer.ItemFaults(item, conta)) run.Log(fault);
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
  std::optional<SendingTransaction> sending;
  try {
    sending.emplace(frame::Data_Base().connection());
    form.Q_Remessa->Close();
    form.Q_Remessa->ParamByName("data").SetAsDateTime(pagamento.FieldByName("data_pagamento").AsDateTime());
    form.Q_Remessa->Open();
  } catch (const EDatabaseBusy&) {
    sending.reset();
    DatabaseInUse();
  }
  const std::string hoje = DateToStr(Clock::Today());
  const std::string nome = "PG" + Utf8Copy(hoje, 1, 2) + Utf8Copy(hoje, 4, 2) +
                           ZerosEsquerda(FloatToStr(form.Q_Remessa->FieldByName("remessa").AsFloat()), 2);
  run.bare_name = nome;
  std::string path = dir + (HasSeparatorAtEnd(dir) ? "" : "/") + nome + member.extension;

  // An existing file is never overwritten: the user names another one or gives up.
  while (FileExists(CreatedPath(path))) {
    ui::MessageDlg("O arquivo " + CreatedPath(path) +
                       " já existe no diretório! Por favor, digite outro nome!",
                   ui::MsgDlgType::Warning, ui::mbOK);
    senha.OpenDialog1->FileName = CreatedPath(path);
    if (!senha.OpenDialog1->Execute()) throw EAbort();
    path = senha.OpenDialog1->FileName;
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

  // The records go to a temporary name in the same folder; the file takes its own name only
  // once it is complete and checked, as the payment is recorded as sent. A run that stops
  // before (an error, the check, a kill) leaves nothing under a name the bank receives.
  PartialFile partial;
  CreateBeside(run.file(), run.path, partial);
  ArquivoRemessa = partial.path();
  BytesArquivoRemessa = UINT64_MAX;
  run.totals = FileTotals{};
  PublishTotals(member, run.totals, senha);

  // The records. A failure while writing never ends with the payment sent: the file is closed
  // and (unless the error simply goes on to the host) checked, the error reaches the user, and
  // the file is removed.
  auto closed = [&] {
    PublishTotals(member, run.totals, senha);
    CloseQuietly(run.file());
    BytesArquivoRemessa = run.file().BytesWritten();
  };
  try {
    writer.WriteRecords(run);
    PublishTotals(member, run.totals, senha);
    run.file().Close();
    BytesArquivoRemessa = run.file().BytesWritten();
  } catch (const EAbort&) {
    closed();
    throw;
  } catch (const std::exception& e) {
    closed();
    if (member.write_failure != WriteFailure::PassedOn) {
      try {
        ValidaArquivoRemessa(senha, form);
      } catch (const std::exception&) {
        // The file is damaged; the error that damaged it is the one to show.
      }
    }
    if (member.write_failure != WriteFailure::CheckedAndShown) throw;
    ui::MessageDlg(e.what(), ui::MsgDlgType::Error, ui::mbOK);
    throw EAbort();
  }

  // The check of the written file; a file that fails it is removed.
  ValidaArquivoRemessa(senha, form);
  if (ErroValidacao != 0) return;

  // The payment is recorded as sent; right before the commit the file takes its name, and the
  // user hears of it once the commit is done. When the transaction ends otherwise, the file is
  // removed again.
  RecordSentPayment(run);
  const std::string temporary = partial.Release();
  const std::string final_path = run.path;
  const std::string message = "Arquivo " + run.path + member.sent_message_end;
  auto named = std::make_shared<bool>(false);
  frame::Data_Base().connection().AtTransactionEnd(
      {.before_commit =
           [temporary, final_path, named] {
             RenameNoReplace(temporary, final_path);
             *named = true;
             ArquivoRemessa = final_path;
           },
       .after =
           [temporary, final_path, named, message](bool committed) {
             if (committed) {
               ui::MessageDlg(message, ui::MsgDlgType::Information, ui::mbOK);
               return;
             }
             RemoveFile(*named ? final_path : temporary);
           }});
  sending->Commit();
}

}  // namespace kb::remittance
