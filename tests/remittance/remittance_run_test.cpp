// The remittance run shared by every generator, driven through a test member whose writer writes
// two small record kinds (a header and one detail per item) of 400 characters.
#include "remittance/remittance_run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/db_fixture.h"
#include "frame/data_module.h"
#include "frame/remessa_pendente.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/report/report.h"
#include "remittance/remessa_log.h"
#include "remittance/remittance.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using frame::RunStep;
using frame::SetRunStepHook;
using ui::MsgDlgType;
namespace fs = std::filesystem;

// Bank 104 with a layout of its own name (the payment's LEIAUTE_PAGFOR is "CNAB 400"): lines of
// 400, checked for length and amount only. A member that checks its file after a failure and
// shows the error.
const Member kTeste = {
    .generator = "GeraPagamentoEletronicoTeste",
    .export_name = "ex_gera_pagamento_eletronico_teste",
    .bank = 104,
    .tag = "/*PRG #0001*/",
    .write_failure = WriteFailure::CheckedAndShown,
};

class TestWriter : public BankWriter {
 public:
  // Runs after the header is written, when set: to throw, or to act as another program would.
  std::function<void()> after_header;
  // Throws this while checking an item, when set.
  std::function<void()> fail_in_check;
  bool short_detail = false;  // the first detail one character short

  std::vector<std::string> ItemFaults(record::Row& item) const override {
    if (fail_in_check) fail_in_check();
    if (Trim(item.Text("modalidade_pagamento")).empty())
      return {"Modalidade de pagamento inválida ou não preenchida!"};
    return {};
  }

  void WriteRecords(RemittanceRun& run) const override {
    run.sink().Line(EspacosDireita("0TESTE", 400));
    if (after_header) after_header();
    db::Query& item = *run.form().Q_Arquivo;
    bool first = true;
    for (item.First(); !item.Eof(); item.Next()) {
      const double valor = item.FieldByName("VALOR_BRUTO").AsFloat();
      run.sink().Line(EspacosDireita(
          "1" + ZerosEsquerda(item.FieldByName("sequencial_item_pagamento").AsString(), 10) +
              ZerosEsquerda(FormatFloat("0", valor * 100), 15),
          first && short_detail ? 399 : 400));
      first = false;
      run.totals.valor_total_gerado += valor;
      run.totals.qtde_registros_detalhe += 1;
    }
  }
};

std::string Detail(int key, const char* cents) {
  return EspacosDireita("1" + ZerosEsquerda(std::to_string(key), 10) + ZerosEsquerda(cents, 15),
                        400);
}

