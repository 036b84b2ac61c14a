// Banded reports: the layout of bands, groups and sums against a golden dump, page breaks and
// the first-header / last-footer options, memos that grow, band events, empty datasets, and the
// PDF read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "support/golden.h"
#include "support/pdf_fixtures.h"
#include "support/test_ui.h"

namespace kb::report {
namespace {

using ::testing::HasSubstr;

struct Row {
  const char* fornecedor;
  const char* titulo;
  double valor;
};

// A cached table of titles: FORNECEDOR, TITULO, VALOR.
void Fill(db::MemDataSet& ds, const std::vector<Row>& rows) {
  ds.DefineField("FORNECEDOR", db::FieldType::String, 40);
  ds.DefineField("TITULO", db::FieldType::String, 20);
  ds.DefineField("VALOR", db::FieldType::Float);
  ds.Open();
  for (const Row& r : rows) {
    ds.Append();
    ds.FieldByName("FORNECEDOR").SetAsString(r.fornecedor);
    ds.FieldByName("TITULO").SetAsString(r.titulo);
    ds.FieldByName("VALOR").SetAsFloat(r.valor);
    ds.Post();
  }
}

struct ReportTest : ::testing::Test {
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2024, 3, 5, 14, 30, 15, 0})); }
  void TearDown() override { Clock::Reset(); }
  db::MemDataSet data;
};

// Every kind of band: page header, title, column header, a group by supplier with its sum,
// the detail, the summary with the total and the count, and a footer with the system data.
void BuildGrouped(Report& r, db::DataSet& data) {
  r.Name = "R_Titulos";
  r.FontSize = 8;
  r.DataSet = &data;
  Band& header = r.AddBand(BandKind::PageHeader, "Cabecalho", 12);
  Label& title = header.AddLabel("L_Titulo", "Relação de Títulos", 0, 2, 190, Align::Right);
  title.FontSize = 12;
  title.Bold = true;
  header.AddHLine("Linha1", 0, 10, 190);
  r.AddBand(BandKind::Title, "Titulo", 8).AddLabel("L_Empresa", "Empresa: Kemto Demo", 0, 1);
  Band& cols = r.AddBand(BandKind::ColumnHeader, "Colunas", 6);
  cols.AddLabel("L_Fornecedor", "Fornecedor", 0, 1);
  cols.AddLabel("L_Valor", "Valor", 150, 1, 40, Align::Right);
  // Footers and the summary are added before the detail on purpose: bands print by kind.
  Band& group_footer = r.AddBand(BandKind::GroupFooter, "Rodape_Grupo", 6);
  group_footer.GroupField = "FORNECEDOR";
  SumField& group_sum = group_footer.Add<SumField>("S_Grupo", 150, 1, 40, 0);
  group_sum.DataField = "VALOR";
  group_sum.Mask = "#,##0.00";
  group_sum.Alignment = Align::Right;
  Band& group = r.AddBand(BandKind::GroupHeader, "Grupo", 6);
  group.GroupField = "FORNECEDOR";
  group.AddField("D_Fornecedor", "FORNECEDOR", 0, 1, 0);
  Band& detail = r.AddBand(BandKind::Detail, "Detalhe", 5);
  detail.AddField("D_Titulo", "TITULO", 5, 0, 40);
  detail.AddField("D_Valor", "VALOR", 150, 0, 40, Align::Right, "#,##0.00");
  Band& summary = r.AddBand(BandKind::Summary, "Resumo", 8);
  summary.AddLabel("L_Total", "Total geral", 100, 2);
  SumField& count = summary.Add<SumField>("S_Qtde", 60, 2, 20, 0);
  count.Kind = SumField::Function::Count;
  SumField& total = summary.Add<SumField>("S_Total", 150, 2, 40, 0);
  total.DataField = "VALOR";
  total.Mask = "#,##0.00";
  total.Alignment = Align::Right;
  Band& footer = r.AddBand(BandKind::PageFooter, "Rodape", 8);
  footer.AddHLine("Linha_Rodape", 0, 0, 190);
  footer.Add<SystemData>("Emissao", 0, 2, 0, 0).Text = "Emissão: ";
  SystemData& pages = footer.Add<SystemData>("Total_Paginas", 100, 2, 0, 0);
  pages.Kind = SystemData::Data::PageCount;
  pages.Text = "Páginas: ";
  SystemData& page = footer.Add<SystemData>("Pagina", 150, 2, 40, 0);
  page.Kind = SystemData::Data::PageNumber;
  page.Text = "Página: ";
  page.Alignment = Align::Right;
}

TEST_F(ReportTest, BandsGroupsAndSumsLayOutAsTheGoldenDump) {
  Fill(data, {{"Alfa Ltda", "NF 001", 1234.5}, {"Alfa Ltda", "NF 002", 100},
              {"Beta S/A", "NF 003", 2.675}});
  Report r;
  BuildGrouped(r, data);
  EXPECT_TRUE(kb::testing::MatchesGolden("report/grouped_titles.txt", r.RenderText()));
  // A second rendering starts again from the first row with fresh sums.
  EXPECT_EQ(r.RenderText(), kb::testing::ReadGolden("report/grouped_titles.txt"));
}

