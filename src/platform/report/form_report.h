// Positioned forms, beside the banded reports: forms whose every printed cell sits at a fixed
// place, as the boleto forms are designed. A form is a stack of bands on an A4 page measured
// in screen pixels (96 an inch); a band is a list of elements (labels, memos, pictures, rules)
// drawn in list order, so the last one is in front. Bands can be disabled, elements hidden,
// moved, brought to the front or sent to the back. Prepare() lays the enabled bands out into
// pages of a display list, which renders to PDF (FormPdf) and to a 1-bit raster (FormRaster).
//
// Page flow: bands placed at the foot of the first page (BandPlacement::FootOfFirstPage) sit
// at its bottom margin; the other bands follow one another from the top margin, and a band
// that does not fit above the foot bands (on the first page) or above the bottom margin goes
// to the top of a new page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/bitmap.h"
#include "platform/pdf/pdf.h"
#include "platform/stringlist.h"

namespace kb::report {

// Arial by its size in points: Helvetica in PDF and Liberation Sans in the raster, which share
// Arial's widths. A design that gives a font by its height in pixels converts it with
// FromPixels (size = height × 72 / 96).
struct FormFont {
  double Size = 8;  // points
  bool Bold = false;
  static constexpr FormFont FromPixels(double height, bool bold = false) {
    return FormFont{pdf::PixelsToPoints(height), bold};
  }
  bool operator==(const FormFont&) const = default;
};

enum class FormAlign { Left, Center, Right, Justify };

// Sides of an element's frame.
enum FormFrame : unsigned {
  kFrameNone = 0,
  kFrameLeft = 1,
  kFrameTop = 2,
  kFrameRight = 4,
  kFrameBottom = 8,
  kFrameAll = 15
};

// A picture: the bytes of a JPEG or of a Windows bitmap (logos), or 1-bit pixels (bars, QR
// codes). Immutable once made and shared by whoever holds it, so a logo read once serves every
// form. An empty picture draws nothing.
class Picture {
 public:
  Picture() = default;
  // JPEG or Windows bitmap bytes; raises kb::EConvertError for anything else.
  static Picture FromEncoded(std::string bytes);
  static Picture FromPixels(image::Bitmap pixels);

  bool Empty() const { return !data_; }
  int Width() const;   // pixels of the picture itself
  int Height() const;
  // The encoded bytes (nullptr for pixels or an empty picture).
  const std::string* Encoded() const;
  // The pixels and their black rectangles (nullptr for an encoded or an empty picture).
  const image::Bitmap* Pixels() const;
  const std::vector<image::PixelRect>* Rectangles() const;
  bool operator==(const Picture& other) const { return data_ == other.data_; }

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

class FormBand;

class FormElement {
 public:
  enum class Kind { Label, Memo, Image, Rule };
  virtual ~FormElement() = default;
  FormElement& operator=(const FormElement&) = delete;

  Kind GetKind() const { return kind_; }
  const std::string& Name() const { return *name_; }
  FormBand& Band() const { return *band_; }

  double Left = 0, Top = 0, Width = 0, Height = 0;  // pixels, within the band
  bool Visible = true;
  unsigned Frame = kFrameNone;
  double FrameWidth = 1;  // pixels

  // The element's place in its band's drawing order.
  void BringToFront();
  void SendToBack();

  // Elements come and go by the hundred with every copy of a form: the memory of those freed
  // is kept, a few thousand blocks at the most, for the next ones of the same thread.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

 protected:
  FormElement(Kind kind, std::string name, FormBand* band)
      : kind_(kind), name_(KeptName(std::move(name))), band_(band) {}
  // A copy points at its source form's band until Rebound gives it its own.
  FormElement(const FormElement&) = default;
  static std::unique_ptr<FormElement> Rebound(std::unique_ptr<FormElement> e, FormBand* band) {
    e->band_ = band;
    return e;
  }

 private:
  friend class FormReport;
  // A copy of the element, of its own kind, for the band of a copy of the form (Clone).
  virtual std::unique_ptr<FormElement> CopyFor(FormBand* band) const = 0;

  // The one copy of a name that every element of that name points at: names come from the
  // forms' designs, a few hundred in all, and are kept for the program's life, so a copy of a
  // form copies none of them.
  static const std::string* KeptName(std::string name);

  Kind kind_;
  const std::string* name_;
  FormBand* band_;
  size_t slot_ = 0;  // the element's place in its form's table of names (a named element)
};

// A single line of text, clipped to its box; Justify draws as Left.
class FormLabel : public FormElement {
 public:
  FormLabel(std::string name, FormBand* band) : FormElement(Kind::Label, std::move(name), band) {}
  std::string Caption;
  FormFont Font;
  FormAlign Alignment = FormAlign::Left;
  bool Transparent = true;  // false: the box is painted white under the text

