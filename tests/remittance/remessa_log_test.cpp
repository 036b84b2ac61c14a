// The check of a written remittance file, rule by rule, on small files; and the padding routines.
#include "remittance/remessa_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "host/payment_form.h"
#include "platform/errors.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using ui::MsgDlgType;

// A CNAB 240 record: bank, batch, record type at 8, blanks to the width.
std::string Cnab(const std::string& bank, char type, size_t width = 240) {
  std::string batch = type == '0' ? "0000" : type == '9' ? "9999" : "0001";
  return EspacosDireita(bank + batch + type, static_cast<int>(width));
}

// A Pag-For (500) or Unibanco (320) record: kind at 1, sequence in the last six positions.
std::string Seq(char kind, int seq, size_t width) {
  return EspacosDireita(std::string(1, kind), static_cast<int>(width) - 6) +
         ZerosEsquerda(std::to_string(seq), 6);
}

std::string Pay() { return EspacosDireita("PAY", 600); }
std::string Trl(const std::string& count15) { return EspacosDireita("TRL" + count15, 100); }

const std::string kHeaderArquivo = "Problemas com o Header do arquivo, tente gerá-lo novamente!";
const std::string kHeaderLote = "Problemas com o Header do Lote, tente gerá-lo novamente!";
const std::string kTraillerFinal =
    "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!";
const std::string kFaltando = "Faltando linhas no arquivo, tente gerá-lo novamente!";
const std::string kQtdeTitulos =
    "A quantidade de títulos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!";
const std::string kQtdeLancamentos =
    "A quantidade de títulos/lançamentos que deveriam ser enviados ao banco,\rnão confere com a "
    "quantidade gerada!";
const std::string kValor =
    "O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!";

std::string Tamanho(int line) {
  return "Arquivo com erro na linha " + std::to_string(line) +
         " (Tamanho inválido).\rTente gerá-lo novamente!";
}
std::string TraillerLinha(int n) {
  return "Problemas com o registro Trailler(linha " + std::to_string(n) +
         ")! Tente gerá-lo novamente!";
}

class ValidaArquivoRemessaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_valida_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ErroValidacao = 0;
    QtdeRegistrosDetalhe = 0;
    // A run of an earlier test leaves the size of its own file here: these files are read whole.
    BytesArquivoRemessa = UINT64_MAX;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void WriteFile(const std::vector<std::string>& lines) {
    ArquivoRemessa = (dir_ / "PG010100.REM").string();
    std::ofstream out(ArquivoRemessa, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }

  // Totals of a CNAB 240 file with one batch of `details` detail records.
  void Cnab240Totals(int details) {
    QtdeRegistrosDetalhe = details;
    senha_.qtde_registros_controle = 4;
    senha_.qtde_registros_arquivo = details + 4;
  }

  std::vector<std::string> CnabFile(const std::string& bank, int details) {
    std::vector<std::string> lines{Cnab(bank, '0'), Cnab(bank, '1')};
    for (int i = 0; i < details; ++i) lines.push_back(Cnab(bank, '3'));
    lines.push_back(Cnab(bank, '5'));
    lines.push_back(Cnab(bank, '9'));
    return lines;
  }

  host::TF_Enviar_Pagamento_Banco_Senha senha_;
  std::filesystem::path dir_;
};

struct Case {
  const char* what;
  int bank;
  const char* layout;
  std::vector<std::string> lines;
  double detalhe, controle, arquivo;  // the run's counts
  double gerado, esperado;            // the run's amounts
  std::vector<std::string> messages;  // in the order shown
};

