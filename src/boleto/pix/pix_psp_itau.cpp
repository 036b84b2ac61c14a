// The certificate PSP and the Itaú PSP.
#include "boleto/pix/pix_psp_itau.h"

#include <filesystem>

#include "platform/crypto.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kb::pix {

// ---- certificate PSP -------------------------------------------------------------------------

void TPSPCertificate::SetClientID(const std::string& value) {
  if (fClientID.Equals(value)) return;
  fClientID.Assign(value);
  fpAutenticado = false;
}

void TPSPCertificate::SetClientSecret(const std::string& value) {
  if (fClientSecret.Equals(value)) return;
  fClientSecret.Assign(value);
  fpAutenticado = false;
}

void TPSPCertificate::SetArquivoCertificado(const std::string& value) {
  fArquivoCertificado = Trim(value);
  fCertificado.clear();
}

void TPSPCertificate::SetArquivoChavePrivada(const std::string& value) {
  fArquivoChavePrivada = Trim(value);
  fChavePrivada.Wipe();
}

void TPSPCertificate::SetArquivoPFX(const std::string& value) {
  fArquivoPFX = Trim(value);
  fPFX.Wipe();
}

void TPSPCertificate::SetCertificado(const std::string& value) {
  fCertificado = value;
  fArquivoCertificado.clear();
}

void TPSPCertificate::SetChavePrivada(const std::string& value) {
  fChavePrivada.Assign(value);
  fArquivoChavePrivada.clear();
}

void TPSPCertificate::SetPFX(const std::string& value) {
  fPFX.Assign(value);
  fArquivoPFX.clear();
}

bool TPSPCertificate::DeveEnviarPFX(const std::string&, const std::string&) {
  return !fPFX.Empty() || !fArquivoPFX.empty();
}

bool TPSPCertificate::DeveEnviarCertificado(const std::string&, const std::string&) {
  return !fCertificado.empty() || !fArquivoCertificado.empty();
}

bool TPSPCertificate::DeveEnviarChavePrivada(const std::string&, const std::string&) {
  return !fChavePrivada.Empty() || !fArquivoChavePrivada.empty();
}

void TPSPCertificate::ConfigurarHeaders(const std::string& method, const std::string& url) {
  TPixCDPSP::ConfigurarHeaders(method, url);
  auto& tls = Http().tls;
  tls.ClearClientCredentials();  // what the previous transmission carried goes first
  if (DeveEnviarPFX(method, url)) {
    if (!fPFX.Empty())
      tls.pfx = fPFX;
    else
      tls.pfx_file = fArquivoPFX;
    if (!fSenhaPFX.Empty()) tls.key_password = fSenhaPFX;
    return;
  }
  if (DeveEnviarCertificado(method, url)) {
    if (!fCertificado.empty())
      tls.certificate = crypto::PemToDer(fCertificado);
    else
      tls.certificate_file = fArquivoCertificado;
  }
  if (DeveEnviarChavePrivada(method, url)) {
    if (!fChavePrivada.Empty()) {
      std::string der = crypto::PemToDer(fChavePrivada.Reveal());
      tls.private_key.Assign(der);
      WipeString(der);
    } else {
      tls.private_key_file = fArquivoChavePrivada;
    }
    if (!fSenhaPFX.Empty()) tls.key_password = fSenhaPFX;
  }
}

// ---- Itaú ------------------------------------------------------------------------------------

std::string HostItau(const std::string& key) {
  static const std::pair<const char*, const char*> kDefaults[] = {
      {"api_host", "https://secure.api.itau"},
      {"token_host", "https://sts.itau.com.br"},
      {"portal_host", "https://devportal.itau.com.br"}};
  // Every host is checked whichever is asked for: the client secret, the tokens and the
  // payers' data go over verified TLS or nowhere, so one host of another scheme stops them all
  // before anything is sent.
  std::string asked;
  for (const auto& [k, fallback] : kDefaults) {
    const auto setting = Settings::Instance().Get("pix_itau", k);
    std::string host = setting && !Trim(*setting).empty() ? Trim(*setting) : fallback;
    while (!host.empty() && host.back() == '/') host.pop_back();
    if (AnsiLowerCase(host).rfind("https://", 0) != 0)
      throw EPixException(std::string("A configuração [pix_itau] ") + k + " do arquivo " +
                          Settings::ConfigPath() + " não é um endereço https:// (\"" + host +
                          "\"): nada foi enviado ao banco");
    if (key == k) asked = host;
  }
  return asked;
}

TPixCDPSPItau::TPixCDPSPItau() {
  Name = "PSPItau";
  ArquivoCA = Trim(Settings::Instance().Get("pix_itau", "ca_bundle", ""));
}

