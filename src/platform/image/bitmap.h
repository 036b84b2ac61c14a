// A 1-bit bitmap (black and white pixels, white at creation) and its PNG form: the bar images of
// boletos and whatever else is drawn as plain bars and blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kb::image {

class Bitmap {
 public:
  Bitmap() = default;
  // Every pixel white. A negative size is taken as 0.
  Bitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels outside the bitmap read as white and are not written.
  bool IsBlack(int x, int y) const;
  void Set(int x, int y, bool black);
  // A vertical line of the whole height at x.
  void VerticalLine(int x, bool black);
  // Every row below the first made the same as the first (a picture of vertical bars drawn
  // on its first row).
  void RepeatFirstRow();

  // The same picture with `margin` white pixels on every side.
  Bitmap WithMargin(int margin) const;
  // Each pixel as a block of factor × factor pixels (factor 1 or less: a copy).
  Bitmap Scaled(int factor) const;

  // One bit per pixel, rows from the top, each row a whole number of bytes, the leftmost pixel
  // in the highest bit; a set bit is white (PNG's grey-scale order).
  const std::vector<uint8_t>& Rows() const { return bits_; }
  int RowBytes() const { return (width_ + 7) / 8; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bits_;
};

// A block of black pixels: columns x to x + w - 1, rows y to y + h - 1.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};
// The black pixels as few rectangles, as a vector page draws them: each row's runs, a run
// joined with the same run of the rows below it (a bar of a barcode is one rectangle, a QR code
// a few per row). Rectangles come top to bottom, left to right.
std::vector<PixelRect> BlackRectangles(const Bitmap& bitmap);

// The bitmap as PNG bytes: 1-bit grey scale, one zlib stream. The same bitmap gives the same bytes.
// A bitmap without pixels (width or height 0) has no PNG form: raises kb::Exception.
std::string EncodePng(const Bitmap& bitmap);
// EncodePng written as the output file `path` (platform/files.h: a name that is no plain file
// is refused before writing; owner-only unless `access` says otherwise). Raises EInOutError
// when it cannot be written.
void WritePng(const Bitmap& bitmap, const std::string& path,
              FileAccess access = FileAccess::OwnerOnly);

}  // namespace kb::image