class RemittanceRunTest : public kbtest::DbTest {
 protected:
  RemittanceRunTest() = default;
  explicit RemittanceRunTest(const std::string& db_folder) : kbtest::DbTest(db_folder) {}
  void SetUp() override {
    kbtest::DbTest::SetUp();
    Clock::SetFixed(EncodeDateTime({2025, 6, 9, 10, 30, 0, 0}));  // today: 09/06/2025
    dir_ = fs::temp_directory_path() /
           ("kb_remessa_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name()) / "Remessa";
    fs::create_directories(dir_);
    Exec("DELETE FROM KEMTO.CONFIG_KEMTO");
    Exec("INSERT INTO KEMTO.CONFIG_KEMTO (VALIDAR_CNPJ_CPF) VALUES (1)");
    Exec("INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR) VALUES (104, 'CAIXA', 'CNAB 400')");
    Exec("INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (1, 104, '0001')");
    Exec("INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (1, 1, '123')");
    Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_PAGA_ELETRONICO, "
         "DIRETORIO_ARQUIVO_REMESSA, RAZAO_SOCIAL_EMPRESA) VALUES (1, 7, '" + dir_.string() + "', 'EMPRESA TESTE')");
    Exec("INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, TIPO_PESSOA, RAZAO_SOCIAL, CGC) VALUES "
         "(1, 'J', 'SOUND', '11.222.333/0001-81'), (2, 'J', 'BAD CNPJ', '11.222.333/0001-00'), "
         "(3, 'F', 'BAD CPF', '123.456.789-00')");
    Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 1, DATE '2025-06-10', 1)");
  }
  void TearDown() override {
    form_.reset();
    fs::remove_all(dir_.parent_path());
    Clock::Reset();
    kbtest::DbTest::TearDown();
  }

  // An item of payment 1 on a new title of the supplier.
  void AddItem(int key, int fornecedor, double valor, const char* modalidade = "01",
               bool liquidado = false) {
    Exec("INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, CODIGO_FORNECEDOR, VALOR, "
         "DATA_VENCIMENTO, DATA_BAIXA) VALUES (" + std::to_string(key) + ", 'NF " + std::to_string(key) +
         "', " + std::to_string(fornecedor) +
         ", " + std::to_string(valor) + ", DATE '2025-06-10', " +
         (liquidado ? "DATE '2025-06-01'" : "NULL") + ")");
    Exec("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
         "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO) VALUES (" +
         std::to_string(key) + ", 1, " + std::to_string(key) + ", " +
         (modalidade ? "'" + std::string(modalidade) + "'" : "NULL") + ", '20', " + std::to_string(valor) + ")");
  }

  // The run of the payment as the host loads it; `loaded`, when given, runs once the host has
  // loaded it (as another program would act meanwhile).
  void Run(const Member& member = kTeste, const std::function<void()>& loaded = {}) {
    form_ = std::make_unique<host::TF_Enviar_Pagamento_Banco>(&frame::Data_Base());
    form_->LoadPayment(1);
    if (loaded) loaded();
    PaymentForm* form = form_.get();
    RunGenerator(member, writer_, form, &senha_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Lines(const std::string& name) const { return ReadAllLines(Path(name)); }
  std::string Situacao() { return QueryValue("SELECT SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1").AsString(); }
  std::string NomeArquivo() { return QueryValue("SELECT NOME_ARQUIVO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1").AsString(); }
  int64_t Contador() { return QueryValue("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_CONTA_CORRENTE = 1").AsInteger(); }
  void ExpectPaymentUnchanged() {
    EXPECT_EQ("A", Situacao());
    EXPECT_EQ("", NomeArquivo());
    EXPECT_EQ(7, Contador());
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  std::vector<std::string> NamesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  TestWriter writer_;
  host::TF_Enviar_Pagamento_Banco_Senha senha_;
  std::unique_ptr<host::TF_Enviar_Pagamento_Banco> form_;
};

TEST_F(RemittanceRunTest, SoundPaymentIsWrittenAndRecordedAsSent) {
  AddItem(11, 1, 100.50);
  AddItem(12, 1, 20.25);
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + Path("PG090600.REM") + " gerado !");
  Run();
  EXPECT_EQ((std::vector<std::string>{EspacosDireita("0TESTE", 400), Detail(11, "10050"),
                                      Detail(12, "2025")}),
            Lines("PG090600.REM"));
  EXPECT_EQ("E", Situacao());
  EXPECT_EQ("PG090600", NomeArquivo());
  EXPECT_EQ(8, Contador());
  EXPECT_EQ(0, ErroValidacao);
  EXPECT_DOUBLE_EQ(120.75, senha_.valor_total);
  EXPECT_EQ(std::vector<std::string>{"PG090600.REM"}, NamesInDir());  // no temporary file left
  EXPECT_FALSE(frame::Data_Base().connection().InTransaction());
}

TEST_F(RemittanceRunTest, LogRowsCancelTheRunWithTheReport) {
  AddItem(11, 1, 10, "01", /*liquidado=*/true);
  AddItem(12, 2, 10);
  AddItem(13, 3, 10, nullptr);  // invalid CPF and no modality: two rows for one item
  kb::testing::TestUi ui;
  std::string report;
  ui.ExpectPreview([&](report::Report& r) { report = r.RenderText(); });
  ui.ExpectMessage(MsgDlgType::Information, "Envio do arquivo cancelado !");
  EXPECT_THROW(Run(), EAbort);
  for (const char* text : {"Empresa: EMPRESA TESTE", "Data Pagamento: 10/06/2025",
                           "Número Pagamento: 1", "NF 12", "BAD CNPJ",
                           "CNPJ 11.222.333/0001-00 está inválido!"})
    EXPECT_NE(std::string::npos, report.find(text)) << text << "\n" << report;
  EXPECT_EQ(0u, FilesInDir());
  ExpectPaymentUnchanged();
  EXPECT_EQ(1, ErroValidacao);
  // The checks' own reading ended: nothing is left open for the host to decide.
  EXPECT_FALSE(frame::Data_Base().connection().InTransaction());
  db::Query log(&frame::Data_Base());
  log.SQL.Add("SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO FROM KEMTO_FIN.LOG_REMESSA_PAGFOR ORDER BY ROWID");
  log.Open();
  std::vector<std::string> rows;
  for (log.First(); !log.Eof(); log.Next())
    rows.push_back(log.Fields(0).AsString() + "|" + log.Fields(1).AsString() + "|" + log.Fields(2).AsString());
  EXPECT_EQ((std::vector<std::string>{"11|1|Título já está liquidado!",
                                      "12|2|CNPJ 11.222.333/0001-00 está inválido!",
                                      "13|3|CPF 123.456.789-00 está inválido!",
                                      "13|3|Modalidade de pagamento inválida ou não preenchida!"}),
            rows);
}

TEST_F(RemittanceRunTest, DocumentsAreCheckedOnlyWhenConfigured) {
  AddItem(12, 2, 10);
  AddItem(13, 3, 10);
  // 0, empty, and no configuration row at all.
  for (const char* value : {"0", "NULL", "no row"}) {
    SCOPED_TRACE(value);
    if (std::string(value) == "no row")
      Exec("DELETE FROM KEMTO.CONFIG_KEMTO");
    else
      Exec(std::string("UPDATE KEMTO.CONFIG_KEMTO SET VALIDAR_CNPJ_CPF = ") + value);
    Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET NOME_ARQUIVO = NULL, SITUACAO = 'A'");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    kb::testing::TestUi ui;
    ui.ExpectMessageContaining(MsgDlgType::Information, " gerado !");
    Run();
    EXPECT_EQ("E", Situacao());
  }
}

TEST_F(RemittanceRunTest, StaleLogRowNeverCancelsRun) {
  AddItem(11, 1, 10);
  Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR VALUES (999, 9, 'de uma remessa anterior')");
  kb::testing::TestUi ui;
  ui.ExpectMessageContaining(MsgDlgType::Information, " gerado !");
  Run();
  EXPECT_EQ("E", Situacao());
  EXPECT_EQ(0, QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.LOG_REMESSA_PAGFOR").AsInteger());
}

TEST_F(RemittanceRunTest, MissingDirectoryStopsBeforeAnyFile) {
  AddItem(11, 1, 10);
  for (const char* dir : {"NULL", "'   '"}) {
    SCOPED_TRACE(dir);
    Exec(std::string("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = ") + dir);
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Error, "É necessário parametrizar o diretório do arquivo de remessa!");
    EXPECT_THROW(Run(), EAbort);
  }
  Exec("DELETE FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Error, "É necessário parametrizar o diretório do arquivo de remessa!");
  EXPECT_THROW(Run(), EAbort);
  EXPECT_EQ(0u, FilesInDir());
  EXPECT_EQ("A", Situacao());
}

TEST_F(RemittanceRunTest, ExistingFileAsksForAnotherNameKeepingItsExtension) {
  AddItem(11, 1, 10);
  { std::ofstream(Path("PG090600.REM")) << "antigo"; }
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Warning, "O arquivo " + Path("PG090600.REM") +
                                            " já existe no diretório! Por favor, digite outro nome!");
  ui.ExpectOpenFile(Path("segunda.txt"));
  ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + Path("SEGUNDA.TXT") + " gerado !");
  Run();
  EXPECT_EQ(std::vector<std::string>{"antigo"}, Lines("PG090600.REM"));
  EXPECT_EQ(2u, Lines("SEGUNDA.TXT").size());
  EXPECT_EQ("segunda", NomeArquivo());
  EXPECT_EQ("E", Situacao());
}

