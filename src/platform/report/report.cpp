// Laying out a banded report: pages opened with their headers, bands placed top to bottom and
// moved to a new page when they do not fit above the page footer, groups and sums over the
// rows of the bound dataset; then the text dump and the PDF of the pages.
#include "platform/report/report.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/pdf/pdf.h"
#include "platform/text.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui_driver.h"

namespace kb::report {

// Sheet sizes are in mm: A4 is 210×297, and any other paper is 215.9×279.4. Landscape swaps them,
// so Width is the long side there.
double PageSetup::Width() const {
  const double w = paper == Paper::A4 ? 210.0 : 215.9;
  const double h = paper == Paper::A4 ? 297.0 : 279.4;
  return orientation == Orientation::Portrait ? w : h;
}

// Height mirrors Width: in portrait it is the long side, in landscape the short one.
double PageSetup::Height() const {
  const double w = paper == Paper::A4 ? 210.0 : 215.9;
  const double h = paper == Paper::A4 ? 297.0 : 279.4;
  return orientation == Orientation::Portrait ? h : w;
}

const char* BandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::Title: return "Title";
    case BandKind::PageHeader: return "PageHeader";
    case BandKind::ColumnHeader: return "ColumnHeader";
    case BandKind::GroupHeader: return "GroupHeader";
    case BandKind::Detail: return "Detail";
    case BandKind::GroupFooter: return "GroupFooter";
    case BandKind::Summary: return "Summary";
    case BandKind::PageFooter: return "PageFooter";
  }
  // This is reached only for a value outside the enum.
  return "?";
}

// The leading is 1.2 times the size in points, converted at 25.4 mm per 72 points: 10 pt gives 12
// pt, about 4.23 mm.
double LineHeight(double font_size) { return font_size * 1.2 * 25.4 / 72.0; }

double TextWidthMm(const std::string& text, double font_size, bool bold) {
  return pdf::TextWidth(text, bold ? pdf::Font::HelveticaBold : pdf::Font::Helvetica,
                        font_size) /
         pdf::kPointsPerMm;
}

// Each source line from SplitLines is kept whole when it fits or when width is not positive.
// Otherwise it is cut into the longest starts that fit.
std::vector<std::string> WrapText(const std::string& text, double width, double font_size,
                                  bool bold) {
  const pdf::Font font = bold ? pdf::Font::HelveticaBold : pdf::Font::Helvetica;
  // A start's width as TextWidthMm gives it, from the sum of its characters' glyph widths: a
  // line is measured once, character by character, not once per start it has.
  auto fits = [&](long units) { return units * font_size / 1000.0 / pdf::kPointsPerMm <= width; };
  std::vector<std::string> out;
  std::vector<long> units;  // each character's glyph width
  for (const std::string& source : SplitLines(text)) {
    if (width <= 0 || TextWidthMm(source, font_size, bold) <= width) {
      out.push_back(source);
      continue;
    }
    // UTF-32 lets each index be one character. That character's width is the sum of the glyph
    // widths of its CP1252 bytes, matching how TextWidthMm measures.
    const std::u32string line = ToU32(source);
    units.assign(line.size(), 0);
    for (size_t i = 0; i < line.size(); ++i)
      for (unsigned char byte : EncodeCp1252(FromU32(std::u32string_view(&line[i], 1))))
        units[i] += pdf::GlyphWidth(font, byte);
    std::u32string_view rest = line;
    size_t at = 0;  // where rest starts in the line
    while (!rest.empty()) {
      // The longest start that fits; cut at its last blank when there is one.
      size_t fit = 0;
      long sum = 0;
      while (fit < rest.size() && fits(sum + units[at + fit])) sum += units[at + fit++];
      // The whole remainder fits, so it is the line's last piece.
      if (fit == rest.size()) {
        out.push_back(FromU32(rest));
        break;
      }
      if (fit == 0) fit = 1;  // a single character wider than the item still goes
      // The search looks for a blank at or before fit, so a blank right after the fitting start
      // also breaks there. The piece excludes the blank, and next skips it. A blank at position 0
      // would give an empty piece, so that case cuts hard at fit. For example, if "ab c" fits in
      // "ab cd", fit is 4, the blank is at 2, "ab" is emitted and "cd" remains.
      size_t cut = rest.rfind(U' ', fit);
      size_t next = cut;
      if (cut == std::u32string::npos || cut == 0) {
        cut = fit;
        next = fit;
      } else {
        next = cut + 1;
      }
      out.push_back(FromU32(rest.substr(0, cut)));
      rest.remove_prefix(next);
      at += next;
    }
  }
  // When SplitLines gives no lines, the result still holds one empty line.
  if (out.empty()) out.push_back("");
  return out;
}

