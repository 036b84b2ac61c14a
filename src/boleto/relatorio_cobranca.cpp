// The text report of a collection file: a block about the file, then a block per title with its
// occurrence in words, identifiers, dates, amounts, beneficiary and payer. Numbers and dates
// are written with the library's Brazilian settings, never the machine's locale.
#include <cstdio>
#include <functional>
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
const std::string kIgual(80, '=');
const std::string kTraco(80, '-');

// "#,##0.00" with the Brazilian separators, rounded to the cent with a half cent to the even.
std::string Valor(Currency v) { return arquivo::TextoCentavos(v.CentsHalfEven()); }

bool Vazio(std::string_view texto) {
  for (char ch : texto)
    if (static_cast<unsigned char>(ch) > ' ') return false;
  return true;
}

using Linha = std::function<void(std::string_view)>;

// The lines of a block, each built in one reused text and handed on.
class Bloco {
 public:
  explicit Bloco(const Linha& linha) : linha_(linha) {}
  // A line of a label and its value(s).
  template <class... Partes>
  void operator()(std::string_view rotulo, const Partes&... partes) {
    texto_.assign(rotulo);
    (texto_.append(partes), ...);
    linha_(texto_);
  }
  void Data(std::string_view rotulo, TDateTime d) {
    if (d == 0) return;
    texto_.assign(rotulo);
    AppendData(d);
    linha_(texto_);
  }
  void Valor(std::string_view rotulo, Currency v) {
    if (v > Currency()) (*this)(rotulo, boleto::Valor(v));
  }
  std::string& texto() { return texto_; }
  void Soltar() { linha_(texto_); }

 private:
  void AppendData(TDateTime d) {
    // DateToStr's "dd/mm/yyyy" of the date's parts.
    const DateParts p = DecodeDateTime(d);
    if (p.year < 0 || p.year > 9999) {
      texto_ += DateToStr(d);
      return;
    }
    char t[16];
    std::snprintf(t, sizeof t, "%02d/%02d/%04d", p.day, p.month, p.year);
    texto_ += t;
  }
  const Linha& linha_;
  std::string texto_;
};

// The person lines of the beneficiary or the payer.
void Pessoa(const TkbPessoa& p, Bloco& b) {
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      b(" Nome / CPF      : ", p.Nome, " / ", AplicarMascara(kMascaraCPF, p.NumeroCPFCGC));
      break;
    case tiPessoaJuridica:
      b(" Nome / CNPJ     : ", p.Nome, " / ", AplicarMascara(kMascaraCNPJ, p.NumeroCPFCGC));
      break;
    case tiOutro:
      b(" Nome / Inscrição: ", p.Nome, " / ", p.NumeroCPFCGC);
      break;
  }
  const TkbEndereco& e = p.Endereco;
  const std::string_view estado = e.Estado, cep = e.CEP;
  if (!Vazio(e.Rua) || !Vazio(e.Numero) || !Vazio(e.Complemento) || !Vazio(e.Bairro) ||
      !Vazio(e.Cidade) || !Vazio(estado) || !Vazio(cep))
    b(" Endereço        : ", e.Rua, " ", e.Numero, " ", e.Complemento, " - ", e.Bairro, " - ",
      e.Cidade, " - ", estado, " - ", AplicarMascara(kMascaraCEP, cep));
  const TkbContaBancaria& c = p.ContaBancaria;
  if (!Vazio(c.Banco.Codigo()))
    b(" Banco/Ag./Conta : ", c.Banco.Codigo(), "-", c.Banco.Digito(), " - ", c.Banco.Nome(), " / ",
      arquivo::Aparar(c.CodigoAgencia), " / ", arquivo::Aparar(c.NumeroConta), "-",
      arquivo::Aparar(c.DigitoConta));
}

}  // namespace

