// The rewrite from the system's Oracle texts to SQLite: each rule with a statement that needs it.
#include <gtest/gtest.h>

#include "platform/db/dialect.h"
#include "platform/db/erp_objects.h"
#include "platform/db/sql_functions.h"
#include "platform/format.h"
#include "platform/text.h"
#include "support/db_fixture.h"

namespace {

using kb::Variant;
using kb::db::dialect::Translate;
using Step = kb::db::dialect::Step;

// Tables of the payment side that these statements read; the columns the statements name.
const char kPaymentTables[] =
    "CREATE TABLE IF NOT EXISTS KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR NUMBER, "
    "  CODIGO_FORNECEDOR NUMBER, OBSERVACAO VARCHAR2(200));"
    "CREATE TABLE IF NOT EXISTS KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR NUMBER PRIMARY KEY, "
    "  NUMERO_TITULO VARCHAR2(20), CODIGO_FORNECEDOR NUMBER, DATA_BAIXA DATE);"
    "CREATE TABLE IF NOT EXISTS KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR NUMBER PRIMARY KEY, "
    "  RAZAO_SOCIAL VARCHAR2(60), TIPO_PESSOA VARCHAR2(1));"
    "CREATE TABLE IF NOT EXISTS KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO NUMBER, SEQUENCIAL_ITEM_PAGAMENTO NUMBER, "
    "  SEQUENCIAL_TITULO_PAGAR NUMBER, ID_TITULO_PAGAR_MODALIDADE NUMBER, RETORNO VARCHAR2(1));";

class DialectTest : public kbtest::DbTest {
 protected:
  void SetUp() override { Script(kPaymentTables); }
};

// The ERP's package functions are known to the rewrite before any connection is opened: a host
// that loads the shared library opens its connection with its own copy of the database code,
// and the library's copy translates the same statement alike.
TEST(DialectNames, PackageFunctionsAreKnownBeforeAnyConnectionOpens) {
  const Step step = Translate("select KEMTO.PKG_KEMTO.GET_EMPRESA empresa from dual").steps.at(0);
  EXPECT_NE(std::string::npos, step.plain.sql.find("KEMTO__PKG_KEMTO__GET_EMPRESA(")) << step.plain.sql;
  EXPECT_TRUE(kb::db::dialect::IsKnownFunction("KEMTO_FIN.DESCRICAO_TITULO"));
  EXPECT_FALSE(kb::db::dialect::IsKnownFunction("KEMTO.NAO_EXISTE"));
}

TEST_F(DialectTest, CommentTagsAnywhereIncludingRightAfterSelect) {
  Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) VALUES (1, 2, 'x')");
  EXPECT_EQ(1, QueryRows("Select/*PRG #7990*/ * from kemto_fin.log_remessa_pagfor").size());
  EXPECT_EQ(1, QueryRows("Select /*PRG #7326*/ * from kemto_fin.log_remessa_pagfor").size());
  EXPECT_EQ(1, QueryRows("SELECT /*PRG# 7328*/ COUNT(*) -- a count\n FROM kemto_fin.log_remessa_pagfor").size());
}

TEST_F(DialectTest, DeleteWithoutFrom) {
  Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) VALUES (1, 2, 'x')");
  Exec("DELETE KEMTO_FIN.LOG_REMESSA_PAGFOR");
  EXPECT_EQ(0, QueryValue("select count(*) from kemto_fin.log_remessa_pagfor").AsInteger());
  // "FROM" already there stays as it is.
  Exec("DELETE FROM KEMTO_FIN.LOG_REMESSA_PAGFOR WHERE CODIGO_FORNECEDOR = :c", {{"c", 1}});
}

