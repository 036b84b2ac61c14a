// Positioned forms: pictures, elements, bands, the lookup by name and the layout of the enabled
// bands into pages of a display list.
#include "platform/report/form_report.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "platform/errors.h"
#include "platform/image/jpeg.h"
#include "platform/kept_objects.h"
#include "platform/pdf/pdf.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/text.h"
#include "platform/thread_cache.h"
#include "platform/ui/ui_driver.h"

namespace kb::report {

// ---- Picture ----

struct Picture::Data {
  // Set only for FromEncoded pictures. The size comes from the JPEG header or from a full bitmap
  // decode whose pixels are dropped, so the bytes are checked once here and kept as given.
  std::string encoded;
  image::Bitmap pixels;
  std::vector<image::PixelRect> rectangles;
  // Chooses which accessors answer: Encoded when false, Pixels and Rectangles when true. The
  // accessors for the other kind return nullptr.
  bool is_pixels = false;
  int width = 0, height = 0;
};

Picture Picture::FromEncoded(std::string bytes) {
  auto d = std::make_shared<Data>();
  if (pdf::IsJpeg(bytes)) {
    const image::JpegHeader h = image::ReadJpegHeader(bytes);
    d->width = h.width;
    d->height = h.height;
  } else if (pdf::IsBmp(bytes)) {
    const pdf::RgbImage img = pdf::DecodeBmp(bytes);
    d->width = img.width;
    d->height = img.height;
  } else {
    // Raised before anything is stored, so no picture is made from bytes that are neither a JPEG
    // nor a bitmap.
    throw EConvertError("Invalid picture: neither JPEG nor bitmap");
  }
  d->encoded = std::move(bytes);
  Picture p;
  p.data_ = std::move(d);
  return p;
}

Picture Picture::FromPixels(image::Bitmap pixels) {
  auto d = std::make_shared<Data>();
  d->width = pixels.Width();
  d->height = pixels.Height();
  // Worked out once, before the bitmap is moved into Data below, so every holder of the shared
  // picture reuses the same rectangles.
  d->rectangles = image::BlackRectangles(pixels);
  d->pixels = std::move(pixels);
  d->is_pixels = true;
  Picture p;
  p.data_ = std::move(d);
  return p;
}

// A default-constructed picture has no Data, so both sizes read 0.
int Picture::Width() const { return data_ ? data_->width : 0; }
int Picture::Height() const { return data_ ? data_->height : 0; }

const std::string* Picture::Encoded() const {
  return data_ && !data_->is_pixels ? &data_->encoded : nullptr;
}

const image::Bitmap* Picture::Pixels() const {
  return data_ && data_->is_pixels ? &data_->pixels : nullptr;
}

const std::vector<image::PixelRect>* Picture::Rectangles() const {
  return data_ && data_->is_pixels ? &data_->rectangles : nullptr;
}

// ---- Elements and bands ----

#if defined(__SANITIZE_ADDRESS__)
#define KB_ELEMENTS_ON_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KB_ELEMENTS_ON_THE_HEAP 1
#endif
#endif

namespace {

// The freed blocks of a thread's elements, by size (an element's class has one size each).
// Sanitizer builds leave every element to the heap, which can tell a freed one from a live one.
class ElementMemory {
 public:
  ElementMemory() = default;
  ~ElementMemory() {
    for (List& l : lists_)
      for (void* p : l.blocks) ::operator delete(p);
  }
  ElementMemory(const ElementMemory&) = delete;
  ElementMemory& operator=(const ElementMemory&) = delete;

  static ElementMemory* Of() {
#if defined(KB_ELEMENTS_ON_THE_HEAP)
    return nullptr;
#else
    // Once the thread's memory is gone (an element freed later in the thread's or the
    // program's end), blocks go straight back to the heap.
    return ThreadCache<ElementMemory>::Get();
#endif
  }

  // Hands back the most recently freed block of a list of exactly this size. With no such list, or
  // an empty one, it falls back to the heap, so a block is only reused at the size it was freed
  // at.
  void* Take(size_t size) {
    for (List& l : lists_)
      if (l.size == size && !l.blocks.empty()) {
        void* p = l.blocks.back();
        l.blocks.pop_back();
        return p;
      }
    return ::operator new(size);
  }

