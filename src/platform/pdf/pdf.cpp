// The PDF file: objects in a fixed order (catalog, page tree, info, shared resources, fonts,
// images, then each page's content and page object), the cross-reference table and trailer.
#include "platform/pdf/pdf.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/image/jpeg.h"
#include "platform/text.h"
#include "platform/thread_cache.h"

namespace kb::pdf {

const char* FontName(Font font) {
  switch (font) {
    case Font::Helvetica: return "Helvetica";
    case Font::HelveticaBold: return "Helvetica-Bold";
    case Font::HelveticaOblique: return "Helvetica-Oblique";
    case Font::HelveticaBoldOblique: return "Helvetica-BoldOblique";
  }
  return "Helvetica";
}

// ---- JPEG header ----

JpegInfo ReadJpegInfo(std::string_view b) {
  // libjpeg reads the header; a picture it cannot read is no JPEG for the file either.
  const image::JpegHeader h = image::ReadJpegHeader(b);
  return JpegInfo{h.width, h.height, h.components, h.bits};
}

bool IsJpeg(std::string_view b) {
  return b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
         static_cast<unsigned char>(b[1]) == 0xD8;
}

bool IsBmp(std::string_view b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

// ---- Windows bitmap ----

RgbImage DecodeBmp(std::string_view b) {
  auto bad = [] { return EConvertError("Invalid bitmap image"); };
  auto u16 = [&](size_t i) -> uint32_t {
    if (i + 2 > b.size()) throw bad();
    return static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
  };
  auto u32 = [&](size_t i) -> uint32_t { return u16(i) | (u16(i + 2) << 16); };
  if (!IsBmp(b) || b.size() < 54) throw bad();
  const uint32_t offset = u32(10);
  const uint32_t header = u32(14);
  if (header < 40) throw bad();
  const int32_t width = static_cast<int32_t>(u32(18));
  const int32_t raw_height = static_cast<int32_t>(u32(22));
  const uint32_t bits = u16(28);
  const uint32_t compression = u32(30);
  uint32_t colors = u32(46);
  const bool bottom_up = raw_height > 0;
  const int64_t height = raw_height < 0 ? -static_cast<int64_t>(raw_height) : raw_height;
  if (width <= 0 || height <= 0 || width > 20000 || height > 20000) throw bad();
  if (compression != 0 && !(compression == 3 && bits == 32)) throw bad();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) throw bad();
  if (bits <= 8 && colors == 0) colors = 1u << bits;
  const size_t palette = 14 + header;
  if (bits <= 8 && palette + colors * 4 > b.size()) throw bad();
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  if (offset + stride * height > b.size()) throw bad();
  RgbImage img;
  img.width = width;
  img.height = static_cast<int>(height);
  img.rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int64_t y = 0; y < height; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(bottom_up ? height - 1 - y : y);
    for (int32_t x = 0; x < width; ++x) {
      unsigned char r, g, bl;
      if (bits <= 8) {
        const size_t bit = static_cast<size_t>(x) * bits;
        const unsigned byte = static_cast<unsigned char>(b[row + bit / 8]);
        const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= colors) throw bad();
        const size_t entry = palette + index * 4;
        bl = b[entry];
        g = b[entry + 1];
        r = b[entry + 2];
      } else {
        const size_t at = row + static_cast<size_t>(x) * (bits / 8);
        bl = b[at];
        g = b[at + 1];
        r = b[at + 2];
      }
      img.rgb += static_cast<char>(r);
      img.rgb += static_cast<char>(g);
      img.rgb += static_cast<char>(bl);
    }
  }
  return img;
}

// ---- Page ----

namespace {

// The longest number WriteNumber writes: the largest double has 309 digits before the point.
constexpr size_t kNumberRoom = 320;

// The texts of 0 to 999 and of 0 to 999 thousandths (".5", ".25", ".125"; nothing for 0).
struct Digits {
  char text[4];
  unsigned char size;
};
struct DigitTables {
  Digits whole[1000];
  Digits thousandths[1000];
};
constexpr DigitTables MakeDigitTables() {
  DigitTables t{};
  for (unsigned n = 0; n < 1000; ++n) {
    Digits& w = t.whole[n];
    if (n >= 100) w.text[w.size++] = static_cast<char>('0' + n / 100);
    if (n >= 10) w.text[w.size++] = static_cast<char>('0' + n / 10 % 10);
    w.text[w.size++] = static_cast<char>('0' + n % 10);
    Digits& f = t.thousandths[n];
    if (n == 0) continue;
    const char d[3] = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                       static_cast<char>('0' + n % 10)};
    const unsigned casas = n % 100 == 0 ? 1 : n % 10 == 0 ? 2 : 3;
    f.text[f.size++] = '.';
    for (unsigned i = 0; i < casas; ++i) f.text[f.size++] = d[i];
  }
  return t;
}
constexpr DigitTables kDigits = MakeDigitTables();

