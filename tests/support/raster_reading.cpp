// Reading a 1-bit picture of a positioned form back: counters, tails and accents.
#include "support/raster_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text.h"

namespace kb::testing {

namespace {

using report::DisplayItem;
using report::PreparedForm;

// A black-and-white cell and what a reader finds in it.
struct Cell {
  int w = 0, h = 0;
  std::vector<bool> black;
  bool At(int x, int y) const { return black[static_cast<size_t>(y) * w + x]; }

  // White regions (4-connected) of at least `least` pixels that do not reach the cell's edge:
  // the glyph's counters.
  int Counters(size_t least = 1) const {
    std::vector<int> seen(black.size(), 0);
    int counters = 0;
    for (int y0 = 0; y0 < h; ++y0)
      for (int x0 = 0; x0 < w; ++x0) {
        if (At(x0, y0) || seen[static_cast<size_t>(y0) * w + x0]) continue;
        bool open = false;
        size_t area = 0;
        std::vector<std::pair<int, int>> stack{{x0, y0}};
        seen[static_cast<size_t>(y0) * w + x0] = 1;
        while (!stack.empty()) {
          auto [x, y] = stack.back();
          stack.pop_back();
          ++area;
          if (x == 0 || y == 0 || x == w - 1 || y == h - 1) open = true;
          const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
          for (int d = 0; d < 4; ++d) {
            const int nx = x + dx[d], ny = y + dy[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || At(nx, ny)) continue;
            int& s = seen[static_cast<size_t>(ny) * w + nx];
            if (!s) {
              s = 1;
              stack.push_back({nx, ny});
            }
          }
        }
        counters += !open && area >= least;
      }
    return counters;
  }
  // Whether any black pixel lies in the rows [from, to).
  bool InkInRows(int from, int to) const {
    for (int y = std::max(0, from); y < std::min(h, to); ++y)
      for (int x = 0; x < w; ++x)
        if (At(x, y)) return true;
    return false;
  }
};

// The cell (x, y, w, h) of the page drawn at `scale` pixels a page pixel.
Cell Draw(const PreparedForm& p, size_t page, int x, int y, int w, int h, int scale) {
  const image::Bitmap b = report::FormRaster(p, page, w * scale, h * scale, x, y, w, h);
  Cell c;
  c.w = w * scale;
  c.h = h * scale;
  c.black.resize(static_cast<size_t>(c.w) * c.h);
  for (int j = 0; j < c.h; ++j)
    for (int i = 0; i < c.w; ++i) c.black[static_cast<size_t>(j) * c.w + i] = b.IsBlack(i, j);
  return c;
}

// The cell of the page's picture itself.
Cell Crop(const image::Bitmap& picture, int x, int y, int w, int h) {
  Cell c;
  c.w = w;
  c.h = h;
  c.black.resize(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      c.black[static_cast<size_t>(j) * w + i] = picture.IsBlack(x + i, y + j);
  return c;
}

}  // namespace

std::string OneBitLosses(const PreparedForm& p, size_t page, const image::Bitmap& picture,
                         const std::string& element) {
  const std::vector<DisplayItem>& items = p.pages.at(page).items;
  const auto it = std::find_if(items.begin(), items.end(), [&](const DisplayItem& i) {
    return i.element == element && i.kind == DisplayItem::Kind::Text;
  });
  if (it == items.end()) return "no text of " + element;
  const std::u32string text = ToU32(it->text);
  const std::u32string digits = U"0123456789", points = U".,";
  const std::u32string accented = U"ÁÀÂÃÉÊÍÓÔÕÚÇáàâãéêóôõúç";
  std::string losses;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    const char32_t c = text[pos];
    const bool digit = digits.find(c) != std::u32string::npos;
    const bool point = points.find(c) != std::u32string::npos;
    const bool accent = accented.find(c) != std::u32string::npos;
    if (!digit && !point && !accent) continue;
    // The character alone in its advance, a pixel of room around it.
    const double x0 = it->text_x + report::FormTextWidth(FromU32(text.substr(0, pos)), it->font);
    const double x1 = x0 + report::FormTextWidth(FromU32(text.substr(pos, 1)), it->font);
    const int cx = static_cast<int>(std::floor(x0)) - 1;
    const int cw = static_cast<int>(std::ceil(x1)) + 1 - cx;
    const int cy = static_cast<int>(std::floor(it->y)) - 1;
    const int ch = static_cast<int>(std::ceil(it->h)) + 2;
    PreparedForm alone = p;
    alone.pages[page].items = {*it};
    alone.pages[page].items[0].text_x = x0;
    alone.pages[page].items[0].word_spacing = 0;
    alone.pages[page].items[0].text = FromU32(text.substr(pos, 1));
    const int k = 8;
    const Cell fine = Draw(alone, page, cx, cy, cw, ch, k);
    // The picture's pixels of the character: its cell, without what its neighbours put there.
    Cell seen = Crop(picture, cx, cy, cw, ch);
    const Cell mine = Draw(alone, page, cx, cy, cw, ch, 1);
    for (int j = 0; j < ch; ++j)
      for (int i = 0; i < cw; ++i) {
        // A black pixel a neighbour's glyph alone explains is left out.
        bool near = false;
        for (int dj = -1; dj <= 1 && !near; ++dj)
          for (int di = -1; di <= 1 && !near; ++di) {
            const int x = i + di, y = j + dj;
            near = x >= 0 && y >= 0 && x < cw && y < ch && mine.At(x, y);
          }
        if (!near) seen.black[static_cast<size_t>(j) * cw + i] = false;
      }
    const std::string name = FromU32(text.substr(pos, 1)) + " at " + std::to_string(pos + 1);
    // A counter of the fine drawing counts from a quarter of a page pixel.
    const int counters = fine.Counters(k * k / 4);
    if (digit && seen.Counters() != counters)
      losses += name + ": " + std::to_string(seen.Counters()) + " counter(s), the font has " +
                std::to_string(counters) + "\n";
    // Ink above or below: beyond the rows the character without its accent (a point for a
    // comma) takes, drawn the same way.
    const std::u32string plain = U"AAAAEEIOOOUCaaaaeeooouc.";
    const std::u32string marked = U"ÁÀÂÃÉÊÍÓÔÕÚÇáàâãéêóôõúç,";
    if (const size_t m = marked.find(c); m != std::u32string::npos) {
      PreparedForm bare = alone;
      bare.pages[page].items[0].text = FromU32(plain.substr(m, 1));
      const Cell without = Draw(bare, page, cx, cy, cw, ch, 1);
      int top = ch, bottom = -1;
      for (int j = 0; j < ch; ++j)
        if (without.InkInRows(j, j + 1)) {
          top = std::min(top, j);
          bottom = std::max(bottom, j);
        }
      const bool below = c == U'Ç' || c == U'ç' || c == U',';
      if (below && !seen.InkInRows(bottom + 1, ch))
        losses += name + ": no ink below the line\n";
      if (!below && !seen.InkInRows(0, top))
        losses += name + ": no ink above the letter\n";
    }
  }
  return losses;
}

}  // namespace kb::testing