  // The first unused list is claimed by a new size, so up to four sizes get lists. A fifth size,
  // or a list already holding kKept blocks, sends the block straight back to the heap.
  void Give(void* p, size_t size) {
    for (List& l : lists_) {
      if (l.size == 0) l.size = size;
      if (l.size != size) continue;
      if (l.blocks.size() >= kKept) break;
      l.blocks.push_back(p);
      return;
    }
    ::operator delete(p);
  }

 private:
  // Caps each list, so a thread holds at most 4 × 2048 freed blocks.
  static constexpr size_t kKept = 2048;
  struct List {
    size_t size = 0;
    std::vector<void*> blocks;
  };
  List lists_[4];  // labels, memos, images and rules
};

}  // namespace

// A class-specific pair: with the virtual destructor, the sized delete receives the dynamic type's
// size, which Give uses to file the block under the right list.
void* FormElement::operator new(size_t size) {
  ElementMemory* m = ElementMemory::Of();
  return m ? m->Take(size) : ::operator new(size);
}

// In sanitizer builds, or once the thread's cache is gone, Of() is null and the block returns to
// ::operator delete. This matches the ::operator new fallback.
void FormElement::operator delete(void* p, size_t size) {
  ElementMemory* m = ElementMemory::Of();
  if (m)
    m->Give(p, size);
  else
    ::operator delete(p);
}

// insert leaves an equal string already there and returns it, so every element of that name, in
// any form or thread, shares one pointer. unordered_set nodes do not move on rehash, so earlier
// pointers stay valid.
const std::string* FormElement::KeptName(std::string name) {
  static std::mutex mutex;
  // Kept until the library is unloaded: elements of forms that live to the program's end point
  // at it.
  static auto* kept = KeptUntilUnload(new std::unordered_set<std::string>());
  std::lock_guard<std::mutex> lock(mutex);
  return &*kept->insert(std::move(name)).first;
}

void FormElement::BringToFront() { band_->Move(*this, true); }
void FormElement::SendToBack() { band_->Move(*this, false); }

// Registers before taking ownership. A duplicate name throws from Register while this unique_ptr
// still owns the element, so the rejected element is freed and the band's list is unchanged.
void FormBand::Adopt(std::unique_ptr<FormElement> element) {
  owner_->Register(*element);
  elements_.push_back(std::move(element));
}

// Looks the name up across the whole form, then checks the band, so a name owned by another band
// raises instead of being removed. The element is unregistered while still alive, then destroyed
// by erase.
void FormBand::Remove(std::string_view name) {
  FormElement* e = owner_->Find(name);
  if (!e || &e->Band() != this)
    throw Exception("The band " + Name + " has no element " + std::string(name));
  owner_->Unregister(*e);
  elements_.erase(std::find_if(elements_.begin(), elements_.end(),
                               [&](const auto& p) { return p.get() == e; }));
}

// Takes the owning pointer out and reinserts it at the end (drawn last, in front) or at the start.
// An element not in this band is ignored. Name slots hold element pointers, so they need no
// update.
void FormBand::Move(FormElement& element, bool front) {
  auto it = std::find_if(elements_.begin(), elements_.end(),
                         [&](const auto& p) { return p.get() == &element; });
  if (it == elements_.end()) return;
  std::unique_ptr<FormElement> held = std::move(*it);
  elements_.erase(it);
  if (front)
    elements_.push_back(std::move(held));
  else
    elements_.insert(elements_.begin(), std::move(held));
}

namespace {

// ASCII-only lowering, so hashing and comparing fold exactly the same bytes. Other bytes, UTF-8
// included, must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

size_t NameHash(std::string_view name) {
  size_t h = 14695981039346656037ull;  // FNV-1a of the lower-case bytes
  for (char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
  return h;
}

// Sizes are compared first, then exact bytes, then case-folded bytes. For example, "Valor" matches
// "VALOR", while "Valor" and "Valo" fail on size.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // A form's code names an element as it was declared: the bytes alike, nothing to lower.
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

// Linear probing from the hash's home slot, stopping at a match or a free slot. This ends because
// Register keeps the table at most half full, so a free slot exists. The stored hash is tested
// before the string compare, and the mask needs a power-of-two size.
size_t FormReport::Probe(std::string_view name, size_t hash) const {
  const size_t mask = names_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const NameSlot& s = names_[i];
    if (!s.element || (s.hash == hash && SameName(s.element->Name(), name))) return i;
  }
}

// Reinserts every occupied slot by its stored hash, with no name hashed again. It rewrites each
// element's slot_ because positions change. Doubling keeps the size a power of two.
void FormReport::Grow() {
  // The doubled, empty table is swapped in; old then holds the previous slots to reinsert.
  std::vector<NameSlot> old(names_.size() * 2);
  old.swap(names_);
  const size_t mask = names_.size() - 1;
  for (const NameSlot& s : old) {
    if (!s.element) continue;
    size_t i = s.hash & mask;
    while (names_[i].element) i = (i + 1) & mask;
    names_[i] = s;
    s.element->slot_ = i;
  }
}

// The duplicate test comes before growth, so a duplicate raises with nothing changed. With 1024
// slots, the 512th name fits (2 × 512 = 1024), while the 513th doubles the table to 2048 first.
// The probe is then redone, since the free slot moved.
void FormReport::Register(FormElement& element) {
  if (element.Name().empty()) return;  // a caption or rule nobody looks up
  const size_t hash = NameHash(element.Name());
  size_t i = Probe(element.Name(), hash);
  if (names_[i].element)
    throw Exception("The form " + Name + " already has an element " + element.Name());
  if (2 * (named_ + 1) > names_.size()) {
    Grow();
    i = Probe(element.Name(), hash);
  }
  names_[i] = {hash, &element};
  element.slot_ = i;
  ++named_;
}

void FormReport::Unregister(const FormElement& element) {
  if (element.Name().empty()) return;
  size_t i = element.slot_;
  // Skips an element whose recorded slot no longer holds it, so a stale or foreign slot_ clears
  // nothing.
  if (i >= names_.size() || names_[i].element != &element) return;
  // Backward-shift deletion: each later slot of the run that may sit in the freed slot (its
  // home is not between the freed slot and itself) moves up, so no lookup stops short.
  const size_t mask = names_.size() - 1;
  for (size_t j = (i + 1) & mask; names_[j].element; j = (j + 1) & mask) {
    const size_t home = names_[j].hash & mask;
    // With mask 7, freeing slot 6: an entry at j = 0 whose home is 7 stays, since its run wraps
    // past the hole. One at j = 0 whose home is 5 moves into slot 6, because its probe passed
    // through it.
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    names_[i] = names_[j];
    names_[i].element->slot_ = i;
    // The moved entry's old slot becomes the new hole. The scan continues to the end of the run,
    // and the last hole is then cleared.
    i = j;
  }
  names_[i] = {};
  --named_;
}

FormBand& FormReport::AddBand(std::string name, double height, BandPlacement placement) {
  bands_.push_back(std::make_unique<FormBand>(this, std::move(name), height, placement));
  return *bands_.back();
}

// Copies the settings and the name table wholesale, then rebuilds the bands in order. The
// defaulted element copy constructor copies slot_, so each copy just repoints its source's slot.
// Until the loop ends, copied slots still point at the source's elements.
std::unique_ptr<FormReport> FormReport::Clone() const {
  auto copy = std::make_unique<FormReport>(Name);
  copy->ReportTitle = ReportTitle;
  copy->PageWidth = PageWidth;
  copy->PageHeight = PageHeight;
  copy->MarginLeft = MarginLeft;
  copy->MarginTop = MarginTop;
  copy->MarginBottom = MarginBottom;
  copy->PrinterIndex = PrinterIndex;
  copy->Preview = Preview;
  // The table of names as it stands here: each copied element takes its source's slot.
  copy->names_ = names_;
  copy->named_ = named_;
  copy->bands_.reserve(bands_.size());
  for (const auto& b : bands_) {
    FormBand& band = copy->AddBand(b->Name, b->Height, b->Placement);
    band.Enabled = b->Enabled;
    band.elements_.reserve(b->elements_.size());
    for (const auto& e : b->elements_) {
      std::unique_ptr<FormElement> element = e->CopyFor(&band);
      // Unnamed elements hold no slot, so their slot_ is ignored.
      if (!element->Name().empty()) copy->names_[element->slot_].element = element.get();
      band.elements_.push_back(std::move(element));
    }
  }
  return copy;
}

// A linear, case-insensitive scan in band order. AddBand does not check names, so if two bands
// share one, the first wins.
FormBand* FormReport::FindBand(std::string_view name) const {
  for (const auto& b : bands_)
    if (SameName(b->Name, name)) return b.get();
  return nullptr;
}

FormBand& FormReport::GetBand(std::string_view name) const {
  FormBand* b = FindBand(name);
  if (!b) throw Exception("The form " + Name + " has no band " + std::string(name));
  return *b;
}

// Probe returns either the matching slot or a free one whose element is null, so an absent name,
// including an empty one, yields nullptr with no separate test.
FormElement* FormReport::Find(std::string_view name) const {
  return names_[Probe(name, NameHash(name))].element;
}

namespace {

template <class T>
T& Typed(const FormReport& form, std::string_view name, FormElement::Kind kind, const char* what) {
  FormElement* e = form.Find(name);
  // An absent name and one of another kind raise the same message. The static_cast below is sound
  // only because the kind was checked.
  if (!e || e->GetKind() != kind)
    throw Exception("The form " + form.Name + " has no " + what + " " + std::string(name));
  return static_cast<T&>(*e);
}

}  // namespace

FormLabel& FormReport::Label(std::string_view name) const {
  return Typed<FormLabel>(*this, name, FormElement::Kind::Label, "label");
}
FormMemo& FormReport::Memo(std::string_view name) const {
  return Typed<FormMemo>(*this, name, FormElement::Kind::Memo, "memo");
}
FormImage& FormReport::Image(std::string_view name) const {
  return Typed<FormImage>(*this, name, FormElement::Kind::Image, "image");
}
FormRule& FormReport::Rule(std::string_view name) const {
  return Typed<FormRule>(*this, name, FormElement::Kind::Rule, "rule");
}

// ---- Metrics ----

double FormTextWidth(std::string_view text, const FormFont& font) {
  // The PDF font's width in points, divided by points per pixel to give screen pixels.
  return pdf::TextWidth(text, font.Bold ? pdf::Font::HelveticaBold : pdf::Font::Helvetica,
                        font.Size) /
         pdf::kPointsPerPixel;
}

// Arial's ascent and line height as the screen sets them (0.905 and 1.15 of the em).
double FormAscent(const FormFont& font) { return font.Size / pdf::kPointsPerPixel * 0.905; }
double FormLineHeight(const FormFont& font) { return font.Size / pdf::kPointsPerPixel * 1.15; }

// ---- Layout ----

namespace {

// Appends the display items of one band to one page, in element order, with each element's frame
// right after its content. Later elements, and frames, therefore draw over earlier ones.
class Layouter {
 public:
  explicit Layouter(DisplayPage& page) : page_(page) {}

