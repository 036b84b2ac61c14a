// The PDF writer: text read back by pdftotext, WinAnsi text widths, JPEG headers, and the same
// bytes for the same input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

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

TEST(PdfFile, SaveToAMissingFolderIsAnInputOutputError) {
  Document doc;
  doc.AddPage();
  EXPECT_THROW(doc.Save("/nonexistent-folder/x.pdf"), EInOutError);
}

}  // namespace
}  // namespace kb::pdf