 private:
  FormLabel(const FormLabel&) = default;
  std::unique_ptr<FormElement> CopyFor(FormBand* band) const override {
    return Rebound(std::unique_ptr<FormElement>(new FormLabel(*this)), band);
  }
};

// Lines of text, each wrapped to the width (WordWrap); only the lines that fit whole in the box
// are drawn. With Justify every wrapped line but the last of its paragraph is spread to the full
// width.
class FormMemo : public FormElement {
 public:
  FormMemo(std::string name, FormBand* band) : FormElement(Kind::Memo, std::move(name), band) {}
  StringList Lines;
  FormFont Font;
  FormAlign Alignment = FormAlign::Left;
  bool WordWrap = true;

 private:
  FormMemo(const FormMemo&) = default;
  std::unique_ptr<FormElement> CopyFor(FormBand* band) const override {
    return Rebound(std::unique_ptr<FormElement>(new FormMemo(*this)), band);
  }
};

// A picture in a box: at its own size from the top-left corner (clipped to the box), or with
// Stretch filled into the box; Proportional keeps its shape inside the box and Center centres
// it there. With a frame and no picture, an image is a rule of the form's design.
class FormImage : public FormElement {
 public:
  FormImage(std::string name, FormBand* band) : FormElement(Kind::Image, std::move(name), band) {}
  report::Picture Picture;
  bool Stretch = false;
  bool Proportional = false;
  bool Center = false;

 private:
  FormImage(const FormImage&) = default;
  std::unique_ptr<FormElement> CopyFor(FormBand* band) const override {
    return Rebound(std::unique_ptr<FormElement>(new FormImage(*this)), band);
  }
};

// A line along the top of its box (wider than high) or its left side, Pen pixels thick.
class FormRule : public FormElement {
 public:
  FormRule(std::string name, FormBand* band) : FormElement(Kind::Rule, std::move(name), band) {}
  double Pen = 1;
  bool Dashed = false;

 private:
  FormRule(const FormRule&) = default;
  std::unique_ptr<FormElement> CopyFor(FormBand* band) const override {
    return Rebound(std::unique_ptr<FormElement>(new FormRule(*this)), band);
  }
};

enum class BandPlacement { Flow, FootOfFirstPage };

class FormReport;

class FormBand {
 public:
  FormBand(FormReport* owner, std::string name, double height, BandPlacement placement)
      : Name(std::move(name)), Height(height), Placement(placement), owner_(owner) {}
  FormBand(const FormBand&) = delete;
  FormBand& operator=(const FormBand&) = delete;

  const std::string Name;
  double Height;
  BandPlacement Placement;
  bool Enabled = true;

  // A new element in front of the others. Names are unique in the form (case-insensitive):
  // an element of a name already taken raises kb::Exception. An element without a name (a
  // caption, a rule) is drawn but cannot be looked up.
  template <class T>
  T& Add(std::string name, double left, double top, double width, double height) {
    auto element = std::make_unique<T>(std::move(name), this);
    element->Left = left;
    element->Top = top;
    element->Width = width;
    element->Height = height;
    T& ref = *element;
    Adopt(std::move(element));
    return ref;
  }
  // Removes the element of that name (a form variant that lacks a cell); raises when absent.
  void Remove(std::string_view name);

  const std::vector<std::unique_ptr<FormElement>>& Elements() const { return elements_; }
  FormReport& Owner() const { return *owner_; }

 private:
  friend class FormElement;
  friend class FormReport;
  void Adopt(std::unique_ptr<FormElement> element);
  void Move(FormElement& element, bool front);

  std::vector<std::unique_ptr<FormElement>> elements_;
  FormReport* owner_;
};

// ---- The display list ----

// One thing drawn on a page, in page pixels from the sheet's top-left corner.
struct DisplayItem {
  enum class Kind { Text, Line, Fill, Picture };
  Kind kind = Kind::Text;
  std::string_view element;  // the name of the element that drew it (names are kept for good)
  // Text: the clip box; Line: from (x, y) to (x + w, y + h); Fill: the box (white or black);
  // Picture: the box the picture fills.
  double x = 0, y = 0, w = 0, h = 0;
  // Text: the first character's left edge and the baseline, the extra width of every blank.
  std::string text;
  FormFont font;
  double text_x = 0, baseline = 0, word_spacing = 0;
  double text_width = 0;  // as set, blanks widened
  // Line: its width; dashed or solid. Fill: white instead of black.
  double pen = 1;
  bool dashed = false;
  bool white = false;
  // Picture: clipped to the box (x, y, w, h) of clip_*; set when a picture is larger than its
  // element.
  Picture picture;
  bool clip = false;
  double clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
};

struct DisplayPage {
  std::vector<DisplayItem> items;
};

struct PreparedForm {
  std::string name;
  std::string title;
  double width = 794, height = 1123;  // pixels
  std::vector<DisplayPage> pages;
  // The band of each placed band, by page: name and top (for tests and crops).
  struct PlacedBand {
    std::string name;
    size_t page = 0;
    double top = 0;
  };
  std::vector<PlacedBand> bands;
};

// Preview window settings of a form, as its design gives them.
struct FormPreview {
  int Width = 0, Height = 0;  // 0: the viewer's default size
  int Left = 0, Top = 0;
  bool Maximized = true;
  bool ZoomToFit = false;
  std::string SaveType;  // the default type of the preview's save command ("PDF")
  // Where a viewer that keeps the preview as a file writes it; empty: the viewer's own folder.
  std::string Folder;
};

// A positioned form. Bands print in the order they were added.
class FormReport {
 public:
  // Room for the elements of a boleto form (some 300 names) from the start.
  explicit FormReport(std::string name) : Name(std::move(name)), names_(1024) {}
  virtual ~FormReport() = default;
  FormReport(const FormReport&) = delete;
  FormReport& operator=(const FormReport&) = delete;