TEST_F(DialectTest, BlockWithInsertAndCommitAsTheLogIsWritten) {
  db_.connection().StartTransaction();
  kb::db::Query q(&Data_Base());
  for (const char* line : {"Begin ",
                           "INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) ",
                           " VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM); ", " COMMIT; ", "End; "})
    q.SQL.Add(line);
  q.ParamByName("sequencial").SetAsFloat(10);
  q.ParamByName("codigo").SetAsFloat(20);
  q.ParamByName("mensagem").SetAsString("Título já baixado");
  q.ExecSQL();
  // The commit made the row permanent: a rollback of the host's transaction keeps it, and the
  // host still has a transaction to end.
  ASSERT_TRUE(db_.connection().InTransaction());
  db_.connection().Rollback();
  auto rows = QueryRows("select * from kemto_fin.log_remessa_pagfor");
  ASSERT_EQ(1, rows.size());
  EXPECT_EQ(10, rows[0][0].AsInteger());
  EXPECT_EQ("Título já baixado", rows[0][2].AsString());
}

// Going back to a savepoint takes back only what followed it: the host's work before it and its
// transaction stay.
TEST_F(DialectTest, RollbackToASavepointKeepsTheTransaction) {
  db_.connection().StartTransaction();
  Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (OBSERVACAO) VALUES ('do host')");
  Exec("SAVEPOINT KB_TESTE");
  Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (OBSERVACAO) VALUES ('desfeito')");
  Exec("ROLLBACK TO SAVEPOINT KB_TESTE");
  Exec("RELEASE SAVEPOINT KB_TESTE");
  ASSERT_TRUE(db_.connection().InTransaction());
  EXPECT_EQ("do host", QueryValue("select observacao from kemto_fin.log_remessa_pagfor").AsString());
  EXPECT_EQ(1, QueryValue("select count(*) from kemto_fin.log_remessa_pagfor").AsInteger());
  EXPECT_EQ(Step::Kind::Sql, Translate("rollback to kb_teste").steps[0].kind);
  EXPECT_EQ(Step::Kind::Rollback, Translate("ROLLBACK").steps[0].kind);
  EXPECT_EQ(Step::Kind::Rollback, Translate("BEGIN ROLLBACK; END;").steps[0].kind);
}

TEST_F(DialectTest, PackageCallsInBlocksAndExpressions) {
  Exec("BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(:empresa); END;", {{"empresa", 3.0}});
  EXPECT_EQ(3, QueryValue("select KEMTO.PKG_KEMTO.Get_Empresa EMPRESA from dual").AsInteger());
  Exec("BEGIN KEMTO.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ("Tabela ou visão inexistente.",
            QueryValue("select kemto.pkg_erro.mensagem_erro(:1) mensagem from dual",
                       {{"1", "no such table: KEMTO.NADA"}}).AsString());
  try {
    Exec("BEGIN KEMTO.PKG_NADA.FAZ; END;");
    FAIL() << "an unknown routine must fail";
  } catch (const kb::EDatabaseError& e) {
    EXPECT_STREQ("PLS-00201: identifier 'KEMTO.PKG_NADA.FAZ' must be declared", e.what());
  }
  // PL/SQL takes a number for each NEXTVAL of a call's arguments; the arguments, rewritten as one
  // row, would take one for all: refused by name, and one reference alone still taken.
  try {
    Translate("BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL + "
              "SQ_INSTRUCAO_TITULO.CURRVAL); END;");
    FAIL() << "a sequence taken twice in a call's arguments must be refused";
  } catch (const kb::EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find(
        "forma não suportada: a sequência SQ_INSTRUCAO_TITULO mais de uma vez nos argumentos de uma rotina"));
  }
  EXPECT_EQ(Step::Kind::Call,
            Translate("BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL); END;").steps.at(0).kind);
}

TEST_F(DialectTest, BlockOfThreeTextsJoinedWithoutSeparators) {
  Script(
      "INSERT INTO KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, CHAVE) VALUES (1, 'A');"
      "INSERT INTO KEMTO_FIS.INCONSISTENCIA_PENDENTE (USUARIO, CODIGO_EMPRESA, CHAVE) VALUES ('KEMTO$ADMIN', 1, 'B')");
  Exec(std::string("BEGIN") + "  KEMTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
       "  DELETE KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;");
  EXPECT_EQ(0, QueryValue("select count(*) from KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO").AsInteger());
  EXPECT_EQ(0, QueryValue("select count(*) from KEMTO_FIS.INCONSISTENCIA_PENDENTE").AsInteger());
}

