// The boleto's output: the form each title gets, the PDF file (pages, cells where the bank reads
// them, bars and QR code a reader decodes, the same bytes twice), its name and folder against
// planted links and foreign folders, the two pictures, GerarPDF's operations through the
// ScriptedUi and a fake print system, and ModuloHsbc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boleto/forms/formularios.h"
#include "boleto/forms/forms_fixture.h"
#include "boleto/pix/pix_platform.h"
#include "platform/errors.h"
#include "platform/image/qrcode.h"
#include "platform/report/printers.h"
#include "platform/settings.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/scripted_ui.h"
#include "support/pdf_fixtures.h"
#include "support/raster_reading.h"

namespace kb::boleto::testing {
namespace {

namespace fs = std::filesystem;
using forms::Formulario;

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t Modo(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(0, ::lstat(p.c_str(), &st)) << p;
  return st.st_mode & 07777;
}

// Records the jobs it is given, with the bytes of their files.
class FakePrinters : public report::PrintSystem {
 public:
  std::vector<std::string> printers;
  std::vector<report::PrintJob> jobs;
  std::vector<std::string> files;
  int asked = 0;  // how many times the printers were listed
  std::vector<std::string> Printers() override {
    ++asked;
    return printers;
  }
  void Submit(const report::PrintJob& job) override {
    jobs.push_back(job);
    files.push_back(Ler(job.file));
  }
};

// The user's temporary folder in a folder of the test's own; no PDF folder setting.
class Saida : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    char tmpl[] = "/tmp/kb_saida_XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(tmpl));
    base_ = tmpl;
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
    ::setenv("TMPDIR", base_.c_str(), 1);
    Settings::Instance().Set("boleto", "pasta_pdf", "");
    pasta_ = base_ / ("kemto-bank-" + std::to_string(::geteuid()));
  }
  void TearDown() override {
    Settings::Instance().Set("boleto", "pasta_pdf", "");
    if (old_tmpdir_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(base_, ec);
    FormTest::TearDown();
  }
  fs::path base_, pasta_;
  std::string old_tmpdir_;
};

std::string BrCode() {
  pix::TPIXQRCodeEstatico qr;
  qr.NomeRecebedor = "KEMTO INDUSTRIA";
  qr.CidadeRecebedor = "JUNDIAI";
  qr.ChavePix = "11222333000181";
  qr.Valor = 1;
  qr.TxId = "NF10";
  return qr.QRCode();
}

TEST_F(Saida, EachTitleGetsItsForm) {
  struct Case {
    const char* banco;
    const char* registrada;
    Formulario want;
  };
  const Case kCases[] = {
      {"399", "0", Formulario::BoletoSemRegistro}, {"399", "1", Formulario::Boleto},
      {"104", "0", Formulario::Boleto104},         {"021", "1", Formulario::Boleto021},
      {"341", "0", Formulario::Boleto},
  };
  for (const Case& c : kCases) {
    auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", c.banco},
                     {"CobrancaRegistrada", c.registrada}});
    EXPECT_EQ(c.want, forms::EscolherFormulario(*t)) << c.banco << "/" << c.registrada;
  }
}

// Every title's form is a copy of its design, which is built once: filled, it draws the same
// bytes as the form built anew, however many copies were filled before it.
TEST_F(Saida, ACopyOfTheDesignFillsAsTheFormBuiltAnew) {
  struct Case {
    const char* banco;
    const char* registrada;
    std::unique_ptr<report::FormReport> (*criar)();
  };
  const Case kCases[] = {{"399", "0", forms::CriarBoletoSemRegistro},
                         {"104", "1", forms::CriarBoleto104},
                         {"021", "1", forms::CriarBoleto021},
                         {"341", "1", forms::CriarBoleto}};
  for (const Case& c : kCases) {
    auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", c.banco},
                     {"CobrancaRegistrada", c.registrada},
                     {"EmissaoQrCode.Gerar", "1"},
                     {"QRCodePix.QrCode", BrCode()}});
    auto novo = c.criar();
    forms::Preencher(forms::EscolherFormulario(*t), *t, *novo);
    const std::string esperado = novo->RenderPdf();
    EXPECT_EQ(esperado, forms::FormularioPreenchido(*t)->RenderPdf()) << c.banco;
    EXPECT_EQ(esperado, forms::FormularioPreenchido(*t)->RenderPdf()) << c.banco;
  }
}

