// The Itaú PSP and its pipeline against the loopback bank: token, headers and client
// certificates, the location endpoint, redirects, decompression, errors, server verification.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "boleto/pix/pix_endpoint_loc.h"
#include "platform/crypto.h"
#include "platform/datetime.h"
#include "platform/http/http_client.h"
#include "platform/json.h"
#include "platform/settings.h"
#include "support/pix_fixture.h"

namespace kbtest {
namespace {

using kb::http::ServerRequest;
using kb::http::ServerResponse;
using kb::pix::EPixHttpException;
using kb::pix::TPixCDAmbienteLoc;

bool IsBracedGuid(const std::string& s) {
  static const std::regex kGuid(
      R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
  return std::regex_match(s, kGuid);
}

ServerResponse Json200(const std::string& body) {
  return ServerResponse{200, "", {{"Content-Type", "application/json"}}, body};
}

// A reply of the bank that ends otherwise than whole.
ServerResponse Cut(ServerResponse reply, kb::http::ReplyEnd end) {
  reply.end = end;
  return reply;
}

// A gzip body of a few kilobytes that inflates to a JSON object one byte past the bound.
ServerResponse GzipBomb(int status, const std::string& json_member) {
  const std::string head = "{" + json_member + R"(,"pad":")";
  std::string json = head + std::string(kb::http::kMaxReplyBytes - head.size() - 1, ' ') + "\"}";
  return ServerResponse{status, "", {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}},
                        kb::crypto::Gzip(json)};
}

// The ways a reply is cut short, with what the failure says.
struct CutCase {
  kb::http::ReplyEnd end;
  const char* reason;
};
const CutCase kCuts[] = {
    {kb::http::ReplyEnd::kShortBody, "a conexão com o banco terminou antes do fim da resposta ("},
    {kb::http::ReplyEnd::kReset, "o servidor do banco interrompeu a conexão ("},
    {kb::http::ReplyEnd::kNoLastChunk, "a conexão com o banco terminou antes do fim da resposta ("},
    {kb::http::ReplyEnd::kStall, "a resposta do banco não chegou inteira no prazo de 0,5 s ("},
};

class PixPspTest : public PixBankTest {};

TEST_F(PixPspTest, SandboxTokenThenLocation) {
  ASSERT_TRUE(psp->epLoc().CriarLocation("TXNAOENVIADO"));
  const auto reqs = Requests();
  ASSERT_EQ(2u, reqs.size());
  const ServerRequest& token = reqs[0];
  EXPECT_EQ("portal", token.listener);
  EXPECT_EQ("POST", token.method);
  EXPECT_EQ("/api/jwt", token.path);
  EXPECT_EQ("application/x-www-form-urlencoded", token.Header("Content-Type"));
  EXPECT_EQ(std::string("grant_type=client_credentials&client_id=kemto-loopback&client_secret=") +
                kCanaryClientSecretEncoded,
            token.body);
  EXPECT_FALSE(token.HasHeader("Authorization"));
  EXPECT_FALSE(token.HasHeader("x-sandbox-token"));  // no token held yet
  EXPECT_EQ("", token.client_subject);               // the sandbox never gets a certificate

  const ServerRequest& loc = reqs[1];
  const std::string issued = bank().TokensEmitidos().back();
  EXPECT_EQ("/sandboxapi/pix_recebimentos_ext_v2/v2/loc", loc.path);
  EXPECT_EQ(R"({"tipoCob" : "cob"})", loc.body);
  EXPECT_EQ("application/json", loc.Header("Content-Type"));
  EXPECT_EQ("Bearer " + issued, loc.Header("Authorization"));
  EXPECT_EQ(issued, loc.Header("x-sandbox-token"));
  EXPECT_EQ("gzip, compress, deflate", loc.Header("Accept-Encoding"));
  EXPECT_TRUE(IsBracedGuid(loc.Header("x-correlationID"))) << loc.Header("x-correlationID");
  EXPECT_NE(token.Header("x-correlationID"), loc.Header("x-correlationID"));
  EXPECT_EQ("", loc.client_subject);

  const auto& got = psp->epLoc().LocCompleta;
  EXPECT_GT(got.id, 0);
  EXPECT_EQ(0u, got.location.find("pix.loopback.kemto/qr/v2/"));
  EXPECT_EQ(pix->GerarQRCodeDinamico(got.location), psp->epLoc().CopiaECola());
  EXPECT_NE(std::string::npos, psp->epLoc().CopiaECola().find("5925Kemto Industria e Comerc"));
  EXPECT_TRUE(psp->Autenticado());
}

TEST_F(PixPspTest, ProductionSendsTheClientCertificateInEveryForm) {
  struct Case {
    const char* what;
    std::function<void(kb::pix::TPixCDPSPItau&)> configure;
  };
  const std::string cert_pem = ReadFile(ClientFile("client.pem"));
  const Case cases[] = {
      {"PEM files", [](auto& p) {
         p.SetArquivoCertificado(ClientFile("client.pem"));
         p.SetArquivoChavePrivada(ClientFile("client_key.pem"));
       }},
      {"DER files", [](auto& p) {
         p.SetArquivoCertificado(ClientFile("client.der"));
         p.SetArquivoChavePrivada(ClientFile("client_key.der"));
       }},
      {"encrypted PEM key file", [](auto& p) {
         p.SetArquivoCertificado(ClientFile("client.pem"));
         p.SetArquivoChavePrivada(ClientFile("client_key_enc.pem"));
         p.SetSenhaPFX(kCanaryPfxPassword);
       }},
      {"encrypted DER key file", [](auto& p) {
         p.SetArquivoCertificado(ClientFile("client.der"));
         p.SetArquivoChavePrivada(ClientFile("client_key_enc.der"));
         p.SetSenhaPFX(kCanaryPfxPassword);
       }},
      {"PEM data", [&](auto& p) {
         p.SetCertificado(cert_pem);
         p.SetChavePrivada(ReadFile(ClientFile("client_key.pem")));
       }},
      {"encrypted PEM data", [&](auto& p) {
         p.SetCertificado(cert_pem);
         p.SetChavePrivada(ReadFile(ClientFile("client_key_enc.pem")));
         p.SetSenhaPFX(kCanaryPfxPassword);
       }},
      {"PFX file", [](auto& p) {
         p.SetArquivoPFX(ClientFile("client.pfx"));
         p.SetSenhaPFX(kCanaryPfxPassword);
       }},
      {"PFX data", [](auto& p) {
         p.SetPFX(ReadFile(ClientFile("client.pfx")));
         p.SetSenhaPFX(kCanaryPfxPassword);
       }},
  };
  pix->Ambiente = TPixCDAmbienteLoc::ambProducao;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bank().ClearRequests();
    auto fresh = std::make_unique<kb::pix::TPixCDPSPItau>();
    pix->SetPSP(fresh.get());
    fresh->SetClientID(bank().options().client_id);
    fresh->SetClientSecret(kCanaryClientSecret);
    c.configure(*fresh);
    ASSERT_TRUE(fresh->epLoc().CriarLocation("")) << fresh->epLoc().Problema.detail;
    const auto reqs = Requests();
    ASSERT_EQ(2u, reqs.size());
    EXPECT_EQ("token", reqs[0].listener);
    EXPECT_EQ("/as/token.oauth2", reqs[0].path);
    EXPECT_EQ(ClientSubject(), reqs[0].client_subject);
    EXPECT_EQ("api", reqs[1].listener);
    EXPECT_EQ("/pix_recebimentos/v2/loc", reqs[1].path);
    EXPECT_EQ(ClientSubject(), reqs[1].client_subject);
    EXPECT_FALSE(reqs[1].HasHeader("x-sandbox-token"));
    pix->SetPSP(nullptr);
  }
}

