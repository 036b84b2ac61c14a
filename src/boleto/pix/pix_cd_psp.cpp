// The PSP request pipeline.
#include "boleto/pix/pix_cd_psp.h"

#include <algorithm>
#include <cstring>

#include "boleto/pix/pix_endpoint_cob.h"
#include "boleto/pix/pix_endpoint_loc.h"
#include "platform/crypto.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::pix {

namespace {

const char kCrLf[] = "\r\n";

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimTrailingSlashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// scheme://host[:port] of an absolute URL, lower case, with the scheme's default port written
// out; "" when the URL is not absolute.
std::string Origem(const std::string& url) {
  const size_t sep = url.find("://");
  if (sep == std::string::npos) return "";
  const std::string scheme = Lower(url.substr(0, sep));
  const size_t host_start = sep + 3;
  const size_t host_end = url.find_first_of("/?#", host_start);
  std::string authority = Lower(url.substr(host_start, host_end - host_start));
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  if (authority.find(':') == std::string::npos || authority.back() == ']')
    authority += scheme == "https" ? ":443" : scheme == "http" ? ":80" : "";
  return scheme + "://" + authority;
}

bool ComecaSemCaixa(const std::string& text, const char* prefix) {
  return Lower(text.substr(0, std::string_view(prefix).size())) == prefix;
}

// The next address of a redirect: an absolute Location as it is (a "//host" one in the current
// scheme), one beginning with "/" in place of the path, any other after the current path's last
// "/".
std::string ResolverRedirect(const std::string& url, const std::string& location) {
  if (location.rfind("//", 0) == 0) return url.substr(0, url.find("://") + 1) + location;
  if (location.rfind("/", 0) != 0) {
    if (ComecaSemCaixa(location, "http://") || ComecaSemCaixa(location, "https://") ||
        ComecaSemCaixa(location, "ftp://"))
      return location;
    if (ComecaSemCaixa(location, "www.")) return url.substr(0, url.find("://") + 3) + location;
    const std::string sem_consulta = url.substr(0, url.find('?'));
    return sem_consulta.substr(0, sem_consulta.rfind('/') + 1) + location;
  }
  return Origem(url).empty() ? location : url.substr(0, url.find('/', url.find("://") + 3)) +
                                              location;
}

bool Imprimivel(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 || c == '\r' || c == '\n' || c == '\t';
  });
}

bool ContemCodificacao(const std::string& value) {
  const std::string v = Lower(value);
  return Contains(v, "gzip") || Contains(v, "compress") || Contains(v, "deflate");
}

}  // namespace

// ---- URL elements and query parameters -------------------------------------------------------