TEST_F(RemittanceRunTest, CancelledFileDialogWritesNothing) {
  AddItem(11, 1, 10);
  { std::ofstream(Path("PG090600.REM")) << "antigo"; }
  kb::testing::TestUi ui;
  ui.ExpectMessageContaining(MsgDlgType::Warning, " já existe no diretório!");
  ui.ExpectOpenFile(std::nullopt);
  EXPECT_THROW(Run(), EAbort);
  EXPECT_EQ(std::vector<std::string>{"antigo"}, Lines("PG090600.REM"));
  EXPECT_EQ(1u, FilesInDir());
  ExpectPaymentUnchanged();
}

TEST_F(RemittanceRunTest, DirectoryIsKeptAsConfiguredAndGetsASeparator) {
  AddItem(11, 1, 10);
  // No separator at the end, mixed case: the file goes into that very directory.
  ASSERT_NE('/', dir_.string().back());
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + dir_.string() + "/PG090600.REM gerado !");
  Run();
  EXPECT_TRUE(fs::exists(dir_ / "PG090600.REM"));
}

TEST_F(RemittanceRunTest, ValidationFaultRemovesTheFileAndKeepsThePayment) {
  AddItem(11, 1, 10);
  writer_.short_detail = true;
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Information,
                   "Arquivo com erro na linha 2 (Tamanho inválido).\rTente gerá-lo novamente!");
  Run();
  // A file the check refuses never lies under a name the bank receives; a rerun is not stopped
  // by it either.
  EXPECT_EQ(0u, FilesInDir());
  EXPECT_EQ(1, ErroValidacao);
  ExpectPaymentUnchanged();
  EXPECT_FALSE(frame::Data_Base().connection().InTransaction());
}

