// BR Codes, key types and the client component's own rules (no network).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "boleto/pix/pix_cd_loc.h"
#include "boleto/pix/pix_cd_psp.h"
#include "boleto/pix/pix_platform.h"
#include "platform/datetime.h"
#include "support/pix_fixture.h"

namespace kb::pix {
namespace {

TEST(PixBrCode, CrcIsCcittFalse) {
  EXPECT_EQ(0x29B1, Crc16CcittFalse("123456789"));  // the algorithm's check value
  EXPECT_EQ(0xFFFF, Crc16CcittFalse(""));
}

// The Banco Central's own example of a static BR Code, field by field.
TEST(PixBrCode, StaticCodeMatchesTheCentralBanksExample) {
  TPIXQRCodeEstatico qr;
  qr.NomeRecebedor = "Fulano de Tal";
  qr.CidadeRecebedor = "BRASILIA";
  qr.ChavePix = "123e4567-e12b-12d1-a456-426655440000";
  EXPECT_EQ(
      "000201"                                       // payload format 01
      "26580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-426655440000"  // GUI + key
      "52040000"                                     // MCC
      "5303986"                                      // BRL
      "5802BR"
      "5913Fulano de Tal"
      "6008BRASILIA"
      "62070503***"                                  // no txid
      "63041D3D",
      qr.QRCode());
}

TEST(PixBrCode, FieldsOfStaticAndDynamicCodes) {
  struct Case {
    const char* what;
    std::string payload;
    std::vector<std::string> parts;    // each must appear, in this order
    std::vector<std::string> absent;
  };
  TPIXQRCodeEstatico full;
  full.NomeRecebedor = "KEMTO INDUSTRIA E COMERCIO LTDA";  // 31: cut to 25
  full.CidadeRecebedor = "SAO JOSE DOS CAMPOS";            // 19: cut to 15
  full.CEPRecebedor = "12.245-000";
  full.ChavePix = "kemto@example.com.br";
  full.Valor = 10.5;
  full.infoAdicional = "Pedido 42";
  full.TxId = "PEDIDO42";
  full.CodigoCategoriaComerciante = 5411;
  TPIXQRCodeDinamico dyn;
  dyn.NomeRecebedor = "KEMTO";
  dyn.CidadeRecebedor = "SAO PAULO";
  dyn.URL = "https://pix.example.com/qr/v2/9d36b84f";
  TPIXQRCodeDinamico dyn_amount = dyn;
  dyn_amount.Valor = 1234.567;
  dyn_amount.TxId = "TX1";
  const Case cases[] = {
      {"static, every field", full.QRCode(),
       {"000201", "26550014br.gov.bcb.pix0120kemto@example.com.br0209Pedido 42", "52045411",
        "5303986", "540510.50", "5802BR", "5925KEMTO INDUSTRIA E COMERCI", "6015SAO JOSE DOS CA",
        "610812245000", "62120508PEDIDO42", "6304"},
       {"010212"}},
      {"dynamic, no amount, no txid", dyn.QRCode(),
       {"000201", "010212", "26520014br.gov.bcb.pix2530pix.example.com/qr/v2/9d36b84f", "52040000",
        "5303986", "5802BR", "5905KEMTO", "6009SAO PAULO", "62070503***", "6304"},
       {"54", "https://"}},
      {"dynamic with amount and txid", dyn_amount.QRCode(),
       {"54071234.57", "62070503TX1"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t at = 0;
    for (const auto& part : c.parts) {
      const size_t found = c.payload.find(part, at);
      ASSERT_NE(std::string::npos, found) << part << " in " << c.payload;
      at = found + part.size();
    }
    for (const auto& part : c.absent)
      if (part == "54")
        EXPECT_EQ(std::string::npos, c.payload.find("5303986" "54")) << c.payload;
      else
        EXPECT_EQ(std::string::npos, c.payload.find(part)) << c.payload;
    // The CRC covers everything up to and including "6304".
    const std::string body = c.payload.substr(0, c.payload.size() - 4);
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", Crc16CcittFalse(body));
    EXPECT_EQ(crc, c.payload.substr(c.payload.size() - 4));
  }
}

TEST(PixBrCode, KeyTypes) {
  const std::pair<const char*, TPIXTipoChave> cases[] = {
      {"52998224725", TPIXTipoChave::tchCPF},
      {"52998224724", TPIXTipoChave::tchNenhuma},  // wrong check digit
      {"11222333000181", TPIXTipoChave::tchCNPJ},
      {"11222333000180", TPIXTipoChave::tchNenhuma},
      {"+5511987654321", TPIXTipoChave::tchCelular},
      {"+551198765432", TPIXTipoChave::tchNenhuma},
      {"financeiro@kemto.com.br", TPIXTipoChave::tchEmail},
      {"financeiro@kemto", TPIXTipoChave::tchNenhuma},
      {"a@b@c.com", TPIXTipoChave::tchNenhuma},
      {"123e4567-e12b-12d1-a456-426655440000", TPIXTipoChave::tchAleatoria},
      {"123e4567-e12b-12d1-a456-42665544000", TPIXTipoChave::tchNenhuma},
      {"123e4567_e12b-12d1-a456-426655440000", TPIXTipoChave::tchNenhuma},
      {"", TPIXTipoChave::tchNenhuma},
  };
  for (const auto& [key, type] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(type, DetectarTipoChave(key));
  }
  EXPECT_EQ("", ValidarUF("SP"));
  EXPECT_NE("", ValidarUF("XX"));
  EXPECT_NE("", ValidarUF("sp"));
}

TEST(PixBrCode, TxIdIs32HexDigits) {
  const std::string a = CriarTxId(), b = CriarTxId();
  EXPECT_EQ(32u, a.size());
  EXPECT_EQ(std::string::npos, a.find_first_not_of("0123456789ABCDEF"));
  EXPECT_NE(a, b);
}

TEST(PixBrCode, AmountsHaveTwoDecimals) {
  const std::pair<double, const char*> cases[] = {
      {10.5, "10.50"}, {0, "0.00"}, {1.005, "1.01"}, {2.675, "2.68"}, {1234567.8, "1234567.80"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(text, ValorPix(v)) << v;
}

TEST(PixCdLoc, ReceiverNormalisation) {
  TPixRecebedor r;
  // 36 characters with accents: cut to 25 first, then folded (still 25).
  r.SetNome("  Ação Ótima Indústria de Peças Ltda ");
  EXPECT_EQ("Acao Otima Industria de P", r.Nome());
  r.SetCidade("São José dos Campos");
  EXPECT_EQ("Sao Jose dos Ca", r.Cidade());
  r.SetNome("Tab\there");
  EXPECT_EQ("Tab here", r.Nome());
  r.SetCEP("01310-100");
  EXPECT_EQ("01310100", r.CEP());
  r.SetUF(" SP ");
  EXPECT_EQ("SP", r.UF());
  EXPECT_THROW(r.SetUF("ZZ"), EPixException);
  EXPECT_EQ("SP", r.UF());
  r.SetCodCategoriaComerciante(0);
  r.SetCodCategoriaComerciante(100);
  r.SetCodCategoriaComerciante(9999);
  for (int bad : {99, 10000, 1}) {
    try {
      r.SetCodCategoriaComerciante(bad);
      ADD_FAILURE() << bad;
    } catch (const EPixException& e) {
      EXPECT_STREQ("MCC fora da Faixa, 0100-9999", e.what());
    }
  }
  EXPECT_EQ(9999, r.CodCategoriaComerciante());
}

TEST(PixCdLoc, StaticCodeErrorsAreListedAndLogged) {
  TPixCDLoc pix;
  std::vector<std::string> lines;
  pix.QuandoGravarLog = [&](const std::string& l, bool&) { lines.push_back(l); };
  pix.Recebedor.SetCidade("Sao Paulo");
  try {
    pix.GerarQRCodeEstatico("", 10, "", "");
    FAIL();
  } catch (const EPixException& e) {
    EXPECT_STREQ(
        "Nome do Recebedor não informado\r\nChave Pix não informada\r\nChave Pix inválida\r\n",
        e.what());
  }
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("GerarQRCodeEstatico( 10, , ,  )", lines[0]);
  EXPECT_EQ(std::string("EPixException: Nome do Recebedor não informado\r\n"
                        "Chave Pix não informada\r\nChave Pix inválida\r\n"),
            lines[1]);
  try {
    pix.GerarQRCodeEstatico(10.0, "", "");
    FAIL();
  } catch (const EPixException& e) {
    EXPECT_STREQ("Componente PSP não atribuido", e.what());
  }
  EXPECT_EQ("EPixException: Componente PSP não atribuido", lines.back());
}

TEST(PixCdLoc, DynamicCodeAndItsLogLines) {
  TPixCDLoc pix;
  std::vector<std::string> lines;
  pix.QuandoGravarLog = [&](const std::string& l, bool&) { lines.push_back(l); };
  EXPECT_THROW(pix.GerarQRCodeDinamico("pix.example.com/qr/1"), EPixException);
  pix.Recebedor.SetNome("Kemto");
  pix.Recebedor.SetCidade("Sao Paulo");
  lines.clear();
  const std::string plain = pix.GerarQRCodeDinamico("pix.example.com/qr/1", "", 0);
  EXPECT_EQ("GerarQRCodeDinamico( pix.example.com/qr/1 )", lines[0]);
  EXPECT_EQ("   " + plain, lines[1]);
  EXPECT_NE(std::string::npos, plain.find("62070503***"));
  pix.GerarQRCodeDinamico("pix.example.com/qr/1", "TX9", 12.5);
  EXPECT_EQ("GerarQRCodeDinamico( pix.example.com/qr/1, TX9, 12.5 )", lines[2]);
}

TEST(PixCdLoc, LogLevelsEventAndFile) {
  kbtest::TempDir dir;
  TPixCDLoc pix;
  pix.ArqLOG = dir.File("pix.log");
  Clock::SetFixed(EncodeDate(2024, 3, 15) + EncodeTime(10, 30, 5, 7));
  std::vector<std::string> seen;
  bool handle = false;
  pix.QuandoGravarLog = [&](const std::string& l, bool& handled) {
    seen.push_back(l);
    handled = handle;
  };
  pix.NivelLog = 0;
  pix.RegistrarLog("nivel zero");
  pix.NivelLog = 1;
  pix.RegistrarLog("linha 1");
  pix.RegistrarLog("linha 2", 2);
  handle = true;
  pix.RegistrarLog("tratada");
  handle = false;
  pix.ArqLOG.clear();
  pix.RegistrarLog("sem arquivo");
  EXPECT_EQ((std::vector<std::string>{"nivel zero", "linha 1", "linha 2", "tratada", "sem arquivo"}),
            seen);
  EXPECT_EQ("15/03/24 10:30:05:007 - linha 1\r\n", kbtest::ReadFile(dir.File("pix.log")));
  struct stat st {};
  ASSERT_EQ(0, ::stat(dir.File("pix.log").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);  // above level 2 it holds payers' data
  Clock::Reset();
}

TEST(PixCdLoc, LinkingBothWays) {
  std::vector<std::string> lines;
  auto pix = std::make_unique<TPixCDLoc>();
  pix->QuandoGravarLog = [&](const std::string& l, bool&) { lines.push_back(l); };
  {
    TPixCDPSP psp;
    psp.SetPixCD(pix.get());
    EXPECT_EQ(&psp, pix->PSP());
    EXPECT_EQ("Atribuindo PSP: TPixCDPSP, Nome: PSP", lines.back());
  }
  EXPECT_EQ(nullptr, pix->PSP());
  EXPECT_EQ("Removendo PSP: TPixCDPSP, Nome: PSP", lines.back());
  TPixCDPSP psp;
  pix->SetPSP(&psp);
  pix.reset();
  EXPECT_EQ(nullptr, psp.PixCD());
  EXPECT_THROW(psp.PrepararHTTP(), EPixException);
}

TEST(PixCdPsp, KeyAndUrlBuilding) {
  TPixCDPSP psp;
  try {
    psp.SetChavePIX("nao-e-chave");
    FAIL();
  } catch (const EPixException& e) {
    EXPECT_STREQ("Chave Inválida: nao-e-chave", e.what());
  }
  psp.SetChavePIX(" 52998224725 ");
  EXPECT_EQ("52998224725", psp.ChavePIX());
  EXPECT_EQ(TPIXTipoChave::tchCPF, psp.TipoChave());
  EXPECT_THROW(psp.SetChavePIX("x"), EPixException);
  EXPECT_EQ("52998224725", psp.ChavePIX());

  TPixCDLoc pix;
  pix.SetPSP(&psp);
  try {
    psp.CalcularURLEndPoint("GET", "/loc");
    FAIL();
  } catch (const EPixHttpException& e) {
    EXPECT_STREQ("Método ObterURLAmbiente não implementado na Classe TPixCDPSP", e.what());
  }
  EXPECT_EQ("cob.write", psp.TextoEscopo(TPSPScope::scCobWrite));
  EXPECT_EQ("payloadlocation.read", psp.TextoEscopo(TPSPScope::scPayloadLocationRead));
}

TEST(PixCdPsp, QueryParamsAndUrlElements) {
  EXPECT_EQ("7%2F8", EncodeURLElement("7/8"));
  EXPECT_EQ("a%20b%25%26%3D%3F%40%5B%5D%7B%7D%22%23%2B%3A%3B%3C%3E%5C%5E%60%7C",
            EncodeURLElement("a b%&=?@[]{}\"#+:;<>\\^`|"));
  EXPECT_EQ("%E7%E3o", EncodeURLElement("ção"));  // Windows-1252 bytes
  EXPECT_EQ("-._~!$'()*,", EncodeURLElement("-._~!$'()*,"));
  TQueryParams q;
  q.Add("status_code=201");
  q.Add("=sem nome");
  q.Add("nome=São Paulo&SP");
  EXPECT_EQ("status_code=201&nome=S%E3o%20Paulo%26SP", q.AsURL());
  q.SetAsURL(" ?a=1&b=S%E3o ");
  ASSERT_EQ(2u, q.Count());
  EXPECT_EQ("a=1", q[0]);
  EXPECT_EQ("b=São", q[1]);
  q.SetAsURL("");
  EXPECT_EQ("", q.AsURL());
}

// What a logged body keeps of the credentials a bank sends or receives: their names only, and
// of a private key its armour lines.
TEST(PixCdPsp, LoggedBodiesHoldNoSecret) {
  struct Case {
    const char* what;
    std::string in, want;
  };
  const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIBaz==\n-----END CERTIFICATE-----\n";
  const Case cases[] = {
      {"the secret line before a certificate", "Secret: s3cr3t+/=\r\n\r\n" + pem,
       "Secret: ****\r\n\r\n" + pem},
      {"indented, with '='", "  client_secret = abc\nnome: x", "  client_secret = ****\nnome: x"},
      {"a token reply", R"({"access_token" : "t\"ok","token_type":"Bearer","expires_in":300})",
       R"({"access_token" : "****","token_type":"****","expires_in":300})"},
      {"a form", "grant_type=client_credentials&client_id=id&client_secret=a%2Bb",
       "grant_type=client_credentials&client_id=id&client_secret=****"},
      {"a charge keeps its data", R"({"txid":"TX1","chave":"k","devedor":{"nome":"José"}})",
       R"({"txid":"TX1","chave":"k","devedor":{"nome":"José"}})"},
      {"a value cut short", R"({"secret":"abc)", R"({"secret":"****)"},
      // Private keys of every kind, beside what stays: the certificate, the other secrets.
      {"a PKCS#8 key after the certificate",
       pem + "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADAN\nBgkqhkiG9w0B\n-----END PRIVATE KEY-----\n",
       pem + "-----BEGIN PRIVATE KEY-----\n****\n-----END PRIVATE KEY-----\n"},
      {"an RSA key with CR LF and a secret line",
       "Secret: s\r\n-----BEGIN RSA PRIVATE KEY-----\r\nMIIEow==\r\n-----END RSA PRIVATE KEY-----",
       "Secret: ****\r\n-----BEGIN RSA PRIVATE KEY-----\r\n****\r\n-----END RSA PRIVATE KEY-----"},
      {"an EC key", "-----BEGIN EC PRIVATE KEY-----\nMHcCAQEE\n-----END EC PRIVATE KEY-----",
       "-----BEGIN EC PRIVATE KEY-----\n****\n-----END EC PRIVATE KEY-----"},
      {"an encrypted legacy key with its headers",
       "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-256-CBC,00\n\nq83v\n"
       "-----END RSA PRIVATE KEY-----",
       "-----BEGIN RSA PRIVATE KEY-----\n****\n-----END RSA PRIVATE KEY-----"},
      {"an encrypted PKCS#8 key in a JSON string",
       R"({"certificado":"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n",)"
       R"("chave":"-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIFHDBO\/x+\n-----END ENCRYPTED PRIVATE KEY-----\n"})",
       R"({"certificado":"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n",)"
       R"("chave":"-----BEGIN ENCRYPTED PRIVATE KEY-----\n****\n-----END ENCRYPTED PRIVATE KEY-----\n"})"},
      {"a key cut short", "x\n-----BEGIN PRIVATE KEY-----\nMIIEvQIBADAN\nBgkq",
       "x\n-----BEGIN PRIVATE KEY-----\n****"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, CorpoParaLog(c.in));
  }
}

}  // namespace
}  // namespace kb::pix
