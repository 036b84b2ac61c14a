// The PIX charges of a boleto title: the routines on the records, and the title's five methods
// that fill the records and keep the result in QRCodePix.
#include "boleto/pix/pix_cobranca.h"

#include <algorithm>
#include <cstdint>

#include "common/rotinas.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::pix {

namespace {

constexpr double kBancoItau = 341;

bool BancoServido(const TConfiguracaoPix& config) { return config.CodigoBanco == kBancoItau; }

TPixCDAmbienteLoc AmbienteDe(int ordinal) {
  if (ordinal < 0 || ordinal > 2)
    throw EPixException("Ambiente PIX inválido: " + std::to_string(ordinal));
  return static_cast<TPixCDAmbienteLoc>(ordinal);
}

// The debtor of a charge: none without a name; a CPF for up to 11 digits, else a CNPJ.
TPIXDevedor Devedor(const TCobranca& cobranca) {
  TPIXDevedor devedor;
  const std::string nome = Trim(cobranca.CompradorNome);
  if (nome.empty()) return devedor;
  devedor.nome = nome;
  const std::string digitos = common::SomenteNumeros(cobranca.CompradorDocumento);
  if (digitos.empty())
    throw EPixException(
        "Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ");
  if (digitos.size() <= 11)
    devedor.cpf = digitos;
  else
    devedor.cnpj = digitos;
  return devedor;
}

// The QR data of a created charge: its own copy-and-paste text, else the dynamic code of its
// location.
TDadosQrCode DadosDaCobranca(TPixCDLoc& cliente, const TPIXCobBase& gerada,
                             const std::string& tx_id) {
  TDadosQrCode dados;
  dados.QrCode = Trim(gerada.pixCopiaECola);
  if (dados.QrCode.empty()) dados.QrCode = cliente.GerarQRCodeDinamico(gerada.location, "", 0);
  dados.idLocation = std::to_string(gerada.loc.id);
  dados.Location = gerada.location;
  dados.IdTX = tx_id;
  return dados;
}

// The empty result of a creating call that failed, with what the endpoint's problem says.
TDadosQrCode NaoCriado(const char* o_que, const TPIXProblema& problema) {
  TDadosQrCode dados;
  dados.Falha = std::string("Falha ao criar ") + o_que + ": " + problema.Texto();
  return dados;
}

// Why a consultation of the bank read nothing: no whole reply came, the bank has no such thing
// (HTTP 404), or it answered with an error or a reply that cannot serve.
std::string FalhaDaConsulta(const std::string& o_que, TPixCDPSP& psp, const TPIXProblema& problema,
                            bool& nao_encontrado) {
  nao_encontrado = false;
  const std::string transporte = psp.FalhaDeTransporte();
  if (!transporte.empty()) return "Sem resposta do banco ao consultar " + o_que + ": " + transporte;
  if (psp.Http().result_code == 404) {
    nao_encontrado = true;
    return "O banco não tem " + o_que + ": " + problema.Texto();
  }
  return "Falha ao consultar " + o_que + ": " + problema.Texto();
}

TDadosQrCode DadosDaLocation(const TPIXLocationCompleta& loc, std::string qr_code) {
  TDadosQrCode dados;
  dados.QrCode = std::move(qr_code);
  dados.idLocation = std::to_string(loc.id);
  dados.Location = loc.location;
  dados.IdTX = loc.txId;
  return dados;
}

}  // namespace

bool ConfigurarPixCDLoc(const TConfiguracaoPix& config, TPixCDLoc& cliente, TPixCDPSPItau& psp) {
  cliente.Recebedor.SetNome(config.RecebedorNome);
  cliente.Recebedor.SetCEP(config.RecebedorCEP);
  cliente.Recebedor.SetCidade(config.RecebedorCidade);
  cliente.Recebedor.SetUF(config.RecebedorUF);
  bool servido = false;
  if (BancoServido(config)) {
    cliente.SetPSP(&psp);
    psp.SetChavePIX(config.ChavePIX);
    psp.SetClientID(config.ClientID);
    psp.SetClientSecret(config.ClientSecret.Reveal());
    psp.SetArquivoChavePrivada(config.ArqChavePrivada);
    psp.SetArquivoCertificado(config.ArqCertificado);
    psp.SetArquivoPFX(config.ArqPFX);
    psp.SetSenhaPFX(config.SenhaPFX.Reveal());
    servido = true;
  }
  cliente.Ambiente = AmbienteDe(config.Ambiente);
  cliente.TimeOut = config.TimeOut;
  return servido;
}

