// The Itaú CNAB 240 records, amounts and item checks, from items held in memory; the written
// files are compared byte for byte with golden files derived from the record tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "frame/data_module.h"
#include "host/payment_form.h"
#include "platform/errors.h"
#include "remittance/itau_cnab240_layout.h"
#include "remittance/remittance.h"
#include "support/db_fixture.h"
#include "support/golden.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using cnab240::AmountText;
using cnab240::MemoryRow;

TDateTime D(int d, int m, int y) { return EncodeDate(y, m, d); }

// ---------------------------------------------------------------------------------------------
// The payment: the company's account parameters and items with every column the writer reads.

MemoryRow Pagamento() {
  return MemoryRow{{"sequencial_pagamento", 1},
                   {"data_pagamento", Variant::FromDateTime(D(15, 3, 2024))},
                   {"REMESSA_PIX", 0}};
}

MemoryRow Parametro() {
  return MemoryRow{{"tipo_inscricao_empresa", 2},
                   {"cnpj_empresa", "11.222.333/0001-81"},
                   {"codigo_agencia", "0501"},
                   {"numero_conta", "12345"},
                   {"digito_conta", "6"},
                   {"razao_social_empresa", "Kemto Indústria e Comércio Ltda"},
                   {"endereco", "Av. Paulista, 1578 - 12º andar"},
                   {"cidade", "São Paulo"},
                   {"cep", "01310"},
                   {"complemento_cep", "200"},
                   {"uf", "SP"}};
}

// A payable-title item of the payment with nothing of its own yet.
MemoryRow Item(int key, const char* finalidade, const char* modalidade, double valor_bruto) {
  const Variant hoje = Variant::FromDateTime(D(15, 3, 2024));
  MemoryRow item{
      {"tipo", "D"}, {"sequencial_item_pagamento", key}, {"sequencial_titulo_pagar", key + 1000},
      {"codigo_fornecedor", 1}, {"cgc_fornecedor", ""}, {"finalidade_doc", finalidade},
      {"modalidade_pagamento", modalidade}, {"valor_total", 0}, {"VALOR_BRUTO", valor_bruto},
      {"DESPESAS", 0}, {"DIAS_ATRASO", 0}, {"MULTA", 0}, {"MORA_DIARIA", 0}, {"VALOR_MORA", 0},
      {"ABATIMENTO", 0}, {"DATA_DESCONTO1", Variant()}, {"DESCONTO", 0}, {"TIPO_DESCONTO", ""},
      {"DATA_VENCIMENTO_ORIGINAL", Variant()}, {"DESCONTO_DIARIO", 0},
      {"data_pagamento_sem_formato", hoje}, {"data_vencimento_sem_formato", hoje},
      {"razao_social_favorecido", ""}, {"cnpj_favorecido", ""}, {"tipo_pessoa_favorecido", "J"},
      {"codigo_ispb", ""}, {"codigo_banco_fornecedor", ""}, {"codigo_agencia_fornecedor", ""},
      {"conta_corrente", ""}, {"digito_conta_corrente", ""}, {"tipo_chave", ""},
      {"CHAVE_PIX", ""}, {"EMAIL_FORNECEDOR", ""}, {"endereco_fornecedor", ""},
      {"BAIRRO_FORNECEDOR", ""}, {"CIDADE_FORNECEDOR", ""}, {"CEP_FORNECEDOR", ""},
      {"UF_FORNECEDOR", ""}, {"FONE_FORNECEDOR", ""}, {"DIGITO_CODIGO_BARRA", ""},
      {"fator_vencimento", ""}, {"VALOR_DOCUMENTO", 0}, {"campo_livre", ""},
      {"linha_digitavel_boleto", ""}, {"TIPO_PESSOA_PAGADOR", "J"},
      {"CNPJ_CPF_PAGADOR", "11.222.333/0001-81"},
      {"RAZAO_SOCIAL_PAGADOR", "Kemto Indústria e Comércio Ltda"}, {"TIPO_PESSOA_SACADOR", ""},
      {"CNPJ_CPF_SACADOR", ""}, {"RAZAO_SOCIAL_SACADOR", ""}, {"PIX_QRCODE", ""},
      {"nome_contribuinte", ""}, {"codigo_parametro_pag_inss", ""}, {"exercicio", ""},
      {"id_contribuinte", ""}, {"codigo_receita_tributo", ""}, {"tipo_contribuinte", ""},
      {"numero_referencia_tributo", ""}, {"valor_receita_bruta_acumulada", 0},
      {"inscricao_estadual_tributo", ""}, {"codigo_divida_ativa", ""},
      {"numero_parcela_notificacao", ""}, {"renavam", ""}, {"unidade_federativa", ""},
      {"codigo_municipio", ""}, {"placa", ""}, {"valor_honorario", 0}};
  return item;
}

