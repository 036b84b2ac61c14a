// The loopback PIX bank.
#include "loopback/pix_loopback_bank.h"

#include "boleto/pix/pix_cd_psp.h"
#include "boleto/pix/pix_platform.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace kb::pix {

namespace {

using http::ServerRequest;
using http::ServerResponse;

ServerResponse JsonReply(int status, const Json& body) {
  return ServerResponse{status, "", {{"Content-Type", "application/json"}}, body.Dump()};
}

// A problem as the API gives it; `violacoes` are (propriedade, razao) pairs.
ServerResponse Problem(int status, const std::string& title, const std::string& detail,
                       const std::vector<std::pair<std::string, std::string>>& violacoes = {}) {
  Json j = Json::Object();
  j["type"] = "https://pix.bcb.gov.br/api/v2/error/" + title;
  j["title"] = title;
  j["status"] = status;
  j["detail"] = detail;
  if (!violacoes.empty()) {
    Json list = Json::Array();
    for (const auto& [propriedade, razao] : violacoes) {
      Json v = Json::Object();
      v["razao"] = razao;
      v["propriedade"] = propriedade;
      list.Push(v);
    }
    j["violacoes"] = list;
  }
  return ServerResponse{status, "", {{"Content-Type", "application/problem+json"}}, j.Dump()};
}

// The objects and fields the API requires of a new charge ("cob" or "cobv"), each missing one
// as a violation.
std::vector<std::pair<std::string, std::string>> CamposAusentes(const std::string& kind,
                                                                const Json& body) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto exigir = [&](bool presente, const std::string& campo) {
    if (!presente) out.emplace_back(kind + "." + campo, "O campo " + kind + "." + campo +
                                                            " não respeita o schema.");
  };
  exigir(body["calendario"].IsObject(), "calendario");
  if (kind == "cobv") exigir(body["calendario"]["dataDeVencimento"].IsString(), "calendario.dataDeVencimento");
  exigir(body["valor"].IsObject(), "valor");
  exigir(body["chave"].IsString(), "chave");
  return out;
}

// An amount as the API writes it: one to ten digits, a point and two digits.
bool ValorValido(const Json& v) {
  if (!v.IsString()) return false;
  const std::string& texto = v.AsString();
  const size_t ponto = texto.find('.');
  if (ponto == std::string::npos || ponto < 1 || ponto > 10 || texto.size() != ponto + 3) return false;
  auto digito = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < texto.size(); ++i)
    if (i != ponto && !digito(texto[i])) return false;
  return true;
}

// Every amount of a charge body in the API's two-decimal text.
std::string ValoresInvalidos(const Json& body) {
  const Json& valor = body["valor"];
  if (!ValorValido(valor["original"])) return "valor.original";
  for (const char* campo : {"multa", "juros", "abatimento"})
    if (valor.Has(campo) && !ValorValido(valor[campo]["valorPerc"]))
      return std::string("valor.") + campo + ".valorPerc";
  const Json& desconto = valor["desconto"];
  if (desconto.Has("valorPerc") && !ValorValido(desconto["valorPerc"])) return "valor.desconto.valorPerc";
  for (const auto& d : desconto["descontoDataFixa"].Items())
    if (!ValorValido(d["valorPerc"])) return "valor.desconto.descontoDataFixa.valorPerc";
  return "";
}

std::map<std::string, std::string> Form(const std::string& body) {
  TQueryParams q;
  q.SetAsURL(body);
  std::map<std::string, std::string> out;
  for (const auto& line : q) {
    const size_t eq = line.find('=');
    out[line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
  }
  return out;
}

std::string Hex(size_t n) {
  std::string id = CriarTxId();
  return id.substr(0, n);
}

}  // namespace

