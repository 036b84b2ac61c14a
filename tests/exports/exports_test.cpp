// The export table: every ordinal from 4 to 36 with its name, kind and routine.
#include "exports/exports.h"

#include <gtest/gtest.h>

#include "boleto/registro.h"

namespace kb::exports {
namespace {

TEST(ExportTable, HasOrdinalsFourToThirtySix) {
  const auto& tabela = TabelaExports();
  ASSERT_EQ(33u, tabela.size());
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

// Loading the library registers the boleto engine's plug-ins: nobody has to call for them.
TEST(LibraryLoad, RegistersTheBankPlugIns) {
  for (const char* codigo : {"001", "104", "237", "341", "756"}) {
    SCOPED_TRACE(codigo);
    EXPECT_NE(nullptr, boleto::ProcurarBanco(codigo));
  }
}

}  // namespace
}  // namespace kb::exports
