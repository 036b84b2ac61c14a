// The names of the engine's enumeration values, in ordinal order.
#include "boleto/tipos.h"

namespace kb::boleto {

namespace {

// Each entry's index is the ordinal it names, so an entry added anywhere but the end gives every
// later ordinal the wrong name; here three entries, index 2 being "tiOutro".
constexpr std::string_view kTipoInscricao[] = {
    "tiPessoaFisica",
    "tiPessoaJuridica",
    "tiOutro",
};
// Two names: index 0 "adSim", index 1 "adNao".
constexpr std::string_view kAceiteDocumento[] = {
    "adSim",
    "adNao",
};
// A pair like the next table's, but with the prefix "a" rather than "t", so the two tables cannot
// share one array.
constexpr std::string_view kImprimeComprovanteEntrega[] = {
    "aSim",
    "aNao",
};
constexpr std::string_view kImprimeFichaRegistro[] = {
    "tSim",
    "tNao",
};
// Four names, "ebBancoEmite" at 0 through "ebBancoNaoReemite" at 3.
constexpr std::string_view kEmissaoBoleto[] = {
    "ebBancoEmite",
    "ebClienteEmite",
    "ebBancoReemite",
    "ebBancoNaoReemite",
};
// Three names; "laOutro" is last, at index 2.
constexpr std::string_view kLayoutArquivo[] = {
    "laCNAB240",
    "laCNAB400",
    "laOutro",
};
// Five names on one line; the order still fixes the ordinals, "tmOutro" being index 4.
constexpr std::string_view kTipoMovimento[] = {
    "tmRemessa", "tmRetorno", "tmRemessaTeste", "tmRetornoTeste", "tmOutro",
};
// Thirty-one names, "edAluguel" at 0 and "edWarrant" at 30; "edOutros" sits at 25, not at the end,
// so it cannot be found as the last entry.
constexpr std::string_view kEspecieDocumento[] = {
    "edAluguel",
    "edApoliceSeguro",
    "edCheque",
    "edContrato",
    "edContribuicaoConfederativa",
    "edCosseguros",
    "edDividaAtivaEstado",
    "edDividaAtivaMunicipio",
    "edDividaAtivaUniao",
    "edDuplicataMercantil",
    "edDuplicataMercantialIndicacao",
    "edDuplicataRural",
    "edDuplicataServico",
    "edDuplicataServicoIndicacao",
    "edFatura",
    "edLetraCambio",
    "edMensalidadeEscolar",
    "edNotaCreditoComercial",
    "edNotaCreditoExportacao",
    "edNotaCreditoIndustrial",
    "edNotaCreditoRural",
    "edNotaDebito",
    "edNotaPromissoria",
    "edNotaPromissoriaRural",
    "edNotaSeguro",
    "edOutros",
    "edParcelaConsorcio",
    "edRecibo",
    "edTriplicataMercantil",
    "edTriplicataServico",
    "edWarrant",
};
// Seventy-one names: those prefixed "toRemessa" take indices 0 to 13 and those prefixed
// "toRetorno" take 14 to 70, each group ending with its OutrasOcorrencias entry.
constexpr std::string_view kTipoOcorrencia[] = {
    "toRemessaRegistrar",
    "toRemessaBaixar",
    "toRemessaDebitarEmConta",
    "toRemessaConcederAbatimento",
    "toRemessaCancelarAbatimento",
    "toRemessaConcederDesconto",
    "toRemessaCancelarDesconto",
    "toRemessaAlterarVencimento",
    "toRemessaProtestar",
    "toRemessaCancelarInstrucaoProtesto",
    "toRemessaDispensarJuros",
    "toRemessaAlterarNomeEnderecoSacado",
    "toRemessaAlterarNumeroControle",
    "toRemessaOutrasOcorrencias",
    "toRetornoRegistroConfirmado",
    "toRetornoRegistroRecusado",
    "toRetornoComandoRecusado",
    "toRetornoLiquidado",
    "toRetornoLiquidadoEmCartorio",
    "toRetornoLiquidadoParcialmente",
    "toRetornoLiquidadoSaldoRestante",
    "toRetornoLiquidadoSemRegistro",
    "toRetornoLiquidadoPorConta",
    "toRetornoBaixaSolicitada",
    "toRetornoBaixado",
    "toRetornoBaixadoPorDevolucao",
    "toRetornoBaixadoFrancoPagamento",
    "toRetornoBaixaPorProtesto",
    "toRetornoRecebimentoInstrucaoBaixar",
    "toRetornoBaixaOuLiquidacaoEstornada",
    "toRetornoTituloEmSer",
    "toRetornoRecebimentoInstrucaoConcederAbatimento",
    "toRetornoAbatimentoConcedido",
    "toRetornoRecebimentoInstrucaoCancelarAbatimento",
    "toRetornoAbatimentoCancelado",
    "toRetornoRecebimentoInstrucaoConcederDesconto",
    "toRetornoDescontoConcedido",
    "toRetornoRecebimentoInstrucaoCancelarDesconto",
    "toRetornoDescontoCancelado",
    "toRetornoRecebimentoInstrucaoAlterarDados",
    "toRetornoDadosAlterados",
    "toRetornoRecebimentoInstrucaoAlterarVencimento",
    "toRetornoVencimentoAlterado",
    "toRetornoAlteracaoDadosNovaEntrada",
    "toRetornoAlteracaoDadosBaixa",
    "toRetornoRecebimentoInstrucaoProtestar",
    "toRetornoProtestado",
    "toRetornoRecebimentoInstrucaoSustarProtesto",
    "toRetornoProtestoSustado",
    "toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente",
    "toRetornoDebitoEmConta",
    "toRetornoRecebimentoInstrucaoAlterarNomeSacado",
    "toRetornoNomeSacadoAlterado",
    "toRetornoRecebimentoInstrucaoAlterarEnderecoSacado",
    "toRetornoEnderecoSacadoAlterado",
    "toRetornoEncaminhadoACartorio",
    "toRetornoRetiradoDeCartorio",
    "toRetornoRecebimentoInstrucaoDispensarJuros",
    "toRetornoJurosDispensados",
    "toRetornoManutencaoTituloVencido",
    "toRetornoRecebimentoInstrucaoAlterarTipoCobranca",
    "toRetornoTipoCobrancaAlterado",
    "toRetornoDespesasProtesto",
    "toRetornoDespesasSustacaoProtesto",
    "toRetornoDebitoCustasAntecipadas",
    "toRetornoCustasCartorioDistribuidor",
    "toRetornoCustasEdital",
    "toRetornoProtestoOuSustacaoEstornado",
    "toRetornoDebitoTarifas",
    "toRetornoAcertoDepositaria",
    "toRetornoOutrasOcorrencias",
};

}  // namespace

// The span is built from the array itself, so its size is the array's element count with no
// separate count to keep in step, and it points into static storage that lives for the whole
// program.
template <>
std::span<const std::string_view> NomesEnum<TTipoInscricao>() {
  return kTipoInscricao;
}
template <>
std::span<const std::string_view> NomesEnum<TAceiteDocumento>() {
  return kAceiteDocumento;
}
// Same form for each enumeration: one specialization returning its own table.
template <>
std::span<const std::string_view> NomesEnum<TImprimeComprovanteEntrega>() {
  return kImprimeComprovanteEntrega;
}
template <>
std::span<const std::string_view> NomesEnum<TImprimeFichaRegistro>() {
  return kImprimeFichaRegistro;
}
// Size 4, from kEmissaoBoleto's four entries.
template <>
std::span<const std::string_view> NomesEnum<TEmissaoBoleto>() {
  return kEmissaoBoleto;
}
template <>
std::span<const std::string_view> NomesEnum<TLayoutArquivo>() {
  return kLayoutArquivo;
}
// Size 5, from the single-line table.
template <>
std::span<const std::string_view> NomesEnum<TTipoMovimento>() {
  return kTipoMovimento;
}
template <>
std::span<const std::string_view> NomesEnum<TEspecieDocumento>() {
  return kEspecieDocumento;
}
// Size 71; index 14, the first "toRetorno" entry, is "toRetornoRegistroConfirmado".
template <>
std::span<const std::string_view> NomesEnum<TTipoOcorrencia>() {
  return kTipoOcorrencia;
}

}  // namespace kb::boleto
