// kemto-bank pix: the certificate flow from the command line, against the loopback bank that
// the test runs, with the settings in an INI file of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "loopback/pix_loopback_bank.h"
#include "platform/crypto.h"
#include "platform/http/http_client.h"
#include "support/kemto_bank_bin.h"
#include "support/pix_fixture.h"
#include "support/run_bin.h"

namespace {

using kbtest::ReadFile;

kbtest::BinResult RunBin(const std::string& env, const std::string& args) {
  return kbtest::RunKemtoBank(args, env);
}

unsigned Mode(const std::string& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

kb::pix::PixLoopbackBank::Options BankOptions() {
  kb::pix::PixLoopbackBank::Options options;
  options.client_secret = kbtest::kCanaryClientSecret;
  options.lifetime = std::chrono::seconds(90);
  return options;
}

// A loopback bank of the test's own, its CA in a folder of the test's own, and the settings file
// there ("kb.ini", named by `env`).
class CmdPix : public ::testing::Test {
 protected:
  CmdPix() : bank(BankOptions()), env("KEMTO_BANK_CONFIG='" + dir.File("kb.ini") + "'") {
    dir.Write("ca.pem", bank.ca().certificate().ToPem());
  }
  // The [pix_itau] settings that reach this bank, with `extra` lines after them.
  std::string Ini(const std::string& extra = "") const {
    return "[pix_itau]\n"
           "api_host = " + bank.Origin("api") + "\n"
           "token_host = " + bank.Origin("token") + "\n"
           "portal_host = " + bank.Origin("portal") + "\n"
           "ca_bundle = " + dir.File("ca.pem") + "\n"
           "client_id = " + bank.options().client_id + "\n"
           "client_secret = " + kbtest::kCanaryClientSecret + "\n"
           "receiver_name = Kemto Indústria\n"
           "receiver_city = São Paulo\n"
           "receiver_uf = SP\n" + extra;
  }
  kbtest::TempDir dir;
  kb::pix::PixLoopbackBank bank;
  const std::string env;
};

TEST_F(CmdPix, CsrRequestAndRenewalFromTheSettings) {
  const auto& options = bank.options();
  dir.Write("key.pem", kb::crypto::PrivateKey::GenerateRsa(2048).ToPem());
  dir.Write("token.txt", options.temporary_token + "\n");
  dir.Write("bad_token.txt", "wrong\n");
  const std::string ini =
      Ini("environment = producao\nprivate_key_file = " + dir.File("key.pem") + "\n");
  dir.Write("kb.ini", ini);

  for (const char* usage : {"pix", "pix certificado solicitar", "pix certificado apagar --saida x",
                            "pix csr --nada", "pix csr --nivel abc", "pix csr --nivel 9",
                            "pix csr --nivel -1", "pix csr --nivel 22"}) {
    SCOPED_TRACE(usage);
    EXPECT_EQ(2, RunBin(env, usage).rc);
  }

  auto r = RunBin(env, "pix csr");
  ASSERT_EQ(0, r.rc) << r.text;
  EXPECT_TRUE(kb::crypto::CsrSignatureValid(r.text));
  EXPECT_EQ("/CN=kemto-loopback/O=Kemto Industria/OU=kemto-bank/L=Sao Paulo/ST=SP/C=BR",
            kb::crypto::CsrSubjectText(r.text));

  // A refused request writes no certificate.
  r = RunBin(env, "pix certificado solicitar --saida '" + dir.File("cert.pem") +
                      "' --token-arquivo '" + dir.File("bad_token.txt") + "'");
  EXPECT_EQ(1, r.rc);
  EXPECT_NE(std::string::npos, r.text.find("Erro HTTP: 401, Metodo: POST, URL: " +
                                           bank.Origin("token") +
                                           "/seguranca/v1/certificado/solicitacao"))
      << r.text;
  EXPECT_FALSE(std::ifstream(dir.File("cert.pem")).good());

  // A token file that others may read is refused before anything goes to the bank, as a
  // credential of the settings is.
  dir.Write("aberto.txt", options.temporary_token + "\n");
  ::chmod(dir.File("aberto.txt").c_str(), 0644);
  bank.ClearRequests();
  r = RunBin(env, "pix certificado solicitar --saida '" + dir.File("cert.pem") +
                      "' --token-arquivo '" + dir.File("aberto.txt") + "'");
  EXPECT_EQ(1, r.rc);
  EXPECT_NE(std::string::npos, r.text.find("The token file \"" + dir.File("aberto.txt") +
                                           "\" may be read by other users (mode 0644): refused"))
      << r.text;
  EXPECT_TRUE(bank.Requests().empty());
  EXPECT_FALSE(std::ifstream(dir.File("cert.pem")).good());

  // A bank that does not answer: the [http] time-out ends the wait and the error says so.
  dir.Write("kb.ini", ini + "token_host = " + bank.Origin("silent") + "\n[http]\ntimeout = 0,5\n");
  r = RunBin(env, "pix certificado solicitar --saida '" + dir.File("cert.pem") +
                      "' --token-arquivo '" + dir.File("token.txt") + "'");
  EXPECT_EQ(1, r.rc);
  EXPECT_NE(std::string::npos, r.text.find("Erro HTTP: 0, Metodo: POST, URL: " + bank.Origin("silent") +
                                           "/seguranca/v1/certificado/solicitacao - o banco não "
                                           "respondeu no prazo de 0,5 s"))
      << r.text;
  dir.Write("kb.ini", ini);

  // A reply that is no certificate is refused and writes nothing.
  bank.Inject("token", "/solicitacao", kb::http::ServerResponse{200, "", {}, "em processamento"});
  r = RunBin(env, "pix certificado solicitar --saida '" + dir.File("cert.pem") +
                      "' --token-arquivo '" + dir.File("token.txt") + "'");
  EXPECT_EQ(1, r.rc);
  EXPECT_NE(std::string::npos, r.text.find("A resposta do banco não contém um certificado")) << r.text;
  EXPECT_FALSE(std::ifstream(dir.File("cert.pem")).good());

  // A compressed reply is written as the certificate it holds.
  bank.SetCertificateReply("gzip", "");
  r = RunBin(env, "pix certificado solicitar --saida '" + dir.File("cert.pem") +
                      "' --token-arquivo '" + dir.File("token.txt") + "'");
  ASSERT_EQ(0, r.rc) << r.text;
  bank.SetCertificateReply("", "");
  EXPECT_EQ(0u, ReadFile(dir.File("cert.pem")).find("-----BEGIN CERTIFICATE-----"));
  const auto cert = kb::crypto::Certificate::FromFile(dir.File("cert.pem"));
  EXPECT_EQ(bank.ca().certificate().Subject(), cert.Issuer());
  EXPECT_EQ(0600u, Mode(dir.File("cert.pem")));

  // The bank's reply carries the client secret (and a private key) beside the certificate: the
  // file written is the owner's only, also over a file that others could read, and the log
  // keeps neither.
  const std::string chave = kb::crypto::PrivateKey::GenerateRsa(2048).ToPem();
  const std::string corpo_da_chave = chave.substr(chave.find('\n') + 1, 40);
  bank.Inject("token", "/certificado/solicitacao",
              {200, "", {{"Content-Type", "text/plain"}},
               std::string("Secret: ") + kbtest::kCanaryClientSecret + "\n\n" +
                   cert.ToPem() + chave});
  dir.Write("com_segredo.pem", "antigo");
  ::chmod(dir.File("com_segredo.pem").c_str(), 0644);
  r = RunBin(env, "pix certificado solicitar --saida '" + dir.File("com_segredo.pem") +
                      "' --token-arquivo '" + dir.File("token.txt") + "' --log '" +
                      dir.File("chave.log") + "' --nivel 4");
  ASSERT_EQ(0, r.rc) << r.text;
  EXPECT_NE(std::string::npos, ReadFile(dir.File("com_segredo.pem")).find(kbtest::kCanaryClientSecret));
  EXPECT_NE(std::string::npos, ReadFile(dir.File("com_segredo.pem")).find(corpo_da_chave));
  EXPECT_EQ(0600u, Mode(dir.File("com_segredo.pem")));
  const std::string log_chave = ReadFile(dir.File("chave.log"));
  EXPECT_NE(std::string::npos, log_chave.find("-----BEGIN PRIVATE KEY-----\n****\n-----END PRIVATE KEY-----"))
      << log_chave;
  EXPECT_EQ(std::string::npos, log_chave.find(corpo_da_chave));
  EXPECT_NE(std::string::npos, log_chave.find("-----BEGIN CERTIFICATE-----\nMII"));

  // The renewal's reply carries the new client secret: it reaches the file, never the log.
  const std::string new_secret = "CANARY-new-client-secret-7d1";
  bank.SetCertificateReply("", new_secret);
  dir.Write("kb.ini", ini + "certificate_file = " + dir.File("cert.pem") + "\n");
  r = RunBin(env, "pix certificado renovar --saida '" + dir.File("cert2.pem") + "' --log '" +
                      dir.File("pix.log") + "' --nivel 4");
  ASSERT_EQ(0, r.rc) << r.text;
  EXPECT_TRUE(kb::crypto::Certificate::FromFile(dir.File("cert2.pem")).Loaded());
  const auto reqs = bank.Requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ("/seguranca/v1/certificado/renovacao", reqs.back().path);
  EXPECT_EQ(cert.Subject(), reqs.back().client_subject);
  const std::string log = ReadFile(dir.File("pix.log"));
  EXPECT_NE(std::string::npos, log.find("renovacao"));
  EXPECT_EQ(std::string::npos, log.find(kbtest::kCanaryClientSecret));
  EXPECT_EQ(std::string::npos, log.find(new_secret));
  EXPECT_NE(std::string::npos, log.find("Secret: ****"));
  EXPECT_NE(std::string::npos, ReadFile(dir.File("cert2.pem")).find(new_secret));
  EXPECT_EQ(std::string::npos, r.text.find(new_secret));
  for (const auto& t : bank.TokensEmitidos()) EXPECT_EQ(std::string::npos, log.find(t));
  EXPECT_EQ(std::string::npos, r.text.find(kbtest::kCanaryClientSecret));
}

// What the certificate commands cannot do is refused before anything is sent, naming the
// setting (and its file) that would give it: no temporary token for the production request, no
// client id, no key, a key file others may read; and a log that is the command's output, by
// any path to it (a name through another folder, a second link of the file), or a title
// method's title file.
TEST_F(CmdPix, CertificateCommandsRefuseBeforeAnythingIsSent) {
  dir.Write("key.pem", kb::crypto::PrivateKey::GenerateRsa(2048).ToPem());
  dir.Write("aberta.pem", ReadFile(dir.File("key.pem")));
  ::chmod(dir.File("aberta.pem").c_str(), 0644);
  ::mkdir(dir.File("sub").c_str(), 0700);
  dir.Write("existe.csr", "antigo");
  dir.Write("t.ini", "[t]\nCedente.ContaBancaria.Banco.Codigo=341\nEmissaoQrCode.Gerar=1\n");
  ASSERT_EQ(0, ::link(dir.File("existe.csr").c_str(), dir.File("outro_nome.csr").c_str()));
  const std::string key = "private_key_file = " + dir.File("key.pem") + "\n";
  const std::string onde = " no arquivo de configurações " + dir.File("kb.ini");
  const std::string solicitar = "pix certificado solicitar --saida '" + dir.File("cert.pem") + "'";
  struct Case {
    const char* what;
    std::string ini, command, said;
  };
  const Case cases[] = {
      {"no temporary token in production", Ini("environment = producao\n" + key), solicitar,
       "kemto-bank pix: Propriedade TokenTemporario não atribuida; informe --token-arquivo FILE, ou "
       "[pix_itau] temporary_token" + onde + "\n"},
      {"no client id", "[pix_itau]\nreceiver_name = Kemto\n", "pix csr",
       "kemto-bank pix: Propriedade ClientID não atribuida; informe [pix_itau] client_id" + onde + "\n"},
      {"no receiver city",
       "[pix_itau]\nclient_id = id\nreceiver_name = Kemto\nreceiver_uf = SP\n" + key, "pix csr",
       "Propriedade PixCD.Recebedor.Cidade não atribuida; informe [pix_itau] receiver_city" + onde},
      {"no key", Ini(), "pix csr",
       "kemto-bank pix: Chave privada não informada para o pedido de certificado; informe "
       "[pix_itau] private_key_file" + onde + "\n"},
      {"a key others may read", Ini("environment = producao\nprivate_key_file = " + dir.File("aberta.pem") + "\n"),
       solicitar + " --token-arquivo '" + dir.File("key.pem") + "'",
       "The private key file \"" + dir.File("aberta.pem") +
           "\" may be read by other users (mode 0644): refused; make it its owner's only (chmod 600)"},
      {"the log is the output through another folder", Ini(key),
       "pix csr --saida '" + dir.File("novo.csr") + "' --log '" + dir.File("sub/../novo.csr") + "'",
       "kemto-bank pix: --log \"" + dir.File("sub/../novo.csr") + "\" names the file of --saida \"" +
           dir.File("novo.csr") + "\": refused\n"},
      {"the log is a second link of the output", Ini(key),
       "pix csr --saida '" + dir.File("existe.csr") + "' --log '" + dir.File("outro_nome.csr") + "'",
       "names the file of --saida"},
      {"the log is the title file", Ini(key),
       "pix GerarLocationPix '" + dir.File("t.ini") + "' --log '" + dir.File("sub/../t.ini") + "'",
       "is one of the files this command reads: refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("kb.ini", c.ini);
    bank.ClearRequests();
    const auto r = RunBin(env, c.command);
    EXPECT_EQ(1, r.rc) << r.text;
    EXPECT_NE(std::string::npos, r.text.find(c.said)) << r.text;
    EXPECT_TRUE(bank.Requests().empty());
    EXPECT_FALSE(std::ifstream(dir.File("cert.pem")).good());
    EXPECT_FALSE(std::ifstream(dir.File("novo.csr")).good());
    EXPECT_EQ("antigo", ReadFile(dir.File("existe.csr")));
  }
  EXPECT_EQ(std::string::npos, ReadFile(dir.File("t.ini")).find(" - "));  // no log line in it
  // With its token the same request goes, and its own log beside it.
  dir.Write("kb.ini", Ini("environment = producao\n" + key +
                          "temporary_token = " + bank.options().temporary_token + "\n"));
  const auto r = RunBin(env, solicitar + " --log '" + dir.File("sub/pix.log") + "'");
  EXPECT_EQ(0, r.rc) << r.text;
  EXPECT_TRUE(kb::crypto::Certificate::FromFile(dir.File("cert.pem")).Loaded());
}

// A certificate reply that does not come whole (cut short in any of four ways, or inflating
// past the bound) is no certificate, and neither is one from a server that names its address
// in its certificate's common name only: the command says what failed and writes nothing.
TEST_F(CmdPix, ACertificateReplyNotWholeWritesNothing) {
  const auto key = kb::crypto::PrivateKey::GenerateRsa(2048);
  dir.Write("key.pem", key.ToPem());
  dir.Write("token.txt", bank.options().temporary_token + "\n");
  const std::string pem = bank.ca().IssueClient(key, bank.options().client_id, "KEMTO").ToPem();
  const std::string base = Ini("environment = producao\nprivate_key_file = " + dir.File("key.pem") + "\n");
  const std::string http = "[http]\ntimeout = 0,5\n";
  const std::string url = "/seguranca/v1/certificado/solicitacao";
  const std::string cert = dir.File("cert.pem");
  const std::string command =
      "pix certificado solicitar --saida '" + cert + "' --token-arquivo '" + dir.File("token.txt") + "'";
  struct Case {
    const char* what;
    kb::http::ServerResponse reply;
    std::string reason;
  };
  const auto cut = [&](kb::http::ReplyEnd end) {
    kb::http::ServerResponse r{200, "", {{"Content-Type", "text/plain"}}, pem};
    r.end = end;
    return r;
  };
  const std::string bomb = pem + std::string(kb::http::kMaxReplyBytes, '\n');
  const Case cases[] = {
      {"short", cut(kb::http::ReplyEnd::kShortBody), "a conexão com o banco terminou antes do fim da resposta ("},
      {"reset", cut(kb::http::ReplyEnd::kReset), "o servidor do banco interrompeu a conexão ("},
      {"no last chunk", cut(kb::http::ReplyEnd::kNoLastChunk),
       "a conexão com o banco terminou antes do fim da resposta ("},
      {"stalled", cut(kb::http::ReplyEnd::kStall), "a resposta do banco não chegou inteira no prazo de 0,5 s ("},
      {"gzip bomb",
       kb::http::ServerResponse{200, "", {{"Content-Encoding", "gzip"}}, kb::crypto::Gzip(bomb)},
       "a resposta do banco passa de 16 MB ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the stalled reply waits for the short time-out; the others have all the time a
    // loaded machine needs.
    dir.Write("kb.ini", base + (c.reply.end == kb::http::ReplyEnd::kStall ? http : "[http]\ntimeout = 60\n"));
    bank.Inject("token", "/solicitacao", c.reply);
    const auto r = RunBin(env, command);
    EXPECT_EQ(1, r.rc) << r.text;
    EXPECT_NE(std::string::npos, r.text.find("Erro HTTP: 0, Metodo: POST, URL: " +
                                             bank.Origin("token") + url + " - " + c.reason))
        << r.text;
    EXPECT_FALSE(std::ifstream(cert).good());
  }
  // The temporary token never reaches a server that names 127.0.0.1 in its common name only.
  bank.ClearRequests();
  dir.Write("kb.ini", base + "token_host = " + bank.Origin("cn_only") + "\n" + http);
  const auto r = RunBin(env, command);
  EXPECT_EQ(1, r.rc) << r.text;
  EXPECT_NE(std::string::npos,
            r.text.find("Erro HTTP: 0, Metodo: POST, URL: " + bank.Origin("cn_only") + url +
                        " - o certificado do servidor do banco não pôde ser verificado ("))
      << r.text;
  EXPECT_TRUE(bank.Requests().empty());
  EXPECT_FALSE(std::ifstream(cert).good());
}

// What the bank does not create fails the title with the bank's or the connection's reason,
// and no BR Code is printed.
TEST_F(CmdPix, WhatTheBankDoesNotCreateFailsTheTitle) {
  dir.Write("titulos.ini", "[t]\nCedente.ContaBancaria.Banco.Codigo=341\nEmissaoQrCode.Gerar=1\n");
  const std::string pix_key = "pix_key = " + std::string(kbtest::kReceiverKey) + "\n";
  struct Case {
    const char* what;
    std::string ini;
    std::string error;
    const char* metodo = "GerarLocationPix";
  };
  const Case cases[] = {
      {"a refused charge", Ini(pix_key),
       "kemto-bank pix: [t] Falha ao criar a cobrança PIX imediata: HTTP 400 - Cobrança inválida. - "
       "A requisição não respeita o schema.\n"
       "  cob.chave: O campo cob.chave não corresponde a uma chave do recebedor.\n",
       "GerarCobrancaImediataPix"},
      {"a text body with 201", Ini(pix_key),
       "kemto-bank pix: [t] Falha ao criar a location PIX: HTTP 201 - Resposta ilegível do banco - criado"},
      {"a bank that does not answer",
       Ini(pix_key + "portal_host = " + bank.Origin("silent") + "\n[http]\ntimeout = 0,5\n"),
       "kemto-bank pix: [t] Erro HTTP: 0, Metodo: POST, URL: " + bank.Origin("silent") +
           "/api/jwt - o banco não respondeu no prazo de 0,5 s ("},
  };
  bank.Inject("portal", "/cob/",
              kb::http::ServerResponse{
                  400, "", {{"Content-Type", "application/problem+json"}},
                  R"({"title":"Cobrança inválida.","status":400,"detail":"A requisição não )"
                  R"(respeita o schema.","violacoes":[{"razao":"O campo cob.chave não corresponde )"
                  R"(a uma chave do recebedor.","propriedade":"cob.chave"}]})"});
  bank.Inject("portal", "/loc", kb::http::ServerResponse{201, "", {{"Content-Type", "text/plain"}}, "criado"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("kb.ini", c.ini);
    const auto r =
        RunBin(env, std::string("pix ") + c.metodo + " '" + dir.File("titulos.ini") + "'");
    EXPECT_EQ(1, r.rc) << r.text;
    EXPECT_NE(std::string::npos, r.text.find(c.error)) << r.text;
    EXPECT_EQ(std::string::npos, r.text.find("QrCode=")) << r.text;
  }
}

// A consultation says where the bank stands, on its stream: one it did not consult (no whole
// reply, a server certificate that names its address in the common name only or has expired,
// a host that is not https://) fails the title on standard error with why, exit 1, printing
// nothing it did not read; a location or charge the bank does not have is said on standard
// output, exit 0, apart from what the bank answered.
TEST_F(CmdPix, AConsultationSaysWhetherTheBankWasConsulted) {
  const std::string pix_key = "pix_key = " + std::string(kbtest::kReceiverKey) + "\n";
  dir.Write("kb.ini", Ini(pix_key));
  const std::string titulo = "[t]\nCedente.ContaBancaria.Banco.Codigo=341\nEmissaoQrCode.Gerar=1\n";
  dir.Write("cob.ini", titulo);
  ASSERT_EQ(0, RunBin(env, "pix GerarCobrancaImediataPix '" + dir.File("cob.ini") + "'").rc);
  const std::string txid = bank.Requests().back().path.substr(bank.Requests().back().path.rfind('/') + 1);
  const std::string id = std::to_string(bank.Cobranca("cob", txid)["loc"]["id"].AsInt());
  dir.Write("t.ini", titulo + "EmissaoQrCode.idLocation=" + id + "\n");
  dir.Write("nenhuma.ini", titulo + "EmissaoQrCode.idLocation=999999\n");
  const auto cut = [](kb::http::ReplyEnd end) {
    kb::http::ServerResponse r{200, "", {{"Content-Type", "application/json"}}, R"({"id":1})"};
    r.end = end;
    return r;
  };
  const std::string loc = "Sem resposta do banco ao consultar a location PIX " + id + ": ";
  struct Case {
    const char* what;
    const char* metodo;
    std::string ini;  // after the bank's settings
    std::optional<kb::http::ServerResponse> reply;  // the next one on "/loc/" (or "/cob/")
    int rc;
    std::string said;                 // on standard error with 1, else on standard output
    const char* arquivo = "t.ini";
    const char* path = "/loc/";
  };
  const std::string curto = "[http]\ntimeout = 0,5\n";
  const Case cases[] = {
      {"a reply cut short", "ConsultarLocation", "", cut(kb::http::ReplyEnd::kShortBody), 1,
       loc + "a conexão com o banco terminou antes do fim da resposta ("},
      {"no last chunk", "ConsultarLocation", "", cut(kb::http::ReplyEnd::kNoLastChunk), 1,
       loc + "a conexão com o banco terminou antes do fim da resposta ("},
      {"a time-out", "ConsultarCobrancaImediataTXId", curto, cut(kb::http::ReplyEnd::kStall), 1,
       loc + "a resposta do banco não chegou inteira no prazo de 0,5 s ("},
      {"over 16 MB", "ConsultarLocation", "",
       kb::http::ServerResponse{200, "", {}, std::string(kb::http::kMaxReplyBytes + 1, ' ')}, 1,
       loc + "a resposta do banco passa de 16 MB ("},
      {"the charge's reply cut short", "ConsultarCobrancaImediataTXId", "",
       cut(kb::http::ReplyEnd::kReset), 1,
       "Sem resposta do banco ao consultar a cobrança PIX imediata " + txid +
           ": o servidor do banco interrompeu a conexão (",
       "t.ini", "/cob/"},
      {"a certificate naming the address in its common name only", "ConsultarLocation",
       "portal_host = " + bank.Origin("cn_only") + "\n", std::nullopt, 1,
       "/api/jwt - o certificado do servidor do banco não pôde ser verificado ("},
      {"an expired certificate", "ConsultarCobrancaImediataTXId",
       "portal_host = " + bank.Origin("expired") + "\n", std::nullopt, 1,
       "/api/jwt - o certificado do servidor do banco não pôde ser verificado ("},
      {"a host that is not https://", "ConsultarLocation",
       "portal_host = " + bank.Origin("plain") + "\n", std::nullopt, 1,
       "A configuração [pix_itau] portal_host do arquivo " + dir.File("kb.ini") +
           " não é um endereço https:// (\"" + bank.Origin("plain") + "\"): nada foi enviado ao banco"},
      {"a location the bank does not have", "ConsultarCobrancaImediataTXId", "", std::nullopt, 0,
       "[t] ConsultarCobrancaImediataTXId\n  O banco não tem a location PIX 999999: HTTP 404 - "
       "LocationNaoEncontrado - location 999999 inexistente\n",
       "nenhuma.ini"},
      {"what the bank has", "ConsultarCobrancaImediataTXId", "", std::nullopt, 0,
       "  QRCodePix.IdTX=" + txid + "\n  QRCodePix.idLocation=" + id + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the stall waits for the short time-out; the others have the time a loaded machine needs.
    dir.Write("kb.ini", Ini(pix_key + c.ini) + (c.ini == curto ? "" : "[http]\ntimeout = 60\n"));
    if (c.reply) bank.Inject("portal", c.path, *c.reply);
    bank.ClearRequests();
    const auto r = kb::testing::RunKemtoBankApart(
        {"pix", c.metodo, dir.File(c.arquivo)}, dir.path(), {"KEMTO_BANK_CONFIG=" + dir.File("kb.ini")});
    EXPECT_EQ(c.rc, r.status) << r.out << r.err;
    const std::string& said = c.rc == 0 ? r.out : r.err;
    EXPECT_NE(std::string::npos, said.find(c.said)) << "out:\n" << r.out << "\nerr:\n" << r.err;
    if (c.rc == 0) {
      EXPECT_EQ("", r.err);
    } else {
      EXPECT_EQ(0u, r.err.find("kemto-bank pix: [t] ")) << r.err;
      // Nothing it did not read: the location's QR only when the location was read.
      EXPECT_EQ(std::string(c.path) == "/cob/",
                r.out.find("  QRCodePix.IdTX=" + txid + "\n") != std::string::npos)
          << r.out;
      EXPECT_EQ(std::string::npos, r.out.find("Status=")) << r.out;
    }
    for (const auto& q : bank.Requests())  // no request reached a server that is not trusted
      EXPECT_TRUE(q.listener != "plain" && q.listener != "cn_only" && q.listener != "expired");
  }
}

// The title methods take the client certificate from the settings as the certificate commands
// do: a PFX with its password, or a key file encrypted with that password.
TEST_F(CmdPix, TitleMethodsReadTheCertificateSettings) {
  const auto key = kb::crypto::PrivateKey::GenerateRsa(2048);
  const auto cert = bank.ca().IssueClient(key, bank.options().client_id, "KEMTO");
  dir.Write("client.pem", cert.ToPem());
  dir.Write("key_enc.pem", key.ToPem(kbtest::kCanaryPfxPassword));
  dir.Write("client.pfx", kb::crypto::MakePfx(key, cert, {}, kbtest::kCanaryPfxPassword));
  dir.Write("titulos.ini", "[t]\nCedente.ContaBancaria.Banco.Codigo=341\nEmissaoQrCode.Gerar=1\n");
  const std::string base = "environment = producao\npix_key = " + std::string(kbtest::kReceiverKey) +
                           "\npfx_password = " + kbtest::kCanaryPfxPassword + "\n";
  const std::pair<const char*, std::string> cases[] = {
      {"PFX", "pfx_file = " + dir.File("client.pfx") + "\n"},
      {"encrypted key", "private_key_file = " + dir.File("key_enc.pem") + "\ncertificate_file = " +
                            dir.File("client.pem") + "\n"},
  };
  for (const auto& [what, files] : cases) {
    SCOPED_TRACE(what);
    dir.Write("kb.ini", Ini(base + files));
    bank.ClearRequests();
    const auto r = RunBin(env, "pix GerarCobrancaImediataPix '" + dir.File("titulos.ini") + "'");
    ASSERT_EQ(0, r.rc) << r.text;
    EXPECT_NE(std::string::npos, r.text.find("QRCodePix.QrCode=000201")) << r.text;
    const auto reqs = bank.Requests();
    ASSERT_EQ(2u, reqs.size());
    for (const auto& q : reqs) EXPECT_EQ(cert.Subject(), q.client_subject) << q.path;
  }
}

// The title methods on a title file: the settings fill what the title leaves out (the client
// secret always), the results and payment data are printed, an error names its title.
TEST_F(CmdPix, TitleMethodsOnATitleFile) {
  dir.Write("kb.ini", Ini("pix_key = " + std::string(kbtest::kReceiverKey) + "\n"));
  const std::string titulo =
      "Cedente.ContaBancaria.Banco.Codigo=341\n"
      "EmissaoQrCode.Gerar=1\n"
      "EmissaoQrCode.CompradorNome=José da Silva\n"
      "EmissaoQrCode.ValorOriginal=1.530,75\n"
      "EmissaoQrCode.Vencimento=30/06/2025\n";
  dir.Write("titulos.ini", "[certo]\n" + titulo + "EmissaoQrCode.CompradorDocumento=529.982.247-25\n"
                           "[sem_documento]\n" + titulo);
  const std::string file = " '" + dir.File("titulos.ini") + "'";

  auto r = RunBin(env, "pix GerarCobrancaImediataPix" + file + " --log '" + dir.File("pix.log") +
                           "' --nivel 4");
  EXPECT_EQ(1, r.rc) << r.text;
  EXPECT_NE(std::string::npos,
            r.text.find("kemto-bank pix: [sem_documento] Caso o Nome do Devedor seja Informado, "
                        "é necessário informar CPF ou CNPJ"))
      << r.text;
  const auto reqs = bank.Requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ("PUT", reqs.back().method);
  EXPECT_NE(std::string::npos, reqs.back().body.find(R"("valor":{"original":"1530.75"})"));
  const std::string txid = reqs.back().path.substr(reqs.back().path.rfind('/') + 1);
  const kb::Json cob = bank.Cobranca("cob", txid);
  EXPECT_NE(std::string::npos, r.text.find("[certo] GerarCobrancaImediataPix\n"
                                           "  QRCodePix.IdTX=" + txid + "\n"
                                           "  QRCodePix.idLocation=" +
                                           std::to_string(cob["loc"]["id"].AsInt()) + "\n"))
      << r.text;
  EXPECT_NE(std::string::npos, r.text.find("  QRCodePix.QrCode=" + cob["pixCopiaECola"].AsString()));
  const std::string log = ReadFile(dir.File("pix.log"));
  EXPECT_NE(std::string::npos, log.find("/cob/" + txid));
  EXPECT_EQ(std::string::npos, log.find(kbtest::kCanaryClientSecret));
  EXPECT_EQ(std::string::npos, r.text.find(kbtest::kCanaryClientSecret));

  // The next session: the stored location leads to the charge and its payment.
  bank.ConcluirCobranca(txid, "E12345678202403151045abcdefghijk");
  dir.Write("pago.ini", "[pago]\n" + titulo + "EmissaoQrCode.idLocation=" +
                            std::to_string(cob["loc"]["id"].AsInt()) + "\n");
  r = RunBin(env, "pix ConsultarCobrancaImediataTXId '" + dir.File("pago.ini") + "'");
  ASSERT_EQ(0, r.rc) << r.text;
  EXPECT_NE(std::string::npos, r.text.find("  QRCodePix.IdTX=" + txid + "\n")) << r.text;
  EXPECT_NE(std::string::npos, r.text.find("  Status=CONCLUIDA\n"
                                           "  endToEndId=E12345678202403151045abcdefghijk\n"
                                           "  Valor=1530.75\n"))
      << r.text;
  // A reply nested far deeper than any charge is read as no JSON: the title gets no charge, an
  // error names it, and the command goes on to the next (it once ran out of stack reading it).
  kb::http::ServerResponse fundo;
  fundo.status = 201;
  fundo.headers = {{"Content-Type", "application/json"}};
  fundo.body = std::string(300000, '[') + std::string(300000, ']');
  bank.SetRoute([&](const kb::http::ServerRequest& req) -> std::optional<kb::http::ServerResponse> {
    if (req.method == "PUT") return fundo;
    return std::nullopt;
  });
  r = RunBin(env, "pix GerarCobrancaImediataPix" + file);
  bank.SetRoute(nullptr);
  EXPECT_EQ(1, r.rc) << r.text.substr(0, 2000);
  EXPECT_NE(std::string::npos,
            r.text.find("kemto-bank pix: [certo] Falha ao criar a cobrança PIX imediata: HTTP 201 - "
                        "Resposta ilegível do banco"))
      << r.text.substr(0, 2000);
  EXPECT_NE(std::string::npos, r.text.find("kemto-bank pix: [sem_documento] ")) << r.text;

  // A stored location's QR is built here, the receiver's accents folded.
  dir.Write("guardada.ini", "[guardada]\n" + titulo + "EmissaoQrCode.idLocation=7\n"
                            "EmissaoQrCode.Location=pix.example.com/qr/v2/abc\n");
  r = RunBin(env, "pix GerarLocationPix '" + dir.File("guardada.ini") + "'");
  ASSERT_EQ(0, r.rc) << r.text;
  EXPECT_NE(std::string::npos, r.text.find("5915Kemto Industria6009Sao Paulo")) << r.text;
  for (const char* usage : {"pix GerarCobrancaPix", "pix Gerar x.ini", "pix GerarCobrancaPix x.ini --saida y"}) {
    SCOPED_TRACE(usage);
    EXPECT_EQ(2, RunBin(env, usage).rc);
  }
}

}  // namespace
