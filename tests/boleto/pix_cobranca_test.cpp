// The PIX charges of a boleto title against the loopback bank: due-date and immediate charges,
// locations, their consultation, the stored charge reused, replaced or withdrawn, debtors, and
// the banks and titles that call nothing.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "boleto/pix/pix_cobranca.h"
#include "boleto/titulo.h"
#include "platform/datetime.h"
#include "platform/json.h"
#include "platform/settings.h"
#include "support/pix_fixture.h"

namespace kbtest {
namespace {

using kb::Json;
using kb::boleto::TkbTitulo;
using kb::http::ServerResponse;
using kb::pix::TPIXStatusCobranca;

class PixCobrancaTest : public PixBankTest {
 protected:
  // A title of bank 341 in production with the client certificate files.
  void SetUp() override {
    PixBankTest::SetUp();
    auto& e = titulo.EmissaoQrCode;
    e.Gerar = 1;
    e.ChavePIX = kReceiverKey;
    e.RecebedorNome = "Kemto Indústria e Comércio";
    e.RecebedorCidade = "São Paulo";
    e.RecebedorUF = "SP";
    e.RecebedorCEP = "01310-100";
    e.Ambiente = 1;
    e.TimeOut = 10000;
    e.CodigoBanco = 341;
    e.ClientID = bank().options().client_id;
    e.ClientSecret.Assign(kCanaryClientSecret);
    e.ArqCertificado = ClientFile("client.pem");
    e.ArqChavePrivada = ClientFile("client_key.pem");
    e.ArqLOG = log_file;
    e.NivelLog = 4;
    e.CompradorNome = "Comercial São Jorge Ltda";
    e.CompradorDocumento = "11.222.333/0001-81";
    e.Vencimento = kb::EncodeDate(2024, 4, 10);
    e.DiasPagarAposVenc = 30;
    e.ValorOriginal = 10.5;
  }

  // API requests only (the token's are the PSP's tests').
  std::vector<kb::http::ServerRequest> Api() const { return Requests("api"); }

  TkbTitulo titulo;
};

bool IsTxId(const std::string& s) {
  static const std::regex kTx("[0-9A-F]{32}", std::regex::icase);
  return std::regex_match(s, kTx);
}

TEST_F(PixCobrancaTest, DueDateChargeCarriesTheApisFieldsAndItsQr) {
  auto& e = titulo.EmissaoQrCode;
  e.MultaModaliade = 2;
  e.MultaValorPerc = 2;
  e.JurosModaliade = 3;
  e.JurosValorPerc = 1.5;
  e.DescontoModaliade = 2;
  e.DescontoValorPerc = 5;
  e.TempoExpiracao = 3600;  // an immediate charge's: not sent here
  e.ValorAbatimento = 1;    // never sent
  const auto& qr = titulo.GerarCobrancaPix();
  const auto reqs = Api();
  ASSERT_EQ(1u, reqs.size());
  const auto& put = reqs[0];
  EXPECT_EQ("PUT", put.method);
  ASSERT_EQ(0u, put.path.find("/pix_recebimentos/v2/cobv/"));
  const std::string txid = put.path.substr(put.path.rfind('/') + 1);
  EXPECT_TRUE(IsTxId(txid)) << txid;
  EXPECT_EQ(ClientSubject(), put.client_subject);
  EXPECT_EQ(
      R"({"calendario":{"dataDeVencimento":"2024-04-10","validadeAposVencimento":30},)"
      R"("devedor":{"cnpj":"11222333000181","nome":"Comercial São Jorge Ltda"},)"
      R"("valor":{"original":"10.50","multa":{"modalidade":2,"valorPerc":"2.00"},)"
      R"("juros":{"modalidade":3,"valorPerc":"1.50"},)"
      R"("desconto":{"modalidade":2,"descontoDataFixa":[{"data":"2024-04-10","valorPerc":"5.00"}]}},)"
      R"("chave":"123e4567-e12b-12d1-a456-426655440000"})",
      put.body);
  const Json stored = bank().Cobranca("cobv", txid);
  EXPECT_EQ(txid, qr.IdTX);
  EXPECT_EQ(stored["pixCopiaECola"].AsString(), qr.QrCode);
  EXPECT_EQ(std::to_string(stored["loc"]["id"].AsInt()), qr.idLocation);
  EXPECT_EQ(stored["loc"]["location"].AsString(), qr.Location);
  EXPECT_EQ(&titulo.QRCodePix, &qr);
  EXPECT_EQ("", e.TXID);  // the caller keeps the new id from QRCodePix

  // A discount of another modality is the discount's own value.
  e.DescontoModaliade = 3;
  e.DescontoValorPerc = 0.75;
  bank().ClearRequests();
  titulo.GerarCobrancaPix();
  EXPECT_NE(std::string::npos,
            Api().back().body.find(R"("desconto":{"modalidade":3,"valorPerc":"0.75"})"));
  EXPECT_EQ(std::string::npos, LogFileText().find("CANARY"));
}

TEST_F(PixCobrancaTest, DueDateChargeWithdrawsTheStoredOneFirstAndStopsWhenItCannot) {
  const std::string antigo = titulo.GerarCobrancaPix().IdTX;
  titulo.EmissaoQrCode.TXID = antigo;
  bank().ClearRequests();
  const std::string novo = titulo.GerarCobrancaPix().IdTX;
  auto reqs = Api();
  ASSERT_EQ(2u, reqs.size());
  EXPECT_EQ("PATCH", reqs[0].method);
  EXPECT_EQ("/pix_recebimentos/v2/cobv/" + antigo, reqs[0].path);
  EXPECT_EQ(R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})", reqs[0].body);
  EXPECT_EQ("PUT", reqs[1].method);
  EXPECT_NE(antigo, novo);
  EXPECT_EQ("REMOVIDA_PELO_USUARIO_RECEBEDOR", bank().Cobranca("cobv", antigo)["status"].AsString());