TPixCDPSPItau::~TPixCDPSPItau() { Desvincular(); }

bool TPixCDPSPItau::Producao() const {
  return Componente().Ambiente == TPixCDAmbienteLoc::ambProducao;
}

std::string TPixCDPSPItau::ObterURLAmbiente(TPixCDAmbienteLoc ambiente) {
  return ambiente == TPixCDAmbienteLoc::ambProducao
             ? HostItau("api_host") + "/pix_recebimentos/v2"
             : HostItau("portal_host") + "/sandboxapi/pix_recebimentos_ext_v2/v2";
}

std::string TPixCDPSPItau::URLToken(TPixCDAmbienteLoc ambiente) const {
  return ambiente == TPixCDAmbienteLoc::ambProducao ? HostItau("token_host") + "/as/token.oauth2"
                                                    : HostItau("portal_host") + "/api/jwt";
}

std::string TPixCDPSPItau::URLSolicitacao(TPixCDAmbienteLoc ambiente) const {
  return ambiente == TPixCDAmbienteLoc::ambProducao
             ? HostItau("token_host") + "/seguranca/v1/certificado/solicitacao"
             : HostItau("portal_host") + "/sandboxapi/seguranca/v1/certificado/solicitacao";
}

std::string TPixCDPSPItau::URLRenovacao(TPixCDAmbienteLoc ambiente) const {
  return ambiente == TPixCDAmbienteLoc::ambProducao
             ? HostItau("token_host") + "/seguranca/v1/certificado/renovacao"
             : HostItau("portal_host") + "/sandboxapi/seguranca/v1/certificado/renovacao";
}

void TPixCDPSPItau::ConfigurarHeaders(const std::string& method, const std::string& url) {
  TPSPCertificate::ConfigurarHeaders(method, url);
  const std::string id = Trim(xCorrelationID);
  Http().request_headers.push_back("x-correlationID: " + (id.empty() ? crypto::NewGuid() : id));
  if (Componente().Ambiente == TPixCDAmbienteLoc::ambTeste && !fpToken.Empty())
    Http().request_headers.push_back("x-sandbox-token: " + fpToken.Reveal());
}

bool TPixCDPSPItau::DeveEnviarPFX(const std::string& method, const std::string& url) {
  return TPSPCertificate::DeveEnviarPFX(method, url) && Producao() &&
         !Contains(url, "/solicitacao");
}

bool TPixCDPSPItau::DeveEnviarCertificado(const std::string& method, const std::string& url) {
  return TPSPCertificate::DeveEnviarCertificado(method, url) && Producao() &&
         !Contains(url, "/solicitacao");
}

bool TPixCDPSPItau::DeveEnviarChavePrivada(const std::string& method, const std::string& url) {
  return TPSPCertificate::DeveEnviarChavePrivada(method, url) && Producao() &&
         !Contains(url, "/solicitacao");
}

void TPixCDPSPItau::AjustarParametrosConsulta(const std::string& method,
                                              const std::string& endpoint) {
  TPSPCertificate::AjustarParametrosConsulta(method, endpoint);
  if (!SandboxStatusCode.empty()) URLQueryParams.SetValue("status_code", SandboxStatusCode);
}

void TPixCDPSPItau::Autenticar() {
  TPixCDLoc& c = Componente();
  LimparHTTP();
  const std::string url = URLToken(c.Ambiente);
  TQueryParams form;
  form.Add("grant_type=client_credentials");
  form.Add("client_id=" + ClientID());
  form.Add("client_secret=" + ClientSecret());
  std::string body = form.AsURL();
  for (size_t i = 0; i < form.Count(); ++i) WipeString(form[i]);
  Http().request_body = EncodeCp1252(body);
  WipeString(body);
  Http().mime_type = "application/x-www-form-urlencoded";
  int code = 0;
  std::string resposta;
  fpCorpoSigiloso = true;
  try {
    TransmitirHttp("POST", url, code, resposta);
  } catch (...) {
    fpCorpoSigiloso = false;
    throw;
  }
  fpCorpoSigiloso = false;
  WipeString(Http().request_body);
  if (code != 200) {
    WipeString(resposta);
    c.RaiseLogged<EPixHttpException>(MensagemErroHttp("POST", url));
  }
  Json reply;
  try {
    reply = Json::Parse(resposta);
  } catch (const EJsonError&) {
  }
  WipeString(resposta);
  fpToken.Assign(reply["access_token"].AsString());
  fpRefreshToken.Assign(reply["refresh_token"].AsString());
  const int64_t expira = reply["expires_in"].AsInt();
  fpValidadeToken = expira > 0 ? Clock::Now() + static_cast<double>(expira) / 86400.0 : 0;
  reply = Json();
  if (Trim(fpToken.Reveal()).empty()) {
    fpToken.Wipe();
    c.RaiseLogged<EPixHttpException>("Erro de Autenticação");
  }
  fpAutenticado = true;
}

