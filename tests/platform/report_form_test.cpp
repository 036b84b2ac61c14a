// Positioned forms: the page flow of their bands, drawing order, text placement, pictures, the
// PDF and the raster of the display list; the 1-bit helpers (black rectangles, QR codes) and
// JPEG through libjpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/image/jpeg.h"
#include "platform/image/qrcode.h"
#include "platform/report/form_report.h"
#include "platform/text.h"
#include "support/pdf_fixtures.h"
#include "support/raster_reading.h"

namespace kb::report {
namespace {

// The boleto forms' bands: delivery receipt, payer's receipt, registration section and the
// compensation section at the foot of the first page.
std::unique_ptr<FormReport> Bandas(double recibo, double registro, double compensacao,
                                   bool entrega_on, bool registro_on) {
  auto f = std::make_unique<FormReport>("F");
  f->AddBand("entrega", 187).Enabled = entrega_on;
  f->AddBand("recibo", recibo);
  f->AddBand("registro", registro).Enabled = registro_on;
  f->AddBand("compensacao", compensacao, BandPlacement::FootOfFirstPage);
  return f;
}

std::string Lugares(const PreparedForm& p) {
  std::string out;
  for (const auto& b : p.bands)
    out += b.name + "@" + std::to_string(b.page + 1) + ":" + std::to_string(int(b.top)) + " ";
  return out;
}

TEST(FormReportFlow, FootBandOnPageOneAndARegistrationThatDoesNotFitOnPageTwo) {
  struct Case {
    double recibo, compensacao;
    bool entrega, registro;
    size_t pages;
    const char* want;
  };
  const Case kCases[] = {
      // The standard form: 19 + 367 + 339 = 725 fits above 1123 - 19 - 378 = 726.
      {367, 378, false, false, 1, "recibo@1:19 compensacao@1:726 "},
      {367, 378, true, false, 1, "entrega@1:19 recibo@1:206 compensacao@1:726 "},
      {367, 378, false, true, 1, "recibo@1:19 registro@1:386 compensacao@1:726 "},
      {367, 378, true, true, 2, "entrega@1:19 recibo@1:206 registro@2:19 compensacao@1:726 "},
      // Bank 104's taller receipt: the registration section alone no longer fits.
      {390, 380, false, true, 2, "recibo@1:19 registro@2:19 compensacao@1:724 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    const PreparedForm p = Bandas(c.recibo, 339, c.compensacao, c.entrega, c.registro)->Prepare();
    EXPECT_EQ(c.pages, p.pages.size());
    EXPECT_EQ(c.want, Lugares(p));
  }
}

TEST(FormReportDrawing, ListOrderIsDrawingOrderAndHiddenElementsAreLeftOut) {
  FormReport f("F");
  FormBand& b = f.AddBand("b", 100);
  auto& logo = b.Add<FormImage>("logo", 0, 0, 20, 10);
  logo.Picture = Picture::FromPixels(image::Bitmap(2, 2));
  auto& nome = b.Add<FormLabel>("nome", 0, 0, 20, 10);
  nome.Caption = "BANCO";
  auto& oculto = b.Add<FormLabel>("oculto", 0, 20, 20, 10);
  oculto.Caption = "x";
  oculto.Visible = false;
  auto order = [&] {
    std::string s;
    const PreparedForm p = f.Prepare();
    for (const DisplayItem& i : p.pages[0].items) s += std::string(i.element) + " ";
    return s;
  };
  EXPECT_EQ("logo nome ", order());
  logo.BringToFront();
  EXPECT_EQ("nome logo ", order());
  logo.SendToBack();
  EXPECT_EQ("logo nome ", order());
  b.Enabled = false;
  EXPECT_EQ("", order());
}

TEST(FormReportDrawing, NamesAreUniqueAndFoundWithoutRegardToCase) {
  FormReport f("F");
  FormBand& b = f.AddBand("b", 100);
  b.Add<FormLabel>("txtCip2", 0, 0, 10, 10);
  EXPECT_EQ(&f.Label("txtCIP2"), f.Find("TXTCIP2"));
  EXPECT_EQ(f.Find("txtCip2"), f.Find("TXTCIP2"));  // as declared and in other cases alike
  EXPECT_THROW(b.Add<FormLabel>("TXTCIP2", 0, 0, 1, 1), Exception);
  EXPECT_THROW(f.Memo("txtCip2"), Exception);  // a label, not a memo
  b.Remove("txtCIP2");
  EXPECT_EQ(nullptr, f.Find("txtCip2"));
  b.Add<FormLabel>("", 0, 0, 1, 1);  // captions without a name need none
  b.Add<FormLabel>("", 0, 0, 1, 1);
}

// Many names, every other one removed in an order of its own and some added again: each name
// left finds its element, in the form and in a copy of it, and a removed one finds nothing.
TEST(FormReportDrawing, ManyNamesAddedRemovedAndCopiedStayFound) {
  FormReport f("F");
  FormBand& b = f.AddBand("b", 100);
  const int n = 1500;
  auto name = [](int i) { return "cel" + std::to_string(i); };
  for (int i = 0; i < n; ++i) b.Add<FormLabel>(name(i), 0, 0, 1, 1).Caption = name(i);
  for (int k = 0; k < n / 2; ++k) b.Remove(name((k * 337) % (n / 2) * 2 + 1));
  for (int i = 1; i < 200; i += 2) b.Add<FormLabel>(name(i), 0, 0, 1, 1).Caption = "de novo";
  const std::unique_ptr<FormReport> c = f.Clone();
  for (const FormReport* form : {&f, c.get()}) {
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(name(i));
      FormElement* e = form->Find("CEL" + std::to_string(i));
      if (i % 2 == 1 && i >= 200) {
        EXPECT_EQ(nullptr, e);
        continue;
      }
      ASSERT_NE(nullptr, e);
      EXPECT_EQ(form, &e->Band().Owner());
      EXPECT_EQ(i % 2 ? "de novo" : name(i), static_cast<FormLabel*>(e)->Caption);
    }
  }
}

const DisplayItem& Texto(const PreparedForm& p, const std::string& element, size_t n = 0) {
  for (const DisplayItem& i : p.pages[0].items)
    if (i.kind == DisplayItem::Kind::Text && i.element == element && n-- == 0) return i;
  throw Exception("no text of " + element);
}

TEST(FormReportText, AlignmentAndJustifiedLinesFillTheirBox) {
  FormReport f("F");
  f.MarginLeft = 0;
  f.MarginTop = 0;
  FormBand& b = f.AddBand("b", 200);
  for (auto [nome, a] : {std::pair{"esq", FormAlign::Left}, {"cen", FormAlign::Center},
                         {"dir", FormAlign::Right}}) {
    auto& l = b.Add<FormLabel>(nome, 100, 10, 200, 13);
    l.Caption = "1.530,75";
    l.Alignment = a;
  }
  auto& memo = b.Add<FormMemo>("memo", 10, 50, 250, 33);
  memo.Alignment = FormAlign::Justify;
  memo.Font = {7, false};
  memo.Lines.Add("Juros e multa conforme contrato, cobrados em qualquer praça do território");
  memo.Lines.Add("Curta");
  memo.Lines.Add("Esta linha fica abaixo da caixa e não é desenhada");
  const PreparedForm p = f.Prepare();
  const double w = FormTextWidth("1.530,75", FormFont{});
  EXPECT_DOUBLE_EQ(100, Texto(p, "esq").text_x);
  EXPECT_NEAR(200 - w / 2, Texto(p, "cen").text_x, 1e-9);
  EXPECT_NEAR(300 - w, Texto(p, "dir").text_x, 1e-9);
  EXPECT_NEAR(10 + FormAscent(FormFont{}), Texto(p, "esq").baseline, 1e-9);

  // The wrapped paragraph's first line is spread to the full width; its last line and a line
  // that fits are not; what falls below the box is not drawn.
  const DisplayItem& primeira = Texto(p, "memo", 0);
  EXPECT_GT(primeira.word_spacing, 0);
  EXPECT_NEAR(250, primeira.text_width, 1e-6);
  size_t linhas = 0;
  for (const DisplayItem& i : p.pages[0].items) linhas += i.element == "memo";
  ASSERT_EQ(3u, linhas);  // two lines of the paragraph, then "Curta"; 33 px hold no fourth
  EXPECT_EQ(0, Texto(p, "memo", 1).word_spacing);
  EXPECT_EQ("Curta", Texto(p, "memo", 2).text);
  EXPECT_EQ(0, Texto(p, "memo", 2).word_spacing);
}

TEST(FormReportPictures, StretchedProportionalCentredAndNaturalSize) {
  FormReport f("F");
  f.MarginLeft = 0;
  f.MarginTop = 0;
  FormBand& b = f.AddBand("b", 200);
  const Picture quadrado = Picture::FromPixels(image::Bitmap(47, 47));
  auto& qr = b.Add<FormImage>("qr", 381, 140, 123, 97);
  qr.Picture = quadrado;
  qr.Stretch = qr.Proportional = qr.Center = true;
  auto& barras = b.Add<FormImage>("barras", 0, 10, 415, 49);
  barras.Picture = Picture::FromPixels(image::Bitmap(405, 50));
  barras.Stretch = true;
  auto& natural = b.Add<FormImage>("natural", 0, 100, 20, 20);
  natural.Picture = quadrado;
  const PreparedForm p = f.Prepare();
  auto caixa = [&](const std::string& nome) {
    for (const DisplayItem& i : p.pages[0].items)
      if (i.element == nome) return i;
    throw Exception(nome);
  };
  const DisplayItem q = caixa("qr");
  EXPECT_DOUBLE_EQ(97, q.w);
  EXPECT_DOUBLE_EQ(97, q.h);
  EXPECT_DOUBLE_EQ(381 + 13, q.x);
  EXPECT_DOUBLE_EQ(140, q.y);
  EXPECT_FALSE(q.clip);
  const DisplayItem bar = caixa("barras");
  EXPECT_DOUBLE_EQ(415, bar.w);
  EXPECT_DOUBLE_EQ(49, bar.h);
  const DisplayItem n = caixa("natural");
  EXPECT_DOUBLE_EQ(47, n.w);
  EXPECT_TRUE(n.clip);  // larger than its box: clipped to it
}

TEST(FormReportPictures, BlackPixelsBecomeFewRectangles) {
  image::Bitmap bars(7, 3);
  for (int y = 0; y < 3; ++y) {
    bars.Set(0, y, true);
    bars.Set(2, y, true);
    bars.Set(3, y, true);
  }
  bars.Set(6, 1, true);
  using R = image::PixelRect;
  const std::vector<R> want = {{0, 0, 1, 3}, {2, 0, 2, 3}, {6, 1, 1, 1}};
  EXPECT_EQ(want, image::BlackRectangles(bars));
  EXPECT_TRUE(image::BlackRectangles(image::Bitmap(4, 4)).empty());

  // Runs across whole black bytes and up to the last pixel; rows repeated up to the last row.
  image::Bitmap blocos(20, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 20; ++x)
      if (y < 4 ? x >= 3 && x < 19 : (x >= 8 && x < 16) || x == 19) blocos.Set(x, y, true);
  const std::vector<R> esperados = {{3, 0, 16, 4}, {8, 4, 8, 3}, {19, 4, 1, 3}};
  EXPECT_EQ(esperados, image::BlackRectangles(blocos));
}

// A memo that overflows draws only the lines that fit whole in its box: the next one would be
// cut through by whatever lies below (the rule, the cell under it).
TEST(FormReportText, AMemoDrawsOnlyWholeLines) {
  FormReport f("F");
  FormBand& b = f.AddBand("b", 200);
  const FormFont fonte{7, false};
  const double linha = FormLineHeight(fonte);
  for (auto [nome, altura, cabem] : {std::tuple{"justa", 3 * linha, 3},
                                     {"quase", 3 * linha - 0.5, 2}, {"menor", linha - 0.5, 0}}) {
    SCOPED_TRACE(nome);
    auto& memo = b.Add<FormMemo>(nome, 10, 20, 250, altura);
    memo.Font = fonte;
    for (int i = 0; i < 5; ++i) memo.Lines.Add("Linha " + std::to_string(i + 1));
    const PreparedForm p = f.Prepare();
    int linhas = 0;
    for (const DisplayItem& i : p.pages[0].items) {
      if (i.element != nome) continue;
      ++linhas;
      EXPECT_LE(i.baseline - FormAscent(fonte) + linha, i.y + i.h + 1e-9) << i.text;
    }
    EXPECT_EQ(cabem, linhas);
  }
}

TEST(FormReportPictures, QrCodeHasItsQuietZoneAndRefusesNothing) {
  const image::Bitmap qr = image::QrCode("000201");
  EXPECT_EQ(21 + 2, qr.Width());  // version 1 and a quiet zone of one module
  EXPECT_EQ(qr.Width(), qr.Height());
  for (int i = 0; i < qr.Width(); ++i) EXPECT_FALSE(qr.IsBlack(i, 0));
  EXPECT_TRUE(qr.IsBlack(1, 1));  // the finder pattern's corner
  EXPECT_THROW(image::QrCode(""), Exception);
}

// The level of error correction chooses the version: 106 bytes are version 5 (37 modules) at
// level L, where M, holding 84 bytes in version 5, needs version 6 (41 modules).
TEST(FormReportPictures, QrCodeLevelChoosesItsVersion) {
  const std::string bytes(106, 'A');
  EXPECT_EQ(41 + 2, image::QrCode(bytes).Width());
  EXPECT_EQ(41 + 2, image::QrCode(bytes, 1, image::QrLevel::M).Width());
  EXPECT_EQ(37 + 2, image::QrCode(bytes, 1, image::QrLevel::L).Width());
  EXPECT_EQ(37 + 2, image::QrCode(std::string(84, 'A'), 1, image::QrLevel::M).Width());
  EXPECT_LT(41 + 2, image::QrCode(bytes, 1, image::QrLevel::H).Width());
}

TEST(FormReportJpeg, DecodesAndEncodesThroughLibjpeg) {
  const std::string grey = kb::testing::TinyJpeg(9, 4, 1);
  const image::RgbPixels px = image::DecodeJpeg(grey);
  EXPECT_EQ(9, px.width);
  EXPECT_EQ(4, px.height);
  EXPECT_EQ(9u * 4 * 3, px.rgb.size());
  const std::string again = image::EncodeJpeg(px);
  EXPECT_EQ(again, image::EncodeJpeg(px));
  const image::JpegHeader h = image::ReadJpegHeader(again);
  EXPECT_EQ(9, h.width);
  EXPECT_EQ(3, h.components);
  EXPECT_THROW(image::DecodeJpeg(grey.substr(0, grey.size() / 2)), EConvertError);
  EXPECT_THROW(Picture::FromEncoded("GIF89a"), EConvertError);
}

// A small form with a label, a rule and a black box.
std::unique_ptr<FormReport> Amostra() {
  auto f = std::make_unique<FormReport>("Amostra");
  f->ReportTitle = "Amostra";
  FormBand& b = f->AddBand("b", 200);
  auto& l = b.Add<FormLabel>("valor", 100, 20, 200, 13);
  l.Caption = "1.530,75";
  l.Alignment = FormAlign::Right;
  b.Add<FormRule>("regra", 0, 60, 718, 2);
  auto& caixa = b.Add<FormImage>("caixa", 10, 100, 40, 20);
  image::Bitmap preto(1, 1);
  preto.Set(0, 0, true);
  caixa.Picture = Picture::FromPixels(preto);
  caixa.Stretch = true;
  f->AddBand("pe", 100, BandPlacement::FootOfFirstPage);
  return f;
}

// The library's clock fixed for a test: a PDF holds its creation time, to the second, and two
// renders compared must not fall on either side of a second's end.
struct FixedClock {
  FixedClock() { Clock::SetFixed(EncodeDateTime({2026, 12, 14, 9, 5, 7, 0})); }
  ~FixedClock() { Clock::Reset(); }
};

TEST(FormReportPdf, A4PagesTextWherePlacedAndTheSameBytesTwice) {
  FixedClock clock;
  auto f = Amostra();
  const std::string pdf = f->RenderPdf();
  EXPECT_EQ(pdf, f->RenderPdf());
  EXPECT_NE(std::string::npos, kb::testing::PdfInfo(pdf).find("595.276 x 841.89 pts (A4)"));
  const auto words = kb::testing::PdfWords(pdf);
  ASSERT_EQ(1u, words.size());
  // Right-aligned in its box: its right edge at the box's, 38 + 300 pixels, in points.
  EXPECT_EQ("1.530,75", words[0].text);
  EXPECT_NEAR((38 + 300) * 0.75, words[0].x1, 1.0);
  EXPECT_GT(words[0].y0, (19 + 20) * 0.75 - 1);
  EXPECT_LT(words[0].y1, (19 + 33) * 0.75 + 1);
}

// A copy of a form is a form of its own: it draws the same bytes, its names find its own
// elements in its own bands, and what is changed, removed or added in it leaves the form it was
// copied from as it was (a form built once from its design and copied for every title).
TEST(FormReportCopy, DrawsTheSameAndChangesOnlyItself) {
  FixedClock clock;
  auto f = Amostra();
  FormBand& b = f->GetBand("b");
  auto& memo = b.Add<FormMemo>("obs", 10, 130, 300, 40);
  memo.Lines.Add("primeira linha");
  b.Add<FormLabel>("oculto", 0, 0, 10, 10).Visible = false;
  f->GetBand("pe").Enabled = false;
  f->PrinterIndex = 2;
  const std::string original = f->RenderPdf();

  const std::unique_ptr<FormReport> c = f->Clone();
  EXPECT_EQ(original, c->RenderPdf());
  EXPECT_EQ(2, c->PrinterIndex);
  EXPECT_FALSE(c->GetBand("pe").Enabled);
  FormLabel& valor = c->Label("VALOR");
  EXPECT_NE(&f->Label("valor"), &valor);
  EXPECT_EQ(&c->GetBand("b"), &valor.Band());
  EXPECT_EQ(c.get(), &valor.Band().Owner());
  EXPECT_FALSE(c->Label("oculto").Visible);

  valor.Caption = "9,99";
  c->Memo("obs").Lines.Add("segunda");
  c->GetBand("b").Remove("regra");
  c->GetBand("b").Add<FormLabel>("novo", 0, 0, 10, 10).Caption = "x";
  valor.BringToFront();
  EXPECT_THROW(c->GetBand("b").Add<FormLabel>("OBS", 0, 0, 1, 1), Exception);
  EXPECT_EQ(original, f->RenderPdf());
  EXPECT_EQ(nullptr, f->Find("novo"));
  EXPECT_EQ(1u, f->Memo("obs").Lines.Count());
  EXPECT_NE(original, c->RenderPdf());
}

TEST(FormReportRaster, OneBitPictureOfThePageAndOfACrop) {
  auto f = Amostra();
  const PreparedForm p = f->Prepare();
  const image::Bitmap page = FormRaster(p, 0, 794, 1123, 0, 0, 794, 1123);
  EXPECT_EQ(794, page.Width());
  EXPECT_EQ(1123, page.Height());
  // The black box at (38 + 10, 19 + 100), 40 × 20.
  EXPECT_TRUE(page.IsBlack(48 + 20, 119 + 10));
  EXPECT_FALSE(page.IsBlack(48 - 3, 119 + 10));
  EXPECT_FALSE(page.IsBlack(48 + 43, 119 + 10));
  // The rule's pen, one pixel at y 79.
  EXPECT_TRUE(page.IsBlack(400, 79));
  EXPECT_FALSE(page.IsBlack(400, 82));
  // A crop stretched twice as wide: the box moves and doubles.
  const image::Bitmap crop = FormRaster(p, 0, 200, 50, 38, 100, 100, 50);
  EXPECT_TRUE(crop.IsBlack(2 * 10 + 5, 19 + 10));
  EXPECT_TRUE(crop.IsBlack(2 * 48 - 5, 19 + 10));
  EXPECT_FALSE(crop.IsBlack(2 * 50 + 5, 19 + 10));
  EXPECT_THROW(FormRaster(p, 1, 10, 10, 0, 0, 10, 10), Exception);
}

// Text drawn for a black-and-white target keeps every digit, point, comma and accent, at the
// boleto's sizes (7 to 16 pixels; bold from 12) and wherever a glyph falls between two pixels;
// and the boleto's own cells read as they are written.
TEST(FormReportRaster, OneBitTextKeepsEveryCharacterWhatItIs) {
  const std::string kTodos = "0 1 2 3 4 5 6 7 8 9 . , á é ó ú ã õ ç ê Á É Í Ó Ú Ã Õ Ç";
  struct Texto {
    std::string nome;
    std::string texto;
    FormFont fonte;
  };
  std::vector<Texto> textos;
  for (const FormFont& fonte :
       {FormFont::FromPixels(7), FormFont::FromPixels(8), FormFont{7, false},
        FormFont::FromPixels(11), FormFont::FromPixels(12, true),
                                FormFont::FromPixels(13, true), FormFont::FromPixels(16)})
    textos.push_back({"todos" + std::to_string(textos.size()), kTodos, fonte});
  textos.push_back({"agencia", "0057/98765-4", FormFont::FromPixels(11)});
  textos.push_back({"valor", "1.530,75", FormFont::FromPixels(12, true)});
  textos.push_back({"sacado", "COMERCIAL SÃO JORGE", FormFont::FromPixels(11)});
  FormReport f("F");
  FormBand& b = f.AddBand("b", 600);
  double top = 10;
  for (const Texto& t : textos)
    for (double meio : {0.0, 0.5}) {
      auto& l = b.Add<FormLabel>(t.nome + (meio > 0 ? "+" : ""), 10.2 + meio, top + 0.3 + meio,
                                 700, 20);
      l.Caption = t.texto;
      l.Font = t.fonte;
      top += 25;
    }
  const PreparedForm p = f.Prepare();
  const image::Bitmap pagina = FormRaster(p, 0, 794, 1123, 0, 0, 794, 1123);
  for (const Texto& t : textos)
    for (const char* meio : {"", "+"})
      EXPECT_EQ("", kb::testing::OneBitLosses(p, 0, pagina, t.nome + meio))
          << t.texto << " at " << t.fonte.Size << " pt" << (t.fonte.Bold ? " bold" : "") << meio;
}

// A QR code drawn into a box it does not fill in whole pixels a module: it takes the box's size
// as in the PDF (not a whole number of pixels a module smaller), every module whole, and each
// module's pixels are the module's colour.
TEST(FormReportRaster, AQrCodeFillsItsBoxWithWholePixelModules) {
  const image::Bitmap qr = image::QrCode(std::string(180, 'A'));
  FormReport f("F");
  f.MarginLeft = 0;
  f.MarginTop = 0;
  FormBand& b = f.AddBand("b", 300);
  auto& img = b.Add<FormImage>("qr", 381, 140, 123, 97);
  img.Picture = Picture::FromPixels(qr);
  img.Stretch = true;  // as the boleto's QR image: stretched, square and centred in its box
  img.Proportional = true;
  img.Center = true;
  const PreparedForm p = f.Prepare();
  const image::Bitmap pagina = FormRaster(p, 0, 794, 1123, 0, 0, 794, 1123);
  const int n = qr.Width();
  ASSERT_GT(97.0 / n, 1.2);
  ASSERT_LT(97.0 / n, 1.9);
  // The square of 97 pixels centred in the box: from x 394 (381 + 13), y 140.
  const double passo = 97.0 / n, x0 = 394, y0 = 140;
  auto borda = [&](double origem, int i) {
    return static_cast<int>(std::lround(origem + i * passo));
  };
  int erradas = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int xa = borda(x0, i), xb = borda(x0, i + 1), ya = borda(y0, j), yb = borda(y0, j + 1);
      ASSERT_GE(xb - xa, 1);
      ASSERT_LE(xb - xa, 2);
      for (int y = ya; y < yb; ++y)
        for (int x = xa; x < xb; ++x) erradas += pagina.IsBlack(x, y) != qr.IsBlack(i, j);
    }
  EXPECT_EQ(0, erradas);
  // Nothing outside the square.
  int fora = 0;
  for (int y = 135; y < 245; ++y)
    for (int x = 375; x < 515; ++x)
      fora += (x < x0 || x >= x0 + 97 || y < y0 || y >= y0 + 97) && pagina.IsBlack(x, y);
  EXPECT_EQ(0, fora);
}

}  // namespace
}  // namespace kb::report
