// Bradesco's Pag-For return reader: its fixture (a scheduling confirmation), the status by the
// file's kind and the codes, the refusal of a remittance file, and the last line never read.
#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "returns/pagfor_safra_fixture.h"

namespace kb::returns::testing {
namespace {

using PagForReaderTest = PagForSafraReaderTest;

TEST_F(PagForReaderTest, ReadEveryLineOfTheSchedulingFixture) {
  Read(&ProcessarRetornoBradesco, Fixture("pagfor.ret"));
  // Item 999 (ID 4) is unknown, item 105 (ID 5) was answered, the tracking code of ID 7 is
  // unknown; the trailer is not read.
  // Every line but two pays JOSÉ CARLOS MENDONÇA's account at Bradesco 02345-6, 12345-7.
  auto line = [](Row r) {
    r.cgc = "000390533447050";
    r.fornecedor = "JOSÉ CARLOS MENDONÇA";
    r.banco = "237";
    r.agencia = "02345";
    r.digito_agencia = "6";
    r.conta_corrente = "12345";
    r.digito_conta_corrente = "7";
    r.campo_total = "237/02345-6/12345-7";
    r.tipo_documento = "1";
    return r;
  };
  const std::vector<Row> want = {
      line({.id = "1", .situacao = "OK", .numero_pagamento = "101", .valor_documento = "100",
            .valor_pagamento = "100,5", .forma_pagamento = "1", .data_vencimento = "14/08/2025",
            .data_pagamento = "15/08/2025", .ir1 = "BD", .numero_titulo = "NF 101", .tipo = "D",
            .id_titulo_pagar_modalidade = "7101"}),
      // "HF" in a scheduling file is judged by the payment rule.
      line({.id = "2", .situacao = "OK", .numero_pagamento = "102", .valor_documento = "200",
            .valor_pagamento = "199,9", .forma_pagamento = "3", .data_vencimento = "16/08/2025",
            .data_pagamento = "16/08/2025", .ir1 = "HF", .ir2 = "BD", .numero_titulo = "NF 102",
            .tipo = "D", .id_titulo_pagar_modalidade = "7102"}),
      line({.id = "3", .situacao = "REJEITADO", .numero_pagamento = "103",
            .valor_documento = "100", .valor_pagamento = "100,5", .forma_pagamento = "5",
            .ir1 = "AG", .ir2 = "JB", .numero_titulo = "NF 103", .tipo = "D",
            .id_titulo_pagar_modalidade = "7103"}),
      // A title tracked by the bank: its modality by the tracking code, the item by the host's
      // Q_LocalizaPagamento.
      line({.id = "6", .situacao = "OK", .numero_pagamento = "104", .valor_documento = "75",
            .valor_pagamento = "75", .forma_pagamento = "30", .data_vencimento = "20/08/2025",
            .data_pagamento = "15/08/2025", .ir1 = "HA", .numero_titulo = "NF 106", .tipo = "X",
            .id_titulo_pagar_modalidade = "7104"}),
      // A tracked modality that no item carries.
      line({.id = "8", .situacao = "OK", .numero_pagamento = "0", .valor_documento = "100",
            .valor_pagamento = "100,5", .forma_pagamento = "30", .data_vencimento = "14/08/2025",
            .data_pagamento = "15/08/2025", .ir1 = "BD", .numero_titulo = "NF 108", .tipo = "X",
            .id_titulo_pagar_modalidade = "7900"}),
      line({.id = "9", .situacao = "OK", .numero_pagamento = "201", .valor_documento = "0",
            .valor_pagamento = "5000", .forma_pagamento = "1", .data_vencimento = "15/08/2025",
            .data_pagamento = "15/08/2025", .ir1 = "BD", .numero_titulo = "NF 109", .tipo = "T",
            .id_titulo_pagar_modalidade = "0"}),
      // No payment date: no status.
      line({.id = "10", .numero_pagamento = "106", .valor_documento = "100",
            .valor_pagamento = "100,5", .forma_pagamento = "1", .ir1 = "BD",
            .numero_titulo = "NF 110", .tipo = "D", .id_titulo_pagar_modalidade = "7106"}),
      // A reference without kind: the sixteen characters from 120.
      line({.id = "11", .situacao = "OK", .numero_pagamento = "0000000000000108",
            .valor_documento = "100", .valor_pagamento = "100,5", .forma_pagamento = "1",
            .data_vencimento = "14/08/2025", .data_pagamento = "15/08/2025", .ir1 = "BD",
            .numero_titulo = "NF 111", .tipo = "X", .id_titulo_pagar_modalidade = "7108"}),
  };
  EXPECT_EQ(want, Rows());
  EXPECT_EQ(1, form().tipo_arquivo_retorno);
  EXPECT_EQ("Confirmação de Agendamento", form().Label8->Caption);
  EXPECT_TRUE(form().b_processa->Enabled);  // a row was rejected
  EXPECT_EQ(1, form().Q_Retorno->RecNo());
}

// One payment line of item 101 with the given codes, in a file of the given kind.
TEST_F(PagForReaderTest, StatusFollowsTheFileKindAndTheCodes) {
  struct Case {
    const char* kind;
    std::vector<const char*> codes;
    const char* situacao;
    bool processa;
    const char* caption;
  };
  const Case cases[] = {
      {"1", {"BD"}, "OK", false, "Confirmação de Agendamento"},
      {"1", {"AG", "HA"}, "OK", false, "Confirmação de Agendamento"},
      {"1", {"HF"}, "OK", false, "Confirmação de Agendamento"},
      {"1", {"BW"}, "REJEITADO", true, "Confirmação de Agendamento"},
      {"0", {"BW"}, "OK", true, "Confirmação de Pagamentos"},
      {"2", {"AG", "HF"}, "OK", true, "Confirmação de Pagamentos"},
      {"0", {"BD"}, "REJEITADO", true, "Confirmação de Pagamentos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.codes[0]);
    Read(&ProcessarRetornoBradesco,
         WriteFile({PagForHeader(c.kind), PagForLine("D101", "01", c.codes), PagForTrailer()}));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(c.situacao, rows[0].situacao);
    EXPECT_EQ(std::string(c.situacao) == "OK" ? "15/08/2025" : "", rows[0].data_pagamento);
    EXPECT_EQ(c.processa, form().b_processa->Enabled);
    EXPECT_EQ(c.caption, form().Label8->Caption);
    EXPECT_EQ(std::stoi(c.kind), form().tipo_arquivo_retorno);
  }
}

TEST_F(PagForReaderTest, LastLineIsNeverReadAsAPaymentLine) {
  Read(&ProcessarRetornoBradesco,
       WriteFile({PagForHeader("0"), PagForLine("D101", "01", {"BW"}),
                  PagForLine("D102", "01", {"BW"})}));
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("101", rows[0].numero_pagamento);
}

TEST_F(PagForReaderTest, RemittanceFileIsRefusedWithAnEmptyResult) {
  Read(&ProcessarRetornoBradesco, Fixture("pagfor.ret"));
  ASSERT_FALSE(Rows().empty());
  std::vector<std::string> lines = ReadAllLines(Fixture("pagfor.ret"));
  lines[0].replace(105, 1, "0");
  ui.ExpectMessage(ui::MsgDlgType::Warning,
                   "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!");
  EXPECT_THROW(Read(&ProcessarRetornoBradesco, WriteFile(lines)), EAbort);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(form().b_processa->Enabled);
}

TEST_F(PagForReaderTest, LooksUpItemsTransfersAndModalitiesWithItsOwnStatements) {
  frame::Data_Base().EnableTrace(true);
  Read(&ProcessarRetornoBradesco,
       WriteFile({PagForHeader("0"), PagForLine("D101", "01", {"BW"}),
                  PagForLine("T201", "01", {"BW"}), PagForLine("0237202403150001", "30", {"BW"}),
                  PagForTrailer()}));
  ASSERT_EQ(3u, Rows().size());
  std::vector<std::string> lookups;
  for (const db::TraceEntry& e : frame::Data_Base().Trace())
    if (e.sql.find("/*PRG# 7327*/") != std::string::npos) lookups.push_back(e.sql);
  // Each lookup gives its item's payment, which the file must answer for; the tracked title's
  // item, named by the host's Q_LocalizaPagamento, is asked for its payment alone.
  ASSERT_EQ(4u, lookups.size());
  EXPECT_NE(std::string::npos,
            lookups[0].find("Select /*PRG# 7327*/ rownum, id_titulo_pagar_modalidade, "
                            "sequencial_pagamento from kemto_fin.item_pagamento_eletronico"));
  EXPECT_NE(std::string::npos, lookups[0].find("(retorno <> 'O' or retorno is null)"));
  EXPECT_NE(std::string::npos,
            lookups[1].find("Select /*PRG# 7327*/ rownum, sequencial_pagamento from "
                            "kemto_fin.item_pagamento_transferencia"));
  EXPECT_NE(std::string::npos, lookups[1].find("(retorno <> 'O' or retorno is null)"));
  EXPECT_NE(std::string::npos, lookups[2].find("kemto_fin.titulo_pagar_modalidade"));
  EXPECT_NE(std::string::npos, lookups[2].find("where codigo_rastreamento = :codigo_rastreamento"));
  EXPECT_NE(std::string::npos,
            lookups[3].find("Select /*PRG# 7327*/ rownum, sequencial_pagamento from "
                            "kemto_fin.item_pagamento_eletronico"));
  EXPECT_NE(std::string::npos, lookups[3].find("where sequencial_item_pagamento = :sequencial"));
}

// The file answers for sent payments of Bradesco's accounts alone (its header names no
// account): an item or transfer of a payment not sent gives no row, and a tracked title keeps
// its row but names no item of such a payment.
TEST_F(PagForReaderTest, AnswersOnlyForItemsOfSentPaymentsOfBradesco) {
  Script("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (2, '2025-08-15 00:00:00', 1, 'A');"
         "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = 2 "
         "WHERE SEQUENCIAL_ITEM_PAGAMENTO IN (101, 104);"
         "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET SEQUENCIAL_PAGAMENTO = 2");
  Read(&ProcessarRetornoBradesco, Fixture("pagfor.ret"));
  std::vector<std::string> numbers;
  for (const Row& r : Rows()) numbers.push_back(r.id + ":" + r.numero_pagamento);
  const std::vector<std::string> want = {"2:102", "3:103", "6:0", "8:0", "10:106",
                                         "11:0000000000000108"};
  EXPECT_EQ(want, numbers);
  PaymentAccount(341, "02345", "12345");  // payment 1 sent from another bank's account
  Read(&ProcessarRetornoBradesco, Fixture("pagfor.ret"));
  numbers.clear();
  for (const Row& r : Rows()) numbers.push_back(r.id + ":" + r.numero_pagamento);
  EXPECT_EQ((std::vector<std::string>{"6:0", "8:0"}), numbers);
}

// Every matched record gives a row, also a later one of an item that already has one.
TEST_F(PagForReaderTest, ARepeatedRecordOfAnItemGivesItsOwnRow) {
  Read(&ProcessarRetornoBradesco,
       WriteFile({PagForHeader("0"), PagForLine("D101", "01", {"BD"}), PagForLine("D101", "01", {"BW"}),
                  PagForTrailer()}));
  ExpectRejectionThenPayment();
}

}  // namespace
}  // namespace kb::returns::testing