  // Hidden elements add nothing, frames included. Positions are the band's origin plus the
  // element's offset.
  void Band(const FormBand& band, double left, double top) {
    for (const auto& holder : band.Elements()) {
      const FormElement& e = *holder;
      if (!e.Visible) continue;
      const double x = left + e.Left, y = top + e.Top;
      switch (e.GetKind()) {
        case FormElement::Kind::Label: Label(static_cast<const FormLabel&>(e), x, y); break;
        case FormElement::Kind::Memo: Memo(static_cast<const FormMemo&>(e), x, y); break;
        case FormElement::Kind::Image: Image(static_cast<const FormImage&>(e), x, y); break;
        case FormElement::Kind::Rule: Rule(static_cast<const FormRule&>(e), x, y); break;
      }
      if (e.Frame != kFrameNone) Frame(e, x, y);
    }
  }

 private:
  // The item keeps a view of the element's kept name string, which outlives the form itself.
  DisplayItem& Add(DisplayItem::Kind kind, const FormElement& e) {
    page_.items.emplace_back();
    DisplayItem& item = page_.items.back();
    item.kind = kind;
    item.element = e.Name();
    return item;
  }

  // x is the box's left edge used for alignment; line_top gives the baseline through the ascent.
  // text_width adds word_spacing per blank, so alignment uses the spread width. For example, a
  // 60-pixel text in a 100-pixel box with Right alignment gets text_x = x + 40. Justify places
  // text as Left.
  void Text(const FormElement& e, const std::string& text, const FormFont& font, FormAlign align,
            double x, double line_top, double box_x, double box_y, double box_w, double box_h,
            double word_spacing) {
    const double width = FormTextWidth(text, font);
    DisplayItem& item = Add(DisplayItem::Kind::Text, e);
    item.text = text;
    item.font = font;
    item.x = box_x;
    item.y = box_y;
    item.w = box_w;
    item.h = box_h;
    item.baseline = line_top + FormAscent(font);
    item.word_spacing = word_spacing;
    item.text_width = width + word_spacing * static_cast<double>(std::count(text.begin(), text.end(), ' '));
    switch (align) {
      case FormAlign::Left:
      case FormAlign::Justify: item.text_x = x; break;
      case FormAlign::Center: item.text_x = x + (box_w - item.text_width) / 2; break;
      case FormAlign::Right: item.text_x = x + box_w - item.text_width; break;
    }
  }

