// The export table: every ordinal from 4 to 37 with its name, kind and routine; the shared
// library's export list and the installed header that declare them.
#include "exports/exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "boleto/registro.h"

namespace kb::exports {
namespace {

TEST(ExportTable, HasOrdinalsFourToThirtySeven) {
  const auto& tabela = TabelaExports();
  ASSERT_EQ(34u, tabela.size());
  for (size_t i = 0; i < tabela.size(); ++i) EXPECT_EQ(static_cast<int>(i) + 4, tabela[i].ordinal);
  struct Caso {
    const char* nome;
    int ordinal;
    TipoExport tipo;
    const char* rotina;
  };
  const Caso kCasos[] = {
      {"ex_instrucao", 4, TipoExport::Formulario, "TF_Instrucao_Titulo"},
      {"ex_processar_retorno_real", 7, TipoExport::Retorno, "ProcessarRetornoREAL"},
      {"ex_impressao_duplicata_marquesina", 19, TipoExport::Duplicata,
       "Impressao_Duplicata_Marquesina"},
      {"ex_impressao_boleto_morelho", 21, TipoExport::Boleto, "Impressao_Boleto_Morelho"},
      {"ex_gera_pagamento_eletronico_citibank", 29, TipoExport::Gerador,
       "GeraPagamentoEletronicoCitiBank"},
      {"ex_gera_pagamento_eletronico_bradesco", 34, TipoExport::Gerador,
       "GeraPagamentoEletronicoBradesco"},
      {"LibExit", 36, TipoExport::LibExit, "LibExit"},
      {"LibLastResult", 37, TipoExport::Resultado, "LibLastResult"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nome);
    const ExportInfo* e = BuscaExport(c.nome);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(c.ordinal, e->ordinal);
    EXPECT_EQ(c.tipo, e->tipo);
    EXPECT_STREQ(c.rotina, e->rotina);
  }
  EXPECT_EQ(nullptr, BuscaExport("ex_nao_existe"));
}

std::string ReadSource(const char* path) {
  std::ifstream in(std::string(KB_SOURCE_DIR "/") + path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  return std::regex_replace(text.str(), std::regex(R"(/\*[^*]*\*+([^/*][^*]*\*+)*/)"), "");
}

// The shared library's version script names the export table's entry points, in its order,
// then the host objects' functions the installed header declares, in its order, and nothing
// more (what it leaves out stays out of the library's dynamic symbol table, what it adds would
// be exported beside them; tests/shared_library checks the built library). The header declares
// every entry point of the table.
TEST(ExportTable, IsTheSharedLibrarysExportListAndTheHeaders) {
  const std::string script = ReadSource("src/exports/libkemtobank.map");
  const size_t global = script.find("global:");
  const size_t local = script.find("local:");
  ASSERT_NE(std::string::npos, global);
  ASSERT_NE(std::string::npos, local);
  std::vector<std::string> listed;
  const std::string names = script.substr(global + 7, local - global - 7);
  const std::regex name(R"(([A-Za-z_][A-Za-z0-9_]*)\s*;)");
  for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it)
    listed.push_back((*it)[1]);
  const std::string header = ReadSource("include/kemtobank.h");
  std::vector<std::string> declared;
  const std::regex declaration(R"(\nKEMTOBANK_API\s+[A-Za-z_][A-Za-z0-9_]*\s*\*?\s*(\w+)\s*[;(])");
  for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
    declared.push_back((*it)[1]);
  std::vector<std::string> table;
  for (const auto& e : TabelaExports()) table.push_back(e.nome);
  std::vector<std::string> want = table;
  for (const std::string& d : declared)
    if (d.rfind("kbh_", 0) == 0) want.push_back(d);
  EXPECT_EQ(want, listed);
  for (const std::string& name : table)
    EXPECT_NE(declared.end(), std::find(declared.begin(), declared.end(), name)) << name;
  EXPECT_EQ(listed.size(), declared.size()) << "the header declares what the list exports";
  EXPECT_NE(std::string::npos, script.find("*;", local)) << "everything else must stay local";
}

// Loading the library registers the boleto engine's plug-ins: nobody has to call for them.
TEST(LibraryLoad, RegistersTheBankPlugIns) {
  for (const char* codigo : {"001", "104", "237", "341", "756"}) {
    SCOPED_TRACE(codigo);
    EXPECT_NE(nullptr, boleto::ProcurarBanco(codigo));
  }
}

}  // namespace
}  // namespace kb::exports
