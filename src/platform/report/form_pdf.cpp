// A prepared form as PDF: each display item in page pixels, taken to points by the PDF
// writer's one rule; text that would leave its box is clipped to it, 1-bit pictures are drawn
// as their black rectangles (bars and QR modules stay sharp at any zoom), encoded pictures are
// passed through.
#include <algorithm>

#include "platform/errors.h"
#include "platform/pdf/pdf.h"
#include "platform/report/form_report.h"

namespace kb::report {

namespace {

constexpr double k = pdf::kPointsPerPixel;

void DrawPixels(pdf::Page& page, const DisplayItem& item) {
  const std::vector<image::PixelRect>& rects = *item.picture.Rectangles();
  const double sx = item.w / item.picture.Width(), sy = item.h / item.picture.Height();
  for (const image::PixelRect& r : rects)
    page.FillRect((item.x + r.x * sx) * k, (item.y + r.y * sy) * k, r.w * sx * k, r.h * sy * k);
}

}  // namespace

std::string FormPdf(const PreparedForm& form) {
  pdf::Document doc;
  doc.Title = form.title;
  doc.Compression = kFormPdfCompression;
  for (const DisplayPage& dp : form.pages) {
    pdf::Page& page = doc.AddPage(pdf::kA4Width, pdf::kA4Height);
    for (const DisplayItem& item : dp.items) {
      switch (item.kind) {
        case DisplayItem::Kind::Text: {
          const pdf::Font font = item.font.Bold ? pdf::Font::HelveticaBold : pdf::Font::Helvetica;
          const double slack = 0.01;
          const bool fits = item.text_x >= item.x - slack &&
                            item.text_x + item.text_width <= item.x + item.w + slack;
          if (!fits) page.PushClip(item.x * k, item.y * k, item.w * k, item.h * k);
          page.Text(item.text_x * k, item.baseline * k, item.text, font, item.font.Size, {},
                    item.word_spacing * k);
          if (!fits) page.PopClip();
          break;
        }
        case DisplayItem::Kind::Line:
          page.Line(item.x * k, item.y * k, (item.x + item.w) * k, (item.y + item.h) * k,
                    item.pen * k, {}, item.dashed ? 3 * k : 0);
          break;
        case DisplayItem::Kind::Fill:
          page.FillRect(item.x * k, item.y * k, item.w * k, item.h * k,
                        item.white ? pdf::Color{1, 1, 1} : pdf::Color{});
          break;
        case DisplayItem::Kind::Picture: {
          if (item.picture.Empty()) break;
          if (item.clip)
            page.PushClip(item.clip_x * k, item.clip_y * k, item.clip_w * k, item.clip_h * k);
          if (item.picture.Pixels()) {
            DrawPixels(page, item);
          } else {
            try {
              page.Image(doc.AddPicture(*item.picture.Encoded()), item.x * k, item.y * k,
                         item.w * k, item.h * k);
            } catch (const EConvertError&) {
              // A picture the writer cannot take is left out; the page prints without it.
            }
          }
          if (item.clip) page.PopClip();
          break;
        }
      }
    }
  }
  return doc.Bytes();
}

}  // namespace kb::report