  // The text box is at least one line tall even when Height is smaller. The white fill uses the
  // design box only and needs positive sizes. With Width 0, the clip box is the caption's own
  // width.
  void Label(const FormLabel& l, double x, double y) {
    const double h = std::max(l.Height, FormLineHeight(l.Font));
    if (!l.Transparent && l.Width > 0 && l.Height > 0) {
      DisplayItem& fill = Add(DisplayItem::Kind::Fill, l);
      fill.x = x;
      fill.y = y;
      fill.w = l.Width;
      fill.h = l.Height;
      fill.white = true;
    }
    if (l.Caption.empty()) return;
    const double w = l.Width > 0 ? l.Width : FormTextWidth(l.Caption, l.Font);
    Text(l, l.Caption, l.Font, l.Alignment, x, y, x, y, w, h, 0);
  }

  // The width goes to WrapText in millimetres (96 pixels, 25.4 mm an inch). Each source line is a
  // paragraph, and each wrapped piece gets the memo's whole box as its clip box. An empty piece
  // draws nothing but still takes a line.
  void Memo(const FormMemo& m, double x, double y) {
    const double line = FormLineHeight(m.Font);
    const double width_mm = m.Width * 25.4 / 96.0;
    double top = y;
    for (const std::string& source : m.Lines) {
      std::vector<std::string> pieces;
      if (m.WordWrap && m.Width > 0)
        pieces = WrapText(source, width_mm, m.Font.Size, m.Font.Bold);
      else
        pieces.push_back(source);
      for (size_t i = 0; i < pieces.size(); ++i) {
        // Only whole lines: a line that would reach below the memo's box (onto the rule or
        // the cell under it) is left out with the lines after it.
        if (top + line > y + m.Height + 1e-9) return;
        const std::string& text = pieces[i];
        double spacing = 0;
        // The last piece of a paragraph keeps normal spacing. Otherwise the spare room is shared
        // among the blanks, so 20 pixels over 4 blanks gives 5 each. A piece with no blank, or no
        // room left, stays unspread.
        if (m.Alignment == FormAlign::Justify && i + 1 < pieces.size()) {
          const auto blanks = std::count(text.begin(), text.end(), ' ');
          const double room = m.Width - FormTextWidth(text, m.Font);
          if (blanks > 0 && room > 0) spacing = room / static_cast<double>(blanks);
        }
        if (!text.empty())
          Text(m, text, m.Font, m.Alignment, x, top, x, y, m.Width, m.Height, spacing);
        top += line;
      }
    }
  }

