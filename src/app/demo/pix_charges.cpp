// Demo step: the PIX charges of the demo's Itaú title (data/demo/formularios/titulos.ini,
// section itau_pix) against the loopback bank: an immediate charge, the same charge found
// active and reused, its payment read back, a charge with a due date, whose BR Code the boleto
// forms step prints on the title's PDF, a bank that does not answer (to a charge and to a
// consultation) and a location the bank does not have. The BR Codes land in DIR/pix/.

#include <filesystem>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "boleto/boleto.h"
#include "boleto/pix/pix_cobranca.h"
#include "loopback/pix_loopback_bank.h"
#include "platform/crypto.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/settings.h"

namespace kb::app {

namespace {

void Mostrar(std::ostream& out, const boleto::TQrCodePIX& qr, const std::string& arquivo) {
  out << "  txid " << qr.IdTX << ", location " << qr.idLocation << " " << qr.Location << "\n"
      << "  BR Code (" << arquivo << "): " << qr.QrCode << "\n";
}

}  // namespace

void DemoPixCharges(DemoContext& ctx) {
  namespace fs = std::filesystem;
  std::ostream& out = *ctx.out;
  out << "\n== PIX charges of the Itaú title ==\n";
  const std::string dir = ctx.dir + "/pix";
  fs::create_directories(dir);
  auto& settings = Settings::Instance();
  try {
    const fs::path fonte =
        fs::path(db::Connection::DataDir()) / "demo" / "formularios" / "titulos.ini";
    std::vector<BoletoTitle> titulos = ReadTitleFile(fonte.string());
    boleto::TkbTitulo* titulo = nullptr;
    for (BoletoTitle& bt : titulos)
      if (bt.secao == "itau_pix") titulo = bt.titulo.get();
    if (!titulo) throw Exception("the demo's title file has no section itau_pix");

    // The bank's client secret is made for this run only.
    pix::PixLoopbackBank::Options options;
    options.client_id = "kemto-demo";
    options.client_secret = pix::CriarTxId();
    options.merchant_name = "KEMTO INDUSTRIA E COMERCIO";
    options.merchant_city = "JUNDIAI";
    options.lifetime = std::chrono::minutes(2);
    pix::PixLoopbackBank bank(options);
    bank.ApplySettings(dir + "/ca_loopback_cobrancas.pem");
    const auto chave = crypto::PrivateKey::GenerateRsa(2048);
    const std::string arq_chave = dir + "/cobrancas_chave.pem";
    const std::string arq_cert = dir + "/cobrancas_certificado.pem";
    WriteWholeFile(arq_chave, chave.ToPem(), FileAccess::OwnerOnly);
    WriteWholeFile(arq_cert, bank.ca().IssueClient(chave, options.client_id, "KEMTO").ToPem(),
                   FileAccess::OwnerOnly);

    // The title's charge: the beneficiary's CNPJ as key, the payer as debtor, the boleto's
    // amount and due date, its daily interest.
    boleto::TEmissaoQrCode& e = titulo->EmissaoQrCode;
    e.ChavePIX = titulo->Cedente.NumeroCPFCGC;
    e.RecebedorNome = "Kemto Indústria e Comércio";
    e.RecebedorCidade = "Jundiaí";
    e.RecebedorUF = "SP";
    e.RecebedorCEP = "13213-000";
    e.Ambiente = 1;
    e.TimeOut = 10000;
    e.CodigoBanco = 341;
    e.ClientID = options.client_id;
    e.ClientSecret.Assign(options.client_secret);
    e.ArqChavePrivada = arq_chave;
    e.ArqCertificado = arq_cert;
    e.ArqLOG = dir + "/cobrancas.log";
    e.NivelLog = 2;
    e.CompradorNome = titulo->Sacado.Nome;
    e.CompradorDocumento = titulo->Sacado.NumeroCPFCGC;
    e.Vencimento = titulo->DataVencimento;
    e.DiasPagarAposVenc = 30;
    e.ValorOriginal = titulo->ValorDocumento.ToDouble();
    e.JurosModaliade = 1;  // an amount a calendar day
    e.JurosValorPerc = titulo->ValorMoraJuros.ToDouble();
    e.TempoExpiracao = 3600;
    out << "title " << titulo->NossoNumero << " of " << titulo->Sacado.Nome << ", "
        << FormatCurrency(e.ValorOriginal) << ", due " << DateToStr(e.Vencimento)
        << ", loopback bank API " << bank.Origin("api") << "\n";

    out << "immediate charge:\n";
    const boleto::TQrCodePIX imediata = titulo->GerarCobrancaImediataPix();
    WriteWholeFile(dir + "/cobranca_imediata.txt", imediata.QrCode + "\n", FileAccess::Shared);
    Mostrar(out, imediata, dir + "/cobranca_imediata.txt");
    // The next session sets the stored charge back: still active, it is reused.
    e.TXID = imediata.IdTX;
    e.idLocation = imediata.idLocation;
    e.Location = imediata.Location;
    const boleto::TQrCodePIX& reusada = titulo->GerarCobrancaImediataPix();
    out << "  called again with the stored charge: "
        << (reusada.IdTX == imediata.IdTX ? "the active charge is reused" : "a new charge")
        << ", its QR rebuilt from the location\n";
    bank.ConcluirCobranca(imediata.IdTX, "E60701190202506301200DEMO0000001");
    const auto consulta = titulo->ConsultarCobrancaImediataTXId();
    const auto& pago = consulta->DadosPagamento;
    out << "  after the payer pays it: " << pix::StatusCobrancaToText(pago.Status) << ", "
        << FormatCurrency(pago.Valor) << " by " << pago.endToEndId << "\n";

    out << "charge with a due date:\n";
    e.TXID.clear();
    e.idLocation.clear();
    e.Location.clear();
    const boleto::TQrCodePIX vencimento = titulo->GerarCobrancaPix();
    WriteWholeFile(dir + "/cobranca_vencimento.txt", vencimento.QrCode + "\n", FileAccess::Shared);
    Mostrar(out, vencimento, dir + "/cobranca_vencimento.txt");
    ctx.pix_brcode_boleto = vencimento.QrCode;
    out << "  the boleto forms print it on the title's PDF in " << ctx.dir << "/boletos/\n";
    for (const auto& r : bank.Requests())
      if (r.listener == "api") out << "  api: " << r.method << " " << r.path << "\n";

    // A bank that takes the request and never answers: the title's time-out of 0 leaves the
    // [http] one (set short here), and the error says so; no BR Code is left to print.
    out << "a bank that does not answer (the [http] time-out set to 0,5 s):\n";
    settings.Set("http", "timeout", "0,5");
    settings.Set("pix_itau", "api_host", bank.Origin("silent"));
    e.TimeOut = 0;
    try {
      titulo->GerarCobrancaImediataPix();
      out << "  a charge was created\n";
    } catch (const std::exception& falha) {
      out << "  " << falha.what() << "\n  QRCodePix.QrCode is "
          << (titulo->QRCodePix.QrCode.empty() ? "empty" : "set") << "\n";
    }
    // A consultation never raises: what it came to is the title's UltimaConsultaPix, so a bank
    // not reached is never taken for one that has no such location.
    e.idLocation = imediata.idLocation;
    titulo->ConsultarLocation();
    out << "  the consultation of location " << e.idLocation << ": "
        << titulo->UltimaConsultaPix.Motivo << "\n";
    settings.Set("pix_itau", "api_host", bank.Origin("api"));
    e.TimeOut = 10000;
    e.idLocation = "999999";
    titulo->ConsultarLocation();
    out << "a location the bank does not have: " << titulo->UltimaConsultaPix.Motivo << "\n";
    settings.Set("http", "timeout", "");
    out << "log (level 2, no secrets): " << e.ArqLOG << "\n";
  } catch (const std::exception& e) {
    out << "error: " << e.what() << "\n";
  }
  for (const char* key : {"api_host", "token_host", "portal_host", "ca_bundle"})
    settings.Set("pix_itau", key, "");
}

}  // namespace kb::app