// A batch opens and checks its folder once: every file goes into the folder checked for its
// first one, by that folder's descriptor, even when the folder's name is then moved away and a
// link takes it; a folder that cannot be used is not kept. Without a batch the folder is checked
// for each file, and the link is refused.
TEST_F(Saida, ABatchWritesEveryFileIntoTheFolderItChecked) {
  const fs::path propria = base_ / "propria", movida = base_ / "movida", alheia = base_ / "alheia";
  fs::create_directory(alheia);
  fs::permissions(alheia, fs::perms::owner_all);
  Settings::Instance().Set("boleto", "pasta_pdf", propria.string());
  StringList linhas;
  auto t = Boleto({{"NumeroDocumento", "LOTE1"}});
  {
    forms::LotePDF lote;
    EXPECT_THROW(t->GerarPDF("", "A", linhas), EInOutError);  // no folder yet
    fs::create_directory(propria);
    fs::permissions(propria, fs::perms::owner_all);
    EXPECT_EQ((propria / "Tit12345678LOTE114122026090507.pdf").string(),
              t->GerarPDF("", "A", linhas));
    fs::rename(propria, movida);
    fs::create_directory_symlink(alheia, propria);
    t->NumeroDocumento = "LOTE2";
    t->GerarPDF("", "A", linhas);
    EXPECT_TRUE(fs::is_regular_file(movida / "Tit12345678LOTE214122026090507.pdf"));
    EXPECT_TRUE(fs::is_empty(alheia));
  }
  t->NumeroDocumento = "LOTE3";
  EXPECT_THROW(t->GerarPDF("", "A", linhas), EInOutError);
  EXPECT_TRUE(fs::is_empty(alheia));
}

// Whether a word lies in a cell of the compensation section (band at 38, 726), within 2 points.
bool NaCelula(const kb::testing::PdfWord& w, double left, double top, double width,
              double height) {
  const double k = 0.75, x = 38, y = 726, tol = 2;
  return w.page == 1 && w.x0 >= (x + left) * k - tol && w.x1 <= (x + left + width) * k + tol &&
         w.y0 >= (y + top) * k - tol && w.y1 <= (y + top + height) * k + tol;
}

TEST_F(Saida, PdfCellsBarsAndQrCodeReadBackAndTheSameTitleGivesTheSameBytes) {
  const std::string br = BrCode();
  auto t = Boleto({{"EmissaoQrCode.Gerar", "1"}, {"QRCodePix.QrCode", br}});
  StringList linhas;
  const std::string arquivo = t->GerarPDF("", "A", linhas);
  const std::string pdf = Ler(arquivo);
  const std::string info = kb::testing::PdfInfo(pdf);
  EXPECT_NE(std::string::npos, info.find("Pages:           1\n"));
  EXPECT_NE(std::string::npos, info.find("595.276 x 841.89 pts (A4)"));

  const TkbCobCodBar barra = t->CodigoBarra();
  const std::string linha = barra.LinhaDigitavel();
  const auto palavras = kb::testing::PdfWords(pdf);
  auto achar = [&](const std::string& texto, double left, double top, double width,
                   double height) {
    for (const auto& w : palavras)
      if (w.text == texto && NaCelula(w, left, top, width, height)) return true;
    return false;
  };
  std::istringstream partes(linha);
  for (std::string parte; partes >> parte;)
    EXPECT_TRUE(achar(parte, 225, 6, 481, 28)) << "digitable line " << parte;
  EXPECT_TRUE(achar("22/02/2025", 510, 47, 179, 14));
  EXPECT_TRUE(achar("1,00", 510, 120, 179, 13));
  EXPECT_TRUE(achar("110/12345678-8", 510, 96, 179, 13));

  // The bars give the 44 digits; the QR codes of the receipt and the compensation section hold
  // the BR Code byte for byte (no signature in front).
  const std::vector<std::string> lidos = kb::testing::ZbarPdfPage(pdf, 1);
  EXPECT_EQ(1, std::count(lidos.begin(), lidos.end(), barra.Codigo));
  EXPECT_EQ(2, std::count(lidos.begin(), lidos.end(), br));

  // The same title in the same second: the same bytes under a new name; the first file stays.
  StringList outra;
  const std::string segundo = t->GerarPDF("", "A", outra);
  EXPECT_EQ(arquivo.substr(0, arquivo.size() - 4) + "-2.pdf", segundo);
  EXPECT_EQ(pdf, Ler(arquivo));
  EXPECT_EQ(pdf, Ler(segundo));
}

