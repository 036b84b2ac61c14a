// kemto-bank pix: the certificate flow from the command line, against the loopback bank that
// the test runs, with the settings in an INI file of its own.
#include <gtest/gtest.h>
#include <fstream>

#include "loopback/pix_loopback_bank.h"
#include "platform/crypto.h"
#include "support/pix_fixture.h"
#include "support/run_bin.h"

namespace {

using kbtest::ReadFile;

kbtest::BinResult RunBin(const std::string& env, const std::string& args) {
  return kbtest::RunKemtoBank(args, env);
}

TEST(CmdPix, CsrRequestAndRenewalFromTheSettings) {
  kbtest::TempDir dir;
  kb::pix::PixLoopbackBank::Options options;
  options.client_secret = kbtest::kCanaryClientSecret;
  options.lifetime = std::chrono::seconds(90);
  kb::pix::PixLoopbackBank bank(options);
  dir.Write("ca.pem", bank.ca().certificate().ToPem());
  dir.Write("key.pem", kb::crypto::PrivateKey::GenerateRsa(2048).ToPem());
  dir.Write("token.txt", options.temporary_token + "\n");
  dir.Write("bad_token.txt", "wrong\n");
  const std::string ini =
      "[pix_itau]\n"
      "environment = producao\n"
      "api_host = " + bank.Origin("api") + "\n"
      "token_host = " + bank.Origin("token") + "\n"
      "portal_host = " + bank.Origin("portal") + "\n"
      "ca_bundle = " + dir.File("ca.pem") + "\n"
      "client_id = " + options.client_id + "\n"
      "client_secret = " + kbtest::kCanaryClientSecret + "\n"
      "receiver_name = Kemto Indústria\n"
      "receiver_city = São Paulo\n"
      "receiver_uf = SP\n"
      "private_key_file = " + dir.File("key.pem") + "\n";
  dir.Write("kb.ini", ini);
  const std::string env = "KEMTO_BANK_CONFIG='" + dir.File("kb.ini") + "'";

  for (const char* usage : {"pix", "pix certificado solicitar", "pix certificado apagar --saida x",
                            "pix csr --nada"}) {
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

  r = RunBin(env, "pix certificado solicitar --saida '" + dir.File("cert.pem") +
                      "' --token-arquivo '" + dir.File("token.txt") + "'");
  ASSERT_EQ(0, r.rc) << r.text;
  const auto cert = kb::crypto::Certificate::FromFile(dir.File("cert.pem"));
  EXPECT_EQ(bank.ca().certificate().Subject(), cert.Issuer());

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
  for (const auto& t : bank.TokensEmitidos()) EXPECT_EQ(std::string::npos, log.find(t));
  EXPECT_EQ(std::string::npos, r.text.find(kbtest::kCanaryClientSecret));
}

// The title methods on a title file: the settings fill what the title leaves out (the client
// secret always), the results and payment data are printed, an error names its title.
TEST(CmdPix, TitleMethodsOnATitleFile) {
  kbtest::TempDir dir;
  kb::pix::PixLoopbackBank::Options options;
  options.client_secret = kbtest::kCanaryClientSecret;
  options.lifetime = std::chrono::seconds(90);
  kb::pix::PixLoopbackBank bank(options);
  dir.Write("ca.pem", bank.ca().certificate().ToPem());
  dir.Write("kb.ini",
            "[pix_itau]\n"
            "api_host = " + bank.Origin("api") + "\n"
            "token_host = " + bank.Origin("token") + "\n"
            "portal_host = " + bank.Origin("portal") + "\n"
            "ca_bundle = " + dir.File("ca.pem") + "\n"
            "client_id = " + options.client_id + "\n"
            "client_secret = " + kbtest::kCanaryClientSecret + "\n"
            "receiver_name = Kemto Indústria\n"
            "receiver_city = São Paulo\n"
            "receiver_uf = SP\n"
            "pix_key = " + kbtest::kReceiverKey + "\n");
  const std::string titulo =
      "Cedente.ContaBancaria.Banco.Codigo=341\n"
      "EmissaoQrCode.Gerar=1\n"
      "EmissaoQrCode.CompradorNome=José da Silva\n"
      "EmissaoQrCode.ValorOriginal=1.530,75\n"
      "EmissaoQrCode.Vencimento=30/06/2025\n";
  dir.Write("titulos.ini", "[certo]\n" + titulo + "EmissaoQrCode.CompradorDocumento=529.982.247-25\n"
                           "[sem_documento]\n" + titulo);
  const std::string env = "KEMTO_BANK_CONFIG='" + dir.File("kb.ini") + "'";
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
  // A reply nested far deeper than any charge is read as no JSON: the title gets no charge and
  // the command goes on to the next (it once ran out of stack reading it).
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
  EXPECT_NE(std::string::npos, r.text.find("[certo] GerarCobrancaImediataPix\n  QRCodePix.IdTX=\n"))
      << r.text.substr(0, 2000);
  EXPECT_NE(std::string::npos, r.text.find("kemto-bank pix: [sem_documento] ")) << r.text;

  for (const char* usage : {"pix GerarCobrancaPix", "pix Gerar x.ini", "pix GerarCobrancaPix x.ini --saida y"}) {
    SCOPED_TRACE(usage);
    EXPECT_EQ(2, RunBin(env, usage).rc);
  }
}

}  // namespace
