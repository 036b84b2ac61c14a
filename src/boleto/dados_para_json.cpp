// The five field maps of the boleto-registration API, as static data in their order.
#include "boleto/dados_para_json.h"

namespace kb::boleto {

namespace {

// Key and dataset column are the same text in each of the 59 entries. The type is tpMoney only for
// VALOR and tpBoolean only for hibrido. The 26 fields that no column feeds all have the key "".
// ProcurarCampo therefore reaches only the first of them, TituloCodDesconto, so the rest can only
// be reached by walking the span in order.
constexpr EntradaJSON kTitulo[] = {
    {"LOCAL_PAGAMENTO", {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString}},
    {"CONTA_CORRENTE_DEFAULT", {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString}},
    {"DIGITO_CONTA_CORRENTE_DEFAULT",
     {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString}},
    {"ID_ESPECIE_COBRANCA", {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString}},
    {"CODIGO_BANCO", {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString}},
    {"CNPJ_CLIENTE", {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString}},
    {"EMAIL_FINANCEIRO", {"EMAIL_FINANCEIRO", "SacadoEmail", tpString}},
    {"ENDERECO_NUMERO_PLUGBOLETO",
     {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString}},
    {"BAIRRO", {"BAIRRO", "SacadoEnderecoBairro", tpString}},
    {"CEP", {"CEP", "SacadoEnderecoCep", tpString}},
    {"CIDADE", {"CIDADE", "SacadoEnderecoCidade", tpString}},
    {"COMPLEMENTO_CEDENTE", {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString}},
    {"ENDERECO", {"ENDERECO", "SacadoEnderecoLogradouro", tpString}},
    {"SacadoEnderecoPais", {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString}},
    {"UF", {"UF", "SacadoEnderecoUf", tpString}},
    {"NOME_CLIENTE", {"NOME_CLIENTE", "SacadoNome", tpString}},
    {"SacadoTelefone", {"SacadoTelefone", "SacadoTelefone", tpString}},
    {"SacadoCelular", {"SacadoCelular", "SacadoCelular", tpString}},
    {"DATA_EMISSAO", {"DATA_EMISSAO", "TituloDataEmissao", tpString}},
    {"DATA_VENCIMENTO", {"DATA_VENCIMENTO", "TituloDataVencimento", tpString}},
    {"NUMERO_TITULO_BANCO", {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString}},
    {"NUMERO_TITULO", {"NUMERO_TITULO", "TituloNumeroDocumento", tpString}},
    {"VALOR", {"VALOR", "TituloValor", tpMoney}},
    {"ACEITE_COBRANCA", {"ACEITE_COBRANCA", "TituloAceite", tpString}},
    {"TituloDocEspecie", {"TituloDocEspecie", "TituloDocEspecie", tpString}},
    {"", {"", "TituloCodDesconto", tpString}},
    {"DATA_DESCONTO", {"DATA_DESCONTO", "TituloDataDesconto", tpString}},
    {"DESCONTO", {"DESCONTO", "TituloValorDescontoTaxa", tpString}},
    {"", {"", "TituloCodDesconto2", tpString}},
    {"", {"", "TituloDataDesconto2", tpString}},
    {"", {"", "TituloValorDescontoTaxa2", tpString}},
    {"", {"", "TituloCodigoJuros", tpString}},
    {"", {"", "TituloDataJuros", tpString}},
    {"", {"", "TituloValorJuros", tpString}},
    {"TituloCodigoMulta", {"TituloCodigoMulta", "TituloCodigoMulta", tpString}},
    {"TituloDataMulta", {"TituloDataMulta", "TituloDataMulta", tpString}},
    {"MULTA", {"MULTA", "TituloValorMultaTaxa", tpString}},
    {"CODIGO_PROTESTO", {"CODIGO_PROTESTO", "titulocodprotesto", tpString}},
    {"DIAS_PROTESTO", {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString}},
    {"", {"", "TituloCodBaixaDevolucao", tpString}},
    {"", {"", "TituloPrazoBaixa", tpString}},
    {"", {"", "TituloSacadorAvalista", tpString}},
    {"", {"", "TituloSacadorAvalistaEndereco", tpString}},
    {"", {"", "TituloSacadorAvalistaCidade", tpString}},
    {"", {"", "TituloSacadorAvalistaCEP", tpString}},
    {"", {"", "TituloSacadorAvalistaUF", tpString}},
    {"", {"", "TituloInscricaoSacadorAvalista", tpString}},
    {"", {"", "TituloEmissaoBoleto", tpString}},
    {"", {"", "TituloCategoria", tpString}},
    {"", {"", "TituloPostagemBoleto", tpString}},
    {"", {"", "TituloCodEmissaoBloqueto", tpString}},
    {"", {"", "TituloOutrosAcrescimos", tpString}},
    {"", {"", "TituloInformacoesAdicionais", tpString}},
    {"", {"", "TituloInstrucoes", tpString}},
    {"", {"", "TituloParcela", tpString}},
    {"", {"", "TituloVariacaoCarteira", tpString}},
    {"", {"", "TituloCodigoReferencia", tpString}},
    {"", {"", "TituloTipoCobranca", tpString}},
    {"hibrido", {"hibrido", "hibrido", tpBoolean}},
};

// The single printing field: column TIPO_IMPRESSAO_PLUGBOLETO feeds TipoImpressao, typed
// tpInteger.
constexpr EntradaJSON kImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger}},
};