TEST_F(ReportTest, PdfOfTheReportReadsBackWithItsLabelsAndValues) {
  Fill(data, {{"Alfa Ltda", "NF 001", 1234.5}, {"Beta S/A", "NF 003", 2.675}});
  Report r;
  BuildGrouped(r, data);
  const std::string text = kb::testing::PdfToText(r.RenderPdf());
  for (const char* want : {"Relação de Títulos", "Empresa: Kemto Demo", "Alfa Ltda", "NF 001",
                           "1.234,50", "Total geral", "1.237,18", "Emissão: 05/03/2024 14:30:15",
                           "Página: 1"}) {
    EXPECT_THAT(text, HasSubstr(want));
  }
}

// A page header of 10 mm, details of 52 mm and a footer of 10 mm on A4 with 10 mm margins: the
// details must end by 297 - 10 - 10 = 277 mm, where the footer starts.
struct PagingCase {
  bool first_page_header;
  bool last_page_footer;
  int rows;
  std::vector<int> rows_per_page;
  std::vector<bool> header_on_page;
  std::vector<bool> footer_on_page;
};

TEST_F(ReportTest, BandsThatDoNotFitGoToTheNextPageWithTheHeadersAndFooters) {
  const PagingCase cases[] = {
      // Details at 20, 72, 124, 176; the fifth (228 + 52 > 277) opens page 2.
      {true, true, 7, {4, 3}, {true, true}, {true, true}},
      // Without the first page's header the details start at 10: five fit (218 + 52 = 270).
      {false, true, 7, {5, 2}, {false, true}, {true, true}},
      {true, false, 7, {4, 3}, {true, true}, {true, false}},
      {true, true, 4, {4}, {true}, {true}},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first_page_header << c.last_page_footer << c.rows);
    db::MemDataSet rows;
    std::vector<Row> fill;
    for (int i = 0; i < c.rows; ++i) fill.push_back({"F", "T", static_cast<double>(i + 1)});
    Fill(rows, fill);
    Report r;
    r.DataSet = &rows;
    r.FirstPageHeader = c.first_page_header;
    r.LastPageFooter = c.last_page_footer;
    r.AddBand(BandKind::PageHeader, "H", 10).AddLabel("Cab", "Cabeçalho", 0, 0);
    r.AddBand(BandKind::Detail, "D", 52).AddField("Valor", "VALOR", 0, 0, 20);
    r.AddBand(BandKind::PageFooter, "F", 10).Add<SystemData>("Pag", 0, 0, 0, 0).Kind =
        SystemData::Data::PageNumber;
    const Layout layout = r.Render();
    ASSERT_EQ(layout.pages.size(), c.rows_per_page.size());
    for (size_t p = 0; p < layout.pages.size(); ++p) {
      int details = 0;
      bool header = false, footer = false;
      double first_detail_y = -1;
      for (const Placed& item : layout.pages[p].items) {
        if (item.band == "D") {
          if (first_detail_y < 0) first_detail_y = item.y;
          ++details;
        }
        header = header || item.band == "H";
        if (item.band == "F") {
          footer = true;
          EXPECT_DOUBLE_EQ(item.y, 277.0);
          EXPECT_EQ(item.text, std::to_string(p + 1));
        }
      }
      EXPECT_EQ(details, c.rows_per_page[p]) << "page " << p + 1;
      EXPECT_EQ(header, c.header_on_page[p]) << "page " << p + 1;
      EXPECT_EQ(footer, c.footer_on_page[p]) << "page " << p + 1;
      EXPECT_DOUBLE_EQ(first_detail_y, header ? 20.0 : 10.0);
    }
  }
}

TEST_F(ReportTest, MemoWrapsAtBlanksAndItsBandGrowsToHoldIt) {
  Report r;
  r.FontSize = 8;
  Band& detail = r.AddBand(BandKind::Detail, "D", 5);
  Memo& memo = detail.Add<Memo>("Descricao", 0, 1, 40, 4);
  memo.Lines.Add("ORA-20001: lançamento sem conta contábil de contrapartida no período");
  memo.Lines.Add("Segunda linha");
  memo.Lines.Add("Palavragrandedemaisparacaberemumalinhasomenteelamesma");
  r.AddBand(BandKind::Summary, "S", 5).AddLabel("Fim", "Fim", 0, 0);

  const Layout layout = r.Render();
  ASSERT_EQ(layout.pages.size(), 1u);
  std::vector<std::string> lines;
  double summary_y = 0;
  for (const Placed& p : layout.pages[0].items) {
    if (p.item == "Descricao") {
      lines.push_back(p.text);
      EXPECT_LE(TextWidthMm(p.text, 8, false), 40.0) << p.text;
    }
    if (p.item == "Fim") summary_y = p.y;
  }
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 10), "ORA-20001:");
  std::string joined;
  for (const auto& l : lines) {
    // Cuts at blanks leave no blank at either end of a line.
    EXPECT_NE(l.front(), ' ');
    EXPECT_NE(l.back(), ' ');
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Segunda linha"), lines.end());
  // The band grew: the summary sits below the memo's last line.
  EXPECT_NEAR(summary_y, 10 + 1 + lines.size() * LineHeight(8), 1e-9);
}

