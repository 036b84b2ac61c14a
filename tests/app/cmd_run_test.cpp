// kemto-bank run: usage errors, an export not built yet, and a return reader run end to end on a
// database folder, with its CSV and summary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/db/db.h"
#include "support/run_bin.h"

namespace {

struct Saida {
  int rc;
  std::string texto;  // stdout and stderr together
};

// Runs the kemto-bank binary with the arguments (each quoted for the shell of the test only).
Saida Roda(const std::string& argumentos) {
  const auto r = kbtest::RunKemtoBank(argumentos);
  return {r.rc, r.text};
}

class CmdRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_cmd_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    auto c = kb::db::Connection::OpenFolder(dir_.string());
    c->CreateSchema();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }
  std::string Dir() const {
    return "'" + dir_.string() + "'";
  }
  std::filesystem::path dir_;
};

TEST_F(CmdRunTest, UsageErrorsAreClear) {
  struct Caso {
    std::string args;
    const char* mensagem;
  };
  const Caso kCasos[] = {
      {"run", "EXPORT and DIR are required"},
      {"run ex_nao_existe " + Dir(), "unknown export 'ex_nao_existe'"},
      {"run ex_processar_retorno_itau " + Dir(), "needs --arquivo FILE"},
      {"run ex_gera_pagamento_eletronico_itau " + Dir(), "needs --pagamento N"},
      {"run ex_instrucao " + Dir() + " --sem-sentido", "unknown option '--sem-sentido'"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.args);
    const Saida s = Roda(c.args);
    EXPECT_EQ(2, s.rc);
    EXPECT_NE(std::string::npos, s.texto.find(c.mensagem)) << s.texto;
  }
}

TEST_F(CmdRunTest, ExportNotBuiltYetSaysSoAndFails) {
  const Saida s = Roda("run ex_impressao_cheque_pradone " + Dir() + " --modal");
  EXPECT_EQ(3, s.rc);
  EXPECT_NE(std::string::npos, s.texto.find("ex_impressao_cheque_pradone: cheque printing"))
      << s.texto;
}

// The instruction form on the terminal's script: the demo's two instructions confirmed and
// committed by the run; a script line that does not fit the form fails the run.
TEST_F(CmdRunTest, TheInstructionFormFollowsAScript) {
  const std::filesystem::path demo = dir_ / "demo";
  kb::db::Connection::CreateFolder(demo.string(), true);
  const std::string roteiro = kb::db::Connection::DataDir() + "/demo/instrucoes.roteiro";
  Saida s = Roda("run ex_instrucao '" + demo.string() + "' --modal --script '" + roteiro + "'");
  EXPECT_EQ(0, s.rc) << s.texto;
  size_t confirmadas = 0;
  for (size_t at = s.texto.find("Information: Operação confirmada !"); at != std::string::npos;
       at = s.texto.find("Information: Operação confirmada !", at + 1))
    ++confirmadas;
  EXPECT_EQ(2u, confirmadas) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("ex_instrucao: done")) << s.texto;
  {
    auto c = kb::db::Connection::OpenFolder(demo.string());
    kb::db::Database d;
    d.AttachHandle(c.get());
    kb::db::Query q(&d);
    q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.INSTRUCAO_TITULO");
    q.Open();
    EXPECT_EQ(2, q.Fields(0).AsInteger());
  }
  const std::filesystem::path ruim = dir_ / "ruim.roteiro";
  std::ofstream(ruim) << "set Edit_Instrucao 6\nclick b_nada\nclick B_Sair\n";
  s = Roda("run ex_instrucao '" + demo.string() + "' --modal --script '" + ruim.string() + "'");
  EXPECT_EQ(1, s.rc) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("script line 2: no control b_nada")) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("1 line(s) of the script did not fit")) << s.texto;
}

TEST_F(CmdRunTest, ReturnReaderWritesTheResultRowsAndASummary) {
  const std::string csv = (dir_ / "retorno.csv").string();
  const Saida s = Roda("run ex_processar_retorno_itau " + Dir() +
                       " --arquivo '" KB_GOLDEN_DIR "/returns/itau.ret' --csv '" + csv + "'");
  EXPECT_EQ(0, s.rc) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("b_processa: enabled")) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("Label8: ")) << s.texto;
  std::ifstream in(csv);
  std::string cabecalho;
  std::getline(in, cabecalho);
  EXPECT_EQ(0u, cabecalho.find("ID,SITUACAO,")) << cabecalho;
}

TEST_F(CmdRunTest, MissingReturnFileFails) {
  const Saida s = Roda("run ex_processar_retorno_itau " + Dir() + " --arquivo /nao/existe.ret");
  EXPECT_EQ(1, s.rc);
  EXPECT_NE(std::string::npos, s.texto.find("ex_processar_retorno_itau failed")) << s.texto;
}

}  // namespace
