// The search dialogs' statement editing: predicates, the condition and sort lines, OrdenaGrid's
// rewrite of a free statement.
#include <gtest/gtest.h>

#include "frame/pesquisa_sql.h"
#include "platform/errors.h"

namespace kb::frame {
namespace {

// Copies the list's lines so that a whole statement can be compared in one EXPECT_EQ.
std::vector<std::string> Lines(const StringList& l) {
  return l.lines();
}

TEST(Predicado, OperatorsGiveComparisonAndBoundValue) {
  struct Case {
    const char* op;
    const char* value;
    const char* cmp;
    const char* bound;
  };
  // The value is trimmed before use: "  silva " with "Contendo" becomes "%silva%", " 10 " with "="
  // becomes "10". An empty value gives "%%", which matches every row.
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

// Operator names are looked up exactly, case included, so "contendo" fails like "= 1 OR 1"; any
// name outside the table throws rather than reaching the statement.
TEST(Predicado, UnknownOperatorNeverReachesTheStatement) {
  EXPECT_THROW(Predicado("= 1 OR 1", "x"), kb::Exception);
  EXPECT_THROW(Predicado("contendo", "x"), kb::Exception);
}

TEST(LinhaCondicao, CaseButtonsShapeColumnAndValue) {
  struct Case {
    TCaixaPesquisa caixa;
    const char* line;
    const char* bound;
  };
  // " SãO " is first trimmed to "SãO"; Maiusculas then gives UPPER on the column and "SÃO%" as the
  // bound value, Minusculas gives LOWER and "são%", and Identico leaves both column and value as
  // they are. In every case the value goes only to :KB_PESQUISA.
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
  // The column name is double-quoted with each inner quote doubled, so A"B becomes "A""B".
  EXPECT_EQ("WHERE \"A\"\"B\" = :KB_PESQUISA",
            LinhaCondicao("A\"B", TCaixaPesquisa::Identico, "=", "1", bound));
}

TEST(Moldura, WrapsTheCallersStatement) {
  // The caller's statement becomes a subselect followed by two marker lines; the condition and the
  // sort lines are placed after their own marker.
  EXPECT_EQ((std::vector<std::string>{"SELECT * FROM (", "select 1 x from dual", ")",
                                      "/* Clausula WHERE */", "/* Clausula ORDER BY */"}),
            Lines(MontaMolduraPesquisa("select 1 x from dual")));
  // A sort column given to MontaMolduraPesquisa is trimmed and quoted and becomes the sixth line,
  // index 5, after the five frame lines.
  EXPECT_EQ("ORDER BY \"NOME\"", MontaMolduraPesquisa("s", "  NOME ")[5]);
  EXPECT_EQ((std::vector<std::string>{"SELECT T.*  FROM (", "s", ") T ", "/* Clausula WHERE */",
                                      "/* Clausula ORDER BY */"}),
            Lines(MontaMolduraSelecao("s")));
}

TEST(InsereCondicao, SearchesAndSortsKeepEachOther) {
  // The frame starts with six lines; InsereCondicao puts the condition right after the WHERE
  // marker, ahead of the ORDER BY marker, giving seven.
  StringList sql = MontaMolduraPesquisa("s", "CODIGO");
  InsereCondicao(sql, "WHERE a");
  EXPECT_EQ((std::vector<std::string>{"SELECT * FROM (", "s", ")", "/* Clausula WHERE */",
                                      "WHERE a", "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""}),
            Lines(sql));
  InsereOrdenacao(sql, "NOME");    // search, then sort: the condition stays
  InsereCondicao(sql, "WHERE b");  // sort, then search again: the sort stays, the old one goes
  EXPECT_EQ((std::vector<std::string>{"SELECT * FROM (", "s", ")", "/* Clausula WHERE */",
                                      "WHERE b", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}),
            Lines(sql));
  InsereOrdenacao(sql, "a\"b");
  EXPECT_EQ("ORDER BY \"a\"\"b\"", sql[sql.Count() - 1]);
  // Each insert replaces its own line rather than adding one, so after a condition and three sorts
  // the statement still has seven lines.
  EXPECT_EQ(7u, sql.Count());
}

TEST(OrdenaSQL, RewritesConditionAndSort) {
  struct Case {
    const char* s;
    const char* col;
    const char* want;
  };
  // OrdenaSQL lower-cases the WHERE and ORDER BY keywords and trims the condition; without a
  // previous sort it appends an ascending one. A sort that ends in an ASC or DESC marker on the
  // same column is turned around, a sort on another column is replaced by an ascending one, and a
  // sort on exactly the quoted column with no marker is removed.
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
  // The value is trimmed and put in capitals before the % signs are added: " são " gives "%SÃO%".
  EXPECT_EQ("%SÃO%", PadraoPesquisa(TModoPesquisa::Conteudo, " são "));
  EXPECT_EQ("SÃO%", PadraoPesquisa(TModoPesquisa::IniciadoPor, "são"));
  EXPECT_EQ("%SÃO", PadraoPesquisa(TModoPesquisa::FinalizadoPor, "são"));
  EXPECT_EQ("%%", PadraoPesquisa(TModoPesquisa::Conteudo, ""));
}

TEST(LinhaAtivo, FiltersByTheActivityColumn) {
  // Only active gives "= 1", only inactive gives "= 0", and both give no line at all, so every row
  // is shown.
  EXPECT_EQ("AND ATIVO = 1", LinhaAtivo("ATIVO", true, false));
  EXPECT_EQ("AND ATIVO = 0", LinhaAtivo("ATIVO", false, true));
  EXPECT_EQ("", LinhaAtivo("ATIVO", true, true));
  // A column text that is more than a name, or an empty one, throws EConvertError instead of
  // producing a filter line.
  EXPECT_THROW(LinhaAtivo("ATIVO = 1 OR 1", true, false), kb::EConvertError);
  EXPECT_THROW(LinhaAtivo("", true, false), kb::EConvertError);
}

}  // namespace
}  // namespace kb::frame

// ---------------------------------------------------------------------------------------------
// The dialogs on a real query.

#include "frame/pesquisa_global.h"
#include "frame/pesquisa_global5_report.h"
#include "support/db_fixture.h"
#include "support/test_ui.h"

namespace kb::frame {
namespace {

using ui::FormScript;
using ui::MsgDlgType;

class PesquisaTest : public kbtest::DbTest {
 protected:
  void SetUp() override {
    // Four rows: accented names, one with an apostrophe, one inactive row (3, Maria) and one name
    // in capitals (MARCOS), so the tests can show case, quoting and activity handling.
    Script(
        "CREATE TABLE KEMTO.TESTE_CLIENTE (CODIGO INTEGER, NOME TEXT, ATIVO INTEGER);"
        "INSERT INTO KEMTO.TESTE_CLIENTE VALUES (1, 'Água Clara', 1), (2, 'João d''Ávila', 1),"
        " (3, 'Maria', 0), (4, 'MARCOS', 1);");
  }

  static std::vector<std::string> Column(db::DataSet& ds, const std::string& field) {
    std::vector<std::string> out;
    // Walks from First to Eof, which leaves the cursor past the last row; tests that then accept a
    // row move it first, with Last or First.
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
    return out;
  }

  // A click on a column's title, as the grid gives it.
  static void ClicaTitulo(ui::DBGrid& grid, int coluna) {
    // Calls the grid's title-click handler directly with the column object, as a click on that
    // title would.
    grid.OnTitleClick(grid.Columns.at(coluna));
  }

  static constexpr const char* kClientes = "select CODIGO, NOME, ATIVO from KEMTO.TESTE_CLIENTE";
  kb::testing::TestUi ui_;
};

TEST_F(PesquisaTest, Global2SearchesTheChosenColumnAndGivesTheResultField) {
  TF_PesquisaGlobal2 dialog(&ui::App());
  ui_.ExpectModal("F_PesquisaGlobal2",
                  FormScript()
                      .Do([](ui::Form& f) {
                        auto& d = static_cast<TF_PesquisaGlobal2&>(f);
                        EXPECT_EQ("Contendo", d.ComboBox2->Text());  // DefaultOperator 1
                        EXPECT_EQ("NOME", d.ComboBox1->Text());      // DefaultField 2
                        // The first search lists all four rows before anything is typed.
                        EXPECT_EQ(4, d.Query().RecordCount());
                      })
                      .SetText("Word_Search", "mar")
                      .Click("B_Pesquisa")
                      .Do([](ui::Form& f) {
                        auto& q = static_cast<TF_PesquisaGlobal2&>(f).Query();
                        // "mar" with "Contendo" on NOME matches both Maria and MARCOS, so the
                        // search ignores case; Last then leaves MARCOS current and B_OK returns
                        // its CODIGO, 4.
                        EXPECT_EQ((std::vector<std::string>{"Maria", "MARCOS"}), Column(q, "NOME"));
                        q.Last();
                      })
                      .Click("B_OK"));
  const Variant codigo = dialog.Open(kClientes, 1, 2, 1, pgWordSearch);
  EXPECT_EQ(4, codigo.AsInteger());
}

TEST_F(PesquisaTest, EnterSearchesInTheTextAndAcceptsOnTheGrid) {
  TF_PesquisaGlobal2 dialog(&ui::App());
  ui_.ExpectModal("F_PesquisaGlobal2",
                  FormScript()
                      .SetText("Word_Search", "clara")
                      .Key(ui::kKeyEnter)  // the focus is on the search text at first
                      .Do([](ui::Form& f) {
                        // Enter in the search text runs the search, which finds only Água Clara;
                        // Enter on the grid then accepts that row, giving CODIGO 1.
                        EXPECT_EQ(1, static_cast<TF_PesquisaGlobal2&>(f).Query().RecordCount());
                      })
                      .Focus("DBGrid1")
                      .Key(ui::kKeyEnter));
  EXPECT_EQ(1, dialog.Open(kClientes, 1, 2, 1, pgWordSearch).AsInteger());
}

TEST_F(PesquisaTest, ApostropheIsSearchedLiterallyAndNeverEntersTheStatement) {
  TF_PesquisaGlobal2 dialog(&ui::App());
  ui_.ExpectModal("F_PesquisaGlobal2", FormScript()
                                           .Check("RadioIdentico")
                                           .SetText("Word_Search", "d'Á")
                                           .Click("B_Pesquisa")
                                           .Do([](ui::Form& f) {
                                             auto& q = static_cast<TF_PesquisaGlobal2&>(f).Query();
                                             EXPECT_EQ((std::vector<std::string>{"João d'Ávila"}),
                                                       Column(q, "NOME"));
                                             // With the exact-case button, "d'Á" finds only João
                                             // d'Ávila, and the statement text holds no "d'", so
                                             // the value was bound and not spliced into the
                                             // statement.
                                             EXPECT_EQ(std::string::npos, q.SQL.Text().find("d'"));
                                           })
                                           .Click("B_OK"));
  EXPECT_EQ(2, dialog.Open(kClientes, 1, 2, 1, pgWordSearch).AsInteger());
}

TEST_F(PesquisaTest, SortByTitleAndSearchKeepEachOther) {
  TF_PesquisaGlobal2 dialog(&ui::App());
  ui_.ExpectModal(
      "F_PesquisaGlobal2",
      FormScript()
          .Do([](ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal2&>(f);
            ClicaTitulo(*d.DBGrid1, 1);  // NOME
            // By NOME the codes come 2, 4, 3, 1, which matches byte order: capitals before lower
            // case, and the accented Á after every plain letter.
            EXPECT_EQ((std::vector<std::string>{"2", "4", "3", "1"}), Column(d.Query(), "CODIGO"));
            d.Word_Search->SetText("A");
            d.B_Pesquisa->Click();  // the sort stays
            // "A" with "Contendo" still matches all four names, and the order from the title click
            // survives the search.
            EXPECT_EQ((std::vector<std::string>{"2", "4", "3", "1"}), Column(d.Query(), "CODIGO"));
            d.ComboBox2->SetItemIndex(3);  // "="
            d.ComboBox1->SetItemIndex(2);  // ATIVO
            d.Word_Search->SetText("1");
            d.B_Pesquisa->Click();
            ClicaTitulo(*d.DBGrid1, 0);  // CODIGO: the condition stays
            // The ATIVO = 1 condition keeps rows 1, 2 and 4; the click on CODIGO then sorts them
            // without dropping it.
            EXPECT_EQ((std::vector<std::string>{"1", "2", "4"}), Column(d.Query(), "CODIGO"));
          })
          .Click("B_Cancela"));
  // Cancelling returns a null value and no row.
  EXPECT_TRUE(dialog.Open(kClientes, 1, 2, 1, pgWordSearch).IsNull());
}

TEST_F(PesquisaTest, Global5OneRowClosesTheDialogWithIt) {
  TF_PesquisaGlobal5 dialog(&ui::App());
  ui_.ExpectModal(
      "F_PesquisaGlobal5",
      FormScript()
          .Do([](ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal5&>(f);
            EXPECT_EQ("Iniciado", d.ComboBox2->Text());  // DefaultOperator 1
            EXPECT_FALSE(d.B_Localiza->Enabled);
            // sorted at first by OrderField
            EXPECT_EQ((std::vector<std::string>{"2", "4", "3", "1"}), Column(d.Query(), "CODIGO"));
          })
          .SetText("Word_Search", "jo")
          .Click("B_Localiza"));  // one row: the dialog closes
  // "jo" with "Iniciado" finds a single row, so the dialog closes and returns that row's NOME.
  EXPECT_EQ("João d'Ávila", dialog.Open(kClientes, 2, 2, 1, pgWordSearch, "NOME").AsString());
}

TEST_F(PesquisaTest, Global5HidesRowid) {
  TF_PesquisaGlobal5 dialog(&ui::App());
  ui_.ExpectModal("F_PesquisaGlobal5", FormScript()
                                           .Do([](ui::Form& f) {
                                             auto& d = static_cast<TF_PesquisaGlobal5&>(f);
                                             // A ROWID column is left out of the field list and
                                             // its grid column is hidden, so the default field 3
                                             // lands on NOME.
                                             EXPECT_EQ(-1, d.ComboBox1->Items.IndexOf("ROWID"));
                                             EXPECT_EQ("NOME", d.ComboBox1->Text());
                                             EXPECT_FALSE(d.DBGrid1->Columns[0].Visible);
                                           })
                                           .Click("B_Cancela"));
  dialog.Open("select 'x' ROWID, CODIGO, NOME from KEMTO.TESTE_CLIENTE", 2, 3, 1, pgWordSearch);
}

TEST_F(PesquisaTest, GlobalListsEverythingFirstAndKeepsTheAcceptedRow) {
  TF_PesquisaGlobal dialog(&ui::App());
  dialog.Query().SQL.Add(
      "select CODIGO, NOME from KEMTO.TESTE_CLIENTE where UPPER(NOME) like :WordSearch "
      "order by CODIGO");
  dialog.ResultField = 2;
  dialog.WordSearch = true;
  ui_.ExpectModal("F_PesquisaGlobal",
                  FormScript()
                      .Do([](ui::Form& f) {
                        auto& d = static_cast<TF_PesquisaGlobal&>(f);
                        // With WordSearch set, the first search binds "%%" to :WordSearch, so all
                        // four rows are listed.
                        EXPECT_EQ(4, d.Query().RecordCount());  // "%%" at first
                      })
                      .Check("RadioButton2")  // "Iniciado por"
                      .SetText("Word_Search", " mar ")
                      .Click("B_Pesquisa")
                      .Do([](ui::Form& f) {
                        auto& q = static_cast<TF_PesquisaGlobal&>(f).Query();
                        // " mar " with "Iniciado por" against UPPER(NOME) matches Maria and
                        // MARCOS; First leaves Maria current for B_OK.
                        EXPECT_EQ((std::vector<std::string>{"3", "4"}), Column(q, "CODIGO"));
                        q.First();
                      })
                      .Click("B_OK"));
  EXPECT_EQ("Maria", dialog.Open().AsString());
  // GetResults reads any field of the accepted row; field 1 is its CODIGO.
  EXPECT_EQ(3, dialog.GetResults(1).AsInteger());

  ui_.ExpectModal("F_PesquisaGlobal", FormScript().Click("B_Cancela"));
  EXPECT_TRUE(dialog.Open().IsNull());
  // Cancelling returns null but leaves the results of the last accepted row in place.
  EXPECT_EQ("Maria", dialog.GetResults(2).AsString());  // the row accepted before
}

TEST_F(PesquisaTest, OrdenaGridTogglesTheDirectionAndKeepsTheParameters) {
  TF_PesquisaGlobal dialog(&ui::App());
  dialog.Query().SQL.Add("select CODIGO, NOME from KEMTO.TESTE_CLIENTE where CODIGO > :minimo");
  // The rewrite keeps this bound parameter: CODIGO > 1 still holds, so only three names remain
  // after each sort.
  dialog.Query().ParamByName("minimo").SetAsInteger(1);
  ui_.ExpectModal("F_PesquisaGlobal",
                  FormScript()
                      .Do([](ui::Form& f) {
                        auto& d = static_cast<TF_PesquisaGlobal&>(f);
                        ClicaTitulo(*d.DBGrid1, 1);  // NOME ascending
                        EXPECT_EQ((std::vector<std::string>{"João d'Ávila", "MARCOS", "Maria"}),
                                  Column(d.Query(), "NOME"));
                        // A second click on the same title reverses the sort.
                        ClicaTitulo(*d.DBGrid1, 1);  // descending
                        EXPECT_EQ((std::vector<std::string>{"Maria", "MARCOS", "João d'Ávila"}),
                                  Column(d.Query(), "NOME"));
                      })
                      .Click("B_Cancela"));
  dialog.Open();
}

TEST_F(PesquisaTest, OrdenaGridPutsThePreviousStatementBackWhenTheSortFails) {
  TF_PesquisaGlobal dialog(&ui::App());
  // "where" inside a name splits the statement where it should not: the sort cannot run.
  dialog.Query().SQL.Add("select CODIGO SOMEWHERE_X, NOME from KEMTO.TESTE_CLIENTE");
  ui_.ExpectModal("F_PesquisaGlobal", FormScript()
                                          .Do([](ui::Form& f) {
                                            auto& d = static_cast<TF_PesquisaGlobal&>(f);
                                            const std::string before = d.Query().SQL.Text();
                                            ui::DBGrid* grid = d.DBGrid1;
                                            // OrdenaGrid throws EAbort after the failing sort; the
                                            // statement text is put back and the query again holds
                                            // all four rows.
                                            EXPECT_THROW(OrdenaGrid(grid, d.DBGrid1->Columns[1]),
                                                         EAbort);
                                            EXPECT_EQ(before, d.Query().SQL.Text());
                                            EXPECT_EQ(4, d.Query().RecordCount());
                                          })
                                          .Click("B_Cancela"));
  // The error the failed sort shows inside the modal dialog.
  ui_.ExpectMessage(MsgDlgType::Error, "Erro no filtro!");
  dialog.Open();
}

// ---- The selection dialog

class SelecaoTest : public PesquisaTest {
 protected:
  TF_PesquisaGlobal5Report dialog_{&ui::App()};
};

TEST_F(SelecaoTest, TicksGiveTheResultFieldOfEveryTickedRow) {
  auto& p = dialog_.parametrosPesquisa;
  // SEL holds each row's tick; the condition keeps three rows, and ResultField 2 makes the list
  // hold each ticked row's NOME.
  p.Sql = "select 0 SEL, CODIGO, NOME from KEMTO.TESTE_CLIENTE where CODIGO < 4";
  p.utilizaMultiplasSelecao = true;
  p.ResultField = 2;
  ui_.ExpectModal("F_PesquisaGlobal5Report",
                  FormScript()
                      .Do([](ui::Form& f) {
                        auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
                        // With multiple selection the tick panel shows; with no ATIVO column the
                        // activity panel stays hidden.
                        EXPECT_TRUE(d.pnlMultiplasSelecao->Visible);
                        EXPECT_FALSE(d.pnlAtivo->Visible);
                        EXPECT_EQ(3, d.Query()->RecordCount());
                        // SEL is not offered as a search field; its grid column shows with an
                        // empty title.
                        EXPECT_EQ(-1, d.ComboBox1->Items.IndexOf("SEL"));
                        EXPECT_TRUE(d.cxGrid1->Columns[0].Visible);
                        EXPECT_EQ("", d.cxGrid1->Columns[0].Caption);
                        EXPECT_FALSE(d.cxGrid1->Columns[3].Visible);
                        d.Query()->SetRecNo(2);
                      })
                      .Click("b_SelecionarTodos")
                      .Click("b_InverterSelecao")
                      .Click("b_InverterSelecao")
                      .Do([](ui::Form& f) {
                        auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
                        // Selecting all and inverting twice leaves every row ticked and keeps the
                        // current row where it was.
                        EXPECT_EQ(2, d.Query()->RecNo());  // back on the row it was
                        d.Query()->Edit();
                        d.Query()->FieldByName("SEL").SetAsInteger(0);  // untick the second
                        d.Query()->Post();
                      })
                      .Click("B_OK"));
  auto lista = dialog_.Open();
  ASSERT_TRUE(lista);
  // Rows 1 and 3 remain ticked, so the list holds Água Clara and Maria.
  EXPECT_EQ((std::vector<std::string>{"Água Clara", "Maria"}), lista->lines());
  EXPECT_TRUE(dialog_.parametrosPesquisa.Sql.empty());  // reset after every Open
  // Ticking does not touch the table, which still has four rows.
  EXPECT_EQ(4, QueryValue("select count(*) from KEMTO.TESTE_CLIENTE").AsInteger());
}

TEST_F(SelecaoTest, OneRowWithTicksClosesAtOnceWithEveryField) {
  auto& p = dialog_.parametrosPesquisa;
  p.Sql = "select 0 SEL, CODIGO, NOME from KEMTO.TESTE_CLIENTE where CODIGO = 2";
  p.utilizaMultiplasSelecao = true;
  // One row with ticks returns at once, and the list holds every field in column order: SEL,
  // CODIGO and NOME.
  auto lista = dialog_.Open();  // the first search finds one row: no modal loop
  ASSERT_TRUE(lista);
  EXPECT_EQ((std::vector<std::string>{"0", "2", "João d'Ávila"}), lista->lines());
}

TEST_F(SelecaoTest, ActivityColumnFiltersAndNeedsOneBox) {
  auto& p = dialog_.parametrosPesquisa;
  // A fifth, inactive row, so that "only inactive" finds two rows.
  Exec("INSERT INTO KEMTO.TESTE_CLIENTE VALUES (5, 'Pedro', 0)");
  p.Sql = "select CODIGO, NOME, ATIVO from KEMTO.TESTE_CLIENTE";  // holds ATIVO
  p.DefaultOperator = 3;                                          // "Contendo"
  ui_.ExpectModal(
      "F_PesquisaGlobal5Report",
      FormScript()
          .Do([](ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
            EXPECT_TRUE(d.pnlAtivo->Visible);
            EXPECT_EQ(-1, d.ComboBox1->Items.IndexOf("ATIVO"));
            EXPECT_FALSE(d.cxGrid1->Columns[3].Visible);  // ATIVO's own column
            // An ATIVO column brings up the activity boxes, leaves the field list, and at first
            // only active rows are shown.
            EXPECT_EQ((std::vector<std::string>{"1", "2", "4"}), Column(*d.Query(), "CODIGO"));
          })
          .Check("chkInativos")  // both: every row
          .Do([](ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
            EXPECT_EQ(5, d.Query()->RecordCount());
            d.Query()->SetRecNo(3);
            // Row 3 is Maria, which is inactive; its font colour differs from that of active rows.
            EXPECT_EQ(0xFFu, d.CorDaLinha(false).fonte);  // inactive: red
            EXPECT_EQ(6956042u, d.CorDaLinha(true).fundo);
          })
          .Check("chkAtivos", false)  // only inactive
          .Do([](ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
            // Only inactive: rows 3 and 5.
            EXPECT_EQ((std::vector<std::string>{"3", "5"}), Column(*d.Query(), "CODIGO"));
          })
          .Check("chkInativos", false)  // neither: the message, no search
          .Click("B_Cancela"));
  // With neither box ticked the dialog shows this message and runs no search; after the cancel,
  // Open returns no list.
  ui_.ExpectMessage(MsgDlgType::Information,
                    "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
  EXPECT_FALSE(dialog_.Open());
}

TEST_F(SelecaoTest, GridShowsAtMostNineDataColumns) {
  auto& p = dialog_.parametrosPesquisa;
  // Ten data columns in two rows, so the grid's column limit comes into play.
  p.Sql =
      "select 1 C1, 2 C2, 3 C3, 4 C4, 5 C5, 6 C6, 7 C7, 8 C8, 9 C9, 10 C10 from dual "
      "union all select 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 from dual";
  ui_.ExpectModal("F_PesquisaGlobal5Report", FormScript()
                                                 .Do([](ui::Form& f) {
                                                   auto& d =
                                                       static_cast<TF_PesquisaGlobal5Report&>(f);
                                                   EXPECT_FALSE(d.cxGrid1->Columns[0].Visible);
                                                   EXPECT_EQ("C1", d.cxGrid1->Columns[1].FieldName);
                                                   // Grid column 0 is hidden and the data start at
                                                   // column 1, so C1 to C9 fill columns 1 to 9 and C10,
                                                   // at column 10, stays hidden.
                                                   EXPECT_EQ("C9", d.cxGrid1->Columns[9].FieldName);
                                                   for (int c = 1; c <= 9; ++c)
                                                     EXPECT_TRUE(d.cxGrid1->Columns[c].Visible);
                                                   EXPECT_FALSE(d.cxGrid1->Columns[10].Visible);
                                                 })
                                                 .Click("B_OK"));
  auto lista = dialog_.Open();
  ASSERT_TRUE(lista);
  // Hiding a column does not shorten the result: the list holds all ten values of the accepted
  // row.
  EXPECT_EQ(10u, lista->Count());  // the row's every field, the tenth included
}

}  // namespace
}  // namespace kb::frame
