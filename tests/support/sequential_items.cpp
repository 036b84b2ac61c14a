// Items of the layouts without batches, held in memory.
#include "support/sequential_items.h"

#include "platform/variant.h"

namespace kbtest {

using kb::Variant;

MemoryRow PagamentoSequencial() {
  MemoryRow row = Pagamento();
  row.Set("numero_pagamento", 1).Set("Data_Pagamento_Arquivo", "20240315");
  return row;
}

MemoryRow ParametroSequencial() {
  MemoryRow row = Parametro();
  row.Set("identificacao_empresa", "00123456").Set("conta_complementar", "0098123")
      .Set("codigo_banco", 237).Set("BANCO", "BANCO BRADESCO S.A.");
  return row;
}

MemoryRow ItemSequencial(int key, const char* modalidade, double valor_bruto) {
  MemoryRow item = Item(key, "", modalidade, valor_bruto);
  item.Set("favorecido_informado", 0).Set("tipo_pessoa", "J")
      .Set("cgc_fornecedor", "28.047.158/0001-36").Set("cpf_fornecedor", "28047158000136")
      .Set("razao_social_fornecedor", "Comercial Três Irmãos Ltda")
      .Set("razao_social_favorecido", "Comercial Três Irmãos Ltda")
      .Set("cnpj_favorecido", "28.047.158/0001-36").Set("cpf_favorecido", "28047158000136")
      .Set("digito_agencia_fornecedor", "").Set("codigo_rastreamento", "").Set("carteira", "")
      .Set("nosso_numero", "").Set("data_vencimento", "20240315").Set("data_emissao", "20240301")
      .Set("data_desconto", Variant()).Set("tipo_documento", "").Set("numero_titulo", "NF 1")
      .Set("hora_consulta_saldo", "").Set("Instrucao", "").Set("tipo_conta_titulo_pagar", "")
      .Set("CODIGO_INDICE", "").Set("MOEDA", "").Set("RECONHECIMENTO_DIVIDA", "")
      .Set("CODIGO_MOTIVO_ALEGACAO", "").Set("origem", "").Set("tipo_conta", "")
      .Set("INDICATIVO_FORMA_PAGAMENTO", "01").Set("CODIGO_BARRA_BOLETO", "")
      .Set("codigo_compensacao", "").Set("codigo_filial", "").Set("qtd_pagamentos", 1)
      .Set("valor_total", valor_bruto);
  return item;
}

}  // namespace kbtest
