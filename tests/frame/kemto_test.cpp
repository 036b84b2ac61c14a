// The helpers of U_Kemto on the test database.
#include <gtest/gtest.h>

#include "frame/kemto.h"
#include "support/db_fixture.h"

namespace {

using kb::Variant;
using namespace kb::frame;

class KemtoTest : public kbtest::DbTest {
 protected:
  // Two companies: company 1 with a logo and company 2 with a NULL logo.
  void SetUp() override {
    Script(
        "INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES"
        " (1, 'Kemto Indústria e Comércio', x'424d0102'), (2, 'Filial Ribeirão', NULL)");
  }
};

// A code of zero or below gives "<Todas>" with no query. A known code gives the name in upper
// case, and an unknown code gives an empty text.
TEST_F(KemtoTest, NomeEmpresa) {
  Data_Base().EnableTrace(true);
  EXPECT_EQ("<Todas>", NomeEmpresa(0));
  EXPECT_EQ("<Todas>", NomeEmpresa(-3));
  EXPECT_TRUE(Data_Base().Trace().empty());  // no query for these
  EXPECT_EQ("KEMTO INDÚSTRIA E COMÉRCIO", NomeEmpresa(1));
  EXPECT_EQ("", NomeEmpresa(99));
}

// The current company starts as 1. A NULL logo, a missing row and a failing query each give null
// rather than an exception.
TEST_F(KemtoTest, LogotipoEmpresaOfTheCurrentCompany) {
  auto logo = LogotipoEmpresa();
  ASSERT_NE(nullptr, logo);
  EXPECT_EQ(std::string("BM\x01\x02", 4), logo->Data);
  db_.data_module().SetEmpresa(2);
  EXPECT_EQ(nullptr, LogotipoEmpresa());  // null logo
  db_.data_module().SetEmpresa(3);
  EXPECT_EQ(nullptr, LogotipoEmpresa());  // no row
  Script("DROP TABLE KEMTO_FIS.EMPRESA");
  EXPECT_EQ(nullptr, LogotipoEmpresa());  // failure
}

// UsuarioBanco follows the connection's user. EmpresaAtual is an Int variant. DataHoraServidor
// matches the test database's clock to the millisecond.
TEST_F(KemtoTest, SessionUserCompanyAndClock) {
  EXPECT_EQ("KEMTO$ADMIN", UsuarioBanco());
  db_.connection().set_user("ANA");
  EXPECT_EQ("ANA", UsuarioBanco());
  EXPECT_EQ(1, EmpresaAtual().AsInteger());
  db_.data_module().SetEmpresa(2);
  Variant e = EmpresaAtual();
  EXPECT_EQ(Variant::Type::Int, e.type());
  EXPECT_EQ(2, e.AsInteger());
  EXPECT_EQ(kb::ToMilliseconds(kbtest::TestDatabase::Now()), kb::ToMilliseconds(DataHoraServidor()));
}

// As called here, the arguments are table, result column, key column, extra condition and key
// value. A missing key or a condition that filters out the row gives null.
TEST_F(KemtoTest, BuscaValor) {
  EXPECT_EQ("Filial Ribeirão", BuscaValor("KEMTO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(2)).AsString());
  EXPECT_TRUE(BuscaValor("KEMTO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(9)).IsNull());
  EXPECT_TRUE(BuscaValor("KEMTO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "LOGOTIPO IS NOT NULL", Variant(2)).IsNull());
  // A key value never becomes part of the statement: compared with a number column, a text
  // that is no number is refused, as Oracle refuses it.
  EXPECT_THROW(BuscaValor("KEMTO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant("2 OR 1=1")),
               kb::EDatabaseError);
}

// Each of these three conditions is refused before any row is read, while a fixed condition such
// as "LOGOTIPO IS NOT NULL" is accepted above.
TEST_F(KemtoTest, BuscaValorRefusesWhatIsNotFixedText) {
  EXPECT_THROW(BuscaValor("KEMTO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "RAZAO_SOCIAL = 'x'", Variant(1)),
               kb::EDatabaseError);
  EXPECT_THROW(BuscaValor("KEMTO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "1=1) --", Variant(1)),
               kb::EDatabaseError);
  EXPECT_THROW(BuscaValor("KEMTO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "1=1; DELETE x", Variant(1)),
               kb::EDatabaseError);
  std::string typed = "EMPRESA WHERE 1=1 --";
  // Checked refuses a runtime name that holds anything beyond a name, and accepts a
  // schema-qualified one.
  EXPECT_THROW(SqlName::Checked(typed), kb::EDatabaseError);
  std::string fine = "KEMTO_FIS.EMPRESA";
  EXPECT_EQ("Kemto Indústria e Comércio",
            BuscaValor(SqlName::Checked(fine), "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(1)).AsString());
  // Valid works at compile time. It rejects an inner space, a trailing dot and a leading digit,
  // and accepts surrounding spaces, underscores and digits.
  static_assert(!SqlName::Valid("A B") && !SqlName::Valid("A.") && !SqlName::Valid("1A") && SqlName::Valid(" A.B_1 "));
}

// No configuration row gives null. The column name is matched in any case. A NULL column gives
// null, and an unknown column throws.
TEST_F(KemtoTest, ValorConfiguracao) {
  EXPECT_TRUE(ValorConfiguracao("validar_cnpj_cpf").IsNull());  // no configuration row
  Script("INSERT INTO KEMTO.CONFIG_KEMTO (VALIDAR_CNPJ_CPF, CALCULO_MORA) VALUES (1, 'metodo_c')");
  EXPECT_EQ(1, ValorConfiguracao("validar_cnpj_cpf").AsInteger());
  EXPECT_EQ("metodo_c", ValorConfiguracao("CALCULO_MORA").AsString());
  EXPECT_TRUE(ValorConfiguracao("CODIGO_COOPERATIVA").IsNull());
  EXPECT_THROW(ValorConfiguracao("NAO_EXISTE"), kb::EDatabaseError);
}

// The name is trimmed, and the sequence gives 1 then 2. A missing sequence's message starts with
// the trimmed name and keeps the database's ORA-02289 text.
TEST_F(KemtoTest, ProximoSequencial) {
  EXPECT_EQ(1, ProximoSequencial("  KEMTO_FIN.SQ_INSTRUCAO_TITULO "));
  EXPECT_EQ(2, ProximoSequencial("KEMTO_FIN.SQ_INSTRUCAO_TITULO"));
  try {
    ProximoSequencial(" KEMTO_FIN.SQ_NADA ");
    FAIL();
  } catch (const kb::Exception& e) {
    std::string msg = e.what();
    EXPECT_EQ(0u, msg.find("Sequence KEMTO_FIN.SQ_NADA não existe! ("));
    EXPECT_NE(std::string::npos, msg.find("ORA-02289"));  // the database's reason is kept
  }
}

// Integers and floats go to NUMERO, dates to DATA and text to CARACTER, each tagged with its key.
TEST_F(KemtoTest, ClausulaInListsByKey) {
  InsereClausulaIn(5, Variant(int64_t{12}));
  InsereClausulaIn(5, Variant(2.5));
  InsereClausulaIn(5, Variant::FromDateTime(kb::EncodeDate(2024, 3, 1)));
  InsereClausulaIn(5, Variant("ABC"));
  InsereClausulaIn(6, Variant(int64_t{99}));
  auto rows = QueryRows("select numero, data, caracter from kemto.clausula_in where chave = 5 order by rowid");
  ASSERT_EQ(4, rows.size());
  EXPECT_EQ(12, rows[0][0].AsInteger());
  EXPECT_DOUBLE_EQ(2.5, rows[1][0].AsFloat());  // "2,5" converted by the database
  EXPECT_EQ(Variant::Type::DateTime, rows[2][1].type());
  EXPECT_EQ(kb::EncodeDate(2024, 3, 1), rows[2][1].AsDateTime());
  EXPECT_EQ("ABC", rows[3][2].AsString());
  // Key 6 holds 99, which matches no company, so the single match comes from 99 - 98, which is
  // company 1.
  EXPECT_EQ(1, QueryValue("select count(*) from kemto_fis.empresa where codigo_empresa in "
                          "(SELECT NUMERO FROM KEMTO.CLAUSULA_IN WHERE CHAVE = 6) or codigo_empresa = 99 - 98")
                   .AsInteger());
  // Only key 5's rows are removed. Key 6's single row remains, which is the count of 1.
  LimpaClausulaIn(5);
  EXPECT_EQ(1, QueryValue("select count(*) from kemto.clausula_in").AsInteger());
}

// A null, a boolean and a blob are each refused with the same message, and nothing is inserted.
TEST_F(KemtoTest, ClausulaInRefusesOtherTypes) {
  for (const Variant& v : {Variant(), Variant(true), Variant::FromBlob("x")}) {
    try {
      InsereClausulaIn(1, v);
      FAIL();
    } catch (const kb::Exception& e) {
      EXPECT_STREQ("Tipo de dado inválido!", e.what());
    }
  }
  EXPECT_EQ(0, QueryValue("select count(*) from kemto.clausula_in").AsInteger());
}

// The transaction is still open after both helpers. The rollback removes the inserted row, but the
// sequence goes on to 2.
TEST_F(KemtoTest, HelpersNeverCommit) {
  db_.connection().StartTransaction();
  InsereClausulaIn(1, Variant(int64_t{1}));
  ProximoSequencial("KEMTO_FIN.SQ_INSTRUCAO_TITULO");
  EXPECT_TRUE(db_.connection().InTransaction());
  db_.connection().Rollback();
  EXPECT_EQ(0, QueryValue("select count(*) from kemto.clausula_in").AsInteger());
  // A sequence never gives a number back, as Oracle's: the rolled-back 1 is not given again.
  EXPECT_EQ(2, ProximoSequencial("KEMTO_FIN.SQ_INSTRUCAO_TITULO"));
}

// The check uses the connection's user. The stored upper-case form name matches the mixed-case
// argument, "*" matches any form, and a failing query gives false.
TEST_F(KemtoTest, TemPermissaoFromTheRightsTable) {
  EXPECT_FALSE(TemPermissao("print", "TF_Relatorio_Log_Remessa_Pagfor"));
  Script("INSERT INTO KEMTO.PERMISSAO_USUARIO VALUES ('KEMTO$ADMIN', 'TF_RELATORIO_LOG_REMESSA_PAGFOR', 'PRINT')");
  EXPECT_TRUE(TemPermissao("print", "TF_Relatorio_Log_Remessa_Pagfor"));
  EXPECT_FALSE(TemPermissao("print", "TF_Outro"));
  db_.connection().set_user("ANA");
  EXPECT_FALSE(TemPermissao("print", "TF_Relatorio_Log_Remessa_Pagfor"));
  Script("INSERT INTO KEMTO.PERMISSAO_USUARIO VALUES ('ANA', '*', 'PRINT')");
  EXPECT_TRUE(TemPermissao("print", "TF_Outro"));
  Script("DROP TABLE KEMTO.PERMISSAO_USUARIO");
  EXPECT_FALSE(TemPermissao("print", "TF_Outro"));  // cannot tell: no
}

TEST(KemtoGlobals, StartEmpty) {
  // Both globals start empty, with no form marked as created.
  EXPECT_EQ("", NomeFormAtivo);
  EXPECT_FALSE(FormCriado);
}

}  // namespace
