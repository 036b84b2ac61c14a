// Safra's return reader: its fixture, rejections shown as rejected whatever their error list,
// the refusal of a remittance file, and the end rule on the form's kind.
#include <gtest/gtest.h>

#include "platform/textfile.h"
#include "returns/pagfor_safra_fixture.h"

namespace kb::returns::testing {
namespace {

using SafraReaderTest = PagForSafraReaderTest;

TEST_F(SafraReaderTest, ReadEveryLineOfTheFixture) {
  Read(&ProcessarRetornoSafra, Fixture("safra.ret"));
  // The "K" line with "11" (ID 4) is not looked up, nor the line with reference 0 (ID 7).
  auto line = [](Row r) {
    r.cgc = "62018473000173";
    r.fornecedor = "ATACADISTA RIO CLARO LTDA";
    r.tipo_documento = "0";
    r.forma_pagamento = "0";
    return r;
  };
  // A payment to an account with a document of kind "L": bank 341, agency 350, account 45678.
  auto l = [&line](Row r) {
    r.banco = "341";
    r.agencia = "0000350";
    r.conta_corrente = "45678";
    r.campo_total = "341/0000350/45678";
    r.valor_documento = "100";
    r.valor_pagamento = "100,5";
    return line(r);
  };
  const std::vector<Row> want = {
      l({.id = "1", .situacao = "OK", .numero_pagamento = "101",
         .data_vencimento = "14/08/2025", .data_pagamento = "15/08/2025", .ir1 = "00",
         .ir2 = "00", .ir3 = "00", .ir4 = "00", .ir5 = "00", .numero_titulo = "NF 2",
         .tipo = "D", .id_titulo_pagar_modalidade = "7101"}),
      // A rejection keeps "00" where its error list does not reach, and is still rejected. The
      // list (169-273) covers the amount paid and the account of kind "L", which a rejection
      // leaves blank.
      line({.id = "2", .situacao = "REJEITADO", .campo_total = "//", .numero_pagamento = "102",
            .valor_documento = "100", .valor_pagamento = "0", .data_vencimento = "14/08/2025",
            .ir1 = "12", .ir2 = "AB1", .ir3 = "CD2", .ir4 = "EF3", .ir5 = "00",
            .numero_titulo = "NF 3", .tipo = "D", .id_titulo_pagar_modalidade = "7102"}),
      line({.id = "3", .situacao = "REJEITADO", .campo_total = "//", .numero_pagamento = "103",
            .valor_documento = "100", .valor_pagamento = "0", .data_vencimento = "14/08/2025",
            .ir1 = "12", .ir2 = "AB1", .ir3 = "CD2", .ir4 = "EF3", .ir5 = "GH4",
            .numero_titulo = "NF 4", .tipo = "D", .id_titulo_pagar_modalidade = "7103"}),
      // A bar-code payment: no bank or account.
      line({.id = "5", .situacao = "OK", .campo_total = "/ATACADISTA RIO CLARO LTDA",
            .numero_pagamento = "106", .valor_documento = "75", .valor_pagamento = "75",
            .data_vencimento = "14/08/2025", .data_pagamento = "16/08/2025", .ir1 = "00",
            .ir2 = "00", .ir3 = "00", .ir4 = "00", .ir5 = "00", .numero_titulo = "NF 6",
            .tipo = "D", .id_titulo_pagar_modalidade = "7106"}),
      // A credit to an account never gets a status.
      line({.id = "6", .banco = "237", .agencia = "0000567", .conta_corrente = "11223",
            .campo_total = "237/0000567/11223", .numero_pagamento = "107",
            .valor_documento = "300", .valor_pagamento = "300", .data_vencimento = "14/08/2025",
            .ir1 = "00", .ir2 = "00", .ir3 = "00", .ir4 = "00", .ir5 = "00",
            .numero_titulo = "NF 7", .tipo = "D", .id_titulo_pagar_modalidade = "7107"}),
      line({.id = "8", .situacao = "OK", .banco = "1", .agencia = "0003064",
            .conta_corrente = "1234", .campo_total = "1/0003064/1234", .numero_pagamento = "201",
            .valor_documento = "5000", .valor_pagamento = "5000", .data_vencimento = "14/08/2025",
            .data_pagamento = "15/08/2025", .ir1 = "00", .ir2 = "00", .ir3 = "00", .ir4 = "00",
            .ir5 = "00", .numero_titulo = "NF 9", .tipo = "X",
            .id_titulo_pagar_modalidade = "0"}),
      // An occurrence outside the rejection list keeps "00" in every column.
      l({.id = "9", .situacao = "OK", .numero_pagamento = "108", .data_pagamento = "15/08/2025",
         .ir1 = "00", .ir2 = "00", .ir3 = "00", .ir4 = "00", .ir5 = "00",
         .numero_titulo = "NF 10", .tipo = "D", .id_titulo_pagar_modalidade = "7108"}),
  };
  EXPECT_EQ(want, Rows());
  EXPECT_EQ(0, form().tipo_arquivo_retorno);
  EXPECT_TRUE(form().b_processa->Enabled);
  EXPECT_EQ(1, form().Q_Retorno->RecNo());
}

// Every occurrence of the rejection list is a refusal, with no error, one, two or more codes in
// its list; an item without modality is shown as "X".
TEST_F(SafraReaderTest, EveryOccurrenceOfTheRejectionListIsRejected) {
  Script("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET ID_TITULO_PAGAR_MODALIDADE = NULL "
         "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 101");
  for (const char* occurrence : {"11", "12", "13", "14", "15", "16", "19", "20", "21"}) {
    SCOPED_TRACE(occurrence);
    Read(&ProcessarRetornoSafra,
         WriteFile({SafraHeader(), SafraLine("101", occurrence), SafraTrailer()}));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("REJEITADO", rows[0].situacao);
    EXPECT_EQ("", rows[0].data_pagamento);
    EXPECT_EQ(occurrence, rows[0].ir1);
    EXPECT_EQ("X", rows[0].tipo);
    EXPECT_EQ("0", rows[0].id_titulo_pagar_modalidade);
  }
}

TEST_F(SafraReaderTest, RemittanceFileIsRefusedWithAnEmptyResult) {
  Read(&ProcessarRetornoSafra, Fixture("safra.ret"));
  ASSERT_FALSE(Rows().empty());
  std::vector<std::string> lines = ReadAllLines(Fixture("safra.ret"));
  lines[0].replace(1, 1, "1");
  ui.ExpectMessage(ui::MsgDlgType::Warning,
                   "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!");
  EXPECT_THROW(Read(&ProcessarRetornoSafra, WriteFile(lines)), EAbort);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(form().b_processa->Enabled);
}

// The reader sets no file kind and counts no rejections: a form left at kind 1 keeps the button
// disabled even over a rejected row.
TEST_F(SafraReaderTest, EndRuleReadsTheKindTheFormHolds) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    form().tipo_arquivo_retorno = kind;
    Read(&ProcessarRetornoSafra,
         WriteFile({SafraHeader(), SafraLine("101", "12"), SafraTrailer()}));
    ASSERT_EQ(1u, Rows().size());
    EXPECT_EQ(kind, form().tipo_arquivo_retorno);
    EXPECT_EQ(kind == 0, form().b_processa->Enabled);
  }
}

// Every matched record gives a row, also a later one of an item that already has one.
TEST_F(SafraReaderTest, ARepeatedRecordOfAnItemGivesItsOwnRow) {
  Read(&ProcessarRetornoSafra,
       WriteFile({SafraHeader(), SafraLine("101", "12"), SafraLine("101", "00"), SafraTrailer()}));
  ExpectRejectionThenPayment();
}

}  // namespace
}  // namespace kb::returns::testing
