// Demo step: the boleto forms on the titles of data/demo/formularios/titulos.ini: each title's
// boleto as a PDF file in DIR/boletos/ (the standard form for 341 with the PIX QR code of its
// charge, 237, 001, 748, 756 and 594; a second 341 title whose file name would be the first's
// and a guarantor with a CNPJ; the forms of 021, 104 and unregistered 399; a title with the
// delivery receipt and the registration section on two pages), the preview of the first title
// (DIR/boletos/TBoleto.pdf), and the two pictures of the PIX title:
// DIR/boletos/imagem_boleto.png and DIR/boletos/imagem_ficha_compensacao.png.
#include <filesystem>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "boleto/boleto.h"
#include "boleto/forms/formularios.h"
#include "boleto/pix/pix_platform.h"
#include "platform/db/db.h"
#include "platform/image/bitmap.h"
#include "platform/settings.h"

namespace kb::app {

namespace {

const char* NomeFormulario(boleto::forms::Formulario f) {
  switch (f) {
    case boleto::forms::Formulario::Boleto021: return "TBoleto021";
    case boleto::forms::Formulario::Boleto104: return "TBoleto104";
    case boleto::forms::Formulario::BoletoSemRegistro: return "TBoletoSemRegistro";
    case boleto::forms::Formulario::Boleto: break;
  }
  return "TBoleto";
}

// The BR Code of the PIX charge the demo's title carries: the due-date charge the PIX charges
// step made for it, else a static code with the company's CNPJ as key and the boleto's amount.
std::string BrCode(const DemoContext& ctx, const boleto::TkbTitulo& t) {
  if (!ctx.pix_brcode_boleto.empty()) return ctx.pix_brcode_boleto;
  pix::TPIXQRCodeEstatico qr;
  qr.NomeRecebedor = "KEMTO INDUSTRIA E COMERCIO";
  qr.CidadeRecebedor = "JUNDIAI";
  qr.ChavePix = t.Cedente.NumeroCPFCGC;
  qr.Valor = t.ValorDocumento.ToDouble();
  qr.TxId = "BOLETO" + t.NossoNumero;
  return qr.QRCode();
}

}  // namespace

void DemoBoletoForms(DemoContext& ctx) {
  namespace fs = std::filesystem;
  std::ostream& out = *ctx.out;
  out << "\n== boleto forms ==\n";
  const fs::path fonte = fs::path(db::Connection::DataDir()) / "demo" / "formularios" / "titulos.ini";
  const fs::path destino = fs::path(ctx.dir) / "boletos";
  fs::create_directories(destino);
  // The PDF folder must be the user's own and closed to other writers.
  fs::permissions(destino, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  Settings& settings = Settings::Instance();
  const std::string antes = settings.Get("boleto", "pasta_pdf", "");
  settings.Set("boleto", "pasta_pdf", destino.string());
  DemoConsole console(ctx);
  try {
    std::vector<BoletoTitle> titulos = ReadTitleFile(fonte.string());
    boleto::TkbTitulo* pix = nullptr;
    for (BoletoTitle& bt : titulos) {
      boleto::TkbTitulo& t = *bt.titulo;
      if (t.EmissaoQrCode.Gerar == 1 && t.QRCodePix.QrCode.empty()) {
        t.QRCodePix.QrCode = BrCode(ctx, t);
        pix = &t;
      }
      try {
        const size_t paginas = boleto::forms::FormularioPreenchido(t)->Prepare().pages.size();
        StringList linhas;
        const std::string arquivo = t.GerarPDF("", "A", linhas);
        out << "  " << t.Cedente.ContaBancaria.Banco.Codigo() << "  "
            << NomeFormulario(boleto::forms::EscolherFormulario(t)) << ", " << paginas
            << (paginas == 1 ? " page" : " pages") << ", " << linhas.Count()
            << " instruction lines: " << arquivo << "  (" << bt.secao << ")\n";
      } catch (const std::exception& e) {
        out << "  " << bt.secao << ": " << e.what() << "\n";
      }
    }
    if (!titulos.empty()) {
      // The preview, which the command line keeps as a PDF, goes where the boleto PDFs go.
      out << "  the preview of " << titulos[0].secao << ": ";
      titulos[0].titulo->Visualizar();
    }
    if (pix) {
      const std::string boleto = (destino / "imagem_boleto.png").string();
      const std::string ficha = (destino / "imagem_ficha_compensacao.png").string();
      image::WritePng(pix->ImagemBoleto(), boleto, FileAccess::OwnerOnly);
      image::WritePng(pix->ImagemFichaCompensacao(), ficha, FileAccess::OwnerOnly);
      out << "  the PIX title's page as a 1-bit picture: " << boleto << "\n"
          << "  its compensation section: " << ficha << "\n";
    }
  } catch (const std::exception& e) {
    out << "  " << e.what() << "\n";
  }
  settings.Set("boleto", "pasta_pdf", antes);
}

}  // namespace kb::app