  // Stretch alone fills the box. Proportional scales to fit when stretching or when the picture
  // overflows, and never enlarges otherwise. For example, a 200×100 picture in a 100×100 box
  // scales by 0.5 to 100×50, and Center moves it 25 pixels down.
  void Image(const FormImage& img, double x, double y) {
    if (img.Picture.Empty()) return;
    const double pw = img.Picture.Width(), ph = img.Picture.Height();
    if (pw <= 0 || ph <= 0) return;
    double dw = pw, dh = ph;
    if (img.Stretch && !img.Proportional) {
      dw = img.Width;
      dh = img.Height;
    } else if (img.Proportional && (img.Stretch || pw > img.Width || ph > img.Height)) {
      const double scale = std::min(img.Width / pw, img.Height / ph);
      dw = pw * scale;
      dh = ph * scale;
    }
    const double dx = img.Center ? (img.Width - dw) / 2 : 0;
    const double dy = img.Center ? (img.Height - dh) / 2 : 0;
    DisplayItem& item = Add(DisplayItem::Kind::Picture, img);
    item.picture = img.Picture;
    item.x = x + dx;
    item.y = y + dy;
    item.w = dw;
    item.h = dh;
    // The clip is set only when the drawn picture leaves its box: larger than it, or moved up or
    // left by centring an oversize picture. The tolerance ignores rounding.
    if (dw > img.Width + 1e-9 || dh > img.Height + 1e-9 || dx < -1e-9 || dy < -1e-9) {
      item.clip = true;
      item.clip_x = x;
      item.clip_y = y;
      item.clip_w = img.Width;
      item.clip_h = img.Height;
    }
  }