  // The bank refuses the withdrawal: no second payable charge, the stored id stays.
  titulo.EmissaoQrCode.TXID = novo;
  bank().ClearRequests();
  bank().Inject("api", "/cobv/", ServerResponse{500, "", {}, "indisponível"});
  try {
    titulo.GerarCobrancaPix();
    FAIL() << "no error";
  } catch (const kb::pix::EPixException& ex) {
    EXPECT_EQ("A cobrança PIX " + novo + " não pôde ser cancelada; nenhuma nova cobrança foi criada",
              std::string(ex.what()));
  }
  reqs = Api();
  ASSERT_EQ(1u, reqs.size());
  EXPECT_EQ("PATCH", reqs[0].method);
  EXPECT_EQ(novo, titulo.EmissaoQrCode.TXID);
  EXPECT_EQ("ATIVA", bank().Cobranca("cobv", novo)["status"].AsString());
}

TEST_F(PixCobrancaTest, ImmediateChargeReusesAnActiveOneAndReplacesAConcludedOne) {
  auto& e = titulo.EmissaoQrCode;
  e.CompradorNome = "José da Silva";
  e.CompradorDocumento = "529.982.247-25";
  e.TempoExpiracao = 3600;
  e.AlterarValor = true;
  const kb::boleto::TQrCodePIX primeiro = titulo.GerarCobrancaImediataPix();
  auto reqs = Api();
  ASSERT_EQ(1u, reqs.size());  // no stored id: nothing consulted
  EXPECT_EQ("/pix_recebimentos/v2/cob/" + primeiro.IdTX, reqs[0].path);
  EXPECT_EQ(R"({"calendario":{"expiracao":3600},"devedor":{"cpf":"52998224725","nome":"José da Silva"},)"
            R"("valor":{"original":"10.50","modalidadeAlteracao":1},)"
            R"("chave":"123e4567-e12b-12d1-a456-426655440000"})",
            reqs[0].body);
  EXPECT_TRUE(IsTxId(primeiro.IdTX));

  // Stored and active: its QR is rebuilt with its id, nothing is created.
  e.TXID = primeiro.IdTX;
  e.idLocation = primeiro.idLocation;
  e.Location = primeiro.Location;
  bank().ClearRequests();
  const auto& reusado = titulo.GerarCobrancaImediataPix();
  reqs = Api();
  ASSERT_EQ(1u, reqs.size());
  EXPECT_EQ("GET", reqs[0].method);
  EXPECT_EQ(primeiro.IdTX, reusado.IdTX);
  EXPECT_EQ(primeiro.Location, reusado.Location);
  EXPECT_EQ(primeiro.idLocation, reusado.idLocation);
  kb::pix::TPIXQRCodeDinamico esperado;
  esperado.NomeRecebedor = "Kemto Industria e Comercio";
  esperado.CidadeRecebedor = "Sao Paulo";
  esperado.CEPRecebedor = "01310100";
  esperado.URL = primeiro.Location;
  esperado.TxId = primeiro.IdTX;
  EXPECT_EQ(esperado.QRCode(), reusado.QrCode);
  EXPECT_EQ("", e.TXID);

  // Paid: a new charge.
  e.TXID = primeiro.IdTX;
  bank().ConcluirCobranca(primeiro.IdTX, "E12345678202403151045abcdefghijk");
  bank().ClearRequests();
  const auto& novo = titulo.GerarCobrancaImediataPix();
  reqs = Api();
  ASSERT_EQ(2u, reqs.size());
  EXPECT_EQ("GET", reqs[0].method);
  EXPECT_EQ("PUT", reqs[1].method);
  EXPECT_NE(primeiro.IdTX, novo.IdTX);
  EXPECT_EQ(bank().Cobranca("cob", novo.IdTX)["pixCopiaECola"].AsString(), novo.QrCode);
}

// The API requires the calendar: without an expiry the charge sends an empty one and the bank
// keeps it for its default time.
TEST_F(PixCobrancaTest, ImmediateChargeWithoutExpirySendsAnEmptyCalendar) {
  titulo.EmissaoQrCode.TempoExpiracao = 0;
  const auto& qr = titulo.GerarCobrancaImediataPix();
  ASSERT_EQ(1u, Api().size());
  EXPECT_EQ(0u, Api()[0].body.find(R"({"calendario":{},"devedor":)")) << Api()[0].body;
  EXPECT_EQ(86400, bank().Cobranca("cob", qr.IdTX)["calendario"]["expiracao"].AsInt());
  EXPECT_EQ(0u, qr.QrCode.find("000201"));
}

// The title's certificate in the forms the settings allow: a PFX in place of key and
// certificate, or a key file encrypted with the password.
TEST_F(PixCobrancaTest, TitleReadsAPfxOrAnEncryptedKey) {
  auto& e = titulo.EmissaoQrCode;
  struct Case {
    const char* what;
    std::string key, cert, pfx;
  };
  const Case cases[] = {
      {"PFX", "", "", ClientFile("client.pfx")},
      {"encrypted key", ClientFile("client_key_enc.pem"), ClientFile("client.pem"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e.ArqChavePrivada = c.key;
    e.ArqCertificado = c.cert;
    e.ArqPFX = c.pfx;
    e.SenhaPFX.Assign(kCanaryPfxPassword);
    bank().ClearRequests();
    EXPECT_EQ(0u, titulo.GerarCobrancaImediataPix().QrCode.find("000201"));
    const auto reqs = Requests();
    ASSERT_EQ(2u, reqs.size());
    for (const auto& r : reqs) EXPECT_EQ(ClientSubject(), r.client_subject) << r.path;
  }
  EXPECT_EQ(std::string::npos, LogFileText().find(kCanaryPfxPassword));
}

TEST_F(PixCobrancaTest, DebtorFromNameAndDocument) {
  struct Case {
    const char* nome;
    const char* documento;
    const char* devedor;  // the body's "devedor", "" none, nullptr the error
  } cases[] = {
      {"José da Silva", "529.982.247-25", R"({"cpf":"52998224725","nome":"José da Silva"})"},
      {"  Cliente Ltda ", "11222333000181", R"({"cnpj":"11222333000181","nome":"Cliente Ltda"})"},
      {"", "529.982.247-25", ""},
      {"   ", "", ""},
      {"José da Silva", "", nullptr},
      {"José da Silva", "--", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nome) + " / " + c.documento);
    titulo.EmissaoQrCode.CompradorNome = c.nome;
    titulo.EmissaoQrCode.CompradorDocumento = c.documento;
    bank().ClearRequests();
    if (!c.devedor) {
      try {
        titulo.GerarCobrancaImediataPix();
        ADD_FAILURE() << "no error";
      } catch (const kb::pix::EPixException& ex) {
        EXPECT_EQ("Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ",
                  std::string(ex.what()));
      }
      EXPECT_TRUE(Api().empty());
      EXPECT_EQ("", titulo.QRCodePix.QrCode);
      continue;
    }
    titulo.GerarCobrancaImediataPix();
    const Json body = Json::Parse(Api().back().body);
    if (*c.devedor)
      EXPECT_EQ(c.devedor, body["devedor"].Dump());
    else
      EXPECT_FALSE(body.Has("devedor"));
  }
}

TEST_F(PixCobrancaTest, LocationCreatedStoredAndConsulted) {
  const kb::boleto::TQrCodePIX criada = titulo.GerarLocationPix();
  auto reqs = Api();
  ASSERT_EQ(1u, reqs.size());
  EXPECT_EQ("POST", reqs[0].method);
  EXPECT_EQ(R"({"tipoCob" : "cob"})", reqs[0].body);
  EXPECT_NE("", criada.idLocation);
  EXPECT_EQ(0u, criada.QrCode.find("000201"));

  // Stored: the QR is built here with the unchanged receiver and the stored id.
  auto& e = titulo.EmissaoQrCode;
  e.idLocation = criada.idLocation;
  e.Location = criada.Location;
  e.TXID = "TXGUARDADO01";
  bank().ClearRequests();
  const auto& montada = titulo.GerarLocationPix();
  EXPECT_TRUE(Requests().empty());
  kb::pix::TPIXQRCodeDinamico esperado;
  esperado.NomeRecebedor = e.RecebedorNome;
  esperado.CidadeRecebedor = e.RecebedorCidade;
  esperado.CEPRecebedor = e.RecebedorCEP;
  esperado.URL = criada.Location;
  esperado.TxId = "TXGUARDADO01";
  EXPECT_EQ(esperado.QRCode(), montada.QrCode);
  // Accented letters folded as on every other path, never dropped.
  EXPECT_NE(std::string::npos, montada.QrCode.find("5925Kemto Industria e Comerc")) << montada.QrCode;
  EXPECT_NE(std::string::npos, montada.QrCode.find("6009Sao Paulo")) << montada.QrCode;
  EXPECT_EQ("TXGUARDADO01", montada.IdTX);

  // Read back from the bank.
  const auto& lida = titulo.ConsultarLocation();
  reqs = Api();
  ASSERT_EQ(1u, reqs.size());
  EXPECT_EQ("GET", reqs[0].method);
  EXPECT_EQ("/pix_recebimentos/v2/loc/" + criada.idLocation, reqs[0].path);
  EXPECT_EQ(criada.Location, lida.Location);
  EXPECT_EQ(0u, lida.QrCode.find("000201"));
  EXPECT_EQ("", e.TXID);

  // Not a number, or a location the bank does not know: an empty QR and no error.
  for (const char* id : {"abc", "", "0", "999999"}) {
    SCOPED_TRACE(id);
    e.idLocation = id;
    titulo.QRCodePix.QrCode = "antigo";
    EXPECT_EQ("", titulo.ConsultarLocation().QrCode);
  }
}

TEST_F(PixCobrancaTest, ConsultationOfAPaidImmediateCharge) {
  const kb::boleto::TQrCodePIX cob = titulo.GerarCobrancaImediataPix();
  titulo.EmissaoQrCode.idLocation = cob.idLocation;
  auto ativa = titulo.ConsultarCobrancaImediataTXId();
  EXPECT_EQ(TPIXStatusCobranca::stcATIVA, ativa->DadosPagamento.Status);
  EXPECT_EQ("", ativa->DadosPagamento.endToEndId);
  EXPECT_EQ(cob.IdTX, ativa->ConsultaJson);
  EXPECT_EQ(cob.IdTX, titulo.EmissaoQrCode.TXID);

  bank().ConcluirCobranca(cob.IdTX, "E12345678202403151045abcdefghijk");
  auto paga = titulo.ConsultarCobrancaImediataTXId();
  EXPECT_EQ(cob.IdTX, paga->QrCodePIX.IdTX);
  EXPECT_EQ(cob.Location, paga->QrCodePIX.Location);
  EXPECT_EQ(TPIXStatusCobranca::stcCONCLUIDA, paga->DadosPagamento.Status);
  EXPECT_DOUBLE_EQ(10.5, paga->DadosPagamento.Valor);
  EXPECT_EQ("E12345678202403151045abcdefghijk", paga->DadosPagamento.endToEndId);
  EXPECT_EQ(kb::EncodeDate(2024, 3, 15) + kb::EncodeTime(10, 45, 12, 345),
            paga->DadosPagamento.DataHora);
  EXPECT_EQ("CONCLUIDA", Json::Parse(paga->RetornoJson)["status"].AsString());
  EXPECT_EQ(paga->RetornoJson, paga->DadosPagamento.Retorno);
  ASSERT_EQ(1u, paga->CobCompleta.pix.size());

  // A failing bank is swallowed: the location's part stays.
  bank().Inject("api", "/cob/", ServerResponse{503, "", {}, ""});
  auto falha = titulo.ConsultarCobrancaImediataTXId();
  EXPECT_EQ(cob.IdTX, falha->QrCodePIX.IdTX);
  EXPECT_EQ(TPIXStatusCobranca::stcNENHUM, falha->DadosPagamento.Status);
}

// A consultation that reads nothing never raises and keeps its empty result, but says why: the
// bank's reply not whole (cut short four ways, past 16 MB, too slow), a server certificate that
// names the host in its common name only or has expired, an error status, a host that is not
// https://, a stored id that is no number: the bank was not consulted; its 404: it has no such
// location or charge. Either step of the charge's consultation.
TEST_F(PixCobrancaTest, AConsultationThatReadsNothingSaysWhy) {
  using kb::boleto::TConsultaPix;
  const kb::boleto::TQrCodePIX cob = titulo.GerarCobrancaImediataPix();
  auto& e = titulo.EmissaoQrCode;
  const std::string loc = "a location PIX " + cob.idLocation;
  const std::string charge = "a cobrança PIX imediata " + cob.IdTX;
  const std::string sem_resposta_loc = "Sem resposta do banco ao consultar " + loc + ": ";
  const std::string plain = bank().Origin("plain");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    TConsultaPix::TResultado resultado;
    std::string motivo;     // its beginning
    bool charge_step = false;  // the location read, the charge not
  };
  std::vector<Case> cases;
  for (const char* path : {"/loc/", "/cob/"}) {
    const bool step = std::string(path) == "/cob/";
    const std::string sem_resposta = "Sem resposta do banco ao consultar " + (step ? charge : loc) + ": ";
    for (const auto& [end, reason] :
         {std::pair{kb::http::ReplyEnd::kShortBody, "a conexão com o banco terminou antes do fim da resposta ("},
          {kb::http::ReplyEnd::kReset, "o servidor do banco interrompeu a conexão ("},
          {kb::http::ReplyEnd::kNoLastChunk, "a conexão com o banco terminou antes do fim da resposta ("},
          {kb::http::ReplyEnd::kStall, "a resposta do banco não chegou inteira no prazo de 0,5 s ("}})
      cases.push_back({reason,
                       [path, end = end] {
                         ServerResponse r{200, "", {{"Content-Type", "application/json"}}, "{\"id\":1}"};
                         r.end = end;
                         bank().Inject("api", path, r);
                       },
                       TConsultaPix::crFalha, sem_resposta + reason, step});
    cases.push_back({"past 16 MB",
                     [path] {
                       bank().Inject("api", path,
                                     ServerResponse{200, "", {}, std::string(kb::http::kMaxReplyBytes + 1, ' ')});
                     },
                     TConsultaPix::crFalha, sem_resposta + "a resposta do banco passa de 16 MB (", step});
    cases.push_back({"an error status", [path] { bank().Inject("api", path, ServerResponse{503, "", {}, ""}); },
                     TConsultaPix::crFalha,
                     "Falha ao consultar " + (step ? charge : loc) + ": HTTP 503 - Service Unavailable", step});
  }
  cases.push_back({"a location the bank does not have", [&] { e.idLocation = "999999"; },
                   TConsultaPix::crNaoEncontrada,
                   "O banco não tem a location PIX 999999: HTTP 404 - LocationNaoEncontrado - location "
                   "999999 inexistente"});
  cases.push_back({"a charge the bank does not have",
                   [] {
                     bank().Inject("api", "/cob/",
                                   ServerResponse{404, "", {{"Content-Type", "application/problem+json"}},
                                                  R"({"title":"CobNaoEncontrado","status":404,"detail":"x"})"});
                   },
                   TConsultaPix::crNaoEncontrada,
                   "O banco não tem " + charge + ": HTTP 404 - CobNaoEncontrado - x", true});
  for (const char* host : {"cn_only", "expired"})
    cases.push_back({host, [host] { kb::Settings::Instance().Set("pix_itau", "api_host", bank().Origin(host)); },
                     TConsultaPix::crFalha,
                     sem_resposta_loc + "o certificado do servidor do banco não pôde ser verificado ("});
  cases.push_back({"a host that is not https://",
                   [plain] { kb::Settings::Instance().Set("pix_itau", "token_host", plain); },
                   TConsultaPix::crFalha, "A configuração [pix_itau] token_host do arquivo "});
  cases.push_back({"a stored id that is no number", [&] { e.idLocation = "12a"; }, TConsultaPix::crFalha,
                   "A location guardada (idLocation) não é um número: '12a'"});
  cases.push_back({"no stored location", [&] { e.idLocation = " "; }, TConsultaPix::crNenhuma, ""});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool location : {true, false}) {
      if (location && c.charge_step) continue;  // ConsultarLocation has no charge step
      SCOPED_TRACE(location ? "ConsultarLocation" : "ConsultarCobrancaImediataTXId");
      bank().ApplySettings(dir().File("ca.pem"));
      e.idLocation = cob.idLocation;
      e.TimeOut = c.motivo.find("0,5 s") != std::string::npos ? 500 : 60000;
      titulo.QRCodePix = kb::boleto::TQrCodePIX();
      c.arrange();
      TPIXStatusCobranca status = TPIXStatusCobranca::stcATIVA;
      if (location)
        titulo.ConsultarLocation();
      else
        status = titulo.ConsultarCobrancaImediataTXId()->DadosPagamento.Status;
      const TConsultaPix& r = titulo.UltimaConsultaPix;
      EXPECT_EQ(c.resultado, r.Resultado) << r.Motivo;
      EXPECT_EQ(0u, r.Motivo.find(c.motivo)) << r.Motivo;
      EXPECT_EQ(c.motivo.empty(), r.Motivo.empty()) << r.Motivo;
      EXPECT_EQ(c.charge_step ? cob.Location : "", titulo.QRCodePix.Location);
      if (!location) {
        EXPECT_EQ(TPIXStatusCobranca::stcNENHUM, status);
      }
    }
  }
  EXPECT_TRUE(Requests("plain").empty());
  EXPECT_TRUE(Requests("cn_only").empty());
  EXPECT_TRUE(Requests("expired").empty());
  // What the bank answers is read.
  bank().ApplySettings(dir().File("ca.pem"));
  e.idLocation = cob.idLocation;
  EXPECT_EQ(TPIXStatusCobranca::stcATIVA, titulo.ConsultarCobrancaImediataTXId()->DadosPagamento.Status);
  EXPECT_EQ(TConsultaPix::crLida, titulo.UltimaConsultaPix.Resultado);
  EXPECT_EQ("", titulo.UltimaConsultaPix.Motivo);
}