// ---- Band and report set-up ----

Label& Band::AddLabel(std::string name, std::string caption, double left, double top,
                      double width, Align align) {
  Label& l = Add<Label>(std::move(name), left, top, width, 0);
  l.Caption = std::move(caption);
  l.Alignment = align;
  return l;
}

DataText& Band::AddField(std::string name, std::string field, double left, double top,
                         double width, Align align, std::string mask) {
  DataText& d = Add<DataText>(std::move(name), left, top, width, 0);
  d.DataField = std::move(field);
  d.Alignment = align;
  d.Mask = std::move(mask);
  return d;
}

Line& Band::AddHLine(std::string name, double left, double top, double width) {
  return Add<Line>(std::move(name), left, top, width, 0);
}

Item* Band::FindItem(const std::string& name) const {
  for (const auto& item : items_) {
    if (ui::SameName(item->Name, name)) return item.get();
  }
  return nullptr;
}

Report::Report() = default;
Report::~Report() = default;

Band& Report::AddBand(BandKind kind, std::string name, double height) {
  // Bands keep insertion order, and that order is the print order among bands of one kind.
  bands_.push_back(std::make_unique<Band>(this, kind, std::move(name), height));
  return *bands_.back();
}

Band* Report::FindBand(const std::string& name) const {
  for (const auto& b : bands_) {
    if (ui::SameName(b->Name, name)) return b.get();
  }
  return nullptr;
}

Band* Report::FirstBand(BandKind kind) const {
  for (const auto& b : bands_) {
    if (b->Kind == kind) return b.get();
  }
  return nullptr;
}

// The result is the first match, searching bands in insertion order.
Item* Report::FindItem(const std::string& name) const {
  for (const auto& b : bands_) {
    if (Item* item = b->FindItem(name)) return item;
  }
  return nullptr;
}

// ---- Layout ----

namespace {

struct Accumulator {
  double sum = 0;
  int count = 0;
};

// Composer is used once per Render. Run opens pages, PrintBand decides page breaks and calls
// Place, and Place appends to the last page. The cursor y_, the sums and the page-count references
// live here.
class Composer {
 public:
  explicit Composer(Report& r) : r_(r) { layout_.setup = r.Page; }

  Layout Run();

 private:
  std::vector<Band*> BandsOf(BandKind kind) const {
    std::vector<Band*> out;
    for (const auto& b : r_.Bands()) {
      if (b->Kind == kind) out.push_back(b.get());
    }
    return out;
  }
  double Size(const Item& item) const { return item.FontSize > 0 ? item.FontSize : r_.FontSize; }
  db::DataSet* DataOf(const DataText& d) const { return d.DataSet ? d.DataSet : r_.DataSet; }
  std::string FieldText(db::DataSet* ds, const std::string& field, const std::string& mask) const;
  std::string ItemText(const Item& item);
  std::vector<std::string> MemoLines(const Memo& memo) const;
  double BandHeight(const Band& band) const;
  void StartPage();
  void FinishPage(bool last);
  void PrintBand(Band& band);
  void Place(Band& band, double top);
  void PrintBands(BandKind kind) {
    for (Band* b : BandsOf(kind)) PrintBand(*b);
  }
  double FooterHeight() const {
    double h = 0;
    for (Band* b : BandsOf(BandKind::PageFooter)) {
      if (b->Enabled) h += b->Height;
    }
    return h;
  }
  void Accumulate();
  std::string GroupValue(const Band& header, int row) const;

