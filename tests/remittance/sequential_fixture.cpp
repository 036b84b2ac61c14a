// The shared helpers of the tests of the layouts without batches.
#include "sequential_fixture.h"

#include <unistd.h>

#include "frame/data_module.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "support/sequential_items.h"

namespace kb::remittance {

// Positions a to b count from 1 and include both ends, so the copy starts at a and is b - a + 1
// characters long: positions 315 to 320 give six characters.
std::string At(const std::string& line, int a, int b) { return Utf8Copy(line, a, b - a + 1); }

// The field is read as a whole number of cents and divided by 100, so "0000000123456" gives
// 1234.56.
double Cents(const std::string& line, int a, int b) { return StrToInt(At(line, a, b)) / 100.0; }

std::vector<std::string> Write(const SequentialLayout& layout, std::vector<record::MemoryRow> itens,
                               FileTotals* totals) {
  // The items are moved into the source, together with the shared payment and account-parameter
  // rows, so the caller's vector is used up.
  MemoryItemSource source(kbtest::PagamentoSequencial(), kbtest::ParametroSequencial(),
                          std::move(itens));
  record::LineList sink;
  // The layout always writes into this local, so it has a target even when the caller passes no
  // `totals`; the result is copied out only when one is asked for.
  FileTotals written;
  layout.Write(source, sink, written);
  if (totals) *totals = written;
  return sink.lines;
}

void SequentialRunTest::SetUp() {
  // The fixed time of 14/03/2024 gives the PG1403 prefix of the file name that Path() expects.
  Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  // The process id and the test name make the directory unique to each test, so tests running side
  // by side never see each other's files.
  dir_ = std::filesystem::temp_directory_path() /
         ("kb_sequencial_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir_);
  // Accounts 141, 143 and 144 write their remittance into this directory. Any other account keeps
  // its stored directory unless a subclass changes it.
  db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
           "WHERE SEQUENCIAL_CONTA_CORRENTE IN (141, 143, 144)",
           {{"dir", dir_.string()}});
}

void SequentialRunTest::TearDown() {
  // Removing the directory and resetting the clock keeps the files and the fixed time from leaking
  // into later tests.
  std::filesystem::remove_all(dir_);
  Clock::Reset();
}

void SequentialRunTest::Run(Generator generator, double pagamento,
                            const std::function<void(host::TF_Enviar_Pagamento_Banco&)>& prepare) {
  host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
  host::TF_Enviar_Pagamento_Banco_Senha senha;
  // The payment is loaded before `prepare` runs, so `prepare` can override whatever the load
  // filled in.
  form.LoadPayment(pagamento);
  if (prepare) prepare(form);
  // The generator takes the form as a reference to a pointer, so it needs a named pointer
  // variable; `&form` alone would not bind to it.
  PaymentForm* ref = &form;
  generator(ref, &senha);
}

std::string SequentialRunTest::Path() const { return (dir_ / "PG140300.REM").string(); }

std::string SequentialRunTest::Pagamento(double pagamento, const char* column) {
  // The column name is pasted into the SQL text, so callers pass only literal column names.
  return db_.QueryValue(std::string("SELECT ") + column +
                            " FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :p",
                        {{"p", pagamento}})
      .AsString();
}

int64_t SequentialRunTest::Contador(double conta) {
  return db_.QueryValue("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                        "WHERE SEQUENCIAL_CONTA_CORRENTE = :c",
                        {{"c", conta}})
      .AsInteger();
}

void SequentialRunTest::ExpectPaymentUnchanged(double pagamento) {
  EXPECT_EQ("A", Pagamento(pagamento, "SITUACAO"));
  EXPECT_EQ("", Pagamento(pagamento, "NOME_ARQUIVO"));
  // The account is read from the payment's own row and turned into a number, so this checks the
  // counter of the account the payment belongs to.
  EXPECT_EQ(0, Contador(StrToInt(Pagamento(pagamento, "SEQUENCIAL_CONTA_CORRENTE"))));
}

std::vector<std::string> SequentialRunTest::Log() {
  std::vector<std::string> rows;
  // The query has no ORDER BY, so the rows come back in whatever order the database returns them.
  for (const auto& row : db_.QueryRows("SELECT OBSERVACAO FROM KEMTO_FIN.LOG_REMESSA_PAGFOR"))
    rows.push_back(row[0].AsString());
  return rows;
}

}  // namespace kb::remittance