// Writes the number as AppendNumber appends it from p, which has kNumberRoom characters of
// room; returns the end of what it wrote.
char* WriteNumber(char* p, double v) {
  if (std::fabs(v) < 0.0005) {
    *p = '0';
    return p + 1;
  }
  // In whole thousandths when the rounding is certain: the product's error is far below its
  // distance from a half. Near a half, and for numbers no page has, to_chars decides.
  const double milesimos = v * 1000.0;
  // The floor by the integer conversion, exact below 1e15.
  const double inteiro =
      std::fabs(milesimos) < 1e15 ? static_cast<double>(static_cast<int64_t>(milesimos)) : 0;
  const double piso = inteiro > milesimos ? inteiro - 1 : inteiro;
  const double fracao = milesimos - piso;
  if (std::fabs(milesimos) < 1e15 &&
      std::fabs(fracao - 0.5) > 1e-9 + std::fabs(milesimos) * 1e-15) {
    const int64_t q = static_cast<int64_t>(fracao > 0.5 ? piso + 1 : piso);
    const bool negativo = q < 0;
    uint64_t m = negativo ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
    if (m < 1000000) {  // below a thousand, as every place on a page is: two table reads
      *p = '-';
      p += negativo;
      const Digits& inteiro = kDigits.whole[m / 1000];
      std::memcpy(p, inteiro.text, 4);
      p += inteiro.size;
      const Digits& fracao_texto = kDigits.thousandths[m % 1000];
      std::memcpy(p, fracao_texto.text, 4);
      return p + fracao_texto.size;
    }
    // The digits from the right end of a scratch buffer, then moved to p.
    char buf[32];
    char* end = buf + sizeof buf;
    char* d = end;
    unsigned decimais = static_cast<unsigned>(m % 1000);
    m /= 1000;
    if (decimais != 0) {
      int casas = 3;
      while (decimais % 10 == 0) {
        decimais /= 10;
        --casas;
      }
      for (int i = 0; i < casas; ++i) {
        *--d = static_cast<char>('0' + decimais % 10);
        decimais /= 10;
      }
      *--d = '.';
    }
    do {
      *--d = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
    if (negativo) *--d = '-';
    const size_t n = static_cast<size_t>(end - d);
    std::memcpy(p, d, n);
    return p + n;
  }
  const auto r = std::to_chars(p, p + kNumberRoom, v, std::chars_format::fixed, 3);
  char* last = r.ptr;
  while (last[-1] == '0') --last;
  if (last[-1] == '.') --last;
  return last;
}

}  // namespace

void AppendNumber(std::string& out, double v) {
  char buf[kNumberRoom];
  out.append(buf, static_cast<size_t>(WriteNumber(buf, v) - buf));
}

std::string Page::Num(double v) const {
  std::string s;
  AppendNumber(s, v);
  return s;
}

void Page::Nums(std::initializer_list<double> values, std::string_view then) {
  // Written in a buffer first and appended to the content at once: a page has thousands of
  // numbers, most of them in rectangles of four.
  // Room for four of the longest numbers with their blanks, and after each number room for an
  // operator of up to kOperator characters.
  constexpr size_t kOperator = 32;
  char buf[4 * (kNumberRoom + 1) + kOperator];
  char* p = buf;
  bool first = true;
  for (double v : values) {
    if (p + kNumberRoom + 1 + kOperator > buf + sizeof buf) {
      content_.append(buf, static_cast<size_t>(p - buf));
      p = buf;
    }
    if (!first) *p++ = ' ';
    first = false;
    p = WriteNumber(p, v);
  }
  if (then.size() <= kOperator) {  // an operator: a few characters, copied along
    for (const char c : then) *p++ = c;
    content_.append(buf, static_cast<size_t>(p - buf));
  } else {
    content_.append(buf, static_cast<size_t>(p - buf));
    content_ += then;
  }
}