TEST_F(PixPspTest, PreProductionIsTheSandboxWithoutItsTokenHeader) {
  pix->Ambiente = TPixCDAmbienteLoc::ambPreProducao;
  psp->SetArquivoCertificado(ClientFile("client.pem"));
  psp->SetArquivoChavePrivada(ClientFile("client_key.pem"));
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  for (const auto& r : Requests()) {
    EXPECT_EQ("portal", r.listener);
    EXPECT_EQ("", r.client_subject) << r.path;
    EXPECT_FALSE(r.HasHeader("x-sandbox-token")) << r.path;
  }
}

TEST_F(PixPspTest, TokenFailuresRaiseAndAreLogged) {
  const std::string url = bank().Origin("portal") + "/api/jwt";
  struct Case {
    ServerResponse reply;
    std::string message;
  };
  const Case cases[] = {
      {Json200(R"({"access_token":"  ","expires_in":300})"), "Erro de Autenticação"},
      {ServerResponse{401, "", {}, R"({"title":"nao"})"}, "Erro HTTP: 401, Metodo: POST, URL: " + url},
      {ServerResponse{500, "", {}, "boom"}, "Erro HTTP: 500, Metodo: POST, URL: " + url},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    bank().Inject("portal", "/api/jwt", c.reply);
    events.clear();
    try {
      psp->epLoc().CriarLocation("");
      FAIL() << "no exception";
    } catch (const EPixHttpException& e) {
      EXPECT_EQ(c.message, e.what());
    }
    EXPECT_EQ("EPixHttpException: " + c.message, events.back());
    EXPECT_FALSE(psp->Autenticado());
  }
}

