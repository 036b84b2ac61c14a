// A page of a prepared form drawn with cairo into a grey picture, then thresholded to 1 bit:
// text in Liberation Sans (Arial's widths) drawn for the 1-bit target, each word of a justified
// line at the place the layout gave it, rules and fills as drawn, pictures scaled into their
// boxes, 1-bit pictures (bars, QR codes) in whole device pixels.
#include <cairo.h>

#include <cmath>
#include <map>
#include <memory>

#include "platform/errors.h"
#include "platform/image/jpeg.h"
#include "platform/pdf/pdf.h"
#include "platform/report/form_report.h"
#include "platform/system_library.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, under cairo's text, keeps its font caches for the life of the process and never
// frees them: the sanitizer build's leak checker is told so. The sanitizer runtime finds this
// function by its name in the executable, so it stays visible whatever the build hides.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace kb::report {

namespace {

// The routines of cairo this raster calls, from the library opened at the first page drawn.
struct Cairo {
  SystemLibrary library{"libcairo.so.2"};
#define KB_CAIRO(name) KB_ROUTINE(library, cairo_, name)
  KB_CAIRO(clip);
  KB_CAIRO(create);
  KB_CAIRO(destroy);
  KB_CAIRO(fill);
  KB_CAIRO(font_options_create);
  KB_CAIRO(font_options_destroy);
  KB_CAIRO(font_options_set_antialias);
  KB_CAIRO(font_options_set_hint_metrics);
  KB_CAIRO(font_options_set_hint_style);
  KB_CAIRO(get_source);
  KB_CAIRO(identity_matrix);
  KB_CAIRO(image_surface_create);
  KB_CAIRO(image_surface_get_data);
  KB_CAIRO(image_surface_get_format);
  KB_CAIRO(image_surface_get_height);
  KB_CAIRO(image_surface_get_stride);
  KB_CAIRO(image_surface_get_width);
  KB_CAIRO(line_to);
  KB_CAIRO(mask);
  KB_CAIRO(move_to);
  KB_CAIRO(paint);
  KB_CAIRO(pattern_destroy);
  KB_CAIRO(pattern_get_surface);
  KB_CAIRO(pattern_set_filter);
  KB_CAIRO(pop_group);
  KB_CAIRO(push_group_with_content);
  KB_CAIRO(rectangle);
  KB_CAIRO(restore);
  KB_CAIRO(save);
  KB_CAIRO(scale);
  KB_CAIRO(select_font_face);
  KB_CAIRO(set_dash);
  KB_CAIRO(set_font_options);
  KB_CAIRO(set_font_size);
  KB_CAIRO(set_line_width);
  KB_CAIRO(set_source_rgb);
  KB_CAIRO(set_source_surface);
  KB_CAIRO(show_text);
  KB_CAIRO(stroke);
  KB_CAIRO(surface_destroy);
  KB_CAIRO(surface_flush);
  KB_CAIRO(surface_get_device_offset);
  KB_CAIRO(surface_get_type);
  KB_CAIRO(surface_mark_dirty);
  KB_CAIRO(translate);
  KB_CAIRO(user_to_device);
#undef KB_CAIRO
};

const Cairo& Cr() {
  static const Cairo cairo;
  return cairo;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)>;

// An encoded picture as a cairo surface; nullptr when it cannot be decoded.
Surface Decode(const std::string& bytes) {
  int w = 0, h = 0;
  std::string rgb;
  try {
    if (pdf::IsJpeg(bytes)) {
      image::RgbPixels px = image::DecodeJpeg(bytes);
      w = px.width;
      h = px.height;
      rgb = std::move(px.rgb);
    } else {
      pdf::RgbImage img = pdf::DecodeBmp(bytes);
      w = img.width;
      h = img.height;
      rgb = std::move(img.rgb);
    }
  } catch (const EConvertError&) {
    return Surface(nullptr, Cr().surface_destroy);
  }
  Surface s(Cr().image_surface_create(CAIRO_FORMAT_RGB24, w, h), Cr().surface_destroy);
  Cr().surface_flush(s.get());
  unsigned char* data = Cr().image_surface_get_data(s.get());
  const int stride = Cr().image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 3;
      row[x] = (static_cast<uint32_t>(static_cast<unsigned char>(rgb[i])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(rgb[i + 1])) << 8) |
               static_cast<unsigned char>(rgb[i + 2]);
    }
  }
  Cr().surface_mark_dirty(s.get());
  return s;
}

// Where the edges of a 1-bit picture's pixels fall on the device along one axis, for a
// picture pixel of `scale` device pixels: a uniform whole number of device pixels per picture
// pixel when that keeps the picture within 5 % of its size (bars keep the ratio of their
// narrow and wide bars), else every edge on the device pixel edge nearest its place, so the
// picture fills its box as on paper (a QR code of 1.8 device pixels a module is 97 pixels
// wide, its modules one or two pixels each, none lost).
class Grid {
 public:
  Grid(double origin, double scale) : origin_(origin), scale_(scale) {
    const double whole = std::floor(scale + 1e-9);
    if (whole >= 1 && whole >= 0.95 * scale) step_ = whole;
  }
  double Edge(int i) const {
    return step_ > 0 ? origin_ + i * step_ : std::round(origin_ + i * scale_);
  }