MemoryRow& Favorecido(MemoryRow& item, const char* nome, const char* cnpj, const char* endereco,
                      const char* bairro, const char* cidade, const char* cep, const char* uf,
                      const char* email) {
  return item.Set("razao_social_favorecido", nome)
      .Set("cnpj_favorecido", cnpj)
      .Set("endereco_fornecedor", endereco)
      .Set("BAIRRO_FORNECEDOR", bairro)
      .Set("CIDADE_FORNECEDOR", cidade)
      .Set("CEP_FORNECEDOR", cep)
      .Set("UF_FORNECEDOR", uf)
      .Set("EMAIL_FORNECEDOR", email);
}

MemoryRow& Conta(MemoryRow& item, const char* banco, const char* agencia, const char* conta,
                 const char* digito) {
  return item.Set("codigo_banco_fornecedor", banco)
      .Set("codigo_agencia_fornecedor", agencia)
      .Set("conta_corrente", conta)
      .Set("digito_conta_corrente", digito);
}

MemoryRow& Boleto(MemoryRow& item, const char* banco, const char* digito, const char* fator,
                  double valor, const char* campo_livre, TDateTime vencimento) {
  return item.Set("codigo_banco_fornecedor", banco)
      .Set("DIGITO_CODIGO_BARRA", digito)
      .Set("fator_vencimento", fator)
      .Set("VALOR_DOCUMENTO", valor)
      .Set("campo_livre", campo_livre)
      .Set("data_vencimento_sem_formato", Variant::FromDateTime(vencimento));
}

MemoryRow& Tributo(MemoryRow& item, const char* codigo, const char* exercicio,
                   TDateTime vencimento) {
  return item.Set("codigo_receita_tributo", codigo)
      .Set("tipo_contribuinte", "2")
      .Set("id_contribuinte", "11.222.333/0001-81")
      .Set("nome_contribuinte", "Kemto Indústria e Comércio Ltda")
      .Set("exercicio", exercicio)
      .Set("data_vencimento_sem_formato", Variant::FromDateTime(vencimento));
}

MemoryRow& Endereco(MemoryRow& item, const char* endereco, const char* bairro, const char* cidade,
                    const char* cep, const char* uf) {
  return item.Set("endereco_fornecedor", endereco)
      .Set("BAIRRO_FORNECEDOR", bairro)
      .Set("CIDADE_FORNECEDOR", cidade)
      .Set("CEP_FORNECEDOR", cep)
      .Set("UF_FORNECEDOR", uf);
}

std::vector<MemoryRow> ItensCredito() {
  MemoryRow a = Item(101, "20", "01", 1500.00);
  Favorecido(a, "Papelaria Conceição Ltda", "45.321.876/0001-78", "Rua São Bento, 45", "Centro",
             "São Paulo", "01011-100", "SP", "financeiro@papelariaconceicao.com.br");
  Conta(a, "341", "1234", "56789", "0");
  MemoryRow b = Item(102, "20", "01", 320.45);
  Favorecido(b, "Gráfica Irmãos Nóbrega Ltda", "60.174.648/0001-06",
             "Rua Voluntários da Pátria, 1200", "Santana", "São Paulo", "02011-000", "SP",
             "contas@graficanobrega.com.br");
  Conta(b, "341", "0088", "7012", "3");
  return {a, b};
}

