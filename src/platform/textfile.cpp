// Buffered Windows-1252 text files with CR LF ends, their reader, and file-name helpers.
#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/thread_cache.h"

namespace kb {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// The writer's buffer grows with what a file holds, from one page to a full buffer and the
// longest line over it: a small file touches no more memory than it needs.
constexpr size_t kFirstWriteBuffer = 4 * 1024;
constexpr size_t kLargestWriteBuffer = kBufferSize + 1024;

// The buffer of the last writer of the thread that closed: the next file written takes it as it
// is, without new memory (a run writes one file after another).
struct SpareWriteBuffer {
  std::string buffer;
};

std::string Reason(int err) { return std::strerror(err); }

// Index of the first CR or LF from `from` on, or npos. Sixteen bytes are compared at once
// where the processor has SSE2 (every x86-64 has): the mask of bytes equal to CR or LF gives the
// first by its lowest bit. Then eight at once: a word holds a CR or an LF when the word XOR a
// word of that byte has a zero byte, which (w - 0x01..01) & ~w & 0x80..80 tells exactly; the
// word that does is then read byte by byte.
[[gnu::hot]] size_t FindLineEnd(std::string_view text, size_t from) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i lf16 = _mm_set1_epi8('\n'), cr16 = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, lf16), _mm_cmpeq_epi8(w, cr16)));
    if (ends) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(ends)));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t lf = w ^ (kOnes * '\n'), cr = w ^ (kOnes * '\r');
    if ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh) break;
  }
  for (; i < n; ++i)
    if (p[i] == '\r' || p[i] == '\n') return i;
  return std::string_view::npos;
}

ELineTooLong LineTooLong(uint64_t line, const std::string& path, size_t max_line) {
  return ELineTooLong("Line " + std::to_string(line) + " of file \"" + path +
                      "\" is longer than " + std::to_string(max_line) + " characters");
}

}  // namespace

TextFileWriter::~TextFileWriter() {
  if (file_) {
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    std::fclose(file_);
  }
  GiveBackBuffer();
}

void TextFileWriter::GiveBackBuffer() {
  buffer_.clear();
  SpareWriteBuffer* spare = ThreadCache<SpareWriteBuffer>::Get();
  if (spare && buffer_.capacity() > spare->buffer.capacity()) spare->buffer.swap(buffer_);
}

void TextFileWriter::MakeRoom(size_t bytes) {
  const size_t need = buffer_.size() + bytes;
  if (need <= buffer_.capacity()) return;
  if (buffer_.empty()) {
    SpareWriteBuffer* spare = ThreadCache<SpareWriteBuffer>::Get();
    if (spare && spare->buffer.capacity() > buffer_.capacity()) {
      buffer_.swap(spare->buffer);
      if (need <= buffer_.capacity()) return;
    }
  }
  buffer_.reserve(std::max(need, std::min(std::max(2 * buffer_.capacity(), kFirstWriteBuffer), kLargestWriteBuffer)));
}

int TextFileWriter::Open(const std::string& path, int flags) {
  if (file_) Close();
  path_ = path;
  buffer_.clear();
  written_ = 0;
  // Owner-only, as every file the system writes (platform/files.h): a bank file names the
  // suppliers and payers it carries.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (fd < 0) return errno;
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the buffer is our own
  return 0;
}

void TextFileWriter::Rewrite(const std::string& path) {
  if (const int err = Open(path, O_TRUNC))
    throw EInOutError("Cannot create file \"" + path + "\": " + Reason(err));
}

bool TextFileWriter::CreateNew(const std::string& path) {
  // O_EXCL: never an existing file, nor through a link.
  const int err = Open(path, O_EXCL | O_NOFOLLOW);
  if (err == EEXIST) return false;
  if (err) throw EInOutError("Cannot create file \"" + path + "\": " + Reason(err));
  return true;
}

void TextFileWriter::Write(std::string_view utf8) {
  if (!file_) throw EInOutError("File not open for writing: \"" + path_ + "\"");
  MakeRoom(utf8.size());  // Windows-1252 takes no more bytes than UTF-8
  AppendCp1252(utf8, buffer_);
  WriteIfFull();
}