// What the bank does not create leaves QRCodePix empty (never the old BR Code, never one of an
// empty location) and the creating method raises what the bank or the connection said.
TEST_F(PixCobrancaTest, WhatTheBankDoesNotCreateRaisesAndLeavesNoQr) {
  using Metodo = kb::boleto::TQrCodePIX& (TkbTitulo::*)();
  struct Case {
    const char* what;
    Metodo metodo;
    std::function<void()> arrange;
    std::string message;
  };
  const ServerResponse problema{
      400, "", {{"Content-Type", "application/problem+json"}},
      R"({"type":"https://pix.bcb.gov.br/api/v2/error/CobVOperacaoInvalida","title":"Cobrança inválida.",)"
      R"("status":400,"detail":"A requisição não respeita o schema.","violacoes":[)"
      R"({"razao":"O campo cobv.devedor.cnpj não respeita o schema.","propriedade":"cobv.devedor.cnpj",)"
      R"("valor":"1122"},{"razao":"O campo cobv.chave não corresponde a uma chave do recebedor.",)"
      R"("propriedade":"cobv.chave"}]})"};
  const Case cases[] = {
      {"location answered with text", &TkbTitulo::GerarLocationPix,
       [] { bank().Inject("api", "/loc", ServerResponse{201, "", {{"Content-Type", "text/plain"}}, "ok"}); },
       "Falha ao criar a location PIX: HTTP 201 - Resposta ilegível do banco - ok"},
      {"charge without a location", &TkbTitulo::GerarCobrancaImediataPix,
       [] { bank().Inject("api", "/cob/", ServerResponse{201, "", {}, R"({"txid":"x","status":"ATIVA"})"}); },
       "Falha ao criar a cobrança PIX imediata: HTTP 201 - Resposta do banco sem location"},
      {"due-date charge refused", &TkbTitulo::GerarCobrancaPix,
       [&] { bank().Inject("api", "/cobv/", problema); },
       "Falha ao criar a cobrança PIX com vencimento: HTTP 400 - Cobrança inválida. - "
       "A requisição não respeita o schema.\n"
       "  cobv.devedor.cnpj: O campo cobv.devedor.cnpj não respeita o schema. (1122)\n"
       "  cobv.chave: O campo cobv.chave não corresponde a uma chave do recebedor."},
      {"bank that does not answer", &TkbTitulo::GerarCobrancaImediataPix,
       [this] {
         titulo.EmissaoQrCode.TimeOut = 0;  // the setting's time-out
         kb::Settings::Instance().Set("http", "timeout", "0,5");
         kb::Settings::Instance().Set("pix_itau", "api_host", bank().Origin("silent"));
       },
       "Falha ao criar a cobrança PIX imediata: o banco não respondeu no prazo de 0,5 s ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    titulo.QRCodePix = kb::boleto::TQrCodePIX{"1", "pix.example.com/antigo", "antigo", "TXANTIGO"};
    c.arrange();
    try {
      (titulo.*c.metodo)();
      ADD_FAILURE() << "no error";
    } catch (const kb::pix::EPixHttpException& e) {
      EXPECT_EQ(0u, std::string(e.what()).find(c.message)) << e.what();
    }
    const auto& q = titulo.QRCodePix;
    EXPECT_EQ("", q.QrCode + q.Location + q.idLocation + q.IdTX);
  }
  // The consultations swallow what fails, as before.
  titulo.EmissaoQrCode.idLocation = "1000";
  EXPECT_EQ("", titulo.ConsultarLocation().QrCode);
}

TEST_F(PixCobrancaTest, OtherBanksAndTitlesWithoutAChargeCallNothing) {
  auto& e = titulo.EmissaoQrCode;
  const auto empty = [](const kb::boleto::TQrCodePIX& q) {
    return q.IdTX.empty() && q.idLocation.empty() && q.Location.empty() && q.QrCode.empty();
  };
  for (int caso = 0; caso < 2; ++caso) {
    SCOPED_TRACE(caso == 0 ? "bank 237" : "Gerar 0");
    if (caso == 0) e.CodigoBanco = 237;
    else e = kb::boleto::TEmissaoQrCode(), e.CodigoBanco = 341;
    e.TXID = "TXANTIGO01";
    titulo.QRCodePix.QrCode = "antigo";
    EXPECT_TRUE(empty(titulo.GerarCobrancaPix()));
    e.TXID = "TXANTIGO01";
    EXPECT_TRUE(empty(titulo.GerarCobrancaImediataPix()));
    EXPECT_TRUE(empty(titulo.GerarLocationPix()));
    e.idLocation = "1000";
    titulo.QRCodePix.IdTX = "guardado";
    const std::string antes = caso == 0 ? "" : "guardado";
    EXPECT_EQ(antes, titulo.ConsultarLocation().IdTX);
    EXPECT_EQ(TPIXStatusCobranca::stcNENHUM,
              titulo.ConsultarCobrancaImediataTXId()->DadosPagamento.Status);
    EXPECT_TRUE(Requests().empty());
  }
  // The stored location's QR is built whatever the bank.
  e = kb::boleto::TEmissaoQrCode();
  e.Gerar = 1;
  e.CodigoBanco = 237;
  e.RecebedorNome = "Loja";
  e.RecebedorCidade = "Campinas";
  e.idLocation = "7";
  e.Location = "pix.example.com/qr/v2/abc";
  const auto& qr = titulo.GerarLocationPix();
  EXPECT_EQ(0u, qr.QrCode.find("000201"));
  EXPECT_EQ("7", qr.idLocation);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace kbtest
