// Golden-file comparison for the bank-file tests.
#include "support/golden.h"

#include <fstream>
#include <sstream>

namespace kb::testing {

namespace {

std::string Printable(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (c == '\r') out += "\\r";
    else if (c < 32 || c > 126) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) +
                                    std::string(1, "0123456789abcdef"[c & 15]);
    else out += static_cast<char>(c);
  }
  return out;
}

std::string LineAt(const std::string& text, size_t start) {
  const size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string ReadGolden(const std::string& name) {
  return ReadBytes(std::string(KB_GOLDEN_DIR) + "/" + name);
}

::testing::AssertionResult MatchesGolden(const std::string& name, const std::string& actual) {
  const std::string expected = ReadGolden(name);
  if (expected.empty()) return ::testing::AssertionFailure() << "golden file " << name << " is missing";
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0, line = 1, line_start = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
    if (actual[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
    ++i;
  }
  return ::testing::AssertionFailure()
         << name << ": first difference at line " << line << ", position " << (i - line_start + 1)
         << "\n  expected: " << Printable(LineAt(expected, line_start))
         << "\n  actual:   " << Printable(LineAt(actual, line_start))
         << "\n  (" << expected.size() << " bytes expected, " << actual.size() << " written)";
}

}  // namespace kb::testing
