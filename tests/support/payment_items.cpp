// Supplier-payment items held in memory for the writers' tests.
#include "support/payment_items.h"

#include <map>
#include <string>
#include <utility>

#include "platform/variant.h"

namespace kbtest {

using kb::EncodeDate;
using kb::TDateTime;
using kb::Variant;

TDateTime D(int d, int m, int y) { return EncodeDate(y, m, d); }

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
      {"codigo_municipio", ""}, {"placa", ""}, {"valor_honorario", 0},
      // The Bradesco family's.
      {"TAXA_BOLETO", 0}, {"tipo_conta_titulo_pagar", ""}, {"carteira", ""},
      {"nosso_numero", ""}, {"codigo_indice", "9"}, {"INFORMACAO_PIX", ""},
      {"tipo_documento", ""}, {"numero_titulo", ""}, {"CODIGO_COMPENSACAO", ""},
      {"COMP_TIPO_SERVICO", ""}, {"valor_outras_entidades", 0}, {"pagamento_fgts", 0},
      {"id_fgts", ""}, {"numero_lacre_conect_social", ""}, {"digito_lacre_conect_social", ""},
      {"codigo_barra_boleto", ""}, {"data_vencimento_boleto", hoje},
      {"data_pagamento_boleto", hoje}, {"digito_agencia_fornecedor", ""}};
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

}  // namespace kbtest
