// kemto-bank cobranca: a title file written as bank 104's CNAB 240 remittance (the golden file's
// bytes), a return read with its CSV, and the usage and refusal exits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/kemto_bank_bin.h"

namespace {

using kb::testing::RunKemtoBank;
namespace fs = std::filesystem;

class CmdCobrancaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kb::testing::HaveKemtoBankBin()) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
    dir_ = fs::temp_directory_path() /
           ("kb_cmd_cobranca_" + std::to_string(::getpid()) + "_" +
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
  std::string Em(const std::string& nome) const { return (dir_ / nome).string(); }
  fs::path dir_;
};

// The title of tests/golden/cobranca/cnab240_104.rem.
constexpr const char* kCaixa =
    "[caixa]\n"
    "Cedente.TipoInscricao=tiPessoaJuridica\n"
    "Cedente.NumeroCPFCGC=11222333000181\n"
    "Cedente.Nome=Kemto Indústria e Comércio Ltda\n"
    "Cedente.CodigoCedente=123456\n"
    "Cedente.ContaBancaria.Banco.Codigo=104\n"
    "Cedente.ContaBancaria.CodigoAgencia=1234\n"
    "Cedente.ContaBancaria.DigitoAgencia=5\n"
    "Cedente.ContaBancaria.NumeroConta=12345678\n"
    "Cedente.ContaBancaria.DigitoConta=9\n"
    "Sacado.TipoInscricao=tiOutro\n"
    "Sacado.NumeroCPFCGC=12345678909\n"
    "Sacado.Nome=José Conceição\n"
    "Sacado.Endereco.Rua=Rua das Flores\n"
    "Sacado.Endereco.Numero=100\n"
    "Sacado.Endereco.Complemento=Apto 12\n"
    "Sacado.Endereco.Bairro=Jardim Paulistano Norte\n"
    "Sacado.Endereco.CEP=01310100\n"
    "Sacado.Endereco.Cidade=São Paulo\n"
    "Sacado.Endereco.Estado=SP\n"
    "NossoNumero=14000000012345678\n"
    "SeuNumero=NF1234\n"
    "EmissaoBoleto=ebClienteEmite\n"
    "DataVencimento=10/04/2025\n"
    "ValorDocumento=3.210,45\n"
    "EspecieDocumento=edDuplicataMercantil\n"
    "DataDocumento=01/03/2025\n"
    "ValorMoraJuros=1,50\n"
    "DataMoraJuros=10/04/2025\n"
    "ValorDesconto=10,00\n"
    "ValorAbatimento=0,50\n"
    "DataProtesto=15/04/2025\n"
    "DataBaixa=10/05/2025\n";

// The report goes to its file beside the remittance; the terminal gets the summary.
TEST_F(CmdCobrancaTest, WritesTheRemittanceOfATitleFileAndItsReportBesideIt) {
  const std::string titulos = Arquivo(kCaixa);
  for (const bool teste : {false, true}) {
    SCOPED_TRACE(teste);
    std::vector<std::string> args = {"cobranca", "remessa",  titulos,  "--arquivo",
                                     Em("CB.REM"), "--layout", "cnab240", "--numero",
                                     "42",       "--data",   "05/03/2025 10:20:30"};
    if (teste) args.push_back("--teste");
    const auto r = RunKemtoBank(args);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(kb::testing::MatchesGolden(
        teste ? "cobranca/cnab240_104_teste.rem" : "cobranca/cnab240_104.rem",
        kb::testing::ReadBytes(Em("CB.REM"))));
    EXPECT_EQ("remittance of 1 titles, total 3.210,45, written to " + Em("CB.REM") +
                  "\nreport: " + Em("CB.txt") + "\n",
              r.out);
    const std::string relatorio = kb::testing::ReadBytes(Em("CB.txt"));
    EXPECT_NE(std::string::npos, relatorio.find("Data do arquivo  : 05/03/2025 10:20:30\n"));
    EXPECT_NE(std::string::npos,
              relatorio.find(teste ? "Tipo de movimento: Remessa - Teste"
                                   : "Tipo de movimento: Remessa\n"));
    EXPECT_NE(std::string::npos, relatorio.find("Valor documento  : 3.210,45\n"));
  }
}