std::string EncodeURLElement(const std::string& utf8) {
  static const std::string kReserved = "\"#%&+/:;<=>?@[\\]^`{|}";
  const std::string bytes = EncodeCp1252(utf8);
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 33 || b > 126 || kReserved.find(c) != std::string::npos) {
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeURL(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return DecodeCp1252(bytes);
}

std::string TQueryParams::AsURL() const {
  std::string out;
  for (const auto& line : lines()) {
    const size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    if (name.empty()) continue;
    const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
    if (!out.empty()) out += '&';
    out += EncodeURLElement(name) + "=" + EncodeURLElement(value);
  }
  return out;
}

void TQueryParams::SetAsURL(const std::string& text) {
  Clear();
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '?') t.erase(0, 1);
  if (t.empty()) return;
  size_t start = 0;
  while (true) {
    const size_t amp = t.find('&', start);
    const std::string part = t.substr(start, amp - start);
    // Each part is decoded on its own, so an encoded "&" inside a value stays in it.
    const size_t eq = part.find('=');
    Add(eq == std::string::npos ? DecodeURL(part)
                                : DecodeURL(part.substr(0, eq)) + "=" + DecodeURL(part.substr(eq + 1)));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
}

void TQueryParams::SetValue(const std::string& name, const std::string& value) {
  for (size_t i = 0; i < Count(); ++i) {
    const std::string& line = (*this)[i];
    const size_t eq = line.find('=');
    if (Lower(line.substr(0, eq)) == Lower(name)) {
      (*this)[i] = name + "=" + value;
      return;
    }
  }
  Add(name + "=" + value);
}

void TPIXProblema::LoadJson(const Json& json) {
  type = json["type"].AsString();
  title = json["title"].AsString();
  status = static_cast<int>(json["status"].AsInt());
  detail = json["detail"].AsString();
  correlationId = json["correlationId"].AsString();
  violacoes.clear();
  for (const auto& v : json["violacoes"].Items())
    violacoes.push_back({v["razao"].AsString(), v["propriedade"].AsString(), v["valor"].AsString()});
}

std::string TPIXProblema::Texto() const {
  constexpr size_t kDetalhe = 300;
  std::string out = status != 0 ? "HTTP " + std::to_string(status) : "";
  const auto juntar = [&out](const std::string& parte) {
    if (!parte.empty()) out += (out.empty() ? "" : " - ") + parte;
  };
  juntar(Trim(title));
  const std::string d = Trim(detail);
  juntar(Utf8Length(d) > kDetalhe ? Utf8Left(d, kDetalhe) + "..." : d);
  for (const auto& v : violacoes) {
    out += "\n  " + (v.propriedade.empty() ? std::string() : v.propriedade + ": ") + v.razao;
    if (!v.valor.empty()) out += " (" + v.valor + ")";
  }
  return out;
}

std::string CabecalhosParaLog(const std::vector<std::string>& headers) {
  static const char* const kSigilosos[] = {"authorization", "proxy-authorization",
                                           "x-sandbox-token", "cookie", "set-cookie"};
  std::string out;
  for (const auto& line : headers) {
    const size_t colon = line.find(':');
    const std::string name = Trim(line.substr(0, colon));
    bool sigiloso = false;
    for (const char* s : kSigilosos) sigiloso = sigiloso || Lower(name) == s;
    out += (sigiloso ? name + ":" : line) + kCrLf;
  }
  return out;
}

namespace {

bool NomeSigiloso(const std::string& name) {
  const std::string n = Lower(name);
  for (const char* word : {"secret", "token", "password", "senha"})
    if (n.find(word) != std::string::npos) return true;
  return false;
}

bool CaractereDeNome(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '-';
}

// "Name: value" and "Name=value" lines.
std::string MascararLinhas(const std::string& body) {
  std::string out;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    size_t i = line.find_first_not_of(" \t");
    const size_t name_start = i == std::string::npos ? line.size() : i;
    i = name_start;
    while (i < line.size() && CaractereDeNome(line[i])) ++i;
    const std::string name = line.substr(name_start, i - name_start);
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (!name.empty() && i < line.size() && (line[i] == ':' || line[i] == '=') && NomeSigiloso(name)) {
      const bool cr = !line.empty() && line.back() == '\r';
      line = line.substr(0, i + 1) + " ****" + (cr ? "\r" : "");
    }
    out += line;
    if (end < body.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// The end of the JSON string that starts at `open` (its closing quote), or npos.
size_t FimDeTexto(const std::string& s, size_t open) {
  for (size_t i = open + 1; i < s.size(); ++i) {
    if (s[i] == '\\') ++i;
    else if (s[i] == '"') return i;
  }
  return std::string::npos;
}

// JSON string members.
std::string MascararJson(const std::string& body) {
  std::string out;
  size_t i = 0;
  while (i < body.size()) {
    const size_t open = body.find('"', i);
    if (open == std::string::npos) break;
    const size_t close = FimDeTexto(body, open);
    if (close == std::string::npos) break;
    out.append(body, i, close + 1 - i);
    i = close + 1;
    size_t j = body.find_first_not_of(" \t\r\n", i);
    if (j == std::string::npos || body[j] != ':') continue;
    j = body.find_first_not_of(" \t\r\n", j + 1);
    if (j == std::string::npos || body[j] != '"') continue;
    if (!NomeSigiloso(body.substr(open + 1, close - open - 1))) continue;
    const size_t value_end = FimDeTexto(body, j);  // a value cut short is masked to the end
    out.append(body, i, j - i);
    out += value_end == std::string::npos ? "\"****" : "\"****\"";
    i = value_end == std::string::npos ? body.size() : value_end + 1;
  }
  out.append(body, std::min(i, body.size()), std::string::npos);
  return out;
}

// PEM private-key blocks of any kind ("-----BEGIN RSA PRIVATE KEY-----", "EC", "ENCRYPTED",
// ...): what lies between the armour lines becomes "****", also in a JSON string where the line
// breaks are written "\n". A block without its end line is masked to the end of the body.
std::string MascararChavesPem(const std::string& body) {
  static const std::string kBegin = "-----BEGIN ", kDashes = "-----";
  std::string out;
  size_t i = 0;
  while (i < body.size()) {
    const size_t begin = body.find(kBegin, i);
    if (begin == std::string::npos) break;
    const size_t label_start = begin + kBegin.size();
    const size_t label_end = body.find(kDashes, label_start);
    if (label_end == std::string::npos) break;
    const std::string label = body.substr(label_start, label_end - label_start);
    const size_t content = label_end + kDashes.size();
    out.append(body, i, content - i);
    i = content;
    if (label.size() < 11 || label.compare(label.size() - 11, 11, "PRIVATE KEY") != 0 ||
        label.find_first_of("\r\n\"\\") != std::string::npos)
      continue;
    // The line break as the block writes it, kept around the mask.
    std::string quebra;
    for (const char* q : {"\r\n", "\n", "\\r\\n", "\\n"})
      if (body.compare(content, std::strlen(q), q) == 0) {
        quebra = q;
        break;
      }
    const size_t end = body.find("-----END " + label + kDashes, content);
    out += quebra + "****";
    if (end == std::string::npos) return out;
    out += quebra;
    i = end;
  }
  out.append(body, std::min(i, body.size()), std::string::npos);
  return out;
}

// The fields of a form body (one line of name=value pairs joined by "&").
std::string MascararFormulario(const std::string& body) {
  if (body.find_first_of("\n{") != std::string::npos || body.find('&') == std::string::npos)
    return body;
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t amp = body.find('&', start);
    std::string part = body.substr(start, amp - start);
    const size_t eq = part.find('=');
    if (eq != std::string::npos && NomeSigiloso(DecodeURL(part.substr(0, eq))))
      part = part.substr(0, eq + 1) + "****";
    out += part;
    if (amp == std::string::npos) break;
    out += '&';
    start = amp + 1;
  }
  return out;
}

}  // namespace

std::string CorpoParaLog(const std::string& body) {
  return MascararJson(MascararLinhas(MascararFormulario(MascararChavesPem(body))));
}

// ---- endpoints -------------------------------------------------------------------------------

TPixEndPoint::TPixEndPoint(TPixCDPSP* owner, std::string endpoint)
    : fPSP(owner), fpEndPoint(std::move(endpoint)) {
  if (!owner) throw EPixException("Componente PSP não atribuido");
}

void TPixEndPoint::RegistrarLog(const std::string& linha, int nivel) { fPSP->RegistrarLog(linha, nivel); }
int TPixEndPoint::NivelLog() const { return fPSP->NivelLog(); }

bool TPixEndPoint::Chamar(const std::string& method, const std::string& path_param,
                          const Json* body, int expected, Json& reply, int revisao) {
  std::string text = body ? body->Dump() : "";
  fPSP->PrepararHTTP();
  if (!path_param.empty()) fPSP->URLPathParams.Add(path_param);
  if (revisao != 0) fPSP->URLQueryParams.SetValue("revisao", std::to_string(revisao));
  if (body) {
    fPSP->AjustarCorpo(method, fpEndPoint, text);
    fPSP->Http().request_body = text;  // JSON goes as UTF-8
    fPSP->Http().mime_type = "application/json";
  }
  Clear();
  int code = 0;
  std::string resposta;
  fPSP->AcessarEndPoint(method, fpEndPoint, code, resposta);
  if (code != expected) {
    fPSP->TratarRetornoComErro(code, resposta, Problema);
    return false;
  }
  try {
    reply = Json::Parse(resposta);
  } catch (const EJsonError&) {
    reply = Json();
  }
  if (!reply.IsObject()) return RespostaInutil(code, "Resposta ilegível do banco", resposta);
  return true;
}

bool TPixEndPoint::RespostaInutil(int code, const std::string& title, const std::string& resposta) {
  Problema.Clear();
  Problema.status = code;
  Problema.title = title;
  Problema.detail = resposta;
  return false;
}

// ---- the PSP ---------------------------------------------------------------------------------

TPixCDPSP::TPixCDPSP()
    : fepLoc(std::make_unique<TPixEndPointLoc>(this)),
      fepCob(std::make_unique<TPixEndPointCob>(this)),
      fepCobV(std::make_unique<TPixEndPointCobV>(this)) {}

TPixCDPSP::~TPixCDPSP() { Desvincular(); }

void TPixCDPSP::Desvincular() {
  if (fPixCD) {
    fPixCD->RegistrarLog(std::string("Removendo PSP: ") + ClassName() + ", Nome: " + Name);
    fPixCD->fPSP = nullptr;
    fPixCD = nullptr;
  }
}

void TPixCDPSP::SetPixCD(TPixCDLoc* pix_cd) {
  if (pix_cd == fPixCD) return;
  if (pix_cd)
    pix_cd->SetPSP(this);
  else if (fPixCD)
    fPixCD->SetPSP(nullptr);
}

void TPixCDPSP::SetChavePIX(const std::string& value) {
  if (value == fChavePIX) return;
  const std::string chave = Trim(value);
  const TPIXTipoChave tipo = DetectarTipoChave(chave);
  if (tipo == TPIXTipoChave::tchNenhuma) throw EPixException("Chave Inválida: " + value);
  fChavePIX = chave;
  fTipoChave = tipo;
}

int TPixCDPSP::NivelLog() const { return fPixCD ? fPixCD->NivelLog : 1; }

void TPixCDPSP::RegistrarLog(const std::string& linha, int nivel) {
  if (fPixCD) fPixCD->RegistrarLog(linha, nivel);
}

TPixCDLoc& TPixCDPSP::Componente() const {
  if (!fPixCD) throw EPixException("Componente PSP não atribuido");
  return *fPixCD;
}

void TPixCDPSP::Clear() {
  fHttpSend.Clear();
  URLQueryParams.Clear();
  fepLoc->Clear();
}

std::string TPixCDPSP::ObterURLAmbiente(TPixCDAmbienteLoc) {
  throw EPixHttpException(std::string("Método ObterURLAmbiente não implementado na Classe ") +
                          ClassName());
}

void TPixCDPSP::ConfigurarHTTP() {
  if (NivelLog() > 2) RegistrarLog("ConfigurarHTTP");
  fHttpSend.tls.ca_bundle_file = ArquivoCA;
  ConfigurarProxy();
  ConfigurarTimeOut();
}

void TPixCDPSP::ConfigurarProxy() {
  TPixCDLoc& c = Componente();
  if (NivelLog() > 3) RegistrarLog("ConfigurarProxy");
  fHttpSend.proxy.host = c.Proxy.Host;
  fHttpSend.proxy.port = c.Proxy.Port;
  fHttpSend.proxy.user = c.Proxy.User;
  fHttpSend.proxy.pass = c.Proxy.Pass;
}

void TPixCDPSP::ConfigurarTimeOut() {
  TPixCDLoc& c = Componente();
  if (NivelLog() > 3) RegistrarLog("ConfigurarTimeOut");
  if (c.TimeOut == 0) return;
  fHttpSend.timeout_ms = c.TimeOut;
  fHttpSend.connect_timeout_ms = c.TimeOut;
}

void TPixCDPSP::ConfigurarHeaders(const std::string& method, const std::string& url) {
  if (NivelLog() > 2) RegistrarLog("ConfigurarHeaders( " + method + ", " + url + " )");
  fHttpSend.request_headers.push_back("Accept-Encoding: gzip, compress, deflate");
}

void TPixCDPSP::ConfigurarAutenticacao(const std::string& method, const std::string& endpoint) {
  if (NivelLog() > 2) RegistrarLog("ConfigurarAutenticacao( " + method + ", " + endpoint + " )");
  if (!fpToken.Empty())
    fHttpSend.request_headers.insert(fHttpSend.request_headers.begin(),
                                     "Authorization:Bearer " + fpToken.Reveal());
}

void TPixCDPSP::AjustarParametrosCaminho(const std::string&, const std::string&) {}
void TPixCDPSP::AjustarParametrosConsulta(const std::string&, const std::string&) {}
void TPixCDPSP::AjustarCorpo(const std::string&, const std::string&, std::string&) {}

void TPixCDPSP::LimparHTTP() {
  if (NivelLog() > 2) RegistrarLog("LimparHTTP");
  fHttpSend.Clear();
  URLPathParams.Clear();
  URLQueryParams.Clear();
  fHttpSend.user.clear();
  fHttpSend.password.Wipe();
}

void TPixCDPSP::PrepararHTTP() {
  Componente();
  if (NivelLog() > 2) RegistrarLog("PrepararHTTP");
  VerificarAutenticacao();
  LimparHTTP();
}

bool TPixCDPSP::AcessarEndPoint(const std::string& method, const std::string& endpoint,
                                int& result_code, std::string& resposta) {
  resposta.clear();
  if (NivelLog() > 1) RegistrarLog("AcessarEndPoint( " + method + ", " + endpoint + " )");
  ConfigurarAutenticacao(method, endpoint);
  std::string url = CalcularURLEndPoint(method, endpoint);
  std::string metodo = method;
  if (fpQuandoAcessarEndPoint) {
    if (NivelLog() > 2)
      RegistrarLog("ChamarEventoQuandoAcessarEndPoint( " + endpoint + ", " + url + ", " + metodo +
                   " )");
    std::string novo_url = url, novo_metodo = metodo;
    fpQuandoAcessarEndPoint(endpoint, novo_url, novo_metodo);
    AplicarMudancaDeEnvio(novo_url, novo_metodo, url, metodo);
  }
  const bool ok = TransmitirHttp(metodo, url, result_code, resposta);
  if (fpQuandoReceberRespostaEndPoint) {
    if (NivelLog() > 2)
      RegistrarLog("ChamarEventoQuandoReceberRespostaEndPoint( " + endpoint + ", " + metodo + " )");
    int code = result_code;
    std::string body = resposta;
    fpQuandoReceberRespostaEndPoint(endpoint, url, metodo, code, body);
    AplicarMudancaDeResposta(code, body, result_code, resposta, "  RespostaHTTP Modificada:");
  }
  if (NivelLog() > 1) RegistrarLog("  ResultCode:" + std::to_string(result_code));
  if (NivelLog() > 2) RegistrarLog("  RespostaHttp: " + CorpoParaLog(resposta));
  return ok;
}

std::string TPixCDPSP::CalcularURLEndPoint(const std::string& method, const std::string& endpoint) {
  if (NivelLog() > 3) RegistrarLog("CalcularURLEndPoint( " + method + ", " + endpoint + " )");
  const std::string path = MontarCaminhoEndPoint(method, endpoint);
  std::string url = TrimTrailingSlashes(Trim(ObterURLAmbiente(Componente().Ambiente)));
  if (!path.empty()) url += path;
  AjustarParametrosCaminho(method, endpoint);
  AjustarParametrosConsulta(method, endpoint);
  for (const auto& param : URLPathParams) {
    const std::string p = TrimTrailingSlashes(Trim(EncodeURLElement(param)));
    if (url.empty() || url.back() != '/') url += '/';
    url += p;
  }
  const std::string query = URLQueryParams.AsURL();
  if (!query.empty()) url += "?" + query;
  if (NivelLog() > 3) RegistrarLog("  " + url);
  return url;
}

std::string TPixCDPSP::MontarCaminhoEndPoint(const std::string&, const std::string& endpoint) {
  return Trim(endpoint);
}

std::string TPixCDPSP::TextoEscopo(TPSPScope scope) {
  static const char* const kTextos[] = {
      "cob.write",     "cob.read",     "cobv.write",    "cobv.read",
      "lotecobv.write", "lotecobv.read", "pix.write",   "pix.read",
      "webhook.write", "webhook.read", "payloadlocation.write", "payloadlocation.read"};
  return kTextos[static_cast<int>(scope)];
}

bool TPixCDPSP::EnviarUmaVez(std::string& method, std::string& url, int& result_code) {
  ConfigurarHTTP();
  ConfigurarHeaders(method, url);
  if (QuandoTransmitirHttp) {
    if (NivelLog() > 2)
      RegistrarLog("ChamarEventoQuandoTransmitirHttp( " + url + ", " + method + " )");
    std::string novo_url = url, novo_metodo = method;
    QuandoTransmitirHttp(novo_url, novo_metodo, fHttpSend.request_headers,
                         fpCorpoSigiloso ? std::string() : fHttpSend.request_body);
    AplicarMudancaDeEnvio(novo_url, novo_metodo, url, method);
  }
  if (NivelLog() > 2) {
    RegistrarLog(std::string("  Req.Headers:") + kCrLf + CabecalhosParaLog(fHttpSend.request_headers));
    if (!fpCorpoSigiloso)
      RegistrarLog(std::string("  Req.Body:") + kCrLf + CorpoParaLog(fHttpSend.request_body));
  }
  if (NivelLog() >= 4) {
    const auto& tls = fHttpSend.tls;
    std::string linhas = kCrLf;
    if (!tls.pfx.Empty()) linhas += std::string("Http.Sock.SSL.PFX: ") + kCrLf;
    if (!tls.private_key.Empty()) linhas += std::string("Http.Sock.SSL.PrivateKey: ") + kCrLf;
    if (!tls.certificate.empty())
      linhas += "Http.Sock.SSL.Certificate: " +
                (Imprimivel(tls.certificate) ? tls.certificate
                                             : crypto::Base64Encode(tls.certificate)) +
                kCrLf;
    if (!tls.private_key_file.empty())
      linhas += "Http.Sock.SSL.PrivateKeyFile: " + tls.private_key_file + kCrLf;
    if (!tls.certificate_file.empty())
      linhas += "Http.Sock.SSL.CertificateFile: " + tls.certificate_file + kCrLf;
    RegistrarLog(linhas, 4);
  }
  const bool ok = fHttpSend.Send(method, url);
  result_code = fHttpSend.result_code;
  if (NivelLog() > 1)
    RegistrarLog("  ResultCode: " + std::to_string(result_code) + " - " + fHttpSend.result_text);
  if (NivelLog() > 3) {
    RegistrarLog("  Sock.LastError: " + std::to_string(fHttpSend.last_error) +
                 (fHttpSend.last_error_text.empty() ? "" : " - " + fHttpSend.last_error_text));
    RegistrarLog(std::string("  Resp.Headers:") + kCrLf + CabecalhosParaLog(fHttpSend.response_headers));
  }
  return ok;
}

bool TPixCDPSP::TransmitirHttp(const std::string& method_in, const std::string& url_in,
                               int& result_code, std::string& resposta) {
  Componente();
  if (NivelLog() > 1) RegistrarLog("TransmitirHttp( " + method_in + ", " + url_in + " )");
  std::string method = method_in, url = url_in;
  const std::vector<std::string> saved_headers = fHttpSend.request_headers;
  std::string saved_body = fHttpSend.request_body;
  const std::string saved_mime = fHttpSend.mime_type;

  bool ok = EnviarUmaVez(method, url, result_code);
  int redirects = 0;
  while (ok && redirects <= 10 &&
         (result_code == 301 || result_code == 302 || result_code == 303 || result_code == 307)) {
    std::string location = fHttpSend.ResponseHeader("Location");
    location = Trim(location.substr(0, location.find(';')));
    const std::string next = ResolverRedirect(url, location);
    // Only within the same origin: another host, port or scheme (https to http among them)
    // would receive the token, the body and the client certificate. Its reply is the result.
    if (location.empty() || Origem(next).empty() || Origem(next) != Origem(url)) {
      if (NivelLog() > 2) RegistrarLog("  Redirect não seguido: " + next);
      break;
    }
    ++redirects;
    if (NivelLog() > 2) RegistrarLog("  Redirect: " + std::to_string(redirects));
    fHttpSend.Clear();
    fHttpSend.request_headers = saved_headers;
    fHttpSend.request_body = saved_body;
    fHttpSend.mime_type = saved_mime;
    if (result_code == 303 || ((result_code == 301 || result_code == 302) && method == "POST")) {
      method = "GET";
      // A GET carries no body: the one saved may hold a secret meant for the first address.
      WipeString(fHttpSend.request_body);
      fHttpSend.mime_type.clear();
    }
    url = next;
    ok = EnviarUmaVez(method, url, result_code);
  }
  WipeString(saved_body);

  resposta = fHttpSend.response_body;
  if (ok && ContemCodificacao(fHttpSend.ResponseHeader("Content-Encoding")) &&
      crypto::HasCompressionSignature(resposta)) {
    if (NivelLog() > 2) RegistrarLog("    Decompress Content");
    try {
      resposta = crypto::Inflate(resposta, http::kMaxReplyBytes);
    } catch (const crypto::EInflateLimit&) {
      // Bounded as the body as it came is: past it, the reply is refused, as one too large.
      WipeString(resposta);
      fHttpSend.FailReply(http::TransportError::kTooLarge,
                          "decoded reply body larger than " +
                              std::to_string(http::kMaxReplyBytes) + " bytes");
      result_code = fHttpSend.result_code;
      ok = false;
    } catch (const crypto::ECryptoError&) {
      // Damaged compressed data is returned as it came.
    }
  }
  if (NivelLog() > 2 && !fpCorpoSigiloso)
    RegistrarLog(std::string("Resp.Body:") + kCrLf + CorpoParaLog(resposta));
  if (QuandoReceberRespostaHttp) {
    if (NivelLog() > 2)
      RegistrarLog("ChamarEventoQuandoReceberRespostaHttp( " + url + ", " + method + " )");
    int code = result_code;
    std::string body = resposta;
    QuandoReceberRespostaHttp(url, method, fHttpSend.response_headers, code, body);
    AplicarMudancaDeResposta(code, body, result_code, resposta, "  RespostaHttp Modificada:");
  }
  fUltimaResposta = resposta;
  return ok;
}

void TPixCDPSP::AplicarMudancaDeEnvio(const std::string& novo_url, const std::string& novo_metodo,
                                      std::string& url, std::string& method) {
  if (novo_url != url) {
    if (NivelLog() > 2) RegistrarLog("  URL modificada: " + url + " -> " + novo_url);
    url = novo_url;
  }
  if (novo_metodo != method) {
    if (NivelLog() > 2) RegistrarLog("  Method modificado: " + method + " -> " + novo_metodo);
    method = novo_metodo;
  }
}

void TPixCDPSP::AplicarMudancaDeResposta(int novo_code, const std::string& novo_corpo,
                                         int& result_code, std::string& resposta,
                                         const char* linha_curta) {
  if (novo_code != result_code) {
    if (NivelLog() > 2)
      RegistrarLog("  ResultCode modificado: " + std::to_string(result_code) + " -> " +
                   std::to_string(novo_code));
    result_code = novo_code;
  }
  if (novo_corpo != resposta) {
    if (NivelLog() > 3 && !fpCorpoSigiloso)
      RegistrarLog(std::string("  RespostaHttp Original:") + kCrLf + CorpoParaLog(resposta));
    else if (NivelLog() > 2)
      RegistrarLog(linha_curta);
    resposta = novo_corpo;
  }
}

void TPixCDPSP::TratarRetornoComErro(int result_code, const std::string& resposta,
                                     TPIXProblema& problema) {
  if (NivelLog() > 2) RegistrarLog("TratarRetornoComErro( " + std::to_string(result_code) + " )");
  if (result_code == 401) fpAutenticado = false;
  problema.Clear();
  const std::string corpo = Trim(resposta);
  if (!corpo.empty()) {
    try {
      problema.LoadJson(Json::Parse(corpo));
    } catch (const EJsonError&) {
      try {  // not UTF-8: the bytes as Windows-1252
        problema.LoadJson(Json::Parse(DecodeCp1252(corpo)));
      } catch (const EJsonError&) {
      }
    }
  }
  if (problema.detail.empty() || corpo.empty()) PreencherProblemaHttp(problema);
}

std::string TPixCDPSP::FalhaDeTransporte() const {
  using http::TransportError;
  std::string falha;
  switch (fHttpSend.transport_error) {
    case TransportError::kNone: return "";
    case TransportError::kTimeout:
      falha = std::string(fHttpSend.reply_begun ? "a resposta do banco não chegou inteira"
                                                : "o banco não respondeu") +
              " no prazo de " +
              FloatToStr(static_cast<double>(fHttpSend.timed_out_after_ms) / 1000.0) + " s";
      break;
    case TransportError::kConnect: falha = "não foi possível conectar ao servidor do banco"; break;
    case TransportError::kResolve: falha = "o nome do servidor do banco não foi encontrado"; break;
    case TransportError::kServerCertificate:
      falha = "o certificado do servidor do banco não pôde ser verificado";
      break;
    case TransportError::kClientCertificate:
      falha = "o certificado ou a chave do cliente não pôde ser usado";
      break;
    case TransportError::kTls: falha = "a negociação TLS com o banco falhou"; break;
    case TransportError::kNoReply: falha = "a conexão com o banco terminou sem resposta"; break;
    case TransportError::kCutShort:
      falha = "a conexão com o banco terminou antes do fim da resposta";
      break;
    case TransportError::kReset: falha = "o servidor do banco interrompeu a conexão"; break;
    case TransportError::kTooLarge:
      falha = "a resposta do banco passa de " +
              std::to_string(http::kMaxReplyBytes / (1024 * 1024)) + " MB";
      break;
    case TransportError::kOther: falha = "falha de comunicação com o banco"; break;
  }
  if (!fHttpSend.last_error_text.empty()) falha += " (" + fHttpSend.last_error_text + ")";
  return falha;
}

std::string TPixCDPSP::MensagemErroHttp(const std::string& method, const std::string& url) const {
  const std::string falha = FalhaDeTransporte();
  return "Erro HTTP: " + std::to_string(fHttpSend.result_code) + ", Metodo: " + method +
         ", URL: " + url + (falha.empty() ? "" : " - " + falha);
}

void TPixCDPSP::PreencherProblemaHttp(TPIXProblema& problema) {
  if (problema.status == 0) problema.status = fHttpSend.result_code;
  if (problema.title.empty())
    problema.title = fHttpSend.transport_error == http::TransportError::kNone
                         ? fHttpSend.result_text
                         : FalhaDeTransporte();
  if (problema.detail.empty()) problema.detail = fUltimaResposta;
}

void TPixCDPSP::Autenticar() {
  fpAutenticado = true;
}

bool TPixCDPSP::AutenticarPorEvento() {
  if (!OnAntesAutenticar) return false;
  std::string token;
  TDateTime validade = 0;
  OnAntesAutenticar(token, validade);
  const bool ok = !token.empty() && validade != 0;
  if (ok) {
    fpToken.Assign(token);
    fpValidadeToken = validade;
    fpAutenticado = true;
    if (NivelLog() > 1)
      RegistrarLog(std::string("Efetuada autenticação manual") + kCrLf + " - Validade: " +
                   DateTimeToStr(validade));
  }
  WipeString(token);
  return ok;
}

void TPixCDPSP::VerificarValidadeToken() {
  if (fpValidadeToken != 0 && Clock::Now() > fpValidadeToken) {
    if (NivelLog() > 2) RegistrarLog("RenovarToken");
    RenovarToken();
  }
}

void TPixCDPSP::RenovarToken() {
  Autenticar();
  if (OnDepoisAutenticar) OnDepoisAutenticar(fpToken.Reveal(), fpValidadeToken);
}

void TPixCDPSP::VerificarAutenticacao() {
  if (!fpAutenticado && !AutenticarPorEvento()) {
    if (NivelLog() > 2) RegistrarLog("Autenticar");
    Autenticar();
    if (OnDepoisAutenticar) OnDepoisAutenticar(fpToken.Reveal(), fpValidadeToken);
  }
  VerificarValidadeToken();
}

}  // namespace kb::pix
