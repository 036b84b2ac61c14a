// The boleto engine's enumerations, with their ordinal values fixed (the collection files and
// the title files store them), and the names of their values in order.
#pragma once

#include <span>
#include <string_view>

namespace kb::boleto {

enum TTipoInscricao { tiPessoaFisica = 0, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento { adSim = 0, adNao };
enum TImprimeComprovanteEntrega { aSim = 0, aNao };
enum TImprimeFichaRegistro { tSim = 0, tNao };
enum TEmissaoBoleto { ebBancoEmite = 0, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo { laCNAB240 = 0, laCNAB400, laOutro };
enum TTipoMovimento { tmRemessa = 0, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

enum TEspecieDocumento {
  edAluguel = 0,
  edApoliceSeguro,
  edCheque,
  edContrato,
  edContribuicaoConfederativa,
  edCosseguros,
  edDividaAtivaEstado,
  edDividaAtivaMunicipio,
  edDividaAtivaUniao,
  edDuplicataMercantil,
  edDuplicataMercantialIndicacao,
  edDuplicataRural,
  edDuplicataServico,
  edDuplicataServicoIndicacao,
  edFatura,
  edLetraCambio,
  edMensalidadeEscolar,
  edNotaCreditoComercial,
  edNotaCreditoExportacao,
  edNotaCreditoIndustrial,
  edNotaCreditoRural,
  edNotaDebito,
  edNotaPromissoria,
  edNotaPromissoriaRural,
  edNotaSeguro,
  edOutros,
  edParcelaConsorcio,
  edRecibo,
  edTriplicataMercantil,
  edTriplicataServico,
  edWarrant,
};

enum TTipoOcorrencia {
  // Remittance occurrences.
  toRemessaRegistrar = 0,
  toRemessaBaixar,
  toRemessaDebitarEmConta,
  toRemessaConcederAbatimento,
  toRemessaCancelarAbatimento,
  toRemessaConcederDesconto,
  toRemessaCancelarDesconto,
  toRemessaAlterarVencimento,
  toRemessaProtestar,
  toRemessaCancelarInstrucaoProtesto,
  toRemessaDispensarJuros,
  toRemessaAlterarNomeEnderecoSacado,
  toRemessaAlterarNumeroControle,
  toRemessaOutrasOcorrencias,
  // Return occurrences.
  toRetornoRegistroConfirmado,
  toRetornoRegistroRecusado,
  toRetornoComandoRecusado,
  toRetornoLiquidado,
  toRetornoLiquidadoEmCartorio,
  toRetornoLiquidadoParcialmente,
  toRetornoLiquidadoSaldoRestante,
  toRetornoLiquidadoSemRegistro,
  toRetornoLiquidadoPorConta,
  toRetornoBaixaSolicitada,
  toRetornoBaixado,
  toRetornoBaixadoPorDevolucao,
  toRetornoBaixadoFrancoPagamento,
  toRetornoBaixaPorProtesto,
  toRetornoRecebimentoInstrucaoBaixar,
  toRetornoBaixaOuLiquidacaoEstornada,
  toRetornoTituloEmSer,
  toRetornoRecebimentoInstrucaoConcederAbatimento,
  toRetornoAbatimentoConcedido,
  toRetornoRecebimentoInstrucaoCancelarAbatimento,
  toRetornoAbatimentoCancelado,
  toRetornoRecebimentoInstrucaoConcederDesconto,
  toRetornoDescontoConcedido,
  toRetornoRecebimentoInstrucaoCancelarDesconto,
  toRetornoDescontoCancelado,
  toRetornoRecebimentoInstrucaoAlterarDados,
  toRetornoDadosAlterados,
  toRetornoRecebimentoInstrucaoAlterarVencimento,
  toRetornoVencimentoAlterado,
  toRetornoAlteracaoDadosNovaEntrada,
  toRetornoAlteracaoDadosBaixa,
  toRetornoRecebimentoInstrucaoProtestar,
  toRetornoProtestado,
  toRetornoRecebimentoInstrucaoSustarProtesto,
  toRetornoProtestoSustado,
  toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente,
  toRetornoDebitoEmConta,
  toRetornoRecebimentoInstrucaoAlterarNomeSacado,
  toRetornoNomeSacadoAlterado,
  toRetornoRecebimentoInstrucaoAlterarEnderecoSacado,
  toRetornoEnderecoSacadoAlterado,
  toRetornoEncaminhadoACartorio,
  toRetornoRetiradoDeCartorio,
  toRetornoRecebimentoInstrucaoDispensarJuros,
  toRetornoJurosDispensados,
  toRetornoManutencaoTituloVencido,
  toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
  toRetornoTipoCobrancaAlterado,
  toRetornoDespesasProtesto,
  toRetornoDespesasSustacaoProtesto,
  toRetornoDebitoCustasAntecipadas,
  toRetornoCustasCartorioDistribuidor,
  toRetornoCustasEdital,
  toRetornoProtestoOuSustacaoEstornado,
  toRetornoDebitoTarifas,
  toRetornoAcertoDepositaria,
  toRetornoOutrasOcorrencias,
};

// The names of an enumeration's values, by ordinal ("edRecibo" is
// NomesEnum<TEspecieDocumento>()[27]).
template <typename E>
std::span<const std::string_view> NomesEnum();

template <>
std::span<const std::string_view> NomesEnum<TTipoInscricao>();
template <>
std::span<const std::string_view> NomesEnum<TAceiteDocumento>();
template <>
std::span<const std::string_view> NomesEnum<TImprimeComprovanteEntrega>();
template <>
std::span<const std::string_view> NomesEnum<TImprimeFichaRegistro>();
template <>
std::span<const std::string_view> NomesEnum<TEmissaoBoleto>();
template <>
std::span<const std::string_view> NomesEnum<TLayoutArquivo>();
template <>
std::span<const std::string_view> NomesEnum<TTipoMovimento>();
template <>
std::span<const std::string_view> NomesEnum<TEspecieDocumento>();
template <>
std::span<const std::string_view> NomesEnum<TTipoOcorrencia>();

}  // namespace kb::boleto
