// Advance widths of the standard Helvetica fonts in WinAnsi order (codes 32 to 255), in
// thousandths of the font size, as the core-font metrics give them. The oblique faces share
// the widths of their upright ones; codes without a glyph take the bullet's width. The width of
// a text is summed here, beside the tables.
#include "platform/pdf/pdf.h"

#include <string>

#include "platform/text.h"
#include "platform/thread_cache.h"

namespace kb::pdf {

namespace {

const unsigned short kHelvetica[224] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 350,
    556, 350, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    350, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 350, 500, 667,
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

const unsigned short kHelveticaBold[224] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 350,
    556, 350, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    350, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 350, 500, 667,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};

}  // namespace

double TextWidth(std::string_view utf8, Font font, double size) {
  const bool bold = font == Font::HelveticaBold || font == Font::HelveticaBoldOblique;
  const unsigned short* widths = bold ? kHelveticaBold : kHelvetica;
  auto units = [widths](std::string_view cp1252) {
    long sum = 0;
    for (const char ch : cp1252) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c >= 32) sum += widths[c - 32];
    }
    return sum;
  };
  // ASCII is the same in Windows-1252; other texts are converted in a buffer of the thread's,
  // reused from text to text.
  if (IsAscii(utf8)) return static_cast<double>(units(utf8)) * size / 1000.0;
  struct Bytes {
    std::string text;
  };
  Bytes own;
  std::string& bytes = ThreadCache<Bytes>::Or(own).text;
  bytes.clear();
  AppendCp1252(utf8, bytes);
  return static_cast<double>(units(bytes)) * size / 1000.0;
}

int GlyphWidth(Font font, unsigned char code) {
  if (code < 32) return 0;
  const bool bold = font == Font::HelveticaBold || font == Font::HelveticaBoldOblique;
  return (bold ? kHelveticaBold : kHelvetica)[code - 32];
}

}  // namespace kb::pdf