  // A new form that is a copy of this one: its settings, its bands and their elements in their
  // order (pictures shared, as pictures are). A form built once from its design and copied for
  // each title is filled as one built anew.
  std::unique_ptr<FormReport> Clone() const;

  const std::string Name;       // the form's class ("TBoleto")
  std::string ReportTitle;      // the preview window's caption and the print job's name
  double PageWidth = 794, PageHeight = 1123;  // A4 at 96 pixels an inch
  double MarginLeft = 38, MarginTop = 19, MarginBottom = 19;
  int PrinterIndex = -1;        // in the print system's printer list; -1: the default printer
  FormPreview Preview;

  FormBand& AddBand(std::string name, double height,
                    BandPlacement placement = BandPlacement::Flow);
  FormBand* FindBand(std::string_view name) const;
  FormBand& GetBand(std::string_view name) const;  // raises kb::Exception when absent
  const std::vector<std::unique_ptr<FormBand>>& Bands() const { return bands_; }

  // Elements by name, case-insensitive, over every band: nullptr when absent; the typed
  // accessors raise kb::Exception when the name is absent or of another kind.
  FormElement* Find(std::string_view name) const;
  FormLabel& Label(std::string_view name) const;
  FormMemo& Memo(std::string_view name) const;
  FormImage& Image(std::string_view name) const;
  FormRule& Rule(std::string_view name) const;

  // Lays the enabled bands and their visible elements out into pages.
  PreparedForm Prepare() const;
  // The prepared pages as a PDF document (every page A4).
  std::string RenderPdf() const;

  // The preview of the UiDriver; returns when the viewer is closed.
  void ShowPreview();
  // Prints through the print system, to the printer of PrinterIndex.
  void Print();

 private:
  friend class FormBand;
  void Register(FormElement& element);
  void Unregister(const FormElement& element);
  // The slot of the name in names_, or of the free slot where it would go.
  size_t Probe(std::string_view name, size_t hash) const;
  void Grow();

  std::vector<std::unique_ptr<FormBand>> bands_;
  // The named elements by their names, case-insensitive: an open-addressing table (a power of
  // two slots, linear probing, at most half full). Each element knows its slot, so a copy of
  // the form copies the table as it stands and points each slot at the copied element, with no
  // name hashed or compared again.
  struct NameSlot {
    size_t hash = 0;
    FormElement* element = nullptr;  // nullptr: a free slot
  };
  std::vector<NameSlot> names_;
  size_t named_ = 0;
};

// Text metrics of the forms, in pixels: Arial (Helvetica's widths) at a size in points.
double FormTextWidth(std::string_view text, const FormFont& font);
double FormAscent(const FormFont& font);      // from the top of the line to the baseline
double FormLineHeight(const FormFont& font);  // from one memo line to the next

// A prepared form as PDF bytes: one A4 page (595 × 842 points) per page, pixels taken to points
// by the one rule of the PDF writer; the same input gives the same bytes.
std::string FormPdf(const PreparedForm& form);
// The deflate level of the page streams of FormPdf. A boleto page's stream is some 15 KB of
// operators, numbers and short strings: at level 1 it comes out some 8% larger than at 6 (about
// 270 bytes a page) in a third of the time, which a batch of boletos pays on every page.
inline constexpr int kFormPdfCompression = 1;

// A page of a prepared form drawn into a 1-bit bitmap of out_width × out_height pixels: the
// page's rectangle (src_x, src_y, src_width, src_height) in page pixels fills the bitmap. Text in
// Liberation Sans (cairo) drawn for black and white (every digit, point, comma and accent kept),
// 1-bit pictures (bars, QR codes) in whole pixels, other pictures in their colours thresholded
// to black and white.
image::Bitmap FormRaster(const PreparedForm& form, size_t page, int out_width, int out_height,
                         double src_x, double src_y, double src_width, double src_height);

}  // namespace kb::report