TEST_F(RemittanceRunTest, ErrorInTheChecksLeavesNoTransactionOpen) {
  AddItem(11, 1, 10, "01", /*liquidado=*/true);
  AddItem(12, 1, 10);
  int checked = 0;
  writer_.fail_in_check = [&] {
    if (++checked == 2) throw EConvertError("'x' is not a valid floating point value");
  };
  kb::testing::TestUi ui;
  EXPECT_THROW(Run(), EConvertError);
  EXPECT_FALSE(frame::Data_Base().connection().InTransaction());
  // The row logged before the error stays: each one is committed as it is written.
  EXPECT_EQ(1, QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.LOG_REMESSA_PAGFOR").AsInteger());
  EXPECT_EQ(0u, FilesInDir());
  ExpectPaymentUnchanged();
}

TEST_F(RemittanceRunTest, ErrorWhileWritingNeverSendsThePayment) {
  AddItem(11, 1, 10);
  writer_.after_header = [] { throw EConvertError("'x' is not a valid floating point value"); };
  {
    // The file is closed and checked, the error is shown, the run aborts.
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Information,
                     "O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!");
    ui.ExpectMessage(MsgDlgType::Error, "'x' is not a valid floating point value");
    EXPECT_THROW(Run(), EAbort);
    EXPECT_EQ(0u, FilesInDir());  // neither the partial file nor its temporary name
    ExpectPaymentUnchanged();
  }
  // The other members pass the error on to the host, some after checking the file.
  struct FailureCase {
    WriteFailure failure;
    bool validates;
  };
  for (const FailureCase c : {FailureCase{WriteFailure::CheckedAndPassedOn, true},
                              FailureCase{WriteFailure::PassedOn, false}}) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    Member member = kTeste;
    member.write_failure = c.failure;
    kb::testing::TestUi ui;
    if (c.validates) ui.ExpectMessageContaining(MsgDlgType::Information, "O Valor Total a Pagar");
    EXPECT_THROW(Run(member), EConvertError);
    EXPECT_EQ(0u, FilesInDir());
    ExpectPaymentUnchanged();
  }
}

TEST_F(RemittanceRunTest, ClosingUpdatesAreAllOrNothing) {
  AddItem(11, 1, 10);
  // A statement refused, and a failure the engine answers by rolling the whole transaction back
  // (as on a full disk): the user hears of the failure itself, never of a savepoint.
  for (const char* raise : {"RAISE(ABORT, 'situacao recusada')", "RAISE(ROLLBACK, 'database or disk is full')"}) {
    SCOPED_TRACE(raise);
    Exec("DROP TRIGGER IF EXISTS KEMTO_FIN.FALHA_SITUACAO");
    Exec(std::string("CREATE TRIGGER KEMTO_FIN.FALHA_SITUACAO BEFORE UPDATE OF SITUACAO ON PAGAMENTO_ELETRONICO "
                     "BEGIN SELECT ") + raise + "; END");
    kb::testing::TestUi ui;
    try {
      Run();
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(std::strchr(raise, '\'') + 1, 0, 10)) << e.what();
      EXPECT_EQ(std::string::npos, std::string(e.what()).find("savepoint")) << e.what();
    }
    ExpectPaymentUnchanged();
    EXPECT_EQ(0u, FilesInDir());
    EXPECT_FALSE(frame::Data_Base().connection().InTransaction());
  }
}

