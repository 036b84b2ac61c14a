// Text files as bank files and raw printer text need them: written in Windows-1252 with CR LF
// through a buffer; read back decoded from Windows-1252, accepting CR LF, LF or CR line ends
// and a last line without an end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace kb {

// Text is encoded straight into the writer's own buffer, which goes to the file whenever it
// fills and at Close; a write error is raised by the write that fills the buffer or by Close.
// The buffer grows with the file up to 65 kB and is kept for the thread's next writer.
class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();  // writes what is buffered and closes, without raising
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates (or truncates) the file. Raises EInOutError with the path and the system's reason.
  void Rewrite(const std::string& path);
  // Creates a new file; false (nothing opened) when something of that name exists already.
  // Raises EInOutError for any other failure.
  bool CreateNew(const std::string& path);
  void Write(std::string_view utf8);    // encoded to Windows-1252
  void WriteLn(std::string_view utf8);  // then CR LF
  void WriteRaw(std::string_view bytes);  // as they stand (a UTF-8 text file)
  // Writes what is buffered and closes; raises EInOutError when the data could not be written.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Bytes put into the file since it was opened (what is still buffered not counted).
  uint64_t BytesWritten() const { return written_; }
  // The open file's descriptor (-1 when closed), for a lock or a sync the caller holds.
  int Descriptor() const { return file_ ? fileno(file_) : -1; }

 private:
  // Opens the file; the system's error number when it cannot (0 when it could).
  int Open(const std::string& path, int flags);
  void WriteIfFull();
  // Room in the buffer for `bytes` more (the thread's spare buffer when it has it).
  void MakeRoom(size_t bytes);
  // The buffer, emptied, becomes the thread's spare when it is larger than the spare.
  void GiveBackBuffer();
  // Writes the buffer to the file; on failure closes it and raises EInOutError.
  void WriteBuffer();
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string buffer_;  // encoded bytes not yet in the file
  uint64_t written_ = 0;
};

// A line longer than a reader takes: the file is not a text file of the system's kinds.
class ELineTooLong : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// Lines are read with a length limit far above any layout (the longest record is 600
// characters), so that a file without line ends (a device, a damaged file) never fills memory.
class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  static constexpr size_t kMaxLineLength = 64 * 1024;

  // Raises EInOutError when the file cannot be opened or is no plain file (InputFile). No more
  // than max_bytes of it are read: the rest counts as not there. Lines may have up to max_line
  // bytes.
  void Reset(const std::string& path, uint64_t max_bytes = UINT64_MAX,
             size_t max_line = kMaxLineLength);
  // Next line without its end, decoded to UTF-8; false at the end of the file. Raises
  // ELineTooLong, naming the line, for a line longer than the limit.
  bool ReadLn(std::string& line);
  // Next line without its end as the file holds it (Windows-1252, one byte a character), valid
  // until the next read or Eof; false at the end of the file. ELineTooLong as ReadLn.
  bool ReadBytes(std::string_view& line);
  bool Eof();
  // Back to the start of the same open file (not of whatever the path names now), with the
  // limits Reset gave: a file read to its end in one buffer is read again from that buffer.
  void Rewind();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // The bytes read ahead of the line ReadBytes gave last, in the same buffer right after it and
  // valid as that line is; and how often the buffer was filled (each fill moves its bytes).
  std::string_view Unread() const { return Bytes().substr(pos_); }
  uint64_t fills() const { return fills_; }

 private:
  // Reads more of the file after the bytes not yet read; false at the end of the file.
  bool Fill();
  std::string_view Bytes() const { return {buffer_.get(), size_}; }
  std::FILE* file_ = nullptr;
  std::string path_;
  // The bytes read from the file, size_ of them in room_ kept from fill to fill (a read writes
  // over it: it is never cleared first); those from pos_ on are not yet taken.
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0, room_ = 0;
  size_t pos_ = 0;
  bool end_ = false;    // the file has no more bytes
  uint64_t left_ = 0;   // bytes that may still be read
  uint64_t unread_ = 0;  // bytes of the file's size when opened not yet read (max: unknown)
  uint64_t max_bytes_ = 0, opened_size_ = 0;  // as Reset found them
  bool from_start_ = true;  // the buffer starts at the file's first byte
  uint64_t line_ = 0;   // lines read so far
  size_t max_line_ = kMaxLineLength;
  uint64_t fills_ = 0;
};