PixLoopbackBank::PixLoopbackBank(Options options)
    : options_(std::move(options)),
      ca_(std::make_unique<crypto::CertificateAuthority>("kemto-bank loopback CA")) {
  const auto server_key = crypto::PrivateKey::GenerateRsa(2048);
  const auto server_cert = ca_->IssueServer(server_key, "127.0.0.1", {"localhost"}, {"127.0.0.1"});
  const std::string cert_pem = server_cert.ToPem(), key_pem = server_key.ToPem();
  const std::string ca_pem = ca_->certificate().ToPem();
  // A certificate of the same CA that names the address in its common name only, without
  // subjectAltName: no client may take it for 127.0.0.1.
  const std::string cn_only_pem = ca_->IssueServer(server_key, "127.0.0.1", {}, {}).ToPem();
  // And one that names it as it should but expired yesterday.
  const std::string expired_pem =
      ca_->IssueServer(server_key, "127.0.0.1", {"localhost"}, {"127.0.0.1"}, -1).ToPem();
  std::vector<http::ListenerConfig> listeners = {
      {"api", true, cert_pem, key_pem, ca_pem},
      {"token", true, cert_pem, key_pem, ca_pem},
      {"portal", true, cert_pem, key_pem, ca_pem},
      {"plain", false, "", "", ""},
      {"silent", true, cert_pem, key_pem, ca_pem, true},
      {"cn_only", true, cn_only_pem, key_pem, ca_pem},
      {"expired", true, expired_pem, key_pem, ca_pem}};
  server_ = std::make_unique<http::LoopbackServer>(
      std::move(listeners), [this](const ServerRequest& r) { return Handle(r); },
      options_.lifetime);
}

PixLoopbackBank::~PixLoopbackBank() { server_->Stop(); }

void PixLoopbackBank::ApplySettings(const std::string& ca_file) const {
  WriteWholeFile(ca_file, ca_->certificate().ToPem(), FileAccess::Shared);
  auto& s = Settings::Instance();
  s.Set("pix_itau", "api_host", Origin("api"));
  s.Set("pix_itau", "token_host", Origin("token"));
  s.Set("pix_itau", "portal_host", Origin("portal"));
  s.Set("pix_itau", "ca_bundle", ca_file);
}

void PixLoopbackBank::Inject(const std::string& host, const std::string& path_part,
                             ServerResponse response, int times) {
  std::lock_guard lock(mutex_);
  injections_.push_back({host, path_part, std::move(response), times});
}

void PixLoopbackBank::SetRoute(Route route) {
  std::lock_guard lock(mutex_);
  route_ = std::move(route);
}

std::vector<std::string> PixLoopbackBank::TokensEmitidos() const {
  std::lock_guard lock(mutex_);
  return tokens_;
}

Json PixLoopbackBank::Cobranca(const std::string& kind, const std::string& txid) const {
  std::lock_guard lock(mutex_);
  const auto& map = kind == "cobv" ? cobvs_ : cobs_;
  const auto it = map.find(txid);
  return it == map.end() ? Json() : it->second;
}

void PixLoopbackBank::ConcluirCobranca(const std::string& txid, const std::string& end_to_end_id) {
  std::lock_guard lock(mutex_);
  auto it = cobs_.find(txid);
  if (it == cobs_.end()) return;
  Json& cob = it->second;
  cob["status"] = "CONCLUIDA";
  Json pix = Json::Object();
  pix["endToEndId"] = end_to_end_id;
  pix["txid"] = txid;
  pix["valor"] = cob["valor"]["original"];
  pix["horario"] = "2024-03-15T10:45:12.345Z";
  Json list = Json::Array();
  list.Push(pix);
  cob["pix"] = list;
}