TPixChamada::TPixChamada(const TConfiguracaoPix& config) {
  cliente_.ArqLOG = config.ArqLOG;
  cliente_.NivelLog = static_cast<uint8_t>(std::clamp(config.NivelLog, 0, 255));
  cliente_.DadosAutomacao.NomeAplicacao = "kemto-bank";
  servido_ = ConfigurarPixCDLoc(config, cliente_, psp_);
}

TPixChamada::~TPixChamada() { cliente_.SetPSP(nullptr); }

bool CancelarCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  if (cobranca.QR_TXID.empty()) return true;
  TPixChamada chamada(config);
  if (!chamada.Servido()) return false;
  auto& cobv = chamada.PSP().epCobV();
  cobv.CobVRevisada.Clear();
  cobv.CobVRevisada.status = TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
  return cobv.RevisarCobranca(cobranca.QR_TXID);
}

TDadosQrCode CriarCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  TPixChamada chamada(config);
  if (!chamada.Servido()) return {};
  auto& cobv = chamada.PSP().epCobV();
  auto& s = cobv.CobVSolicitada;
  s.Clear();
  s.chave = chamada.PSP().ChavePIX();
  s.dataDeVencimento = cobranca.Vencimento;
  s.validadeAposVencimento = cobranca.DiasPagarAposVenc;
  s.devedor = Devedor(cobranca);
  s.valorOriginal = cobranca.ValorOriginal;
  s.multa = {cobranca.MultaModaliade, cobranca.MultaValorPerc};
  s.juros = {cobranca.JurosModaliade, cobranca.JurosValorPerc};
  s.descontoModalidade = cobranca.DescontoModaliade;
  const auto modalidade = static_cast<TPIXDescontoModalidade>(cobranca.DescontoModaliade);
  if (modalidade == TPIXDescontoModalidade::pdmValorFixo ||
      modalidade == TPIXDescontoModalidade::pdmPercentual)
    s.descontoDataFixa.push_back({cobranca.Vencimento, cobranca.DescontoValorPerc});
  else
    s.descontoValorPerc = cobranca.DescontoValorPerc;
  const std::string tx_id = CriarTxId();
  if (!cobv.CriarCobranca(tx_id)) return NaoCriado("a cobrança PIX com vencimento", cobv.Problema);
  return DadosDaCobranca(chamada.Cliente(), cobv.CobVGerada, tx_id);
}

TDadosQrCode RefazerQrCodeCobranca(const TConfiguracaoPix& /*config*/, const TCobranca& cobranca,
                                   TPixCDLoc& cliente) {
  TDadosQrCode dados;
  if (cobranca.QR_TXID.empty() || cobranca.QR_LOCATION.empty()) return dados;
  dados.Location = cobranca.QR_LOCATION;
  dados.idLocation = cobranca.QR_IDLOCATION;
  dados.IdTX = cobranca.QR_TXID;
  try {
    dados.QrCode = cliente.GerarQRCodeDinamico(cobranca.QR_LOCATION, cobranca.QR_TXID, 0);
  } catch (const std::exception&) {
    dados.QrCode.clear();
  }
  return dados;
}

TDadosQrCode CriarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  TPixChamada chamada(config);
  if (!chamada.Servido()) return {};
  auto& cob = chamada.PSP().epCob();
  auto& s = cob.CobSolicitada;
  s.Clear();
  s.chave = chamada.PSP().ChavePIX();
  s.expiracao = cobranca.TempoExpiracao;
  s.solicitacaoPagador.clear();
  s.devedor = Devedor(cobranca);
  s.valorOriginal = cobranca.ValorOriginal;
  s.modalidadeAlteracao = cobranca.AlterarValor;

  TDadosQrCode dados;
  if (!cobranca.QR_TXID.empty() && cob.ConsultarCobrancaImediata(cobranca.QR_TXID, 0) &&
      cob.CobCompleta.status == TPIXStatusCobranca::stcATIVA)
    dados = RefazerQrCodeCobranca(config, cobranca, chamada.Cliente());
  if (!dados.QrCode.empty()) return dados;

  const std::string tx_id = CriarTxId();
  if (!cob.CriarCobrancaImediata(tx_id)) return NaoCriado("a cobrança PIX imediata", cob.Problema);
  return DadosDaCobranca(chamada.Cliente(), cob.CobGerada, tx_id);
}