TEST_F(ReportTest, BandEventsFillTextsPerRowAndCanLeaveABandOut) {
  Fill(data, {{"Alfa", "NF 1", 10}, {"Beta", "NF 2", 0}, {"Gama", "NF 3", 30}});
  Report r;
  r.DataSet = &data;
  int starts = 0;
  r.BeforePrint = [&](Report&) { ++starts; };
  Band& detail = r.AddBand(BandKind::Detail, "D", 5);
  Label& text = detail.AddLabel("Recebemos", "", 0, 0);
  detail.BeforePrint = [&](Band&, bool& print) {
    print = data.FieldByName("VALOR").AsFloat() > 0;
    text.Caption = "Recebemos de " + data.FieldByName("FORNECEDOR").AsString();
  };
  const std::string dump = r.RenderText();
  EXPECT_EQ(starts, 1);
  EXPECT_THAT(dump, HasSubstr("\"Recebemos de Alfa\""));
  EXPECT_THAT(dump, HasSubstr("\"Recebemos de Gama\""));
  EXPECT_THAT(dump, ::testing::Not(HasSubstr("Beta")));
  // The left-out band took no room: Gama's line follows Alfa's.
  EXPECT_THAT(dump, HasSubstr("D/Recebemos text 10.0,15.0"));
}

TEST_F(ReportTest, EmptyDatasetPrintsNothingOrOnlyTheFixedBands) {
  Fill(data, {});
  Report r;
  r.DataSet = &data;
  r.AddBand(BandKind::Title, "T", 10).AddLabel("Titulo", "Inconsistências", 0, 0);
  r.AddBand(BandKind::Detail, "D", 5).AddField("F", "TITULO", 0, 0, 20);
  r.PrintIfEmpty = false;
  EXPECT_TRUE(r.Render().pages.empty());
  EXPECT_EQ(r.RenderText(), "");
  r.PrintIfEmpty = true;
  EXPECT_EQ(r.RenderText(),
            "page 1/1\nT/Titulo text 10.0,10.0 w0.0 left 10pt \"Inconsistências\"\n");
}

TEST_F(ReportTest, ImagesAndBoxesArePlacedAndABadPictureIsLeftOutOfThePdf) {
  Report r;
  Band& b = r.AddBand(BandKind::Title, "T", 30);
  Image& logo = b.Add<Image>("QRImage1", 0, 0, 30, 15);
  logo.Jpeg = kb::testing::TinyJpeg(8, 4);
  b.Add<Image>("SemFoto", 40, 0, 30, 15);  // no picture: nothing drawn
  b.Add<Rectangle>("Caixa", 80, 0, 20, 10);
  Rectangle& bar = b.Add<Rectangle>("Barra", 110, 0, 0.5, 13);
  bar.Filled = true;
  b.Add<Line>("Vertical", 120, 0, 0, 15);
  EXPECT_EQ(r.RenderText(),
            "page 1/1\n"
            "T/QRImage1 image 10.0,10.0 30.0x15.0 jpeg 8x4\n"
            "T/Caixa rect 90.0,10.0 20.0x10.0\n"
            "T/Barra fill 120.0,10.0 0.5x13.0\n"
            "T/Vertical line 130.0,10.0 130.0,25.0\n");
  EXPECT_THAT(r.RenderPdf(), HasSubstr("/Subtype /Image"));
  logo.Jpeg = "not a jpeg";
  EXPECT_THAT(r.RenderPdf(), ::testing::Not(HasSubstr("/Subtype /Image")));
}

TEST_F(ReportTest, PreviewAndPrintGoToTheUiDriver) {
  kb::testing::TestUi ui;
  Report r;
  r.Name = "F_Relatorio";
  std::string seen;
  ui.ExpectPreview([&](Report& shown) { seen = shown.RenderText(); }).ExpectPrint();
  r.AddBand(BandKind::Title, "T", 10).AddLabel("L", "Olá", 0, 0);
  r.Preview();
  r.Print();
  EXPECT_THAT(seen, HasSubstr("\"Olá\""));
  EXPECT_THAT(ui.Transcript(), ::testing::ElementsAre("Preview: F_Relatorio", "Print: F_Relatorio"));
}

}  // namespace
}  // namespace kb::report