void TextFileWriter::WriteLn(std::string_view utf8) {
  if (!file_) throw EInOutError("File not open for writing: \"" + path_ + "\"");
  MakeRoom(utf8.size() + 2);
  AppendCp1252(utf8, buffer_);
  buffer_ += "\r\n";
  WriteIfFull();
}

void TextFileWriter::WriteRaw(std::string_view bytes) {
  if (!file_) throw EInOutError("File not open for writing: \"" + path_ + "\"");
  buffer_ += bytes;
  WriteIfFull();
}

void TextFileWriter::WriteIfFull() {
  if (buffer_.size() >= kBufferSize) WriteBuffer();
}

void TextFileWriter::WriteBuffer() {
  errno = 0;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    const int err = errno;
    std::fclose(file_);
    file_ = nullptr;
    GiveBackBuffer();
    throw EInOutError("Cannot write file \"" + path_ + "\": " + Reason(err));
  }
  written_ += buffer_.size();
  buffer_.clear();
}

void TextFileWriter::Close() {
  if (!file_) return;
  WriteBuffer();
  GiveBackBuffer();
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  const int flush_err = errno;
  const bool closed = std::fclose(f) == 0;
  const int close_err = errno;
  if (!flushed || !closed) {
    throw EInOutError("Cannot write file \"" + path_ + "\": " +
                      Reason(!flushed ? flush_err : close_err));
  }
}

TextFileReader::~TextFileReader() { Close(); }

void TextFileReader::Reset(const std::string& path, uint64_t max_bytes, size_t max_line) {
  Close();
  path_ = path;
  left_ = max_bytes;
  max_line_ = max_line;
  line_ = 0;
  InputFile input(path);
  unread_ = input.size();
  max_bytes_ = max_bytes;
  opened_size_ = unread_;
  from_start_ = true;
  file_ = ::fdopen(input.Release(), "rb");
  if (!file_) throw EInOutError("Cannot open file \"" + path + "\": " + Reason(errno));
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the buffer is our own
}

void TextFileReader::Rewind() {
  if (!file_) throw EInOutError("File not open for reading: \"" + path_ + "\"");
  line_ = 0;
  pos_ = 0;
  if (end_ && from_start_) return;  // every byte read is still in the buffer
  if (std::fseek(file_, 0, SEEK_SET) != 0) throw EInOutError("Cannot read file \"" + path_ + "\": " + Reason(errno));
  size_ = 0;
  end_ = false;
  left_ = max_bytes_;
  unread_ = opened_size_;
  from_start_ = true;
}

[[gnu::hot]] bool TextFileReader::Fill() {
  if (end_) return false;
  ++fills_;
  if (pos_ > 0) from_start_ = false;
  // The bytes not yet taken move to the front.
  const size_t kept = size_ - pos_;
  if (kept > 0 && pos_ > 0) std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
  size_ = kept;
  pos_ = 0;
  // Up to a buffer's size with the bytes kept, so the buffer is allocated once for the file (a
  // line longer than the buffer grows it), and no more than the file held when opened and a byte
  // over (which tells that it grew since, and is then read on a buffer at a time): a small file
  // takes no whole buffer.
  const size_t room = kept < kBufferSize ? kBufferSize - kept : kBufferSize;
  const uint64_t expected = unread_ == UINT64_MAX ? unread_ : unread_ + 1;
  const size_t want = static_cast<size_t>(std::min({uint64_t{room}, left_, expected}));
  if (want == 0) {
    end_ = true;
    return false;
  }
  if (kept + want > room_) {
    auto bigger = std::make_unique_for_overwrite<char[]>(kept + want);
    if (kept > 0) std::memcpy(bigger.get(), buffer_.get(), kept);
    buffer_ = std::move(bigger);
    room_ = kept + want;
  }
  const size_t got = std::fread(buffer_.get() + kept, 1, want, file_);
  size_ = kept + got;
  left_ -= got;
  unread_ = got > unread_ ? UINT64_MAX : unread_ - got;
  if (got < want) {
    if (std::ferror(file_)) throw EInOutError("Cannot read file \"" + path_ + "\"");
    end_ = got == 0 || std::feof(file_);
  }
  return got > 0;
}