ServerResponse PixLoopbackBank::Handle(const ServerRequest& req) {
  Route route;
  {
    std::lock_guard lock(mutex_);
    for (auto it = injections_.begin(); it != injections_.end(); ++it) {
      if ((!it->host.empty() && it->host != req.listener) ||
          req.path.find(it->path_part) == std::string::npos)
        continue;
      ServerResponse r = it->response;
      if (--it->times <= 0) injections_.erase(it);
      return r;
    }
    route = route_;
  }
  if (route)
    if (auto r = route(req)) return *r;
  const std::string& p = req.path;
  if (req.listener == "token" || req.listener == "cn_only" || req.listener == "expired") {
    if (p == "/as/token.oauth2") return Token(req, true);
    if (p == "/seguranca/v1/certificado/solicitacao") return Certificado(req, true, false);
    if (p == "/seguranca/v1/certificado/renovacao") return Certificado(req, true, true);
  } else if (req.listener == "portal") {
    if (p == "/api/jwt") return Token(req, false);
    if (p == "/sandboxapi/seguranca/v1/certificado/solicitacao") return Certificado(req, false, false);
    if (p == "/sandboxapi/seguranca/v1/certificado/renovacao") return Certificado(req, false, true);
    const std::string base = "/sandboxapi/pix_recebimentos_ext_v2/v2";
    if (p.rfind(base, 0) == 0) return Api(req, p.substr(base.size()));
  } else if (req.listener == "api") {
    const std::string base = "/pix_recebimentos/v2";
    if (p.rfind(base, 0) == 0) {
      if (req.client_subject.empty())
        return Problem(401, "CertificadoAusente", "certificado do cliente não apresentado");
      return Api(req, p.substr(base.size()));
    }
  }
  return Problem(404, "NaoEncontrado", "recurso inexistente: " + p);
}

ServerResponse PixLoopbackBank::Token(const ServerRequest& req, bool production) {
  if (req.method != "POST") return Problem(405, "MetodoInvalido", "use POST");
  if (production && req.client_subject.empty())
    return Problem(401, "CertificadoAusente", "certificado do cliente não apresentado");
  auto form = Form(req.body);
  if (form["grant_type"] != "client_credentials" || form["client_id"] != options_.client_id ||
      form["client_secret"] != options_.client_secret)
    return Problem(401, "CredenciaisInvalidas", "client_id ou client_secret inválidos");
  const std::string token = "tok-" + Hex(24);
  {
    std::lock_guard lock(mutex_);
    tokens_.push_back(token);
  }
  Json j = Json::Object();
  j["access_token"] = token;
  j["token_type"] = "Bearer";
  j["expires_in"] = options_.expires_in;
  j["refresh_token"] = "ref-" + Hex(24);
  j["scope"] = "cob.write cob.read cobv.write cobv.read pix.read";
  return JsonReply(200, j);
}

bool PixLoopbackBank::Autorizado(const ServerRequest& req) const {
  std::string auth = req.Header("Authorization");
  if (auth.rfind("Bearer ", 0) != 0) return false;
  auth = auth.substr(7);
  std::lock_guard lock(mutex_);
  for (const auto& t : tokens_)
    if (t == auth) return true;
  return auth == options_.temporary_token;
}

ServerResponse PixLoopbackBank::Certificado(const ServerRequest& req, bool production, bool renew) {
  if (req.method != "POST") return Problem(405, "MetodoInvalido", "use POST");
  if (renew && production && req.client_subject.empty())
    return Problem(401, "CertificadoAusente", "certificado do cliente não apresentado");
  if (!Autorizado(req)) return Problem(401, "NaoAutorizado", "token ausente ou inválido");
  std::string pem;
  try {
    pem = ca_->SignRequest(req.body).ToPem();
  } catch (const std::exception& e) {
    return Problem(400, "CSRInvalido", e.what());
  }
  std::string encoding, secret;
  {
    std::lock_guard lock(mutex_);
    encoding = certificate_encoding_;
    secret = certificate_secret_;
  }
  ServerResponse r{200, "", {{"Content-Type", "text/plain"}},
                   secret.empty() ? pem : "Secret: " + secret + "\n\n" + pem};
  if (!encoding.empty()) {
    r.body = encoding == "gzip" ? crypto::Gzip(r.body) : crypto::Deflate(r.body);
    r.headers.emplace_back("Content-Encoding", encoding);
  }
  return r;
}

void PixLoopbackBank::SetCertificateReply(const std::string& content_encoding,
                                          const std::string& secret) {
  std::lock_guard lock(mutex_);
  certificate_encoding_ = content_encoding;
  certificate_secret_ = secret;
}

std::string PixLoopbackBank::NovoLocation() {
  return "pix.loopback.kemto/qr/v2/" + CriarTxId();
}