TEST_F(RemittanceRunTest, WriteErrorStopsTheRunWithItsOwnReasonBeforeAnyCheck) {
  // The disk is full from the start (the file's writes go to /dev/full): the run stops at the
  // write with the system's reason, and no check of what was written speaks before it.
  AddItem(11, 1, 10);
  SetRunStepHook([](RunStep step, TextFileWriter* file) {
    if (step != RunStep::Created) return;
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_LE(0, full);
    ::dup2(full, file->Descriptor());
    ::close(full);
  });
  struct Unhook {
    ~Unhook() { SetRunStepHook({}); }
  } unhook;
  {
    kb::testing::TestUi ui;
    ui.ExpectMessageContaining(MsgDlgType::Error, "No space left on device");
    EXPECT_THROW(Run(), EAbort);
    EXPECT_EQ(0u, FilesInDir());
    ExpectPaymentUnchanged();
  }
  for (const WriteFailure failure : {WriteFailure::CheckedAndPassedOn, WriteFailure::PassedOn}) {
    SCOPED_TRACE(static_cast<int>(failure));
    Member member = kTeste;
    member.write_failure = failure;
    kb::testing::TestUi ui;  // no dialog at all: the error goes to the host
    try {
      Run(member);
      ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("No space left on device")) << e.what();
    }
    EXPECT_EQ(0u, FilesInDir());
    ExpectPaymentUnchanged();
  }
}

TEST_F(RemittanceRunTest, PaymentOfAnotherBankIsRefusedBeforeAnyFile) {
  AddItem(11, 1, 10);
  Exec("INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR, REMESSA_PAGAMENTO_ELETRONICO) "
       "VALUES (85, 'CECRED', 'CNAB 400', 'ex_gera_pagamento_eletronico_cnab240')");
  Member generico = kTeste;  // a member that writes the file of the account's bank
  generico.bank = 0;
  struct Case {
    const char* name;
    const Member* member;
    const char* banco;  // the account's agency's bank; NULL: the account has no agency
    const char* said;   // nothing when the run goes through
  };
  Member hsbc = kTeste;
  hsbc.bank = 399;
  const Case kCases[] = {
      {"the member's bank", &kTeste, "104", nullptr},
      {"a member of another bank", &hsbc, "104",
       "Este arquivo de remessa é do banco 399 e a conta corrente do pagamento é do banco 104! "
       "O arquivo não foi gerado."},
      {"the account's bank, not registered for it", &generico, "85",
       "O cadastro do banco 085 da conta corrente do pagamento não indica este arquivo de remessa "
       "(ex_gera_pagamento_eletronico_teste)! O arquivo não foi gerado."},
      {"an account without a bank", &kTeste, "NULL",
       "A conta corrente do pagamento não tem banco cadastrado! O arquivo não foi gerado."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.banco) == "NULL") {
      Exec("UPDATE KEMTO_FIN.CONTA_CORRENTE SET SEQUENCIAL_AGENCIA = 99");
    } else {
      Exec("UPDATE KEMTO_FIN.CONTA_CORRENTE SET SEQUENCIAL_AGENCIA = 1");
      Exec(std::string("UPDATE KEMTO_FIN.AGENCIA SET CODIGO_BANCO = ") + c.banco);
    }
    Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL");
    Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO = 7");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    kb::testing::TestUi ui;
    if (!c.said) {
      ui.ExpectMessageContaining(MsgDlgType::Information, " gerado !");
      Run(*c.member);
      EXPECT_EQ("E", Situacao());
      continue;
    }
    ui.ExpectMessage(MsgDlgType::Error, c.said);
    EXPECT_THROW(Run(*c.member), EAbort);
    EXPECT_EQ(0u, FilesInDir());
    ExpectPaymentUnchanged();
  }
  // Registered for it: the account's bank's file is written.
  Exec("UPDATE KEMTO_FIN.CONTA_CORRENTE SET SEQUENCIAL_AGENCIA = 1");
  Exec("UPDATE KEMTO_FIN.AGENCIA SET CODIGO_BANCO = 85");
  Exec("UPDATE KEMTO_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'ex_gera_pagamento_eletronico_teste' "
       "WHERE CODIGO_BANCO = 85");
  kb::testing::TestUi ui;
  ui.ExpectMessageContaining(MsgDlgType::Information, " gerado !");
  Run(generico);
  EXPECT_EQ("E", Situacao());
}

TEST_F(RemittanceRunTest, PaymentSentByAnotherRunMeanwhileIsNotSentAgain) {
  // The host loaded the payment unsent; before this run has the database, another run sends it.
  AddItem(11, 1, 10);
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Error,
                   "O pagamento 1 foi enviado por outra execução enquanto este arquivo era preparado "
                   "(arquivo PG090600)! O arquivo não foi gerado.");
  EXPECT_THROW(Run(kTeste,
                   [this] {
                     Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG090600'");
                   }),
               EAbort);
  EXPECT_EQ(0u, FilesInDir());
  EXPECT_EQ("E", Situacao());
  EXPECT_EQ("PG090600", NomeArquivo());
  EXPECT_EQ(7, Contador());
}