void RelatorioDoTitulo(const TkbTitulo& t, const Linha& linha) {
  Bloco b(linha);
  const Currency zero;
  b("");
  b("Tipo ocorrência  : ", std::string_view(TextoOcorrencia(t.TipoOcorrencia)));
  if (!Vazio(t.MotivoRejeicaoComando)) b("Motivo rejeição  : ", t.MotivoRejeicaoComando);
  if (!Vazio(t.SeuNumero)) b("Seu número       : ", t.SeuNumero);
  if (!Vazio(t.NossoNumero)) {
    if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1)
      b("Nosso número     : ", t.NossoNumero, "-", t.CalcularDigitoNossoNumero());
    else
      b("Nosso número     : ", t.NossoNumero);
  }
  if (!Vazio(t.Carteira)) b("Carteira         : ", t.Carteira);
  if (!Vazio(t.NumeroDocumento)) b("Número documento : ", t.NumeroDocumento);
  b.Data("Data documento   : ", t.DataDocumento);
  b.Data("Data vencimento  : ", t.DataVencimento);
  b.Data("Data ocorrência  : ", t.DataOcorrencia);
  b.Data("Data crédito     : ", t.DataCredito);
  b("Valor documento  : ", Valor(t.ValorDocumento));
  b.Valor("Despesa cobrança : ", t.ValorDespesaCobranca);
  b.Data("Abatimento até   : ", t.DataAbatimento);
  b.Valor("Valor abatimento : ", t.ValorAbatimento);
  if (t.ValorDesconto > zero) {
    if (t.DataDesconto != 0) {
      b.Data("Desconto até     : ", t.DataDesconto);
      b("Vr. desconto/dia : ", Valor(t.ValorDesconto));
    } else {
      b("Valor desconto   : ", Valor(t.ValorDesconto));
    }
  }
  if (t.ValorMoraJuros > zero) {
    if (t.DataMoraJuros != 0) {
      b.Data("Juros a partir de: ", t.DataMoraJuros);
      b("Valor juros/dia  : ", Valor(t.ValorMoraJuros));
    } else {
      b("Valor mora/juros : ", Valor(t.ValorMoraJuros));
    }
  }
  b.Valor("Outros acréscimos: ", t.ValorOutrosCreditos);
  b.Valor("Valor IOF        : ", t.ValorIOF);
  if (t.DataCredito != 0)
    b("Valor do crédito : ",
      Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto +
            t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas));
  b.Data("Protestar em     : ", t.DataProtesto);
  b.Data("Baixar em        : ", t.DataBaixa);
  b("CEDENTE");
  Pessoa(t.Cedente, b);
  if (!Vazio(t.Cedente.CodigoCedente) || !Vazio(t.Cedente.DigitoCodigoCedente))
    b(" Código cedente  : ", arquivo::Aparar(t.Cedente.CodigoCedente), "-",
      arquivo::Aparar(t.Cedente.DigitoCodigoCedente));
  b("SACADO");
  Pessoa(t.Sacado, b);
  if (!t.Instrucoes.Empty()) {
    std::string& instrucoes = b.texto();
    instrucoes.clear();
    for (const std::string& l : t.Instrucoes) (instrucoes += l) += "\r\n";
    if (!Vazio(instrucoes)) {
      const std::string texto = std::move(instrucoes);
      b("<INSTRUÇÕES>     :");
      b(texto);
    }
  }
  b("");
  b(std::string_view(kTraco));
}

void RelatorioDoArquivo(const TkbCobranca& c, const Linha& linha) {
  Bloco b(linha);
  b(std::string_view(kIgual));
  b("");
  b("Nome do arquivo  : ", c.NomeArquivo);
  b("Número do arquivo: ", std::to_string(c.NumeroArquivo));
  b("Data do arquivo  : ", DateTimeToStr(c.DataArquivo));
  switch (c.LayoutArquivo) {
    case laCNAB240: b("Layout do arquivo: CNAB240"); break;
    case laCNAB400: b("Layout do arquivo: CNAB400"); break;
    case laOutro: b("Layout do arquivo: Outro"); break;
  }
  switch (c.TipoMovimento) {
    case tmRemessa: b("Tipo de movimento: Remessa"); break;
    case tmRetorno: b("Tipo de movimento: Retorno"); break;
    case tmRemessaTeste: b("Tipo de movimento: Remessa - Teste"); break;
    case tmRetornoTeste: b("Tipo de movimento: Retorno - Teste"); break;
    case tmOutro: b("Tipo de movimento: Outro"); break;
  }
  b("");
  b(std::string_view(kIgual));
}

StringList TkbCobranca::GerarRelatorio() const {
  StringList r;
  const Linha linha = [&r](std::string_view l) { r.Add(std::string(l)); };
  RelatorioDoArquivo(*this, linha);
  for (int i = 0; i < Titulos.Count(); ++i) RelatorioDoTitulo(Titulos[i], linha);
  return r;
}

}  // namespace kb::boleto
