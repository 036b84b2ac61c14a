// The title list of the collection-instruction form against the schema: the first list, the
// company list, searches as the database compares, pending titles left out, the accumulating
// search-and-add, the period and closed-folder templates, sorting.
#include <gmock/gmock.h>

#include "frame/data_module.h"
#include "instructions/instrucao_fixture.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace kbtest {
namespace {

using ::testing::ElementsAre;
using kb::ui::ModalResult;
using kb::ui::MsgDlgType;

TEST_F(InstrucaoTest, FirstListHoldsEveryOpenTitleOfEveryCompany) {
  auto& f = Form();
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 102, 103, 104}));
  // The permission function limits the company list only; the code reads as Oracle writes "09".
  EXPECT_EQ(f.DBLookupComboBox1->Items.lines(),
            (std::vector<std::string>{"( 01) Kemto Matriz", "( 05) Cinco Comércio", "<Todas>"}));
  EXPECT_EQ(f.DBLookupComboBox1->Text(), "<Todas>");
  EXPECT_EQ(f.ComboBox1->Text(), "Favorecido");
  EXPECT_EQ(f.ComboBox2->Text(), "Contendo");
  EXPECT_TRUE(f.b_adiciona->Enabled);
  EXPECT_FALSE(f.b_confirmar->Enabled);
  EXPECT_FALSE(f.pnlMoraMulta->Visible);
  EXPECT_EQ(f.Lb_Instrucao->Caption, "< Nenhum >");
  // Choosing a company narrows the next search to it.
  f.DBLookupComboBox1->SetText("( 05) Cinco Comércio");
  Pesquisa("Numero", "Iniciado", "T");
  EXPECT_EQ(Chaves(), (std::vector<int>{104}));
}

TEST_F(InstrucaoTest, SearchesCompareAsTheDatabaseWould) {
  struct Case {
    const char* campo;
    const char* operador;
    const char* valor;
    const char* caixa;  // radio button on, or ""
    std::vector<int> chaves;
  };
  const Case kCases[] = {
      {"Favorecido", "Contendo", "", "", {101, 102, 103}},  // every row whose field is not null
      {"Vencimento", "=", "01/04/2024", "", {101, 103}},
      {"Vencimento", "Contendo", "/04/", "", {101, 102, 103}},
      {"Valor", ">", "100", "", {101, 102}},
      {"Valor", "=", "250,1", "", {102}},
      {"Chave", "Finalizado", "3", "", {103}},
      {"Numero", "Iniciado", "t-10", "RadioMaiuscula", {101, 102, 103, 104}},
      {"Numero", "Iniciado", "t-10", "RadioIdentico", {}},
      {"Favorecido", "Contendo", "CASA DO PÃO", "RadioMinuscula", {}},
      {"Favorecido", "=", "x' OR '1'='1", "", {}},
      {"Vencimento", "=", "", "", {}},  // an empty date is null: nothing equals it
  };
  auto& f = Form();
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.campo) + " " + c.operador + " " + c.valor + " " + c.caixa);
    for (auto* r : {f.RadioMaiuscula, f.RadioMinuscula, f.RadioIdentico}) r->Checked = r->Name == c.caixa;
    Pesquisa(c.campo, c.operador, c.valor);
    EXPECT_EQ(Chaves(), c.chaves);
  }
  // A typed value that does not convert is the conversion error; nothing of it reaches the text.
  f.RadioMaiuscula->Checked = false;
  EXPECT_THROW(Pesquisa("Vencimento", "<", "32/13/2024"), kb::EConvertError);
  EXPECT_THROW(Pesquisa("Valor", "<", "abc"), kb::EConvertError);
  for (const auto& linha : f.Q_Titulo->SQL) EXPECT_FALSE(kb::Contains(linha, "abc"));
}

TEST_F(InstrucaoTest, PendingTitlesLeaveTheListAndComeBackWhenRemoved) {
  auto& f = Form();
  Instrucao("1");
  f.Q_Titulo->SetRecNo(2);  // T-102
  ui_.ExpectModal("F_Instrucao_Titulo_Detalhe", kb::ui::FormScript().KeyDown({kb::ui::kKeyInsert}));
  f.DBGrid1->SetFocus();
  f.KeyDown({kb::ui::kKeyInsert});  // the grid's "&Adiciona"; the dialog's "&OK"
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 103, 104}));
  EXPECT_EQ(Value("select count(*) from kemto.clausula_in where chave = 6 and numero = 102").AsInteger(), 1);
  // A later search keeps it out too.
  Pesquisa("Numero", "Iniciado", "T-10");
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 103, 104}));
  EXPECT_EQ(f.Label6->Caption, "250,10");
  f.DBGrid2->SetFocus();
  f.KeyDown({kb::ui::kKeyDelete, true});  // the pending grid's "&Remove"
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 102, 103, 104}));
  EXPECT_EQ(f.Label6->Caption, "0,00");
  EXPECT_FALSE(f.b_remove->Enabled);
  EXPECT_FALSE(f.b_confirmar->Enabled);
}