ServerResponse PixLoopbackBank::Api(const ServerRequest& req, const std::string& path) {
  if (!Autorizado(req)) return Problem(401, "NaoAutorizado", "token ausente ou inválido");
  const std::string collection = path.substr(0, path.find('/', 1));
  const std::string id = path.size() > collection.size() + 1 ? path.substr(collection.size() + 1) : "";
  std::lock_guard lock(mutex_);
  if (collection == "/loc") {
    if (req.method == "POST" && id.empty()) {
      Json body;
      try {
        body = Json::Parse(req.body);
      } catch (const EJsonError&) {
        return Problem(400, "JsonInvalido", "corpo não é JSON");
      }
      Json loc = Json::Object();
      loc["id"] = next_loc_id_;
      loc["location"] = NovoLocation();
      const Json& pedido = body;
      loc["tipoCob"] = pedido["tipoCob"].IsNull() ? Json("cob") : pedido["tipoCob"];
      loc["criacao"] = "2024-03-15T10:30:00.000Z";
      locations_[next_loc_id_++] = loc;
      return JsonReply(201, loc);
    }
    if (req.method == "GET" && !id.empty()) {
      const auto it = locations_.find(std::atoll(id.c_str()));
      if (it == locations_.end() || std::to_string(it->first) != id)
        return Problem(404, "LocationNaoEncontrado", "location " + id + " inexistente");
      return JsonReply(200, it->second);
    }
  }
  if ((collection == "/cob" || collection == "/cobv") && !id.empty()) {
    auto& store = collection == "/cob" ? cobs_ : cobvs_;
    if (req.method == "PUT") {
      Json body;
      try {
        body = Json::Parse(req.body);
      } catch (const EJsonError&) {
        return Problem(400, "JsonInvalido", "corpo não é JSON");
      }
      const auto ausentes = CamposAusentes(collection.substr(1), body);
      if (!ausentes.empty())
        return Problem(400, collection == "/cob" ? "CobOperacaoInvalida" : "CobVOperacaoInvalida",
                       "A requisição que busca criar a cobrança não respeita o schema.", ausentes);
      const std::string invalido = ValoresInvalidos(body);
      if (!invalido.empty())
        return Problem(400, "CobOperacaoInvalida", "campo " + invalido + " não respeita o esquema");
      Json cob = body;
      Json& cal = cob["calendario"];
      cal["criacao"] = "2024-03-15T10:30:00.000Z";
      if (collection == "/cob" && !cal.Has("expiracao")) cal["expiracao"] = 86400;
      cob["txid"] = id;
      cob["revisao"] = 0;
      Json loc = Json::Object();
      loc["id"] = next_loc_id_;
      loc["location"] = NovoLocation();
      loc["tipoCob"] = collection.substr(1);
      locations_[next_loc_id_] = loc;
      locations_[next_loc_id_]["txid"] = id;
      ++next_loc_id_;
      cob["loc"] = loc;
      cob["location"] = loc["location"];
      cob["status"] = "ATIVA";
      TPIXQRCodeDinamico qr;
      qr.NomeRecebedor = options_.merchant_name;
      qr.CidadeRecebedor = options_.merchant_city;
      qr.URL = loc["location"].AsString();
      cob["pixCopiaECola"] = qr.QRCode();
      store[id] = cob;
      return JsonReply(201, cob);
    }
    const auto it = store.find(id);
    if (it == store.end()) return Problem(404, "CobNaoEncontrado", "cobrança " + id + " inexistente");
    if (req.method == "GET") return JsonReply(200, it->second);
    if (req.method == "PATCH") {
      Json body;
      try {
        body = Json::Parse(req.body);
      } catch (const EJsonError&) {
        return Problem(400, "JsonInvalido", "corpo não é JSON");
      }
      for (const auto& [k, v] : body.Members()) it->second[k] = v;
      it->second["revisao"] = it->second["revisao"].AsInt() + 1;
      return JsonReply(200, it->second);
    }
  }
  return Problem(404, "NaoEncontrado", "recurso inexistente: " + req.method + " " + path);
}

}  // namespace kb::pix