void Page::SetFill(Color c) {
  if (state_.fill_set && state_.fill == c) return;
  state_.fill_set = true;
  state_.fill = c;
  Nums({c.r, c.g, c.b}, " rg\n");
}

void Page::SetStroke(Color c, double line_width) {
  if (!state_.stroke_set || !(state_.stroke == c)) {
    state_.stroke_set = true;
    state_.stroke = c;
    Nums({c.r, c.g, c.b}, " RG\n");
  }
  if (line_width != state_.line_width) {
    state_.line_width = line_width;
    Nums({line_width}, " w\n");
  }
}

void Page::PushClip(double x, double y, double w, double h) {
  saved_.push_back(state_);
  content_ += "q ";
  Nums({x, height_ - y - h, w, h}, " re W n\n");
}

void Page::PopClip() {
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  content_ += "Q\n";
}

namespace {
// A PDF literal string of Windows-1252 bytes, appended to `out`.
void AppendLiteral(std::string& out, std::string_view bytes) {
  // Written in a buffer and appended to `out` a few hundred bytes at a time.
  char buf[512];
  char* p = buf;
  *p++ = '(';
  for (const char ch : bytes) {
    if (p + 4 > buf + sizeof buf) {
      out.append(buf, static_cast<size_t>(p - buf));
      p = buf;
    }
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '(' || c == ')' || c == '\\') {
      *p++ = '\\';
      *p++ = ch;
    } else if (c < 32 || c > 126) {
      *p++ = '\\';
      *p++ = static_cast<char>('0' + (c >> 6));
      *p++ = static_cast<char>('0' + ((c >> 3) & 7));
      *p++ = static_cast<char>('0' + (c & 7));
    } else {
      *p++ = ch;
    }
  }
  *p++ = ')';
  out.append(buf, static_cast<size_t>(p - buf));
}

std::string Literal(std::string_view bytes) {
  std::string out;
  AppendLiteral(out, bytes);
  return out;
}
}  // namespace

void Page::Text(double x, double baseline, std::string_view utf8, Font font, double size,
                Color color, double word_spacing) {
  if (utf8.empty()) return;
  doc_->UseFont(font);
  SetFill(color);
  if (word_spacing != state_.word_spacing) {
    // Tw belongs to the text state, which lives outside BT ... ET like the colours.
    state_.word_spacing = word_spacing;
    Nums({word_spacing}, " Tw\n");
  }
  content_ += "BT /F";
  content_ += static_cast<char>('1' + static_cast<int>(font));
  content_ += ' ';
  Nums({size}, " Tf ");
  Nums({x, height_ - baseline}, " Td ");
  if (IsAscii(utf8)) {  // the same bytes in Windows-1252
    AppendLiteral(content_, utf8);
  } else {
    // The text's Windows-1252 bytes in a buffer of the thread's, reused from text to text.
    struct Bytes {
      std::string text;
    };
    Bytes own;
    std::string& bytes = ThreadCache<Bytes>::Or(own).text;
    bytes.clear();
    AppendCp1252(utf8, bytes);
    AppendLiteral(content_, bytes);
  }
  content_ += " Tj ET\n";
}

void Page::Line(double x1, double y1, double x2, double y2, double line_width, Color color,
                double dash) {
  SetStroke(color, line_width);
  if (dash != state_.dash) {
    state_.dash = dash;
    if (dash > 0) {
      content_ += '[';
      Nums({dash, dash}, "] 0 d\n");
    } else {
      content_ += "[] 0 d\n";
    }
  }
  Nums({x1, height_ - y1}, " m ");
  Nums({x2, height_ - y2}, " l S\n");
}

void Page::Rect(double x, double y, double w, double h, double line_width, Color color) {
  SetStroke(color, line_width);
  if (state_.dash != 0) {
    state_.dash = 0;
    content_ += "[] 0 d\n";
  }
  Nums({x, height_ - y - h, w, h}, " re S\n");
}

void Page::FillRect(double x, double y, double w, double h, Color color) {
  SetFill(color);
  Nums({x, height_ - y - h, w, h}, " re f\n");
}

void Page::Image(int image, double x, double y, double w, double h) {
  if (image < 0 || image >= static_cast<int>(doc_->images_.size())) return;
  content_ += "q ";
  Nums({w}, " 0 0 ");
  Nums({h, x, height_ - y - h});
  content_ += " cm /Im" + std::to_string(image + 1) + " Do Q\n";
}

// ---- Document ----

Document::Document() = default;
Document::~Document() = default;