[[gnu::hot]] bool TextFileReader::ReadBytes(std::string_view& line) {
  if (!file_) throw EInOutError("File not open for reading: \"" + path_ + "\"");
  size_t scanned = 0;  // bytes from pos_ on known to hold no line end
  for (;;) {
    const std::string_view rest = Bytes().substr(pos_);
    const size_t end = FindLineEnd(rest, scanned);
    if ((end == std::string_view::npos ? rest.size() : end) > max_line_)
      throw LineTooLong(line_ + 1, path_, max_line_);
    if (end == std::string_view::npos) {
      scanned = rest.size();
      if (Fill()) continue;
      if (rest.empty()) return false;
      line = Bytes().substr(pos_);  // a last line without an end
      pos_ = size_;
      ++line_;
      return true;
    }
    if (rest[end] == '\r' && end + 1 == rest.size() && !end_) {
      scanned = end;  // a CR at the end of what was read: whether an LF follows is still open
      Fill();
      continue;
    }
    line = rest.substr(0, end);
    size_t next = end + 1;
    if (rest[end] == '\r' && next < rest.size() && rest[next] == '\n') ++next;
    pos_ += next;
    ++line_;
    return true;
  }
}

bool TextFileReader::ReadLn(std::string& line) {
  line.clear();
  std::string_view bytes;
  if (!ReadBytes(bytes)) return false;
  AppendDecodedCp1252(bytes, line);
  return true;
}

bool TextFileReader::Eof() {
  if (!file_) return true;
  return pos_ == size_ && !Fill();
}

void TextFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = 0;
  pos_ = 0;
  end_ = false;
}

std::vector<std::string> ReadAllLines(const std::string& path) {
  TextFileReader reader;
  reader.Reset(path);
  std::vector<std::string> lines;
  std::string_view bytes;
  while (reader.ReadBytes(bytes)) {
    lines.emplace_back();
    AppendDecodedCp1252(bytes, lines.back());
  }
  return lines;
}

namespace {

// The UTF-16 code units of `bytes` (two bytes each, a lone last byte dropped) as UTF-8; an
// unpaired surrogate becomes U+FFFD.
std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return big_endian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  std::string out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      AppendChar(out, c);
  }
  return out;
}

}  // namespace

namespace {

// The bytes of a text file, refused (ELineTooLong) as soon as a line runs past kMaxLineLength
// characters: the line ends are looked for in the file's code units (two bytes in UTF-16), so a
// file without them never fills memory.
std::string ReadTextBytes(const std::string& path) {
  InputFile file(path);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(file.size()));
  size_t unit = 0;           // bytes a code unit: 1, or 2 in UTF-16; 0 while not yet known
  bool big_endian = false;
  size_t at = 0;             // the next byte to look at
  size_t line_start = 0;     // where the current line starts
  uint64_t line = 1;         // its number
  bool after_cr = false;
  char block[kBufferSize];
  for (;;) {
    const size_t got = file.Read(block, sizeof block);
    bytes.append(block, got);
    if (unit == 0 && (bytes.size() >= 3 || got == 0)) {
      const std::string_view head = bytes;
      unit = head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") ? 2 : 1;
      big_endian = head.starts_with("\xFE\xFF");
      at = line_start = head.starts_with("\xEF\xBB\xBF") ? 3 : unit == 2 ? 2 : 0;
    }
    while (unit && at + unit <= bytes.size()) {
      if (unit == 1) {
        // One byte a character: straight to the next line end.
        const size_t end = FindLineEnd(bytes, at);
        if (end == std::string::npos) {
          at = bytes.size();
          if (at - line_start > TextFileReader::kMaxLineLength)
            throw LineTooLong(line, path, TextFileReader::kMaxLineLength);
          break;
        }
        if (end > at) after_cr = false;
        at = end;
      }
      const unsigned b0 = static_cast<unsigned char>(bytes[at]);
      const unsigned b1 = unit == 2 ? static_cast<unsigned char>(bytes[at + 1]) : 0u;
      const unsigned c = unit == 1 ? b0 : big_endian ? (b0 << 8 | b1) : (b1 << 8 | b0);
      if (c == '\r' || c == '\n') {
        if (at - line_start > TextFileReader::kMaxLineLength * unit)
          throw LineTooLong(line, path, TextFileReader::kMaxLineLength);
        if (!(c == '\n' && after_cr)) ++line;
        after_cr = c == '\r';
        line_start = at + unit;
      } else {
        after_cr = false;
        if ((at + unit - line_start) / unit > TextFileReader::kMaxLineLength)
          throw LineTooLong(line, path, TextFileReader::kMaxLineLength);
      }
      at += unit;
    }
    if (got == 0) return bytes;
  }
}

}  // namespace

