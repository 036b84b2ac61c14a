// StringList: lines with the ERP platform's Text form and name=value lookups.
#include "platform/stringlist.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/thread_cache.h"

namespace kb {

namespace {

// The name of a "name=value" line, or the whole line when it has no "=".
std::string_view NameOf(const std::string& line) {
  const size_t eq = line.find('=');
  return std::string_view(line).substr(0, eq);
}

bool SameText(std::string_view a, std::string_view b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

// The room a list of this thread let go of: its line array, holding its first line (whose
// buffer, up to kLongest bytes, the next list's first line is written into). Once the thread's
// objects have been freed, nothing more is kept.
struct SpareRoom {
  static constexpr size_t kLongest = 16384;
  static constexpr size_t kMostLines = 64;
  std::vector<std::string> list;  // empty, or one line
};

}  // namespace

[[gnu::hot]] bool StringList::TakeRoom() {
  SpareRoom* room = ThreadCache<SpareRoom>::Get();
  if (!room || room->list.empty()) return false;
  lines_.swap(room->list);
  return true;
}

[[gnu::hot]] void StringList::AddLine(std::string_view line) {
  if (lines_.capacity() == 0 && TakeRoom()) {
    std::string& first = lines_.front();
    first.clear();
    first.append(line.data(), line.size());  // in the room the line had (no overlap to allow for)
    return;
  }
  lines_.emplace_back(line);
}

void StringList::Add(std::string&& line) {
  if (lines_.capacity() == 0 && TakeRoom()) {
    lines_.front() = std::move(line);
    return;
  }
  lines_.push_back(std::move(line));
}

[[gnu::hot]] void StringList::GiveBackRoom() {
  if (lines_.empty() || lines_.capacity() > SpareRoom::kMostLines ||
      lines_.front().capacity() > SpareRoom::kLongest)
    return;
  SpareRoom* room = ThreadCache<SpareRoom>::Get();
  if (!room || !room->list.empty()) return;
  while (lines_.size() > 1) lines_.pop_back();
  room->list.swap(lines_);
}

void StringList::Clear() { lines_.clear(); }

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

void StringList::SetText(const std::string& text) {
  // Written over the lines the list holds, in their buffers: a text set again and again (a
  // query's, between openings) allocates nothing once its lines have had room.
  size_t count = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (count < lines_.size()) lines_[count].assign(line.data(), line.size());
    else AddLine(line);
    ++count;
  });
  lines_.resize(count);
}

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