Page& Document::AddPage(double width, double height) {
  pages_.push_back(std::unique_ptr<Page>(new Page(this, width, height)));
  // Room for a form's page (a boleto's is some 15 KB of operators) without growing it step by
  // step.
  pages_.back()->content_.reserve(16 * 1024);
  return *pages_.back();
}

int Document::AddJpeg(std::string bytes) {
  if (!IsJpeg(bytes)) throw EConvertError("Invalid JPEG image");
  return AddPicture(std::move(bytes));
}

namespace {

// One deflate stream per thread, reset for each use, and its output buffer, kept from stream to
// stream: zlib's state is a quarter of a megabyte, which allocated and freed for every stream of
// every page cost more than the compression. The output is the same as compress2's at the same
// level.
class Deflater {
 public:
  Deflater() {
    if (deflateInit(&z_, 9) != Z_OK) throw Exception("PDF: compression failed");
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The compressed bytes, valid until the next Run.
  std::string_view Run(std::string_view data, int level) {
    if (deflateReset(&z_) != Z_OK) throw Exception("PDF: compression failed");
    if (level != level_) {
      if (deflateParams(&z_, level, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception("PDF: compression failed");
      level_ = level;
    }
    const size_t bound = deflateBound(&z_, data.size());
    if (out_.size() < bound) out_.resize(bound);
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z_.avail_in = static_cast<uInt>(data.size());
    z_.next_out = reinterpret_cast<Bytef*>(out_.data());
    z_.avail_out = static_cast<uInt>(bound);
    if (deflate(&z_, Z_FINISH) != Z_STREAM_END) throw Exception("PDF: compression failed");
    return std::string_view(out_.data(), z_.total_out);
  }

 private:
  z_stream z_{};
  std::string out_;
  int level_ = 9;
};

// The compressed bytes, valid until the next call on the thread: the thread's stream, or `own`
// (made here) once the thread's objects have been freed.
std::string_view Deflate(std::string_view data, std::optional<Deflater>& own, int level = 9) {
  Deflater* deflater = ThreadCache<Deflater>::Get();
  if (!deflater) deflater = own ? &*own : &own.emplace();
  return deflater->Run(data, level);
}

}  // namespace

int Document::AddPicture(std::string bytes) {
  for (size_t i = 0; i < images_.size(); ++i) {
    if (images_[i].source == bytes) return static_cast<int>(i);
  }
  Picture pic;
  if (IsBmp(bytes)) {
    RgbImage img = DecodeBmp(bytes);
    pic.info = JpegInfo{img.width, img.height, 3, 8};
    std::optional<Deflater> own;
    pic.data = std::string(Deflate(img.rgb, own));
    pic.jpeg = false;
  } else {
    pic.info = ReadJpegInfo(bytes);
    pic.data = bytes;
  }
  pic.source = std::move(bytes);
  images_.push_back(std::move(pic));
  return static_cast<int>(images_.size() - 1);
}

namespace {

// A text string of the document information: ASCII as a literal, anything else as UTF-16BE.
std::string InfoString(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c >= 32 && c < 127;
  if (ascii) return Literal(utf8);
  std::string out = "<FEFF";
  auto unit = [&](unsigned u) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  for (char32_t c : ToU32(utf8)) {
    if (c > 0xFFFF) {
      c -= 0x10000;
      unit(0xD800 + static_cast<unsigned>(c >> 10));
      unit(0xDC00 + static_cast<unsigned>(c & 0x3FF));
    } else {
      unit(static_cast<unsigned>(c));
    }
  }
  return out + ">";
}

class Writer {
 public:
  // Reserves the next object number.
  int Reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
  }
  void Object(int n, std::string_view body) {
    Begin(n);
    out_ += body;
    out_ += "\nendobj\n";
  }
  void Stream(int n, std::string_view dict_entries, std::string_view data) {
    Begin(n);
    out_ += "<< ";
    out_ += dict_entries;
    out_ += "/Length ";
    out_ += std::to_string(data.size());
    out_ += " >>\nstream\n";
    out_ += data;
    out_ += "\nendstream\nendobj\n";
  }
  std::string Finish(int root, int info) {
    const size_t xref = out_.size();
    char buf[32];
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets_) {
      std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
      out_ += buf;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
            std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return std::move(out_);
  }
  std::string& out() { return out_; }

 private:
  void Begin(int n) {
    offsets_[n - 1] = out_.size();
    out_ += std::to_string(n);
    out_ += " 0 obj\n";
  }

  std::string out_;
  std::vector<size_t> offsets_;
};

std::string Ref(int n) { return std::to_string(n) + " 0 R"; }

}  // namespace

std::string Document::Bytes() const {
  Writer w;
  // Room for the whole file from the start: the objects around the streams take some 2 KB,
  // a page's stream comes out at about a quarter of its operators.
  size_t room = 4096;
  for (const Picture& pic : images_) room += pic.data.size() + 256;
  for (const auto& p : pages_) room += p->content_.size() / 3 + 256;
  w.out().reserve(room);
  w.out() = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  const int catalog = w.Reserve();
  const int pages = w.Reserve();
  const int info = w.Reserve();
  const int resources = w.Reserve();
  int font_obj[4] = {0, 0, 0, 0};
  for (int f = 0; f < 4; ++f) {
    if (fonts_used_[f]) font_obj[f] = w.Reserve();
  }
  std::vector<int> image_obj;
  for (size_t i = 0; i < images_.size(); ++i) image_obj.push_back(w.Reserve());
  std::vector<int> content_obj, page_obj;
  for (size_t i = 0; i < pages_.size(); ++i) {
    content_obj.push_back(w.Reserve());
    page_obj.push_back(w.Reserve());
  }

  w.Object(catalog, "<< /Type /Catalog /Pages " + Ref(pages) + " >>");
  std::string kids;
  for (int p : page_obj) kids += (kids.empty() ? "" : " ") + Ref(p);
  w.Object(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages_.size()) + " >>");
  std::string info_dict = "<< /Producer " + InfoString(Creator) + " /Creator " +
                          InfoString(Creator);
  if (!Title.empty()) info_dict += " /Title " + InfoString(Title);
  if (!Author.empty()) info_dict += " /Author " + InfoString(Author);
  info_dict += " /CreationDate (D:" + FormatDateTime("yyyymmddhhnnss", Clock::Now()) + ") >>";
  w.Object(info, info_dict);