std::vector<std::string> LoadTextLines(const std::string& path, Unsigned unsigned_as) {
  const std::string bytes = ReadTextBytes(path);
  const std::string_view all = bytes;
  // Bytes that are no UTF-8 are read as Windows-1252, as everywhere in the library.
  auto utf8 = [](std::string_view text) {
    return SplitLines(IsAscii(text) ? std::string(text) : FromU32(ToU32(text)));
  };
  if (all.starts_with("\xEF\xBB\xBF")) return utf8(all.substr(3));
  if (all.starts_with("\xFF\xFE")) return SplitLines(DecodeUtf16(all.substr(2), false));
  if (all.starts_with("\xFE\xFF")) return SplitLines(DecodeUtf16(all.substr(2), true));
  if (unsigned_as == Unsigned::Utf8) return utf8(all);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] != '\r' && all[i] != '\n') continue;
    AppendDecodedCp1252(all.substr(start, i - start), lines.emplace_back());
    if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < all.size()) AppendDecodedCp1252(all.substr(start), lines.emplace_back());
  return lines;
}

TextLineReader::TextLineReader(const std::string& path, Unsigned unsigned_as)
    : path_(path), utf8_(unsigned_as == Unsigned::Utf8) {
  file_.Reset(path);
}

namespace {

// Whether the bytes are UTF-8 throughout, each character in its shortest form and none a
// surrogate: such a text decodes and encodes again to the same bytes.
bool IsStrictUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  auto cont = [&](const unsigned char* q) { return q < end && (*q & 0xC0) == 0x80; };
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      // A run of ASCII passed 32 bytes at a time, then eight (a file's block of lines holds
      // long runs between its accented letters).
      ++p;
      constexpr uint64_t kHigh = 0x8080808080808080ULL;
      uint64_t w[4];
      while (end - p >= 32 &&
             (std::memcpy(w, p, 32), ((w[0] | w[1] | w[2] | w[3]) & kHigh) == 0))
        p += 32;
      while (end - p >= 8 && (std::memcpy(w, p, 8), (w[0] & kHigh) == 0)) p += 8;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (!cont(p + 1)) return false;
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(p + 1) || !cont(p + 2)) return false;
      if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0)) return false;
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(p + 1) || !cont(p + 2) || !cont(p + 3)) return false;
      if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90)) return false;
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

// Whether the bytes are ASCII throughout, and whether one of them is NUL: a short line (a title
// file's) in one pass eight bytes at a time (a word holds a zero byte when
// (w - 0x01..01) & ~w & 0x80..80 is not zero).
struct Bytes {
  bool ascii, nul;
};
Bytes LookAt(std::string_view s) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  uint64_t high = 0, zero = 0;
  auto word = [&](const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    high |= w;
    zero |= (w - kOnes) & ~w;
  };
  const size_t n = s.size();
  if (n >= 64)  // a long line (a bank file's record): the library's searches run wider
    return {IsAscii(s), std::memchr(s.data(), 0, n) != nullptr};
  if (n < 8) {
    for (const char c : s) {
      high |= static_cast<unsigned char>(c);
      zero |= c == 0 ? kHigh : 0;
    }
  } else {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) word(s.data() + i);
    if (i < n) word(s.data() + n - 8);  // the last eight, some looked at again
  }
  // The test is exact: without a zero byte no byte borrows from the next.
  return {(high & kHigh) == 0, (zero & kHigh) != 0};
}

}  // namespace

