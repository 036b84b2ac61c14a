// A PDF writer of our own: pages of any size (A4 by default), the standard Helvetica fonts with
// WinAnsi encoding, text, lines, rectangles, filled rectangles (barcode bars) and JPEG images
// passed through; page streams compressed with zlib. The same calls give the same bytes: the
// only date in the file is the document's creation date, taken from the library's clock.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kb::pdf {

enum class Font { Helvetica, HelveticaBold, HelveticaOblique, HelveticaBoldOblique };

// The font's PostScript name ("Helvetica-Bold").
const char* FontName(Font font);
// Advance width of a WinAnsi code in thousandths of the font size (0 below 32).
int GlyphWidth(Font font, unsigned char code);
// Width in points of a UTF-8 text as it is set (after its Windows-1252 encoding).
double TextWidth(std::string_view utf8, Font font, double size);

constexpr double kA4Width = 595.276;   // 210 mm in points
constexpr double kA4Height = 841.890;  // 297 mm in points
constexpr double kPointsPerMm = 72.0 / 25.4;
// The one rule from screen pixels to PDF units: forms are designed at 96 pixels an inch, a
// point is 1/72 inch, so a pixel is 0.75 point. Font sizes are points already.
constexpr double kPointsPerPixel = 72.0 / 96.0;
constexpr double PixelsToPoints(double pixels) { return pixels * kPointsPerPixel; }

struct Color {
  double r = 0, g = 0, b = 0;  // 0..1
  bool operator==(const Color&) const = default;
};

// A JPEG picture as its header describes it (read by libjpeg). Raises
// kb::EConvertError("Invalid JPEG image") when libjpeg cannot read the header.
struct JpegInfo {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 RGB/YCbCr, 4 CMYK
  int bits = 8;
};
JpegInfo ReadJpegInfo(std::string_view bytes);

// An uncompressed Windows bitmap (the form a company logo is stored in) decoded to RGB rows,
// top row first. 1, 4, 8 (palette), 24 and 32 bits per pixel. Raises
// kb::EConvertError("Invalid bitmap image") for anything else.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::string rgb;  // width * height * 3 bytes
};
RgbImage DecodeBmp(std::string_view bytes);

// A number as the pages write it: up to three decimals, rounded as printf's "%.3f" rounds (to
// the nearest, a tie to even on the exact binary value), without trailing zeros or a trailing
// point; "0" for anything nearer to zero than 0.0005. Appended to `out`.
void AppendNumber(std::string& out, double v);

// Whether the bytes start as a JPEG or as a Windows bitmap.
bool IsJpeg(std::string_view bytes);
bool IsBmp(std::string_view bytes);

class Document;

// One page. Coordinates are in points from the page's top-left corner, y growing downwards,
// as on the printed sheet; text is placed by its baseline.
class Page {
 public:
  double Width() const { return width_; }
  double Height() const { return height_; }

  // word_spacing (points) is added to every blank of the text, as a justified line needs.
  void Text(double x, double baseline, std::string_view utf8, Font font, double size,
            Color color = {}, double word_spacing = 0);
  // dash > 0: dashes and gaps of that length (points).
  void Line(double x1, double y1, double x2, double y2, double line_width = 0.5,
            Color color = {}, double dash = 0);
  void Rect(double x, double y, double w, double h, double line_width = 0.5, Color color = {});
  void FillRect(double x, double y, double w, double h, Color color = {});
  // Draws an image added to the document (Document::AddJpeg) into the box.
  void Image(int image, double x, double y, double w, double h);
  // What is drawn between PushClip and its PopClip shows only inside the box. Clips nest.
  void PushClip(double x, double y, double w, double h);
  void PopClip();

 private:
  friend class Document;
  Page(Document* doc, double width, double height) : doc_(doc), width_(width), height_(height) {}
  void SetFill(Color c);
  void SetStroke(Color c, double line_width);
  std::string Num(double v) const;
  // The numbers as Num writes them, separated by blanks, then `then`, appended to the content.
  void Nums(std::initializer_list<double> values, std::string_view then = {});

  Document* doc_;
  double width_, height_;
  std::string content_;
  // The graphics state as the content stream has set it (what a PopClip puts back).
  struct State {
    bool fill_set = false, stroke_set = false;
    Color fill, stroke;
    double line_width = -1;
    double dash = 0;
    double word_spacing = 0;
  };
  State state_;
  std::vector<State> saved_;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::string Title;
  std::string Author;
  std::string Creator = "kemto-bank";
  // zlib's level for the page streams (1 fastest to 9 smallest).
  int Compression = 9;

  // The new page stays valid as long as the document.
  Page& AddPage(double width = kA4Width, double height = kA4Height);
  size_t PageCount() const { return pages_.size(); }
  Page& PageAt(size_t i) { return *pages_.at(i); }

  // Adds a JPEG picture once (the same bytes again give the same number); raises
  // EConvertError for bytes that are no JPEG.
  int AddJpeg(std::string bytes);
  // Adds a JPEG or a Windows bitmap (decoded, stored compressed) once; EConvertError for
  // anything else.
  int AddPicture(std::string bytes);

  // The whole file.
  std::string Bytes() const;
  // Writes the file as WriteFile does; raises kb::EInOutError when it cannot.
  void Save(const std::string& path) const;

 private:
  friend class Page;
  void UseFont(Font font) { fonts_used_[static_cast<int>(font)] = true; }

  struct Picture {
    std::string source;  // the bytes as given (what a second addition is compared with)
    std::string data;    // what goes into the file: JPEG as is, RGB rows compressed
    JpegInfo info;
    bool jpeg = true;
  };
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<Picture> images_;
  bool fonts_used_[4] = {false, false, false, false};
};

// Writes bytes as a whole owner-only output file (platform/files.h): a name that is no plain
// file is refused before writing. Raises kb::EInOutError when it cannot be written.
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace kb::pdf