// Two titles whose numbers differ only in what the name leaves out get a name each: a name the
// run has taken gets the next free one.
TEST_F(Saida, ANameTakenInTheRunGetsANewOne) {
  const std::string documentos[] = {"NF-1/A", "NF.1.A", "NF 1 A"};
  std::vector<std::string> arquivos;
  for (const std::string& documento : documentos) {
    auto t = Boleto({{"NumeroDocumento", documento}});
    StringList linhas;
    arquivos.push_back(t->GerarPDF("", "A", linhas));
  }
  EXPECT_EQ((std::vector<std::string>{(pasta_ / "Tit12345678NF_1_A14122026090507.pdf").string(),
                                      (pasta_ / "Tit12345678NF_1_A14122026090507-2.pdf").string(),
                                      (pasta_ / "Tit12345678NF_1_A14122026090507-3.pdf").string()}),
            arquivos);
  for (const std::string& a : arquivos) EXPECT_EQ(0, Ler(a).rfind("%PDF-", 0)) << a;
  // Another folder has names of its own.
  const fs::path outra = base_ / "outra";
  fs::create_directory(outra);
  fs::permissions(outra, fs::perms::owner_all);
  Settings::Instance().Set("boleto", "pasta_pdf", outra.string());
  auto t = Boleto({{"NumeroDocumento", "NF-1/A"}});
  StringList linhas;
  EXPECT_EQ((outra / "Tit12345678NF_1_A14122026090507.pdf").string(), t->GerarPDF("", "A", linhas));
}

// The preview, kept as a file by the command line's viewer, goes to the folder of every other
// boleto PDF, never to the viewer's own folder (the working folder).
TEST_F(Saida, ThePreviewIsWrittenInThePdfFolder) {
  const fs::path aqui = base_ / "trabalho";
  std::istringstream nada;
  std::ostringstream saida;
  ui::ConsoleOptions opcoes;
  opcoes.output_dir = aqui.string();
  ui::ConsoleUi console(nada, saida, opcoes);
  ui::ScopedUi escopo(console);
  auto t = Boleto();
  t->Visualizar();
  StringList linhas;
  const std::string arquivo = t->GerarPDF("V", "A", linhas);
  EXPECT_EQ((std::vector<std::string>{(pasta_ / "TBoleto.pdf").string(),
                                      (pasta_ / "TBoleto-2.pdf").string()}),
            console.WrittenReports());
  EXPECT_EQ(pasta_.string(), fs::path(arquivo).parent_path().string());
  EXPECT_FALSE(fs::exists(aqui / "TBoleto.pdf"));
  EXPECT_NE(std::string::npos, saida.str().find("Preview: " + (pasta_ / "TBoleto.pdf").string()));
}

