// kemto-bank boleto: the plug-in list, a title file computed, its bar images, and bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/golden.h"
#include "support/kemto_bank_bin.h"
#include "support/pdf_fixtures.h"

namespace {

using kb::testing::RunKemtoBank;
namespace fs = std::filesystem;

class CmdBoletoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kb::testing::HaveKemtoBankBin()) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
    dir_ = fs::temp_directory_path() /
           ("kb_cmd_boleto_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Arquivo(const std::string& texto) {
    const fs::path path = dir_ / "titulos.ini";
    std::ofstream(path, std::ios::binary) << texto;
    return path.string();
  }
  fs::path dir_;
};

// The Itaú example's properties.
constexpr const char* kItau =
    "Cedente.ContaBancaria.Banco.Codigo=341\n"
    "Cedente.ContaBancaria.CodigoAgencia = 0057\n"
    "Cedente.ContaBancaria.NumeroConta=12345\n"
    "Cedente.CodigoCedente=98765\r\n"
    "Cedente.DigitoCodigoCedente=4\n"
    "Cedente.ContaBancaria.UsoBanco=\"  \"\n"
    "Carteira=110\n"
    "NossoNumero=12345678\n"
    "DataVencimento=22/02/2025\n"
    "ValorDocumento=1,00\n";

TEST_F(CmdBoletoTest, ListsTheBankPlugIns) {
  const auto r = RunKemtoBank({"boleto", "bancos"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(33, std::count(r.out.begin(), r.out.end(), '\n'));  // a heading and 32 banks
  EXPECT_NE(std::string::npos, r.out.find("341   TkbBanco341"));
  EXPECT_NE(std::string::npos, r.out.find("Banco Itaú S.A."));
  EXPECT_NE(std::string::npos, r.out.find("756   TkbBanco756"));
}

TEST_F(CmdBoletoTest, ComputesATitleFileAndWritesItsBars) {
  const std::string imagens = (dir_ / "img").string();
  const auto r = RunKemtoBank(
      {"boleto", "calc",
       Arquivo(std::string("; the Itaú example\n[itau]\n") + kItau + "\n[../fora]\n" + kItau),
       "--imagem", imagens});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("341 Banco Itaú S.A."));
  EXPECT_NE(std::string::npos, r.out.find("12345678 DV 8"));
  EXPECT_NE(std::string::npos, r.out.find("1101234567880057123457000"));
  EXPECT_NE(std::string::npos, r.out.find("34193100000000001001101234567880057123457000"));
  EXPECT_NE(std::string::npos,
            r.out.find("34191.10121 34567.880058 71234.570001 3 10000000000100"));
  EXPECT_NE(std::string::npos, r.out.find("\"0057/98765-4\""));
  EXPECT_NE(std::string::npos, r.out.find("\"110/12345678-8\""));
  EXPECT_NE(std::string::npos, r.out.find("uso do banco           \"\""));  // assigned, empty
  EXPECT_TRUE(fs::exists(fs::path(imagens) / "itau.png"));
  // A section's name never leads out of the image folder.
  EXPECT_TRUE(fs::exists(fs::path(imagens) / "___fora.png"));
  EXPECT_FALSE(fs::exists(dir_ / "fora.png"));
}

TEST_F(CmdBoletoTest, ATitleWithAnErrorIsShownAndCounted) {
  const auto r = RunKemtoBank({"boleto", "calc", Arquivo("[sem_banco]\nNossoNumero=1\n")});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("error: Os boletos para o banco 000 não estão disponíveis"));
}

