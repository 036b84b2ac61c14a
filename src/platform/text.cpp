// UTF-8 text helpers: code-point lengths and cuts, the two upper cases, blanks, Windows-1252.
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kb {

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined keep the C1
// control of the same number, as Windows itself decodes them, so they survive a round trip.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t Cp1252ToUnicode(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
  return b;
}

// The Windows-1252 byte of a character, or -1 when it has none.
int UnicodeToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Decodes one UTF-8 sequence at text[i]; advances i. A byte that does not start a valid
// sequence is taken as one Windows-1252 character (text pasted from old files stays readable).
char32_t DecodeOne(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  }
  if (extra > 0 && i + extra < text.size()) {
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      i += extra + 1;
      return cp;
    }
  }
  ++i;
  return Cp1252ToUnicode(b0);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  if (c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Byte offset of the character with the given 0-based index (the size when past the end).
size_t OffsetOf(std::string_view text, size_t index) {
  size_t i = 0;
  for (size_t n = 0; n < index && i < text.size(); ++n) DecodeOne(text, i);
  return i;
}

// Upper case of one letter: ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic.
// µ, ß and ƒ stay as they are: their capitals have no Windows-1252 form.
char32_t UpperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17E) {
    const bool even_upper = (c <= 0x137 && c != 0x130 && c != 0x131) || (c >= 0x14A && c <= 0x177);
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (even_upper && (c & 1)) return c - 1;
    if (odd_upper && !(c & 1)) return c - 1;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

char32_t LowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17E) {
    const bool even_upper = (c <= 0x137 && c != 0x130 && c != 0x131) || (c >= 0x14A && c <= 0x177);
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (even_upper && !(c & 1)) return c + 1;
    if (odd_upper && (c & 1)) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

template <typename Map>
std::string MapChars(std::string_view utf8, Map map) {
  std::string out;
  out.reserve(utf8.size());
  AppendMappedChars(utf8, map, out);
  return out;
}

std::string Repeat(char32_t fill, size_t count) {
  if (fill < 0x80) return std::string(count, static_cast<char>(fill));
  std::string one;
  AppendUtf8(one, fill);
  std::string out;
  out.reserve(one.size() * count);
  for (size_t k = 0; k < count; ++k) out += one;
  return out;
}

}  // namespace

std::u32string ToU32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) out += DecodeOne(utf8, i);
  return out;
}

std::string FromU32(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

size_t Utf8Length(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size(); ++n) DecodeOne(utf8, i);
  return n;
}

size_t Utf8Offset(std::string_view utf8, size_t count) { return OffsetOf(utf8, count); }

size_t Utf8CharacterStarts(std::string_view utf8, uint32_t* starts) {
  // Each byte's offset is written at the next place, which only a starting byte moves on: no
  // branch on the bytes.
  const char* p = utf8.data();
  const size_t n = utf8.size();
  size_t count = 0;
  size_t b = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: the high bit of each byte of `continuation` tells that byte's kind.
    for (; b + 8 <= n; b += 8) {
      uint64_t word;
      std::memcpy(&word, p + b, 8);
      const uint64_t continuation = word & ~(word << 1) & 0x8080808080808080ull;
      for (unsigned j = 0; j < 8; ++j) {
        starts[count] = static_cast<uint32_t>(b + j);
        count += 1 - ((continuation >> (8 * j + 7)) & 1);
      }
    }
  }
  for (; b < n; ++b) {
    const unsigned c = static_cast<unsigned char>(p[b]);
    starts[count] = static_cast<uint32_t>(b);
    count += 1 - ((c >> 7) & ~(c >> 6) & 1);
  }
  return count;
}


std::string Utf8Copy(std::string_view utf8, long start, long count) {
  if (count <= 0) return {};
  if (start < 1) start = 1;
  const size_t from = OffsetOf(utf8, static_cast<size_t>(start - 1));
  const std::string_view rest = utf8.substr(from);
  return std::string(rest.substr(0, OffsetOf(rest, static_cast<size_t>(count))));
}

std::string Utf8Left(std::string_view utf8, size_t count) {
  return std::string(utf8.substr(0, OffsetOf(utf8, count)));
}

std::string Utf8Right(std::string_view utf8, size_t count) {
  const size_t length = Utf8Length(utf8);
  if (count >= length) return std::string(utf8);
  return std::string(utf8.substr(OffsetOf(utf8, length - count)));
}

std::string PadRight(std::string_view utf8, size_t width, char32_t fill) {
  const size_t length = Utf8Length(utf8);
  std::string out(utf8);
  if (length < width) out += Repeat(fill, width - length);
  return out;
}