TEST_F(CmdCobrancaTest, DocumentNumbersAreWrittenAsTheirDigits) {
  // A CNPJ and a CPF as people write them give the golden file's digits.
  std::string titulos = kCaixa;
  titulos.replace(titulos.find("11222333000181"), 14, "11.222.333/0001-81");
  titulos.replace(titulos.find("12345678909"), 11, "123.456.789-09");
  const auto r = RunKemtoBank({"cobranca", "remessa", Arquivo(titulos), "--arquivo", Em("CB.REM"),
                               "--layout", "cnab240", "--numero", "42", "--data",
                               "05/03/2025 10:20:30"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(kb::testing::MatchesGolden("cobranca/cnab240_104.rem",
                                         kb::testing::ReadBytes(Em("CB.REM"))));
}

TEST_F(CmdCobrancaTest, ATitleCarriesNothingOfTheTitleBeforeIt) {
  // The titles of a file are read one at a time: the second, which sets few properties (its
  // instructions on two lines), is written and reported as it is when it stands alone.
  const std::string primeiro = std::string(kCaixa) +
                               "ValorDesconto=10,00\nDataDesconto=05/04/2025\n"
                               "Instrucoes=Não receber após o vencimento\nValorIOF=1,25\n"
                               "Sacado.ContaBancaria.Banco.Codigo=341\n";
  const std::string segundo =
      "[segundo]\n"
      "Cedente.ContaBancaria.Banco.Codigo=104\n"
      "Cedente.ContaBancaria.CodigoAgencia=1234\n"
      "Cedente.ContaBancaria.NumeroConta=12345678\n"
      "NossoNumero=555\n"
      "Instrucoes=Cobrar juros de mora\n"
      "DataVencimento=20/05/2025\n"
      "Instrucoes=Protestar em 10 dias\n"
      "ValorDocumento=50,00\n";
  auto rodar = [&](const std::string& titulos, const char* nome) {
    const std::string arquivo = (dir_ / (std::string(nome) + ".ini")).string();
    std::ofstream(arquivo, std::ios::binary) << titulos;
    const auto r = RunKemtoBank({"cobranca", "remessa", arquivo, "--arquivo", Em(nome),
                                 "--data", "05/03/2025"});
    EXPECT_EQ(0, r.status) << r.out;
    const std::string relatorio = (dir_ / fs::path(nome).stem()).string() + ".txt";
    return std::make_pair(kb::testing::ReadBytes(Em(nome)), kb::testing::ReadBytes(relatorio));
  };
  const auto [dois, relatorio_dois] = rodar(primeiro + segundo, "DOIS.REM");
  const auto [so, relatorio_so] = rodar(segundo, "SO.REM");
  // Its detail (the third record of the pair, the second alone), but for the sequence number.
  const std::string detalhe_dois = dois.substr(2 * 402, 394);
  const std::string detalhe_so = so.substr(402, 394);
  EXPECT_EQ(detalhe_so, detalhe_dois);
  // Its report block: from its Tipo ocorrência to the end.
  const auto bloco = [](const std::string& relatorio) {
    const size_t at = relatorio.find("Nosso número     : 555");
    if (at == std::string::npos) return std::string();
    return relatorio.substr(at);
  };
  EXPECT_NE("", bloco(relatorio_so));
  EXPECT_EQ(bloco(relatorio_so), bloco(relatorio_dois));
}

TEST_F(CmdCobrancaTest, RefusalsLeaveNoFile) {
  // Each a title (or a file) the command refuses: exit 1, the message, nothing under OUT.
  struct Caso {
    const char* nome;
    std::string titulos;
    std::vector<std::string> opcoes;
    std::string mensagem;
  };
  const Caso kCasos[] = {
      {"a write-off in bank 104's CNAB 400",
       std::string(kCaixa) + "TipoOcorrencia=toRemessaBaixar\n",
       {},
       "Ocorrência inválida em remessa - Nosso número: 14000000012345678 / Seu número: NF1234"},
      {"a bank whose plug-in answers False",
       "[b]\nCedente.ContaBancaria.Banco.Codigo=237\n",
       {},
       "no file written"},
      {"no due date",
       std::string(kCaixa) + "DataVencimento=\n",
       {"--layout", "cnab240"},
       "Título recusado na remessa - Nosso número: 14000000012345678 / Seu número: NF1234 - "
       "DataVencimento (078-085): título sem data de vencimento"},
      {"an amount of 15 digits",
       std::string(kCaixa) + "ValorDocumento=100.000.000.000,00\n",
       {},
       "Título recusado na remessa - Nosso número: 14000000012345678 / Seu número: NF1234 - "
       "ValorDocumento (127-139): 100.000.000.000,00 passa do maior valor do campo, "
       "99.999.999,99"},
      // A number the barcode cannot carry, met by the digit of the CNAB 400 detail: the title
      // named by its place in the title file.
      {"a beneficiary code past the barcode's field",
       std::string(kCaixa) + "Cedente.CodigoCedente=12345678\n",
       {},
       "Título recusado no código de barras - Nosso número: 14000000012345678 / Seu número: "
       "NF1234 - Cedente.CodigoCedente (020-025): '12345678' não cabe nos 6 dígitos do campo - "
       "título 1 de " + Em("titulos.ini") + ": [caixa], linha 1"},
      {"a protest 100 days on",
       std::string(kCaixa) + "DataProtesto=19/07/2025\n",
       {"--layout", "cnab240"},
       "DataProtesto (222-223): 100 dias depois do vencimento"},
      // The report is made before the file takes its name: a title it cannot report (its
      // payer's bank has no plug-in) leaves no file either.
      {"a payer's bank without a plug-in",
       std::string(kCaixa) + "Sacado.ContaBancaria.Banco.Codigo=999\n",
       {},
       "O banco 999 não está disponível"},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    std::vector<std::string> args = {"cobranca", "remessa", Arquivo(caso.titulos), "--arquivo",
                                     Em("CB.REM")};
    args.insert(args.end(), caso.opcoes.begin(), caso.opcoes.end());
    const auto r = RunKemtoBank(args);
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find(caso.mensagem)) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("written to")) << r.out;
    EXPECT_FALSE(fs::exists(Em("CB.REM")));
    for (const auto& e : fs::directory_iterator(dir_))  // nor a temporary file
      EXPECT_EQ("titulos.ini", e.path().filename().string());
  }
}