TDadosQrCode CriarLocationPix(const TConfiguracaoPix& config, const TCobranca& /*cobranca*/) {
  TPixChamada chamada(config);
  if (!chamada.Servido()) return {};
  auto& loc = chamada.PSP().epLoc();
  loc.LocSolicitada.Clear();
  // The location request carries no transaction id: this one is only logged.
  if (!loc.CriarLocation(CriarTxId())) return NaoCriado("a location PIX", loc.Problema);
  std::string qr = Trim(loc.CopiaECola());
  if (qr.empty()) qr = chamada.Cliente().GerarQRCodeDinamico(loc.LocCompleta.location, "", 0);
  return DadosDaLocation(loc.LocCompleta, qr);
}

TDadosQrCode ConsultarLocationPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  TPixChamada chamada(config);
  if (!chamada.Servido()) return {};
  auto& loc = chamada.PSP().epLoc();
  loc.LocSolicitada.Clear();
  if (!loc.ConsultarLocation(cobranca.QR_IDLOCATION)) {
    TDadosQrCode dados;
    dados.Falha = FalhaDaConsulta("a location PIX " + cobranca.QR_IDLOCATION, chamada.PSP(),
                                  loc.Problema, dados.NaoEncontrado);
    return dados;
  }
  return DadosDaLocation(loc.LocCompleta,
                         chamada.Cliente().GerarQRCodeDinamico(loc.LocCompleta.location, "", 0));
}

TDadosQrCode MontarQrCodeLocation(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  TDadosQrCode dados;
  if (cobranca.QR_IDLOCATION.empty() || cobranca.QR_LOCATION.empty()) return dados;
  dados.Location = cobranca.QR_LOCATION;
  dados.idLocation = cobranca.QR_IDLOCATION;
  dados.IdTX = cobranca.QR_TXID;
  TPIXQRCodeDinamico qr;
  qr.NomeRecebedor = config.RecebedorNome;
  qr.CidadeRecebedor = config.RecebedorCidade;
  qr.CEPRecebedor = config.RecebedorCEP;
  qr.URL = cobranca.QR_LOCATION;
  qr.TxId = cobranca.QR_TXID;
  dados.QrCode = qr.QRCode();
  return dados;
}

bool ConsultarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca,
                                  TDadosPagamento& pagamento, TPIXCobCompleta& completa) {
  if (cobranca.QR_TXID.empty()) return true;
  TPixChamada chamada(config);
  if (!chamada.Servido()) return false;
  auto& cob = chamada.PSP().epCob();
  const bool lida = cob.ConsultarCobrancaImediata(cobranca.QR_TXID, 0);
  completa = cob.CobCompleta;
  pagamento = TDadosPagamento();
  pagamento.Status = completa.status;
  pagamento.Retorno = completa.ToJson().Dump();
  if (completa.status == TPIXStatusCobranca::stcCONCLUIDA && !completa.pix.empty()) {
    pagamento.Valor = completa.pix[0].valor;
    pagamento.endToEndId = completa.pix[0].endToEndId;
    pagamento.DataHora = completa.pix[0].horario;
  }
  if (!lida)
    pagamento.Falha = FalhaDaConsulta("a cobrança PIX imediata " + cobranca.QR_TXID, chamada.PSP(),
                                      cob.Problema, pagamento.NaoEncontrado);
  return lida;
}

}  // namespace kb::pix

// ---- The title's methods ----

