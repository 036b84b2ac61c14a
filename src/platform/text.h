// UTF-8 text as the library uses it: lengths, padding and cuts count characters (code points),
// never bytes; two upper cases; Windows-1252 encoding for bank files and raw printer text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

std::u32string ToU32(std::string_view utf8);  // invalid bytes are taken as Windows-1252
std::string FromU32(std::u32string_view text);

size_t Utf8Length(std::string_view utf8);
// Byte offset just after the first `count` characters (the size when the text is shorter).
size_t Utf8Offset(std::string_view utf8, size_t count);
// Whether every byte is below 0x80 (then each byte is one character).
inline bool IsAscii(std::string_view text) {
  // Every byte looked at, without a branch, eight at a time.
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    bits |= word;
  }
  for (; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
  return !(bits & 0x8080808080808080ull);
}
// The byte offset of each character of a valid UTF-8 text (each byte that is no continuation
// byte, 10xxxxxx), written from `starts` on (room for utf8.size() of them); returns how many.
size_t Utf8CharacterStarts(std::string_view utf8, uint32_t* starts);
// Copy(s, start, count) of the ERP's platform, 1-based, in characters; out-of-range parts are
// empty.
std::string Utf8Copy(std::string_view utf8, long start, long count);
std::string Utf8Left(std::string_view utf8, size_t count);   // first count characters
std::string Utf8Right(std::string_view utf8, size_t count);  // last count characters
std::string PadRight(std::string_view utf8, size_t width, char32_t fill = U' ');  // never cuts
std::string PadLeft(std::string_view utf8, size_t width, char32_t fill = U' ');   // never cuts
std::string CutPadRight(std::string_view utf8, size_t width, char32_t fill = U' ');  // exact width

// Upper case that knows accented letters ("são" -> "SÃO"), and lower case likewise.
std::string AnsiUpperCase(std::string_view utf8);
std::string AnsiLowerCase(std::string_view utf8);
// AnsiUpperCase appended to `out`.
void AppendAnsiUpperCase(std::string_view utf8, std::string& out);

// The character that starts at byte i, i moved past it (a byte that starts no valid sequence is
// one Windows-1252 character, as everywhere here); and a character appended as UTF-8.
char32_t NextChar(std::string_view utf8, size_t& i);
void AppendChar(std::string& out, char32_t c);

// The text with each character c replaced by map(c), appended to `out`.
template <typename Map>
void AppendMappedChars(std::string_view utf8, Map map, std::string& out) {
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const char32_t c = b < 0x80 ? map(static_cast<char32_t>(utf8[i++])) : map(NextChar(utf8, i));
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      AppendChar(out, c);
  }
}
// Upper case of the letters a to z only (accented letters stay as they are).
std::string UpperCaseAscii(std::string_view utf8);
std::string LowerCaseAscii(std::string_view utf8);

// Blanks are U+0020 only.
std::string Trim(std::string_view utf8);
// The same as a view of the text.
std::string_view TrimView(std::string_view utf8);
std::string TrimLeft(std::string_view utf8);
std::string TrimRight(std::string_view utf8);

// Windows-1252: a character without a form there becomes "?".
std::string EncodeCp1252(std::string_view utf8);
std::string DecodeCp1252(std::string_view bytes);
// The same, appended to `out` (no text in between).
void AppendCp1252(std::string_view utf8, std::string& out);
void AppendDecodedCp1252(std::string_view bytes, std::string& out);

bool Contains(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
std::vector<std::string> SplitLines(std::string_view text);  // CR LF, LF or CR

// Calls line(std::string_view) for each line of text, as SplitLines splits it: at CR LF, LF or
// CR; a final line end adds no empty line.
template <typename LineFn>
void ForEachLine(std::string_view text, LineFn&& line) {
  constexpr size_t kNone = std::string_view::npos;
  size_t start = 0;
  size_t cr = text.find('\r'), lf = text.find('\n');
  for (;;) {
    const size_t end = cr < lf ? cr : lf;
    if (end == kNone) break;
    line(text.substr(start, end - start));
    start = end + (end == cr && lf == end + 1 ? 2 : 1);
    if (cr < start) cr = text.find('\r', start);
    if (lf < start) lf = text.find('\n', start);
  }
  if (start < text.size()) line(text.substr(start));
}

}  // namespace kb