// An instruction memo that overflows draws only whole lines: on the 021 form the last one ends
// above the ASBACE key's cell, in each section.
TEST_F(Saida, AnOverflowingMemoEndsAboveTheCellBelowIt) {
  std::string instrucoes;
  for (int i = 1; i <= 14; ++i)
    instrucoes += (i > 1 ? "\n" : "") + std::string("Instrução número ") + std::to_string(i);
  auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "021"},
                   {"Cedente.CodigoCedente", "12345678901"},
                   {"Cedente.DigitoCodigoCedente", "2"},
                   {"ImprimeFichaRegistro", "tSim"},
                   {"Instrucoes", instrucoes}});
  const report::PreparedForm p = Preenchido(*t)->Prepare();
  for (const auto& [memo, chave] : {std::pair{"txtInstrucoes", "txtChaveASBACE1"},
                                    {"txtInstrucoes2", "txtChaveASBACE2"},
                                    {"txtInstrucoes3", "txtChaveASBACE3"}}) {
    SCOPED_TRACE(memo);
    const report::DisplayItem* celula = nullptr;
    std::vector<const report::DisplayItem*> linhas;
    for (const report::DisplayPage& pagina : p.pages)
      for (const report::DisplayItem& i : pagina.items) {
        if (i.element == chave) celula = &i;
        if (i.element == memo) linhas.push_back(&i);
      }
    ASSERT_NE(nullptr, celula);
    ASSERT_FALSE(linhas.empty());
    EXPECT_LT(linhas.size(), 14u);  // it overflows
    for (const report::DisplayItem* l : linhas) {
      const double baixo =
          l->baseline - report::FormAscent(l->font) + report::FormLineHeight(l->font);
      EXPECT_LE(baixo, celula->y + 1e-9) << l->text;
      EXPECT_LE(baixo, l->y + l->h + 1e-9) << l->text;
    }
  }
}

TEST_F(Saida, PagesByTheSectionsThatFit) {
  struct Case {
    const char* banco;
    const char* entrega;
    const char* registro;
    const char* pages;
  };
  const Case kCases[] = {
      {"341", "aSim", "tNao", "1"}, {"341", "aNao", "tSim", "1"}, {"341", "aSim", "tSim", "2"},
      {"021", "aNao", "tSim", "1"}, {"104", "aNao", "tSim", "2"}, {"104", "aSim", "tNao", "1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.banco) + c.entrega + c.registro);
    auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", c.banco},
                     {"ImprimeComprovanteEntrega", c.entrega},
                     {"ImprimeFichaRegistro", c.registro}});
    StringList linhas;
    const std::string info = kb::testing::PdfInfo(Ler(t->GerarPDF("", "A", linhas)));
    EXPECT_NE(std::string::npos, info.find(std::string("Pages:           ") + c.pages + "\n"));
  }
}

TEST_F(Saida, TheFileIsNamedSafelyInAPrivateFolderAndNeverFollowsALink) {
  auto t = Boleto({{"NossoNumero", "12345"}});
  StringList linhas;
  const std::string arquivo = t->GerarPDF("", "A", linhas);
  EXPECT_EQ((pasta_ / "Tit12345NF1014122026090507.pdf").string(), arquivo);
  EXPECT_EQ(0700u, Modo(pasta_));
  EXPECT_EQ(0600u, Modo(arquivo));

  struct Case {
    const char* documento;
    const char* nome;
  };
  const Case kCases[] = {{"../x", "Tit12345___x14122026090507.pdf"},
                         {"/", "Tit12345_14122026090507.pdf"},
                         {"NF ç", "Tit12345NF__14122026090507.pdf"}};
  for (const Case& c : kCases) {
    t->NumeroDocumento = c.documento;
    EXPECT_EQ((pasta_ / c.nome).string(), t->GerarPDF("", "A", linhas)) << c.documento;
  }
  EXPECT_FALSE(fs::exists(base_ / "x14122026090507.pdf"));

  // A link planted at the name is refused, never followed: what it points at is untouched.
  t->NumeroDocumento = "NF11";
  const fs::path alvo = base_ / "alheio";
  std::ofstream(alvo) << "intacto";
  const fs::path nome = pasta_ / "Tit12345NF1114122026090507.pdf";
  fs::create_symlink(alvo, nome);
  EXPECT_THROW(t->GerarPDF("", "A", linhas), EInOutError);
  EXPECT_EQ("intacto", Ler(alvo));
  EXPECT_TRUE(fs::is_symlink(nome));
}