// Payment 1 of the demo: one item of every modality group.
std::vector<MemoryRow> ItensPagamento() {
  std::vector<MemoryRow> itens = ItensCredito();
  const auto receita = [](MemoryRow& item) {
    Endereco(item, "Esplanada dos Ministérios, Bloco P", "Zona Cívico-Administrativa", "Brasília",
             "70048-900", "DF");
  };
  const auto sefaz = [](MemoryRow& item) {
    Endereco(item, "Avenida Rangel Pestana, 300", "Sé", "São Paulo", "01017-911", "SP");
  };

  MemoryRow ted = Item(103, "20", "41", 2750.10);
  Favorecido(ted, "Transportes Ávila S.A.", "00.765.432/0001-93", "Rodovia Anhanguera, km 25",
             "Jardim Jaraguá", "São Paulo", "05275-000", "SP", "ti@transportesavila.com.br");
  Conta(ted, "237", "3456", "0012345", "7");
  itens.push_back(ted);

  MemoryRow pix = Item(104, "20", "45", 89.90);
  Favorecido(pix, "José Antônio Pereira", "529.982.247-25", "Rua Doutor Luís Gama, 310",
             "Bela Vista", "São Paulo", "01317-000", "SP", "jose.pereira@exemplo.com.br");
  Conta(pix, "260", "0001", "98765432", "1");
  pix.Set("tipo_pessoa_favorecido", "F").Set("codigo_ispb", "18236120").Set("tipo_chave", "02")
      .Set("CHAVE_PIX", "jose.pereira@exemplo.com.br");
  itens.push_back(pix);

  MemoryRow itau = Item(105, "20", "30", 100.00);
  Favorecido(itau, "Distribuidora Bom Preço Ltda", "33.456.789/0001-49", "Rua dos Andradas, 812",
             "Santa Ifigênia", "São Paulo", "01208-000", "SP", "cobranca@bompreco.com.br");
  Boleto(itau, "341", "2", "9654", 97.50, "1090000432151500678907000", D(13, 3, 2024));
  itau.Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("MORA_DIARIA", 0.25).Set("VALOR_MORA", 0.50)
      .Set("CNPJ_FAVORECIDO", "33.456.789/0001-49");
  itens.push_back(itau);

  MemoryRow bradesco = Item(106, "20", "31", 490.00);
  Favorecido(bradesco, "Metalúrgica São Jorge Ltda", "00.394.821/0001-50",
             "Avenida do Estado, 4500", "Cambuci", "São Paulo", "01516-000", "SP",
             "financeiro@metalsaojorge.ind.br");
  Boleto(bradesco, "237", "5", "9666", 500.00, "3456090000001234500123450", D(25, 3, 2024));
  bradesco.Set("DATA_DESCONTO1", Variant::FromDateTime(D(20, 3, 2024))).Set("DESCONTO", 10.00)
      .Set("TIPO_DESCONTO", "V").Set("TIPO_PESSOA_SACADOR", "J")
      .Set("CNPJ_CPF_SACADOR", "12.987.654/0001-30")
      .Set("RAZAO_SOCIAL_SACADOR", "Banco Fomento Fácil S.A.");
  itens.push_back(bradesco);

  MemoryRow qr = Item(107, "20", "47", 250.00);
  Favorecido(qr, "Loja Exemplo Comércio Eireli", "39.460.233/0001-02", "Rua Augusta, 2000",
             "Consolação", "São Paulo", "01412-000", "SP", "pagamentos@lojaexemplo.com.br");
  Conta(qr, "077", "0001", "1234567", "8");
  qr.Set("codigo_ispb", "00416968").Set("CHAVE_PIX", "pagamentos@lojaexemplo.com.br")
      .Set("PIX_QRCODE", "qrpix.lojaexemplo.com.br/v2/cobv/9d36b84fc70b478fb95c12729b90ca25");
  itens.push_back(qr);

  MemoryRow luz = Item(108, "22", "13", 187.36);
  luz.Set("linha_digitavel_boleto", "836400000011873600480008123456789015203240000018")
      .Set("nome_contribuinte", "Companhia de Energia Elétrica São Paulo")
      .Set("data_vencimento_sem_formato", Variant::FromDateTime(D(20, 3, 2024)));
  itens.push_back(luz);

  MemoryRow darf = Item(109, "22", "16", 1234.56);
  Tributo(darf, "0561", "29022024", D(20, 3, 2024));
  receita(darf);
  itens.push_back(darf);

  MemoryRow gps = Item(110, "22", "17", 845.20);
  Tributo(gps, "", "022024", D(20, 3, 2024));
  gps.Set("codigo_parametro_pag_inss", "2100");
  Endereco(gps, "SAUS Quadra 2, Bloco O", "Asa Sul", "Brasília", "70070-946", "DF");
  itens.push_back(gps);

  MemoryRow simples = Item(111, "22", "18", 450.00);
  Tributo(simples, "6106", "29022024", D(20, 3, 2024));
  simples.Set("valor_receita_bruta_acumulada", 10000.00);
  receita(simples);
  itens.push_back(simples);

  MemoryRow gare = Item(112, "22", "22", 3200.00);
  Tributo(gare, "0462", "022024", D(10, 3, 2024));
  gare.Set("inscricao_estadual_tributo", "110.042.490.114").Set("DIAS_ATRASO", 5)
      .Set("MULTA", 64.00).Set("MORA_DIARIA", 1.60).Set("VALOR_MORA", 8.00)
      .Set("FONE_FORNECEDOR", "(11) 3243-3400");
  sefaz(gare);
  itens.push_back(gare);

  MemoryRow ipva = Item(113, "22", "25", 1180.40);
  Tributo(ipva, "", "2024", D(25, 3, 2024));
  ipva.Set("renavam", "639884962").Set("unidade_federativa", "SP").Set("codigo_municipio", "07107")
      .Set("placa", "FKR4521").Set("numero_parcela_notificacao", "1")
      .Set("DATA_DESCONTO1", Variant::FromDateTime(D(31, 3, 2024))).Set("DESCONTO", 3)
      .Set("TIPO_DESCONTO", "P");
  sefaz(ipva);
  itens.push_back(ipva);

  MemoryRow dpvat = Item(114, "22", "27", 42.10);
  Tributo(dpvat, "", "2024", D(25, 3, 2024));
  dpvat.Set("renavam", "639884962").Set("unidade_federativa", "SP")
      .Set("codigo_municipio", "07107").Set("placa", "FKR4521")
      .Set("numero_parcela_notificacao", "1")
      .Set("DATA_DESCONTO1", Variant::FromDateTime(D(31, 3, 2024))).Set("DESCONTO", 2.00)
      .Set("TIPO_DESCONTO", "V");
  Endereco(dpvat, "Rua Senador Dantas, 74", "Centro", "Rio de Janeiro", "20031-205", "RJ");
  itens.push_back(dpvat);

  MemoryRow fgts = Item(115, "22", "28", 612.80);
  fgts.Set("linha_digitavel_boleto", "856700000065128002391125223330001817202403000070")
      .Set("nome_contribuinte", "Caixa Econômica Federal - FGTS")
      .Set("data_vencimento_sem_formato", Variant::FromDateTime(D(20, 3, 2024)));
  itens.push_back(fgts);
  return itens;
}

