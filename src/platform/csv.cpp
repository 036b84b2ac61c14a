// CSV fields: quoting, and text cells kept from being run as formulas.
#include "platform/csv.h"

#include <array>

namespace kb {

void AppendCsvField(std::string_view s, std::string& out) {
  // The characters that make a field quoted, looked up byte by byte without a branch.
  static constexpr std::array<bool, 256> kAspas = [] {
    std::array<bool, 256> t{};
    t[','] = t['"'] = t['\r'] = t['\n'] = true;
    return t;
  }();
  bool aspas = false;
  for (char c : s) aspas |= kAspas[static_cast<unsigned char>(c)];
  if (!aspas) {
    out += s;
    return;
  }
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string CsvField(std::string_view s) {
  std::string out;
  AppendCsvField(s, out);
  return out;
}

void AppendCsvText(std::string_view s, std::string& out) {
  const bool formula = !s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@' ||
                                      s[0] == '\t' || s[0] == '\r');
  if (!formula) {
    AppendCsvField(s, out);
    return;
  }
  std::string texto;
  texto.reserve(s.size() + 1);
  texto += '\'';
  texto += s;
  AppendCsvField(texto, out);
}

std::string CsvText(std::string_view s) {
  std::string out;
  AppendCsvText(s, out);
  return out;
}

}  // namespace kb
