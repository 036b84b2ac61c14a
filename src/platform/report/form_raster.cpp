// A page of a prepared form drawn with cairo into a grey picture, then thresholded to 1 bit:
// text in Liberation Sans (Arial's widths), each word of a justified line at the place the
// layout gave it, rules and fills as drawn, pictures scaled into their boxes.
#include <cairo.h>

#include <cmath>
#include <map>
#include <memory>

#include "platform/errors.h"
#include "platform/image/jpeg.h"
#include "platform/pdf/pdf.h"
#include "platform/report/form_report.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, under cairo's text, keeps its font caches for the life of the process and never
// frees them: the sanitizer build's leak checker is told so. The sanitizer runtime finds this
// function by its name in the executable, so it stays visible whatever the build hides.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace kb::report {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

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
    return Surface(nullptr, &cairo_surface_destroy);
  }
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), &cairo_surface_destroy);
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 3;
      row[x] = (static_cast<uint32_t>(static_cast<unsigned char>(rgb[i])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(rgb[i + 1])) << 8) |
               static_cast<unsigned char>(rgb[i + 2]);
    }
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

void Box(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x, y, w, h);
}

void DrawText(cairo_t* cr, const DisplayItem& item) {
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         item.font.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, item.font.Size / pdf::kPointsPerPixel);
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (item.word_spacing == 0) {
    cairo_move_to(cr, item.text_x, item.baseline);
    cairo_show_text(cr, item.text.c_str());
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
      cairo_move_to(cr, x, item.baseline);
      cairo_show_text(cr, word.c_str());
    }
    x += FormTextWidth(word, item.font);
    if (end == item.text.size()) break;
    x += blank;
    start = end + 1;
  }
}

}  // namespace

image::Bitmap FormRaster(const PreparedForm& form, size_t page, int out_width, int out_height,
                         double src_x, double src_y, double src_width, double src_height) {
  if (page >= form.pages.size()) throw Exception("The form has no page " + std::to_string(page + 1));
  if (out_width <= 0 || out_height <= 0 || src_width <= 0 || src_height <= 0)
    return image::Bitmap(std::max(out_width, 0), std::max(out_height, 0));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, out_width, out_height),
                  &cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> holder(cairo_create(surface.get()),
                                                            &cairo_destroy);
  cairo_t* cr = holder.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, out_width / src_width, out_height / src_height);
  cairo_translate(cr, -src_x, -src_y);
  std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
      cairo_font_options_create(), &cairo_font_options_destroy);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options.get());

  std::map<const std::string*, Surface> decoded;
  for (const DisplayItem& item : form.pages[page].items) {
    cairo_save(cr);
    switch (item.kind) {
      case DisplayItem::Kind::Text:
        Box(cr, item.x, item.y, item.w, item.h);
        cairo_clip(cr);
        DrawText(cr, item);
        break;
      case DisplayItem::Kind::Line: {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, item.pen);
        if (item.dashed) {
          const double dash = 3;
          cairo_set_dash(cr, &dash, 1, 0);
        }
        cairo_move_to(cr, item.x, item.y);
        cairo_line_to(cr, item.x + item.w, item.y + item.h);
        cairo_stroke(cr);
        break;
      }
      case DisplayItem::Kind::Fill:
        cairo_set_source_rgb(cr, item.white ? 1 : 0, item.white ? 1 : 0, item.white ? 1 : 0);
        Box(cr, item.x, item.y, item.w, item.h);
        cairo_fill(cr);
        break;
      case DisplayItem::Kind::Picture: {
        if (item.picture.Empty()) break;
        if (item.clip) {
          Box(cr, item.clip_x, item.clip_y, item.clip_w, item.clip_h);
          cairo_clip(cr);
        }
        const double sx = item.w / item.picture.Width(), sy = item.h / item.picture.Height();
        if (item.picture.Pixels()) {
          // Bars and QR modules keep whole device pixels: a picture pixel is as many device
          // pixels as fit (at least its scaled size when that is under one), from the
          // picture's corner, so a reader finds the narrow and wide bars in their ratio.
          const double kx = out_width / src_width, ky = out_height / src_height;
          auto whole = [](double d) { return d >= 1 ? std::floor(d + 1e-9) : d; };
          const double mx = whole(sx * kx), my = whole(sy * ky);
          const double x0 = std::round((item.x - src_x) * kx);
          const double y0 = std::round((item.y - src_y) * ky);
          cairo_identity_matrix(cr);
          cairo_set_source_rgb(cr, 0, 0, 0);
          for (const image::PixelRect& r : *item.picture.Rectangles())
            Box(cr, x0 + r.x * mx, y0 + r.y * my, r.w * mx, r.h * my);
          cairo_fill(cr);
          break;
        }
        const std::string* bytes = item.picture.Encoded();
        auto it = decoded.find(bytes);
        if (it == decoded.end()) it = decoded.emplace(bytes, Decode(*bytes)).first;
        if (!it->second) break;
        cairo_translate(cr, item.x, item.y);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, it->second.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        Box(cr, 0, 0, item.picture.Width(), item.picture.Height());
        cairo_fill(cr);
        break;
      }
    }
    cairo_restore(cr);
  }
  cairo_surface_flush(surface.get());

  image::Bitmap out(out_width, out_height);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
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