// The batches as the host's Q_Lote gives them: by purpose, then modality.
std::vector<MemoryRow> LotesDe(const std::vector<MemoryRow>& itens) {
  std::map<std::pair<std::string, std::string>, int> pares;
  for (MemoryRow item : itens) {
    if (!item.Text("finalidade_doc").empty())
      pares[{item.Text("finalidade_doc"), item.Text("modalidade_pagamento")}] = 0;
  }
  std::vector<MemoryRow> lotes;
  for (const auto& [par, unused] : pares) {
    lotes.push_back(MemoryRow{{"numero_lote", static_cast<int>(lotes.size() + 1)},
                              {"finalidade_doc", par.first},
                              {"modalidade_pagamento", par.second},
                              {"qtde_lotes", static_cast<int>(pares.size())}});
  }
  return lotes;
}

// ---------------------------------------------------------------------------------------------
// Writing into a file, as the run does.

class FileLines : public cnab240::LineSink {
 public:
  explicit FileLines(TextFileWriter& file) : file_(file) {}
  void Line(const std::string& record) override { file_.WriteLn(record); }

 private:
  TextFileWriter& file_;
};

class ItauFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30}));
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_itau_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    Clock::Reset();
    std::filesystem::remove_all(dir_);
  }

  // The file's bytes for these items; the batches as the host gives them unless named.
  std::string Write(std::vector<MemoryRow> itens, std::vector<MemoryRow> lotes = {},
                    MemoryRow pagamento = Pagamento()) {
    if (lotes.empty()) lotes = LotesDe(itens);
    cnab240::MemoryBatchSource source(std::move(pagamento), Parametro(), std::move(lotes),
                                      std::move(itens));
    const std::string path = (dir_ / "PG140300.REM").string();
    TextFileWriter file;
    file.Rewrite(path);
    FileLines sink(file);
    cnab240::Writer writer(ItauCnab240Bank(), source, sink);
    writer.Run();
    file.Close();
    counters_ = writer.counters();
    return testing::ReadBytes(path);
  }

  std::vector<std::string> Lines(std::vector<MemoryRow> itens, std::vector<MemoryRow> lotes = {}) {
    return SplitLines(DecodeCp1252(Write(std::move(itens), std::move(lotes))));
  }

  std::filesystem::path dir_;
  cnab240::Counters counters_;
};

// Positions a-b (1-based, inclusive) of a record.
std::string At(const std::string& line, int a, int b) { return Utf8Copy(line, a, b - a + 1); }
double Cents(const std::string& line, int a, int b) { return StrToInt(At(line, a, b)) / 100.0; }

TEST(ItauRecords, EveryRecordTableCoversTheWholeLine) {
  for (const auto& [name, record] : ItauCnab240Records()) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", cnab240::CheckRecordTable(*record));
  }
}

TEST_F(ItauFileTest, OneCreditBatchOfTwoItemsGivesEightLines) {
  EXPECT_TRUE(testing::MatchesGolden("itau_credito.rem", Write(ItensCredito())));
  EXPECT_EQ(4, counters_.qtde_registros_detalhe);
  EXPECT_EQ(8, counters_.qtde_registros_arquivo);
  EXPECT_EQ(4, counters_.qtde_registros_controle);
  EXPECT_DOUBLE_EQ(1820.45, counters_.valor_total_gerado);
}

TEST_F(ItauFileTest, PaymentWithOneBatchPerModalityMatchesGolden) {
  const auto itens = ItensPagamento();
  double total = 0;
  for (MemoryRow item : itens) total += item.Float("VALOR_BRUTO");
  EXPECT_TRUE(testing::MatchesGolden("itau_pagamento.rem", Write(itens)));
  EXPECT_NEAR(total, counters_.valor_total_gerado, 1e-9);
  EXPECT_EQ(62 - 30, counters_.qtde_registros_detalhe);
  EXPECT_EQ(62, counters_.qtde_registros_arquivo);
}

// ---------------------------------------------------------------------------------------------
// Amounts: the bank pays VALOR_BRUTO; the nominal value, the discounts and the additions shown
// beside it always add up to it.