TEST_F(DialectTest, RownumInTheSelectListNumbersTheRows) {
  Script("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) VALUES (1, 7, 70, 3, NULL), (1, 8, 80, 4, 'O')");
  kb::db::Query q(&Data_Base());
  q.SQL.Add("select rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade ");
  q.SQL.Add(" from kemto_fin.item_pagamento_eletronico                          ");
  q.SQL.Add("where sequencial_item_pagamento = :sequencial                      ");
  q.SQL.Add("   and (retorno <> 'O' or retorno is null)                       ");
  q.ParamByName("sequencial").SetAsFloat(7);
  q.Open();
  ASSERT_EQ(1, q.RecordCount());
  EXPECT_EQ(1, q.FieldByName("rownum").AsInteger());
  EXPECT_EQ(70, q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger());
  q.ParamByName("sequencial").SetAsFloat(8);
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  // A plain query numbers its rows as they are read: the engine gathers them in no table of
  // its own for a window (once per item looked up, that was most of a lookup's time).
  const kb::db::dialect::PlainSql plain = Translate(q.SQL.Text()).steps.at(0).plain;
  EXPECT_EQ(std::vector<int>{0}, plain.numbered);
  EXPECT_EQ(std::string::npos, plain.sql.find("OVER")) << plain.sql;
  EXPECT_TRUE(Translate("select rownum, x from (select rownum x from dual)").steps.at(0).plain.numbered.empty());
}

// A column is named as the statement named it: by its alias, its column, or the expression as
// written (not the text the rewrite runs), names in upper case.
TEST_F(DialectTest, ColumnsAreNamedAsTheStatementWroteThem) {
  Script("INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA) VALUES (1, 'Fornecedor', 'J')");
  kb::db::Query q(&Data_Base());
  q.SQL.SetText("select razao_social || ' ' || tipo_pessoa, count(*), razao_social, nvl(tipo_pessoa, 'F') tipo, "
                "7 / 2, :p || 'x' from kemto_mat.fornecedor group by razao_social, tipo_pessoa");
  q.ParamByName("p").SetAsString("a");
  q.Open();
  std::string names;
  for (const auto& d : q.FieldDefs()) names += d.name + "|";
  EXPECT_EQ("RAZAO_SOCIAL || ' ' || TIPO_PESSOA|COUNT(*)|RAZAO_SOCIAL|TIPO|7 / 2|:P || 'x'|", names);
  EXPECT_EQ("Fornecedor J", q.FieldByName("razao_social || ' ' || tipo_pessoa").AsString());
}

TEST_F(DialectTest, RownumInWhereBecomesALimit) {
  Script("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c')");
  EXPECT_EQ(1, QueryRows("select * from kemto_fin.log_remessa_pagfor where rownum = 1").size());
  EXPECT_EQ(2, QueryRows("select * from kemto_fin.log_remessa_pagfor where codigo_fornecedor > 0 and rownum <= 2").size());
  EXPECT_EQ(2, QueryRows("select * from kemto_fin.log_remessa_pagfor where rownum < 3 and codigo_fornecedor > 0").size());
  EXPECT_EQ(1, QueryRows("select * from (select * from kemto_fin.log_remessa_pagfor where rownum = 1)").size());
  // ROWNUM counts rows as they pass: a bound no first row meets lets none through, a fraction
  // or a number past any count is a bound like another.
  const std::pair<const char*, size_t> kBounds[] = {
      {"rownum > 1", 0}, {"rownum = 2", 0}, {"rownum > 0", 3}, {"rownum < .11", 0},
      {"rownum < 1.5", 1}, {"rownum <= 2.5", 2}, {"rownum < 1e3", 3}, {"rownum < 99999999999999999999", 3},
      {"2 >= rownum", 2}};
  for (const auto& [bound, rows] : kBounds)
    EXPECT_EQ(rows, QueryRows(std::string("select * from kemto_fin.log_remessa_pagfor where ") + bound).size()) << bound;
  EXPECT_THROW(Translate("select * from dual where rownum + 1 < 3"), kb::EDatabaseError);
  EXPECT_THROW(Translate("select * from dual where rownum < 3 or 1 = 1"), kb::EDatabaseError);
}