TEST_F(ValidaArquivoRemessaTest, EachRuleShowsItsMessage) {
  std::vector<std::string> good341{Cnab("341", '0'), Cnab("341", '1'), Cnab("341", '3'),
                                   Cnab("341", '3'), Cnab("341", '5'), Cnab("341", '9')};
  auto with = [](std::vector<std::string> lines, size_t i, std::string line) {
    lines[i] = std::move(line);
    return lines;
  };
  std::vector<std::string> pagfor{Seq('0', 1, 500), Seq('1', 2, 500), Seq('1', 3, 500),
                                  Seq('1', 4, 500), Seq('9', 5, 500)};
  std::vector<std::string> unibanco{Seq('0', 1, 320), Seq('1', 2, 320), Seq('9', 3, 320)};
  const Case cases[] = {
      {"a sound CNAB 240 file of Itaú", 341, "CNAB 240", good341, 2, 4, 6, 10, 10, {}},
      {"a short detail line", 341, "CNAB 240",
       with(good341, 2, Cnab("341", '3', 239)), 2, 4, 6, 10, 10, {Tamanho(3)}},
      {"only the first bad length is told", 341, "CNAB 240",
       with(with(good341, 2, Cnab("341", '3', 241)), 3, Cnab("341", '3', 239)), 2, 4, 6, 0, 0,
       {Tamanho(3)}},
      {"a file header of another bank", 341, "CNAB 240", with(good341, 0, Cnab("237", '0')),
       2, 4, 6, 10, 99, {kHeaderArquivo}},
      {"a second line that is no batch header", 341, "CNAB 240",
       with(good341, 1, Cnab("341", '3')), 2, 4, 6, 10, 10, {kHeaderLote}},
      {"Itaú: no trailer at the end", 341, "CNAB 240", with(good341, 5, Cnab("341", '5')),
       2, 4, 6, 10, 10, {TraillerLinha(6)}},
      {"HSBC: no trailer at the end", 399, "CNAB 240",
       {Cnab("399", '0'), Cnab("399", '1'), Cnab("399", '3'), Cnab("399", '3'), Cnab("399", '5'),
        Cnab("399", '5')},
       2, 4, 6, 10, 10, {kTraillerFinal}},
      {"Bradesco CNAB 240 counts", 237, "CNAB 240",
       {Cnab("237", '0'), Cnab("237", '1'), Cnab("237", '3'), Cnab("237", '5'), Cnab("237", '9')},
       2, 4, 5, 0, 0, {kQtdeTitulos}},
      {"Banco do Brasil counts with its own words", 1, "CNAB 240",
       {Cnab("001", '0'), Cnab("001", '1'), Cnab("001", '3'), Cnab("001", '5'), Cnab("001", '9')},
       3, 4, 5, 0, 0, {kQtdeLancamentos}},
      {"Santander has no header or trailer rule", 33, "CNAB 240",
       {Cnab("033", '3'), Cnab("033", '3')}, 7, 0, 0, 1, 1, {}},
      {"Pag-For: header, three details, trailer 5", 237, "CNAB 500", pagfor, 3, 0, 0, 1, 1, {}},
      {"Pag-For: trailer sequence 4", 237, "CNAB 500", with(pagfor, 4, Seq('9', 4, 500)),
       3, 0, 0, 1, 1, {kFaltando}},
      {"Pag-For: no trailer, and a count off", 237, "CNAB 500",
       with(pagfor, 4, Seq('1', 5, 500)), 2, 0, 0, 1, 1, {kTraillerFinal, kQtdeTitulos}},
      {"Pag-For: a header that is no header", 237, "CNAB 500", with(pagfor, 0, Seq('1', 1, 500)),
       3, 0, 0, 1, 1, {kHeaderArquivo}},
      {"Unibanco counts header and controls in the details", 409, "CNAB 320", unibanco,
       3, 1, 2, 5, 5, {}},
      {"Unibanco: a header fault names line 1", 409, "CNAB 320",
       with(unibanco, 0, Seq('0', 2, 320)), 3, 1, 2, 5, 5,
       {"Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!"}},
      {"Unibanco: trailer count off", 409, "CNAB 320", with(unibanco, 2, Seq('9', 2, 320)),
       3, 1, 2, 5, 5, {kFaltando}},
      {"Citibank: three PAY and a TRL of 3", 745, "CNAB 600",
       {Pay(), Pay(), Pay(), Trl("000000000000003")}, 0, 0, 0, 1, 1, {}},
      {"Citibank: TRL of 2", 745, "CNAB 600", {Pay(), Pay(), Pay(), Trl("000000000000002")},
       0, 0, 0, 1, 1, {kFaltando}},
      {"Citibank: PAY lines of 599 and no TRL", 745, "CNAB 600",
       {Pay(), Pay().substr(0, 599), Pay()}, 0, 0, 0, 1, 1, {Tamanho(2), TraillerLinha(3)}},
      {"Bradesco with a layout of no Bradesco rule takes the layout's", 237, "CNAB 400",
       {std::string(400, ' '), std::string(400, ' ')}, 0, 0, 0, 0, 0, {}},
      {"another bank with a layout of its own name", 104, "CNAB 400",
       {std::string(400, ' '), std::string(400, ' ')}, 0, 0, 0, 0, 0, {}},
      {"another bank with an unknown layout fails at line 1", 999, "SISPAG",
       {Cnab("999", '0')}, 0, 0, 0, 0, 0, {Tamanho(1)}},
      {"amounts equal to the cent", 341, "CNAB 240", good341, 2, 4, 6, 10.004, 10.0, {}},
      {"amounts a cent apart", 341, "CNAB 240", good341, 2, 4, 6, 10.01, 10.0, {kValor}},
      {"length, trailer, count and amount in one file", 341, "CNAB 240",
       with(good341, 5, Cnab("341", '5', 200)), 3, 4, 6, 1, 2,
       {Tamanho(6), TraillerLinha(6), kQtdeTitulos, kValor}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kb::testing::TestUi ui;
    for (const auto& m : c.messages) ui.ExpectMessage(MsgDlgType::Information, m);
    WriteFile(c.lines);
    ErroValidacao = 0;
    QtdeRegistrosDetalhe = c.detalhe;
    senha_.qtde_registros_controle = c.controle;
    senha_.qtde_registros_arquivo = c.arquivo;
    senha_.valor_total_gerado = c.gerado;
    senha_.valor_total = c.esperado;
    ValidaArquivoRemessa(senha_, c.bank, c.layout);
    EXPECT_EQ(c.messages.empty() ? 0 : 1, ErroValidacao);
  }
}

TEST_F(ValidaArquivoRemessaTest, FileOfHeadersOnlyFailsTheTrailer) {
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Information, TraillerLinha(2));
  WriteFile({Cnab("341", '0'), Cnab("341", '1')});
  Cnab240Totals(0);
  senha_.qtde_registros_arquivo = 2;
  senha_.qtde_registros_controle = 2;
  ValidaArquivoRemessa(senha_, 341, "CNAB 240");
  EXPECT_EQ(1, ErroValidacao);
}