TEST_F(ItauFileTest, BoletoPaysGrossAmountAndItsPartsAddUp) {
  struct Case {
    const char* name;
    double despesas, multa, mora_diaria, valor_mora;
    int dias_atraso;
    double abatimento, desconto;
    const char* tipo_desconto;
    TDateTime data_desconto, vencimento_original;
    double desconto_diario;
    double nominal, descontos, acrescimos;
  };
  const TDateTime kNone = 0;
  const Case kCases[] = {
      {"fine and interest", 0, 2.00, 0.25, 0.50, 2, 0, 0, "", kNone, kNone, 0, 97.50, 0, 2.50},
      {"expenses replace the interest", 1.00, 2.00, 0.25, 0.50, 2, 0, 0, "", kNone, kNone, 0,
       97.00, 0, 3.00},
      {"expenses and interest without fine", 1.00, 0, 0.25, 0.50, 2, 0, 0, "", kNone, kNone, 0,
       98.50, 0, 1.50},
      {"not late: no fine", 0, 2.00, 0.25, 0.50, 0, 0, 0, "", kNone, kNone, 0, 100.00, 0, 0},
      {"discount before its date", 0, 0, 0, 0, 0, 0, 5.00, "V", D(20, 3, 2024), kNone, 0, 105.00,
       5.00, 0},
      {"percentage discount", 0, 0, 0, 0, 0, 0, 10, "P", D(15, 3, 2024), kNone, 0, 110.00, 10.00,
       0},
      {"discount after its date", 0, 0, 0, 0, 0, 0, 5.00, "V", D(14, 3, 2024), kNone, 0, 100.00,
       0, 0},
      {"daily discount to the due date", 0, 0, 0, 0, 0, 0, 0, "", kNone, D(18, 3, 2024), 0.40,
       101.60, 1.60, 0},
      {"rebate and discount", 0, 0, 0, 0, 0, 3.00, 5.00, "V", D(20, 3, 2024), kNone, 0, 108.00,
       8.00, 0},
      {"rebate and daily discount", 0, 0, 0, 0, 0, 3.00, 0, "", kNone, D(16, 3, 2024), 1.00,
       105.00, 5.00, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(105, "20", "31", 100.00);
    Boleto(item, "237", "5", "9666", c.nominal, "3456090000001234500123450", D(25, 3, 2024));
    item.Set("DESPESAS", c.despesas).Set("MULTA", c.multa).Set("MORA_DIARIA", c.mora_diaria)
        .Set("VALOR_MORA", c.valor_mora).Set("DIAS_ATRASO", c.dias_atraso)
        .Set("ABATIMENTO", c.abatimento).Set("DESCONTO", c.desconto)
        .Set("TIPO_DESCONTO", c.tipo_desconto)
        .Set("DATA_DESCONTO1", c.data_desconto ? Variant::FromDateTime(c.data_desconto) : Variant())
        .Set("DATA_VENCIMENTO_ORIGINAL",
             c.vencimento_original ? Variant::FromDateTime(c.vencimento_original) : Variant())
        .Set("DESCONTO_DIARIO", c.desconto_diario);
    const auto lines = Lines({item});
    const std::string& j = lines[2];
    ASSERT_EQ("J", At(j, 14, 14));
    EXPECT_DOUBLE_EQ(c.nominal, Cents(j, 100, 114));
    EXPECT_DOUBLE_EQ(c.descontos, Cents(j, 115, 129));
    EXPECT_DOUBLE_EQ(c.acrescimos, Cents(j, 130, 144));
    EXPECT_DOUBLE_EQ(100.00, Cents(j, 153, 167));
    EXPECT_EQ(AmountText(100.00, 18), At(lines[5], 24, 41));  // the batch trailer's sum
  }
}

TEST_F(ItauFileTest, TransferItemHasNoAdditionsOrDiscounts) {
  MemoryRow item = Item(201, "20", "30", 100.00);
  Boleto(item, "341", "2", "9654", 100.00, "1090000432151500678907000", D(13, 3, 2024));
  item.Set("tipo", "T").Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("VALOR_MORA", 0.50);
  const std::string j = Lines({item})[2];
  EXPECT_EQ(std::string(15, '0'), At(j, 130, 144));
  EXPECT_DOUBLE_EQ(100.00, Cents(j, 100, 114));
}

TEST_F(ItauFileTest, TaxAndBillRecordsPayGrossAmount) {
  // A late DARF: principal, interest and total add up, and the total is what the bank pays.
  MemoryRow darf = Item(109, "22", "16", 1000.00);
  Tributo(darf, "0561", "29022024", D(10, 3, 2024));
  darf.Set("DIAS_ATRASO", 5).Set("MULTA", 20.00).Set("MORA_DIARIA", 1.00).Set("VALOR_MORA", 5.00);
  MemoryRow conta = Item(108, "22", "13", 200.00);
  conta.Set("linha_digitavel_boleto", "836400000011873600480008123456789015203240000018")
      .Set("DIAS_ATRASO", 1).Set("MULTA", 4.00);
  const auto lines = Lines({conta, darf});
  const std::string& o = lines[2];
  EXPECT_DOUBLE_EQ(196.00, Cents(o, 107, 121));
  EXPECT_DOUBLE_EQ(200.00, Cents(o, 122, 136));
  EXPECT_EQ(AmountText(200.00, 18), At(lines[3], 24, 41));
  const std::string& n = lines[5];
  EXPECT_DOUBLE_EQ(975.00, Cents(n, 64, 77));
  EXPECT_DOUBLE_EQ(25.00, Cents(n, 92, 105));
  EXPECT_DOUBLE_EQ(1000.00, Cents(n, 106, 119));
  EXPECT_EQ(AmountText(1000.00, 14), At(lines[7], 24, 37));
  EXPECT_EQ(AmountText(25.00, 14), At(lines[7], 52, 65));
}

// ---------------------------------------------------------------------------------------------
// Record details.

TEST_F(ItauFileTest, PayeeAccountPositions18To43) {
  struct Case {
    const char* modalidade;
    const char* banco;
    const char* agencia;
    const char* conta;
    const char* digito;
    const char* want;
  };
  const Case kCases[] = {
      {"01", "341", "1234", "56789", "0", "00034101234 000000056789 0"},
      {"02", "341", "123456", "56789", "0", "00034101234 000000000000 0"},
      {"10", "341", "1234", "56789", "0", "00034101234 000000000000 0"},
      {"01", "341", "1234", "5678", " 1 ", "00034101234 000000005678 1"},
      {"03", "237", "3456", "12345", "1", "00023703456 000000012345 1"},
      {"03", "237", "3456", "12345", "1X", "00023703456 0000000123451X"},
      {"03", "237", "3456", "12345", "", "00023703456 000000012345  "},
      {"41", "001", "123456", "1234567890123", "7", "00000112345 123456789012 7"},
      {"45", "260", "0001", "123", "4", "009                       "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    MemoryRow item = Item(101, "20", c.modalidade, 1);
    Conta(item, c.banco, c.agencia, c.conta, c.digito);
    EXPECT_EQ(c.want, At(Lines({item})[2], 18, 43));
  }
}

TEST_F(ItauFileTest, BatchTrailerFormFollowsTheLastSegmentWritten) {
  MemoryRow conta = Item(108, "22", "13", 187.36);
  conta.Set("linha_digitavel_boleto", "836400000011873600480008123456789015203240000018");
  // Batch 1 (purpose 10) finds no item: the default form. Batch 3 finds none either and keeps
  // the form of batch 2's last segment, O.
  const std::vector<MemoryRow> lotes = {
      MemoryRow{{"numero_lote", 1}, {"finalidade_doc", "10"}, {"modalidade_pagamento", "01"},
                {"qtde_lotes", 3}},
      MemoryRow{{"numero_lote", 2}, {"finalidade_doc", "22"}, {"modalidade_pagamento", "13"},
                {"qtde_lotes", 3}},
      MemoryRow{{"numero_lote", 3}, {"finalidade_doc", "22"}, {"modalidade_pagamento", "19"},
                {"qtde_lotes", 3}},
  };
  const auto lines = Lines({conta}, lotes);
  ASSERT_EQ(9u, lines.size());
  EXPECT_EQ("34100015         000002" + std::string(36, '0'), At(lines[2], 1, 59));
  EXPECT_EQ("000000000018736   ", At(lines[5], 42, 59));
  EXPECT_EQ("34100035         000002" + std::string(33, '0') + " ", At(lines[7], 1, 57));
  EXPECT_EQ("34199999         000003000009", At(lines[8], 1, 29));
}

TEST_F(ItauFileTest, ValuesTooLongForTheirFieldLengthenTheRecord) {
  struct Case {
    const char* name;
    const char* modalidade;
    const char* column;
    std::string value;
    int line;
    size_t length;
  };
  const Case kCases[] = {
      {"account of an Itaú payee", "01", "conta_corrente", "1234567", 2, 242},
      {"company reference", "01", "sequencial_item_pagamento", "1234567890123456789012", 2, 242},
      {"key type", "45", "tipo_chave", "EMAIL", 3, 242},
      {"payee state", "01", "UF_FORNECEDOR", "SPX", 3, 241},
      {"PIX key", "45", "CHAVE_PIX", std::string(101, 'k'), 3, 241},
      {"QR code text", "47", "PIX_QRCODE", std::string(78, 'q'), 5, 241},
      {"boleto free field", "30", "campo_livre", "12345678901234567890123456", 2, 241},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(101, "20", c.modalidade, 10);
    Conta(item, "341", "1234", "56789", "0");
    item.Set(c.column, c.value);
    const auto lines = Lines({item});
    EXPECT_EQ(c.length, Utf8Length(lines[c.line]));
  }
}

TEST_F(ItauFileTest, DarfSimplesPercentageOfGrossRevenue) {
  struct Case {
    double valor, receita;
    const char* percentual;
    size_t length;
  };
  const Case kCases[] = {
      {450.00, 10000.00, "0450", 240},
      {1.25, 10000.00, "0001", 240},      // 1.25 hundredths of a percent
      {98.76, 1000.00, "0988", 240},      // 987.6
      {10000.00, 10000.00, "10000", 241},  // the whole revenue: five digits, a longer record
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.percentual);
    MemoryRow item = Item(111, "22", "18", c.valor);
    item.Set("valor_receita_bruta_acumulada", c.receita);
    const std::string n = Lines({item})[2];
    EXPECT_EQ(c.percentual, Utf8Copy(n, 56, Utf8Length(c.percentual)));
    EXPECT_EQ(c.length, Utf8Length(n));
  }
}

// ---------------------------------------------------------------------------------------------
// Item checks.

TEST(ItauItemChecks, EachCheckFailingAloneLogsItsMessage) {
  const char* kModalidadeTitulo = "Modalidade/Lançamento de pagamento inválida ou não preenchida!";
  const char* kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
  const char* kFinalidade = "\"Tipo de Serviço\" inválido ou não preenchido!";
  const char* kLinha = "\"Pagamento\" obriga que seja informado a linha digitável do boleto!";
  struct Case {
    const char* name;
    const char* tipo;
    const char* modalidade;
    const char* finalidade;
    const char* linha;
    double receita;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"valid credit", "D", "01", "20", "", 0, {}},
      {"valid boleto without digitable line", "D", "30", "20", "", 0, {}},
      {"title without modality", "D", " ", "20", "", 0, {kModalidadeTitulo, kModalidade}},
      {"transfer without modality", "T", "", "20", "", 0, {kModalidade}},
      {"title without purpose", "D", "01", " ", "", 0, {kFinalidade}},
      {"transfer without purpose", "T", "41", "", "", 0, {kFinalidade}},
      {"bill without digitable line", "D", "13", "22", " ", 0, {kLinha}},
      {"tax bill with digitable line", "D", "28", "22", "8567", 0, {}},
      {"modality without segments", "D", "99", "20", "", 0,
       {"Modalidade de pagamento \"99\" não é aceita no arquivo do Itaú!"}},
      {"modality with blanks around", "T", " 01", "20", "", 0,
       {"Modalidade de pagamento \" 01\" não é aceita no arquivo do Itaú!"}},
      {"DARF Simples without revenue", "D", "18", "22", "", 0,
       {"DARF Simples obriga que seja informada a receita bruta acumulada!"}},
      {"DARF Simples with revenue", "D", "18", "22", "", 1000, {}},
      {"everything missing", "D", "", "", "", 0, {kModalidadeTitulo, kFinalidade, kModalidade}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryRow item = Item(101, c.finalidade, c.modalidade, 10);
    item.Set("tipo", c.tipo).Set("linha_digitavel_boleto", c.linha)
        .Set("valor_receita_bruta_acumulada", c.receita);
    EXPECT_EQ(c.want, ItauItemFaults(item));
  }
}

TEST(ItauItemChecks, EveryAcceptedModalityHasRecords) {
  for (const char* m : {"01", "02", "03", "05", "06", "07", "10", "41", "43", "60", "45", "47",
                        "30", "31", "13", "19", "28", "16", "17", "18", "22", "25", "27"}) {
    SCOPED_TRACE(m);
    EXPECT_NE("", ItauRecordsOf(m));
    MemoryRow item = Item(101, "22", m, 10);
    item.Set("linha_digitavel_boleto", "1").Set("valor_receita_bruta_acumulada", 100);
    EXPECT_TRUE(ItauItemFaults(item).empty());
  }
  EXPECT_EQ("", ItauRecordsOf("11"));
  EXPECT_EQ("", ItauRecordsOf("1"));
}

// ---------------------------------------------------------------------------------------------
// The whole run on the demo database: payment 1 has one item of every modality.

class ItauRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30}));
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_itau_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = 1",
             {{"dir", dir_.string()}});
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    Clock::Reset();
  }

  void Run(const std::function<void(host::TF_Enviar_Pagamento_Banco&)>& prepare = {}) {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(1);
    if (prepare) prepare(form);
    PaymentForm* ref = &form;
    GeraPagamentoEletronicoItau(ref, &senha);
  }

  std::string Path() const { return (dir_ / "PG140300.REM").string(); }
  std::string Pagamento(const char* column) {
    return db_.QueryValue(std::string("SELECT ") + column +
                          " FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1")
        .AsString();
  }
  int64_t Contador() {
    return db_.QueryValue("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                          "WHERE SEQUENCIAL_CONTA_CORRENTE = 1")
        .AsInteger();
  }
  void ExpectPaymentUnchanged() {
    EXPECT_EQ("A", Pagamento("SITUACAO"));
    EXPECT_EQ("", Pagamento("NOME_ARQUIVO"));
    EXPECT_EQ(0, Contador());
  }
  std::vector<std::string> Log() {
    std::vector<std::string> rows;
    for (const auto& row : db_.QueryRows("SELECT OBSERVACAO FROM KEMTO_FIN.LOG_REMESSA_PAGFOR"))
      rows.push_back(row[0].AsString());
    return rows;
  }

  kbtest::TestDatabase db_{true};
  std::filesystem::path dir_;
};

