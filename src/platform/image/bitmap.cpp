// The 1-bit bitmap and its PNG writer on zlib.
#include "platform/image/bitmap.h"

#include <zlib.h>

#include <algorithm>

#include "platform/errors.h"
#include "platform/files.h"

namespace kb::image {

Bitmap::Bitmap(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  bits_.assign(static_cast<size_t>(RowBytes()) * static_cast<size_t>(height_), 0xFF);
}

bool Bitmap::IsBlack(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const uint8_t byte = bits_[static_cast<size_t>(y) * RowBytes() + x / 8];
  return !(byte & (0x80 >> (x % 8)));
}

void Bitmap::Set(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t& byte = bits_[static_cast<size_t>(y) * RowBytes() + x / 8];
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = black ? static_cast<uint8_t>(byte & ~bit) : static_cast<uint8_t>(byte | bit);
}

void Bitmap::VerticalLine(int x, bool black) {
  if (x < 0 || x >= width_) return;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  const size_t stride = static_cast<size_t>(RowBytes());
  for (size_t i = static_cast<size_t>(x / 8); i < bits_.size(); i += stride)
    bits_[i] = black ? static_cast<uint8_t>(bits_[i] & ~bit) : static_cast<uint8_t>(bits_[i] | bit);
}

void Bitmap::RepeatFirstRow() {
  const size_t stride = static_cast<size_t>(RowBytes());
  for (size_t at = stride; at + stride <= bits_.size(); at += stride)
    std::copy(bits_.begin(), bits_.begin() + static_cast<std::ptrdiff_t>(stride),
              bits_.begin() + static_cast<std::ptrdiff_t>(at));
}

Bitmap Bitmap::WithMargin(int margin) const {
  margin = std::max(margin, 0);
  Bitmap out(width_ + 2 * margin, height_ + 2 * margin);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (IsBlack(x, y)) out.Set(x + margin, y + margin, true);
  return out;
}

std::vector<PixelRect> BlackRectangles(const Bitmap& bitmap) {
  std::vector<PixelRect> done;
  std::vector<PixelRect> open;  // rectangles that reach the row above, left to right
  std::vector<PixelRect> row_runs, next;
  const size_t stride = static_cast<size_t>(bitmap.RowBytes());
  const uint8_t* rows = bitmap.Rows().data();
  for (int y = 0; y <= bitmap.Height(); ++y) {
    const uint8_t* row = rows + static_cast<size_t>(y) * stride;
    // Rows like the one above (every row of a bar code) extend every open rectangle, by as
    // many rows as there are.
    if (y > 0 && y < bitmap.Height() && std::equal(row, row + stride, row - stride)) {
      int same = 1;
      while (y + same < bitmap.Height() &&
             std::equal(row, row + stride, row + static_cast<size_t>(same) * stride))
        ++same;
      for (PixelRect& r : open) r.h += same;
      y += same - 1;
      continue;
    }
    row_runs.clear();
    if (y < bitmap.Height()) {
      // A set bit is white; the bits after a row's last pixel are white too, so a byte of
      // eight black bits lies wholly inside the row.
      auto black = [row](int x) { return !(row[x / 8] & (0x80 >> (x % 8))); };
      const int width = bitmap.Width();
      for (int x = 0; x < width;) {
        if (x % 8 == 0 && row[x / 8] == 0xFF) {  // eight white pixels
          x += 8;
          continue;
        }
        if (!black(x)) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < width) {
          if (x % 8 == 0 && row[x / 8] == 0x00) {  // eight black pixels
            x += 8;
          } else if (black(x)) {
            ++x;
          } else {
            break;
          }
        }
        row_runs.push_back({start, y, x - start, 1});
      }
    }
    // Both lists run left to right: a run that matches an open rectangle extends it.
    next.clear();
    size_t i = 0;
    for (const PixelRect& run : row_runs) {
      while (i < open.size() && open[i].x < run.x) done.push_back(open[i++]);
      if (i < open.size() && open[i].x == run.x && open[i].w == run.w) {
        PixelRect r = open[i++];
        ++r.h;
        next.push_back(r);
      } else {
        next.push_back(run);
      }
    }
    while (i < open.size()) done.push_back(open[i++]);
    open.swap(next);
  }
  std::sort(done.begin(), done.end(), [](const PixelRect& a, const PixelRect& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  return done;
}

Bitmap Bitmap::Scaled(int factor) const {
  factor = std::max(factor, 1);
  Bitmap out(width_ * factor, height_ * factor);
  for (int y = 0; y < out.height_; ++y)
    for (int x = 0; x < out.width_; ++x)
      if (IsBlack(x / factor, y / factor)) out.Set(x, y, true);
  return out;
}

namespace {

void AppendUint32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A PNG chunk: length, type, data and the CRC of type and data.
void AppendChunk(std::string& out, const char* type, const std::string& data) {
  AppendUint32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start),
                          static_cast<uInt>(out.size() - start));
  AppendUint32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::string EncodePng(const Bitmap& bitmap) {
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    throw Exception("An image without pixels has no PNG form");
  std::string header;
  AppendUint32(header, static_cast<uint32_t>(bitmap.Width()));
  AppendUint32(header, static_cast<uint32_t>(bitmap.Height()));
  header += '\x01';  // bit depth 1
  header += '\x00';  // grey scale
  header += '\x00';  // deflate
  header += '\x00';  // adaptive filtering (every row filter 0: none)
  header += '\x00';  // not interlaced

  // Each row: the filter byte 0, then the row's bytes.
  const size_t row_bytes = static_cast<size_t>(bitmap.RowBytes());
  std::string raw;
  raw.reserve((row_bytes + 1) * static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(bitmap.Rows().data()) + y * row_bytes, row_bytes);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string compressed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw Exception("The image could not be compressed");
  compressed.resize(size);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", compressed);
  AppendChunk(png, "IEND", {});
  return png;
}

void WritePng(const Bitmap& bitmap, const std::string& path, FileAccess access) {
  WriteWholeFile(path, EncodePng(bitmap), access);
}

}  // namespace kb::image
