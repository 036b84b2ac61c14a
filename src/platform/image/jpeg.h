// JPEG pictures through libjpeg: the header (size, components, bits) a PDF writer needs to pass
// a JPEG through unchanged, the decoded pixels a raster needs, and the encoder the logo program
// writes its marks with. Bad bytes raise kb::EConvertError("Invalid JPEG image"); libjpeg's own
// messages never reach the terminal.
#pragma once

#include <string>
#include <string_view>

namespace kb::image {

struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 RGB/YCbCr, 4 CMYK
  int bits = 8;
};

// Reads the header only (no pixel is decoded).
JpegHeader ReadJpegHeader(std::string_view bytes);

// The picture as 8-bit RGB rows, top row first (width * height * 3 bytes). Grey and CMYK
// pictures are converted.
struct RgbPixels {
  int width = 0;
  int height = 0;
  std::string rgb;
};
RgbPixels DecodeJpeg(std::string_view bytes);

// RGB rows (width * height * 3 bytes) as a baseline JPEG of the given quality (1-100). The same
// pixels give the same bytes.
std::string EncodeJpeg(const RgbPixels& pixels, int quality = 90);

}  // namespace kb::image
