// The title and its parts: defaults, Assign, the bank code writer, and the computed properties
// that go through the bank plug-ins (check digit, barcode, bank name).
#include "boleto/titulo.h"

#include "boleto/digitos.h"
#include "boleto/registro.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace kb::boleto {

void TkbEndereco::Assign(const TkbEndereco& AEndereco) {
  Rua = AEndereco.Rua;
  Numero = AEndereco.Numero;
  Complemento = AEndereco.Complemento;
  Bairro = AEndereco.Bairro;
  Cidade = AEndereco.Cidade;
  Estado = AEndereco.Estado;
  CEP = AEndereco.CEP;
  EMail = AEndereco.EMail;
}

void TkbBanco::SetCodigo(std::string_view codigo) {
  std::string fitted = AjustarTexto(codigo, 3, false, U'0');
  codigo_ = fitted == "000" ? std::string() : std::move(fitted);
}

std::string TkbBanco::Digito() const {
  return codigo_.empty() ? std::string() : DigitoModulo11(codigo_, 9);
}

std::string TkbBanco::Nome() const {
  const std::string codigo = AjustarTexto(codigo_, 3, false, U'0');
  const PluginBanco& plugin = PluginOuErro(codigo, mensagens::kBancoIndisponivel);
  if (!plugin.nome) throw Exception(Mensagem(mensagens::kNomeIndisponivel, {codigo}));
  return plugin.nome;
}

void TkbContaBancaria::Assign(const TkbContaBancaria& AContaBancaria) {
  const TkbContaBancaria& a = AContaBancaria;
  Banco.Assign(a.Banco);
  CodigoAgencia = a.CodigoAgencia;
  DigitoAgencia = a.DigitoAgencia;
  PostoAgencia = a.PostoAgencia;
  NumeroConta = a.NumeroConta;
  DigitoConta = a.DigitoConta;
  NomeCliente = a.NomeCliente;
  TipoConta = a.TipoConta;
  UsoBanco = a.UsoBanco;
  TipoContrato = a.TipoContrato;
  NumeroContrato = a.NumeroContrato;
  DigitoContrato = a.DigitoContrato;
}

void TkbPessoa::Assign(const TkbPessoa& APessoa) {
  TipoInscricao = APessoa.TipoInscricao;
  NumeroCPFCGC = APessoa.NumeroCPFCGC;
  Nome = APessoa.Nome;
  EnderecoCedente = APessoa.EnderecoCedente;
  RazaoSocial = APessoa.RazaoSocial;
  Endereco.Assign(APessoa.Endereco);
  ContaBancaria.Assign(APessoa.ContaBancaria);
}

void TkbCedente::Assign(const TkbCedente& ACedente) {
  TkbPessoa::Assign(ACedente);
  CodigoConvenio = ACedente.CodigoConvenio;
  CodigoCedente = ACedente.CodigoCedente;
  DigitoCodigoCedente = ACedente.DigitoCodigoCedente;
  LinhaDigitavelRecibPagador = ACedente.LinhaDigitavelRecibPagador;
  Cedente7posicoes = ACedente.Cedente7posicoes;
}

TkbTitulo::TkbTitulo(ui::Component* AOwner) : ui::Component(AOwner) {}

void TkbTitulo::Assign(const TkbTitulo& ATitulo) {
  const TkbTitulo& a = ATitulo;
  OcorrenciaOriginal = a.OcorrenciaOriginal;
  TipoOcorrencia = a.TipoOcorrencia;
  MotivoRejeicaoComando = a.MotivoRejeicaoComando;
  Cedente.Assign(a.Cedente);
  Sacado.Assign(a.Sacado);
  SacadoAvalista.Assign(a.SacadoAvalista);
  LocalPagamento = a.LocalPagamento;
  SeuNumero = a.SeuNumero;
  NossoNumero = a.NossoNumero;
  NumeroDocumento = a.NumeroDocumento;
  Carteira = a.Carteira;
  AceiteDocumento = a.AceiteDocumento;
  ImprimeComprovanteEntrega = a.ImprimeComprovanteEntrega;
  ImprimeFichaRegistro = a.ImprimeFichaRegistro;
  EspecieDocumento = a.EspecieDocumento;
  DataProcessamento = a.DataProcessamento;
  DataDocumento = a.DataDocumento;
  DataVencimento = a.DataVencimento;
  DataOcorrencia = a.DataOcorrencia;
  DataCredito = a.DataCredito;
  DataAbatimento = a.DataAbatimento;
  DataDesconto = a.DataDesconto;
  DataMoraJuros = a.DataMoraJuros;
  DataProtesto = a.DataProtesto;
  DataBaixa = a.DataBaixa;
  ValorDocumento = a.ValorDocumento;
  ValorDespesaCobranca = a.ValorDespesaCobranca;
  ValorAbatimento = a.ValorAbatimento;
  ValorDesconto = a.ValorDesconto;
  ValorMoraJuros = a.ValorMoraJuros;
  ValorIOF = a.ValorIOF;
  ValorOutrasDespesas = a.ValorOutrasDespesas;
  ValorOutrosCreditos = a.ValorOutrosCreditos;
  Instrucoes = a.Instrucoes;
  EmissaoBoleto = a.EmissaoBoleto;
  DescontoAbatimento = a.DescontoAbatimento;
  ValorCobrado = a.ValorCobrado;
  Parcela = a.Parcela;
  TipoIdentificadorBoleto = a.TipoIdentificadorBoleto;
  CobrancaRegistrada = a.CobrancaRegistrada;
  GeraObsevacaoPadraoVariaveis = a.GeraObsevacaoPadraoVariaveis;
}