// A request that gets no (whole) reply says why: a bank that does not answer within the
// setting's time-out (the component's TimeOut 0 leaves it to the setting), a port that refuses,
// a client key that cannot be opened, a token reply cut short in any way (never taken for the
// whole reply) or inflating past the bound, a server whose certificate names its address in
// the common name only (refused before the client secret is sent).
TEST_F(PixPspTest, NoReplySaysWhatFailed) {
  kb::Settings::Instance().Set("http", "timeout", "0,5");
  pix->TimeOut = 0;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string url;
    std::string reason;
  };
  // The sandbox first, then production.
  std::vector<Case> cases;
  for (const auto& cut : kCuts)
    cases.push_back({cut.reason,
                     [end = cut.end] {
                       bank().Inject("portal", "/api/jwt",
                                     Cut(Json200(R"({"access_token":"tok-cortado","expires_in":300})"), end));
                     },
                     bank().Origin("portal") + "/api/jwt", cut.reason});
  cases.push_back(
      {"gzip bomb",
       [] { bank().Inject("portal", "/api/jwt", GzipBomb(200, R"("access_token":"tok-bomba")")); },
       bank().Origin("portal") + "/api/jwt", "a resposta do banco passa de 16 MB ("});
  cases.push_back(
      {"silent bank", [] { kb::Settings::Instance().Set("pix_itau", "portal_host", bank().Origin("silent")); },
       bank().Origin("silent") + "/api/jwt", "o banco não respondeu no prazo de 0,5 s ("});
  cases.push_back(
      {"closed port", [] { kb::Settings::Instance().Set("pix_itau", "portal_host", "https://127.0.0.1:1"); },
       "https://127.0.0.1:1/api/jwt", "não foi possível conectar ao servidor do banco ("});
  cases.push_back(
      {"certificate naming the address in its common name only",
       [this] {
         UseProduction();
         kb::Settings::Instance().Set("pix_itau", "token_host", bank().Origin("cn_only"));
       },
       bank().Origin("cn_only") + "/as/token.oauth2",
       "o certificado do servidor do banco não pôde ser verificado ("});
  cases.push_back(
      {"encrypted key without its password",
       [this] {
         pix->Ambiente = TPixCDAmbienteLoc::ambProducao;
         psp->SetArquivoCertificado(ClientFile("client.pem"));
         psp->SetArquivoChavePrivada(ClientFile("client_key_enc.pem"));
       },
       bank().Origin("token") + "/as/token.oauth2", "o certificado ou a chave do cliente não pôde ser usado ("});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bank().ApplySettings(dir().File("ca.pem"));
    // Only the replies that must wait for the time-out get the short one; the others have all
    // the time a loaded machine needs.
    kb::Settings::Instance().Set("http", "timeout",
                                 c.reason.find("0,5 s") != std::string::npos ? "0,5" : "60");
    c.arrange();
    events.clear();
    try {
      psp->epLoc().CriarLocation("");
      ADD_FAILURE() << "no error";
    } catch (const EPixHttpException& e) {
      EXPECT_EQ(0u, std::string(e.what()).find("Erro HTTP: 0, Metodo: POST, URL: " + c.url + " - " +
                                              c.reason))
          << e.what();
      EXPECT_EQ(std::string("EPixHttpException: ") + e.what(), events.back());
    }
  }
  EXPECT_EQ(1u, Requests("silent").size());  // the request went, the answer never came
  EXPECT_TRUE(Requests("cn_only").empty());
  EXPECT_TRUE(Requests("api").empty());  // no location on a token that did not come whole
  EXPECT_FALSE(psp->Autenticado());
}

