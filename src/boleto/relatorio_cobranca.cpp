// The text report of a collection file: a block about the file, then a block per title with its
// occurrence in words, identifiers, dates, amounts, beneficiary and payer. Numbers and dates
// are written with the library's Brazilian settings, never the machine's locale.
#include <string>

#include "boleto/arquivo_cobranca.h"
#include "boleto/cobranca.h"
#include "boleto/texto.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace kb::boleto {

namespace {

const char* TextoOcorrencia(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return "Registrar o título no banco";
    case toRemessaBaixar: return "Baixar o título no banco";
    case toRemessaDebitarEmConta: return "Debitar em conta";
    case toRemessaConcederAbatimento: return "Conceder abatimento";
    case toRemessaCancelarAbatimento: return "Cancelar abatimento";
    case toRemessaConcederDesconto: return "Conceder desconto";
    case toRemessaCancelarDesconto: return "Cancelar desconto";
    case toRemessaAlterarVencimento: return "Alterar vencimento";
    case toRemessaProtestar: return "Protestar o título";
    case toRemessaCancelarInstrucaoProtesto: return "Cancelar instrução de protesto";
    case toRemessaDispensarJuros: return "Dispensar juros";
    case toRemessaAlterarNomeEnderecoSacado: return "Alterar nome e endereço do sacado";
    case toRemessaOutrasOcorrencias: return "Outras ocorrências de remessa";
    case toRetornoRegistroConfirmado: return "Registro do título foi confirmado";
    case toRetornoRegistroRecusado: return "Registro do título foi recusado";
    case toRetornoComandoRecusado: return "Comando recusado";
    case toRetornoLiquidado: return "O título foi liquidado";
    case toRetornoBaixado: return "O título foi baixado";
    case toRetornoRecebimentoInstrucaoBaixar: return "Recebimento de instrução para baixar título";
    case toRetornoBaixaOuLiquidacaoEstornada: return "Baixa / liquidação estornada";
    case toRetornoTituloEmSer: return "Título em ser";
    case toRetornoRecebimentoInstrucaoConcederAbatimento:
      return "Recebimento de instrução para conceder abatimento";
    case toRetornoAbatimentoConcedido: return "Abatimento concedido";
    case toRetornoRecebimentoInstrucaoCancelarAbatimento:
      return "Recebimento de instrução para cancelar abatimento";
    case toRetornoAbatimentoCancelado: return "Abatimento cancelado";
    case toRetornoRecebimentoInstrucaoConcederDesconto:
      return "Recebimento de instrução para conceder desconto";
    case toRetornoDescontoConcedido: return "Desconto concedido";
    case toRetornoRecebimentoInstrucaoCancelarDesconto:
      return "Recebimento de instrução para cancelar desconto";
    case toRetornoDescontoCancelado: return "Desconto cancelado";
    case toRetornoRecebimentoInstrucaoAlterarDados:
      return "Recebimento de instrução para alterar dados";
    case toRetornoDadosAlterados: return "Dados alterados";
    case toRetornoRecebimentoInstrucaoAlterarVencimento:
      return "Recebimento de instrução para alterar vencimento";
    case toRetornoVencimentoAlterado: return "Vencimento alterado";
    case toRetornoRecebimentoInstrucaoProtestar:
      return "Recebimento de instrução para protestar título";
    case toRetornoProtestado: return "Título protestado";
    case toRetornoRecebimentoInstrucaoSustarProtesto:
      return "Recebimento de instrução para sustar protesto";
    case toRetornoProtestoSustado: return "Protesto sustado";
    case toRetornoDebitoEmConta: return "Debitado em conta";
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
      return "Recebimento de instrução para alterar nome do sacado";
    case toRetornoNomeSacadoAlterado: return "Nome do sacado alterado";
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
      return "Recebimento instrução para alterar endereço do sacado";
    case toRetornoEnderecoSacadoAlterado: return "Endereço do sacado alterado";
    case toRetornoEncaminhadoACartorio: return "Título encaminhado para cartório";
    case toRetornoRetiradoDeCartorio: return "Título retirado do cartório";
    case toRetornoRecebimentoInstrucaoDispensarJuros:
      return "Recebimento de instrucão para dispensar juros";
    case toRetornoJurosDispensados: return "Juros dispensados";
    case toRetornoManutencaoTituloVencido: return "Manutenção de título vencido";
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
      return "Recebimento de instrução para alterar tipo de cobrança";
    case toRetornoTipoCobrancaAlterado: return "Tipo de cobrança alterado";
    case toRetornoDespesasProtesto: return "Despesas com protesto";
    case toRetornoDespesasSustacaoProtesto: return "Despesas com sustação de protesto";
    case toRetornoProtestoOuSustacaoEstornado: return "Protesto ou sustação estornado";
    case toRetornoDebitoTarifas: return "Débito de tarifas";
    case toRetornoOutrasOcorrencias: return "Outra ocorrência de retorno";
    default: return "Outra ocorrência não identificada";
  }
}