  Report& r_;
  Layout layout_;
  double y_ = 0;
  // Comparing against this keeps a band that does not fit on a fresh page from forcing endless new
  // pages.
  double content_top_ = 0;  // where the page's first band below its headers went
  TDateTime printed_at_ = 0;
  // Sums are keyed by the item's address. An entry is reset to zero after its band prints, so each
  // group starts afresh.
  std::map<const SumField*, Accumulator> sums_;
  struct CountRef {
    size_t page, item;
    std::string prefix;
  };
  // Page and item indexes are stored rather than pointers, because the page vectors keep growing
  // until Run fills in the total.
  std::vector<CountRef> page_counts_;
};

std::string Composer::FieldText(db::DataSet* ds, const std::string& field,
                                const std::string& mask) const {
  // A missing, inactive, empty or exhausted dataset, a missing field and a null value all read as
  // blank text.
  if (!ds || !ds->Active() || ds->IsEmpty() || ds->Eof()) return "";
  db::Field* f = ds->FindField(field);
  if (!f || f->IsNull()) return "";
  // A mask applies only to integer, float and date-time fields; other types ignore it.
  if (!mask.empty()) {
    switch (f->DataType()) {
      case db::FieldType::Integer:
      case db::FieldType::Float: return FormatFloat(mask, f->AsFloat());
      case db::FieldType::DateTime: return FormatDateTime(mask, f->AsDateTime());
      default: break;
    }
  }
  return f->AsString();
}

std::string Composer::ItemText(const Item& item) {
  if (auto* l = dynamic_cast<const Label*>(&item)) return l->Caption;
  if (auto* d = dynamic_cast<const DataText*>(&item)) {
    return FieldText(DataOf(*d), d->DataField, d->Mask);
  }
  if (auto* s = dynamic_cast<const SystemData*>(&item)) {
    switch (s->Kind) {
      case SystemData::Data::DateTime:
        return s->Text + FormatDateTime("dd/mm/yyyy hh:nn:ss", printed_at_);
      case SystemData::Data::Date: return s->Text + DateToStr(printed_at_);
      case SystemData::Data::Time: return s->Text + FormatDateTime("hh:nn:ss", printed_at_);
      case SystemData::Data::PageNumber:
        // Pages are appended as they open, so the count so far is the number of the page being
        // filled.
        return s->Text + std::to_string(layout_.pages.size());
      case SystemData::Data::PageCount: return s->Text;  // completed when the pages are known
    }
  }
  if (auto* sum = dynamic_cast<const SumField*>(&item)) {
    // The operator[] lookup yields a zero accumulator for a sum that has not been fed yet.
    const Accumulator& acc = sums_[sum];
    if (sum->Kind == SumField::Function::Count) return std::to_string(acc.count);
    return FormatFloat(sum->Mask, acc.sum);
  }
  return "";
}

std::vector<std::string> Composer::MemoLines(const Memo& memo) const {
  std::string text;
  if (!memo.DataField.empty()) {
    // A memo's field is read from the report's dataset, not from a per-item one, and without a
    // mask.
    text = FieldText(r_.DataSet, memo.DataField, {});
  } else {
    for (size_t i = 0; i < memo.Lines.Count(); ++i) text += (i ? "\n" : "") + memo.Lines[i];
  }
  if (!memo.WordWrap) return SplitLines(text);
  return WrapText(text, memo.Width, Size(memo), memo.Bold);
}

double Composer::BandHeight(const Band& band) const {
  double h = band.Height;
  for (const auto& item : band.Items()) {
    auto* memo = dynamic_cast<const Memo*>(item.get());
    if (!memo || !memo->Enabled || !memo->AutoStretch) continue;
    const double need = memo->Top + MemoLines(*memo).size() * LineHeight(Size(*memo));
    if (need > h) h = need;
  }
  return h;
}

// The page header is skipped on page one when FirstPageHeader is false. The title prints only on
// page one, after the page header. Column headers repeat on every page.
void Composer::StartPage() {
  layout_.pages.emplace_back();
  y_ = r_.Page.top;
  if (layout_.pages.size() > 1 || r_.FirstPageHeader) PrintBands(BandKind::PageHeader);
  if (layout_.pages.size() == 1) PrintBands(BandKind::Title);
  PrintBands(BandKind::ColumnHeader);
  content_top_ = y_;
}

void Composer::FinishPage(bool last) {
  // With LastPageFooter false, the last page simply gets no footer.
  if (last && !r_.LastPageFooter) return;
  // Footers stack downward from the bottom margin minus the height of all enabled footers. A
  // footer that its BeforePrint leaves out still keeps its space.
  double top = r_.Page.Height() - r_.Page.bottom - FooterHeight();
  for (Band* b : BandsOf(BandKind::PageFooter)) {
    if (!b->Enabled) continue;
    bool print = true;
    if (b->BeforePrint) b->BeforePrint(*b, print);
    if (!print) continue;
    Place(*b, top);
    top += b->Height;
  }
}

void Composer::PrintBand(Band& band) {
  if (!band.Enabled) return;
  bool print = true;
  if (band.BeforePrint) band.BeforePrint(band, print);
  if (!print) return;
  const double h = BandHeight(band);
  // Title and header bands are placed by StartPage and never cause a page break themselves.
  const bool paged = band.Kind != BandKind::PageHeader && band.Kind != BandKind::ColumnHeader &&
                     band.Kind != BandKind::Title;
  const double bottom = r_.Page.Height() - r_.Page.bottom - FooterHeight();
  // A band that does not fit goes to the next page, unless it is the first there.
  if (paged && y_ + h > bottom + 1e-9 && y_ > content_top_ + 1e-9) {
    FinishPage(false);
    StartPage();
  }
  Place(band, y_);
  y_ += h;
  // Sums restart once their band is printed, which gives the "since last printed" totals.
  for (const auto& item : band.Items()) {
    if (auto* sum = dynamic_cast<const SumField*>(item.get())) sums_[sum] = Accumulator{};
  }
}

void Composer::Place(Band& band, double top) {
  // This writes to the last page, so it must run after StartPage has opened one.
  LaidPage& page = layout_.pages.back();
  const double left = r_.Page.left;
  for (const auto& holder : band.Items()) {
    const Item& item = *holder;
    if (!item.Enabled) continue;
    Placed p;
    p.band = band.Name;
    p.item = item.Name;
    // Item offsets are relative to the band, so x adds the left margin and y the band's top.
    p.x = left + item.Left;
    p.y = top + item.Top;
    p.w = item.Width;
    p.h = item.Height;
    p.font_size = Size(item);
    p.bold = item.Bold;
    p.italic = item.Italic;
    p.align = item.Alignment;
    if (auto* line = dynamic_cast<const Line*>(&item)) {
      p.kind = Placed::Kind::Line;
      p.pen = line->Pen;
      page.items.push_back(p);
    } else if (auto* rect = dynamic_cast<const Rectangle*>(&item)) {
      p.kind = rect->Filled ? Placed::Kind::FillRect : Placed::Kind::Rect;
      p.pen = rect->Pen;
      page.items.push_back(p);
    } else if (auto* image = dynamic_cast<const Image*>(&item)) {
      if (image->Jpeg.empty()) continue;
      p.kind = Placed::Kind::Image;
      // The layout points into the item's bytes, so it is valid only while the report lives.
      p.jpeg = &image->Jpeg;
      page.items.push_back(p);
    } else if (auto* memo = dynamic_cast<const Memo*>(&item)) {
      // Each memo line becomes its own text element, moved down by one line height.
      for (const std::string& line : MemoLines(*memo)) {
        Placed lp = p;
        lp.text = line;
        page.items.push_back(lp);
        p.y += LineHeight(p.font_size);
      }
    } else {
      p.text = ItemText(item);
      auto* sys = dynamic_cast<const SystemData*>(&item);
      if (sys && sys->Kind == SystemData::Data::PageCount) {
        // This is recorded before push_back, so the current size is this element's index.
        page_counts_.push_back({layout_.pages.size() - 1, page.items.size(), sys->Text});
      }
      page.items.push_back(p);
    }
  }
}

// This runs once per row before the detail bands. It feeds every sum item in group footers and the
// summary: the count always grows, and the field's float value is added when the field exists.
void Composer::Accumulate() {
  for (const auto& b : r_.Bands()) {
    if (b->Kind != BandKind::GroupFooter && b->Kind != BandKind::Summary) continue;
    for (const auto& item : b->Items()) {
      auto* sum = dynamic_cast<const SumField*>(item.get());
      if (!sum) continue;
      Accumulator& acc = sums_[sum];
      ++acc.count;
      if (db::Field* f = r_.DataSet->FindField(sum->DataField)) acc.sum += f->AsFloat();
    }
  }
}

// The value is read by row index, not from the cursor, so Run can compare neighbouring rows
// without moving the dataset.
std::string Composer::GroupValue(const Band& header, int row) const {
  db::Field* f = r_.DataSet->FindField(header.GroupField);
  if (!f) return "";
  return r_.DataSet->RawValue(row, f->Index()).AsString();
}

Layout Composer::Run() {
  // One timestamp serves every date and time item of the layout.
  printed_at_ = Clock::Now();
  db::DataSet* ds = r_.DataSet;
  const bool has_rows = ds && ds->Active() && !ds->IsEmpty();
  // An empty bound dataset with PrintIfEmpty false gives a layout with no pages at all.
  if (ds && !has_rows && !r_.PrintIfEmpty) return layout_;
  StartPage();
  if (!ds) {
    PrintBands(BandKind::Detail);
  } else if (has_rows) {
    const std::vector<Band*> headers = BandsOf(BandKind::GroupHeader);
    const std::vector<Band*> footers = BandsOf(BandKind::GroupFooter);
    auto footer_of = [&](const Band* header) -> Band* {
      for (Band* f : footers) {
        if (ui::SameName(f->GroupField, header->GroupField)) return f;
      }
      return nullptr;
    };
    // The first group level whose value differs between two rows (headers.size(): none).
    auto first_change = [&](int a, int b) {
      for (size_t l = 0; l < headers.size(); ++l) {
        if (GroupValue(*headers[l], a) != GroupValue(*headers[l], b)) return l;
      }
      return headers.size();
    };
    ds->First();
    int previous = -1;
    while (!ds->Eof()) {
      // The zero-based row index is derived from RecNo and handed to RawValue through GroupValue.
      const int row = ds->RecNo() - 1;
      // The first row opens every group level; later rows reopen only from the outermost level
      // that changed. With headers [Region, City], moving from (N,A) to (N,B) prints only the City
      // header.
      const size_t from = previous < 0 ? 0 : first_change(previous, row);
      for (size_t l = from; l < headers.size(); ++l) PrintBand(*headers[l]);
      Accumulate();
      PrintBands(BandKind::Detail);
      const bool last = row + 1 >= ds->RecordCount();
      // Footers close from the innermost level out to the first level that changes with the next
      // row. The last row closes all of them, so before (S,C) both City and Region footers print.
      const size_t until = last ? 0 : first_change(row, row + 1);
      for (size_t l = headers.size(); l-- > until;) {
        if (Band* f = footer_of(headers[l])) PrintBand(*f);
      }
      previous = row;
      ds->Next();
    }
  }
  // The summary comes after every row, then the last page's footer. Only after that is the page
  // total known.
  PrintBands(BandKind::Summary);
  FinishPage(true);
  const std::string total = std::to_string(layout_.pages.size());
  for (const CountRef& c : page_counts_) {
    layout_.pages[c.page].items[c.item].text = c.prefix + total;
  }
  return layout_;
}

std::string Mm(double v) {
  char buf[32];
  // One decimal is written, and values below 0.05 in size become 0.0 so no "-0.0" appears.
  std::snprintf(buf, sizeof buf, "%.1f", std::fabs(v) < 0.05 ? 0.0 : v);
  return buf;
}

const char* AlignName(Align a) {
  switch (a) {
    case Align::Left: return "left";
    case Align::Center: return "center";
    case Align::Right: return "right";
  }
  return "left";
}

}  // namespace