// The demo's Caixa title is printed and registered under one number: the boleto's nosso número
// of 17 digits (its modality 14, then 15 digits) is the one both collection layouts carry, in
// segment P's 041-057 (CNAB 240) and in the detail's 056-072 with its digit at 073 (CNAB 400),
// and the one the demo's returns of both layouts give back (segment T's 041-057, 056-072).
TEST_F(CmdCobrancaTest, TheDemosCaixaTitleIsPrintedAndRegisteredUnderOneNumber) {
  const std::string demo = KB_SOURCE_DIR "/data/demo/cobranca/remessa_104.ini";
  const auto calc = RunKemtoBank({"boleto", "calc", demo});
  ASSERT_EQ(0, calc.status) << calc.out;
  const std::string nn = "14000000000000151";
  const size_t at = calc.out.find("[nf_5678]\n");
  ASSERT_NE(std::string::npos, at) << calc.out;
  const std::string dv_de = "  nosso número and DV     " + nn + " DV ";
  const size_t dv_at = calc.out.find(dv_de, at);
  ASSERT_NE(std::string::npos, dv_at) << calc.out;
  const std::string dv = calc.out.substr(dv_at + dv_de.size(), 1);
  EXPECT_NE(std::string::npos, calc.out.find("    nosso número           \"" + nn + "-" + dv + "\"", at))
      << calc.out;
  // The barcode carries the 17 digits in the bank's order: 3-5, 1, 6-8, 2, 9-17 of the number.
  const size_t livre_at = calc.out.find("  free field              ", at);
  ASSERT_NE(std::string::npos, livre_at) << calc.out;
  const std::string livre = calc.out.substr(livre_at + 26, 25);
  EXPECT_EQ(nn.substr(2, 3) + nn[0] + nn.substr(5, 3) + nn[1] + nn.substr(8), livre.substr(7, 17));

  for (const char* layout : {"cnab240", "cnab400"}) {
    SCOPED_TRACE(layout);
    const std::string rem = Em(std::string(layout) + ".rem");
    const auto r = RunKemtoBank({"cobranca", "remessa", demo, "--arquivo", rem, "--layout", layout,
                                 "--data", "05/03/2025"});
    ASSERT_EQ(0, r.status) << r.out;
    const std::string bytes = kb::testing::ReadBytes(rem);
    std::vector<std::string> linhas;
    for (size_t i = 0; i < bytes.size();) {
      const size_t fim = bytes.find("\r\n", i);
      linhas.push_back(bytes.substr(i, fim - i));
      i = fim == std::string::npos ? bytes.size() : fim + 2;
    }
    if (std::string(layout) == "cnab240") {
      ASSERT_LE(3u, linhas.size());
      EXPECT_EQ("P", linhas[2].substr(13, 1));
      EXPECT_EQ("   ", linhas[2].substr(37, 3));
      EXPECT_EQ(nn, linhas[2].substr(40, 17));
    } else {
      ASSERT_LE(2u, linhas.size());
      EXPECT_EQ(nn, linhas[1].substr(55, 17));
      EXPECT_EQ(dv, linhas[1].substr(72, 1));
      EXPECT_EQ("NF 5678", linhas[1].substr(37, 7));
    }
    const std::string csv = Em(std::string(layout) + ".csv");
    const auto ret = RunKemtoBank({"cobranca", "retorno",
                                   KB_SOURCE_DIR "/data/demo/cobranca/retorno_104_" +
                                       std::string(layout) + ".ret",
                                   "--csv", csv});
    ASSERT_EQ(0, ret.status) << ret.out;
    EXPECT_NE(std::string::npos, kb::testing::ReadBytes(csv).find("\n104," + nn + ",NF 5678,"))
        << kb::testing::ReadBytes(csv);
  }
}