// Here the key itself is the API field name, and the item's column and API name are empty. Code
// that needs the JSON name must read Chave, not Item.NomeColunaAPI. All 11 entries are tpString.
constexpr EntradaJSON kCedente[] = {
    {"CedenteRazaoSocial", {"", "", tpString}},
    {"CedenteNomeFantasia", {"", "", tpString}},
    {"CedenteCPFCNPJ", {"", "", tpString}},
    {"CedenteEnderecoLogradouro", {"", "", tpString}},
    {"CedenteEnderecoNumero", {"", "", tpString}},
    {"CedenteEnderecoComplemento", {"", "", tpString}},
    {"CedenteEnderecoBairro", {"", "", tpString}},
    {"CedenteEnderecoCEP", {"", "", tpString}},
    {"CedenteEnderecoCidadeIBGE", {"", "", tpString}},
    {"CedenteTelefone", {"", "", tpString}},
    {"CedenteEmail", {"", "", tpString}},
};

// Same layout as kCedente: key is the API name, item names empty. ContaValidacaoAtiva and
// ContaImpressaoAtualizada are the only tpBoolean entries; the other eight are tpString.
constexpr EntradaJSON kConta[] = {
    {"ContaCodigoBanco", {"", "", tpString}},
    {"ContaAgencia", {"", "", tpString}},
    {"ContaAgenciaDV", {"", "", tpString}},
    {"ContaNumero", {"", "", tpString}},
    {"ContaNumeroDV", {"", "", tpString}},
    {"ContaTipo", {"", "", tpString}},
    {"ContaCodigoBeneficiario", {"", "", tpString}},
    {"ContaCodigoEmpresa", {"", "", tpString}},
    {"ContaValidacaoAtiva", {"", "", tpBoolean}},
    {"ContaImpressaoAtualizada", {"", "", tpBoolean}},
};

// Same layout as kCedente. Conta and ConvenioDensidaDeRemessa are tpInteger.
// ConvenioReiniciarDiariamente, ConvenioUtilizaVan and ConvenioNossoNumeroBanco are tpBoolean. The
// remaining ten are tpString.
constexpr EntradaJSON kConvenio[] = {
    {"ConvenioNumero", {"", "", tpString}},
    {"ConvenioDescricao", {"", "", tpString}},
    {"ConvenioCarteira", {"", "", tpString}},
    {"ConvenioEspecie", {"", "", tpString}},
    {"ConvenioPadraoCNAB", {"", "", tpString}},
    {"ConvenioReiniciarDiariamente", {"", "", tpBoolean}},
    {"ConvenioNumeroRemessa", {"", "", tpString}},
    {"ConvenioUtilizaVan", {"", "", tpBoolean}},
    {"Conta", {"", "", tpInteger}},
    {"ConvenioDensidaDeRemessa", {"", "", tpInteger}},
    {"ConvenioApiId", {"", "", tpString}},
    {"ConvenioApiKey", {"", "", tpString}},
    {"ConvenioApiSecret", {"", "", tpString}},
    {"ConvenioEstacao", {"", "", tpString}},
    {"ConvenioNossoNumeroBanco", {"", "", tpBoolean}},
};

}  // namespace

// Each accessor wraps a static constexpr array, so its span and the string_views in it stay valid
// for the whole program. The span's length comes from the array, so adding or removing an entry
// needs no other change here.
std::span<const EntradaJSON> ListaCamposTitulo() { return kTitulo; }
std::span<const EntradaJSON> ListaCamposImpressao() { return kImpressao; }
std::span<const EntradaJSON> ListaCamposCedente() { return kCedente; }
std::span<const EntradaJSON> ListaCamposConta() { return kConta; }
std::span<const EntradaJSON> ListaCamposConvenio() { return kConvenio; }

// Linear scan in array order, comparing keys exactly, byte for byte and case-sensitive. With
// duplicate keys the earliest entry wins. An empty span, or a key that is not present, gives
// nullptr.
const EntradaJSON* ProcurarCampo(std::span<const EntradaJSON> lista, std::string_view chave) {
  // The returned pointer points into the caller's span. For the five lists above that is static
  // storage, so it never dangles.
  for (const EntradaJSON& e : lista)
    if (e.Chave == chave) return &e;
  return nullptr;
}

}  // namespace kb::boleto