TEST_F(Saida, AFolderOfAnotherUserOrOpenToOthersIsRefused) {
  auto t = Boleto();
  StringList linhas;
  // The private folder open to others.
  fs::create_directory(pasta_);
  fs::permissions(pasta_, fs::perms::all);
  EXPECT_THROW(t->GerarPDF("", "A", linhas), EInOutError);
  fs::permissions(pasta_, fs::perms::owner_all);
  // A folder of the setting that others may write into, or that is not the user's.
  const fs::path aberta = base_ / "aberta";
  fs::create_directory(aberta);
  fs::permissions(aberta, fs::perms::all);
  Settings::Instance().Set("boleto", "pasta_pdf", aberta.string());
  EXPECT_THROW(t->GerarPDF("", "A", linhas), EInOutError);
  std::string alheia = "/";
  if (::geteuid() == 0) {
    alheia = (base_ / "alheia").string();
    fs::create_directory(alheia);
    ASSERT_EQ(0, ::chown(alheia.c_str(), 65534, 65534));
  }
  Settings::Instance().Set("boleto", "pasta_pdf", alheia);
  EXPECT_THROW(t->GerarPDF("", "A", linhas), EInOutError);
  EXPECT_TRUE(fs::is_empty(aberta));
  // The setting's own folder, readable by others, takes the file.
  const fs::path propria = base_ / "propria";
  fs::create_directory(propria);
  fs::permissions(propria, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  Settings::Instance().Set("boleto", "pasta_pdf", propria.string());
  EXPECT_EQ(propria.string(), fs::path(t->GerarPDF("", "A", linhas)).parent_path().string());
}

TEST_F(Saida, PicturesOfThePageAndOfTheCompensationSection) {
  auto t = Boleto({{"ImprimeComprovanteEntrega", "aSim"}});
  const image::Bitmap pagina = t->ImagemBoleto();
  EXPECT_EQ(794, pagina.Width());
  EXPECT_EQ(1123, pagina.Height());
  const image::Bitmap ficha = t->ImagemFichaCompensacao();
  EXPECT_EQ(794, ficha.Width());
  EXPECT_EQ(404, ficha.Height());
  const fs::path png = base_ / "ficha.png";
  image::WritePng(ficha, png.string());
  EXPECT_EQ(std::vector<std::string>{t->CodigoBarra().Codigo}, kb::testing::ZbarPng(png.string()));
  // 1 bit: the PNG is a one-bit grey picture.
  const std::string bytes = Ler(png);
  EXPECT_EQ(1, bytes[24]);
  EXPECT_EQ(0, bytes[25]);
  // An unregistered 399 title's pictures still come from the standard form.
  auto hsbc = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "399"},
                      {"Cedente.CodigoCedente", "1234567"},
                      {"CobrancaRegistrada", "0"},
                      {"DataJuliana", "1815"},
                      {"NossoNumero", "0000012345"}});
  EXPECT_EQ(404, hsbc->ImagemFichaCompensacao().Height());
}

// The compensation section's picture of a title of every bank reads, with zbarimg, as the
// title's bar code: the page's own pixels, the bars 1 and 3 pixels wide with the page's margin
// before them (stretched to the picture's width, they once read for no bank).
TEST_F(Saida, TheCompensationSectionsBarsReadForEveryBank) {
  if (!kb::testing::HaveZbarimg()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  RegistrarBancos();
  size_t bancos = 0;
  for (const PluginBanco& p : Bancos()) {
    const std::string codigo(p.codigo);
    SCOPED_TRACE(codigo);
    // A wallet and a nosso número every bank's fields hold (one digit, seven).
    auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", codigo},
                     {"Carteira", "1"},
                     {"NossoNumero", "1234567"}});
    const image::Bitmap ficha = t->ImagemFichaCompensacao();
    ASSERT_EQ(794, ficha.Width());
    ASSERT_EQ(404, ficha.Height());
    const fs::path png = base_ / ("ficha_" + codigo + ".png");
    image::WritePng(ficha, png.string());
    EXPECT_EQ(std::vector<std::string>{t->CodigoBarra().Codigo}, kb::testing::ZbarPng(png.string()));
    ++bancos;
  }
  EXPECT_EQ(32u, bancos);
  // The section is the page's picture from row 719 down, pixel for pixel.
  auto t = Boleto();
  const image::Bitmap pagina = t->ImagemBoleto(), ficha = t->ImagemFichaCompensacao();
  int diferentes = 0;
  for (int y = 0; y < ficha.Height(); ++y)
    for (int x = 0; x < ficha.Width(); ++x)
      diferentes += ficha.IsBlack(x, y) != pagina.IsBlack(x, y + 719);
  EXPECT_EQ(0, diferentes);
}