namespace kb::boleto {

namespace {

pix::TConfiguracaoPix Configuracao(const TEmissaoQrCode& e) {
  pix::TConfiguracaoPix c;
  c.ChavePIX = e.ChavePIX;
  c.RecebedorNome = e.RecebedorNome;
  c.RecebedorCEP = e.RecebedorCEP;
  c.RecebedorCidade = e.RecebedorCidade;
  c.RecebedorUF = e.RecebedorUF;
  c.Ambiente = e.Ambiente;
  c.TimeOut = e.TimeOut;
  c.CodigoBanco = e.CodigoBanco;
  c.ClientID = e.ClientID;
  c.ClientSecret = e.ClientSecret;
  c.ArqChavePrivada = e.ArqChavePrivada;
  c.ArqCertificado = e.ArqCertificado;
  c.ArqPFX = e.ArqPFX;
  c.SenhaPFX = e.SenhaPFX;
  c.ArqLOG = e.ArqLOG;
  c.NivelLog = e.NivelLog;
  return c;
}

pix::TCobranca Cobranca(const TEmissaoQrCode& e, bool vencimento) {
  pix::TCobranca c;
  c.CompradorDocumento = e.CompradorDocumento;
  c.CompradorNome = e.CompradorNome;
  c.Vencimento = e.Vencimento;
  c.DiasPagarAposVenc = e.DiasPagarAposVenc;
  c.ValorOriginal = e.ValorOriginal;
  c.MultaModaliade = e.MultaModaliade;
  c.MultaValorPerc = e.MultaValorPerc;
  c.JurosModaliade = e.JurosModaliade;
  c.JurosValorPerc = e.JurosValorPerc;
  c.DescontoModaliade = e.DescontoModaliade;
  c.DescontoValorPerc = e.DescontoValorPerc;
  c.QR_TXID = e.TXID;
  // The due-date charge uses neither the expiry, the amount change nor the location.
  if (!vencimento) {
    c.TempoExpiracao = e.TempoExpiracao;
    c.AlterarValor = e.AlterarValor;
    c.QR_IDLOCATION = e.idLocation;
    c.QR_LOCATION = e.Location;
  }
  return c;
}

void Guardar(TQrCodePIX& qr, const pix::TDadosQrCode& d) {
  qr.idLocation = d.idLocation;
  qr.Location = d.Location;
  qr.QrCode = d.QrCode;
  qr.IdTX = d.IdTX;
}

// What a creating routine gave; when the bank did not create, the result stays empty (no BR
// Code of an old or unpayable charge is left to print) and the failure passes to the caller.
void GuardarCriado(TQrCodePIX& qr, const pix::TDadosQrCode& d) {
  Guardar(qr, d);
  if (!d.Falha.empty()) throw pix::EPixHttpException(d.Falha);
}

// The stored location id as a number above 0 (false for a blank one); raises EPixException
// for a text that is no number.
bool LocationGuardada(const std::string& id_location) {
  if (Trim(id_location).empty()) return false;
  int64_t id = 0;
  if (!TryStrToInt(id_location, id))
    throw pix::EPixException("A location guardada (idLocation) não é um número: '" + id_location +
                             "'");
  return id > 0;
}

// What a consultation came to, from its routine's result: read, the bank has no such, failed.
void AnotarConsulta(TConsultaPix& consulta, bool lida, const std::string& falha,
                    bool nao_encontrada) {
  if (!falha.empty()) {
    consulta.Resultado = nao_encontrada ? TConsultaPix::crNaoEncontrada : TConsultaPix::crFalha;
    consulta.Motivo = falha;
  } else if (lida) {
    consulta.Resultado = TConsultaPix::crLida;
  }
}

// A consultation stopped by an error (a setting, the token request, the stored id): a failure
// with its message.
void ConsultaComErro(TConsultaPix& consulta, const std::exception& e) {
  consulta.Resultado = TConsultaPix::crFalha;
  consulta.Motivo = e.what();
}

// The title's stored location, when it has one, asked of the bank by its id alone (the txid
// cleared): what the bank gave to the title's QR, the consultation noted. False, with nothing
// asked, when no location is stored.
bool ConsultarLocationGuardada(TkbTitulo& titulo, const pix::TConfiguracaoPix& config,
                               pix::TCobranca& cobranca) {
  if (!LocationGuardada(titulo.EmissaoQrCode.idLocation)) return false;
  titulo.EmissaoQrCode.TXID.clear();
  cobranca.QR_TXID.clear();
  const pix::TDadosQrCode d = pix::ConsultarLocationPix(config, cobranca);
  Guardar(titulo.QRCodePix, d);
  AnotarConsulta(titulo.UltimaConsultaPix, !d.Empty(), d.Falha, d.NaoEncontrado);
  return true;
}

}  // namespace

TQrCodePIX& TkbTitulo::GerarCobrancaPix() {
  const pix::TConfiguracaoPix config = Configuracao(EmissaoQrCode);
  pix::TCobranca cobranca = Cobranca(EmissaoQrCode, true);
  if (EmissaoQrCode.Gerar != 1) {
    QRCodePix = TQrCodePIX();
    return QRCodePix;
  }
  // A stored charge still payable beside a new one could be paid twice: when the bank does
  // not withdraw it, no new charge is made.
  if (!EmissaoQrCode.TXID.empty() && !pix::CancelarCobrancaVencimentoPix(config, cobranca) &&
      config.CodigoBanco == 341)
    throw pix::EPixException("A cobrança PIX " + EmissaoQrCode.TXID +
                             " não pôde ser cancelada; nenhuma nova cobrança foi criada");
  EmissaoQrCode.TXID.clear();
  cobranca.QR_TXID.clear();
  GuardarCriado(QRCodePix, pix::CriarCobrancaVencimentoPix(config, cobranca));
  return QRCodePix;
}

TQrCodePIX& TkbTitulo::GerarCobrancaImediataPix() {
  const pix::TConfiguracaoPix config = Configuracao(EmissaoQrCode);
  const pix::TCobranca cobranca = Cobranca(EmissaoQrCode, false);
  if (EmissaoQrCode.Gerar != 1) {
    QRCodePix = TQrCodePIX();
    return QRCodePix;
  }
  QRCodePix.QrCode.clear();
  // The record keeps the old id, so an active charge is reused.
  EmissaoQrCode.TXID.clear();
  GuardarCriado(QRCodePix, pix::CriarCobrancaImediataPix(config, cobranca));
  return QRCodePix;
}

TQrCodePIX& TkbTitulo::GerarLocationPix() {
  const pix::TConfiguracaoPix config = Configuracao(EmissaoQrCode);
  pix::TCobranca cobranca = Cobranca(EmissaoQrCode, false);
  if (EmissaoQrCode.Gerar != 1) {
    QRCodePix = TQrCodePIX();
    return QRCodePix;
  }
  QRCodePix.IdTX = EmissaoQrCode.TXID;
  if (!Trim(EmissaoQrCode.idLocation).empty()) {
    const pix::TDadosQrCode d = pix::MontarQrCodeLocation(config, cobranca);
    QRCodePix.QrCode = d.QrCode;
    QRCodePix.idLocation = d.idLocation;
    QRCodePix.Location = d.Location;
    if (!Trim(d.IdTX).empty()) QRCodePix.IdTX = d.IdTX;
  } else {
    EmissaoQrCode.TXID.clear();
    cobranca.QR_TXID.clear();
    GuardarCriado(QRCodePix, pix::CriarLocationPix(config, cobranca));
  }
  return QRCodePix;
}

TQrCodePIX& TkbTitulo::ConsultarLocation() {
  UltimaConsultaPix = TConsultaPix();
  const pix::TConfiguracaoPix config = Configuracao(EmissaoQrCode);
  pix::TCobranca cobranca = Cobranca(EmissaoQrCode, false);
  if (EmissaoQrCode.Gerar != 1) return QRCodePix;
  try {
    QRCodePix.QrCode.clear();
    ConsultarLocationGuardada(*this, config, cobranca);
  } catch (const std::exception& e) {
    // A consultation never fails its caller: the QR stays empty, the failure is noted.
    ConsultaComErro(UltimaConsultaPix, e);
  }
  return QRCodePix;
}

std::unique_ptr<pix::TConsultaImediata> TkbTitulo::ConsultarCobrancaImediataTXId() {
  UltimaConsultaPix = TConsultaPix();
  auto consulta = std::make_unique<pix::TConsultaImediata>();
  const pix::TConfiguracaoPix config = Configuracao(EmissaoQrCode);
  pix::TCobranca cobranca = Cobranca(EmissaoQrCode, false);
  if (EmissaoQrCode.Gerar != 1) return consulta;
  try {
    QRCodePix.QrCode.clear();
    if (ConsultarLocationGuardada(*this, config, cobranca))
      consulta->ConsultaJson = QRCodePix.IdTX;
    consulta->QrCodePIX = QRCodePix;
    if (!QRCodePix.IdTX.empty()) {
      cobranca.QR_TXID = QRCodePix.IdTX;
      EmissaoQrCode.TXID = QRCodePix.IdTX;
      pix::TDadosPagamento pagamento;
      const bool lida =
          pix::ConsultarCobrancaImediataPix(config, cobranca, pagamento, consulta->CobCompleta);
      AnotarConsulta(UltimaConsultaPix, lida, pagamento.Falha, pagamento.NaoEncontrado);
      consulta->RetornoJson = consulta->CobCompleta.ToJson().Dump();
      consulta->DadosPagamento.endToEndId = pagamento.endToEndId;
      consulta->DadosPagamento.Valor = pagamento.Valor;
      consulta->DadosPagamento.DataHora = pagamento.DataHora;
      consulta->DadosPagamento.Status = pagamento.Status;
      consulta->DadosPagamento.Retorno = pagamento.Retorno;
    }
  } catch (const std::exception& e) {
    // A consultation never fails its caller: what was filled stays, the failure is noted.
    ConsultaComErro(UltimaConsultaPix, e);
  }
  return consulta;
}

}  // namespace kb::boleto