Layout Report::Render() {
  if (BeforePrint) BeforePrint(*this);
  return Composer(*this).Run();
}

std::string LayoutText(const Layout& layout) {
  std::string out;
  const size_t n = layout.pages.size();
  for (size_t i = 0; i < n; ++i) {
    out += "page " + std::to_string(i + 1) + "/" + std::to_string(n) + "\n";
    for (const Placed& p : layout.pages[i].items) {
      out += p.band + "/" + p.item + " ";
      const std::string at = Mm(p.x) + "," + Mm(p.y);
      switch (p.kind) {
        case Placed::Kind::Text: {
          out += "text " + at + " w" + Mm(p.w) + " " + AlignName(p.align) + " " +
                 FloatToStr(p.font_size) + "pt" + (p.bold ? " bold" : "") +
                 (p.italic ? " italic" : "") + " \"" + p.text + "\"";
          break;
        }
        case Placed::Kind::Line: {
          // A box at least as wide as it is tall is drawn as a horizontal line through its
          // vertical middle. Otherwise the line is vertical through its horizontal middle.
          const bool horizontal = p.w >= p.h;
          const double x1 = horizontal ? p.x : p.x + p.w / 2;
          const double y1 = horizontal ? p.y + p.h / 2 : p.y;
          const double x2 = horizontal ? p.x + p.w : x1;
          const double y2 = horizontal ? y1 : p.y + p.h;
          out += "line " + Mm(x1) + "," + Mm(y1) + " " + Mm(x2) + "," + Mm(y2);
          break;
        }
        case Placed::Kind::Rect: out += "rect " + at + " " + Mm(p.w) + "x" + Mm(p.h); break;
        case Placed::Kind::FillRect: out += "fill " + at + " " + Mm(p.w) + "x" + Mm(p.h); break;
        case Placed::Kind::Image: {
          out += "image " + at + " " + Mm(p.w) + "x" + Mm(p.h);
          // The image is decoded only to report its pixel size; bytes that fail to decode print
          // "unreadable" instead of aborting the dump.
          try {
            if (pdf::IsBmp(*p.jpeg)) {
              const pdf::RgbImage img = pdf::DecodeBmp(*p.jpeg);
              out += " bmp " + std::to_string(img.width) + "x" + std::to_string(img.height);
            } else {
              const pdf::JpegInfo info = pdf::ReadJpegInfo(*p.jpeg);
              out += " jpeg " + std::to_string(info.width) + "x" + std::to_string(info.height);
            }
          } catch (const EConvertError&) {
            out += " unreadable";
          }
          break;
        }
      }
      out += "\n";
    }
  }
  return out;
}

