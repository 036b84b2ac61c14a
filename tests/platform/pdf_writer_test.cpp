// The PDF writer: text read back by pdftotext, WinAnsi text widths, JPEG headers, and the same
// bytes for the same input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/pdf/pdf.h"
#include "support/pdf_fixtures.h"

namespace kb::pdf {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

struct PdfTest : ::testing::Test {
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2024, 3, 5, 14, 30, 15, 0})); }
  void TearDown() override { Clock::Reset(); }

  // Two pages: accented text in every Helvetica face, lines, boxes, bars and a picture.
  static std::string Sample(const std::string& jpeg) {
    Document doc;
    doc.Title = "Relatório de Inconsistências";
    Page& p1 = doc.AddPage();
    p1.Text(56, 60, "Inconsistências Arquivo Remessa Pag-For", Font::HelveticaBold, 14);
    p1.Text(56, 80, "Razão social: Ação & Cia (filial) \\ São João", Font::Helvetica, 10);
    p1.Text(56, 100, "Observação em itálico", Font::HelveticaOblique, 10);
    p1.Text(56, 120, "Total € 1.234,56", Font::HelveticaBoldOblique, 10);
    p1.Line(56, 130, 540, 130, 0.5);
    p1.Rect(56, 140, 100, 40);
    for (int i = 0; i < 10; ++i) p1.FillRect(200 + i * 3, 140, i % 2 ? 1 : 2, 40);
    const int logo = doc.AddJpeg(jpeg);
    EXPECT_EQ(doc.AddJpeg(jpeg), logo);  // the same picture is kept once
    p1.Image(logo, 400, 140, 80, 40);
    Page& p2 = doc.AddPage(kA4Height, kA4Width);  // landscape
    p2.Text(56, 60, "Página 2", Font::Helvetica, 10);
    p2.Image(logo, 56, 80, 40, 20);
    return doc.Bytes();
  }
};

TEST_F(PdfTest, TextReadsBackWithItsAccentsOnEveryPage) {
  const std::string bytes = Sample(kb::testing::TinyJpeg(8, 4));
  const std::string text = kb::testing::PdfToText(bytes);
  EXPECT_THAT(text, HasSubstr("Inconsistências Arquivo Remessa Pag-For"));
  EXPECT_THAT(text, HasSubstr("Razão social: Ação & Cia (filial) \\ São João"));
  EXPECT_THAT(text, HasSubstr("Observação em itálico"));
  EXPECT_THAT(text, HasSubstr("Total € 1.234,56"));
  EXPECT_THAT(text, HasSubstr("Página 2"));
  const std::string info = kb::testing::PdfInfo(bytes);
  EXPECT_THAT(info, ContainsRegex("Pages: +2\n"));
  EXPECT_THAT(info, HasSubstr("Relatório de Inconsistências"));
  EXPECT_THAT(info, HasSubstr("595.276 x 841.89 pts (A4)"));
}

TEST_F(PdfTest, SameInputGivesTheSameBytesAndTheClockDatesTheFile) {
  const std::string jpeg = kb::testing::TinyJpeg(8, 4);
  const std::string a = Sample(jpeg);
  EXPECT_EQ(a, Sample(jpeg));
  EXPECT_THAT(a, HasSubstr("/CreationDate (D:20240305143015)"));
  EXPECT_THAT(a, HasSubstr("/Filter /DCTDecode"));
  EXPECT_THAT(a, HasSubstr("/Width 8 /Height 4 /ColorSpace /DeviceRGB"));
  // Page streams are compressed: no drawing operator shows in the file.
  EXPECT_THAT(a, ::testing::Not(HasSubstr(" re f")));
  Clock::SetFixed(EncodeDateTime({2024, 3, 6, 0, 0, 0, 0}));
  EXPECT_NE(a, Sample(jpeg));
}