std::string PadLeft(std::string_view utf8, size_t width, char32_t fill) {
  const size_t length = Utf8Length(utf8);
  if (length >= width) return std::string(utf8);
  return Repeat(fill, width - length) + std::string(utf8);
}

std::string CutPadRight(std::string_view utf8, size_t width, char32_t fill) {
  return PadRight(Utf8Left(utf8, width), width, fill);
}

std::string AnsiUpperCase(std::string_view utf8) { return MapChars(utf8, UpperOf); }
std::string AnsiLowerCase(std::string_view utf8) { return MapChars(utf8, LowerOf); }

void AppendAnsiUpperCase(std::string_view utf8, std::string& out) {
  AppendMappedChars(utf8, [](char32_t c) { return UpperOf(c); }, out);
}

char32_t NextChar(std::string_view utf8, size_t& i) { return DecodeOne(utf8, i); }

void AppendChar(std::string& out, char32_t c) { AppendUtf8(out, c); }

std::string UpperCaseAscii(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string LowerCaseAscii(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string Trim(std::string_view utf8) { return std::string(TrimView(utf8)); }

std::string_view TrimView(std::string_view utf8) {
  // A fixed-width field is often mostly blanks (a short name or number in a wide field): they
  // are passed over eight at a time, then one by one.
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  const char* first = utf8.data();
  const char* last = first + utf8.size();
  uint64_t w;
  while (last - first >= 8 && (std::memcpy(&w, last - 8, 8), w == kBlanks)) last -= 8;
  while (last > first && last[-1] == ' ') --last;
  while (last - first >= 8 && (std::memcpy(&w, first, 8), w == kBlanks)) first += 8;
  while (first < last && *first == ' ') ++first;
  return std::string_view(first, static_cast<size_t>(last - first));
}

std::string TrimLeft(std::string_view utf8) {
  const size_t first = utf8.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(utf8.substr(first));
}

std::string TrimRight(std::string_view utf8) {
  const size_t last = utf8.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(utf8.substr(0, last + 1));
}

std::string EncodeCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendCp1252(utf8, out);
  return out;
}

std::string DecodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendDecodedCp1252(bytes, out);
  return out;
}

namespace {

// The index of the first byte from i on that is not plain ASCII (the size when none), looked for
// eight bytes at a time.
size_t FirstHighByte(std::string_view text, size_t i) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const char* p = text.data();
  const size_t n = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & kHigh) return i + static_cast<size_t>(std::countr_zero(word & kHigh) / 8);
    }
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) & 0x80) return i;
  return n;
}

// Appends the plain ASCII bytes from i on, the same in UTF-8 and in Windows-1252, at once;
// returns where they end.
size_t AppendAsciiRun(std::string_view text, size_t i, std::string& out) {
  const size_t end = FirstHighByte(text, i);
  out.append(text.data() + i, end - i);
  return end;
}

// The UTF-8 bytes of each Windows-1252 byte from 0x80 on (two or three: none is ASCII, none
// past U+FFFF).
struct Utf8Bytes {
  char bytes[3];
  unsigned char size;
};
constexpr std::array<Utf8Bytes, 128> MakeCp1252Utf8() {
  std::array<Utf8Bytes, 128> table{};
  for (size_t b = 0x80; b <= 0xFF; ++b) {
    const char32_t c = b <= 0x9F ? kCp1252High[b - 0x80] : static_cast<char32_t>(b);
    Utf8Bytes& u = table[b - 0x80];
    if (c < 0x800) {
      u = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
    } else {
      u = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))},
           3};
    }
  }
  return table;
}
constexpr std::array<Utf8Bytes, 128> kCp1252Utf8 = MakeCp1252Utf8();

}  // namespace

void AppendCp1252(std::string_view utf8, std::string& out) {
  if (IsAscii(utf8)) {
    out.append(utf8);
    return;
  }
  size_t i = 0;
  while ((i = AppendAsciiRun(utf8, i, out)) < utf8.size()) {
    const int b = UnicodeToCp1252(DecodeOne(utf8, i));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
}

void AppendDecodedCp1252(std::string_view bytes, std::string& out) {
  if (IsAscii(bytes)) {
    out.append(bytes);
    return;
  }
  size_t i = 0;
  while ((i = AppendAsciiRun(bytes, i, out)) < bytes.size()) {
    const Utf8Bytes& u = kCp1252Utf8[static_cast<unsigned char>(bytes[i++]) - 0x80];
    out.append(u.bytes, u.size);
  }
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace kb