std::string TkbTitulo::CalcularDigitoNossoNumero() const {
  const std::string codigo = CodigoBoleto(Cedente.ContaBancaria.Banco.Codigo());
  const PluginBanco& plugin = PluginOuErro(codigo, mensagens::kBoletosIndisponiveis);
  if (!plugin.CalcularDigitoNossoNumero)
    throw Exception(Mensagem(mensagens::kDigitoIndisponivel, {codigo}));
  return plugin.CalcularDigitoNossoNumero(*this);
}

namespace {

// A barcode that could not have 44 digits: no boleto, so refused with the title's nosso número.
constexpr const char* kVencimentoFora =
    "O vencimento %s do título de nosso número %s não cabe no código de barras (fator de "
    "vencimento %s)";
constexpr const char* kValorFora =
    "O valor %s do título de nosso número %s não cabe no código de barras, que aceita até "
    "99.999.999,99";
constexpr const char* kCampoLivreFora =
    "O campo livre do banco %s para o título de nosso número %s tem %s caracteres, e o código de "
    "barras precisa de 25";

constexpr int64_t kCentavosMaximo = 9'999'999'999;  // ten digits

// The value in at least `largura` digits, zeros in front.
void Digitos(std::string& out, uint64_t v, int largura) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (end - p < largura) *--p = '0';
  out.append(p, static_cast<size_t>(end - p));
}

// The amount in cents as "0000000000" writes it: ten digits, a "-" in front when negative.
void Centavos(std::string& out, int64_t centavos) {
  if (centavos < 0) out += '-';
  Digitos(out, centavos < 0 ? 0 - static_cast<uint64_t>(centavos) : static_cast<uint64_t>(centavos),
          10);
}

}  // namespace

TkbCobCodBar TkbTitulo::CodigoBarra() {
  TkbCobCodBar barra;
  std::string& c = barra.Codigo;
  c.reserve(48);
  const std::string codigo = CodigoBoleto(Cedente.ContaBancaria.Banco.Codigo());
  c += codigo;
  c += '9';
  const long fator = FatorVencimentoDias(DataVencimento);
  if (fator >= 0 && fator <= 9999) {
    Digitos(c, static_cast<uint64_t>(fator), 4);
  } else {
    // Fitted as text: a short negative factor keeps its "-" (refused by the check digit), a
    // longer one is refused below.
    ZerosEsquerdaEm(c, std::to_string(fator), 4);
  }
  const int64_t centavos = ValorDocumento.CentsHalfEven();
  Centavos(c, centavos);

  const PluginBanco& plugin = PluginOuErro(codigo, mensagens::kBoletosIndisponiveis);
  if (!plugin.GetCampoLivreCodigoBarra)
    throw Exception(Mensagem(mensagens::kCodigoBarrasIndisponivel, {codigo}));
  const size_t inicio = c.size();
  plugin.GetCampoLivreCodigoBarra(*this, c);

  // What would not give 44 digits, after the plug-in's own messages.
  if (fator < -999 || fator > 9999)
    throw Exception(
        Mensagem(kVencimentoFora, {DateToStr(DataVencimento), NossoNumero, std::to_string(fator)}));
  if (centavos > kCentavosMaximo)
    throw Exception(
        Mensagem(kValorFora, {FormatFloat("#,##0.00", ValorDocumento.ToDouble()), NossoNumero}));
  const std::string_view livre = std::string_view(c).substr(inicio);
  const size_t tamanho = IsAscii(livre) ? livre.size() : Utf8Length(livre);
  if (tamanho != 25)
    throw Exception(Mensagem(kCampoLivreFora, {codigo, NossoNumero, std::to_string(tamanho)}));

  if (Cedente.ContaBancaria.Banco.Codigo() == "021")
    ChaveASBACE.assign(livre);
  else
    ChaveASBACE.clear();

  // The general check digit over the 43 characters, the same for every bank.
  const int r = Modulo11Resto(c, 9);
  c.insert(c.begin() + 4, static_cast<char>(r <= 1 ? '1' : '0' + 11 - r));
  return barra;
}

}  // namespace kb::boleto