TEST_F(CmdCobrancaTest, AReturnCutBeforeItsTrailerIsReadAndSaidSo) {
  // The golden return without its last line: every detail read, the CSV written, a warning
  // and the exit code of a partial read.
  std::string ret = kb::testing::ReadBytes(std::string(KB_GOLDEN_DIR) +
                                           "/cobranca/retorno_104_cnab400.ret");
  ret.erase(ret.rfind("\r\n", ret.size() - 3) + 2);
  std::ofstream(Em("cortado.ret"), std::ios::binary) << ret;
  const auto r = RunKemtoBank({"cobranca", "retorno", Em("cortado.ret"), "--csv", Em("t.csv")});
  EXPECT_EQ(4, r.status) << r.out;
  EXPECT_NE(std::string::npos,
            r.out.find("cortado.ret: Atenção! O arquivo de retorno não termina com o registro "
                       "trailer (a última linha, 3, não é um trailer)"))
      << r.out;
  const std::string csv = kb::testing::ReadBytes(Em("t.csv"));
  EXPECT_EQ(3, std::count(csv.begin(), csv.end(), '\n'));
}

TEST_F(CmdCobrancaTest, ReadsAReturnWithItsCsvAndItsReportBesideIt) {
  const std::string ret = std::string(KB_GOLDEN_DIR) + "/cobranca/retorno_104_cnab400.ret";
  // Without a CSV the report is the output, once the whole return is read.
  const auto so = RunKemtoBank({"cobranca", "retorno", ret});
  EXPECT_EQ(0, so.status) << so.out;
  EXPECT_NE(std::string::npos, so.out.find("Tipo ocorrência  : O título foi liquidado\n"));
  EXPECT_NE(std::string::npos, so.out.find("\nreturn of 2 titles read from " + ret + "\n"));
  // With one, the report goes to its file beside it; the terminal gets the summary.
  const auto r = RunKemtoBank({"cobranca", "retorno", ret, "--csv", Em("t.csv")});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ("return of 2 titles read from " + ret + ", CSV written to " + Em("t.csv") +
                "\nreport: " + Em("t.txt") + "\n",
            r.out);
  const std::string relatorio = kb::testing::ReadBytes(Em("t.txt"));
  EXPECT_NE(std::string::npos, relatorio.find("Tipo ocorrência  : O título foi liquidado\n"));
  EXPECT_NE(std::string::npos, relatorio.find("Valor do crédito : 3.209,25\n"));
  // The demo's Caixa title comes back under the number its boleto and remittance carry.
  EXPECT_NE(std::string::npos, relatorio.find("Nosso número     : 14000000000000151\n"));
  EXPECT_EQ(so.out.substr(0, so.out.rfind("return of")), relatorio);
  const std::string csv = kb::testing::ReadBytes(Em("t.csv"));
  EXPECT_NE(std::string::npos,
            csv.find("104,14000000000000151,NF 5678,01,toRetornoLiquidado,021,021,,17/03/2025,"
                     "\"3210,45\",\"1,20\",\"0,00\",\"0,00\",\"0,00\",\"0,00\",\"0,00\",\"0,00\",,"
                     "JOSE CONCEICAO\n"))
      << csv;
  EXPECT_EQ(3, std::count(csv.begin(), csv.end(), '\n'));
}