// The numbers of the pages, written without printf, as "%.3f" writes them with the trailing
// zeros and point taken off: at ties and near them, in both signs, at every magnitude a page
// has and far beyond, and for a spread of ordinary coordinates.
TEST(PdfNumbers, AsPrintfRoundsThemToThreeDecimals) {
  auto printf_form = [](double v) {
    if (std::fabs(v) < 0.0005) return std::string("0");
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  std::vector<double> values = {0,       0.0004999, 0.0005,   0.0015,  0.0025, 0.0625,
                                0.1875,  1.0005,    2.675,    1.115,   -0.0005, -0.0006,
                                -1.2345, -2.5005,   841.89,   595.276, 1e-300,  1e15,
                                -1e15,   1.5e15,    123456789.0125,    1e300,   -7.0};
  for (int i = -20000; i <= 20000; ++i) {
    values.push_back(i / 8000.0);       // exact binary fractions: every tie
    values.push_back(i * 0.0005);       // near ties
    values.push_back(i * 0.75 * 1.33);  // pixels to points
    values.push_back(i * 37.7952756);   // millimetres to points
  }
  for (double v : values) {
    std::string got;
    AppendNumber(got, v);
    ASSERT_EQ(printf_form(v), got) << std::setprecision(17) << v;
  }
}

TEST(PdfFonts, WidthsFollowTheCoreFontMetricsInWinAnsi) {
  struct Case {
    const char* text;
    Font font;
    double size;
    double want;  // points
  };
  const Case cases[] = {
      {"A", Font::Helvetica, 10, 6.67},
      {"W", Font::HelveticaBold, 10, 9.44},
      {"il", Font::Helvetica, 10, 4.44},
      {"ção", Font::Helvetica, 10, 5.00 + 5.56 + 5.56},  // as c, a, o
      {"€", Font::Helvetica, 10, 5.56},
      {"1.234,56", Font::HelveticaOblique, 12, 12 * (6 * 0.556 + 2 * 0.278)},
      {"", Font::Helvetica, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(TextWidth(c.text, c.font, c.size), c.want, 0.005);
  }
}

TEST(PdfJpeg, HeaderGivesSizeAndComponentsAndRejectsWhatIsNoJpeg) {
  const std::string rgb = kb::testing::TinyJpeg(17, 5, 3);
  JpegInfo info = ReadJpegInfo(rgb);
  EXPECT_EQ(info.width, 17);
  EXPECT_EQ(info.height, 5);
  EXPECT_EQ(info.components, 3);
  EXPECT_EQ(ReadJpegInfo(kb::testing::TinyJpeg(3, 2, 1)).components, 1);

  const std::string bad[] = {"", "GIF89a", std::string("\xFF\xD8\xFF\xE0\x00\x10", 6),
                             rgb.substr(0, 20), "\x89PNG\r\n"};
  for (const auto& b : bad) EXPECT_THROW(ReadJpegInfo(b), EConvertError);
  Document doc;
  EXPECT_THROW(doc.AddJpeg("not a picture"), EConvertError);
}

// A Windows bitmap as a logo is stored: file header, 40-byte info header, palette, rows padded
// to 4 bytes.
std::string Bmp(int width, int height, int bits, const std::string& palette,
                const std::string& rows, uint32_t compression = 0) {
  auto le = [](uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
  return "BM" + le(offset + rows.size(), 4) + le(0, 4) + le(offset, 4) + le(40, 4) +
         le(width, 4) + le(static_cast<uint32_t>(height), 4) + le(1, 2) + le(bits, 2) +
         le(compression, 4) + le(rows.size(), 4) + le(2835, 4) + le(2835, 4) +
         le(palette.size() / 4, 4) + le(0, 4) + palette + rows;
}

TEST(PdfBitmap, DecodesPalettesAndTrueColourInEitherRowOrder) {
  using std::string;
  // 24 bits, bottom-up: the last row in the file is the top one. B G R per pixel.
  const string rgb24 = Bmp(2, 2, 24, "", string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8) +
                                             string("\xFF\x00\x00\x10\x20\x30\x00\x00", 8));
  // 8 bits, top-down (negative height), palette black and white.
  const string pal8 = Bmp(3, -1, 8, string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8),
                          string("\x01\x00\x01\x00", 4));
  // 1 bit: pixels 1, 0 in the top bits of the row's byte.
  const string pal1 = Bmp(2, 1, 1, string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8),
                          string("\x80\x00\x00\x00", 4));
  struct Case {
    string bytes;
    int width, height;
    string rgb;
  };
  const Case cases[] = {
      {rgb24, 2, 2, string("\x00\x00\xFF\x30\x20\x10\xFF\x00\x00\x00\xFF\x00", 12)},
      {pal8, 3, 1, string("\xFF\xFF\xFF\x00\x00\x00\xFF\xFF\xFF", 9)},
      {pal1, 2, 1, string("\xFF\xFF\xFF\x00\x00\x00", 6)},
  };
  for (const auto& c : cases) {
    const RgbImage img = DecodeBmp(c.bytes);
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    EXPECT_EQ(img.rgb, c.rgb);
  }
  const string bad[] = {
      Bmp(2, 2, 8, "", string(8, '\0'), 1),   // run-length compressed
      rgb24.substr(0, rgb24.size() - 3),       // rows cut short
      Bmp(2, 1, 16, "", string(4, '\0')),     // 16 bits
      string("BM") + string(60, '\0'),        // no size
  };
  for (const auto& b : bad) EXPECT_THROW(DecodeBmp(b), EConvertError);

  Document doc;
  const int logo = doc.AddPicture(rgb24);
  EXPECT_EQ(doc.AddPicture(rgb24), logo);
  EXPECT_THROW(doc.AddJpeg(rgb24), EConvertError);
  doc.AddPage().Image(logo, 10, 10, 20, 20);
  const std::string bytes = doc.Bytes();
  EXPECT_THAT(bytes, HasSubstr("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                               "/Filter /FlateDecode"));
  EXPECT_THAT(kb::testing::PdfInfo(bytes), ContainsRegex("Pages: +1\n"));
}

TEST(PdfFile, SaveToAMissingFolderIsAnInputOutputError) {
  Document doc;
  doc.AddPage();
  EXPECT_THROW(doc.Save("/nonexistent-folder/x.pdf"), EInOutError);
}

}  // namespace
}  // namespace kb::pdf