// The CRC of a BR Code (CRC-16/CCITT-FALSE over its text up to "6304"), as four hexadecimal
// digits in capitals.
std::string Crc(std::string_view texto) {
  unsigned crc = 0xFFFF;
  for (const unsigned char c : texto) {
    crc ^= static_cast<unsigned>(c) << 8;
    for (int i = 0; i < 8; ++i)
      crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  char hex[5];
  std::snprintf(hex, sizeof hex, "%04X", crc);
  return hex;
}

// A valid static BR Code of `n` characters (n of 125 or more): BrCode() with templates of
// unreserved use (ids 80 and on, each its identifier and some padding) before its CRC.
std::string BrCodeDe(size_t n) {
  const std::string base = BrCode();
  std::string texto = base.substr(0, base.size() - 8);
  size_t falta = n - base.size();
  for (int id = 80; falta > 0; ++id) {
    size_t este = std::min<size_t>(falta, 103);
    if (falta > este && falta - este < 24) este = falta - 24;
    const std::string dentro =
        pix::CampoEMV("00", "BR.COM.KEMTO") + pix::CampoEMV("01", std::string(este - 24, 'K'));
    texto += pix::CampoEMV(std::to_string(id), dentro);
    falta -= este;
  }
  texto += "6304";
  return texto + Crc(texto);
}

// The page's 1-bit picture shows what the PDF shows: every digit and accent of the cells the
// bank and the payer read. Its PIX QR code is drawn in the page's pixels, each module a whole
// square block of two pixels or more, three when the code is small enough: the page's and the
// section's pictures read for a BR Code of up to 230 characters, and refuse a longer one, naming
// its length (the PDF, drawn at 300 dpi, keeps it readable).
TEST_F(Saida, ThePicturesDrawTheQrCodeInWholePixelsOrRefuseIt) {
  const std::string br = BrCode();
  ASSERT_EQ(125u, br.size());
  auto t = Boleto({{"EmissaoQrCode.Gerar", "1"},
                   {"QRCodePix.QrCode", br},
                   {"ValorDocumento", "1.530,75"},
                   {"Sacado.Endereco.Cidade", "São José"}});
  const image::Bitmap pagina = t->ImagemBoleto();
  std::unique_ptr<report::FormReport> form = forms::CriarBoleto();
  forms::PreencherBoleto(*t, *form, forms::Destino::Imagem);
  const report::PreparedForm p = form->Prepare();
  for (const char* celula :
       {"txtAgenciaCodigoCedente3", "txtNossoNumero3", "txtValorDocumento3", "txtValorDocumento",
        "txtSacadoNome3", "txtSacadoCEPBairroCidadeEstado3", "txtLinhaDigitavel3"})
    EXPECT_EQ("", kb::testing::OneBitLosses(p, 0, pagina, celula)) << celula;
  EXPECT_EQ("0057/98765-4", form->Label("txtAgenciaCodigoCedente3").Caption);
  EXPECT_EQ("1.530,75", form->Label("txtValorDocumento3").Caption);

  pix::TPIXQRCodeEstatico curto;
  curto.NomeRecebedor = "KEMTO";
  curto.CidadeRecebedor = "JUNDIAI";
  curto.ChavePix = "11222333000181";
  const std::string pequeno = curto.QRCode();
  ASSERT_LE(pequeno.size(), 106u);
  struct Caso {
    std::string br;
    int modulo;  // the pixels of a module
  };
  const Caso casos[] = {
      {pequeno, 3}, {br, 2}, {BrCodeDe(160), 2}, {BrCodeDe(228), 2}, {BrCodeDe(230), 2}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.br.size());
    auto titulo = Boleto({{"EmissaoQrCode.Gerar", "1"}, {"QRCodePix.QrCode", caso.br}});
    const image::Bitmap imagem = titulo->ImagemBoleto();
    std::unique_ptr<report::FormReport> f = forms::CriarBoleto();
    forms::PreencherBoleto(*titulo, *f, forms::Destino::Imagem);
    const report::PreparedForm pronto = f->Prepare();
    int celulas = 0;
    for (const report::DisplayItem& i : pronto.pages[0].items) {
      if (i.element.rfind("ImgQRCode", 0) != 0) continue;
      ++celulas;
      SCOPED_TRACE(i.element);
      // The square's side a whole number of modules of whole pixels, at one of
      // the two levels.
      EXPECT_DOUBLE_EQ(i.w, i.h);
      EXPECT_LE(i.w, 117);
      bool achado = false;
      for (const image::QrLevel nivel : {image::QrLevel::M, image::QrLevel::L}) {
        const image::Bitmap qr = image::QrCode(caso.br, 1, nivel);
        if (qr.Width() * caso.modulo != static_cast<int>(i.w)) continue;
        int erradas = 0;
        for (int y = 0; y < static_cast<int>(i.h); ++y)
          for (int x = 0; x < static_cast<int>(i.w); ++x)
            erradas += imagem.IsBlack(static_cast<int>(i.x) + x, static_cast<int>(i.y) + y) !=
                       qr.IsBlack(x / caso.modulo, y / caso.modulo);
        EXPECT_EQ(0, erradas);
        achado = true;
        break;
      }
      EXPECT_TRUE(achado) << "a square of " << i.w << " pixels";
    }
    EXPECT_EQ(2, celulas);  // the receipt's and the compensation section's
    if (!kb::testing::HaveZbarimg()) continue;
    const fs::path png = base_ / "pagina.png", ficha = base_ / "ficha.png";
    image::WritePng(imagem, png.string());
    image::WritePng(titulo->ImagemFichaCompensacao(), ficha.string());
    const std::vector<std::string> lidos = kb::testing::ZbarPng(png.string());
    EXPECT_EQ(2, std::count(lidos.begin(), lidos.end(), caso.br));
    const std::vector<std::string> da_ficha = kb::testing::ZbarPng(ficha.string());
    EXPECT_EQ(1, std::count(da_ficha.begin(), da_ficha.end(), caso.br));
    EXPECT_EQ(1, std::count(da_ficha.begin(), da_ficha.end(), titulo->CodigoBarra().Codigo));
  }

  for (const size_t n : {231, 280, 298}) {
    SCOPED_TRACE(n);
    const std::string longo = BrCodeDe(n);
    ASSERT_EQ(n, longo.size());
    auto titulo = Boleto({{"EmissaoQrCode.Gerar", "1"}, {"QRCodePix.QrCode", longo}});
    const std::string recusa = "O BR Code do PIX tem " + std::to_string(n) +
                               " caracteres: o seu QR code não cabe legível na "
                               "imagem do boleto, que desenha cada "
                               "módulo com pelo menos 2 pixels e comporta um "
                               "BR Code de até 230 caracteres (o PDF do "
                               "boleto o traz)";
    for (const bool so_a_ficha : {false, true}) {
      try {
        so_a_ficha ? titulo->ImagemFichaCompensacao() : titulo->ImagemBoleto();
        ADD_FAILURE() << "a picture of a BR Code of " << n << " characters";
      } catch (const Exception& e) {
        EXPECT_EQ(recusa, e.what());
      }
    }
    if (!kb::testing::HaveZbarimg()) continue;
    StringList linhas;
    const std::vector<std::string> lidos =
        kb::testing::ZbarPdfPage(Ler(titulo->GerarPDF("", "A", linhas)), 1);
    EXPECT_EQ(2, std::count(lidos.begin(), lidos.end(), longo));
  }
}

