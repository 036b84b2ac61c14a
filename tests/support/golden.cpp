// Golden files: read whole, compared byte for byte, the first difference shown by line and
// position.
#include "support/golden.h"

#include <fstream>
#include <sstream>

namespace kb::testing {

std::string ReadGolden(const std::string& relative) {
  const std::string path = std::string(KB_GOLDEN_DIR) + "/" + relative;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read golden file " << path;
    return "";
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
// The line (without its end) that holds the byte at offset, and that line's number and start.
std::string LineAt(const std::string& text, size_t offset, size_t* number, size_t* start) {
  size_t line = 1, begin = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      begin = i + 1;
    }
  }
  size_t end = text.find('\n', begin);
  if (end == std::string::npos) end = text.size();
  std::string s = text.substr(begin, end - begin);
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (number) *number = line;
  if (start) *start = begin;
  return s;
}
}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& relative, const std::string& actual) {
  const std::string want = ReadGolden(relative);
  if (want == actual) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < want.size() && at < actual.size() && want[at] == actual[at]) ++at;
  size_t line = 0, start = 0;
  const std::string want_line = LineAt(want, at, &line, &start);
  const std::string got_line = LineAt(actual, at, nullptr, nullptr);
  return ::testing::AssertionFailure()
         << relative << ": first difference at line " << line << ", position " << (at - start + 1)
         << " (byte " << at << "; golden " << want.size() << " bytes, output " << actual.size()
         << ")\n  golden: " << want_line << "\n  output: " << got_line;
}

}  // namespace kb::testing