TEST_F(ItauRunTest, DemoPaymentIsWrittenAsTheGoldenFileAndRecordedAsSent) {
  // A row an earlier run left in the log does not cancel this one.
  db_.Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, "
           "OBSERVACAO) VALUES (1, 1, 'antiga')");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run();
  EXPECT_TRUE(testing::MatchesGolden("itau_pagamento.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento("SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento("NOME_ARQUIVO"));
  EXPECT_EQ(1, Contador());
}

TEST_F(ItauRunTest, ItemsTheFileWouldLeaveOutCancelTheRun) {
  struct Case {
    const char* name;
    const char* sql;
    const char* undo;
    const char* message;
  };
  const Case kCases[] = {
      {"modality without segments",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '11' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 103",
       "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = '41' "
       "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 103",
       "Modalidade de pagamento \"11\" não é aceita no arquivo do Itaú!"},
      {"transfer without purpose",
       "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
       "SEQUENCIAL_PAGAMENTO, MODALIDADE_PAGAMENTO, VALOR, CODIGO_BANCO, CODIGO_AGENCIA, "
       "CONTA_CORRENTE, DIGITO_CONTA_CORRENTE) VALUES (901, 1, '01', 50, 341, '0501', '54321', '1')",
       "DELETE FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE ID_ITEM_PAGAMENTO_TRANSF = 901",
       "\"Tipo de Serviço\" inválido ou não preenchido!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    db_.Exec(c.sql);
    {
      testing::TestUi ui;
      ui.ExpectPreview();
      ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
      EXPECT_THROW(Run(), EAbort);
    }
    EXPECT_EQ(std::vector<std::string>{c.message}, Log());
    EXPECT_FALSE(FileExists(Path()));
    ExpectPaymentUnchanged();
    db_.Exec(c.undo);
  }
}

TEST_F(ItauRunTest, EveryFaultOfEveryItemIsLoggedInItemOrder) {
  db_.Exec("UPDATE KEMTO_FIN.TITULO_PAGAR SET DATA_BAIXA = '2024-03-01 00:00:00' "
           "WHERE SEQUENCIAL_TITULO_PAGAR = 3101");
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CGC = '60.174.648/0001-00' WHERE CODIGO_FORNECEDOR = 302");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = NULL "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 103");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = NULL "
           "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 108");
  testing::TestUi ui;
  ui.ExpectPreview();
  ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
  EXPECT_THROW(Run(), EAbort);
  EXPECT_EQ((std::vector<std::string>{
                "Título já está liquidado!",
                "CNPJ 60.174.648/0001-00 está inválido!",
                "Modalidade/Lançamento de pagamento inválida ou não preenchida!",
                "Modalidade de pagamento inválida ou não preenchida!",
                "\"Pagamento\" obriga que seja informado a linha digitável do boleto!",
            }),
            Log());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged();
}