// The masks of the document numbers and the postal code: a CPF of 11 digits, a CNPJ of 14, a
// postal code of 8.
constexpr const char* kMascaraCPF = "!000\\.000\\.000\\-00;0; ";
constexpr const char* kMascaraCNPJ = "!##\\.###\\.###\\/####\\-##;0; ";
constexpr const char* kMascaraCEP = "00000-000;0; ";

// "#,##0.00" with the Brazilian separators, rounded to the cent with a half cent to the even.
std::string Valor(Currency v) {
  const int64_t cents = v.CentsHalfEven();
  const uint64_t m = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const std::string inteiro = std::to_string(m / 100);
  std::string out = cents < 0 ? "-" : "";
  for (size_t i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) out += kThousandSeparator;
    out += inteiro[i];
  }
  out += kDecimalSeparator;
  out += static_cast<char>('0' + m % 100 / 10);
  out += static_cast<char>('0' + m % 10);
  return out;
}

bool Vazio(std::string_view texto) { return arquivo::Aparar(texto).empty(); }

// The person lines of the beneficiary or the payer.
void Pessoa(const TkbPessoa& p, StringList& r) {
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      r.Add(" Nome / CPF      : " + p.Nome + " / " + AplicarMascara(kMascaraCPF, p.NumeroCPFCGC));
      break;
    case tiPessoaJuridica:
      r.Add(" Nome / CNPJ     : " + p.Nome + " / " +
            AplicarMascara(kMascaraCNPJ, p.NumeroCPFCGC));
      break;
    case tiOutro:
      r.Add(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC);
      break;
  }
  const TkbEndereco& e = p.Endereco;
  const std::string estado(e.Estado.str()), cep(e.CEP.str());
  if (!Vazio(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + estado + cep))
    r.Add(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro +
          " - " + e.Cidade + " - " + estado + " - " + AplicarMascara(kMascaraCEP, cep));
  const TkbContaBancaria& c = p.ContaBancaria;
  if (!Vazio(c.Banco.Codigo()))
    r.Add(" Banco/Ag./Conta : " + c.Banco.Codigo() + "-" + c.Banco.Digito() + " - " +
          c.Banco.Nome() + " / " + arquivo::Aparar(c.CodigoAgencia) + " / " +
          arquivo::Aparar(c.NumeroConta) + "-" + arquivo::Aparar(c.DigitoConta));
}