TEST_F(DialectTest, SubQueryWithoutAliasAsTheSearchDialogsWrapIt) {
  Script("INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA) VALUES (1, 'ACME', 'J'), (2, 'Beta', 'F')");
  auto rows = QueryRows(
      "SELECT * FROM (\r\nselect codigo_fornecedor, razao_social from kemto_mat.fornecedor\r\n)\r\n"
      "/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\nORDER BY \"RAZAO_SOCIAL\"");
  ASSERT_EQ(2, rows.size());
  EXPECT_EQ("ACME", rows[0][1].AsString());
}

TEST_F(DialectTest, OuterJoinMarksGoThroughTheOverrideTable) {
  Script(
      "INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA) VALUES (5, 'ACME', 'J');"
      "INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, CODIGO_FORNECEDOR, DATA_BAIXA) VALUES (10, 'NF-1', 5, NULL);"
      "INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) VALUES (10, 5, 'CNPJ inválido'), (0, 0, 'Transferência')");
  const char* report =
      "SELECT L.*,\r\nP.NUMERO_TITULO,\r\nF.RAZAO_SOCIAL\r\n"
      "FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L, KEMTO_FIN.TITULO_PAGAR P, KEMTO_MAT.FORNECEDOR F\r\n"
      "WHERE L.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR (+)\r\n"
      "AND P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)\r\n";
  ASSERT_NE(nullptr, kb::db::dialect::FindOverride(report));
  auto rows = QueryRows(report);
  ASSERT_EQ(2, rows.size());
  EXPECT_EQ("NF-1", rows[0][3].AsString());
  EXPECT_EQ("ACME", rows[0][4].AsString());
  EXPECT_TRUE(rows[1][3].IsNull());
  // The rewrite joins the marks as the entry does: the same rows for the text no entry holds.
  const std::string unlisted = std::string(report) + " AND 1 = 1";
  ASSERT_EQ(nullptr, kb::db::dialect::FindOverride(unlisted));
  EXPECT_EQ(rows, QueryRows(unlisted));
}

TEST_F(DialectTest, SequencesNextvalAndCurrval) {
  EXPECT_EQ(1, QueryValue("SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL SEQUENCIAL FROM DUAL").AsInteger());
  EXPECT_EQ(2, QueryValue("select kemto_fin.sq_instrucao_titulo.nextval from dual").AsInteger());
  EXPECT_EQ(2, QueryValue("select KEMTO_FIN.SQ_INSTRUCAO_TITULO.CURRVAL from dual").AsInteger());
  EXPECT_THROW(QueryValue("SELECT KEMTO_FIN.SQ_NADA.NEXTVAL FROM DUAL"), kb::EDatabaseError);
}

TEST_F(DialectTest, SetRoleChecksThePasswordAndTheTraceHidesIt) {
  Script("UPDATE KEMTO.KB_ROLE SET PASSWORD_HASH = '" + kb::db::PasswordHash("s3cr3t") + "' WHERE ROLE_NAME = 'KEMTO_USER'");
  Data_Base().EnableTrace(true);
  Exec("SET ROLE KEMTO_USER IDENTIFIED BY s3cr3t");
  EXPECT_THROW(Exec("SET ROLE KEMTO_USER IDENTIFIED BY wrong"), kb::EDatabaseError);
  EXPECT_THROW(Exec("SET ROLE NO_SUCH_ROLE"), kb::EDatabaseError);
  ASSERT_FALSE(Data_Base().Trace().empty());
  for (const auto& e : Data_Base().Trace()) {
    EXPECT_EQ(std::string::npos, e.sql.find("s3cr3t"));
    EXPECT_EQ(std::string::npos, e.sql.find("wrong"));
  }
  EXPECT_EQ("SET ROLE KEMTO_USER IDENTIFIED BY ****", Data_Base().Trace()[0].sql.substr(0, 38));
}

