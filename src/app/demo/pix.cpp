// Demo step: the Itaú PIX PSP against the project's loopback bank on 127.0.0.1. The demo
// company's client key, its certificate request and the certificate the bank signs, a token
// over mutual TLS, a location with its dynamic BR Code, and a static BR Code, all in DIR/pix.
#include <filesystem>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "boleto/pix/pix_cd_loc.h"
#include "boleto/pix/pix_endpoint_loc.h"
#include "loopback/pix_loopback_bank.h"
#include "boleto/pix/pix_psp_itau.h"
#include "frame/data_module.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "common/rotinas.h"
#include "platform/crypto.h"
#include "platform/db/db.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace kb::app {

void DemoPix(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "PIX: the Itaú PSP against the loopback bank")) return;
  const std::string dir = ctx.dir + "/pix";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto& settings = Settings::Instance();
  try {
    std::string nome, cidade, uf, cep, cnpj;
    {
      DemoSession session(ctx);
      db::Query q(&frame::Data_Base());
      q.SQL.Add("SELECT RAZAO_SOCIAL, CIDADE, ESTADO, CEP, CGC FROM KEMTO_FIS.EMPRESA");
      q.SQL.Add(" WHERE CODIGO_EMPRESA = 1");
      q.Open();
      nome = q.FieldByName("RAZAO_SOCIAL").AsString();
      cidade = q.FieldByName("CIDADE").AsString();
      uf = q.FieldByName("ESTADO").AsString();
      cep = q.FieldByName("CEP").AsString();
      cnpj = common::SomenteNumeros(q.FieldByName("CGC").AsString());
      ::LibExit();
    }

    // The bank's client secret is made for this run only.
    pix::PixLoopbackBank::Options options;
    options.client_id = "kemto-demo";
    options.client_secret = pix::CriarTxId();
    options.merchant_name = "KEMTO INDUSTRIA E COMERCIO";
    options.lifetime = std::chrono::minutes(2);
    pix::PixLoopbackBank bank(options);
    bank.ApplySettings(dir + "/ca_loopback.pem");
    out << "loopback bank: API " << bank.Origin("api") << ", token service "
        << bank.Origin("token") << ", portal " << bank.Origin("portal") << "\n";

    const std::string key_file = dir + "/cliente_chave.pem";
    WriteWholeFile(key_file, crypto::PrivateKey::GenerateRsa(2048).ToPem(), FileAccess::OwnerOnly);
    settings.Set("pix_itau", "environment", "producao");
    settings.Set("pix_itau", "client_id", options.client_id);
    settings.Set("pix_itau", "client_secret", options.client_secret);
    settings.Set("pix_itau", "receiver_name", nome);
    settings.Set("pix_itau", "receiver_city", cidade);
    settings.Set("pix_itau", "receiver_uf", uf);
    settings.Set("pix_itau", "receiver_cep", cep);
    settings.Set("pix_itau", "pix_key", cnpj);
    settings.Set("pix_itau", "private_key_file", key_file);

    pix::TPixCDLoc pix;
    pix::TPixCDPSPItau psp;
    pix.ArqLOG = dir + "/pix.log";
    pix.NivelLog = 2;
    ConfigurarPixDasConfiguracoes(pix, psp);

    const std::string csr = psp.GerarCertificadoCSR();
    WriteWholeFile(dir + "/cliente.csr", csr, FileAccess::OwnerOnly);
    out << "certificate request (SHA-512) " << dir << "/cliente.csr for "
        << crypto::CsrSubjectText(csr) << "\n";
    const std::string cert = psp.SolicitarCertificado(options.temporary_token);
    const std::string cert_file = dir + "/cliente_certificado.pem";
    WriteWholeFile(cert_file, cert, FileAccess::OwnerOnly);
    out << "certificate " << cert_file << " issued by "
        << crypto::Certificate::FromData(cert).Issuer() << "\n";
    psp.SetArquivoCertificado(cert_file);

    auto& loc = psp.epLoc();
    if (loc.CriarLocation("")) {
      out << "location " << loc.LocCompleta.id << ": " << loc.LocCompleta.location << "\n"
          << "  dynamic BR Code: " << loc.CopiaECola() << "\n";
    } else {
      out << "location refused: " << loc.Problema.status << " " << loc.Problema.title << " - "
          << loc.Problema.detail << "\n";
    }
    out << "static BR Code for 150.00 with the company's CNPJ key: "
        << pix.GerarQRCodeEstatico(150.0, "Pedido DEMO1", "DEMO1") << "\n";
    for (const auto& r : bank.Requests())
      out << "  " << r.listener << ": " << r.method << " " << r.path
          << (r.client_subject.empty() ? "  (no client certificate)" : "  (client certificate)")
          << "\n";
    out << "log (level 2, no secrets): " << pix.ArqLOG << "\n";
  } catch (const std::exception& e) {
    out << "error: " << e.what() << "\n";
  }
  for (const char* key : {"api_host", "token_host", "portal_host", "ca_bundle", "client_secret"})
    settings.Set("pix_itau", key, "");
}

}  // namespace kb::app