  void Line(const FormElement& e, double x1, double y1, double x2, double y2, double pen,
            bool dashed) {
    DisplayItem& item = Add(DisplayItem::Kind::Line, e);
    item.x = x1;
    item.y = y1;
    item.w = x2 - x1;
    item.h = y2 - y1;
    item.pen = pen;
    item.dashed = dashed;
  }

  // A rule wider than it is high runs horizontally, otherwise vertically. The line's centre is
  // offset by half a pen, so the whole thickness stays inside the box.
  void Rule(const FormRule& r, double x, double y) {
    if (r.Width >= r.Height)
      Line(r, x, y + r.Pen / 2, x + r.Width, y + r.Pen / 2, r.Pen, r.Dashed);
    else
      Line(r, x + r.Pen / 2, y, x + r.Pen / 2, y + r.Height, r.Pen, r.Dashed);
  }

  // Each side is tested separately and inset by half the frame width, so every stroke lies within
  // the element's box; kFrameAll gives four solid lines.
  void Frame(const FormElement& e, double x, double y) {
    const double half = e.FrameWidth / 2;
    if (e.Frame & kFrameLeft) Line(e, x + half, y, x + half, y + e.Height, e.FrameWidth, false);
    if (e.Frame & kFrameTop) Line(e, x, y + half, x + e.Width, y + half, e.FrameWidth, false);
    if (e.Frame & kFrameRight)
      Line(e, x + e.Width - half, y, x + e.Width - half, y + e.Height, e.FrameWidth, false);
    if (e.Frame & kFrameBottom)
      Line(e, x, y + e.Height - half, x + e.Width, y + e.Height - half, e.FrameWidth, false);
  }

  DisplayPage& page_;
};

}  // namespace

PreparedForm FormReport::Prepare() const {
  PreparedForm out;
  out.name = Name;
  out.title = ReportTitle;
  out.width = PageWidth;
  out.height = PageHeight;
  out.pages.emplace_back();
  // Room on the first page for an item of each visible element, a third more for frames and
  // memo lines, without moving the items again and again as the list grows.
  size_t visible = 0;
  for (const auto& b : bands_)
    if (b->Enabled)
      for (const auto& e : b->Elements()) visible += e->Visible;
  out.pages[0].items.reserve(visible + visible / 3);
  double foot = 0;
  for (const auto& b : bands_)
    if (b->Enabled && b->Placement == BandPlacement::FootOfFirstPage) foot += b->Height;
  // With a page height of 1123, a bottom margin of 19 and foot bands of 100 and 50, foot_top is
  // 954. The foot bands then sit at 954 and 1054.
  const double foot_top = PageHeight - MarginBottom - foot;
  const double eps = 1e-9;
  double y = MarginTop;
  size_t page = 0;
  auto place = [&](const FormBand& band, size_t on, double top) {
    Layouter(out.pages[on]).Band(band, MarginLeft, top);
    out.bands.push_back({band.Name, on, top});
  };
  for (const auto& b : bands_) {
    if (!b->Enabled || b->Placement != BandPlacement::Flow) continue;
    // On the first page, flow bands must end above the foot bands; later pages are limited only by
    // the bottom margin.
    const double limit = page == 0 ? foot_top : PageHeight - MarginBottom;
    // The y > MarginTop test stops a band taller than the room from opening empty pages. Such a
    // band is placed at a page's top anyway and runs past the limit.
    if (y + b->Height > limit + eps && y > MarginTop + eps) {
      ++page;
      out.pages.emplace_back();
      y = MarginTop;
    }
    // Records each placement in layout order: flow bands first, then foot bands.
    place(*b, page, y);
    y += b->Height;
  }
  double top = foot_top;
  for (const auto& b : bands_) {
    if (!b->Enabled || b->Placement != BandPlacement::FootOfFirstPage) continue;
    // Foot bands always go on page 0, even when the flow spilled onto later pages. Their items
    // follow page 0's flow items, so they draw over any that overlap.
    place(*b, 0, top);
    top += b->Height;
  }
  return out;
}

// Lays the form out afresh on every call.
std::string FormReport::RenderPdf() const { return FormPdf(Prepare()); }

void FormReport::ShowPreview() { ui::Ui().PreviewForm(*this); }

void FormReport::Print() { PrintForm(*this); }

}  // namespace kb::report
