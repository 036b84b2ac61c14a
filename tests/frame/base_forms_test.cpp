// The base forms: Enter as next control in each class, the single forms' globals and Esc, the
// print guard and the permission check, the detail grid's modes, and the base report's logo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/base_forms.h"
#include "frame/kemto.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "support/db_fixture.h"
#include "support/frame_globals.h"
#include "support/golden.h"
#include "support/pdf_fixtures.h"
#include "support/test_ui.h"

namespace kb::frame {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using kb::testing::TestUi;
using ui::FormScript;
using ui::ModalResult;
using ui::MsgDlgType;

enum class Kind { Edit, Memo, Grid, GridSite };
enum class Outcome { NextControl, KeptByControl, NextColumn };

// Edit E1, the control under test, Edit E3, on a form of the class.
template <class F>
Outcome PressEnterOn(Kind kind) {
  // Each call builds a fresh form, so no focus, text or column state carries over from one case to
  // the next.
  F form;
  auto* e1 = new ui::Edit(&form, "E1");
  e1->TabOrder = 0;
  ui::Control* c = nullptr;
  ui::DBGrid* grid = nullptr;
  // Only the two grid kinds also set grid, so the column set-up below and the NextColumn check
  // apply to them alone.
  switch (kind) {
    case Kind::Edit: c = new ui::Edit(&form, "C"); break;
    case Kind::Memo: c = new ui::Memo(&form, "C"); break;
    case Kind::Grid: c = grid = new ui::DBGrid(&form, "C"); break;
    case Kind::GridSite: c = grid = new ui::CxGrid(&form, "C"); break;
  }
  // Tab orders 0, 1 and 2 put C between E1 and E3, so "next control" from C can only mean E3.
  c->TabOrder = 1;
  auto* e3 = new ui::Edit(&form, "E3");
  e3->TabOrder = 2;
  if (grid) {
    grid->Columns = {{"A", "A"}, {"B", "B"}, {"C", "C"}};
    // Starting on the last of three columns means a grid that takes Enter as "next column" wraps
    // from index 2 to 0, which is what the check below looks for.
    grid->SelectedIndex = 2;  // the last column
  }
  c->SetFocus();
  form.KeyPress(ui::kKeyEnter);
  // Focus on E3 gives NextControl. In every other outcome focus must still be on C, which the next
  // line asserts.
  if (form.ActiveControl == e3) return Outcome::NextControl;
  EXPECT_EQ(form.ActiveControl, c);
  // A grid whose column went from 2 to 0 kept the key to change column.
  if (grid && grid->SelectedIndex == 0) return Outcome::NextColumn;
  // A memo that kept the key must show it by holding one new line.
  if (auto* memo = dynamic_cast<ui::Memo*>(c)) {
    EXPECT_EQ(memo->Lines.Count(), 1u);  // Enter made a new line
  }
  // An Edit or a grid that kept focus and column also ends here.
  return Outcome::KeptByControl;
}

TEST(BaseFormsEnter, EachClassMovesOnOrLetsItsKeepersHaveTheKey) {
  struct Case {
    const char* form;
    Outcome (*press)(Kind);
    Outcome edit, memo, grid, site;
  };
  // One-letter aliases keep each row readable. For example, the TFilter row reads: an Edit moves
  // on, a Memo keeps the key, a DBGrid goes to its next column, and a CxGrid moves on.
  const auto N = Outcome::NextControl, K = Outcome::KeptByControl, G = Outcome::NextColumn;
  const Case cases[] = {
      {"TF_Single_Form", &PressEnterOn<TF_Single_Form>, N, N, G, N},
      {"TF_Print_Form", &PressEnterOn<TF_Print_Form>, N, N, G, N},
      {"TFilter", &PressEnterOn<TFilter>, N, K, G, N},
      {"TF_Detail_Grid", &PressEnterOn<TF_Detail_Grid>, N, K, G, N},
      {"TF_Single_Form5", &PressEnterOn<TF_Single_Form5>, N, K, G, K},
  };
  // SCOPED_TRACE puts the class name on any failure inside the loop, because the four checks are
  // identical for every class.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.press(Kind::Edit), c.edit);
    EXPECT_EQ(c.press(Kind::Memo), c.memo);
    EXPECT_EQ(c.press(Kind::Grid), c.grid);
    EXPECT_EQ(c.press(Kind::GridSite), c.site);
  }
}

