// The remittance run fixture.
#include "support/remittance_run.h"

#include <unistd.h>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "support/test_ui.h"

namespace kbtest {

void RemittanceRunTest::SetUp() {
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = std::filesystem::temp_directory_path() /
         ("kb_remessa_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::create_directories(dir_);
  for (int conta : contas_)
    db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta",
             {{"dir", dir_.string()}, {"conta", conta}});
}

void RemittanceRunTest::TearDown() {
  std::filesystem::remove_all(dir_);
  kb::Clock::Reset();
}

void RemittanceRunTest::Run(Routine routine, double pagamento,
                            const std::function<void(kb::host::TF_Enviar_Pagamento_Banco&)>& prepare) {
  kb::host::TF_Enviar_Pagamento_Banco form(&kb::frame::Data_Base());
  form.LoadPayment(pagamento);
  if (prepare) prepare(form);
  kb::remittance::PaymentForm* ref = &form;
  routine(ref, &senha_);
}

std::string RemittanceRunTest::Path(const std::string& name) const { return (dir_ / name).string(); }

std::string RemittanceRunTest::Situacao(int pagamento) {
  return db_.QueryValue("SELECT SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO "
                        "WHERE SEQUENCIAL_PAGAMENTO = :p", {{"p", pagamento}})
      .AsString();
}

double RemittanceRunTest::Total(int pagamento) {
  return db_.QueryValue("SELECT COALESCE(SUM(VALOR_BRUTO), 0) FROM "
                        "KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :p",
                        {{"p", pagamento}}).AsFloat() +
         db_.QueryValue("SELECT COALESCE(SUM(VALOR), 0) FROM "
                        "KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE SEQUENCIAL_PAGAMENTO = :p",
                        {{"p", pagamento}}).AsFloat();
}

std::vector<std::string> RemittanceRunTest::Log() {
  std::vector<std::string> rows;
  for (const auto& row : db_.QueryRows("SELECT OBSERVACAO FROM KEMTO_FIN.LOG_REMESSA_PAGFOR"))
    rows.push_back(row[0].AsString());
  return rows;
}

void RemittanceRunTest::ExpectCancelledByLog(Routine routine, int pagamento, bool message_box) {
  kb::testing::TestUi ui;
  ui.ExpectPreview();
  if (message_box)
    ui.ExpectMessageBox("Atenção: Envio do arquivo cancelado! Devido as inconsistência o arquivo não foi gerado");
  else
    ui.ExpectMessage(kb::ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
  const auto files = [this] { return std::distance(std::filesystem::directory_iterator(dir_), {}); };
  const auto before = files();
  EXPECT_THROW(Run(routine, pagamento), kb::EAbort);
  EXPECT_EQ(before, files());
  EXPECT_EQ("A", Situacao(pagamento));
}

}  // namespace kbtest