TEST_F(CmdBoletoTest, BadFilesAndUsage) {
  auto r = RunKemtoBank({"boleto", "calc", Arquivo("[a]\nNossoNumero=1\nCedente.Banco=2\n")});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("titulos.ini:3: 'Cedente.Banco' is no property of a title"));
  r = RunKemtoBank({"boleto", "calc", Arquivo("[a]\nValorDocumento=1.5\n")});
  EXPECT_NE(std::string::npos,
            r.out.find("titulos.ini:2: ValorDocumento: '1.5' is not a valid floating point value"));
  r = RunKemtoBank({"boleto", "calc", Arquivo("NossoNumero=1\n")});
  EXPECT_NE(std::string::npos, r.out.find("before the first [title] section"));
  r = RunKemtoBank({"boleto", "calc", (dir_ / "none.ini").string()});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(2, RunKemtoBank({"boleto"}).status);
  EXPECT_EQ(2, RunKemtoBank({"boleto", "calc", "x", "--png", "y"}).status);
}

// UTF-16 of a UTF-8 text (its characters in the first plane), little- or big-endian.
std::string Utf16(const std::string& utf8, bool big_endian) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned u = c;
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    if (n == 2) u = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
    if (n == 3)
      u = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
          (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
    i += n;
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// The encodings the collection returns read: UTF-8 with or without its signature, UTF-16 with
// one; UTF-16 without one is named; a file without titles or a folder is said.
TEST_F(CmdBoletoTest, TitleFilesOfTheEncodingsTheReturnsReadAndWhatIsNoTitleFile) {
  const std::string texto = std::string("[itau]\n") + kItau + "Sacado.Nome=José Conceição\n";
  struct Caso {
    const char* what;
    std::string bytes;
    int status;
    const char* said;
  };
  fs::create_directories(dir_ / "pasta.ini");
  const Caso kCasos[] = {
      {"UTF-8", texto, 0, "341 Banco Itaú S.A."},
      {"UTF-8 with its signature", "\xEF\xBB\xBF" + texto, 0, "341 Banco Itaú S.A."},
      {"UTF-16 little-endian", "\xFF\xFE" + Utf16(texto, false), 0, "341 Banco Itaú S.A."},
      {"UTF-16 big-endian", "\xFE\xFF" + Utf16(texto, true), 0, "341 Banco Itaú S.A."},
      {"UTF-16 without its signature", Utf16(texto, false), 1,
       "titulos.ini:1: the line holds NUL bytes (a UTF-16 file without its signature?)"},
      {"empty", "", 1, "titulos.ini: no [title] section: the file holds no title"},
      {"comments only", "; nada\n", 1, "titulos.ini: no [title] section: the file holds no title"},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.what);
    const auto r = RunKemtoBank({"boleto", "calc", Arquivo(c.bytes)});
    EXPECT_EQ(c.status, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.said)) << r.out;
  }
  const auto r = RunKemtoBank({"boleto", "calc", (dir_ / "pasta.ini").string()});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.out.find("pasta.ini\" is a folder, not a plain file: refused"))
      << r.out;
}