TEST_F(ValidaArquivoRemessaTest, PositionWithoutNumberIsConversionError) {
  kb::testing::TestUi ui;
  auto lines = CnabFile("341", 1);
  lines[2][7] = ' ';  // record type of the detail
  WriteFile(lines);
  Cnab240Totals(1);
  EXPECT_THROW(ValidaArquivoRemessa(senha_, 341, "CNAB 240"), EConvertError);
}

TEST_F(ValidaArquivoRemessaTest, MissingFileIsInOutError) {
  kb::testing::TestUi ui;
  ArquivoRemessa = (dir_ / "NONE.REM").string();
  EXPECT_THROW(ValidaArquivoRemessa(senha_, 341, "CNAB 240"), EInOutError);
}

TEST(PaddingTest, PadsAndNeverCuts) {
  struct PadCase {
    const char* in;
    int width;
    const char* zeros;
    const char* blanks;
  };
  const PadCase cases[] = {
      {"123", 2, "123", "123"}, {"", 3, "000", "   "},     {"AB", 4, "00AB", "AB  "},
      {"São", 5, "00São", "São  "}, {"7", 0, "7", "7"},    {"7", -1, "7", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.zeros, ZerosEsquerda(c.in, c.width));
    EXPECT_EQ(c.blanks, EspacosDireita(c.in, c.width));
  }
}

}  // namespace
}  // namespace kb::remittance
