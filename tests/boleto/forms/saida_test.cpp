// The boleto's output: the form each title gets, the PDF file (pages, cells where the bank reads
// them, bars and QR code a reader decodes, the same bytes twice), its name and folder against
// planted links and foreign folders, the two pictures, GerarPDF's operations through the
// ScriptedUi and a fake print system, and ModuloHsbc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boleto/forms/formularios.h"
#include "boleto/forms/forms_fixture.h"
#include "boleto/pix/pix_platform.h"
#include "platform/errors.h"
#include "platform/report/printers.h"
#include "platform/settings.h"
#include "platform/ui/scripted_ui.h"
#include "support/pdf_fixtures.h"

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

  // The same title in the same second: the same name, replaced by the same bytes.
  StringList outra;
  EXPECT_EQ(arquivo, t->GerarPDF("", "A", outra));
  EXPECT_EQ(pdf, Ler(arquivo));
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