TEST_F(DialectTest, UserUidAndSysdateAreSessionValues) {
  EXPECT_EQ("KEMTO$ADMIN", QueryValue("select user \"USER\" from dual").AsString());
  EXPECT_GT(QueryValue("select uid from dual").AsInteger(), 0);
  kb::Variant now = QueryValue("SELECT SYSDATE \"Data\" FROM DUAL");
  ASSERT_EQ(Variant::Type::DateTime, now.type());
  EXPECT_EQ(kb::ToMilliseconds(kbtest::TestDatabase::Now()), kb::ToMilliseconds(now.AsDateTime()));
  EXPECT_EQ("15/03/2024", QueryValue("select to_char(trunc(sysdate), 'DD/MM/YYYY') from dual").AsString());
}

TEST_F(DialectTest, EmptyTextIsNullInLiteralsBindsAndStorage) {
  Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) VALUES (1, 1, :m)", {{"m", ""}});
  Exec("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) VALUES (2, 2, '')");
  EXPECT_EQ(2, QueryValue("select count(*) from kemto_fin.log_remessa_pagfor where observacao is null").AsInteger());
  EXPECT_EQ("-", QueryValue("select nvl(observacao, '-') from kemto_fin.log_remessa_pagfor").AsString());
}

TEST_F(DialectTest, ReplaceWithAnEmptyTextRemovesAsOracleDoes) {
  EXPECT_EQ("11222333000181", QueryValue("select replace(replace(replace('11.222.333/0001-81', '.', ''), '/', ''), '-') from dual").AsString());
  EXPECT_EQ("a-b", QueryValue("select replace('a-b', '', 'x') from dual").AsString());
  EXPECT_TRUE(QueryValue("select replace('..', '.', '') from dual").IsNull());
}

TEST_F(DialectTest, LikeIsCaseSensitive) {
  Script("INSERT INTO KEMTO.KEMTO_SESSION VALUES ('*BDE*LANGUAGE', 1, '3'), ('*bde*x', 2, 'y')");
  EXPECT_EQ(1, QueryValue("select count(*) from kemto.kemto_session where name like '*BDE*%'").AsInteger());
}

TEST_F(DialectTest, UpperAndLowerFoldAccentedLetters) {
  EXPECT_EQ("SÃO JOÃO ÇÉ", QueryValue("select upper('são joão çé') from dual").AsString());
  EXPECT_EQ("ação", QueryValue("select lower('AÇÃO') from dual").AsString());
}

TEST_F(DialectTest, DatesAreStoredAsIsoTextAndReadAsDateTime) {
  kb::TDateTime d = kb::EncodeDate(2024, 2, 29) + kb::EncodeTime(13, 5, 9);
  Exec("INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, CODIGO_FORNECEDOR, DATA_BAIXA) VALUES (1, 'A', 1, :baixa)", {{"baixa", Variant::FromDateTime(d)}});
  EXPECT_EQ(1, QueryValue("select count(*) from kemto_fin.titulo_pagar where data_baixa = "
                          "to_date('29/02/2024 13:05:09', 'DD/MM/YYYY HH24:MI:SS')").AsInteger());
  Variant back = QueryValue("select data_baixa from kemto_fin.titulo_pagar");
  ASSERT_EQ(Variant::Type::DateTime, back.type());
  EXPECT_EQ(kb::ToMilliseconds(d), kb::ToMilliseconds(back.AsDateTime()));
  EXPECT_EQ(1, QueryValue("select count(*) from kemto_fin.titulo_pagar where data_baixa >= to_date('29/02/2024', 'DD/MM/YYYY')").AsInteger());
}