// The forms: a PDF per title in the folder of the settings, its path and instruction lines; the
// page's picture; a title whose fill fails is shown and counted.
TEST_F(CmdBoletoTest, WritesEachTitlesPdfAndPicture) {
  const fs::path pasta = dir_ / "pdf";
  fs::create_directories(pasta);
  fs::permissions(pasta, fs::perms::owner_all);
  const fs::path config = dir_ / "kemto-bank.ini";
  std::ofstream(config) << "[boleto]\npasta_pdf = " << pasta.string() << "\n";
  const bool antes = std::getenv("KEMTO_BANK_CONFIG") != nullptr;
  const std::string config_antes = antes ? std::getenv("KEMTO_BANK_CONFIG") : "";
  ::setenv("KEMTO_BANK_CONFIG", config.c_str(), 1);
  // Each Instrucoes line adds one line, a blank one too.
  const std::string titulos = Arquivo(std::string("[itau]\n") + kItau +
                                      "NumeroDocumento=NF10\nInstrucoes=Multa de 2%\n"
                                      "Instrucoes=\nInstrucoes=Juros de 1% ao dia\n"
                                      "[zero]\n" + kItau + "NossoNumero=0\n");
  auto r = RunKemtoBank({"boleto", "pdf", titulos, "--origem", "A"});
  EXPECT_EQ(1, r.status) << r.out;
  const size_t at = r.out.find("PDF " + pasta.string() + "/Tit12345678NF10");
  ASSERT_NE(std::string::npos, at) << r.out;
  EXPECT_NE(std::string::npos, r.out.find(".pdf\n    Multa de 2%\n    \n    Juros de 1% ao dia\n", at))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("[zero]\nkemto-bank boleto: [zero] Nosso Número em branco ou Inválido (0)!\n")) << r.out;
  EXPECT_EQ(1, std::distance(fs::directory_iterator(pasta), fs::directory_iterator()));
  // A fault anywhere in the file is said before any title is done: no PDF of the titles before it.
  r = RunKemtoBank({"boleto", "pdf",
                    Arquivo(std::string("[a]\n") + kItau + "[b]\n" + kItau + "Nada=1\n")});
  EXPECT_EQ(1, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("'Nada' is no property of a title")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("PDF ")) << r.out;
  EXPECT_EQ(1, std::distance(fs::directory_iterator(pasta), fs::directory_iterator()));

  const fs::path png = dir_ / "pagina.png";
  r = RunKemtoBank({"boleto", "imagem", Arquivo(std::string("[itau]\n") + kItau), "--saida",
                    png.string(), "--ficha"});
  if (antes)
    ::setenv("KEMTO_BANK_CONFIG", config_antes.c_str(), 1);
  else
    ::unsetenv("KEMTO_BANK_CONFIG");
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(fs::exists(png));
  EXPECT_EQ(2, RunKemtoBank({"boleto", "imagem", titulos}).status);  // no --saida
  EXPECT_EQ(2, RunKemtoBank({"boleto", "pdf", titulos, "--ficha"}).status);
}

