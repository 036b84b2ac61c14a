// Banded reports in place of the report packs: page settings, bands (title, page header, column
// header, group header and footer, detail once per row of a bound dataset, summary, page
// footer) and band items (label, data field, system data, sum, line, rectangle, image, memo that
// grows with its text). A report is laid out into pages, which render to PDF and to a plain-text
// dump for golden tests; the preview goes to the UiDriver. Positions and sizes are millimetres.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/stringlist.h"

namespace kb::db {
class DataSet;
}

namespace kb::report {

enum class Paper { A4, Letter };
enum class Orientation { Portrait, Landscape };

struct PageSetup {
  Paper paper = Paper::A4;
  Orientation orientation = Orientation::Portrait;
  double left = 10, top = 10, right = 10, bottom = 10;  // margins, mm
  double Width() const;   // of the sheet, mm
  double Height() const;
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary,
                      PageFooter };
enum class Align { Left, Center, Right };

const char* BandKindName(BandKind kind);

class Band;
class Report;

// A band item. Top and Left are relative to the band. Items are drawn in Helvetica; a size of 0
// takes the report's font size.
class Item {
 public:
  explicit Item(std::string name) : Name(std::move(name)) {}
  virtual ~Item() = default;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  std::string Name;
  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool Enabled = true;
  int Tag = 0;
  double FontSize = 0;
  bool Bold = false;
  bool Italic = false;
  Align Alignment = Align::Left;
};

class Label : public Item {
 public:
  using Item::Item;
  std::string Caption;
};

// The value of a field of the band's dataset (the report's, unless DataSet is set): a number
// formatted with Mask when one is given ("###,###,##0.00"), a date-time with Mask as a date
// mask when one is given, else the field's text.
class DataText : public Item {
 public:
  using Item::Item;
  std::string DataField;
  std::string Mask;
  db::DataSet* DataSet = nullptr;
};

// Printing date and time, page number or page count, after a fixed text.
class SystemData : public Item {
 public:
  enum class Data { DateTime, Date, Time, PageNumber, PageCount };
  using Item::Item;
  Data Kind = Data::DateTime;
  std::string Text;  // put in front of the value
};

// The sum (or the count) of a field over the rows printed since the item was last printed: in a
// group footer the group's rows, in the summary the whole report's.
class SumField : public Item {
 public:
  enum class Function { Sum, Count };
  using Item::Item;
  Function Kind = Function::Sum;
  std::string DataField;
  std::string Mask = "0.00";
};

// A line along the top of its box (Height 0) or along its left side (Width 0).
class Line : public Item {
 public:
  using Item::Item;
  double Pen = 0.2;  // mm
};

class Rectangle : public Item {
 public:
  using Item::Item;
  bool Filled = false;
  double Pen = 0.2;
};

// A picture: JPEG or Windows bitmap bytes, or none (an empty Jpeg draws nothing). Stretched to
// its box.
class Image : public Item {
 public:
  using Item::Item;
  std::string Jpeg;
};

// Lines of text wrapped to the item's width; with AutoStretch the band grows to hold them.
// With DataField set, the text is that field's value on each row.
class Memo : public Item {
 public:
  using Item::Item;
  StringList Lines;
  std::string DataField;
  bool AutoStretch = true;
  bool WordWrap = true;
};

class Band {
 public:
  Band(Report* report, BandKind kind, std::string name, double height)
      : Kind(kind), Name(std::move(name)), Height(height), report_(report) {}
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  BandKind Kind;
  std::string Name;
  double Height;  // mm
  bool Enabled = true;
  // GroupHeader / GroupFooter: the field whose change starts a new group. A footer belongs to
  // the header of the same field.
  std::string GroupField;
  // Runs before the band prints (once per row for a detail band); setting print to false leaves
  // the band out.
  std::function<void(Band& band, bool& print)> BeforePrint;

  template <class T>
  T& Add(std::string name, double left, double top, double width, double height) {
    auto item = std::make_unique<T>(std::move(name));
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = height;
    T& ref = *item;
    items_.push_back(std::move(item));
    return ref;
  }
  Label& AddLabel(std::string name, std::string caption, double left, double top,
                  double width = 0, Align align = Align::Left);
  DataText& AddField(std::string name, std::string field, double left, double top, double width,
                     Align align = Align::Left, std::string mask = {});
  Line& AddHLine(std::string name, double left, double top, double width);

  const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
  Item* FindItem(const std::string& name) const;
  Report& Owner() const { return *report_; }

 private:
  std::vector<std::unique_ptr<Item>> items_;
  Report* report_;
};

// One element placed on a laid-out page, in millimetres from the sheet's top-left corner.
struct Placed {
  enum class Kind { Text, Line, Rect, FillRect, Image };
  Kind kind = Kind::Text;
  std::string band;
  std::string item;
  double x = 0, y = 0, w = 0, h = 0;
  std::string text;  // Text
  double font_size = 0;
  bool bold = false, italic = false;
  Align align = Align::Left;
  double pen = 0;
  const std::string* jpeg = nullptr;  // Image: the item's bytes (valid while the report lives)
};

struct LaidPage {
  std::vector<Placed> items;
};

struct Layout {
  PageSetup setup;
  std::vector<LaidPage> pages;
};

class Report {
 public:
  Report();
  virtual ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  std::string Name;   // the report's component name ("F_Relatorio_Log_Remessa_Pagfor")
  std::string Title;  // the document title (PDF)
  PageSetup Page;
  double FontSize = 10;  // points, for items that set none
  db::DataSet* DataSet = nullptr;  // the detail band prints once per row; none: once
  bool FirstPageHeader = true;  // page header on the first page too
  bool LastPageFooter = true;   // page footer on the last page too
  bool PrintIfEmpty = true;     // with a bound dataset without rows: the other bands still print
  // Runs when the report starts printing (each layout), before any band.
  std::function<void(Report&)> BeforePrint;

  Band& AddBand(BandKind kind, std::string name, double height);
  Band* FindBand(const std::string& name) const;
  Band* FirstBand(BandKind kind) const;
  // Any item of any band.
  Item* FindItem(const std::string& name) const;
  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindItem(name));
  }
  const std::vector<std::unique_ptr<Band>>& Bands() const { return bands_; }

  // Lays the report out: runs BeforePrint and the bands' events, walks the dataset from its
  // first row (and leaves it after the last). The date of printing is the library's clock.
  Layout Render();
  // "page 1/2" then one line per placed element: band, item, kind, position, size, text.
  std::string RenderText();
  std::string RenderPdf();
  // Writes the PDF; raises kb::EInOutError when it cannot.
  void SavePdf(const std::string& path);
  // The preview and direct print of the ERP's report packs, through the UiDriver.
  void Preview();
  void Print();

 private:
  std::vector<std::unique_ptr<Band>> bands_;
};

// The text dump and the PDF of a layout.
std::string LayoutText(const Layout& layout);
std::string LayoutPdf(const Layout& layout, const std::string& title);

// The line height used for text of a size (points), in mm.
double LineHeight(double font_size);
// Width in mm of a text set in Helvetica.
double TextWidthMm(const std::string& text, double font_size, bool bold);
// Splits a text into the lines that fit a width (mm), at blanks where it can.
std::vector<std::string> WrapText(const std::string& text, double width, double font_size,
                                  bool bold);

}  // namespace kb::report
