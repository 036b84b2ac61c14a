// The Bradesco CNAB 240 and generic CNAB 240 writers: the demo payments written through the
// exports and compared byte for byte with golden files derived from the record tables, the bar
// code, the item amounts, the item checks and the refusals of the run.
#include "remittance/bradesco_cnab240.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/data_module.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "remittance/cnab240_febraban.h"
#include "remittance/remittance.h"
#include "support/db_fixture.h"
#include "support/golden.h"
#include "support/payment_items.h"
#include "support/remittance_run.h"
#include "support/test_ui.h"

namespace kb::remittance::bradesco {
namespace {

using namespace kbtest;
using record::AmountText;
using record::MemoryRow;

TEST(BradescoRecords, EveryRecordTableCoversTheWholeLine) {
  for (const Layout* layout : {&BradescoLayout(), &GenericLayout()}) {
    for (const auto& [name, record] : RecordsOf(*layout)) {
      SCOPED_TRACE(name);
      EXPECT_EQ("", record::CheckRecordTable(*record, 240));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The bar code of a boleto, assembled from its parts.

// Modulus 11 of positions 1-4 and 6-44 with weights 2 to 9 from the right, as FEBRABAN
// publishes it: remainders 0, 1 and 10 give 1.
int Modulo11(const std::string& code) {
  int sum = 0, weight = 2;
  for (int i = 43; i >= 0; --i) {
    if (i == 4) continue;
    sum += (code[i] - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  const int digit = 11 - sum % 11;
  return digit >= 10 ? 1 : digit;
}

TEST(BradescoBarCode, StoredPartsOrWorkedOutFactorValueAndDigit) {
  struct Case {
    const char* name;
    febraban::BoletoParts parts;
    const char* want;  // the 44 characters; the digit at 5 checked apart when worked out
    bool digit_worked_out;
  };
  const std::string livre = "1090012345670350123456000";
  const Case kCases[] = {
      {"stored digit, factor and value",
       {"341", "7", "9000", 1234.56, 99.99, livre, D(1, 1, 2030)},
       "34197900000001234561090012345670350123456000", false},
      {"no value: factor to 21/02/2025 and VALOR_BRUTO",
       {"237", "7", "9000", 0, 150.25, livre, D(21, 2, 2025)},
       "2379?999900000150251090012345670350123456000", true},
      {"no value: the factor starts again at 1000 on 22/02/2025",
       {"237", "", "", 0, 150.25, livre, D(22, 2, 2025)},
       "2379?100000000150251090012345670350123456000", true},
      {"no value, due on 03/07/2000",
       {"341", "", "", 0, 150.25, livre, D(3, 7, 2000)},
       "3419?100000000150251090012345670350123456000", true},
      {"short parts filled; the free field folded and upper case",
       {"1", "3", "12", 10, 0, "ação 12", D(1, 1, 2030)},
       "0019300120000001000ACAO 12                  ", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string code = febraban::BoletoBarCode(c.parts);
    ASSERT_EQ(44u, code.size());
    std::string want = c.want;
    if (c.digit_worked_out) {
      want[4] = static_cast<char>('0' + Modulo11(code));
      EXPECT_EQ(Modulo11(code), code[4] - '0');
    }
    EXPECT_EQ(want, code);
  }
}

// ---------------------------------------------------------------------------------------------
// Writing items held in memory.

class BradescoFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30})); }
  void TearDown() override { Clock::Reset(); }

  std::vector<std::string> Lines(std::vector<MemoryRow> itens,
                                 const cnab240::Bank& bank = BradescoCnab240Bank()) {
    MemoryRow pagamento = Pagamento();
    pagamento.Set("numero_pagamento", 7).Set("codigo_banco", 237);
    MemoryRow parametro = Parametro();
    parametro.Set("codigo_convenio_pagamento", "1234").Set("digito_agencia", "1")
        .Set("codigo_banco", 237).Set("BANCO", "BANCO BRADESCO S.A.")
        .Set("VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "089").Set("DENSIDADE_GRAVACAO_PAGFOR", "01600")
        .Set("VERSAO_LEIAUTE_LOTE_PAGFOR", "045");
    auto lotes = LotesDe(itens);
    cnab240::MemoryBatchSource source(pagamento, parametro, std::move(lotes), std::move(itens));
    record::LineList sink;
    cnab240::Writer writer(bank, source, sink, totals_);
    writer.Run();
    return sink.lines;
  }

  FileTotals totals_;
};

// The bank pays VALOR_BRUTO; J shows the nominal value, the discounts and the additions, which
// add up to it.
TEST_F(BradescoFileTest, BoletoPaysGrossAmountAndItsPartsAddUp) {
  struct Case {
    const char* name;
    const char* tipo;
    TDateTime hoje;
    double despesas, taxa, mora, multa, abatimento, desconto;
    const char* tipo_desconto;
    TDateTime data_desconto, vencimento_original;
    double desconto_diario;
    double nominal, descontos, acrescimos;
  };
  const TDateTime kNone = 0, kHoje = D(14, 3, 2024);
  const Case kCases[] = {
      {"10 % of 250.00 until the payment date", "D", kHoje, 0, 0, 0, 0, 0, 10, "P",
       D(15, 3, 2024), kNone, 0, 275.00, 25.00, 0},
      {"a fixed discount until a later date", "D", kHoje, 0, 0, 0, 0, 0, 10, "V", D(20, 3, 2024),
       kNone, 0, 260.00, 10.00, 0},
      {"the discount's date before the payment", "D", kHoje, 0, 0, 0, 0, 0, 10, "P",
       D(14, 3, 2024), kNone, 0, 250.00, 0, 0},
      {"daily discount, today four days before the due date", "D", kHoje, 0, 0, 0, 0, 0, 0, "",
       kNone, D(18, 3, 2024), 0.40, 251.60, 1.60, 0},
      {"daily discount, today on the due date", "D", D(18, 3, 2024), 0, 0, 0, 0, 0, 0, "", kNone,
       D(18, 3, 2024), 0.40, 250.00, 0, 0},
      {"daily discount, today after the payment date", "D", D(16, 3, 2024), 0, 0, 0, 0, 0, 0, "",
       kNone, D(18, 3, 2024), 0.40, 250.80, 0.80, 0},
      {"rebate and every addition", "D", kHoje, 1.00, 2.00, 0.50, 3.00, 4.00, 0, "", kNone,
       kNone, 0, 247.50, 4.00, 6.50},
      {"a transfer has neither", "T", kHoje, 1.00, 2.00, 0.50, 3.00, 4.00, 10, "P",
       D(20, 3, 2024), D(18, 3, 2024), 0.40, 250.00, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Clock::SetFixed(c.hoje + EncodeTime(10, 20, 30, 0));
    MemoryRow item = Item(105, "20", "31", 250.00);
    Boleto(item, "341", "7", "9000", c.nominal, "1090012345670350123456000", D(25, 3, 2024));
    item.Set("tipo", c.tipo).Set("DESPESAS", c.despesas).Set("TAXA_BOLETO", c.taxa)
        .Set("VALOR_MORA", c.mora).Set("MULTA", c.multa).Set("ABATIMENTO", c.abatimento)
        .Set("DESCONTO", c.desconto).Set("TIPO_DESCONTO", c.tipo_desconto)
        .Set("DATA_DESCONTO1", c.data_desconto ? Variant::FromDateTime(c.data_desconto) : Variant())
        .Set("DATA_VENCIMENTO_ORIGINAL",
             c.vencimento_original ? Variant::FromDateTime(c.vencimento_original) : Variant())
        .Set("DESCONTO_DIARIO", c.desconto_diario);
    const auto lines = Lines({item});
    ASSERT_EQ(6u, lines.size());
    const std::string& j = lines[2];
    ASSERT_EQ("J", At(j, 14, 14));
    EXPECT_DOUBLE_EQ(c.nominal, Cents(j, 100, 114));
    EXPECT_DOUBLE_EQ(c.descontos, Cents(j, 115, 129));
    EXPECT_DOUBLE_EQ(c.acrescimos, Cents(j, 130, 144));
    EXPECT_DOUBLE_EQ(250.00, Cents(j, 153, 167));
    EXPECT_NEAR(Cents(j, 153, 167),
                Cents(j, 100, 114) - Cents(j, 115, 129) + Cents(j, 130, 144), 1e-9);
    EXPECT_EQ(AmountText(250.00, 18), At(lines[4], 24, 41));  // the batch trailer's sum
    EXPECT_DOUBLE_EQ(250.00, totals_.valor_total_gerado.ToDouble());
  }
}

TEST_F(BradescoFileTest, PixItemIsPaidOnceThoughItsAmountIsOnAAndJ) {
  MemoryRow pix = Item(104, "20", "45", 89.90);
  pix.Set("TIPO_CHAVE", "02").Set("CHAVE_PIX", "jose@exemplo.com.br");
  MemoryRow outro = Item(101, "20", "45", 10.10);
  const auto lines = Lines({pix, outro});
  ASSERT_EQ(12u, lines.size());
  EXPECT_EQ("000000000008990", At(lines[2], 120, 134));
  EXPECT_EQ("000000000008990", At(lines[4], 153, 167));
  EXPECT_EQ("000010", At(lines[10], 18, 23));  // 4 records an item, header and trailer
  EXPECT_EQ(AmountText(100.00, 18), At(lines[10], 24, 41));
  EXPECT_DOUBLE_EQ(100.00, totals_.valor_total_gerado.ToDouble());
}

TEST_F(BradescoFileTest, ValuesNotCutLengthenTheRecord) {
  struct Case {
    const char* name;
    const char* modalidade;
    const char* column;
    std::string value;
    int line;
    size_t length;
  };
  const Case kCases[] = {
      {"payee's account", "01", "conta_corrente", "1234567890123", 2, 241},
      {"PIX data in the A", "45", "INFORMACAO_PIX", std::string(41, 'i'), 2, 241},
      {"PIX key in the B", "45", "CHAVE_PIX", std::string(100, 'k'), 3, 241},
      {"QR code in the B", "47", "PIX_QRCODE", std::string(31, 'q'), 3, 241},
      {"boleto free field", "30", "campo_livre", std::string(26, '1'), 2, 241},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(101, "20", c.modalidade, 10);
    Conta(item, "237", "1234", "56789", "0");
    Boleto(item, "237", "1", "9000", 10, "1234", D(20, 3, 2024));
    item.Set(c.column, c.value);
    EXPECT_EQ(c.length, Utf8Length(Lines({item})[c.line]));
  }
}

// ---------------------------------------------------------------------------------------------
// Item checks: each row fails alone.

MemoryRow ContaParametro(double banco, const char* versao_lote = "045") {
  return MemoryRow{{"CODIGO_BANCO", banco},
                   {"VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "081"},
                   {"DENSIDADE_GRAVACAO_PAGFOR", "01600"},
                   {"VERSAO_LEIAUTE_LOTE_PAGFOR", versao_lote}};
}

// An item that passes every check of its modality: a complete account, a readable bar code.
MemoryRow ItemValido(const char* modalidade, const char* banco = "341") {
  MemoryRow item = Item(1601, "20", modalidade, 10);
  Conta(item, banco, "1234", "56789", "0");
  Boleto(item, banco, "7", "9000", 10, "1090012345670350123456000", D(20, 3, 2024));
  item.Set("digito_agencia_fornecedor", "1").Set("carteira", "09").Set("nosso_numero", "12345")
      .Set("CODIGO_ISPB", "60701190");
  return item;
}

struct CheckCase {
  const char* name;
  MemoryRow item;
  MemoryRow parametro;
  std::vector<std::string> want;
};

void ExpectFaults(const std::vector<CheckCase>& cases,
                  std::vector<std::string> (*faults)(record::Row&, record::Row&)) {
  for (CheckCase c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, faults(c.item, c.parametro));
  }
}

TEST(BradescoItemChecks, EachCheckFailingAloneLogsItsMessage) {
  using namespace mensagem;
  const MemoryRow conta = ContaParametro(237);
  auto with = [](MemoryRow item, const char* column, Variant value) {
    return item.Set(column, std::move(value));
  };
  const std::vector<CheckCase> kCases = {
      {"valid credit", ItemValido("01"), conta, {}},
      {"every modality of the file", ItemValido("24"), conta, {}},
      {"valid PIX", ItemValido("47"), conta, {}},
      {"blank modality", ItemValido("  "), conta, {kModalidade}},
      {"modality without records", ItemValido("05"), conta, {kModalidade}},
      {"modality not of two characters", ItemValido("1"), conta, {kModalidade}},
      {"no purpose", with(ItemValido("01"), "finalidade_doc", " "), conta, {kFinalidade}},
      {"TED without the payee's bank", with(ItemValido("41"), "codigo_banco_fornecedor", ""),
       conta, {kBancoFornecedor}},
      {"Bradesco boleto without the agency digit",
       with(ItemValido("31", "237"), "digito_agencia_fornecedor", ""), conta, {kContaCompleta}},
      {"other bank's boleto without the agency digit",
       with(ItemValido("31"), "digito_agencia_fornecedor", ""), conta, {}},
      {"cheque without the agency digit", with(ItemValido("02"), "digito_agencia_fornecedor", ""),
       conta, {kAgencia}},
      {"credit without the account digit", with(ItemValido("01"), "digito_conta_corrente", " "),
       conta, {kContaCompleta}},
      {"TED without the account", with(ItemValido("43"), "conta_corrente", ""), conta, {kConta}},
      {"Bradesco boleto without wallet", with(ItemValido("31", "237"), "carteira", ""), conta,
       {kCarteira}},
      {"Bradesco boleto without nosso número: its bar code does not read either",
       with(ItemValido("31", "237"), "nosso_numero", ""), conta, {kNossoNumero, kCodigoBarras}},
      {"free field of four characters", with(ItemValido("31"), "campo_livre", "1234 "), conta,
       {kCodigoBarras}},
      {"no currency index", with(ItemValido("31"), "codigo_indice", ""), conta, {kCodigoBarras}},
      {"no free field and no factor: two rows",
       with(with(ItemValido("31"), "campo_livre", ""), "fator_vencimento", ""), conta,
       {kCodigoBarras, kFator}},
  };
  ExpectFaults(kCases, BradescoItemFaults);
}

TEST(BradescoItemChecks, TitleNumberReadsAsANumberWithoutItsFirstDashAndSlash) {
  struct Case {
    const char* tipo;
    const char* tipo_documento;
    const char* numero;
    bool valid;
  };
  const Case kCases[] = {
      {"D", "01", "4410-1/2", true},   {"D", "03", "12345", true},
      {"D", "01", "12,5", true},       {"D", "01", "1-2-3", false},
      {"D", "01", "12/3/4", false},    {"D", "01", "", false},
      {"D", "03", "NF 1201", false},   {"D", "01", "12345678901-2", true},  // first 10 only
      {"D", "02", "NF 1201", true},    {"T", "01", "NF 1201", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.numero);
    MemoryRow item = ItemValido("01");
    item.Set("tipo", c.tipo).Set("tipo_documento", c.tipo_documento).Set("numero_titulo", c.numero);
    MemoryRow conta = ContaParametro(237);
    const auto faults = BradescoItemFaults(item, conta);
    EXPECT_EQ(c.valid ? std::vector<std::string>{}
                      : std::vector<std::string>{mensagem::kNumeroTitulo},
              faults);
  }
}

TEST(GenericItemChecks, EachCheckFailingAloneLogsItsMessage) {
  using namespace mensagem;
  const MemoryRow sicredi = ContaParametro(748, "042"), sicoob = ContaParametro(756);
  auto with = [](MemoryRow item, const char* column, Variant value) {
    return item.Set(column, std::move(value));
  };
  const char* kIspb =
      "O campo \"Código ISPB\" Identificação do Banco no SPB  não pode ser zero, para títulos "
      "com modalidade pagamento 41!";
  const std::vector<CheckCase> kCases = {
      {"valid credit", ItemValido("01"), sicoob, {}},
      {"modality 10 at bank 748", ItemValido("10"), sicredi, {}},
      {"modality 10 at another bank", ItemValido("10"), sicoob, {kModalidade}},
      {"a modality without records here", ItemValido("02"), sicoob, {kModalidade}},
      {"PIX", ItemValido("45"), sicoob, {kModalidade}},
      {"blank modality", ItemValido(""), sicoob, {kModalidade}},
      {"no purpose", with(ItemValido("16"), "finalidade_doc", ""), sicoob, {kFinalidade}},
      {"boleto without the payee's bank", with(ItemValido("30"), "codigo_banco_fornecedor", " "),
       sicoob, {kBancoFornecedor}},
      {"DOC without the agency digit", with(ItemValido("03"), "digito_agencia_fornecedor", ""),
       sicoob, {kContaCompleta}},
      {"Bradesco boleto without wallet", with(ItemValido("31", "237"), "carteira", ""), sicoob,
       {kCarteira}},
      {"boleto without its stored digit", with(ItemValido("31"), "DIGITO_CODIGO_BARRA", ""),
       sicoob, {kCodigoBarras}},
      {"boleto without factor", with(ItemValido("31"), "fator_vencimento", ""), sicoob, {kFator}},
      {"TED without ISPB at bank 748", with(ItemValido("41"), "CODIGO_ISPB", ""), sicredi,
       {kIspb}},
      {"TED without ISPB elsewhere", with(ItemValido("41"), "CODIGO_ISPB", ""), sicoob, {}},
      {"title number", with(with(ItemValido("01"), "tipo_documento", "01"), "numero_titulo", "A"),
       sicoob, {kNumeroTitulo}},
      {"the register without the file's version",
       ItemValido("01"), with(ContaParametro(756), "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", ""),
       {"Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão "
        "preenchidos corretamente no Cadastro do Banco 756"}},
      {"the register without the density", ItemValido("01"),
       with(ContaParametro(756), "DENSIDADE_GRAVACAO_PAGFOR", Variant()),
       {"Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão "
        "preenchidos corretamente no Cadastro do Banco 756"}},
      {"bank 748's register without the batch version", ItemValido("01"),
       ContaParametro(748, ""),
       {"O campo \"Versão Layout Lote\" não está preenchido corretamente no Cadastro do Banco "
        "748"}},
      {"another bank needs no batch version", ItemValido("01"), ContaParametro(756, ""), {}},
  };
  ExpectFaults(kCases, GenericItemFaults);
}

// ---------------------------------------------------------------------------------------------
// The whole run on the demo database: payment 16 at Bradesco, payment 17 at bank 748.

class BradescoRunTest : public kbtest::RemittanceRunTest {
 protected:
  BradescoRunTest() : RemittanceRunTest({16, 17}) {}

  void ExpectCancelled(Routine routine, double pagamento) {
    testing::TestUi ui;
    ui.ExpectPreview();
    ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
    EXPECT_THROW(Run(routine, pagamento), EAbort);
    EXPECT_FALSE(FileExists(Path()));
  }
};

TEST_F(BradescoRunTest, DemoPaymentIsWrittenAsTheGoldenFileAndRecordedAsSent) {
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoBradescoCNAB240, 16);
  EXPECT_TRUE(testing::MatchesGolden("bradesco_cnab240.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Situacao(16));
  // The amount check compared the file's amounts with the items' total.
  EXPECT_NEAR(Total(16), senha_.valor_total, 1e-9);
  EXPECT_NEAR(Total(16), senha_.valor_total_gerado, 1e-9);
}

// The generic writer at bank 748, and with the account moved to bank 41 or 756 (without the
// item of modality 10, which only bank 748 takes).
struct GenericCase {
  int banco;
  const char* golden;
};
class GenericRunTest : public BradescoRunTest, public ::testing::WithParamInterface<GenericCase> {};

TEST_P(GenericRunTest, DemoPaymentIsWrittenAsTheGoldenFileOfTheAccountsBank) {
  const GenericCase& c = GetParam();
  if (c.banco != 748) {
    db_.Exec("UPDATE KEMTO_FIN.AGENCIA SET CODIGO_BANCO = :b WHERE SEQUENCIAL_AGENCIA = 170",
             {{"b", c.banco}});
    db_.Exec("DELETE FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1703");
  }
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoCNAB240, 17);
  EXPECT_TRUE(testing::MatchesGolden(c.golden, testing::ReadBytes(Path())));
  EXPECT_EQ("E", Situacao(17));
  EXPECT_NEAR(Total(17), senha_.valor_total_gerado, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Banks, GenericRunTest,
                         ::testing::Values(GenericCase{748, "cnab240_748.rem"},
                                           GenericCase{41, "cnab240_041.rem"},
                                           GenericCase{756, "cnab240_756.rem"}));

TEST_F(BradescoRunTest, ItemsTheFileWouldLeaveOutCancelTheRun) {
  // A modality the checks let through before, and a transfer without a purpose.
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '05' "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1601");
  db_.Exec("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
           "SEQUENCIAL_PAGAMENTO, MODALIDADE_PAGAMENTO, VALOR, CODIGO_BANCO, CODIGO_AGENCIA, "
           "DIGITO_AGENCIA, CONTA_CORRENTE, DIGITO_CONTA_CORRENTE) "
           "VALUES (1699, 16, '01', 50, 237, '3381', '2', '54321', '1')");
  ExpectCancelled(GeraPagamentoEletronicoBradescoCNAB240, 16);
  EXPECT_EQ((std::vector<std::string>{mensagem::kModalidade, mensagem::kFinalidade}), Log());
  EXPECT_EQ("A", Situacao(16));
}

// A bill's code goes to the bank only when its check digits hold: the FGTS bar code with a
// wrong general digit (its fourth, modulus 10 for the third digit 6) and the electricity
// bill's digitable line with a wrong digit in its third block each log one row.
TEST_F(BradescoRunTest, BillCodesWhoseCheckDigitsFailCancelTheRun) {
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = "
           "'836400000011873600480008123456789014203240000018' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1613");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET CODIGO_BARRA_BOLETO = "
           "'85670000006512800239112223330001820240300007' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 1614");
  ExpectCancelled(GeraPagamentoEletronicoBradescoCNAB240, 16);
  EXPECT_EQ((std::vector<std::string>{
                "A linha digitável 836400000011873600480008123456789014203240000018 da conta ou "
                "tributo não confere: o dígito do bloco 3 está incorreto!",
                "O código de barras 85670000006512800239112223330001820240300007 da conta ou "
                "tributo não confere: o dígito verificador geral (4º dígito) está incorreto!"}),
            Log());
  EXPECT_EQ("A", Situacao(16));
}

TEST_F(BradescoRunTest, TheRegistersFaultIsLoggedForEveryItem) {
  db_.Exec("UPDATE KEMTO_FIN.BANCO SET VERSAO_LEIAUTE_ARQUIVO_PAGFOR = NULL, "
           "VERSAO_LEIAUTE_LOTE_PAGFOR = NULL WHERE CODIGO_BANCO = 748");
  ExpectCancelled(GeraPagamentoEletronicoCNAB240, 17);
  const std::string kArquivo =
      "Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão "
      "preenchidos corretamente no Cadastro do Banco 748";
  const std::string kLote =
      "O campo \"Versão Layout Lote\" não está preenchido corretamente no Cadastro do Banco 748";
  std::vector<std::string> want;
  for (int item = 0; item < 7; ++item) want.insert(want.end(), {kArquivo, kLote});
  EXPECT_EQ(want, Log());
  EXPECT_EQ("A", Situacao(17));
}

TEST_F(BradescoRunTest, AFileThatLacksItemsFailsTheAmountCheck) {
  // The host's batches leave out every batch but the first.
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information,
                   "O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de "
                   "cada título!");
  Run(GeraPagamentoEletronicoBradescoCNAB240, 16, [](host::TF_Enviar_Pagamento_Banco& form) {
    form.Q_Lote->SQL.SetText(
        "SELECT 1 NUMERO_LOTE, '20' FINALIDADE_DOC, '01' MODALIDADE_PAGAMENTO, 1 QTDE_LOTES "
        "FROM DUAL WHERE 16 = :SEQUENCIAL_PAGAMENTO");
  });
  EXPECT_FALSE(FileExists(Path()));  // a file the check refuses is never left to be sent
  EXPECT_EQ("A", Situacao(16));
}

TEST_F(BradescoRunTest, ErrorWhileWritingIsShownAndThePaymentStaysUnsent) {
  // The file, empty, is checked first (bank 748 has rules for its amount only), then the error
  // that stopped the writing is shown.
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information,
                   "O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de "
                   "cada título!")
      .ExpectMessageContaining(ui::MsgDlgType::Error, "NAO_EXISTE");
  EXPECT_THROW(Run(GeraPagamentoEletronicoCNAB240, 17, [](host::TF_Enviar_Pagamento_Banco& form) {
                 form.Q_Lote->SQL.SetText(
                     "SELECT NAO_EXISTE FROM KEMTO_FIN.BANCO WHERE 1 = :SEQUENCIAL_PAGAMENTO");
               }),
               EAbort);
  EXPECT_EQ("A", Situacao(17));
}

}  // namespace
}  // namespace kb::remittance::bradesco