// The forms' faults mended, as the commands show them: the preview is written in the private
// folder of every boleto PDF (not the working folder); two titles whose numbers differ only in
// punctuation get a PDF each; a guarantor given a CNPJ without a type prints it as a CNPJ; the
// page's picture carries the PIX QR codes a reader decodes.
TEST_F(CmdBoletoTest, TheFormsPreviewNamesDocumentsAndPicture) {
  const fs::path tmp = dir_ / "tmp", trabalho = dir_ / "trabalho";
  fs::create_directories(tmp);
  fs::create_directories(trabalho);
  const fs::path privada = tmp / ("kemto-bank-" + std::to_string(::geteuid()));
  const std::vector<std::string> env = {"TMPDIR=" + tmp.string()};
  const std::string br =
      "00020101021226580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-426655440000520400005303986"
      "5406153.075802BR5913KEMTO LTDA6007JUNDIAI62070503***6304ABCD";
  const std::string titulos =
      Arquivo(std::string("[a]\n") + kItau + "NumeroDocumento=NF-1/A\n" +
              "SacadoAvalista.Nome=Fiadora Ltda\nSacadoAvalista.NumeroCPFCGC=88777000166200\n" +
              "[b]\n" + kItau + "NumeroDocumento=NF.1.A\nEmissaoQrCode.Gerar=1\n" +
              "QRCodePix.QrCode=" + br + "\n");
  auto r = kb::testing::RunKemtoBankIn({"boleto", "pdf", titulos, "--origem", "A"},
                                       trabalho.string(), env);
  EXPECT_EQ(0, r.status) << r.out;
  std::vector<std::string> pdfs;
  for (size_t at = r.out.find("  PDF "); at != std::string::npos; at = r.out.find("  PDF ", at + 1))
    pdfs.push_back(r.out.substr(at + 6, r.out.find('\n', at) - at - 6));
  ASSERT_EQ(2u, pdfs.size()) << r.out;
  EXPECT_NE(pdfs[0], pdfs[1]);
  for (const std::string& pdf : pdfs) {
    EXPECT_EQ(privada.string(), fs::path(pdf).parent_path().string()) << pdf;
    EXPECT_TRUE(fs::exists(pdf)) << pdf;
  }
  std::ifstream in(pdfs[0], std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_NE(std::string::npos,
            kb::testing::PdfToText(bytes.str()).find("CNPJ: 88.777.000/1662-00"));

  for (const std::vector<std::string>& preview :
       {std::vector<std::string>{"boleto", "visualizar", titulos},
        std::vector<std::string>{"boleto", "pdf", titulos, "--operacao", "V", "--origem", "A"}}) {
    SCOPED_TRACE(preview[1]);
    r = kb::testing::RunKemtoBankIn(preview, trabalho.string(), env);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Preview: " + (privada / "TBoleto.pdf").string()))
        << r.out;
    EXPECT_TRUE(fs::is_empty(trabalho));
  }

  const fs::path png = dir_ / "pagina.png";
  const std::string pix = Arquivo(std::string("[b]\n") + kItau +
                                  "EmissaoQrCode.Gerar=1\nQRCodePix.QrCode=" + br + "\n");
  r = kb::testing::RunKemtoBankIn({"boleto", "imagem", pix, "--saida", png.string()},
                                  trabalho.string(), env);
  EXPECT_EQ(0, r.status) << r.out;
  const std::vector<std::string> lidos = kb::testing::ZbarPng(png.string());
  EXPECT_EQ(2, std::count(lidos.begin(), lidos.end(), br));  // the receipt's and the section's
}

// One title, one answer: the nosso número fits the field of the bank's code that carries it, or
// the title is refused with the same words by calc, pdf and imagem (banks 347 and 479 read their
// check digit over fewer digits than their code carries: a number past the digit's reach but
// within the code's is coded by every command).
TEST_F(CmdBoletoTest, ATitleGetsOneAnswerFromEveryCommand) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  const std::vector<std::string> env = {"TMPDIR=" + tmp.string()};
  struct Caso {
    const char* banco;
    const char* nosso_numero;
    const char* livre;   // the free field of a title coded
    const char* recusa;  // the refusal of one that is not
  };
  const Caso casos[] = {
      {"347", "1234567", "1234445566730000001234567", nullptr},
      {"347", "12345678901234", nullptr,
       "NossoNumero (032-044): '12345678901234' não cabe nos 13 dígitos do campo"},
      {"479", "71234567890123", "0044556677123456789012368", nullptr},
      {"479", "712345678901234", nullptr,
       "NossoNumero (029-042): '712345678901234' não cabe nos 14 dígitos do campo"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.banco) + " " + caso.nosso_numero);
    const std::string titulos = Arquivo(
        std::string("[t]\nCedente.ContaBancaria.Banco.Codigo=") + caso.banco +
        "\nCedente.ContaBancaria.CodigoAgencia=1234\nCedente.CodigoCedente=4455667\n"
        "Carteira=01\nNossoNumero=" + caso.nosso_numero +
        "\nDataVencimento=10/03/2025\nValorDocumento=1234,56\n");
    fs::remove(dir_ / "pagina.png");
    fs::remove(dir_ / "ficha.png");
    const auto calc = RunKemtoBank({"boleto", "calc", titulos});
    const auto pdf = kb::testing::RunKemtoBankIn({"boleto", "pdf", titulos}, dir_.string(), env);
    const auto pagina = RunKemtoBank(
        {"boleto", "imagem", titulos, "--saida", (dir_ / "pagina.png").string()});
    const auto ficha = RunKemtoBank(
        {"boleto", "imagem", titulos, "--saida", (dir_ / "ficha.png").string(), "--ficha"});
    if (caso.livre) {
      EXPECT_EQ(0, calc.status) << calc.out;
      EXPECT_NE(std::string::npos, calc.out.find(std::string("  free field              ") +
                                                 caso.livre + "\n"))
          << calc.out;
      EXPECT_EQ(std::string::npos, calc.out.find("error")) << calc.out;
      EXPECT_EQ(0, pdf.status) << pdf.out;
      EXPECT_EQ(0, pagina.status) << pagina.out;
      EXPECT_EQ(0, ficha.status) << ficha.out;
      continue;
    }
    const std::string recusa = std::string("Título recusado no código de barras - Nosso número: ") +
                               caso.nosso_numero + " / Seu número:  - " + caso.recusa;
    EXPECT_EQ(1, calc.status) << calc.out;
    for (const char* linha : {"nosso número and DV", "free field", "barcode"})
      EXPECT_NE(std::string::npos, calc.out.find(std::string(linha) + " ") ) << calc.out;
    EXPECT_EQ(3, [&] {
      int n = 0;
      for (size_t at = calc.out.find("error: " + recusa); at != std::string::npos;
           at = calc.out.find("error: " + recusa, at + 1))
        ++n;
      return n;
    }()) << calc.out;
    EXPECT_EQ(std::string::npos, calc.out.find("digitable line")) << calc.out;
    for (const auto* r : {&pdf, &pagina, &ficha}) {
      EXPECT_EQ(1, r->status) << r->out;
      EXPECT_NE(std::string::npos, r->out.find("kemto-bank boleto: [t] " + recusa)) << r->out;
    }
    EXPECT_FALSE(fs::exists(dir_ / "pagina.png"));
    EXPECT_FALSE(fs::exists(dir_ / "ficha.png"));
  }
}