// Converting where Oracle converts costs no index: a text parameter compared with a number
// column, and a text literal compared with a date column, are converted once before the search.
TEST_F(DialectTest, ConversionsOfParametersAndLiteralsKeepTheIndexes) {
  Script("CREATE INDEX KEMTO_FIN.TITULO_PAGAR_BAIXA ON TITULO_PAGAR (DATA_BAIXA)");
  auto plan = [&](const std::string& sql) {
    std::string all;
    for (const auto& step : kb::db::QueryPlan(db_.connection(), sql)) all += step + "\n";
    return all;
  };
  EXPECT_NE(std::string::npos,
            plan("select numero_titulo from kemto_fin.titulo_pagar where sequencial_titulo_pagar = :p")
                .find("INTEGER PRIMARY KEY"));
  EXPECT_NE(std::string::npos,
            plan("select numero_titulo from kemto_fin.titulo_pagar where data_baixa = '01/02/2024'")
                .find("USING INDEX TITULO_PAGAR_BAIXA"));
  Exec("INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, CODIGO_FORNECEDOR, DATA_BAIXA) "
       "VALUES (7, 'A', 1, DATE '2024-02-01')");
  EXPECT_EQ("A", QueryValue("select numero_titulo from kemto_fin.titulo_pagar where sequencial_titulo_pagar = :p",
                            {{"p", "7"}}).AsString());
  EXPECT_EQ("A", QueryValue("select numero_titulo from kemto_fin.titulo_pagar where data_baixa = '01/02/2024'").AsString());
}

TEST_F(DialectTest, UnibancoControlNumberStatement) {
  kb::db::Query q(&Data_Base());
  q.SQL.SetText(std::string("SELECT to_char((To_number(:dadosFavorecido) + To_number(:valor)) * To_number(:tipoOperacao), ") +
                "'FM999999999999000000000000000000'" + ") retorno FROM dual");
  q.ParamByName("dadosFavorecido").SetAsString("3410123456789");
  q.ParamByName("valor").SetAsString("150075");
  q.ParamByName("tipoOperacao").SetAsString("1");
  q.Open();
  EXPECT_EQ("000003410123606864", q.FieldByName("retorno").AsString());
}

TEST(DialectTranslate, NamedParametersBecomeNumberedAndKeepTheirNames) {
  auto t = Translate("select :a, :B, :a from dual where x = :Chave");
  ASSERT_EQ(1, t.steps.size());
  EXPECT_EQ("SELECT ?1, ?2, ?1 FROM DUAL WHERE X = ?3", t.steps[0].plain.sql);
  EXPECT_EQ((std::vector<std::string>{"A", "B", "CHAVE"}), t.steps[0].plain.param_names);
  EXPECT_TRUE(t.returns_rows);
  // A ":" inside a literal is text, and ":=" is no parameter.
  EXPECT_EQ("SELECT 'a:b' FROM DUAL", Translate("select 'a:b' from dual").steps[0].plain.sql);
}

TEST(DialectTranslate, BlocksSplitIntoSteps) {
  auto t = Translate("BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(:empresa); COMMIT; NULL; END;");
  ASSERT_EQ(3, t.steps.size());
  EXPECT_EQ(Step::Kind::Call, t.steps[0].kind);
  EXPECT_EQ("KEMTO.PKG_KEMTO.SET_EMPRESA", t.steps[0].routine);
  EXPECT_EQ("SELECT ?1", t.steps[0].plain.sql);
  EXPECT_EQ(Step::Kind::Commit, t.steps[1].kind);
  EXPECT_EQ(Step::Kind::Nothing, t.steps[2].kind);
  EXPECT_THROW(Translate("DECLARE x NUMBER; BEGIN NULL; END;"), kb::EDatabaseError);
  EXPECT_THROW(Translate("BEGIN IF 1 = 1 THEN NULL; END IF; END;"), kb::EDatabaseError);
}

TEST(DialectTranslate, SetRoleKeepsThePasswordAsWritten) {
  auto t = Translate("SET ROLE KEMTO_USER IDENTIFIED BY pa'ss word;");
  ASSERT_EQ(1, t.steps.size());
  EXPECT_EQ(Step::Kind::SetRole, t.steps[0].kind);
  EXPECT_EQ("KEMTO_USER", t.steps[0].role);
  EXPECT_EQ("pa'ss word", t.steps[0].password);
}