  std::string res = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
  std::string fonts;
  for (int f = 0; f < 4; ++f) {
    if (font_obj[f]) fonts += " /F" + std::to_string(f + 1) + " " + Ref(font_obj[f]);
  }
  if (!fonts.empty()) res += " /Font <<" + fonts + " >>";
  if (!images_.empty()) {
    res += " /XObject <<";
    for (size_t i = 0; i < images_.size(); ++i) {
      res += " /Im" + std::to_string(i + 1) + " " + Ref(image_obj[i]);
    }
    res += " >>";
  }
  w.Object(resources, res + " >>");
  for (int f = 0; f < 4; ++f) {
    if (!font_obj[f]) continue;
    w.Object(font_obj[f], std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                              FontName(static_cast<Font>(f)) +
                              " /Encoding /WinAnsiEncoding >>");
  }
  for (size_t i = 0; i < images_.size(); ++i) {
    const JpegInfo& info_i = images_[i].info;
    const char* space = info_i.components == 1   ? "/DeviceGray"
                        : info_i.components == 4 ? "/DeviceCMYK"
                                                 : "/DeviceRGB";
    w.Stream(image_obj[i],
             "/Type /XObject /Subtype /Image /Width " + std::to_string(info_i.width) +
                 " /Height " + std::to_string(info_i.height) + " /ColorSpace " + space +
                 " /BitsPerComponent " + std::to_string(info_i.bits) +
                 (images_[i].jpeg ? " /Filter /DCTDecode " : " /Filter /FlateDecode "),
             images_[i].data);
  }
  std::optional<Deflater> own;
  for (size_t i = 0; i < pages_.size(); ++i) {
    const Page& p = *pages_[i];
    w.Stream(content_obj[i], "/Filter /FlateDecode ", Deflate(p.content_, own, Compression));
    w.Object(page_obj[i], "<< /Type /Page /Parent " + Ref(pages) + " /MediaBox [0 0 " +
                              p.Num(p.width_) + " " + p.Num(p.height_) + "] /Resources " +
                              Ref(resources) + " /Contents " + Ref(content_obj[i]) + " >>");
  }
  return w.Finish(catalog, info);
}

void Document::Save(const std::string& path) const { WriteFile(path, Bytes()); }

void WriteFile(const std::string& path, const std::string& bytes) {
  WriteWholeFile(path, bytes, FileAccess::OwnerOnly);
}

}  // namespace kb::pdf