std::string LayoutPdf(const Layout& layout, const std::string& title) {
  pdf::Document doc;
  doc.Title = title;
  // k converts the layout's millimetres into PDF points.
  const double k = pdf::kPointsPerMm;
  for (const LaidPage& lp : layout.pages) {
    pdf::Page& page = doc.AddPage(layout.setup.Width() * k, layout.setup.Height() * k);
    for (const Placed& p : lp.items) {
      switch (p.kind) {
        case Placed::Kind::Text: {
          const pdf::Font font = p.bold ? (p.italic ? pdf::Font::HelveticaBoldOblique
                                                    : pdf::Font::HelveticaBold)
                                        : (p.italic ? pdf::Font::HelveticaOblique
                                                    : pdf::Font::Helvetica);
          const double width = pdf::TextWidth(p.text, font, p.font_size);
          double x = p.x * k;
          // Alignment needs a positive box width. Right alignment ends the text at the box's right
          // edge, and center alignment splits the spare width equally.
          if (p.w > 0 && p.align == Align::Right) x += p.w * k - width;
          if (p.w > 0 && p.align == Align::Center) x += (p.w * k - width) / 2;
          // The baseline sits below the box's top by the font's ascent.
          page.Text(x, p.y * k + p.font_size * 0.8, p.text, font, p.font_size);
          break;
        }
        case Placed::Kind::Line: {
          const bool horizontal = p.w >= p.h;
          if (horizontal) {
            const double y = (p.y + p.h / 2) * k;
            // The pen width is also converted from mm to points.
            page.Line(p.x * k, y, (p.x + p.w) * k, y, p.pen * k);
          } else {
            const double x = (p.x + p.w / 2) * k;
            page.Line(x, p.y * k, x, (p.y + p.h) * k, p.pen * k);
          }
          break;
        }
        case Placed::Kind::Rect: page.Rect(p.x * k, p.y * k, p.w * k, p.h * k, p.pen * k); break;
        case Placed::Kind::FillRect: page.FillRect(p.x * k, p.y * k, p.w * k, p.h * k); break;
        case Placed::Kind::Image: {
          try {
            // The picture is added to the document once per placement.
            page.Image(doc.AddPicture(*p.jpeg), p.x * k, p.y * k, p.w * k, p.h * k);
          } catch (const EConvertError&) {
            // A picture that is neither JPEG nor bitmap is left out; the report prints
            // without it.
          }
          break;
        }
      }
    }
  }
  return doc.Bytes();
}

// Each call lays the report out again, so BeforePrint and the band events run again and the
// dataset is walked once more.
std::string Report::RenderText() { return LayoutText(Render()); }

// With no Title set, the PDF takes the report's Name as its title.
std::string Report::RenderPdf() { return LayoutPdf(Render(), Title.empty() ? Name : Title); }

void Report::SavePdf(const std::string& path) { pdf::WriteFile(path, RenderPdf()); }

void Report::Preview() { ui::Ui().PreviewReport(*this); }

void Report::Print() { ui::Ui().PrintReport(*this); }

}  // namespace kb::report