// The client secret, the tokens and the payers' data go over verified TLS or nowhere: a host
// setting that is not https:// stops every request of either environment before anything is
// sent (the token request to a host that is https:// too), and so does an event that turns an
// address into a plain one.
TEST_F(PixPspTest, AHostThatIsNotHttpsStopsEveryRequest) {
  const std::string plain = bank().Origin("plain");
  for (const char* key : {"api_host", "token_host", "portal_host"}) {
    for (const bool producao : {false, true}) {
      SCOPED_TRACE(std::string(key) + (producao ? " producao" : " teste"));
      SetUp();
      if (producao) UseProduction();
      kb::Settings::Instance().Set("pix_itau", key, plain + "/");
      try {
        psp->epLoc().CriarLocation("");
        ADD_FAILURE() << "no error";
      } catch (const kb::pix::EPixException& e) {
        EXPECT_EQ(std::string("A configuração [pix_itau] ") + key + " do arquivo " +
                      kb::Settings::ConfigPath() + " não é um endereço https:// (\"" + plain +
                      "\"): nada foi enviado ao banco",
                  e.what());
      }
      EXPECT_TRUE(Requests().empty());
      EXPECT_FALSE(psp->Autenticado());
      TearDown();
    }
  }
  SetUp();
  psp->QuandoTransmitirHttp = [&](std::string& url, std::string&, std::vector<std::string>&,
                                  std::string) { url = plain + "/api/jwt"; };
  EXPECT_THROW(psp->epLoc().CriarLocation(""), kb::Exception);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PixPspTest, ExpiredTokenIsRenewedOnTheInjectedClock) {
  const kb::TDateTime start = kb::Clock::Now();
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  EXPECT_DOUBLE_EQ(start + 300.0 / 86400.0, psp->ValidadeToken());
  kb::Clock::SetFixed(start + 299.0 / 86400.0);
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  EXPECT_EQ(3u, Requests().size()) << "one token request for two calls";
  kb::Clock::SetFixed(start + 301.0 / 86400.0);
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  const auto reqs = Requests();
  ASSERT_EQ(5u, reqs.size());
  EXPECT_EQ("/api/jwt", reqs[3].path);
  EXPECT_EQ("Bearer " + bank().TokensEmitidos().back(), reqs[4].Header("Authorization"));
}

TEST_F(PixPspTest, OneUnauthorizedReplyMakesTheNextCallAuthenticate) {
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  bank().Inject("portal", "/loc", ServerResponse{401, "", {}, ""});
  EXPECT_FALSE(psp->epLoc().CriarLocation(""));
  EXPECT_FALSE(psp->Autenticado());
  EXPECT_EQ(401, psp->epLoc().Problema.status);
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  const auto reqs = Requests();
  ASSERT_EQ(5u, reqs.size());
  EXPECT_EQ("/api/jwt", reqs[3].path);
}

TEST_F(PixPspTest, EqualCredentialsKeepTheTokenNewOnesDropIt) {
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  psp->SetClientSecret(kCanaryClientSecret);
  psp->SetClientID(bank().options().client_id);
  EXPECT_TRUE(psp->Autenticado());
  psp->SetClientSecret("outro");
  EXPECT_FALSE(psp->Autenticado());
}

TEST_F(PixPspTest, ManualAuthenticationNeedsAnExpiry) {
  psp->OnAntesAutenticar = [](std::string& token, kb::TDateTime& validade) {
    token = "tok-do-evento";
    validade = 0;
  };
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  EXPECT_EQ("/api/jwt", Requests()[0].path);  // expiry 0 does not count
  bank().ClearRequests();
  psp->SetClientSecret("x");  // forces a new authentication
  const std::string valid = bank().TokensEmitidos().back();
  psp->OnAntesAutenticar = [&](std::string& token, kb::TDateTime& validade) {
    token = valid;
    validade = kb::Clock::Now() + 1;
  };
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  ASSERT_EQ(1u, Requests().size());
  EXPECT_EQ("Bearer " + valid, Requests()[0].Header("Authorization"));
  EXPECT_EQ(std::string::npos, EventText().find(valid));
}

TEST_F(PixPspTest, SandboxStatusCodeGoesOnApiCallsOnly) {
  psp->SandboxStatusCode = "201";
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  const auto reqs = Requests();
  EXPECT_EQ("", reqs[0].query);
  EXPECT_EQ("status_code=201", reqs[1].query);
}

