// The title and its parts: defaults, Assign, the bank code writer, and the computed properties
// that go through the bank plug-ins (check digit, barcode, bank name).
#include "boleto/titulo.h"

#include <array>
#include <bit>
#include <cstring>

#include "boleto/digitos.h"
#include "boleto/rascunho.h"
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
  std::string fitted = CodigoDoBanco(codigo);
  codigo_ = fitted == "000" ? std::string() : std::move(fitted);
}

std::string TkbBanco::Digito() const {
  return codigo_.empty() ? std::string() : DigitoModulo11(codigo_, 9);
}

std::string TkbBanco::Nome() const {
  const std::string codigo = CodigoDoBanco(codigo_);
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
  // The digit of a title its bank's code cannot carry is not given: the title is refused here
  // as its barcode refuses it. Past the check the digit's own fields hold their numbers.
  CabeNoCodigo(plugin, *this);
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

// The value in at least `largura` digits, zeros in front, written in place from the right, two
// digits a step.
void Digitos(Rascunho& out, uint64_t v, int largura) {
  static constexpr char kPares[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243"
      "4445464748495051525354555657585960616263646566676869707172737475767778798081828384858687"
      "888990919293949596979899";
  static constexpr auto kPotencias = [] {
    std::array<uint64_t, 20> p{};
    uint64_t x = 1;
    for (uint64_t& e : p) {
      e = x;
      x *= 10;
    }
    return p;
  }();
  size_t n = static_cast<size_t>(largura);  // 1 to 20: as many digits as v has
  while (n < kPotencias.size() && v >= kPotencias[n]) ++n;
  char* p = out.Estender(n) + n;
  for (size_t i = 0; i + 1 < n; i += 2) {
    const size_t par = 2 * static_cast<size_t>(v % 100);
    v /= 100;
    *--p = kPares[par + 1];
    *--p = kPares[par];
  }
  if (n % 2 != 0) *--p = static_cast<char>('0' + v % 10);
}

// The eight decimal digits of v (below 100 000 000), zeros in front, as the eight bytes of a
// word in the order they are written: the halves, their hundreds and their tens are split in
// lanes of the word at once (v / 100 as v * 10486 >> 20 below 10 000, v / 10 as v * 103 >> 10
// below 100, both exact there).
uint64_t OitoDigitos(uint32_t v) {
  static_assert(std::endian::native == std::endian::little, "the word's first byte is its lowest");
  uint64_t x = (v / 10000) | (uint64_t{v % 10000} << 32);  // 32-bit lanes: the two halves
  uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = q | ((x - q * 100) << 16);  // 16-bit lanes: pairs of digits
  q = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  x = q | ((x - q * 10) << 8);  // bytes: the digits
  return x + 0x3030303030303030ULL;
}

// The due-date factor as "0000" writes it (0 to 9 999).
void Fator4(Rascunho& out, uint32_t fator) {
  const uint64_t oito = OitoDigitos(fator);
  const auto quatro = static_cast<uint32_t>(oito >> 32);  // the last four of the eight
  std::memcpy(out.Estender(4), &quatro, 4);
}

// The amount in cents as "0000000000" writes it: ten digits, a "-" in front when negative.
void Centavos(Rascunho& out, int64_t centavos) {
  if (centavos >= 0 && centavos <= kCentavosMaximo) {  // the usual amount: ten digits at once
    const auto v = static_cast<uint64_t>(centavos);
    const auto alto = static_cast<uint32_t>(v / 100'000'000);  // the first two digits
    const uint64_t oito = OitoDigitos(static_cast<uint32_t>(v % 100'000'000));
    char* p = out.Estender(10);
    p[0] = static_cast<char>('0' + alto / 10);
    p[1] = static_cast<char>('0' + alto % 10);
    std::memcpy(p + 2, &oito, 8);
    return;
  }
  if (centavos < 0) out += '-';
  Digitos(out, centavos < 0 ? 0 - static_cast<uint64_t>(centavos) : static_cast<uint64_t>(centavos),
          10);
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

// The code a boleto looks its plug-in up by (CodigoBoleto), and its plug-in (nullptr when none
// has it). A stored code of three digits, the usual one, is taken as it stands and looked up by
// its number. A code that does not fit three characters has no plug-in: no boleto.
const PluginBanco* CodigoBoletoEm(char (&out)[3], const std::string& stored) {
  const char* c = stored.data();
  if (stored.size() == 3 && Digito(c[0]) && Digito(c[1]) && Digito(c[2]) &&
      !(c[0] == '2' && c[1] == '2' && c[2] == '9')) {
    std::memcpy(out, c, 3);
    return ProcurarBanco((c[0] - '0') * 100 + (c[1] - '0') * 10 + (c[2] - '0'));
  }
  const std::string codigo = CodigoBoleto(stored);
  if (codigo.size() != 3) throw Exception(Mensagem(mensagens::kBoletosIndisponiveis, {codigo}));
  std::memcpy(out, codigo.data(), 3);
  return ProcurarBanco(std::string_view(out, 3));
}

}  // namespace

TkbCobCodBar TkbTitulo::CodigoBarra() {
  // What a barcode reads lies together, from the account's bank to ChaveASBACE (titulo.h):
  // its cache lines asked for at once, their reads from memory overlap instead of following
  // one another.
  const char* const primeiro = reinterpret_cast<const char*>(&Cedente.ContaBancaria.Banco);
  const char* const fim = reinterpret_cast<const char*>(&ChaveASBACE + 1);
  for (const char* p = primeiro; p < fim; p += 64) __builtin_prefetch(p);
  // The 43 characters without the general check digit, which goes in at the fifth position.
  char banco[3];
  const PluginBanco* const encontrado = CodigoBoletoEm(banco, Cedente.ContaBancaria.Banco.Codigo());
  const std::string_view codigo(banco, 3);
  Rascunho c;
  c += codigo;
  c += '9';
  const long fator = FatorVencimentoDias(DataVencimento);
  if (fator >= 0 && fator <= 9999) {
    Fator4(c, static_cast<uint32_t>(fator));
  } else {
    // Fitted as text: a short negative factor keeps its "-" (refused by the check digit), a
    // longer one is refused below.
    ZerosEsquerdaEm(c, std::to_string(fator), 4);
  }
  const int64_t centavos = ValorDocumento.CentsHalfEven();
  Centavos(c, centavos);

  if (!encontrado) throw Exception(Mensagem(mensagens::kBoletosIndisponiveis, {codigo}));
  const PluginBanco& plugin = *encontrado;
  if (!plugin.GetCampoLivreCodigoBarra)
    throw Exception(Mensagem(mensagens::kCodigoBarrasIndisponivel, {codigo}));
  const size_t inicio = c.size();
  // The free field begins at position 20 of the barcode (the general digit goes in before it).
  c.Posicionar(20 - static_cast<int>(inicio));
  CampoLivreEm(plugin, *this, c);

  // What would not give 44 digits, after the plug-in's own messages.
  if (fator < -999 || fator > 9999)
    throw Exception(
        Mensagem(kVencimentoFora, {DateToStr(DataVencimento), NossoNumero, std::to_string(fator)}));
  if (centavos > kCentavosMaximo)
    throw Exception(
        Mensagem(kValorFora, {FormatFloat("#,##0.00", ValorDocumento.ToDouble()), NossoNumero}));
  // The general check digit over the 43 characters, the same for every bank, computed first:
  // when every character is a digit and there are 43, the free field has its 25 and nothing
  // else needs reading. Otherwise the free field's length is refused first, then (ChaveASBACE
  // set) the digit is computed again to raise the conversion error of its non-digit.
  int r = 0;
  bool digitos = c.size() == 43 && RestoCodigo43(c.data(), r);  // the usual code, at once
  if (!digitos) {
    try {
      r = Modulo11Resto(c, 9);
      digitos = true;
    } catch (const EConvertError&) {
    }
  }
  const std::string_view livre = c.view().substr(inicio);
  if (!digitos || c.size() != 43) {
    const size_t tamanho = IsAscii(livre) ? livre.size() : Utf8Length(livre);
    if (tamanho != 25)
      throw Exception(Mensagem(kCampoLivreFora, {codigo, NossoNumero, std::to_string(tamanho)}));
  }

  if (codigo == "021")  // the stored code itself: only 229 becomes another
    ChaveASBACE.assign(livre);
  else if (!ChaveASBACE.empty())
    ChaveASBACE.clear();

  if (!digitos) [[unlikely]]
    Modulo11Resto(c, 9);  // raises; past it the code has 43 digits
  // Past the digit the 43 characters are digits: the code is laid out at once, in place.
  TkbCobCodBar barra;
  char* codigo_barra = barra.Codigo.Espaco(44, true);
  std::memcpy(codigo_barra, c.data(), 4);
  codigo_barra[4] = static_cast<char>(r <= 1 ? '1' : '0' + 11 - r);
  std::memcpy(codigo_barra + 5, c.data() + 4, 39);
  return barra;
}

}  // namespace kb::boleto