 private:
  double origin_, scale_;
  double step_ = 0;  // the uniform step, when there is one
};

void Box(cairo_t* cr, double x, double y, double w, double h) {
  Cr().rectangle(cr, x, y, w, h);
}

void DrawText(cairo_t* cr, const DisplayItem& item) {
  Cr().select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         item.font.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  Cr().set_font_size(cr, item.font.Size / pdf::kPointsPerPixel);
  Cr().set_source_rgb(cr, 0, 0, 0);
  if (item.word_spacing == 0) {
    Cr().move_to(cr, item.text_x, item.baseline);
    Cr().show_text(cr, item.text.c_str());
    return;
  }
  // Justified: every word where the layout's widths put it.
  const double blank = FormTextWidth(" ", item.font) + item.word_spacing;
  double x = item.text_x;
  size_t start = 0;
  while (start <= item.text.size()) {
    size_t end = item.text.find(' ', start);
    if (end == std::string::npos) end = item.text.size();
    const std::string word = item.text.substr(start, end - start);
    if (!word.empty()) {
      Cr().move_to(cr, x, item.baseline);
      Cr().show_text(cr, word.c_str());
    }
    x += FormTextWidth(word, item.font);
    if (end == item.text.size()) break;
    x += blank;
    start = end + 1;
  }
}

// Text for a 1-bit target. The glyphs are drawn in black and white by the font's own hinting,
// which keeps each stroke, counter and tail a whole pixel at every size (grey edges cut at half
// would close an 8 into a 0 and turn a comma into a point). Below some ten pixels the hinting
// presses the accent of a capital into the letter: in the rows above the capitals' top the
// glyphs' grey ink is taken too, black where it covers a quarter of a pixel, so a small "SÃO"
// keeps its tilde.
// The advances stay unhinted: every character stands where the layout (and the PDF) put it.
struct TextInk {
  cairo_font_options_t* hinted;  // 1-bit glyphs, the font's hinting
  cairo_font_options_t* grey;    // grey glyphs as their outlines are
};
constexpr int kAccentInk = 64;  // of 255: a quarter
constexpr double kCapHeight = 0.718;  // of the em, Arial's (Helvetica's) capitals

// The ink of a text in its clip box, as a group of alpha values, drawn with the options.
cairo_pattern_t* Ink(cairo_t* cr, const DisplayItem& item, const cairo_font_options_t* options) {
  Cr().push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
  Cr().set_font_options(cr, options);
  DrawText(cr, item);
  return Cr().pop_group(cr);
}

cairo_surface_t* AlphaOf(cairo_pattern_t* group) {
  cairo_surface_t* s = nullptr;
  if (Cr().pattern_get_surface(group, &s) != CAIRO_STATUS_SUCCESS ||
      Cr().surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      Cr().image_surface_get_format(s) != CAIRO_FORMAT_A8)
    return nullptr;
  Cr().surface_flush(s);
  return s;
}

// Draws a text in black for a 1-bit target (see TextInk); the context maps page pixels to the
// device by a scale and a translation.
void DrawTextOneBit(cairo_t* cr, const DisplayItem& item, const TextInk& ink) {
  cairo_pattern_t* hinted = Ink(cr, item, ink.hinted);
  cairo_pattern_t* grey = Ink(cr, item, ink.grey);
  cairo_surface_t* h = AlphaOf(hinted);
  cairo_surface_t* g = AlphaOf(grey);
  if (h && g && Cr().image_surface_get_width(h) == Cr().image_surface_get_width(g) &&
      Cr().image_surface_get_height(h) == Cr().image_surface_get_height(g)) {
    // The device row of the capitals' top, in the group's rows.
    double dx = 0, ox = 0, oy = 0;
    Cr().surface_get_device_offset(h, &ox, &oy);
    double top = item.baseline - kCapHeight * item.font.Size / pdf::kPointsPerPixel;
    Cr().user_to_device(cr, &dx, &top);
    const int cap_row = static_cast<int>(std::ceil(top + oy));
    unsigned char* hd = Cr().image_surface_get_data(h);
    const unsigned char* gd = Cr().image_surface_get_data(g);
    const int hs = Cr().image_surface_get_stride(h), gs = Cr().image_surface_get_stride(g);
    const int w = Cr().image_surface_get_width(h), rows = Cr().image_surface_get_height(h);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char& a = hd[static_cast<size_t>(y) * hs + x];
        const bool accent = y < cap_row && gd[static_cast<size_t>(y) * gs + x] >= kAccentInk;
        a = a >= 128 || accent ? 255 : 0;
      }
    Cr().surface_mark_dirty(h);
  }
  Cr().set_source_rgb(cr, 0, 0, 0);
  Cr().mask(cr, hinted);
  Cr().pattern_destroy(hinted);
  Cr().pattern_destroy(grey);
}

}  // namespace

