// A list of text lines, as SQL texts, parameter lists and memo contents are kept.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kb {

class StringList {
 public:
  StringList() = default;
  StringList(std::initializer_list<std::string> lines) : lines_(lines) {}
  StringList(const StringList&) = default;
  StringList(StringList&&) noexcept = default;
  StringList& operator=(const StringList&) = default;
  StringList& operator=(StringList&&) noexcept = default;
  ~StringList() {
    if (lines_.capacity()) GiveBackRoom();
  }

  void Add(const std::string& line) { AddLine(line); }
  void Add(const char* line) { AddLine(line); }
  void Add(std::string&& line);
  void Insert(size_t index, const std::string& line);
  void Delete(size_t index);
  void Clear();
  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](size_t i) const { return lines_.at(i); }
  std::string& operator[](size_t i) { return lines_.at(i); }
  int IndexOf(const std::string& line) const;  // -1 when absent

  // Each line followed by CR LF, as the ERP platform's Text property.
  std::string Text() const;
  // Splits at CR LF, LF or CR; a final line end adds no empty line.
  void SetText(const std::string& text);

  // "name=value" lines: the value of the first line whose name matches (case-insensitive).
  std::string Value(const std::string& name) const;
  bool HasName(const std::string& name) const;

  const std::vector<std::string>& lines() const { return lines_; }
  std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
  std::vector<std::string>::const_iterator end() const { return lines_.end(); }

 private:
  // A list made and let go for each lookup (a query's SQL text) would allocate its line array
  // and its first line each time: the room a list lets go of is kept for the thread's next list,
  // whose first line takes the place of the one kept (TakeRoom: true when it did).
  void AddLine(std::string_view line);
  bool TakeRoom();
  void GiveBackRoom();
  std::vector<std::string> lines_;
};

}  // namespace kb