// The override table matches a statement with blanks and comments ignored and words in any case;
// one word changed, missing or added, or a literal's case changed, is another statement.
TEST(DialectTranslate, OverrideTableMatchesTheTextNotItsLayout) {
  using kb::db::dialect::FindOverride;
  const std::string kOuterJoin =
      "SELECT L.*, P.NUMERO_TITULO, F.RAZAO_SOCIAL "
      "FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L, KEMTO_FIN.TITULO_PAGAR P, KEMTO_MAT.FORNECEDOR F "
      "WHERE L.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR (+) "
      "AND P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)";
  struct Case {
    std::string sql;
    bool found;
  };
  const Case kCases[] = {
      {kOuterJoin, true},
      {kOuterJoin + " ;", true},
      {kb::LowerCaseAscii(kOuterJoin), true},
      {"select l.*,p.numero_titulo,f.razao_social\r\n  from kemto_fin.log_remessa_pagfor l , "
       "kemto_fin.titulo_pagar p,/* o fornecedor */kemto_mat.fornecedor f -- os três\n"
       "where l.sequencial_titulo_pagar=p.sequencial_titulo_pagar(+) and "
       "p.codigo_fornecedor = f.codigo_fornecedor( + )",
       true},
      {kOuterJoin + " AND 1 = 1", false},
      {kOuterJoin.substr(0, kOuterJoin.find(" AND")), false},
      {"SELECT L.*, P.NUMERO_TITULO FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L", false},
      {"select * from kemto_fin.log_remessa_pagfor", false},
      {"SELECT 'L.*, P.NUMERO_TITULO, F.RAZAO_SOCIAL FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L' FROM DUAL",
       false},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.found, FindOverride(c.sql) != nullptr) << c.sql;
}

// Blanks are the "C" locale's six, and each two-character operator is one symbol.
TEST(DialectTranslate, TokensOfBlanksAndOperators) {
  using kb::db::dialect::Tokenize;
  const auto texts = [](const std::string& sql) {
    std::string out;
    for (const auto& t : Tokenize(sql)) out += (t.space_before ? " [" : "[") + t.text + "]";
    return out;
  };
  const std::pair<const char*, const char*> kCases[] = {
      {"a||b<=c>=d<>e!=f^=g:=h=>i", "[a][||][b][<=][c][>=][d][<>][e][!=][f][^=][g][:=][h][=>][i]"},
      {"a<b>c=d!e|f^g:", "[a][<][b][>][c][=][d][!][e][|][f][^][g][:]"},
      {"a\tb\nc\vd\fe\rf g", "[a] [b] [c] [d] [e] [f] [g]"},
      {"x\xc2\xa0y", "[x\xc2\xa0y]"},  // a byte past ASCII is part of a word
      {"<", "[<]"},
      {"1.5e+3 .5 a$#_1", "[1.5e+3] [.5] [a$#_1]"},
  };
  for (const auto& [sql, tokens] : kCases) EXPECT_EQ(tokens, texts(sql)) << sql;
}

// DECODE, and the blank-padded comparisons of CHAR values, write each value they take once:
// nested, the statement grows with what it holds, never doubling at each level.
TEST(DialectTranslate, DecodeAndCharComparisonsWriteEachValueOnce) {
  std::string in_expr = "NULLIF(1, 1)", in_result = "1", in_case = "'a'", in_list = "'a'", in_between = "'a'";
  for (int level = 0; level < 16; ++level) {
    in_expr = "DECODE(" + in_expr + ", NULL, 1, 2)";
    in_result = "DECODE(NULLIF(1, 1), NULL, " + in_result + ", 2)";
    in_case = "CASE CAST(" + in_case + " AS CHAR(3)) WHEN 'a' THEN 'b' WHEN 'c' THEN 'd' END";
    in_list = "CASE WHEN CAST(" + in_list + " AS CHAR(3)) IN ('a', 'b') THEN 'x' END";
    in_between = "CASE WHEN CAST(" + in_between + " AS CHAR(3)) NOT BETWEEN 'a' AND 'b' THEN 'x' END";
  }
  for (const std::string& e : {in_expr, in_result, in_case, in_list, in_between}) {
    const std::string sql = Translate("select " + e + " from dual").steps.at(0).plain.sql;
    EXPECT_LT(sql.size(), 4 * e.size()) << e.substr(0, 80);
  }
}

TEST(DialectTranslate, UnterminatedTextIsRefused) {
  EXPECT_THROW(Translate("select 'abc from dual"), kb::EDatabaseError);
  EXPECT_THROW(Translate("select 1 /* from dual"), kb::EDatabaseError);
}

}  // namespace
