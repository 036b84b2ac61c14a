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

}  // namespace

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