// Only Enter is handled by the form. A letter stays with the focused edit and becomes its text.
TEST(BaseFormsEnter, OtherKeysAreLeftToTheControl) {
  TF_Single_Form form;
  auto* edit = new ui::Edit(&form, "E1");
  new ui::Edit(&form, "E2");
  edit->SetFocus();
  form.KeyPress('x');
  EXPECT_EQ(form.ActiveControl, edit);
  EXPECT_EQ(edit->Text, "x");
}

TEST(BaseForms, SingleFormKeepsTheActiveFormsNameAndClosesOnEsc) {
  // The guard puts the frame globals back after the test. The two assignments below give a known
  // start, so the checks cannot pass on leftovers.
  kbtest::FrameGlobalsGuard globals;
  TestUi ui;
  FormCriado = false;
  NomeFormAtivo.clear();
  {
    auto form = ui::CreateForm<TF_Single_Form>(nullptr, "F_Instrucao_Titulo");
    EXPECT_TRUE(FormCriado);
    EXPECT_EQ(form->B_Sair->Hint, "Cerra la pantalla");
    EXPECT_EQ(form->Sair1->Caption, "&Salir");
    // The script checks the global while the modal is up, then sends Esc. The expected Cancel
    // result shows that Esc closes the form.
    ui.ExpectModal("F_Instrucao_Titulo", FormScript()
                                             .Do([](ui::Form&) {
                                               EXPECT_EQ(NomeFormAtivo, "F_Instrucao_Titulo");
                                             })
                                             .Key(ui::kKeyEscape));
    EXPECT_EQ(form->ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(NomeFormAtivo, "F_Instrucao_Titulo");
  }
  EXPECT_EQ(NomeFormAtivo, "");  // emptied when the form goes
  // TF_Single_Form5 is checked for its own captions, the glyph above the button and the separator
  // panel, all of which differ from TF_Single_Form.
  auto form5 = ui::CreateForm<TF_Single_Form5>(nullptr, "F_ProcessarContabilizacaoInconsistencia");
  EXPECT_EQ(form5->B_Sair->Hint, "Fechar a tela");
  EXPECT_EQ(form5->Sair1->Caption, "&Sair");
  EXPECT_TRUE(form5->B_Sair->GlyphAbove);
  ASSERT_NE(form5->Panel_Separator_1, nullptr);
}

// A receipt dialog as the cheque printing builds it on the print form: its own handler on
// B_Imprime, which the base wraps when the form is created.
struct ReceiptDialog : TF_Print_Form {
  ReceiptDialog() : TF_Print_Form(nullptr, "F_Relatorio_Recibo") {
    pending = new ui::Edit(this, "Edit_Pendente");
    // Counting OnExit lets the test see that the base takes focus off the edit before the print
    // work runs.
    pending->OnExit = [this] { ++edits_finished; };
    // OnClick is set before Created() below, so the base's wrapping finds this handler in place.
    B_Imprime->OnClick = [this] {
      TF_Print_Form::B_ImprimeClick();
      ++prints;
      // A second click arriving while the first one's work runs (the message loop delivers it).
      ui::App().Guard(B_Imprime, [this] { B_Imprime->Click(); });
      // The throw comes after the count, so a failing click still counts. That is why the third
      // click makes prints 3: the first, the failing one, and the last.
      if (fail) throw EInOutError("impressora indisponível");
    };
    Created();
  }
  ui::Edit* pending;
  int prints = 0;
  int edits_finished = 0;
  bool fail = false;
};

TEST(BaseForms, PrintGuardRunsADoubleClickOnceAndClearsAfterAFailure) {
  TestUi ui;
  ReceiptDialog dialog;
  dialog.pending->SetFocus();
  dialog.B_Imprime->Click();
  EXPECT_EQ(dialog.prints, 1);
  EXPECT_EQ(dialog.edits_finished, 1);  // the focus was taken away first
  EXPECT_EQ(dialog.ActiveControl, nullptr);
  // BotaoClicado is false once the handler returns, so the guard does not stay set between clicks.
  EXPECT_FALSE(dialog.BotaoClicado());

  dialog.fail = true;
  EXPECT_THROW(dialog.B_Imprime->Click(), EInOutError);
  // It is also false after the exception. If it stayed set, the click that follows would be
  // swallowed and prints would stay at 2.
  EXPECT_FALSE(dialog.BotaoClicado());
  dialog.fail = false;
  dialog.B_Imprime->Click();
  EXPECT_EQ(dialog.prints, 3);
  // B_Visualiza had no handler of the descendant: the guarded click does nothing.
  dialog.B_Visualiza->Click();
  // An empty transcript means no message or dialog came from the click.
  EXPECT_THAT(ui.Transcript(), ::testing::IsEmpty());
}

class PrintPermissionTest : public kbtest::DbTest {};

TEST_F(PrintPermissionTest, ButtonsFollowThePrintPermissionOnTheFormsName) {
  ReceiptDialog dialog;
  // OnShow reads the permission each time it runs. With no permission row, both print buttons are
  // disabled.
  dialog.OnShow();
  EXPECT_FALSE(dialog.B_Imprime->Enabled);
  EXPECT_FALSE(dialog.B_Visualiza->Enabled);
  // The row holds the form's name in upper case while the dialog's name is mixed case, and the
  // next OnShow still enables both buttons.
  Exec("INSERT INTO KEMTO.PERMISSAO_USUARIO (USUARIO, FORMULARIO, ACAO)"
       " VALUES (USER, 'F_RELATORIO_RECIBO', 'PRINT')");
  dialog.OnShow();
  EXPECT_TRUE(dialog.B_Imprime->Enabled);
  EXPECT_TRUE(dialog.B_Visualiza->Enabled);
}

// A modify dialog on the detail grid: one edit bound by hand to the table's NOME.
struct ModifyDialog : TF_Detail_Grid {
  ModifyDialog() : TF_Detail_Grid(nullptr, "F_Impressao_Cheque_Modifica_Pradone") {
    nome = new ui::Edit(this, "Edit_Nome");
    valor = new ui::Edit(this, "Edit_Valor");
    auto* panel = new ui::Panel(this, "Panel1");
    inner = new ui::Edit(panel, "Edit_Interno");
    // FirstTabField is where focus is expected when the dialog shows and after each OK in New
    // mode.
    FirstTabField = nome;
    // Every change is written straight to MainTable, so a mode call must have set MainTable before
    // any text changes.
    nome->OnChange = [this] { MainTable->FieldByName("NOME").SetAsString(nome->Text); };
    Created();
  }
  ui::Edit* nome;
  ui::Edit* valor;
  ui::Edit* inner;
};

// ui is declared before dialog, so it is built first and exists while the dialog is constructed.
// SetUp leaves one posted record, "Antigo".
struct DetailGridTest : ::testing::Test {
  void SetUp() override {
    table.Name = "T_Cheque";
    table.DefineField("NOME", db::FieldType::String, 40);
    table.Open();
    table.Append();
    table.FieldByName("NOME").SetAsString("Antigo");
    table.Post();
  }
  std::string Names() {
    std::string out;
    // Walks from the first record and joins each NOME with ";", giving, for example,
    // "Antigo;Primeiro;".
    for (table.First(); !table.Eof(); table.Next()) out += table.FieldByName("NOME").AsString() + ";";
    return out;
  }
  TestUi ui;
  db::MemDataSet table;
  ModifyDialog dialog;
};

// ShowModal without a mode call reports the error and marks the application terminated.
// ResetTerminated clears that flag so later tests are not affected.
TEST_F(DetailGridTest, ShownWithoutAModeItReportsAndEndsTheApplication) {
  ui.ExpectMessage(MsgDlgType::Error, "Procedimento inválido de ativação do formulário.")
      .ExpectModal("F_Impressao_Cheque_Modifica_Pradone", FormScript().Click("B_Cancela"));
  dialog.ShowModal();
  EXPECT_TRUE(ui::App().Terminated());
  ui::App().ResetTerminated();
}

TEST_F(DetailGridTest, AlterPostsOnOkAndCancelsWhenClosedOtherwise) {
  ui.ExpectModal("F_Impressao_Cheque_Modifica_Pradone",
                 FormScript()
                     .Do([&](ui::Form& f) { EXPECT_EQ(f.ActiveControl, dialog.nome); })
                     .SetText("Edit_Nome", "Novo")
                     .Click("B_OK"));
  dialog.AlteraRegistro(&table);
  EXPECT_EQ(Names(), "Novo;");
  // press_ok records that the dialog was left through OK.
  EXPECT_TRUE(dialog.press_ok);

  ui.ExpectModal("F_Impressao_Cheque_Modifica_Pradone",
                 FormScript().SetText("Edit_Nome", "Descartado").Key(ui::kKeyEscape).Close());
  dialog.AlteraRegistro(&table);
  EXPECT_FALSE(dialog.press_ok);
  EXPECT_EQ(table.State(), db::DataSetState::Browse);
  EXPECT_EQ(Names(), "Novo;");
}

// The dialog made once by its form and not showing: its close path (FormClose -> B_CancelaClick
// -> Close) runs once and cancels the pending change, without calling itself again.
TEST_F(DetailGridTest, ClosedWhileNotShowingItCancelsOnce) {
  // MainTable is set by hand, without a mode call, as a dialog that was created but never shown
  // would have it.
  dialog.MainTable = &table;
  table.First();
  table.Edit();
  table.FieldByName("NOME").SetAsString("Pendente");
  // B_Cancela undoes the pending edit, so the name goes back to "Antigo".
  dialog.B_Cancela->Click();
  EXPECT_EQ(table.State(), db::DataSetState::Browse);
  EXPECT_EQ(Names(), "Antigo;");
  // A later Close must not start the cancel path a second time, and it leaves the form not
  // showing.
  dialog.Close();
  EXPECT_FALSE(dialog.Showing());
}

// Each OK posts the record and opens a new one. Cancel on the third discards "Terceiro", so only
// two names are added after "Antigo".
TEST_F(DetailGridTest, NewStaysOpenWithANewRecordAfterEachOk) {
  ui.ExpectModal("F_Impressao_Cheque_Modifica_Pradone",
                 FormScript()
                     .SetText("Edit_Nome", "Primeiro")
                     .Click("B_OK")
                     .SetText("Edit_Nome", "Segundo")
                     .Click("B_OK")
                     .Do([&](ui::Form& f) { EXPECT_EQ(f.ActiveControl, dialog.nome); })
                     .SetText("Edit_Nome", "Terceiro")
                     .Click("B_Cancela"));
  dialog.NovoRegistro(&table);
  EXPECT_EQ(Names(), "Antigo;Primeiro;Segundo;");
}

// Consult mode disables the form's direct children except OK, leaves the table in Browse, and
// records valor as ObjectField with class "TEdit".
TEST_F(DetailGridTest, ConsultDisablesTheFormsOwnControlsButOk) {
  ui.ExpectModal("F_Impressao_Cheque_Modifica_Pradone", FormScript().Click("B_OK"));
  dialog.ConsultaRegistro(&table);
  EXPECT_FALSE(dialog.nome->Enabled);
  EXPECT_FALSE(dialog.valor->Enabled);
  EXPECT_TRUE(dialog.inner->Enabled);  // not a direct child of the form
  EXPECT_TRUE(dialog.B_OK->Enabled);
  EXPECT_EQ(dialog.ObjectField, dialog.valor);
  EXPECT_EQ(dialog.ObjectFieldClass, "TEdit");
  EXPECT_EQ(table.State(), db::DataSetState::Browse);
}

// Cancelling the table first leaves nothing to post, so OK's post fails. The error is shown as a
// message, ModalResult stays None, press_ok is still set, and the form remains open until
// B_Cancela.
TEST_F(DetailGridTest, FailingPostLeavesTheFormOpenWithOkPressed) {
  ui.ExpectModal("F_Impressao_Cheque_Modifica_Pradone",
                 FormScript()
                     .Do([&](ui::Form&) { table.Cancel(); })  // nothing left to post
                     .Click("B_OK")
                     .Do([&](ui::Form& f) {
                       EXPECT_EQ(f.ModalResultValue, ModalResult::None);
                       EXPECT_TRUE(dialog.press_ok);
                     })
                     .Click("B_Cancela"))
      .ExpectMessage(MsgDlgType::Error, "T_Cheque: Dataset not in edit or insert mode");
  dialog.AlteraRegistro(&table);
}

class BaseReportTest : public kbtest::DbTest {
 protected:
  void SetUp() override {
    // Company 1 gets a small JPEG as its logo, and the tests compare the image against these same
    // bytes.
    logo = kb::testing::TinyJpeg(8, 4);
    Exec("INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO)"
         " VALUES (1, 'Kemto', :logo)",
         {{"logo", kb::Variant::FromBlob(logo)}});
  }
  std::string logo;
};

TEST_F(BaseReportTest, HeaderAndFooterLayOutWithTheCompanyLogoLoadedOnce) {
  TF_Relatorio_Default r;
  r.QRLabel1->Caption = "Inconsistências Arquivo Remessa Pag-For";
  EXPECT_TRUE(kb::testing::MatchesGolden("report/base_report.txt", r.RenderText()));
  // Tag 1 marks the image as filled from the company's logo.
  EXPECT_EQ(r.QRImage1->Tag, 1);
  // Clearing the logo in the database and rendering again leaves the loaded picture in place, so
  // the logo is read only once per report object.
  Exec("UPDATE KEMTO_FIS.EMPRESA SET LOGOTIPO = NULL");
  r.RenderText();
  EXPECT_EQ(r.QRImage1->Jpeg, logo);  // not asked again for this report
  // The PDF path must carry the title, the system name, the emission stamp and the page number,
  // just as the text render does.
  const std::string text = kb::testing::PdfToText(r.RenderPdf());
  for (const char* want : {"Inconsistências Arquivo Remessa Pag-For", kNomeSistema,
                           "Emissão: 15/03/2024 10:30:00", "Página: 1"}) {
    EXPECT_THAT(text, HasSubstr(want));
  }
}

// A disabled image keeps its picture and its Tag 0. With no company row, the picture is emptied
// and the image is left out of the rendered text.
TEST_F(BaseReportTest, DisabledLogoKeepsItsPictureAndAMissingLogoLeavesNone) {
  TF_Relatorio_Default disabled;
  disabled.QRImage1->Enabled = false;
  disabled.QRImage1->Jpeg = "design-time picture";
  disabled.RenderText();
  EXPECT_EQ(disabled.QRImage1->Jpeg, "design-time picture");
  EXPECT_EQ(disabled.QRImage1->Tag, 0);

  Exec("DELETE FROM KEMTO_FIS.EMPRESA");
  TF_Relatorio_Default none;
  none.QRImage1->Jpeg = "design-time picture";
  EXPECT_THAT(none.RenderText(), ::testing::Not(HasSubstr("QRImage1")));
  EXPECT_EQ(none.QRImage1->Jpeg, "");
}

// A detail band over a dataset with no rows produces no page at all.
TEST_F(BaseReportTest, NothingPrintsForAnEmptyDataset) {
  db::MemDataSet rows;
  rows.DefineField("X", db::FieldType::String);
  rows.Open();
  TF_Relatorio_Default r;
  r.DataSet = &rows;
  r.AddBand(report::BandKind::Detail, "Detalhe", 5).AddField("D_X", "X", 0, 0, 20);
  EXPECT_TRUE(r.Render().pages.empty());
}

}  // namespace
}  // namespace kb::frame
