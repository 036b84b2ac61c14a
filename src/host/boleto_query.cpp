// The host's boleto query: the chosen titles with their payer, company, species and
// representative.
#include "host/boleto_query.h"

#include "host/nota_faturada.h"

namespace kb::host {

Q_Impressao_Boleto::Q_Impressao_Boleto(db::Database* db) : db::Query(db), db_(db) {
  Name = "Q_Impressao_Boleto";
  // The billing address when the customer has one, else the main address.
  SQL = {
      "select :numero_primeiro_boleto numero_primeiro_boleto,",
      "       t.sequencial_titulo_receber sequencial_titulo_receber,",
      "       t.data_vencimento DATA_VENCIMENTO, t.data_emissao DATA_EMISSAO,",
      "       t.numero_titulo NUMERO_TITULO, t.valor VALOR,",
      "       t.valor * nvl(t.mora, 0) MORA_DIARIA, nvl(t.mora, 0) MORA,",
      "       e.cgc CNPJ,",
      "       concat(concat(c.razao_social, ', '), c.cgc) NOME_CGC_CLIENTE,",
      "       c.razao_social RAZAO_SOCIAL, c.cgc CNPJ_CLIENTE,",
      "       case when c.endereco_cobranca is null",
      "            then concat(c.endereco, nvl2(c.numero, concat(', ', c.numero), null))",
      "            else concat(c.endereco_cobranca,",
      "                        nvl2(c.numero_cobranca, concat(', ', c.numero_cobranca), null))",
      "       end ENDERECO,",
      "       case when c.endereco_cobranca is null then c.bairro else c.bairro_cobranca end BAIRRO,",
      "       case when c.endereco_cobranca is null then c.cep else c.cep_cobranca end CEP,",
      "       case when c.endereco_cobranca is null then c.cidade else c.cidade_cobranca end CIDADE,",
      "       case when c.endereco_cobranca is null then c.uf else c.uf_cobranca end UF,",
      "       concat(concat(t.codigo_cliente, '/'), t.codigo_representante)",
      "         CODIGO_CLIENTE_REPRESENTANTE,",
      "       t.codigo_cliente CODIGO_CLIENTE, t.codigo_representante CODIGO_REPRESENTANTE,",
      "       t.desconto VALOR_DESCONTO, t.data_desconto DATA_DESCONTO,",
      "       s.valor_minimo_boleto VALOR_MINIMO_BOLETO, s.taxa_adicional TAXA_ADICIONAL,",
      "       s.observacao observacao_especie",
      "  from KEMTO_FIN.TITULO_RECEBER t",
      "  join KEMTO_FIN.CLIENTE c on c.codigo_cliente = t.codigo_cliente",
      "  join KEMTO_FIS.EMPRESA e on e.codigo_empresa = t.codigo_empresa",
      "  left join KEMTO_FIN.ESPECIE_COBRANCA s",
      "    on s.id_especie_cobranca = t.id_especie_cobranca",
      " where t.sequencial_titulo_receber in",
      "       (select NUMERO from KEMTO.CLAUSULA_IN where CHAVE = 1)",
      " order by t.sequencial_titulo_receber"};
  ParamByName("numero_primeiro_boleto").SetAsFloat(1);
}

void Q_Impressao_Boleto::EscolheTitulos(const std::vector<double>& titulos,
                                        double numero_primeiro_boleto) {
  Close();
  PreencheClausulaIn(*db_, 1, titulos);
  ParamByName("numero_primeiro_boleto").SetAsFloat(numero_primeiro_boleto);
}

}  // namespace kb::host
