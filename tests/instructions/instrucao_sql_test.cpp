// The collection-instruction form's SQL texts as lines: the search frame and its condition, the
// value lists' lines, the sort, the account list, and the conditions as the database compares.
#include <gtest/gtest.h>

#include "frame/pesquisa_sql.h"
#include "instructions/instrucao_sql.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace kb::instructions {
namespace {

// Turns a StringList into its lines, so whole SQL texts compare with EXPECT_EQ and show line by
// line on failure.
std::vector<std::string> Lines(const StringList& l) { return l.lines(); }

TEST(InstrucaoSql, ASearchWrapsTheTemplateAndANewConditionReplacesTheOld) {
  const StringList modelo{"select 1 x from dual"};
  // The template is wrapped in SELECT * FROM ( … ), and the condition sits between the WHERE and
  // ORDER BY marker lines.
  StringList sql = MontaPesquisa(modelo, "WHERE \"Numero\" LIKE :KB_PESQUISA");
  EXPECT_EQ(Lines(sql), (std::vector<std::string>{"SELECT * FROM (", "select 1 x from dual", ")",
                                                  "/* Clausula WHERE */",
                                                  "WHERE \"Numero\" LIKE :KB_PESQUISA",
                                                  "/* Clausula ORDER BY */"}));
  // The line after the WHERE marker is replaced, not joined by a second condition, so the text
  // keeps its six lines.
  frame::InsereCondicao(sql, "WHERE \"Valor\" > :KB_PESQUISA");
  EXPECT_EQ(Lines(sql), (std::vector<std::string>{"SELECT * FROM (", "select 1 x from dual", ")",
                                                  "/* Clausula WHERE */",
                                                  "WHERE \"Valor\" > :KB_PESQUISA",
                                                  "/* Clausula ORDER BY */"}));
  // A rebuild wraps the saved text again and leaves the pending titles out.
  EXPECT_EQ(Lines(MontaLista(StringList{"s"}, true)),
            (std::vector<std::string>{
                "SELECT * FROM ( ", "s", " ) ",
                "WHERE \"Chave\" NOT IN (SELECT NUMERO FROM KEMTO.CLAUSULA_IN WHERE CHAVE = 6)"}));
  // Without the pending flag the rebuild is only the wrapping, with no NOT IN line.
  EXPECT_EQ(Lines(MontaLista(StringList{"s"}, false)),
            (std::vector<std::string>{"SELECT * FROM ( ", "s", " ) "}));
  // The IN form with key 0 keeps only the titles listed under CHAVE 0, the opposite of the NOT IN
  // over CHAVE 6 above.
  EXPECT_EQ(LinhaChaves(0, true),
            "WHERE \"Chave\" IN (SELECT NUMERO FROM KEMTO.CLAUSULA_IN WHERE CHAVE = 0)");
  // With the species option the closed-folder text ends with the bound species condition, so only
  // its last line is read.
  EXPECT_EQ(SqlPastasFechadas(true)[SqlPastasFechadas(true).Count() - 1],
            " AND E.CODIGO_ESPECIE = :CODIGO_ESPECIE");
}

TEST(InstrucaoSql, TwoSortsLeaveOneOrderByTheLast) {
  // The input has the shape MontaLista(…, false) returns.
  StringList sql{"SELECT * FROM ( ", "s", " ) "};
  OrdenaPor(sql, "Valor");
  OrdenaPor(sql, "Data Emissão");
  // The first sort wraps the text once more as X under a sort marker; the second replaces only the
  // ORDER BY line, so the order is by the last column.
  EXPECT_EQ(Lines(sql), (std::vector<std::string>{"SELECT * FROM (", "SELECT * FROM ( ", "s", " ) ",
                                                  ") X", "/* Clausula ORDER BY T */",
                                                  "ORDER BY \"Data Emissão\""}));
  // A double quote in the column name is doubled inside the quoted identifier; seven lines mean
  // the line was replaced again, not appended.
  OrdenaPor(sql, "a\"b");
  EXPECT_EQ(sql[sql.Count() - 1], "ORDER BY \"a\"\"b\"");
  EXPECT_EQ(sql.Count(), 7u);
}

// What the database compares the field with, for each kind of field, as the ERP's database
// converts the typed text; the value never enters the condition's text.
TEST(InstrucaoSql, ConditionsCompareAsTheDatabaseConverts) {
  struct Case {
    const char* campo;
    db::FieldType tipo;
    const char* operador;
    const char* valor;
    const char* linha;
    Variant bound;
  };
  // Spaces around the typed text are trimmed and "Contendo" adds % on both sides; the quote
  // survives only in the bound value. "Iniciado" and "Finalizado" on a date or number compare its
  // TO_CHAR text, and an empty text binds a null Variant.
  const Case kCases[] = {
      {"Favorecido", db::FieldType::String, "Contendo", " x' OR '1'='1 ",
       "WHERE \"Favorecido\" LIKE :KB_PESQUISA", Variant("%x' OR '1'='1%")},
      {"Numero", db::FieldType::String, "<>", "T-1", "WHERE \"Numero\" <> :KB_PESQUISA", Variant("T-1")},
      {"Vencimento", db::FieldType::DateTime, "=", "01/04/2024", "WHERE \"Vencimento\" = :KB_PESQUISA",
       Variant::FromDateTime(EncodeDate(2024, 4, 1))},
      {"Vencimento", db::FieldType::DateTime, "Iniciado", "01/04",
       "WHERE TO_CHAR(\"Vencimento\") LIKE :KB_PESQUISA", Variant("01/04%")},
      {"Valor", db::FieldType::Float, ">=", "250,1", "WHERE \"Valor\" >= :KB_PESQUISA", Variant(250.1)},
      {"Valor", db::FieldType::Float, "Finalizado", ",1", "WHERE TO_CHAR(\"Valor\") LIKE :KB_PESQUISA",
       Variant("%,1")},
      {"Chave", db::FieldType::Integer, "=", "", "WHERE \"Chave\" = :KB_PESQUISA", Variant()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.campo) + " " + c.operador + " " + c.valor);
    const TCondicao r = CondicaoPesquisa(c.campo, c.tipo, c.operador, c.valor);
    EXPECT_EQ(r.linha, c.linha);
    // The type is checked as well as equality, so a bound string "250,1" would not pass for the
    // float 250.1.
    EXPECT_EQ(r.valor.type(), c.bound.type());
    EXPECT_TRUE(r.valor == c.bound) << r.valor.AsString();
  }
  // 31/02 is no date, and "1.000" with a point does not convert, as the decimal separator is the
  // comma.
  EXPECT_THROW(CondicaoPesquisa("Vencimento", db::FieldType::DateTime, "=", "31/02/2024"), EConvertError);
  EXPECT_THROW(CondicaoPesquisa("Valor", db::FieldType::Float, "<", "1.000"), EConvertError);
  // An operator outside the known set raises the general Exception rather than a conversion error.
  EXPECT_THROW(CondicaoPesquisa("Valor", db::FieldType::Float, "= 1 OR 1", "1"), Exception);
}

TEST(InstrucaoSql, TheAccountListCarriesTheCodesAsNumbers) {
  const std::string sql = SqlContas(237, 2);
  // Bank 237 and company 2 go into the text as quoted literals; the company matches itself or any
  // company whose branch row in KEMTO_FIS.FILIAL points to it.
  EXPECT_TRUE(Contains(sql, "AND A.CODIGO_BANCO = '237' "));
  EXPECT_TRUE(Contains(sql, "AND (CC.CODIGO_EMPRESA = '2' OR CC.CODIGO_EMPRESA IN (SELECT "
                            "F.CODIGO_EMPRESA FROM KEMTO_FIS.FILIAL F WHERE "
                            "F.CODIGO_EMPRESA_FILIAL = '2')) "));
}

}  // namespace
}  // namespace kb::instructions
