// The run of the four generators without batches where their members differ: the message that
// tells the user the log cancelled the run, and what a payment without items does.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/errors.h"
#include "remittance/remittance.h"
#include "sequential_fixture.h"
#include "support/golden.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

struct Member {
  const char* name;
  Generator generator;
  double pagamento;
  double titulo;  // the payment's first title
};
const Member kMembers[] = {
    {"Bradesco", GeraPagamentoEletronicoBradesco, 141, 14101},
    {"Bradesco V2", GeraPagamentoEletronicoBradescoV2, 142, 14101},
    {"Safra", GeraPagamentoEletronicoSafra, 143, 14301},
    {"Citibank", GeraPagamentoEletronicoCitiBank, 144, 14401},
};

class SequentialRunsTest : public SequentialRunTest {};

TEST_F(SequentialRunsTest, LogReportThenTheMembersCancelMessage) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    db_.Exec("UPDATE KEMTO_FIN.TITULO_PAGAR SET DATA_BAIXA = DATE '2024-03-01' "
             "WHERE SEQUENCIAL_TITULO_PAGAR = :t",
             {{"t", m.titulo}});
    {
      testing::TestUi ui;
      ui.ExpectPreview();
      if (m.generator == GeraPagamentoEletronicoBradesco)
        ui.ExpectMessageBox(
            "Atenção: Envio do arquivo cancelado! Devido as inconsistência o arquivo não foi gerado");
      else
        ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
      EXPECT_THROW(Run(m.generator, m.pagamento), EAbort);
    }
    EXPECT_EQ(std::vector<std::string>{"Título já está liquidado!"}, Log());
    EXPECT_FALSE(FileExists(Path()));
    ExpectPaymentUnchanged(m.pagamento);
    db_.Exec("UPDATE KEMTO_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL");
  }
}

TEST_F(SequentialRunsTest, PaymentWithoutItems) {
  // No directory: Pag-For and Safra end before the file is named, so nothing is said; Citibank
  // names it first and asks for the directory.
  db_.Exec("DELETE FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO");
  db_.Exec("DELETE FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA");
  db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = NULL");
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    testing::TestUi ui;
    if (m.generator == GeraPagamentoEletronicoCitiBank) {
      ui.ExpectMessage(ui::MsgDlgType::Error,
                       "É necessário parametrizar o diretório do arquivo de remessa!");
      EXPECT_THROW(Run(m.generator, m.pagamento), EAbort);
    } else {
      Run(m.generator, m.pagamento);
    }
    ExpectPaymentUnchanged(m.pagamento);
  }
  // With its directory and a file of its name there, Citibank asks for another name and stops
  // without writing.
  db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir",
           {{"dir", dir_.string()}});
  { std::ofstream(Path()) << "outro"; }
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Warning, "O arquivo " + Path() +
                                                " já existe no diretório! Por favor, digite outro nome!");
  ui.ExpectOpenFile(std::nullopt);
  EXPECT_THROW(Run(GeraPagamentoEletronicoCitiBank, 144), EAbort);
  EXPECT_EQ("outro", testing::ReadBytes(Path()));
}

}  // namespace
}  // namespace kb::remittance