TEST_F(PixPspTest, LocationReplies) {
  auto& loc = psp->epLoc();
  // Only 201 creates.
  bank().Inject("portal", "/loc", Json200(R"({"id":5,"location":"x/y"})"));
  EXPECT_FALSE(loc.CriarLocation(""));
  EXPECT_EQ(200, loc.Problema.status);
  EXPECT_EQ(R"({"id":5,"location":"x/y"})", loc.Problema.detail);
  // An empty id sends nothing.
  bank().ClearRequests();
  EXPECT_FALSE(loc.ConsultarLocation(""));
  EXPECT_TRUE(Requests().empty());
  // The id is one path element.
  bank().Inject("portal", "/loc/", ServerResponse{404, "", {}, ""});
  EXPECT_FALSE(loc.ConsultarLocation("7/8"));
  EXPECT_EQ("/sandboxapi/pix_recebimentos_ext_v2/v2/loc/7%2F8", Requests().back().target);
  // txid and txId both read.
  for (const char* field : {"txid", "txId"}) {
    SCOPED_TRACE(field);
    bank().Inject("portal", "/loc/9",
                  Json200(std::string(R"({"id":9,"location":"pix.loopback.kemto/qr/v2/9",")") +
                          field + R"(":"TX9"})"));
    ASSERT_TRUE(loc.ConsultarLocation("9"));
    EXPECT_EQ(9, loc.LocCompleta.id);
    EXPECT_EQ("TX9", loc.LocCompleta.txId);
    EXPECT_EQ("", loc.CopiaECola());  // only a created location gets one
  }
  // A reply with the expected status that cannot serve: no location, never a BR Code of none.
  struct Inutil {
    const char* what;
    ServerResponse reply;
    std::string title;
  };
  const Inutil inuteis[] = {
      {"text body", ServerResponse{201, "", {{"Content-Type", "text/plain"}}, "criado"},
       "Resposta ilegível do banco"},
      {"JSON that is not an object", ServerResponse{201, "", {}, "[1]"}, "Resposta ilegível do banco"},
      {"JSON without a location", ServerResponse{201, "", {}, R"({"id":5})"},
       "Resposta do banco sem location"},
  };
  for (const auto& c : inuteis) {
    SCOPED_TRACE(c.what);
    bank().Inject("portal", "/loc", c.reply);
    EXPECT_FALSE(loc.CriarLocation(""));
    EXPECT_EQ(201, loc.Problema.status);
    EXPECT_EQ(c.title, loc.Problema.title);
    EXPECT_EQ(c.reply.body, loc.Problema.detail);
    EXPECT_EQ("", loc.CopiaECola());
    EXPECT_EQ("", loc.LocCompleta.location);
    bank().Inject("portal", "/loc/5", ServerResponse{200, "", c.reply.headers, c.reply.body});
    EXPECT_FALSE(loc.ConsultarLocation("5"));
    EXPECT_EQ(c.title, loc.Problema.title);
  }
  // A receiver without a city: created, without a copy-and-paste text.
  kb::pix::TPixCDLoc other;
  other.Recebedor.SetNome("Kemto");
  psp->SetPixCD(&other);
  ASSERT_TRUE(loc.CriarLocation(""));
  EXPECT_EQ("", loc.CopiaECola());
  psp->SetPixCD(pix.get());
}

// A location whose reply came cut short, or inflates past the bound, is not created: the
// problem says what failed, with no status and nothing of the body.
TEST_F(PixPspTest, ALocationReplyCutShortCreatesNothing) {
  auto& loc = psp->epLoc();
  pix->TimeOut = 500;
  const ServerResponse created{201, "", {{"Content-Type", "application/json"}},
                               R"({"id":5,"location":"pix.loopback.kemto/qr/v2/5"})"};
  std::vector<std::pair<ServerResponse, std::string>> replies;
  for (const auto& cut : kCuts) replies.emplace_back(Cut(created, cut.end), cut.reason);
  replies.emplace_back(GzipBomb(201, R"("id":5,"location":"pix.loopback.kemto/qr/v2/5")"),
                       "a resposta do banco passa de 16 MB (");
  for (const auto& [reply, reason] : replies) {
    SCOPED_TRACE(reason);
    // Only the stalled reply waits for the short time-out; the others have all the time a
    // loaded machine needs.
    pix->TimeOut = reason.find("0,5 s") != std::string::npos ? 500 : 60000;
    bank().Inject("portal", "/loc", reply);
    EXPECT_FALSE(loc.CriarLocation(""));
    EXPECT_EQ(0, loc.Problema.status);
    EXPECT_EQ(0u, loc.Problema.Texto().find(reason)) << loc.Problema.Texto();
    EXPECT_EQ("", loc.Problema.detail);
    EXPECT_EQ("", loc.LocCompleta.location);
    EXPECT_EQ("", loc.CopiaECola());
  }
  ASSERT_TRUE(loc.CriarLocation(""));  // the next whole reply serves
}

