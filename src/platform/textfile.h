// Text files as bank files and raw printer text need them: written in Windows-1252 with CR LF
// through a buffer; read back decoded from Windows-1252, accepting CR LF, LF or CR line ends
// and a last line without an end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kb {

class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();  // closes without raising
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates (or truncates) the file. Raises EInOutError with the path and the system's reason.
  void Rewrite(const std::string& path);
  void Write(const std::string& utf8);    // encoded to Windows-1252
  void WriteLn(const std::string& utf8);  // then CR LF
  // Flushes and closes; raises EInOutError when the data could not be written.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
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
  bool Eof();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

// All lines of a file (decoded), as above. Raises EInOutError.
std::vector<std::string> ReadAllLines(const std::string& path);
bool FileExists(const std::string& path);
std::string ExtractFileName(const std::string& path);      // after the last "/"
std::string ExtractFileDir(const std::string& path);       // before the last "/", no "/" at end
std::string ChangeFileExt(const std::string& path, const std::string& ext);  // ext with "."
std::string ExtractFileExt(const std::string& path);       // with ".", or ""

}  // namespace kb
