// The search dialogs' statement editing: predicates, the condition and sort lines, OrdenaGrid's
// rewrite of a free statement.
#include <gtest/gtest.h>

#include "frame/pesquisa_sql.h"
#include "platform/errors.h"

namespace kb::frame {
namespace {

std::vector<std::string> Lines(const StringList& l) { return l.lines(); }

TEST(Predicado, OperatorsGiveComparisonAndBoundValue) {
  struct Case { const char* op; const char* value; const char* cmp; const char* bound; };
  const Case kCases[] = {
      {"Contendo", "  silva ", "LIKE", "%silva%"},
      {"Iniciado", "silva", "LIKE", "silva%"},
      {"Finalizado", "silva", "LIKE", "%silva"},
      {"=", " 10 ", "=", "10"},
      {"<", "10", "<", "10"},
      {"<=", "10", "<=", "10"},
      {">", "10", ">", "10"},
      {">=", "10", ">=", "10"},
      {"<>", "10", "<>", "10"},
      {"Contendo", "d'água", "LIKE", "%d'água%"},  // an apostrophe is only a bound character
      {"Contendo", "", "LIKE", "%%"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.value);
    const TPredicado p = Predicado(c.op, c.value);
    EXPECT_EQ(c.cmp, p.comparacao);
    EXPECT_EQ(c.bound, p.valor);
  }
}

TEST(Predicado, UnknownOperatorNeverReachesTheStatement) {
  EXPECT_THROW(Predicado("= 1 OR 1", "x"), kb::Exception);
  EXPECT_THROW(Predicado("contendo", "x"), kb::Exception);
}

TEST(LinhaCondicao, CaseButtonsShapeColumnAndValue) {
  struct Case { TCaixaPesquisa caixa; const char* line; const char* bound; };
  const Case kCases[] = {
      {TCaixaPesquisa::Maiusculas, "WHERE UPPER(\"NOME\") LIKE :KB_PESQUISA", "SÃO%"},
      {TCaixaPesquisa::Minusculas, "WHERE LOWER(\"NOME\") LIKE :KB_PESQUISA", "são%"},
      {TCaixaPesquisa::Identico, "WHERE \"NOME\" LIKE :KB_PESQUISA", "SãO%"},
  };
  for (const auto& c : kCases) {
    std::string bound;
    EXPECT_EQ(c.line, LinhaCondicao("NOME", c.caixa, "Iniciado", " SãO ", bound));
    EXPECT_EQ(c.bound, bound);
  }
  std::string bound;
  EXPECT_EQ("WHERE \"A\"\"B\" = :KB_PESQUISA",
            LinhaCondicao("A\"B", TCaixaPesquisa::Identico, "=", "1", bound));
}

TEST(Moldura, WrapsTheCallersStatement) {
  EXPECT_EQ((std::vector<std::string>{"SELECT * FROM (", "select 1 x from dual", ")",
                                      "/* Clausula WHERE */", "/* Clausula ORDER BY */"}),
            Lines(MontaMolduraPesquisa("select 1 x from dual")));
  EXPECT_EQ("ORDER BY \"NOME\"", MontaMolduraPesquisa("s", "  NOME ")[5]);
  EXPECT_EQ((std::vector<std::string>{"SELECT T.*  FROM (", "s", ") T ", "/* Clausula WHERE */",
                                      "/* Clausula ORDER BY */"}),
            Lines(MontaMolduraSelecao("s")));
}

TEST(InsereCondicao, SearchesAndSortsKeepEachOther) {
  StringList sql = MontaMolduraPesquisa("s", "CODIGO");
  InsereCondicao(sql, "WHERE a");
  EXPECT_EQ((std::vector<std::string>{"SELECT * FROM (", "s", ")", "/* Clausula WHERE */",
                                      "WHERE a", "/* Clausula ORDER BY */",
                                      "ORDER BY \"CODIGO\""}),
            Lines(sql));
  InsereOrdenacao(sql, "NOME");  // search, then sort: the condition stays
  InsereCondicao(sql, "WHERE b");  // sort, then search again: the sort stays, the old one goes
  EXPECT_EQ((std::vector<std::string>{"SELECT * FROM (", "s", ")", "/* Clausula WHERE */",
                                      "WHERE b", "/* Clausula ORDER BY */",
                                      "ORDER BY \"NOME\""}),
            Lines(sql));
  InsereOrdenacao(sql, "a\"b");
  EXPECT_EQ("ORDER BY \"a\"\"b\"", sql[sql.Count() - 1]);
  EXPECT_EQ(7u, sql.Count());
}

TEST(OrdenaSQL, RewritesConditionAndSort) {
  struct Case { const char* s; const char* col; const char* want; };
  const Case kCases[] = {
      // no condition, no sort
      {"select * from t\r\n", "NOME", "select * from t\r\n order by \"NOME\" ASC /* ORDER ASC */"},
      // a click on the same title toggles the direction
      {"select * from t\r\n order by \"NOME\" ASC /* ORDER ASC */\r\n", "NOME",
       "select * from t\r\n  order by \"NOME\" DESC /* ORDER DESC */"},
      {"select * from t\r\n order by \"NOME\" DESC /* ORDER DESC */\r\n", "NOME",
       "select * from t\r\n  order by \"NOME\" ASC /* ORDER ASC */"},
      // another title sorts ascending on it
      {"select * from t\r\n order by \"NOME\" ASC /* ORDER ASC */\r\n", "CODIGO",
       "select * from t\r\n  order by \"CODIGO\" ASC /* ORDER ASC */"},
      // the condition is kept, trimmed, whatever the keywords' case
      {"SELECT * FROM T\r\nWHERE A = :WordSearch\r\n", "A",
       "SELECT * FROM T\r\n where A = :WordSearch order by \"A\" ASC /* ORDER ASC */"},
      {"select * from t where a = 1 ORDER BY b\r\n", "A",
       "select * from t  where a = 1 order by \"A\" ASC /* ORDER ASC */"},
      // sorted exactly on the quoted column: the sort goes
      {"select * from t where a = 1 order by \"X\"\r\n", "X", "select * from t  where a = 1"},
      {"select * from t order by \"X\"\r\n", "X", "select * from t "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(c.want, OrdenaSQL(c.s, c.col));
  }
}

TEST(PadraoPesquisa, ModesInCapitals) {
  EXPECT_EQ("%SÃO%", PadraoPesquisa(TModoPesquisa::Conteudo, " são "));
  EXPECT_EQ("SÃO%", PadraoPesquisa(TModoPesquisa::IniciadoPor, "são"));
  EXPECT_EQ("%SÃO", PadraoPesquisa(TModoPesquisa::FinalizadoPor, "são"));
  EXPECT_EQ("%%", PadraoPesquisa(TModoPesquisa::Conteudo, ""));
}

TEST(LinhaAtivo, FiltersByTheActivityColumn) {
  EXPECT_EQ("AND ATIVO = 1", LinhaAtivo("ATIVO", true, false));
  EXPECT_EQ("AND ATIVO = 0", LinhaAtivo("ATIVO", false, true));
  EXPECT_EQ("", LinhaAtivo("ATIVO", true, true));
  EXPECT_THROW(LinhaAtivo("ATIVO = 1 OR 1", true, false), kb::EConvertError);
  EXPECT_THROW(LinhaAtivo("", true, false), kb::EConvertError);
}

}  // namespace
}  // namespace kb::frame