// All lines of a file (decoded), as above. Raises EInOutError.
std::vector<std::string> ReadAllLines(const std::string& path);
// How a text file without a signature is read: as Windows-1252, or as UTF-8 (its bytes that
// are no UTF-8 as Windows-1252).
enum class Unsigned { Windows1252, Utf8 };
// All lines of a text file as the ERP platform's text loading reads them: a leading UTF-8 or
// UTF-16 (little- or big-endian) signature selects that encoding and is dropped, any other file
// is read as `unsigned_as` says; CR LF, LF or CR end a line, and a final line end adds no empty
// line. The file is an input (InputFile) whose lines may have up to kMaxLineLength characters
// (ELineTooLong past them, naming the line). Raises EInOutError.
std::vector<std::string> LoadTextLines(const std::string& path,
                                       Unsigned unsigned_as = Unsigned::Windows1252);
// The lines of a text file as LoadTextLines reads them, one at a time: a file with a UTF-16
// signature is loaded whole (LoadTextLines), any other is read a line at a time, so the memory
// a file takes is that of its longest line. Raises EInOutError as LoadTextLines.
class TextLineReader {
 public:
  explicit TextLineReader(const std::string& path, Unsigned unsigned_as = Unsigned::Windows1252);
  // The next line, decoded to UTF-8 and valid until the next call; false after the last.
  bool Next(std::string_view& line);
  // The same as a string; nullptr after the last.
  const std::string* Next();
  uint64_t number() const { return number_; }  // of the line Next gave last
  // Whether the line Next gave last holds a NUL byte (looked at as the line is read).
  bool nul() const { return nul_; }

 private:
  // Next for the first line and for a file loaded whole.
  bool NextOfAll(std::string_view& line);
  // Whether the line's bytes hold a NUL, and the line as UTF-8.
  void Look(std::string_view& line);
  // Whether the whole lines read ahead in the buffer, from `line` on, need nothing of Look: no
  // NUL, and text as it stands; clean_end_ is where they end (nullptr when they do not).
  void LookAhead(std::string_view line);
  // The line's bytes, no ASCII, as UTF-8: as they stand, or decoded into line_.
  void Decode(std::string_view& line);
  std::string path_;
  TextFileReader file_;
  bool first_ = true, utf8_ = false, loaded_ = false, nul_ = false;
  std::vector<std::string> all_;  // the lines of a UTF-16 file
  uint64_t number_ = 0;
  std::string line_;
  uint64_t looked_fill_ = UINT64_MAX;  // the fill of the buffer LookAhead looked at
  const char* clean_end_ = nullptr;
};

inline bool TextLineReader::Next(std::string_view& line) {
  // The usual line (after the first, of a file read line by line) on the short way.
  if (loaded_ || first_) return NextOfAll(line);
  if (!file_.ReadBytes(line)) return false;
  ++number_;
  Look(line);
  return true;
}

// Writes the lines, each encoded to Windows-1252 and ended with CR LF, as an output file
// (OutputFile): a failure never leaves a partial file under `path` (nor the temporary file).
// Raises EInOutError.
void WriteLinesReplacing(const std::string& path, const std::vector<std::string>& lines);
// One line of a stream (the terminal, a script) without its line end (LF, or CR LF); false at
// its end. Raises ELineTooLong, naming `what`, for a line of more than max_line bytes, having
// read no further into the stream than that.
bool ReadLineBounded(std::istream& in, std::string& line, const std::string& what,
                     size_t max_line = TextFileReader::kMaxLineLength);
// Whether a regular file (or a link to one) has that path.
bool FileExists(const std::string& path);
// Whether the path names a folder (or a link to one); "" is the current folder.
bool DirectoryExists(const std::string& path);
// What a path names: nothing, a regular file (or a link to one), or anything else (a folder, a
// device, a pipe, a link to one of those or to nothing).
enum class PathKind { None, RegularFile, Other };
PathKind KindOfPath(const std::string& path);
// A name for a file being written in the folder of `path`: hidden, never the name of a bank's
// file, unique to the call ("DIR/.NAME.KIND-XXXXXX"; the kind "parcial" unless named).
std::string TemporaryPathBeside(const std::string& path, const char* kind = "parcial");
// The same name with the given last six characters ("DIR/.NAME.KIND-SUFFIX").
std::string TemporaryPathBeside(const std::string& path, const char* kind, const std::string& suffix);
// Six fresh characters (a to z, 0 to 9) such as end a temporary name.
std::string TemporarySuffix();
// Gives a complete file its name; never replaces what already has that name. Raises EInOutError.
void RenameNoReplace(const std::string& from, const std::string& to);
// Removes a file; false when it could not be removed (or was not there).
bool RemoveFile(const std::string& path);
std::string ExtractFileName(const std::string& path);      // after the last "/"
std::string ExtractFileDir(const std::string& path);       // before the last "/", no "/" at end
std::string ChangeFileExt(const std::string& path, const std::string& ext);  // ext with "."
std::string ExtractFileExt(const std::string& path);       // with ".", or ""

}  // namespace kb