void TextLineReader::LookAhead(std::string_view line) {
  looked_fill_ = file_.fills();
  clean_end_ = nullptr;
  // Up to the last line end read: the lines after `line` that are whole in the buffer.
  const std::string_view ahead = file_.Unread();
  if (std::less<const char*>()(ahead.data(), line.data() + line.size())) return;
  size_t n = ahead.size();
  while (n > 0 && ahead[n - 1] != '\r' && ahead[n - 1] != '\n') --n;
  const std::string_view block(line.data(), static_cast<size_t>(ahead.data() + n - line.data()));
  // A line end is one byte in Windows-1252 and in UTF-8 and never part of a character: each
  // line of a block that is ASCII (or strict UTF-8) throughout is so too.
  if (std::memchr(block.data(), 0, block.size()) != nullptr) return;
  if (utf8_ ? IsStrictUtf8(block) : IsAscii(block)) clean_end_ = block.data() + block.size();
}

void TextLineReader::Look(std::string_view& line) {
  // The lines of a buffer are looked at at once, when its first line is read.
  if (file_.fills() != looked_fill_) LookAhead(line);
  if (std::less_equal<const char*>()(line.data() + line.size(), clean_end_)) {
    nul_ = false;
    return;
  }
  const Bytes b = LookAt(line);
  nul_ = b.nul;  // a NUL byte stays one in the decoded text
  if (!b.ascii) Decode(line);
}

bool TextLineReader::NextOfAll(std::string_view& line) {
  if (loaded_) {
    if (number_ >= all_.size()) return false;
    line = all_[number_++];
    nul_ = line.find('\0') != std::string_view::npos;
    return true;
  }
  std::string_view bytes;
  if (!file_.ReadBytes(bytes)) return false;
  first_ = false;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    file_.Close();
    all_ = LoadTextLines(path_);
    loaded_ = true;
    return Next(line);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    utf8_ = true;
    bytes.remove_prefix(3);
  }
  ++number_;
  line = bytes;
  Look(line);
  return true;
}

void TextLineReader::Decode(std::string_view& line) {
  if (utf8_ && IsStrictUtf8(line)) return;  // as the file holds it
  const std::string_view bytes = line;  // in the file's buffer, never in line_
  line_.clear();
  if (utf8_)
    line_ = FromU32(ToU32(bytes));  // bytes that are no UTF-8 are read as Windows-1252
  else
    AppendDecodedCp1252(bytes, line_);
  line = line_;
}

const std::string* TextLineReader::Next() {
  std::string_view line;
  if (!Next(line)) return nullptr;
  if (line.data() != line_.data() || line.size() != line_.size()) line_.assign(line);
  return &line_;
}

void WriteLinesReplacing(const std::string& path, const std::vector<std::string>& lines) {
  OutputFile file(path);
  std::string block;
  for (const std::string& line : lines) {
    AppendCp1252(line, block);
    block += "\r\n";
    if (block.size() >= kBufferSize) {
      file.Write(block);
      block.clear();
    }
  }
  file.Write(block);
  file.Commit();
}

bool ReadLineBounded(std::istream& in, std::string& line, const std::string& what,
                     size_t max_line) {
  line.clear();
  std::istream::sentry ok(in, true);
  if (!ok) return false;
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
      if (line.empty()) return false;
      break;
    }
    if (c == '\n') break;
    if (line.size() == max_line)
      throw ELineTooLong("A line of " + what + " is longer than " + std::to_string(max_line) +
                         " characters");
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PathKind KindOfPath(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return PathKind::None;
  if (S_ISREG(st.st_mode)) return PathKind::RegularFile;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return PathKind::RegularFile;
  return PathKind::Other;
}

std::string TemporarySuffix() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

std::string TemporaryPathBeside(const std::string& path, const char* kind) {
  return TemporaryPathBeside(path, kind, TemporarySuffix());
}

std::string TemporaryPathBeside(const std::string& path, const char* kind, const std::string& suffix) {
  const std::string dir = ExtractFileDir(path);
  const std::string name = "." + ExtractFileName(path) + "." + kind + "-" + suffix;
  return path.find('/') == std::string::npos ? name : (dir == "/" ? "/" : dir + "/") + name;
}

void RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without that kind of rename: a new link fails as well when the name is taken.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return;
    }
    err = errno;
  }
  throw EInOutError("Cannot rename file \"" + from + "\" to \"" + to + "\": " + Reason(err));
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileDir(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? path.substr(0, dot) : path) + ext;
}

std::string ExtractFileExt(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

}  // namespace kb