TEST_F(RemittanceRunTest, InTheHostsTransactionItsCommitGivesTheFileItsNameAndTheMessage) {
  AddItem(11, 1, 10);
  db::Connection& connection = frame::Data_Base().connection();
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    connection.StartTransaction();
    {
      kb::testing::TestUi ui;  // nothing is announced before the host commits
      Run();
    }
    ASSERT_TRUE(connection.InTransaction());
    EXPECT_EQ("E", Situacao());
    // Until the host decides, the file lies under a hidden temporary name only.
    ASSERT_EQ(1u, FilesInDir());
    EXPECT_EQ('.', NamesInDir()[0][0]);
    kb::testing::TestUi ui;
    if (commit) {
      // The host commits once the library has let go of its connection.
      ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + Path("PG090600.REM") + " gerado !");
      frame::Data_Base().DetachHandle();
      connection.Commit();
      frame::Data_Base().AttachHandle(&connection);
      EXPECT_EQ(0, QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.KB_REMESSA_PENDENTE").AsInteger());
      EXPECT_EQ(std::vector<std::string>{"PG090600.REM"}, NamesInDir());
      EXPECT_EQ(2u, Lines("PG090600.REM").size());
      EXPECT_EQ("E", Situacao());
    } else {
      connection.Rollback();
      EXPECT_EQ(0u, FilesInDir());
      ExpectPaymentUnchanged();
    }
  }
}

TEST_F(RemittanceRunTest, PathThatIsNoPlainFileIsRefusedBeforeWriting) {
  AddItem(11, 1, 10);
  const fs::path target = dir_.parent_path() / "nao_criar.txt";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a link to a device", [&] { fs::create_symlink("/dev/null", dir_ / "PG090600.REM"); }},
      {"a link to nothing", [&] { fs::create_symlink(target, dir_ / "PG090600.REM"); }},
      {"a folder", [&] { fs::create_directory(dir_ / "PG090600.REM"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make();
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Error, "O caminho " + Path("PG090600.REM") +
                                            " não é um arquivo comum e não pode receber o arquivo de remessa!");
    EXPECT_THROW(Run(), EAbort);
    EXPECT_EQ(1u, FilesInDir());
    EXPECT_FALSE(fs::exists(target));
    ExpectPaymentUnchanged();
  }
}

TEST_F(RemittanceRunTest, AFolderThatIsNotThereIsNamedWithItsParameter) {
  // The run makes no folder and names the one the account's parameters give, not the hidden
  // file it would have written.
  AddItem(11, 1, 10);
  fs::remove_all(dir_);
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Error,
                   "O diretório do arquivo de remessa " + dir_.string() +
                       " (DIRETORIO_ARQUIVO_REMESSA dos parâmetros de pagamento eletrônico da "
                       "conta) não existe! Crie o diretório ou corrija o parâmetro e gere o "
                       "arquivo de novo.");
  EXPECT_THROW(Run(), EAbort);
  EXPECT_FALSE(fs::exists(dir_));
  ExpectPaymentUnchanged();

  // A file standing at the folder's name is said as what it is, and stays.
  std::ofstream(dir_) << "um arquivo";
  ui.ExpectMessage(MsgDlgType::Error,
                   "O diretório do arquivo de remessa " + dir_.string() +
                       " (DIRETORIO_ARQUIVO_REMESSA dos parâmetros de pagamento eletrônico da "
                       "conta) não é um diretório! Crie o diretório ou corrija o parâmetro e gere "
                       "o arquivo de novo.");
  EXPECT_THROW(Run(), EAbort);
  EXPECT_EQ(10u, fs::file_size(dir_));
  ExpectPaymentUnchanged();
  fs::remove(dir_);
  fs::create_directories(dir_);
}

TEST_F(RemittanceRunTest, FileNamedMeanwhileIsNeverReplaced) {
  // Another program takes the name while this run writes: the run fails, the other file stays.
  AddItem(11, 1, 10);
  writer_.after_header = [&] { std::ofstream(Path("PG090600.REM")) << "de outro programa"; };
  kb::testing::TestUi ui;
  EXPECT_THROW(Run(), EInOutError);
  EXPECT_EQ(std::vector<std::string>{"PG090600.REM"}, NamesInDir());
  EXPECT_EQ(std::vector<std::string>{"de outro programa"}, Lines("PG090600.REM"));
  ExpectPaymentUnchanged();
}

