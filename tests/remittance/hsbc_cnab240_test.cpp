// The HSBC CNAB 240 records, amounts, item checks and run: the demo payment 39 and its credit
// batch alone are written byte for byte as the golden files derived from the record tables; the
// amounts and the account fields are read back at their positions from items held in memory.
#include "remittance/hsbc_cnab240.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/data_module.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/remittance.h"
#include "support/db_fixture.h"
#include "support/golden.h"
#include "support/payment_items.h"
#include "support/remittance_run.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::MemoryRow;

// Each record table listed by HsbcCnab240Records is checked against a 240-character line.
// CheckRecordTable returns an empty string when the table passes, and SCOPED_TRACE names the table
// that fails.
TEST(HsbcRecords, EveryRecordTableCoversTheWholeLine) {
  for (const auto& [name, record] : HsbcCnab240Records()) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", record::CheckRecordTable(*record, 240));
  }
}

// ---------------------------------------------------------------------------------------------
// Records of items held in memory.

class HsbcRecordsTest : public ::testing::Test {
 protected:
  // The clock is fixed to one instant so that every date or time the writer reads is the same on
  // every run. TearDown resets it so later tests see the real clock again.
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30})); }
  void TearDown() override { Clock::Reset(); }

  // Starts from the shared Parametro row and adds the company identification, the HSBC account
  // with its digit and the bank name, which the HSBC records read from the parameters.
  static MemoryRow Parametros() {
    MemoryRow p = Parametro();
    p.Set("identificacao_empresa", "4455").Set("numero_conta_HSBC", "1234567")
        .Set("digito_conta_HSBC", "8").Set("banco", "HSBC BANK BRASIL S.A.");
    return p;
  }
  // Builds a common item and adds the supplier's HSBC account, its digit, agency 0572 and bank
  // 399. This gives every item an account, so a test changes only the field it checks.
  static MemoryRow Hsbc(int key, const char* finalidade, const char* modalidade,
                        double valor_bruto) {
    MemoryRow item = Item(key, finalidade, modalidade, valor_bruto);
    item.Set("conta_corrente_HSBC", "0456789").Set("digito_conta_corrente_HSBC", "3")
        .Set("codigo_agencia_fornecedor", "0572").Set("codigo_banco_fornecedor", "399");
    return item;
  }

  // An empty lotes argument, whether left out or passed explicitly, makes the batches come from
  // LotesDe. Lines({}, {}) therefore writes a payment with no batch at all. The payment is
  // numbered 39, the records go to an in-memory LineList, and the writer leaves its counts and
  // sums in totals_.
  std::vector<std::string> Lines(std::vector<MemoryRow> itens, std::vector<MemoryRow> lotes = {}) {
    if (lotes.empty()) lotes = LotesDe(itens);
    MemoryRow pagamento = Pagamento();
    pagamento.Set("numero_pagamento", 39);
    cnab240::MemoryBatchSource source(std::move(pagamento), parametros_, std::move(lotes),
                                      std::move(itens));
    record::LineList sink;
    cnab240::Writer writer(HsbcCnab240Bank(), source, sink, totals_);
    writer.Run();
    return sink.lines;
  }

  // This is a member so that a test can change a parameter, as CompanyReferenceAndCity does with
  // cidade, before it calls Lines.
  MemoryRow parametros_ = Parametros();
  // The writer records the file's counts and sums here. Tests read it after Lines returns.
  FileTotals totals_;
};

