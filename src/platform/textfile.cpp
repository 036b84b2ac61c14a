// Buffered Windows-1252 text files with CR LF ends, their reader, and file-name helpers.
#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/errors.h"
#include "platform/text.h"

namespace kb {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

std::string Reason(int err) { return std::strerror(err); }

// Index of the first CR or LF from `from` on, or npos. The text is taken in blocks: a block
// without any byte at or below CR (as are most) is passed at once, its test having no branch
// for the compiler to run many bytes at a time; the others are looked at byte by byte.
size_t FindLineEnd(std::string_view text, size_t from) {
  constexpr size_t kBlock = 32;
  size_t i = from;
  for (; i + kBlock <= text.size(); i += kBlock) {
    unsigned char low = 0;
    for (size_t k = 0; k < kBlock; ++k) low |= static_cast<unsigned char>(text[i + k]) <= '\r';
    if (!low) continue;
    for (size_t k = i; k < i + kBlock; ++k)
      if (text[k] == '\r' || text[k] == '\n') return k;
  }
  for (; i < text.size(); ++i)
    if (text[i] == '\r' || text[i] == '\n') return i;
  return std::string_view::npos;
}

}  // namespace

TextFileWriter::~TextFileWriter() {
  if (!file_) return;
  std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  std::fclose(file_);
}

int TextFileWriter::Open(const std::string& path, const char* mode) {
  if (file_) Close();
  path_ = path;
  buffer_.clear();
  written_ = 0;
  file_ = std::fopen(path.c_str(), mode);
  if (!file_) return errno;
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the buffer is our own
  buffer_.reserve(kBufferSize + 1024);
  return 0;
}

void TextFileWriter::Rewrite(const std::string& path) {
  if (const int err = Open(path, "wb"))
    throw EInOutError("Cannot create file \"" + path + "\": " + Reason(err));
}

bool TextFileWriter::CreateNew(const std::string& path) {
  const int err = Open(path, "wbx");  // O_EXCL: never an existing file, nor through a link
  if (err == EEXIST) return false;
  if (err) throw EInOutError("Cannot create file \"" + path + "\": " + Reason(err));
  return true;
}

void TextFileWriter::Write(std::string_view utf8) {
  if (!file_) throw EInOutError("File not open for writing: \"" + path_ + "\"");
  AppendCp1252(utf8, buffer_);
  WriteIfFull();
}

void TextFileWriter::WriteLn(std::string_view utf8) {
  if (!file_) throw EInOutError("File not open for writing: \"" + path_ + "\"");
  AppendCp1252(utf8, buffer_);
  buffer_ += "\r\n";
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
    buffer_.clear();
    throw EInOutError("Cannot write file \"" + path_ + "\": " + Reason(err));
  }
  written_ += buffer_.size();
  buffer_.clear();
}

void TextFileWriter::Close() {
  if (!file_) return;
  WriteBuffer();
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
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw EInOutError("Cannot open file \"" + path + "\": " + Reason(errno));
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the buffer is our own
}

bool TextFileReader::Fill() {
  if (end_) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  // Up to a buffer's size with the bytes kept, so the buffer is allocated once for the file
  // (a line longer than the buffer grows it).
  const size_t kept = buffer_.size();
  const size_t room = kept < kBufferSize ? kBufferSize - kept : kBufferSize;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(room, left_));
  if (want == 0) {
    end_ = true;
    return false;
  }
  buffer_.resize(kept + want);
  const size_t got = std::fread(buffer_.data() + kept, 1, want, file_);
  buffer_.resize(kept + got);
  left_ -= got;
  if (got < want) {
    if (std::ferror(file_)) throw EInOutError("Cannot read file \"" + path_ + "\"");
    end_ = got == 0 || std::feof(file_);
  }
  return got > 0;
}

bool TextFileReader::ReadBytes(std::string_view& line) {
  if (!file_) throw EInOutError("File not open for reading: \"" + path_ + "\"");
  size_t scanned = 0;  // bytes from pos_ on known to hold no line end
  for (;;) {
    const std::string_view rest = std::string_view(buffer_).substr(pos_);
    const size_t end = FindLineEnd(rest, scanned);
    if ((end == std::string_view::npos ? rest.size() : end) > max_line_)
      throw ELineTooLong("Line " + std::to_string(line_ + 1) + " of file \"" + path_ +
                         "\" is longer than " + std::to_string(max_line_) + " characters");
    if (end == std::string_view::npos) {
      scanned = rest.size();
      if (Fill()) continue;
      if (rest.empty()) return false;
      line = std::string_view(buffer_).substr(pos_);  // a last line without an end
      pos_ = buffer_.size();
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
  return pos_ == buffer_.size() && !Fill();
}

void TextFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  buffer_.clear();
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

std::vector<std::string> LoadTextLines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw EInOutError("Cannot open file \"" + path + "\": " + Reason(errno));
  // The whole file in one allocation, its size known beforehand.
  std::string bytes;
  struct stat st{};
  if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0)
    bytes.reserve(static_cast<size_t>(st.st_size));
  char block[kBufferSize];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw EInOutError("Cannot read file \"" + path + "\"");

  const std::string_view all = bytes;
  if (all.starts_with("\xEF\xBB\xBF")) {
    const std::string_view text = all.substr(3);
    // Bytes that are no UTF-8 are read as Windows-1252, as everywhere in the library.
    return SplitLines(IsAscii(text) ? std::string(text) : FromU32(ToU32(text)));
  }
  if (all.starts_with("\xFF\xFE")) return SplitLines(DecodeUtf16(all.substr(2), false));
  if (all.starts_with("\xFE\xFF")) return SplitLines(DecodeUtf16(all.substr(2), true));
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

void WriteLinesReplacing(const std::string& path, const std::vector<std::string>& lines) {
  // A name of our own beside the file, created here so no other file is ever overwritten.
  TextFileWriter file;
  std::string tmp = TemporaryPathBeside(path);
  for (int attempt = 0; !file.CreateNew(tmp); ++attempt) {
    if (attempt > 100) throw EInOutError("Cannot create file \"" + path + "\": " + Reason(EEXIST));
    tmp = TemporaryPathBeside(path);
  }
  try {
    for (const std::string& line : lines) file.WriteLn(line);
    file.Close();
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
      throw EInOutError("Cannot create file \"" + path + "\": " + Reason(errno));
  } catch (...) {
    std::remove(tmp.c_str());
    throw;
  }
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

PathKind KindOfPath(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return PathKind::None;
  if (S_ISREG(st.st_mode)) return PathKind::RegularFile;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return PathKind::RegularFile;
  return PathKind::Other;
}

std::string TemporaryPathBeside(const std::string& path, const char* kind) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kChars[random() % (sizeof kChars - 1)];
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