TEST_F(RemittanceRunTest, NameTakenAfterTheCommitGivesThePaymentBack) {
  // Another program takes the file's name between the commit and the naming: the payment goes
  // back to what it was, the other file stays, this run's file is removed, the user is told;
  // with the directory as configured, absolute or relative to where the run runs.
  AddItem(11, 1, 10);
  SetRunStepHook([this](RunStep step, TextFileWriter*) {
    if (step == RunStep::Committed) std::ofstream(Path("PG090600.REM")) << "de outro programa";
  });
  const fs::path here = fs::current_path();
  struct Restore {
    fs::path here;
    ~Restore() {
      SetRunStepHook({});
      fs::current_path(here);
    }
  } restore{here};
  for (const bool relative : {false, true}) {
    SCOPED_TRACE(relative ? "relative" : "absolute");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string shown = Path("PG090600.REM");
    if (relative) {
      fs::current_path(dir_.parent_path());
      Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = 'Remessa'");
      shown = "Remessa/PG090600.REM";
    }
    kb::testing::TestUi ui;
    ui.ExpectMessageContaining(MsgDlgType::Error, "O arquivo " + shown + " não pôde receber o seu nome (");
    EXPECT_THROW(Run(), EAbort);
    EXPECT_EQ(std::vector<std::string>{"PG090600.REM"}, NamesInDir());
    EXPECT_EQ(std::vector<std::string>{"de outro programa"}, Lines("PG090600.REM"));
    ExpectPaymentUnchanged();
    EXPECT_EQ(0, QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.KB_REMESSA_PENDENTE").AsInteger());
  }
}

TEST_F(RemittanceRunTest, RemittanceNumbersCountPastNinetyNine) {
  AddItem(11, 1, 10);
  Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
       "SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO) VALUES (9, DATE '2025-06-10', 1, 'PG090699', 'E')");
  for (const char* name : {"PG0906100", "PG0906101"}) {
    SCOPED_TRACE(name);
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + Path(std::string(name) + ".REM") + " gerado !");
    Run();
    EXPECT_EQ(name, NomeArquivo());
  }
  EXPECT_EQ(9, Contador());
}

TEST_F(RemittanceRunTest, TheDaysNumberCountsTheNamesOfEveryAccountOfTheFolderHoweverItIsNamed) {
  // Another account writes into the same folder, its parameter naming it by another path; its
  // file of today, PG090600.REM, has gone to the bank. The run never gives that name again; an
  // account of another folder does not count.
  AddItem(11, 1, 10);
  const fs::path base = dir_.parent_path();
  fs::create_directory_symlink(dir_, base / "atalho");
  fs::create_directories(base / "outra");
  struct Case {
    const char* what;
    std::string parametro;  // the other account's folder
    const char* want;
  };
  const Case kCases[] = {
      {"a link to the folder", (base / "atalho").string(), "PG090601"},
      {"the folder with a separator at its end", dir_.string() + "/", "PG090601"},
      {"a path through another folder", (base / "outra" / ".." / "Remessa").string(), "PG090601"},
      {"another folder", (base / "outra").string(), "PG090600"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    Exec("DELETE FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_CONTA_CORRENTE = 2");
    Exec("DELETE FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 9");
    Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL");
    Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
         "DIRETORIO_ARQUIVO_REMESSA) VALUES (2, '" + c.parametro + "')");
    Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO) VALUES (9, DATE '2025-06-08', 2, 'PG090600', 'E')");
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + Path(std::string(c.want) + ".REM") + " gerado !");
    Run();
    EXPECT_EQ(c.want, NomeArquivo());
  }
}

TEST_F(RemittanceRunTest, PaymentWithoutItemsWritesAFileOnlyWhereTheMemberSaysSo) {
  {
    kb::testing::TestUi ui;
    Run();
    EXPECT_EQ(0u, FilesInDir());
    EXPECT_EQ("A", Situacao());
  }
  Member member = kTeste;
  member.writes_file_without_items = true;
  kb::testing::TestUi ui;
  ui.ExpectMessageContaining(MsgDlgType::Information, " gerado !");
  Run(member);
  EXPECT_EQ((std::vector<std::string>{EspacosDireita("0TESTE", 400)}), Lines("PG090600.REM"));
}