void Titulo(const TkbTitulo& t, StringList& r) {
  r.Add("");
  r.Add(std::string("Tipo ocorrência  : ") + TextoOcorrencia(t.TipoOcorrencia));
  if (!Vazio(t.MotivoRejeicaoComando)) r.Add("Motivo rejeição  : " + t.MotivoRejeicaoComando);
  if (!Vazio(t.SeuNumero)) r.Add("Seu número       : " + t.SeuNumero);
  if (!Vazio(t.NossoNumero)) {
    std::string linha = "Nosso número     : " + t.NossoNumero;
    if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1)
      linha += "-" + t.CalcularDigitoNossoNumero();
    r.Add(linha);
  }
  if (!Vazio(t.Carteira)) r.Add("Carteira         : " + t.Carteira);
  if (!Vazio(t.NumeroDocumento)) r.Add("Número documento : " + t.NumeroDocumento);
  const Currency zero;
  auto data = [&](const char* rotulo, TDateTime d) {
    if (d != 0) r.Add(rotulo + DateToStr(d));
  };
  auto valor = [&](const char* rotulo, Currency v) {
    if (v > zero) r.Add(rotulo + Valor(v));
  };
  data("Data documento   : ", t.DataDocumento);
  data("Data vencimento  : ", t.DataVencimento);
  data("Data ocorrência  : ", t.DataOcorrencia);
  data("Data crédito     : ", t.DataCredito);
  r.Add("Valor documento  : " + Valor(t.ValorDocumento));
  valor("Despesa cobrança : ", t.ValorDespesaCobranca);
  data("Abatimento até   : ", t.DataAbatimento);
  valor("Valor abatimento : ", t.ValorAbatimento);
  if (t.ValorDesconto > zero) {
    if (t.DataDesconto != 0) {
      r.Add("Desconto até     : " + DateToStr(t.DataDesconto));
      r.Add("Vr. desconto/dia : " + Valor(t.ValorDesconto));
    } else {
      r.Add("Valor desconto   : " + Valor(t.ValorDesconto));
    }
  }
  if (t.ValorMoraJuros > zero) {
    if (t.DataMoraJuros != 0) {
      r.Add("Juros a partir de: " + DateToStr(t.DataMoraJuros));
      r.Add("Valor juros/dia  : " + Valor(t.ValorMoraJuros));
    } else {
      r.Add("Valor mora/juros : " + Valor(t.ValorMoraJuros));
    }
  }
  valor("Outros acréscimos: ", t.ValorOutrosCreditos);
  valor("Valor IOF        : ", t.ValorIOF);
  if (t.DataCredito != 0)
    r.Add("Valor do crédito : " +
          Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto +
                t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas));
  data("Protestar em     : ", t.DataProtesto);
  data("Baixar em        : ", t.DataBaixa);
  r.Add("CEDENTE");
  Pessoa(t.Cedente, r);
  if (!Vazio(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente))
    r.Add(" Código cedente  : " + arquivo::Aparar(t.Cedente.CodigoCedente) + "-" +
          arquivo::Aparar(t.Cedente.DigitoCodigoCedente));
  r.Add("SACADO");
  Pessoa(t.Sacado, r);
  const std::string instrucoes = t.Instrucoes.Text();
  if (!Vazio(instrucoes)) {
    r.Add("<INSTRUÇÕES>     :");
    r.Add(instrucoes);
  }
  r.Add("");
  r.Add(std::string(80, '-'));
}

}  // namespace

StringList TkbCobranca::GerarRelatorio() const {
  StringList r;
  r.Add(std::string(80, '='));
  r.Add("");
  r.Add("Nome do arquivo  : " + NomeArquivo);
  r.Add("Número do arquivo: " + std::to_string(NumeroArquivo));
  r.Add("Data do arquivo  : " + DateTimeToStr(DataArquivo));
  switch (LayoutArquivo) {
    case laCNAB240: r.Add("Layout do arquivo: CNAB240"); break;
    case laCNAB400: r.Add("Layout do arquivo: CNAB400"); break;
    case laOutro: r.Add("Layout do arquivo: Outro"); break;
  }
  switch (TipoMovimento) {
    case tmRemessa: r.Add("Tipo de movimento: Remessa"); break;
    case tmRetorno: r.Add("Tipo de movimento: Retorno"); break;
    case tmRemessaTeste: r.Add("Tipo de movimento: Remessa - Teste"); break;
    case tmRetornoTeste: r.Add("Tipo de movimento: Retorno - Teste"); break;
    case tmOutro: r.Add("Tipo de movimento: Outro"); break;
  }
  r.Add("");
  r.Add(std::string(80, '='));
  for (int i = 0; i < Titulos.Count(); ++i) Titulo(Titulos[i], r);
  return r;
}

}  // namespace kb::boleto