TEST_F(PixPspTest, ProblemJsonAndPlainErrorBodies) {
  auto& loc = psp->epLoc();
  bank().Inject("portal", "/loc",
                ServerResponse{400, "", {{"Content-Type", "application/problem+json"}},
                               R"({"type":"t","title":"CobOperacaoInvalida","status":400,)"
                               R"("detail":"A requisição não respeita o schema."})"});
  EXPECT_FALSE(loc.CriarLocation(""));
  EXPECT_EQ(400, loc.Problema.status);
  EXPECT_EQ("CobOperacaoInvalida", loc.Problema.title);
  EXPECT_EQ("A requisição não respeita o schema.", loc.Problema.detail);
  bank().Inject("portal", "/loc", ServerResponse{503, "", {{"Content-Type", "text/plain"}}, "fora do ar"});
  EXPECT_FALSE(loc.CriarLocation(""));
  EXPECT_EQ(503, loc.Problema.status);
  EXPECT_EQ("Service Unavailable", loc.Problema.title);
  EXPECT_EQ("fora do ar", loc.Problema.detail);
}

// Redirects of the loopback bank's own path "/r/...": every hop and the final reply are answered
// by a route of the test.
class PixRedirectTest : public PixBankTest {
 protected:
  void SetUp() override {
    PixBankTest::SetUp();
    bank().SetRoute([this](const ServerRequest& r) -> std::optional<ServerResponse> {
      if (r.path.rfind("/r/", 0) != 0) return std::nullopt;
      const std::string rest = r.path.substr(3);
      if (rest == "final" || rest.find("/final") != std::string::npos) {
        kb::Json echo = kb::Json::Object();
        echo["method"] = r.method;
        echo["body"] = r.body;
        echo["type"] = r.Header("Content-Type");
        return Json200(echo.Dump());
      }
      const auto hop = hops_.find(rest);
      if (hop == hops_.end()) return std::nullopt;
      return ServerResponse{hop->second.first, "", {{"Location", hop->second.second}}, "moved"};
    });
    psp->PrepararHTTP();
    bank().ClearRequests();
  }
  void TearDown() override {
    bank().SetRoute(nullptr);
    PixBankTest::TearDown();
  }
  // POST a secret body to `path` of the portal; the reply body comes back.
  std::string Post(const std::string& path, int& code) {
    psp->LimparHTTP();
    psp->Http().request_body = "segredo=1";
    psp->Http().mime_type = "application/x-www-form-urlencoded";
    std::string reply;
    psp->TransmitirHttp("POST", bank().Origin("portal") + path, code, reply);
    return reply;
  }
  std::map<std::string, std::pair<int, std::string>> hops_;
};

TEST_F(PixRedirectTest, SameOriginRedirectsFollowTheirRules) {
  const std::string portal = bank().Origin("portal");
  struct Case {
    int status;
    std::string location;
    std::string final_path;
    std::string method;
    bool keeps_body;
  };
  const Case cases[] = {
      {301, "/r/final", "/r/final", "GET", false},
      {302, "final", "/r/a/final", "GET", false},
      {303, portal + "/r/x/final", "/r/x/final", "GET", false},
      {307, "final; charset=x", "/r/a/final", "POST", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.location);
    hops_["a/start"] = {c.status, c.location};
    bank().ClearRequests();
    int code = 0;
    const kb::Json echo = kb::Json::Parse(Post("/r/a/start", code));
    EXPECT_EQ(200, code);
    const auto reqs = Requests();
    ASSERT_EQ(2u, reqs.size());
    EXPECT_EQ(c.final_path, reqs[1].path);
    EXPECT_EQ(c.method, echo["method"].AsString());
    EXPECT_EQ(c.keeps_body ? "segredo=1" : "", echo["body"].AsString());
    EXPECT_EQ(c.keeps_body ? "application/x-www-form-urlencoded" : "", echo["type"].AsString());
    EXPECT_NE(reqs[0].Header("x-correlationID"), reqs[1].Header("x-correlationID"));
    EXPECT_TRUE(IsBracedGuid(reqs[1].Header("x-correlationID")));
  }
  // "//host:port/path" takes the current scheme.
  hops_["a/start"] = {302, "//127.0.0.1:" + portal.substr(portal.rfind(':') + 1) + "/r/final"};
  int code = 0;
  Post("/r/a/start", code);
  EXPECT_EQ(200, code);
}