TEST_F(ItauRunTest, ValueTooLongForItsFieldMakesTheFileCheckRefuseIt) {
  // Item 104's PIX key (segment B, line 24) is one character longer than its 100.
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CHAVE_PIX = :chave WHERE CODIGO_FORNECEDOR = 304",
           {{"chave", std::string(101, 'k')}});
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information,
                   "Arquivo com erro na linha 24 (Tamanho inválido).\rTente gerá-lo novamente!");
  Run();
  EXPECT_TRUE(FileExists(Path()));
  ExpectPaymentUnchanged();
}

TEST_F(ItauRunTest, ErrorWhileWritingIsShownAndThePaymentStaysUnsent) {
  // The batches come from a query that fails once the file is open.
  testing::TestUi ui;
  ui.ExpectMessageContaining(ui::MsgDlgType::Error, "NAO_EXISTE");
  EXPECT_THROW(Run([](host::TF_Enviar_Pagamento_Banco& form) {
                 form.Q_Lote->SQL.SetText(
                     "SELECT NAO_EXISTE FROM KEMTO_FIN.BANCO WHERE 1 = :SEQUENCIAL_PAGAMENTO");
               }),
               EAbort);
  ExpectPaymentUnchanged();
}

}  // namespace
}  // namespace kb::remittance
