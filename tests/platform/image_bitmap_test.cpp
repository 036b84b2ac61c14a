// The 1-bit bitmap and its PNG form.
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/errors.h"
#include "platform/image/bitmap.h"

namespace kb::image {
namespace {

uint32_t BigEndian(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(Bitmap, PixelsMarginAndScale) {
  Bitmap b(3, 2);
  EXPECT_FALSE(b.IsBlack(0, 0));
  b.Set(1, 0, true);
  b.VerticalLine(2, true);
  b.Set(9, 9, true);  // outside: nothing
  EXPECT_TRUE(b.IsBlack(1, 0));
  EXPECT_FALSE(b.IsBlack(1, 1));
  EXPECT_TRUE(b.IsBlack(2, 1));
  EXPECT_FALSE(b.IsBlack(-1, 0));

  const Bitmap m = b.WithMargin(2);
  EXPECT_EQ(7, m.Width());
  EXPECT_EQ(6, m.Height());
  EXPECT_TRUE(m.IsBlack(3, 2));
  EXPECT_FALSE(m.IsBlack(0, 0));

  const Bitmap s = b.Scaled(2);
  EXPECT_EQ(6, s.Width());
  EXPECT_TRUE(s.IsBlack(3, 1));
  EXPECT_FALSE(s.IsBlack(3, 2));
}

// The PNG's header and rows, read back through zlib.
TEST(Bitmap, PngOneBitGreyScale) {
  Bitmap b(10, 2);
  b.Set(0, 0, true);
  b.Set(9, 1, true);
  const std::string png = EncodePng(b);
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
  EXPECT_EQ("IHDR", png.substr(12, 4));
  EXPECT_EQ(10u, BigEndian(png, 16));
  EXPECT_EQ(2u, BigEndian(png, 20));
  EXPECT_EQ(1, png[24]);  // bit depth
  EXPECT_EQ(0, png[25]);  // grey scale
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
  EXPECT_EQ(crc, BigEndian(png, 29));

  ASSERT_EQ("IDAT", png.substr(37, 4));
  const uint32_t size = BigEndian(png, 33);
  std::string rows(32, '\0');
  uLongf rows_size = rows.size();
  ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(rows.data()), &rows_size,
                             reinterpret_cast<const Bytef*>(png.data() + 41), size));
  // Each row: filter 0, then two bytes (a set bit is white; the padding is white).
  EXPECT_EQ(std::string("\x00\x7F\xFF\x00\xFF\xBF", 6), rows.substr(0, rows_size));
  EXPECT_EQ("IEND", png.substr(png.size() - 8, 4));
  EXPECT_EQ(png, EncodePng(b));  // the same bitmap, the same bytes

  EXPECT_THROW(EncodePng(Bitmap(0, 50)), Exception);
}

}  // namespace
}  // namespace kb::image