TEST_F(Saida, GerarPdfPreviewsPrintsOrDoesNeitherByTheFirstCharacter) {
  struct Case {
    const char* operacao;
    const char* origem;
    bool preview;
    bool print;
    const char* impressora;
  };
  const Case kCases[] = {
      {"V", "A", true, false, ""},
      {"Imprimir", "A", false, true, ""},
      {"I", "", false, true, "Cute PDF Writer"},  // a PDF printer unless the origin is "A"
      {"I", "X", false, true, "Cute PDF Writer"},
      {"", "", false, false, ""},
      {"X", "A", false, false, ""},
      {"v", "A", false, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.operacao) + "/" + c.origem);
    auto t = Boleto({{"Instrucoes", "Linha um\nLinha dois"}});
    ui::ScriptedUi ui;
    ui::ScopedUi ui_scope(ui);
    FakePrinters printers;
    printers.printers = {"Laser", "Cute PDF Writer", "Outro PDF"};
    report::ScopedPrintSystem print_scope(printers);
    if (c.preview) ui.ExpectFormPreview([&](report::FormReport& f) {
      EXPECT_EQ("TBoleto", f.Name);
      EXPECT_EQ(" Cobrança - NF10  Banco Itaú S.A. - Sacado: Comercial São Jorge", f.ReportTitle);
    });
    StringList linhas{"antes", "da chamada"};
    const std::string arquivo = t->GerarPDF(c.operacao, c.origem, linhas);
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ((std::vector<std::string>{"Linha um", "Linha dois"}), linhas.lines());
    EXPECT_TRUE(ui.Failures().empty()) << ui.Failures().front();
    EXPECT_TRUE(ui.Pending().empty());
    // A file alone never lists the printers (the lister is a program started each time).
    if (!c.preview && !c.print) {
      EXPECT_EQ(0, printers.asked);
    }
    ASSERT_EQ(c.print ? 1u : 0u, printers.jobs.size());
    if (c.print) {
      EXPECT_EQ(c.impressora, printers.jobs[0].printer);
      EXPECT_EQ(" Cobrança - NF10  Banco Itaú S.A. - Sacado: Comercial São Jorge",
                printers.jobs[0].title);
      EXPECT_EQ(0, printers.files[0].rfind("%PDF-", 0));
      EXPECT_FALSE(fs::exists(printers.jobs[0].file));  // deleted once queued
    }
  }
}