image::Bitmap FormRaster(const PreparedForm& form, size_t page, int out_width, int out_height,
                         double src_x, double src_y, double src_width, double src_height) {
  if (page >= form.pages.size()) throw Exception("The form has no page " + std::to_string(page + 1));
  if (out_width <= 0 || out_height <= 0 || src_width <= 0 || src_height <= 0)
    return image::Bitmap(std::max(out_width, 0), std::max(out_height, 0));
  Surface surface(Cr().image_surface_create(CAIRO_FORMAT_RGB24, out_width, out_height),
                  Cr().surface_destroy);
  std::unique_ptr<cairo_t, decltype(&::cairo_destroy)> holder(Cr().create(surface.get()),
                                                            Cr().destroy);
  cairo_t* cr = holder.get();
  Cr().set_source_rgb(cr, 1, 1, 1);
  Cr().paint(cr);
  Cr().scale(cr, out_width / src_width, out_height / src_height);
  Cr().translate(cr, -src_x, -src_y);
  using Options = std::unique_ptr<cairo_font_options_t, decltype(&::cairo_font_options_destroy)>;
  Options hinted(Cr().font_options_create(), Cr().font_options_destroy);
  Cr().font_options_set_antialias(hinted.get(), CAIRO_ANTIALIAS_NONE);
  Cr().font_options_set_hint_style(hinted.get(), CAIRO_HINT_STYLE_FULL);
  Cr().font_options_set_hint_metrics(hinted.get(), CAIRO_HINT_METRICS_OFF);
  Options grey(Cr().font_options_create(), Cr().font_options_destroy);
  Cr().font_options_set_antialias(grey.get(), CAIRO_ANTIALIAS_GRAY);
  Cr().font_options_set_hint_style(grey.get(), CAIRO_HINT_STYLE_NONE);
  Cr().font_options_set_hint_metrics(grey.get(), CAIRO_HINT_METRICS_OFF);
  const TextInk ink{hinted.get(), grey.get()};

  std::map<const std::string*, Surface> decoded;
  for (const DisplayItem& item : form.pages[page].items) {
    Cr().save(cr);
    switch (item.kind) {
      case DisplayItem::Kind::Text: {
        Box(cr, item.x, item.y, item.w, item.h);
        Cr().clip(cr);
        DrawTextOneBit(cr, item, ink);
        break;
      }
      case DisplayItem::Kind::Line: {
        Cr().set_source_rgb(cr, 0, 0, 0);
        Cr().set_line_width(cr, item.pen);
        if (item.dashed) {
          const double dash = 3;
          Cr().set_dash(cr, &dash, 1, 0);
        }
        Cr().move_to(cr, item.x, item.y);
        Cr().line_to(cr, item.x + item.w, item.y + item.h);
        Cr().stroke(cr);
        break;
      }
      case DisplayItem::Kind::Fill:
        Cr().set_source_rgb(cr, item.white ? 1 : 0, item.white ? 1 : 0, item.white ? 1 : 0);
        Box(cr, item.x, item.y, item.w, item.h);
        Cr().fill(cr);
        break;
      case DisplayItem::Kind::Picture: {
        if (item.picture.Empty()) break;
        if (item.clip) {
          Box(cr, item.clip_x, item.clip_y, item.clip_w, item.clip_h);
          Cr().clip(cr);
        }
        const double sx = item.w / item.picture.Width(), sy = item.h / item.picture.Height();
        if (item.picture.Pixels()) {
          // Bars and QR modules in whole device pixels, from the picture's corner.
          const double kx = out_width / src_width, ky = out_height / src_height;
          const Grid gx(std::round((item.x - src_x) * kx), sx * kx);
          const Grid gy(std::round((item.y - src_y) * ky), sy * ky);
          Cr().identity_matrix(cr);
          Cr().set_source_rgb(cr, 0, 0, 0);
          for (const image::PixelRect& r : *item.picture.Rectangles()) {
            const double x = gx.Edge(r.x), y = gy.Edge(r.y);
            Box(cr, x, y, gx.Edge(r.x + r.w) - x, gy.Edge(r.y + r.h) - y);
          }
          Cr().fill(cr);
          break;
        }
        const std::string* bytes = item.picture.Encoded();
        auto it = decoded.find(bytes);
        if (it == decoded.end()) it = decoded.emplace(bytes, Decode(*bytes)).first;
        if (!it->second) break;
        Cr().translate(cr, item.x, item.y);
        Cr().scale(cr, sx, sy);
        Cr().set_source_surface(cr, it->second.get(), 0, 0);
        Cr().pattern_set_filter(Cr().get_source(cr), CAIRO_FILTER_GOOD);
        Box(cr, 0, 0, item.picture.Width(), item.picture.Height());
        Cr().fill(cr);
        break;
      }
    }
    Cr().restore(cr);
  }
  Cr().surface_flush(surface.get());

  image::Bitmap out(out_width, out_height);
  const unsigned char* data = Cr().image_surface_get_data(surface.get());
  const int stride = Cr().image_surface_get_stride(surface.get());
  for (int y = 0; y < out_height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < out_width; ++x) {
      const uint32_t p = row[x];
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r * 299 + g * 587 + b * 114 < 128000) out.Set(x, y, true);
    }
  }
  return out;
}

}  // namespace kb::report