// A BR Code too long for the picture's QR code to read refuses the picture, naming its length;
// the PDF of the same title is written.
TEST_F(CmdBoletoTest, APictureRefusesABrCodeItCannotDrawReadable) {
  // Its field 62 at its 99 characters and a field 80 of 91 (a template of unreserved use).
  const std::string br = "00020126330014BR.GOV.BCB.PIX0111123456789015204000053039865802BR5901A"
                         "6001B6299" "0595" + std::string(95, 'X') + "8091" +
                         std::string(91, 'Y') + "6304ABCD";
  ASSERT_EQ(280u, br.size());
  const std::string titulos = Arquivo(std::string("[pix]\n") + kItau +
                                      "EmissaoQrCode.Gerar=1\nQRCodePix.QrCode=" + br + "\n");
  const auto r =
      RunKemtoBank({"boleto", "imagem", titulos, "--saida", (dir_ / "pagina.png").string()});
  EXPECT_EQ(1, r.status) << r.out;
  EXPECT_NE(std::string::npos,
            r.out.find("kemto-bank boleto: [pix] O BR Code do PIX tem 280 caracteres: o seu QR "
                       "code não cabe legível na imagem do boleto"))
      << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "pagina.png"));
  const fs::path tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  const auto pdf =
      kb::testing::RunKemtoBankIn({"boleto", "pdf", titulos}, dir_.string(), {"TMPDIR=" + tmp.string()});
  EXPECT_EQ(0, pdf.status) << pdf.out;
}

// Each Instrucoes line of a title adds one line, however many came before it: a title of 20 000
// lines keeps them all, in their order, and nothing else (the collection report shows them).
TEST_F(CmdBoletoTest, TwentyThousandInstructionLinesAreAllKept) {
  std::string texto = std::string("[itau]\n") + kItau;
  std::string esperadas;
  for (int i = 0; i < 20000; ++i) {
    texto += "Instrucoes=linha " + std::to_string(i) + "\n";
    esperadas += "linha " + std::to_string(i) + "\n";
  }
  const auto r = RunKemtoBank({"cobranca", "remessa", Arquivo(texto), "--arquivo",
                               (dir_ / "t.rem").string(), "--data", "05/03/2025"});
  ASSERT_EQ(0, r.status) << r.out.substr(0, 2000);
  // The lines between the heading and the blank line that ends the title's block.
  const std::string relatorio = kb::testing::ReadBytes((dir_ / "t.txt").string());
  EXPECT_NE(std::string::npos, relatorio.find("<INSTRUÇÕES>     :\n" + esperadas + "\n"))
      << relatorio.substr(0, 4000);
}

}  // namespace