std::string TPixCDPSPItau::GerarCertificadoCSR() {
  TPixCDLoc& c = Componente();
  crypto::PrivateKey key;
  if (!ArquivoChavePrivada().empty() && std::filesystem::exists(ArquivoChavePrivada())) {
    key = crypto::PrivateKey::FromFile(ArquivoChavePrivada(), SenhaPFX());
  } else if (!ChavePrivada().empty()) {
    key = crypto::PrivateKey::FromData(ChavePrivada(), SenhaPFX());
  } else if (QuandoNecessitarCredenciais) {
    std::string resposta;
    QuandoNecessitarCredenciais(TOpenSSLCredential::crePrivKey, resposta);
    if (!Trim(resposta).empty()) key = crypto::PrivateKey::FromData(resposta, SenhaPFX());
    WipeString(resposta);
  }
  const auto exigir = [](const std::string& value, const char* nome) {
    if (Trim(value).empty())
      throw EPSPException(std::string("Propriedade ") + nome + " não atribuida", nome);
  };
  exigir(ClientID(), "ClientID");
  exigir(c.Recebedor.Nome(), "PixCD.Recebedor.Nome");
  exigir(c.Recebedor.Cidade(), "PixCD.Recebedor.Cidade");
  exigir(c.Recebedor.UF(), "PixCD.Recebedor.UF");
  exigir(c.DadosAutomacao.NomeAplicacao, "PixCD.DadosAutomacao.NomeAplicacao");
  if (!key.Loaded())
    throw EPSPException("Chave privada não informada para o pedido de certificado",
                        "ArquivoChavePrivada");
  crypto::CsrSubject subject;
  subject.common_name = Trim(ClientID());
  subject.organization = Trim(c.Recebedor.Nome());
  subject.organizational_unit = Trim(c.DadosAutomacao.NomeAplicacao);
  subject.locality = Trim(c.Recebedor.Cidade());
  subject.state = Trim(c.Recebedor.UF());
  subject.country = "BR";
  return crypto::CreateCertificateSignRequest(key, subject, "SHA512");
}

std::string TPixCDPSPItau::EnviarCSR(const std::string& url) {
  Http().mime_type = "text/plain";
  int code = 0;
  std::string resposta;
  TransmitirHttp("POST", url, code, resposta);
  if (code != 200)
    Componente().RaiseLogged<EPixHttpException>(MensagemErroHttp("POST", url));
  // The reply as every reply is read (decompressed as it came); it must hold a certificate.
  bool certificado = false;
  try {
    certificado = crypto::Certificate::FromData(resposta).Loaded();
  } catch (const crypto::ECryptoError&) {
  }
  if (!certificado) {
    WipeString(resposta);
    Componente().RaiseLogged<EPixHttpException>(
        "A resposta do banco não contém um certificado, Metodo: POST, URL: " + url);
  }
  return resposta;
}

std::string TPixCDPSPItau::SolicitarCertificado(const std::string& token_temporario) {
  TPixCDLoc& c = Componente();
  if (c.Ambiente != TPixCDAmbienteLoc::ambProducao) VerificarAutenticacao();
  const std::string url = URLSolicitacao(c.Ambiente);
  const std::string csr = GerarCertificadoCSR();
  LimparHTTP();
  const std::string bearer = Trim(token_temporario).empty() ? fpToken.Reveal() : token_temporario;
  // Without a bearer the bank can only refuse: nothing is sent.
  if (Trim(bearer).empty())
    throw EPSPException("Propriedade TokenTemporario não atribuida", "TokenTemporario");
  Http().request_headers.insert(Http().request_headers.begin(), "Authorization:Bearer " + bearer);
  Http().request_body = EncodeCp1252(csr);
  return EnviarCSR(url);
}

std::string TPixCDPSPItau::RenovarCertificado() {
  TPixCDLoc& c = Componente();
  if (c.Ambiente != TPixCDAmbienteLoc::ambProducao) VerificarAutenticacao();
  const std::string url = URLRenovacao(c.Ambiente);
  const std::string csr = GerarCertificadoCSR();
  LimparHTTP();
  PrepararHTTP();
  ConfigurarAutenticacao("POST", "/renovacao");
  Http().request_body = EncodeCp1252(csr);
  return EnviarCSR(url);
}

}  // namespace kb::pix
