// kemto-bank --help names every command and option, and --help of any command prints its
// usage on standard output and exits 0.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/kemto_bank_bin.h"

namespace {

using kb::testing::RunKemtoBank;

// The options ("--word") a usage text names.
std::set<std::string> Options(const std::string& text) {
  std::set<std::string> found;
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator();
       ++it)
    found.insert(it->str());
  return found;
}

TEST(CmdHelp, EveryCommandsHelpIsItsUsageAndTheMainHelpNamesAllOfIt) {
  if (!kb::testing::HaveKemtoBankBin()) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
  const auto main_help = RunKemtoBank({"--help"});
  ASSERT_EQ(0, main_help.status);
  struct Command {
    std::vector<std::string> help;  // the command's words with --help
    std::vector<std::string> shows;  // what its usage and the main help both show
  };
  const Command kCommands[] = {
      {{"demo", "--help"}, {"demo [DIR]"}},
      {{"db", "--help"}, {"db init DIR", "db reset DIR"}},
      {{"sql", "-h"}, {"sql DIR"}},
      {{"run", "--help"}, {"run EXPORT DIR"}},
      {{"run", "ex_instrucao", "erp", "--help"}, {"run EXPORT DIR"}},
      {{"pix", "--help"},
       {"pix csr", "pix certificado solicitar|renovar", "pix METHOD FILE", "GerarCobrancaPix",
        "GerarCobrancaImediataPix", "GerarLocationPix", "ConsultarLocation",
        "ConsultarCobrancaImediataTXId"}},
      {{"pix", "csr", "--help"}, {"pix csr"}},
      {{"boleto", "--help"},
       {"boleto calc FILE", "boleto bancos", "boleto pdf FILE", "boleto visualizar FILE",
        "boleto imprimir FILE", "boleto imagem FILE"}},
      {{"boleto", "calc", "-h"}, {"boleto calc FILE"}},
      {{"cobranca", "--help"}, {"cobranca remessa FILE", "cobranca retorno RET"}},
  };
  for (const Command& c : kCommands) {
    std::string what;
    for (const auto& w : c.help) what += w + " ";
    SCOPED_TRACE(what);
    const auto r = RunKemtoBank(c.help);
    EXPECT_EQ(0, r.status) << r.out;
    for (const std::string& w : c.shows) {
      EXPECT_NE(std::string::npos, r.out.find(w)) << r.out;
      EXPECT_NE(std::string::npos, main_help.out.find(w)) << w;
    }
    // Every option of the command's usage is in the main help.
    for (const std::string& option : Options(r.out)) {
      if (option == "--help") continue;
      EXPECT_NE(std::string::npos, main_help.out.find(option)) << option;
    }
  }
  // The exports are listed by run's own usage.
  EXPECT_NE(std::string::npos, RunKemtoBank({"run", "--help"}).out.find("ex_processar_retorno_itau"));
  EXPECT_NE(std::string::npos, main_help.out.find("kemto-bank COMMAND --help"));
}

}  // namespace
