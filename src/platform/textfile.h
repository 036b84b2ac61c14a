// Text files as bank files and raw printer text need them: written in Windows-1252 with CR LF
// through a buffer; read back decoded from Windows-1252, accepting CR LF, LF or CR line ends
// and a last line without an end.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

// Text is encoded straight into the writer's own buffer, which goes to the file whenever it
// fills and at Close; a write error is raised by the write that fills the buffer or by Close.
class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();  // writes what is buffered and closes, without raising
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates (or truncates) the file. Raises EInOutError with the path and the system's reason.
  void Rewrite(const std::string& path);
  void Write(std::string_view utf8);    // encoded to Windows-1252
  void WriteLn(std::string_view utf8);  // then CR LF
  // Writes what is buffered and closes; raises EInOutError when the data could not be written.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  void WriteIfFull();
  // Writes the buffer to the file; on failure closes it and raises EInOutError.
  void WriteBuffer();
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string buffer_;  // encoded bytes not yet in the file
};

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Raises EInOutError when the file cannot be opened.
  void Reset(const std::string& path);
  // Next line without its end, decoded to UTF-8; false at the end of the file.
  bool ReadLn(std::string& line);
  // Next line without its end as the file holds it (Windows-1252, one byte a character), valid
  // until the next read or Eof; false at the end of the file.
  bool ReadBytes(std::string_view& line);
  bool Eof();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  // Reads more of the file after the bytes not yet read; false at the end of the file.
  bool Fill();
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string buffer_;  // bytes read from the file; those from pos_ on are not yet taken
  size_t pos_ = 0;
  bool end_ = false;    // the file has no more bytes
};

// All lines of a file (decoded), as above. Raises EInOutError.
std::vector<std::string> ReadAllLines(const std::string& path);
// All lines of a text file as the ERP platform's text loading reads them: a leading UTF-8 or
// UTF-16 (little- or big-endian) signature selects that encoding and is dropped, any other file
// is Windows-1252; CR LF, LF or CR end a line, and a final line end adds no empty line. Raises
// EInOutError.
std::vector<std::string> LoadTextLines(const std::string& path);
// Writes the lines, each encoded to Windows-1252 and ended with CR LF, to a new file in the
// folder of `path` and renames it to `path` once every byte is written and closed: a failure
// never leaves a partial file under `path` (nor the temporary file). Raises EInOutError.
void WriteLinesReplacing(const std::string& path, const std::vector<std::string>& lines);
bool FileExists(const std::string& path);
std::string ExtractFileName(const std::string& path);      // after the last "/"
std::string ExtractFileDir(const std::string& path);       // before the last "/", no "/" at end
std::string ChangeFileExt(const std::string& path, const std::string& ext);  // ext with "."
std::string ExtractFileExt(const std::string& path);       // with ".", or ""

}  // namespace kb
