// StringList: lines with the ERP platform's Text form and name=value lookups.
#include "platform/stringlist.h"

#include "platform/errors.h"
#include "platform/text.h"

namespace kb {

namespace {

// The name of a "name=value" line, or the whole line when it has no "=".
std::string_view NameOf(const std::string& line) {
  const size_t eq = line.find('=');
  return std::string_view(line).substr(0, eq);
}

bool SameText(std::string_view a, std::string_view b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

// The room lists of this thread let go of: the buffer of a line (longer than a text held in the
// string itself, up to kLongest bytes) and an empty line array. Once the thread's objects are
// being destroyed (`closed`), nothing more is kept.
struct SpareRoom {
  static constexpr size_t kLongest = 16384;
  static constexpr size_t kMostLines = 64;
  std::string line;
  std::vector<std::string> list;
  bool closed = false;
  ~SpareRoom() { closed = true; }
};
thread_local SpareRoom spare_room;

// Lines this short are held in the string itself by the standard library (15 bytes in GCC's,
// more in others): they need no buffer of the spare room.
constexpr size_t kInString = 15;

}  // namespace

[[gnu::hot]] void StringList::TakeRoom() {
  SpareRoom& room = spare_room;
  if (!room.closed && room.list.capacity()) lines_.swap(room.list);
}

[[gnu::hot]] void StringList::AddLine(std::string_view line) {
  if (lines_.capacity() == 0) TakeRoom();
  SpareRoom& room = spare_room;
  if (line.size() > kInString && room.line.capacity() >= line.size() && !room.closed) {
    room.line.assign(line.data(), line.size());
    lines_.push_back(std::move(room.line));
  } else {
    lines_.emplace_back(line);
  }
}

void StringList::Add(std::string&& line) {
  if (lines_.capacity() == 0) TakeRoom();
  lines_.push_back(std::move(line));
}

[[gnu::hot]] void StringList::GiveBackLines() {
  SpareRoom& room = spare_room;
  if (room.closed || lines_.empty() || room.line.capacity() > kInString) return;
  std::string& first = lines_.front();
  if (first.capacity() <= SpareRoom::kLongest) room.line = std::move(first);
}

[[gnu::hot]] void StringList::GiveBackRoom() {
  SpareRoom& room = spare_room;
  if (room.closed) return;
  GiveBackLines();
  if (room.list.capacity() || lines_.capacity() > SpareRoom::kMostLines) return;
  lines_.clear();
  room.list.swap(lines_);
}

void StringList::Clear() {
  GiveBackLines();
  lines_.clear();
}

void StringList::Insert(size_t index, const std::string& line) {
  if (index > lines_.size()) throw Exception("StringList::Insert: list index out of bounds");
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), line);
}

void StringList::Delete(size_t index) {
  if (index >= lines_.size()) throw Exception("StringList::Delete: list index out of bounds");
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

int StringList::IndexOf(const std::string& line) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SameText(lines_[i], line)) return static_cast<int>(i);
  }
  return -1;
}

std::string StringList::Text() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void StringList::SetText(const std::string& text) { lines_ = SplitLines(text); }

std::string StringList::Value(const std::string& name) const {
  for (const auto& line : lines_) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(NameOf(line), name)) return line.substr(eq + 1);
  }
  return {};
}

bool StringList::HasName(const std::string& name) const {
  for (const auto& line : lines_) {
    if (line.find('=') != std::string::npos && SameText(NameOf(line), name)) return true;
  }
  return false;
}

}  // namespace kb
