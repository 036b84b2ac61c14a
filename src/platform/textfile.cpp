// Buffered Windows-1252 text files with CR LF ends, their reader, and file-name helpers.
#include "platform/textfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/text.h"

namespace kb {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

std::string Reason(int err) { return std::strerror(err); }

}  // namespace

TextFileWriter::~TextFileWriter() {
  if (file_) std::fclose(file_);
}

void TextFileWriter::Rewrite(const std::string& path) {
  if (file_) Close();
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw EInOutError("Cannot create file \"" + path + "\": " + Reason(errno));
  std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
}

void TextFileWriter::Write(const std::string& utf8) {
  if (!file_) throw EInOutError("File not open for writing: \"" + path_ + "\"");
  const std::string bytes = EncodeCp1252(utf8);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    const int err = errno;
    std::fclose(file_);
    file_ = nullptr;
    throw EInOutError("Cannot write file \"" + path_ + "\": " + Reason(err));
  }
}

void TextFileWriter::WriteLn(const std::string& utf8) {
  Write(utf8);
  Write("\r\n");
}

void TextFileWriter::Close() {
  if (!file_) return;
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

void TextFileReader::Reset(const std::string& path) {
  Close();
  path_ = path;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw EInOutError("Cannot open file \"" + path + "\": " + Reason(errno));
  std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
}

bool TextFileReader::ReadLn(std::string& line) {
  line.clear();
  if (!file_) throw EInOutError("File not open for reading: \"" + path_ + "\"");
  thread_local std::string bytes;  // the line as read, kept between lines
  bytes.clear();
  int c = getc_unlocked(file_);  // a reader is used by one thread
  if (c == EOF) {
    if (std::ferror(file_)) throw EInOutError("Cannot read file \"" + path_ + "\"");
    return false;
  }
  while (c != EOF && c != '\r' && c != '\n') {
    bytes += static_cast<char>(c);
    c = getc_unlocked(file_);
  }
  if (c == '\r') {
    const int next = getc_unlocked(file_);
    if (next != '\n' && next != EOF) std::ungetc(next, file_);
  }
  if (std::ferror(file_)) throw EInOutError("Cannot read file \"" + path_ + "\"");
  line = DecodeCp1252(bytes);
  return true;
}

bool TextFileReader::Eof() {
  if (!file_) return true;
  const int c = std::getc(file_);
  if (c == EOF) return true;
  std::ungetc(c, file_);
  return false;
}

void TextFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::vector<std::string> ReadAllLines(const std::string& path) {
  TextFileReader reader;
  reader.Reset(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLn(line)) lines.push_back(std::move(line));
  return lines;
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