// A damaged line is named by the file, the line and the field; nothing is written, nor any
// part of the report shown, with or without a CSV.
TEST_F(CmdCobrancaTest, ADamagedReturnLineIsNamedAndLeavesNothing) {
  std::string bytes =
      kb::testing::ReadBytes(std::string(KB_GOLDEN_DIR) + "/cobranca/retorno_104_cnab400.ret");
  const size_t terceira = bytes.find('\n', bytes.find('\n') + 1) + 1;
  bytes.replace(terceira + 152, 13, "00000001X0050");  // ValorDocumento of the second title
  std::ofstream(Em("dano.ret"), std::ios::binary) << bytes;
  for (const bool com_csv : {true, false}) {
    SCOPED_TRACE(com_csv);
    std::vector<std::string> args = {"cobranca", "retorno", Em("dano.ret")};
    if (com_csv) args.insert(args.end(), {"--csv", Em("t.csv")});
    const auto r = kb::testing::RunKemtoBankApart(args, dir_.string(), {}, 60);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("kemto-bank: O arquivo " + Em("dano.ret") +
                  " está danificado: a linha 3, ValorDocumento (153-165): '00000001X0050' is not a "
                  "valid floating point value\n",
              r.err);
    for (const auto& e : fs::directory_iterator(dir_))  // nor a temporary file
      EXPECT_EQ("dano.ret", e.path().filename().string());
  }
}

// A NUL byte is damage, not text: no title of such a return is read, nor any CSV written.
TEST_F(CmdCobrancaTest, AReturnWithNulBytesIsRefusedByLine) {
  std::ifstream in(std::string(KB_GOLDEN_DIR) + "/cobranca/retorno_104_cnab400.ret",
                   std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  bytes[bytes.find('\n') + 1 + 100] = '\0';  // in the second line
  std::ofstream(Em("nul.ret"), std::ios::binary) << bytes;
  const auto r = RunKemtoBank({"cobranca", "retorno", Em("nul.ret"), "--csv", Em("t.csv")});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("O arquivo " + Em("nul.ret") +
                       " está danificado: a linha 2 contém bytes nulos (0x00)"))
      << r.out;
  EXPECT_FALSE(fs::exists(Em("t.csv")));
}

TEST_F(CmdCobrancaTest, UsageAndShortFiles) {
  EXPECT_EQ(2, RunKemtoBank({"cobranca"}).status);
  EXPECT_EQ(2, RunKemtoBank({"cobranca", "remessa", Arquivo(kCaixa)}).status);  // no --arquivo
  EXPECT_EQ(2, RunKemtoBank({"cobranca", "remessa", Arquivo(kCaixa), "--arquivo", Em("x"),
                             "--layout", "cnab500"})
                   .status);
  // The file's date: a real day, its year whole, within the two-digit years of CNAB 400.
  for (const char* data : {"31/02/2025", "1/1/1", "01/01/25", "31/12/1999", "01/01/2100",
                           "05/03/2025 25:00"}) {
    SCOPED_TRACE(data);
    const auto r = RunKemtoBank(
        {"cobranca", "remessa", Arquivo(kCaixa), "--arquivo", Em("x"), "--data", data});
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.out.find("--data takes a date dd/mm/yyyy (2000 to 2099)"));
    EXPECT_FALSE(fs::exists(Em("x")));
  }
  EXPECT_EQ(2, RunKemtoBank({"cobranca", "retorno", Em("r"), "--txt"}).status);
  std::ofstream(Em("curto.ret")) << "linha 1\r\nlinha 2\r\n";
  const auto r = RunKemtoBank({"cobranca", "retorno", Em("curto.ret")});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.out.find("fewer than three lines"));
  const auto sem = RunKemtoBank({"cobranca", "retorno", Em("nenhum.ret")});
  EXPECT_EQ(1, sem.status);
  EXPECT_NE(std::string::npos,
            sem.out.find("O arquivo " + Em("nenhum.ret") + " não foi localizado"));
}

}  // namespace