TEST_F(InstrucaoTest, SearchesAndAddsAccumulateTheirHitsUntilTheFormIsShownAgain) {
  auto& f = Form();
  Instrucao("1");
  // Each search-and-add adds its hits; the dialog of the add is cancelled, so nothing is pending.
  ui_.ExpectModal("F_Instrucao_Titulo_Detalhe", kb::ui::FormScript().Click("B_Cancela"));
  f.ComboBox1->SetText("Numero");
  f.ComboBox2->SetText("=");
  f.Word_Search->SetText("T-103");
  f.SpeedButton2->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{103}));
  ui_.ExpectModal("F_Instrucao_Titulo_Detalhe", kb::ui::FormScript().Click("B_Cancela"));
  f.Word_Search->SetText("T-101");
  f.SpeedButton2->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 103}));
  EXPECT_TRUE(f.Q_Instrucao->IsEmpty());
  // A search-and-add without hits adds nothing and opens no dialog.
  f.Word_Search->SetText("T-999");
  f.SpeedButton2->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 103}));
  // A plain search starts from its own template again.
  Pesquisa("Numero", "Iniciado", "T-10");
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 102, 103, 104}));
  f.Show();
  EXPECT_EQ(Value("select count(*) from kemto.clausula_in where chave = 0").AsInteger(), 0);
}

TEST_F(InstrucaoTest, PeriodAndClosedFolderTemplates) {
  auto& f = Form();
  Pesquisa("Numero", "Iniciado", "T");
  // Ticked after a search without a period: the rebuild keeps the saved text and binds no date.
  f.CheckBox1->SetChecked(true);
  EXPECT_EQ(f.AdrockDateTimeEdit1->Date, kb::Clock::Today());
  kb::frame::Data_Base().EnableTrace(true);
  f.Montar_SQL_Titulo();
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 102, 103, 104}));
  for (const auto& bind : kb::frame::Data_Base().Trace().back().binds)
    EXPECT_NE(kb::UpperCaseAscii(bind.first), "DATA_INICIAL");
  // A search with the period ticked takes the due-date template, or the issue-date one.
  f.AdrockDateTimeEdit1->SetDate(kb::EncodeDate(2024, 4, 1));
  f.AdrockDateTimeEdit2->SetDate(kb::EncodeDate(2024, 4, 10));
  f.B_Pesquisa->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 103}));
  f.RadioButton2->SetChecked(true);
  f.AdrockDateTimeEdit1->SetDate(kb::EncodeDate(2024, 3, 2));
  f.AdrockDateTimeEdit2->SetDate(kb::EncodeDate(2024, 3, 3));
  f.B_Pesquisa->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{102, 103}));
  // The closed folders: the option unticks the period; only titles of closed shipment lists.
  f.CheckBox2->SetChecked(true);
  EXPECT_FALSE(f.CheckBox1->Checked);
  EXPECT_TRUE(f.cbEspecie->Visible);
  f.B_Pesquisa->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{101}));
  EXPECT_EQ(f.Q_Titulo->FieldByName("Favorecido").AsString(), "ANA COMÉRCIO");
  f.cbEspecie->SetChecked(true);
  EXPECT_TRUE(f.edEspecie->Enabled);
  f.edEspecie->SetText("NP");
  f.edEspecieExit();
  EXPECT_EQ(f.lbEspecie->Caption, "NOTA PROMISSÓRIA");
  f.B_Pesquisa->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{}));
  f.edEspecie->SetText("DM");
  f.B_Pesquisa->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{101}));
  // An instruction that goes to the bank takes the title out of the closed folders.
  Exec("INSERT INTO KEMTO_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
       " SEQUENCIAL_TITULO_RECEBER, DATA) VALUES (900, 1, 101, SYSDATE)");
  f.B_Pesquisa->Click();
  EXPECT_EQ(Chaves(), (std::vector<int>{}));
}

TEST_F(InstrucaoTest, SortingByAColumnTitleKeepsOneOrderAndTheRebuildDropsIt) {
  auto& f = Form();
  f.DBGrid1->TitleClick(7);  // "Valor"
  EXPECT_EQ(Chaves(), (std::vector<int>{104, 103, 102, 101}));
  f.DBGrid1->TitleClick(3);  // "Numero"
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 102, 103, 104}));
  int orders = 0;
  for (const auto& l : f.Q_Titulo->SQL) orders += kb::Contains(l, "ORDER BY \"");
  EXPECT_EQ(orders, 1);
  f.DBGrid1->TitleClick(7);
  f.Montar_SQL_Titulo();
  EXPECT_EQ(Chaves(), (std::vector<int>{101, 102, 103, 104}));
  // Selecting every row, then the first is current.
  f.b_seleciona->Click();
  EXPECT_EQ(f.TitulosSelecionados(), 4);
  EXPECT_EQ(f.Q_Titulo->RecNo(), 1);
}

// The bank's number of a title is the text stored ("00012345", not 12345) in the list and in
// the pending list; sorted by that column, titles without one come last, as Oracle orders NULLs.
TEST_F(InstrucaoTest, TheBankNumberIsItsTextAndTitlesWithoutOneSortLast) {
  auto& f = Form();
  f.DBGrid1->TitleClick(4);  // NUMERO_TITULO_BANCO
  EXPECT_EQ(Chaves(), (std::vector<int>{102, 101, 103, 104}));
  kb::db::Query& q = *f.Q_Titulo;
  q.First();
  EXPECT_EQ(q.FieldByName("NUMERO_TITULO_BANCO").AsString(), "00012345");
  Instrucao("1");
  q.First();
  ui_.ExpectModal("F_Instrucao_Titulo_Detalhe", kb::ui::FormScript().Click("B_OK"));
  f.b_adiciona->Click();
  EXPECT_EQ(f.Q_Instrucao->FieldByName("NUMERO_TITULO_BANCO").AsString(), "00012345");
}

}  // namespace
}  // namespace kbtest