TEST_F(PixRedirectTest, TheTwelfthRedirectIsNotFollowed) {
  for (int i = 0; i < 12; ++i) hops_["c/" + std::to_string(i)] = {302, std::to_string(i + 1)};
  int code = 0;
  Post("/r/c/0", code);
  EXPECT_EQ(302, code);
  const auto reqs = Requests("portal");
  ASSERT_EQ(12u, reqs.size());  // the first request and eleven redirects
  EXPECT_EQ("/r/c/11", reqs.back().path);
}

TEST_F(PixRedirectTest, AnotherOriginOrPlainHttpIsNotFollowed) {
  for (const std::string host : {"api", "token", "plain"}) {
    SCOPED_TRACE(host);
    hops_["a/start"] = {307, bank().Origin(host) + "/r/final"};
    bank().ClearRequests();
    int code = 0;
    EXPECT_EQ("moved", Post("/r/a/start", code));
    EXPECT_EQ(307, code);
    EXPECT_TRUE(Requests(host).empty());
    ASSERT_EQ(1u, Requests().size());
  }
  // http on the portal's own port is another origin too.
  const std::string portal = bank().Origin("portal");
  hops_["a/start"] = {302, "http" + portal.substr(5) + "/r/final"};
  int code = 0;
  Post("/r/a/start", code);
  EXPECT_EQ(302, code);
}

TEST_F(PixRedirectTest, GzipIsDecompressedOnlyWhenItIsGzip) {
  const std::string json = R"({"id":77,"location":"pix.loopback.kemto/qr/v2/77"})";
  bank().Inject("portal", "/loc",
                ServerResponse{201, "", {{"Content-Encoding", "gzip"}}, kb::crypto::Gzip(json)});
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  EXPECT_EQ(77, psp->epLoc().LocCompleta.id);
  bank().Inject("portal", "/loc", ServerResponse{201, "", {{"Content-Encoding", "gzip"}}, json});
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  EXPECT_EQ(77, psp->epLoc().LocCompleta.id);
  EXPECT_NE(std::string::npos, EventText().find("    Decompress Content"));
}

TEST_F(PixPspTest, AServerOfAnUnknownCaIsRefused) {
  kb::crypto::CertificateAuthority rogue_ca("rogue CA");
  const auto key = kb::crypto::PrivateKey::GenerateRsa(2048);
  const auto cert = rogue_ca.IssueServer(key, "127.0.0.1", {"localhost"}, {"127.0.0.1"});
  kb::http::LoopbackServer rogue({{"rogue", true, cert.ToPem(), key.ToPem(), ""}},
                                 [](const ServerRequest&) { return Json200("{}"); },
                                 std::chrono::seconds(30));
  kb::Settings::Instance().Set("pix_itau", "portal_host", rogue.Origin("rogue"));
  kb::pix::TPixCDPSPItau fresh;  // reads the bank's CA bundle
  pix->SetPSP(&fresh);
  fresh.SetClientID("id");
  fresh.SetClientSecret(kCanaryClientSecret);
  EXPECT_THROW(fresh.epLoc().CriarLocation(""), EPixHttpException);  // "Erro HTTP: 0, ..."
  EXPECT_TRUE(rogue.Requests().empty());
  // Nor without a bundle: the system's store does not know it either.
  fresh.ArquivoCA.clear();
  EXPECT_THROW(fresh.epLoc().CriarLocation(""), EPixHttpException);
  EXPECT_TRUE(rogue.Requests().empty());
  pix->SetPSP(psp.get());
}

}  // namespace
}  // namespace kbtest