// The bank pays VALOR_BRUTO: segment A and segment J carry it and the batch trailers sum it;
// segment D breaks A's amount down, segment J carries the nominal value beside the discounts or,
// when there are none, the additions.
TEST_F(HsbcRecordsTest, AmountsOfEveryRecordAndTheBatchSums) {
  // a_122_134 is segment A's amount as the file writes it: 13 digits in cents, so 1234.5 becomes
  // "0000000123450".
  struct Case {
    const char* name;
    double valor_bruto;
    int dias_atraso;
    double multa, valor_mora, abatimento;
    double acrescimos, descontos;
    const char* a_122_134;
  };
  // acrescimos is the fine plus the interest (2.00 + 1.50 = 3.50; 10.00 + 0.50 = 10.50) and
  // descontos is the rebate. Both are expected values only; the items carry MULTA, VALOR_MORA and
  // ABATIMENTO.
  const Case kCases[] = {
      {"1234,5", 1234.5, 0, 0, 0, 0, 0, 0, "0000000123450"},
      {"late: fine and interest", 103.50, 3, 2.00, 1.50, 0, 3.50, 0, "0000000010350"},
      {"rebate", 480.00, 0, 0, 0, 20.00, 0, 20.00, "0000000048000"},
      {"late and a rebate", 490.50, 2, 10.00, 0.50, 20.00, 10.50, 20.00, "0000000049050"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<MemoryRow> itens;
    // One item per modality with keys 100, 101 and 102, taken from the vector's size before each
    // push.
    for (const char* m : {"01", "31", "34"}) {
      MemoryRow item = Hsbc(100 + static_cast<int>(itens.size()), "20", m, c.valor_bruto);
      // MORA_DIARIA is 0.25 only in the cases that carry interest, and zero otherwise.
      item.Set("DIAS_ATRASO", c.dias_atraso).Set("MULTA", c.multa)
          .Set("MORA_DIARIA", c.valor_mora > 0 ? 0.25 : 0).Set("VALOR_MORA", c.valor_mora)
          .Set("ABATIMENTO", c.abatimento);
      itens.push_back(item);
    }
    const auto lines = Lines(itens);
    // Batches by modality: 01 (A B), 31 (J), 34 (A B D).
    ASSERT_EQ(1u + 4 + 3 + 5 + 1, lines.size());
    const std::string& a = lines[2];
    const std::string& j = lines[6];
    const std::string& a34 = lines[9];
    const std::string& d = lines[11];
    // Position 14 holds the segment letter. ASSERT stops the case when the layout has shifted,
    // rather than reading amounts from the wrong record.
    ASSERT_EQ("A", At(a, 14, 14));
    EXPECT_EQ(c.a_122_134, At(a, 122, 134));
    EXPECT_EQ(c.a_122_134, At(a34, 122, 134));
    ASSERT_EQ("D", At(d, 14, 14));
    // Segment D splits A's amount into the gross less the additions (064-078) and the additions
    // (094-108). In the late case that is 100.00 and 3.50, which add back up to A's 103.50.
    EXPECT_NEAR(c.valor_bruto - c.acrescimos, Cents(d, 64, 78), 1e-9);
    EXPECT_NEAR(c.acrescimos, Cents(d, 94, 108), 1e-9);
    EXPECT_NEAR(Cents(a34, 122, 134), Cents(d, 64, 78) + Cents(d, 94, 108), 1e-9);
    ASSERT_EQ("J", At(j, 14, 14));
    // J's nominal value is the gross less the additions plus the discounts. For the rebate that is
    // 480.00 + 20.00 = 500.00. Additions appear at 132-144 only without discounts: "late and a
    // rebate" writes zero there despite its 10.50.
    EXPECT_NEAR(c.valor_bruto - c.acrescimos + c.descontos, Cents(j, 102, 114), 1e-9);
    EXPECT_NEAR(c.descontos, Cents(j, 117, 129), 1e-9);
    EXPECT_NEAR(c.descontos > 0 ? 0 : c.acrescimos, Cents(j, 132, 144), 1e-9);
    // Segment J carries the gross amount, the one the bank pays, at 155-167, in the same digits as
    // segment A.
    EXPECT_EQ(c.a_122_134, At(j, 155, 167));
    // Every batch trailer has type 5 at position 8 and its 15-digit sum at 027-041. Each batch
    // holds a single item, so the sum is "00" followed by A's 13 digits.
    for (size_t t : {4u, 7u, 12u}) {
      ASSERT_EQ("5", At(lines[t], 8, 8)) << t;
      EXPECT_EQ(std::string("00") + c.a_122_134, At(lines[t], 27, 41)) << t;
    }
    // The file's total is the three items' gross. Records minus control records leaves the six
    // detail records A, B, J, A, B, D.
    EXPECT_DOUBLE_EQ(3 * c.valor_bruto, totals_.valor_total_gerado.ToDouble());
    EXPECT_EQ(6.0, totals_.qtde_registros_arquivo - totals_.qtde_registros_controle);
    EXPECT_EQ(6.0, totals_.qtde_registros_detalhe);
  }
}

TEST_F(HsbcRecordsTest, SegmentAAccountByModality) {
  struct Case {
    const char* modalidade;
    const char* digito;
    // Between the agency and the account, and after the digit, the expected string has a blank at
    // 029 and at 043.
    const char* agencia;  // 024-028
    const char* conta;    // 030-041
    const char* dv;       // 042
  };
  // 01 and 03 write the agency, the account right-justified to 12 and the digit's first character.
  // 02 zeros the account with digit 0, 05 zeros the agency, 07 writes a run of ones, and 34 writes
  // zeros throughout.
  const Case kCases[] = {
      {"01", "3", "00572", "000000456789", "3"},
      {"03", "37", "00572", "000000456789", "3"},  // the digit's first character
      {"01", " ", "00572", "000000456789", " "},   // a blank digit: a blank
      {"02", "3", "00572", "000000000000", "0"},
      {"05", "3", "00000", "000000456789", "3"},
      {"07", "3", "00000", "111111111111", "1"},
      {"34", "3", "00000", "000000000000", "0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.modalidade) + " digit '" + c.digito + "'");
    MemoryRow item = Hsbc(7, "20", c.modalidade, 10);
    item.Set("digito_conta_corrente_HSBC", c.digito);
    // Index 2 is segment A, the first record after the file header and the batch header.
    const std::string a = Lines({item})[2];
    EXPECT_EQ(std::string(c.agencia) + " " + c.conta + c.dv + " ", At(a, 24, 43));
  }
}

TEST_F(HsbcRecordsTest, PaymentsWithoutBatchesAndBatchesWithoutItems) {
  // No batch: the file header and the file trailer, which counts both.
  auto lines = Lines({}, {});
  ASSERT_EQ(2u, lines.size());
  // Positions 001-007 of the file header and the file trailer hold their CNAB 240 bank, batch and
  // record-type codes. At 018-029 the trailer counts 0 batches and 2 records.
  EXPECT_EQ("3990000", At(lines[0], 1, 7));
  EXPECT_EQ("3999999", At(lines[1], 1, 7));
  EXPECT_EQ("000000000002", At(lines[1], 18, 29));
  // A batch whose reload finds no item still has its header: its trailer counts 2, sums zero.
  // A boleto batch has "01" at 010-011 whatever its purpose, and zeros at 043-057.
  lines = Lines({Hsbc(1, "20", "01", 10)},
                {MemoryRow{{"numero_lote", 1}, {"finalidade_doc", "22"},
                           {"modalidade_pagamento", "30"}, {"qtde_lotes", 1}}});
  // The batch names modality 30, while its item has modality 01, so reloading the batch finds
  // nothing. Only the file header, the batch header, the batch trailer and the file trailer are
  // written.
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("01", At(lines[1], 10, 11));
  EXPECT_EQ("30", At(lines[1], 12, 13));
  // The empty batch's trailer counts its header and itself (000002), with zero sums around the
  // blanks. Everything after position 57 is blank, 183 characters up to 240.
  EXPECT_EQ("000002   000000000000000 000000000000000", At(lines[2], 18, 57));
  EXPECT_EQ(std::string(183, ' '), At(lines[2], 58, 240));
  // The file trailer counts 1 batch and 4 records.
  EXPECT_EQ("000001000004", At(lines[3], 18, 29));
}

TEST_F(HsbcRecordsTest, CompanyReferenceAndCity) {
  MemoryRow a = Hsbc(7, "20", "01", 10);
  MemoryRow j = Hsbc(8, "20", "31", 10);
  // J cuts the reference to 20; A writes it whole.
  a.Set("sequencial_item_pagamento", "ab-123456789012");
  j.Set("sequencial_item_pagamento", "ref-1234567890123456789");
  // A city of 25 characters is cut to its first 20.
  parametros_.Set("cidade", "São José do Rio Preto Sul");
  const auto lines = Lines({a, j});
  EXPECT_EQ("ab-123456789012 ", At(lines[2], 74, 89));
  EXPECT_EQ("REF-1234567890123456", At(lines[6], 183, 202));
  EXPECT_EQ("SAO JOSE DO RIO PRET", At(lines[1], 193, 212));
}

// ---------------------------------------------------------------------------------------------
// Item checks.

TEST(HsbcItemChecks, EachCheckFailingAloneLogsItsMessage) {
  // The exact texts HsbcItemFaults returns. The tests compare them whole, so any change to a
  // message breaks them.
  const char* kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
  const char* kFinalidade = "\"Tipo de Serviço\" inválido ou não preenchido!";
  const char* kBanco = "Código banco fornecedor incorreto!";
  const char* kConta =
      "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
  const char* kAgencia = "Verifique a Agencia e dígito da Agência!";
  const char* kCarteira =
      "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!";
  const char* kNossoNumero =
      "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!";
  struct Case {
    const char* name;
    const char* tipo;
    const char* modalidade;
    const char* finalidade;
    const char* banco;
    const char* agencia;
    const char* conta;
    const char* digito;
    const char* carteira;
    const char* nosso_numero;
    std::vector<std::string> want;
  };
  // Each case breaks one field of a valid item and expects exactly one message. Account checks
  // apply to bank 399, or to modality 03 at any bank. Modality 02 checks only the agency. The
  // wallet is required for HSBC boletos, our number for 03 to HSBC except purpose 50, and modality
  // 99 passes.
  const Case kCases[] = {
      {"valid credit", "D", "01", "20", "341", "0350", "12345", "6", "", "", {}},
      {"valid transfer to HSBC", "T", "01", "20", "399", "0572", "45678", "9", "", "", {}},
      {"no modality", "D", " ", "20", "", "", "", "", "", "", {kModalidade}},
      {"title without purpose", "D", "01", " ", "341", "0350", "12345", "6", "", "",
       {kFinalidade}},
      {"transfer without purpose", "T", "01", "", "341", "0350", "12345", "6", "", "",
       {kFinalidade}},
      {"credit without bank", "D", "01", "20", " ", "0350", "12345", "6", "", "", {kBanco}},
      {"tax without bank", "D", "34", "22", "", "", "", "", "", "", {kBanco}},
      {"HSBC account without agency", "D", "01", "20", "399", "", "12345", "6", "", "",
       {kConta}},
      {"HSBC account blank", "D", "01", "20", "399", "0572", "  ", "6", "", "", {kConta}},
      {"HSBC account without digit", "T", "01", "20", "399", "0572", "12345", "", "", "",
       {kConta}},
      {"other bank's account is not checked", "D", "01", "20", "341", "", "", "", "", "", {}},
      {"02 without agency", "D", "02", "20", "341", " ", "", "", "", "", {kAgencia}},
      {"03 without account", "D", "03", "50", "341", "0350", "", "6", "", "", {kConta}},
      {"HSBC boleto without wallet", "D", "30", "20", "399", "0572", "12345", "6", " ", "",
       {kCarteira}},
      {"other bank's boleto without wallet", "D", "31", "20", "341", "", "", "", "", "", {}},
      {"03 to HSBC without our number", "D", "03", "20", "399", "0572", "12345", "6", "", " ",
       {kNossoNumero}},
      {"03 to HSBC for purpose 50", "D", "03", "50", "399", "0572", "12345", "6", "", "", {}},
      {"tax paid at HSBC", "D", "34", "22", "399", "", "", "", "", "", {}},
      {"any other modality is written", "D", "99", "20", "", "", "", "", "", "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Item, not Hsbc, builds the row, so the checks read the generic account columns. The bar code
    // digit and the due factor are set so that the bar code checks never fire here.
    MemoryRow item = Item(101, c.finalidade, c.modalidade, 10);
    item.Set("tipo", c.tipo).Set("codigo_banco_fornecedor", c.banco)
        .Set("codigo_agencia_fornecedor", c.agencia).Set("conta_corrente", c.conta)
        .Set("digito_conta_corrente", c.digito).Set("carteira", c.carteira)
        .Set("nosso_numero", c.nosso_numero).Set("DIGITO_CODIGO_BARRA", "1")
        .Set("fator_vencimento", "9654");
    // The vector comparison makes the order and the count of messages matter, not only their
    // presence.
    EXPECT_EQ(c.want, HsbcItemFaults(item));
  }
}

TEST(HsbcItemChecks, BoletoWithoutItsBarCodeIsRefused) {
  // Segment J writes the bar code from its parts: a boleto without its check digit or its due
  // factor is refused with the messages of the other writers, whatever its bank.
  const std::string kCodigoBarras =
      "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!";
  const std::string kFator =
      "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!";
  struct Case {
    const char* modalidade;
    const char* banco;
    const char* digito;
    const char* fator;
    std::vector<std::string> want;
  };
  // Modalities 30 and 31 need both the check digit and the due factor at any bank, and a blank
  // digit counts as missing. When both are missing, the bar code message comes before the
  // factor's.
  const Case kCases[] = {
      {"31", "341", "1", "9654", {}},
      {"31", "341", "", "", {kCodigoBarras, kFator}},
      {"31", "341", " ", "9654", {kCodigoBarras}},
      {"31", "341", "1", "", {kFator}},
      {"30", "399", "", "", {kCodigoBarras, kFator}},
      {"01", "341", "", "", {}},  // a credit has no bar code
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.modalidade) + " digit '" + c.digito + "' factor '" + c.fator + "'");
    MemoryRow item = Item(101, "20", c.modalidade, 10);
    // Every other field is valid, including wallet CNR, so only the bar code checks can fire.
    item.Set("codigo_banco_fornecedor", c.banco).Set("codigo_agencia_fornecedor", "0572")
        .Set("conta_corrente", "12345").Set("digito_conta_corrente", "6").Set("carteira", "CNR")
        .Set("DIGITO_CODIGO_BARRA", c.digito).Set("fator_vencimento", c.fator);
    EXPECT_EQ(c.want, HsbcItemFaults(item));
  }
}

// ---------------------------------------------------------------------------------------------
// The whole run on the demo database: payment 39 has a credit batch, a batch of modality 07, a
// boleto and a tax of modality 34.

class HsbcRunTest : public RemittanceRunTest {
 protected:
  // The fixture is built for demo payment 39. Run drives GeraPagamentoEletronicoHSBC, and prepare
  // lets a test alter the host form before the run starts.
  HsbcRunTest() : RemittanceRunTest({39}) {}

  void Run(const std::function<void(host::TF_Enviar_Pagamento_Banco&)>& prepare = {}) {
    RemittanceRunTest::Run(GeraPagamentoEletronicoHSBC, 39, prepare);
  }
  // Reads one column of payment 39 as a string. The column name is spliced into the SQL, so only
  // fixed names are passed.
  std::string Pagamento(const char* column) {
    return db_.QueryValue(std::string("SELECT ") + column +
                          " FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 39")
        .AsString();
  }
  // An unsent payment keeps situation "A" and has no file name.
  void ExpectPaymentUnchanged() {
    EXPECT_EQ("A", Pagamento("SITUACAO"));
    EXPECT_EQ("", Pagamento("NOME_ARQUIVO"));
  }
};

TEST_F(HsbcRunTest, DemoPaymentIsWrittenAsTheGoldenFileAndRecordedAsSent) {
  testing::TestUi ui;
  // The success path shows the information message naming the written path. The file then matches
  // the golden bytes, and the payment is marked "E" with the file's name.
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run();
  EXPECT_TRUE(testing::MatchesGolden("hsbc_cnab240.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento("SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento("NOME_ARQUIVO"));
}

TEST_F(HsbcRunTest, TwoCreditsMakeTheEightLineFile) {
  // Deleting every item after 3902 leaves the two credits. Their file has eight lines: file
  // header, batch header, A B A B, batch trailer and file trailer.
  db_.Exec("DELETE FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 39 "
           "AND SEQUENCIAL_ITEM_PAGAMENTO > 3902");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run();
  EXPECT_TRUE(testing::MatchesGolden("hsbc_credito.rem", testing::ReadBytes(Path())));
}

TEST_F(HsbcRunTest, RefusedItemsCancelTheRun) {
  struct Case {
    const char* name;
    const char* sql;
    const char* undo;
    const char* message;
  };
  const Case kCases[] = {
      {"title without purpose",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET FINALIDADE_DOC = NULL "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3902",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET FINALIDADE_DOC = '20' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3902",
       "\"Tipo de Serviço\" inválido ou não preenchido!"},
      {"HSBC account without its number",
       "UPDATE KEMTO_MAT.FORNECEDOR SET CONTA_CORRENTE = NULL WHERE CODIGO_FORNECEDOR = 3901",
       "UPDATE KEMTO_MAT.FORNECEDOR SET CONTA_CORRENTE = '0456789' WHERE CODIGO_FORNECEDOR = 3901",
       "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"},
      {"boleto whose bar code lacks its check digit",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET CODIGO_BARRA_BOLETO = "
       "'3419 965400000500001091234567812345678901230' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3905",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET CODIGO_BARRA_BOLETO = "
       "'34197965400000500001091234567812345678901230' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 3905",
       "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!"},
  };
  // Each case breaks the demo data, runs, and then undoes its change, so the next case starts from
  // the unchanged demo payment.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    db_.Exec(c.sql);
    {
      testing::TestUi ui;
      ui.ExpectPreview();
      ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
      EXPECT_THROW(Run(), EAbort);
    }
    // The log holds exactly the one message of the broken item: the other items of payment 39
    // pass.
    EXPECT_EQ(std::vector<std::string>{c.message}, Log());
    EXPECT_FALSE(FileExists(Path()));
    ExpectPaymentUnchanged();
    db_.Exec(c.undo);
  }
}

TEST_F(HsbcRunTest, ErrorWhileWritingGoesToTheHostAndLeavesNoFile) {
  testing::TestUi ui;
  // The file header is written before the batches are read; the error leaves no file behind.
  EXPECT_ANY_THROW(Run([](host::TF_Enviar_Pagamento_Banco& form) {
    // The batch query asks for a column that does not exist. The failure comes after the file
    // header is written, and the run must still leave neither a file nor any other entry in dir_.
    form.Q_Lote->SQL.SetText("SELECT NAO_EXISTE FROM KEMTO_FIN.BANCO WHERE 1 = :SEQUENCIAL_PAGAMENTO");
  }));
  EXPECT_FALSE(FileExists(Path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  ExpectPaymentUnchanged();
}

}  // namespace
}  // namespace kb::remittance
