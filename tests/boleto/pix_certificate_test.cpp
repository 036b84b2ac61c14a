// The certificate flow of the Itaú PSP, the charge endpoints' bodies, and the canary secrets
// that never reach a log line or event.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "boleto/pix/pix_endpoint_cob.h"
#include "boleto/pix/pix_endpoint_loc.h"
#include "platform/crypto.h"
#include "platform/datetime.h"
#include "support/pix_fixture.h"

namespace kbtest {
namespace {

using kb::http::ServerResponse;
using kb::pix::TPixCDAmbienteLoc;

// Runs a command and returns its exit status; its output goes to `output`.
int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  return ::pclose(p);
}

class PixCertificateTest : public PixBankTest {};

TEST_F(PixCertificateTest, CsrIsSha512WithTheSubjectAndPassesOpensslVerify) {
  psp->SetArquivoChavePrivada(ClientFile("client_key.pem"));
  const std::string csr = psp->GerarCertificadoCSR();
  dir().Write("request.csr", csr);
  std::string out;
  ASSERT_EQ(0, RunCommand("openssl req -in " + dir().File("request.csr") + " -noout -verify -text", out))
      << out;
  EXPECT_NE(std::string::npos, out.find("verify OK")) << out;
  EXPECT_NE(std::string::npos, out.find("sha512WithRSAEncryption")) << out;
  EXPECT_EQ("SHA512", kb::crypto::CsrDigestName(csr));
  EXPECT_EQ("/CN=kemto-loopback/O=Kemto Industria e Comerci/OU=kemto-bank/L=Sao Paulo/ST=SP/C=BR",
            kb::crypto::CsrSubjectText(csr));
}

TEST_F(PixCertificateTest, MissingSettingsAreNamed) {
  psp->SetArquivoChavePrivada(ClientFile("client_key.pem"));
  struct Case {
    std::function<void()> unset;
    const char* name;
  };
  const Case cases[] = {
      {[&] { psp->SetClientID("  "); }, "ClientID"},
      {[&] { pix->Recebedor.SetNome(""); }, "PixCD.Recebedor.Nome"},
      {[&] { pix->Recebedor.SetCidade(""); }, "PixCD.Recebedor.Cidade"},
      {[&] { pix->Recebedor.SetUF(""); }, "PixCD.Recebedor.UF"},
      {[&] { pix->DadosAutomacao.NomeAplicacao = ""; }, "PixCD.DadosAutomacao.NomeAplicacao"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.unset();
    try {
      psp->GerarCertificadoCSR();
      FAIL();
    } catch (const kb::pix::EPSPException& e) {
      EXPECT_EQ(std::string("Propriedade ") + c.name + " não atribuida", e.what());
    }
    SetUp();  // everything set again
    psp->SetArquivoChavePrivada(ClientFile("client_key.pem"));
  }
}

TEST_F(PixCertificateTest, KeyFromTheCredentialEvent) {
  psp->QuandoNecessitarCredenciais = [](kb::pix::TOpenSSLCredential kind, std::string& answer) {
    if (kind == kb::pix::TOpenSSLCredential::crePrivKey) answer = ReadFile(ClientFile("client_key.pem"));
  };
  const std::string csr = psp->GerarCertificadoCSR();
  EXPECT_TRUE(kb::crypto::CsrSignatureValid(csr));
  // Signed with that key: a certificate from it serves with the key's file.
  const auto cert = bank().ca().SignRequest(csr);
  const auto key = kb::crypto::PrivateKey::FromFile(ClientFile("client_key.pem"));
  EXPECT_EQ(key.ToDer(), kb::crypto::PrivateKey::FromFile(ClientFile("client_key.der")).ToDer());
  EXPECT_TRUE(cert.Loaded());
}

TEST_F(PixCertificateTest, ProductionRequestRenewalAndTheNewCertificateServes) {
  pix->Ambiente = TPixCDAmbienteLoc::ambProducao;
  const auto new_key = kb::crypto::PrivateKey::GenerateRsa(2048);
  dir().Write("new_key.pem", new_key.ToPem());
  psp->SetArquivoChavePrivada(dir().File("new_key.pem"));
  // Requesting: no certificate yet, the temporary token as bearer, the CSR as text.
  const std::string cert_pem = psp->SolicitarCertificado(bank().options().temporary_token);
  auto reqs = Requests();
  ASSERT_EQ(1u, reqs.size());
  EXPECT_EQ("token", reqs[0].listener);
  EXPECT_EQ("/seguranca/v1/certificado/solicitacao", reqs[0].path);
  EXPECT_EQ("", reqs[0].client_subject);
  EXPECT_EQ("Bearer " + bank().options().temporary_token, reqs[0].Header("Authorization"));
  EXPECT_EQ("text/plain", reqs[0].Header("Content-Type"));
  EXPECT_EQ(0u, reqs[0].body.find("-----BEGIN CERTIFICATE REQUEST-----"));
  const auto issued = kb::crypto::Certificate::FromData(cert_pem);
  EXPECT_EQ(bank().ca().certificate().Subject(), issued.Issuer());
  EXPECT_NE(std::string::npos, issued.Subject().find("CN=kemto-loopback"));

  // The new certificate serves for mutual TLS: the renewal goes over it, after a token.
  bank().ClearRequests();
  psp->SetCertificado(cert_pem);
  const std::string renewed = psp->RenovarCertificado();
  EXPECT_TRUE(kb::crypto::Certificate::FromData(renewed).Loaded());
  reqs = Requests();
  ASSERT_EQ(2u, reqs.size());
  EXPECT_EQ("/as/token.oauth2", reqs[0].path);
  EXPECT_EQ(issued.Subject(), reqs[0].client_subject);
  EXPECT_EQ("/seguranca/v1/certificado/renovacao", reqs[1].path);
  EXPECT_EQ(issued.Subject(), reqs[1].client_subject);
  EXPECT_EQ("Bearer " + bank().TokensEmitidos().back(), reqs[1].Header("Authorization"));
}

// The certificate reply is decompressed as every reply is, and what holds no certificate is
// refused (the caller writes nothing).
TEST_F(PixCertificateTest, CertificateRepliesAreDecodedAndMustHoldOne) {
  pix->Ambiente = TPixCDAmbienteLoc::ambProducao;
  psp->SetArquivoChavePrivada(ClientFile("client_key.pem"));
  const std::string token = bank().options().temporary_token;
  for (const char* coding : {"gzip", "deflate"}) {
    SCOPED_TRACE(coding);
    bank().SetCertificateReply(coding, "");
    const std::string cert = psp->SolicitarCertificado(token);
    EXPECT_EQ(0u, cert.find("-----BEGIN CERTIFICATE-----")) << cert.substr(0, 8);
    EXPECT_EQ(bank().ca().certificate().Subject(), kb::crypto::Certificate::FromData(cert).Issuer());
  }
  bank().SetCertificateReply("", "");
  const std::string url = bank().Origin("token") + "/seguranca/v1/certificado/solicitacao";
  for (const auto& reply :
       {ServerResponse{200, "", {{"Content-Type", "text/plain"}}, "certificado em processamento"},
        ServerResponse{200, "", {{"Content-Encoding", "gzip"}}, kb::crypto::Gzip("{}")},
        ServerResponse{200, "", {{"Content-Encoding", "gzip"}}, "\x1f\x8b\x08 cortado"}}) {
    SCOPED_TRACE(reply.body);
    bank().Inject("token", "/solicitacao", reply);
    try {
      psp->SolicitarCertificado(token);
      ADD_FAILURE() << "no error";
    } catch (const kb::pix::EPixHttpException& e) {
      EXPECT_EQ("A resposta do banco não contém um certificado, Metodo: POST, URL: " + url,
                std::string(e.what()));
    }
  }
}

TEST_F(PixCertificateTest, SandboxRequestAuthenticatesFirstAndSendsNoCertificate) {
  psp->SetArquivoChavePrivada(ClientFile("client_key.pem"));
  psp->SetArquivoCertificado(ClientFile("client.pem"));
  EXPECT_FALSE(psp->SolicitarCertificado("").empty());
  const auto reqs = Requests();
  ASSERT_EQ(2u, reqs.size());
  EXPECT_EQ("/api/jwt", reqs[0].path);
  EXPECT_EQ("/sandboxapi/seguranca/v1/certificado/solicitacao", reqs[1].path);
  EXPECT_EQ("", reqs[1].client_subject);
  EXPECT_EQ("Bearer " + bank().TokensEmitidos().back(), reqs[1].Header("Authorization"));
  bank().Inject("portal", "/solicitacao", ServerResponse{403, "", {}, "negado"});
  try {
    psp->SolicitarCertificado("");
    FAIL();
  } catch (const kb::pix::EPixHttpException& e) {
    EXPECT_EQ("Erro HTTP: 403, Metodo: POST, URL: " + bank().Origin("portal") +
                  "/sandboxapi/seguranca/v1/certificado/solicitacao",
              std::string(e.what()));
  }
}

TEST_F(PixCertificateTest, ChargeBodiesCarryTheApisFields) {
  auto& cob = psp->epCob();
  cob.CobSolicitada.expiracao = 3600;
  cob.CobSolicitada.devedor.cpf = "52998224725";
  cob.CobSolicitada.devedor.nome = "José da Silva";
  cob.CobSolicitada.valorOriginal = 10.5;
  cob.CobSolicitada.chave = psp->ChavePIX();
  ASSERT_TRUE(cob.CriarCobrancaImediata("TXIMEDIATA0001")) << cob.Problema.detail;
  const auto put = Requests().back();
  EXPECT_EQ("PUT", put.method);
  EXPECT_EQ("/sandboxapi/pix_recebimentos_ext_v2/v2/cob/TXIMEDIATA0001", put.path);
  EXPECT_EQ(
      R"({"calendario":{"expiracao":3600},"devedor":{"cpf":"52998224725","nome":"José da Silva"},)"
      R"("valor":{"original":"10.50"},"chave":"123e4567-e12b-12d1-a456-426655440000"})",
      put.body);
  EXPECT_EQ(kb::pix::TPIXStatusCobranca::stcATIVA, cob.CobGerada.status);
  EXPECT_GT(cob.CobGerada.loc.id, 0);
  EXPECT_EQ(0u, cob.CobGerada.pixCopiaECola.find("000201"));

  bank().ConcluirCobranca("TXIMEDIATA0001", "E12345678202403151045abcdefghijk");
  ASSERT_TRUE(cob.ConsultarCobrancaImediata("TXIMEDIATA0001", 0));
  EXPECT_EQ("", Requests().back().query);
  EXPECT_EQ(kb::pix::TPIXStatusCobranca::stcCONCLUIDA, cob.CobCompleta.status);
  ASSERT_EQ(1u, cob.CobCompleta.pix.size());
  EXPECT_DOUBLE_EQ(10.5, cob.CobCompleta.pix[0].valor);
  EXPECT_EQ("E12345678202403151045abcdefghijk", cob.CobCompleta.pix[0].endToEndId);
  EXPECT_EQ(kb::EncodeDate(2024, 3, 15) + kb::EncodeTime(10, 45, 12, 345), cob.CobCompleta.pix[0].horario);
  EXPECT_FALSE(cob.ConsultarCobrancaImediata("NAOEXISTE", 2));
  EXPECT_EQ("revisao=2", Requests().back().query);
  EXPECT_EQ(404, cob.Problema.status);

  auto& cobv = psp->epCobV();
  auto& s = cobv.CobVSolicitada;
  s.dataDeVencimento = kb::EncodeDate(2024, 4, 10);
  s.validadeAposVencimento = 30;
  s.devedor.cnpj = "11222333000181";
  s.devedor.nome = "Cliente Ltda";
  s.valorOriginal = 1234.5;
  s.multa = {2, 2};
  s.juros = {3, 1.5};
  s.descontoModalidade = 2;
  s.descontoDataFixa.push_back({kb::EncodeDate(2024, 4, 10), 5});
  s.chave = psp->ChavePIX();
  ASSERT_TRUE(cobv.CriarCobranca("TXVENCIMENTO0001")) << cobv.Problema.detail;
  EXPECT_EQ(
      R"({"calendario":{"dataDeVencimento":"2024-04-10","validadeAposVencimento":30},)"
      R"("devedor":{"cnpj":"11222333000181","nome":"Cliente Ltda"},"valor":{"original":"1234.50",)"
      R"("multa":{"modalidade":2,"valorPerc":"2.00"},"juros":{"modalidade":3,"valorPerc":"1.50"},)"
      R"("desconto":{"modalidade":2,"descontoDataFixa":[{"data":"2024-04-10","valorPerc":"5.00"}]}},)"
      R"("chave":"123e4567-e12b-12d1-a456-426655440000"})",
      Requests().back().body);
  EXPECT_EQ(kb::EncodeDate(2024, 4, 10), cobv.CobVGerada.dataDeVencimento);
  cobv.CobVRevisada.status = kb::pix::TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
  ASSERT_TRUE(cobv.RevisarCobranca("TXVENCIMENTO0001"));
  EXPECT_EQ("PATCH", Requests().back().method);
  EXPECT_EQ(R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})", Requests().back().body);
  EXPECT_EQ(kb::pix::TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR, cobv.CobVGerada.status);
  EXPECT_EQ(1, cobv.CobVGerada.revisao);
  // Four decimals, as the public API refuses them: the loopback bank checks the schema too.
  bank().ClearRequests();
  cob.CobSolicitada.valorOriginal = 10.5;
  ASSERT_TRUE(cob.CriarCobrancaImediata("TXIMEDIATA0002"));
  EXPECT_EQ(std::string::npos, Requests().back().body.find("10.5000"));
}

// Every secret the run handles, at the most talkative level, across redirects and errors.
TEST_F(PixCertificateTest, CanarySecretsNeverReachTheLog) {
  std::vector<std::string> secrets = {kCanaryClientSecret, kCanaryClientSecretEncoded,
                                      kCanaryPfxPassword};
  // Sandbox: the token goes as a header of its own.
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  bank().Inject("portal", "/loc", ServerResponse{307, "", {{"Location", "loc"}}, ""});
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  bank().Inject("portal", "/loc", ServerResponse{401, "", {}, ""});
  EXPECT_FALSE(psp->epLoc().CriarLocation(""));
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));  // a new token
  // Production with the PFX, then a failing token request.
  pix->Ambiente = TPixCDAmbienteLoc::ambProducao;
  psp->SetPFX(ReadFile(ClientFile("client.pfx")));
  psp->SetSenhaPFX(kCanaryPfxPassword);
  psp->SetClientSecret(std::string(kCanaryClientSecret));
  psp->SetClientID("outro");
  psp->SetClientID(bank().options().client_id);
  ASSERT_TRUE(psp->epLoc().CriarLocation("")) << psp->epLoc().Problema.detail;
  EXPECT_EQ(ClientSubject(), Requests().back().client_subject);
  psp->SetClientSecret("CANARY-wrong-secret");
  secrets.push_back("CANARY-wrong-secret");
  EXPECT_THROW(psp->epLoc().CriarLocation(""), kb::pix::EPixHttpException);
  // Key data on the connection.
  const std::string key_pem = ReadFile(ClientFile("client_key.pem"));
  psp->SetPFX("");
  psp->SetCertificado(ReadFile(ClientFile("client.pem")));
  psp->SetChavePrivada(key_pem);
  psp->SetClientSecret(kCanaryClientSecret);
  ASSERT_TRUE(psp->epLoc().CriarLocation(""));
  // A certificate reply that carries the new client secret before the PEM: the caller gets it
  // whole, the log never.
  const std::string new_secret = "CANARY-new-client-secret-7d1";
  secrets.push_back(new_secret);
  bank().SetCertificateReply("gzip", new_secret);
  EXPECT_NE(std::string::npos,
            psp->SolicitarCertificado(bank().options().temporary_token).find(new_secret));
  bank().SetCertificateReply("", new_secret);
  EXPECT_NE(std::string::npos, psp->RenovarCertificado().find(new_secret));

  for (const auto& t : bank().TokensEmitidos()) secrets.push_back(t);
  ASSERT_GE(secrets.size(), 5u);
  const std::string key_body = key_pem.substr(key_pem.find('\n') + 1, 40);
  secrets.push_back(key_body);
  const std::string der = kb::crypto::PrivateKey::FromData(key_pem).ToDer();
  secrets.push_back(kb::crypto::Base64Encode(der).substr(0, 40));
  const std::string file = LogFileText(), event = EventText();
  ASSERT_NE(std::string::npos, file.find("x-sandbox-token:"));  // by name only
  ASSERT_NE(std::string::npos, file.find("Http.Sock.SSL.PFX: "));
  ASSERT_NE(std::string::npos, file.find("Http.Sock.SSL.PrivateKey: "));
  ASSERT_NE(std::string::npos, file.find("Secret: ****"));
  for (const auto& s : secrets) {
    SCOPED_TRACE(s);
    EXPECT_EQ(std::string::npos, file.find(s));
    EXPECT_EQ(std::string::npos, event.find(s));
  }
}

}  // namespace
}  // namespace kbtest