TEST_F(Saida, VisualizarAndImprimirUseTheTitlesForm) {
  auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "104"},
                   {"Cedente.CodigoCedente", "123456"},
                   {"Cedente.DigitoCodigoCedente", "7"},
                   {"NossoNumero", "14000000000000151"}});
  ui::ScriptedUi ui;
  ui::ScopedUi ui_scope(ui);
  ui.ExpectFormPreview([](report::FormReport& f) {
    EXPECT_EQ("TBoleto104", f.Name);
    EXPECT_EQ(500, f.Preview.Width);
    EXPECT_EQ("PDF", f.Preview.SaveType);
  });
  t->Visualizar();
  EXPECT_TRUE(ui.Pending().empty());
  FakePrinters printers;
  report::ScopedPrintSystem print_scope(printers);
  t->Imprimir();
  ASSERT_EQ(1u, printers.jobs.size());
  EXPECT_EQ("", printers.jobs[0].printer);  // the form's printer: the default
  EXPECT_NE(std::string::npos, kb::testing::PdfToText(printers.files[0]).find("CAIXA"));

  // A fill that fails writes nothing and shows nothing.
  t->NossoNumero = "0";
  StringList linhas;
  EXPECT_THROW(t->GerarPDF("V", "A", linhas), Exception);
  EXPECT_TRUE(!fs::exists(pasta_) || fs::is_empty(pasta_));
  EXPECT_TRUE(ui.Failures().empty());
}

TEST(ModuloHsbc, AddsThreeNumbersWithTheDecimalComma) {
  TkbTitulo t;
  struct Case {
    const char* a;
    const char* b;
    const char* c;
    const char* want;
  };
  const Case kCases[] = {
      {"1,5", "2", "0,25", "3,75"}, {"0", "0", "0", "0"}, {"-1", "1", " 7 ", "7"},
      {"123456789", "1", "0", "123456790"}, {"0,1", "0,2", "0", "0,3"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.want, t.ModuloHsbc(c.a, c.b, c.c)) << c.a;
  EXPECT_THROW(t.ModuloHsbc("1", "x", "2"), EConvertError);
  EXPECT_THROW(t.ModuloHsbc("", "1", "2"), EConvertError);
}

}  // namespace
}  // namespace kb::boleto::testing