TEST_F(RemittanceRunTest, MemberRowDecidesTheLogQueryAndTheMessages) {
  // The log query with the tag glued to "Select", and the plain cancel box.
  AddItem(11, 1, 10, nullptr);
  Member member = kTeste;
  member.tag = "/*PRG #7990*/";
  member.log_select_glued = true;
  member.cancel_notice = CancelNotice::MessageBox;
  member.cancel_sets_erro_validacao = false;
  {
    kb::testing::TestUi ui;
    ui.ExpectPreview();
    ui.ExpectMessageBox(
        "Atenção: Envio do arquivo cancelado! Devido as inconsistência o arquivo não foi gerado");
    frame::Data_Base().EnableTrace(true);
    EXPECT_THROW(Run(member), EAbort);
    frame::Data_Base().EnableTrace(false);
    EXPECT_EQ(0, ErroValidacao);
    const std::string query = "Select/*PRG #7990*/ * from kemto_fin.log_remessa_pagfor";
    bool glued = false;
    for (const db::TraceEntry& entry : frame::Data_Base().Trace())
      glued |= entry.sql.find(query) != std::string::npos;
    EXPECT_TRUE(glued);
  }
  // The success message's own end.
  Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '01'");
  member.sent_message_end = " gerado!";
  member.extension = ".TXT";
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + Path("PG090600.TXT") + " gerado!");
  Run(member);
}

// The same run on a database folder that another connection shares, as another run would.
class RemittanceRunSharedTest : public RemittanceRunTest {
 protected:
  RemittanceRunSharedTest() : RemittanceRunTest(Folder()) {}
  ~RemittanceRunSharedTest() override { fs::remove_all(Folder()); }
  static std::string Folder() {
    return (fs::temp_directory_path() /
            ("kb_remessa_db_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
        .string();
  }
  // The other run's connection; waits for locks only briefly.
  std::unique_ptr<db::Connection> Other() {
    auto c = db::Connection::OpenFolder(Folder());
    c->SetBusyTimeout(0);
    frame::Data_Base().connection().SetBusyTimeout(100);
    return c;
  }
  static const std::string kEmUso;
};

const std::string RemittanceRunSharedTest::kEmUso =
    "O banco de dados está em uso por outra execução. O arquivo não foi gerado e o pagamento não "
    "foi alterado; tente novamente em instantes.";

TEST_F(RemittanceRunSharedTest, AnotherWriterHoldingTheDatabaseStopsTheRunBeforeAnyFile) {
  AddItem(11, 1, 10);
  auto other = Other();
  other->StartTransaction();
  other->LockForWriting({"KEMTO_FIN.PAGAMENTO_ELETRONICO"});
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Error, kEmUso);
  EXPECT_THROW(Run(), EAbort);
  EXPECT_EQ(0u, FilesInDir());
  other->Rollback();
  ExpectPaymentUnchanged();
  // Once the other run is done, the same run goes through.
  kb::testing::TestUi again;
  again.ExpectMessageContaining(MsgDlgType::Information, " gerado !");
  Run();
  EXPECT_EQ("E", Situacao());
}

TEST_F(RemittanceRunSharedTest, CommitThatCannotBeMadeRemovesTheFileAndSaysWhy) {
  // A reader keeps reading the payments past the busy timeout while the run commits.
  AddItem(11, 1, 10);
  auto other = Other();
  writer_.after_header = [&] {
    other->StartTransaction();
    other->ExecScript("SELECT COUNT(*) FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
  };
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Error, kEmUso);
  EXPECT_THROW(Run(), EAbort);
  EXPECT_EQ(0u, FilesInDir());
  EXPECT_FALSE(frame::Data_Base().connection().InTransaction());
  other->Rollback();
  ExpectPaymentUnchanged();
}

TEST_F(RemittanceRunSharedTest, ReadersOnlyWaitAndTheRunCompletes) {
  // A reader that ends its reading within the busy timeout is waited for.
  AddItem(11, 1, 10);
  auto other = Other();
  frame::Data_Base().connection().SetBusyTimeout(5000);
  std::thread reader;
  writer_.after_header = [&] {
    other->StartTransaction();
    other->ExecScript("SELECT COUNT(*) FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
    reader = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      other->Rollback();
    });
  };
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Information, "Arquivo " + Path("PG090600.REM") + " gerado !");
  Run();
  reader.join();
  EXPECT_EQ("E", Situacao());
  EXPECT_EQ(std::vector<std::string>{"PG090600.REM"}, NamesInDir());
}

}  // namespace
}  // namespace kb::remittance
