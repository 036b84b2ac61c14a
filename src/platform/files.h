// The one way the system writes an output file and reads an input file.
//
// An output is written under a fresh temporary name created exclusively in its own folder and
// takes its name only when it is whole; a name that is no plain file (a link of any kind, a
// folder, a device, a FIFO) is refused before anything is written, and so is a file the command
// reads as one of its inputs and a file (or journal) of the database it has open. An input is opened only when it is a plain file (a link to one is
// followed), without ever waiting on a FIFO, and read with a bound. Errors are EInOutError
// naming the path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace kb {

// Who may read a file written. What the system writes names payers or suppliers (bank files,
// their reports, printer text, result rows, PDFs) or holds keys, certificates and logs, so a file
// is created for its owner only (mode 0600) unless its writer knows it holds nobody's data
// (Shared: as the user's umask says, such as a certificate authority's public certificate).
enum class FileAccess { OwnerOnly, Shared };

// Raises EInOutError when `path` may not be written as an output: it names something that is
// no plain file (a link, even to a plain file, a folder, a device, a FIFO, a socket), a file
// that is one of the command's inputs, or one of the open database's files or the name of one
// of its journals (see CommandInputs). Nothing at the path is fine otherwise.
void CheckOutputPath(const std::string& path);

// An output file being written. The constructor checks the path (CheckOutputPath) and creates
// a new file of a temporary name beside it, never through a link, locked while it is written;
// Commit gives it its name, replacing a plain file of that name. Destroyed without Commit (an
// error, an exception), the temporary file is removed and whatever had the name keeps it; a
// process killed meanwhile leaves it unlocked (see RemoveStoppedPartials).
class OutputFile {
 public:
  explicit OutputFile(const std::string& path, FileAccess access = FileAccess::OwnerOnly);
  // In a folder opened by the caller (kept open until Commit or destruction): `name` is a plain
  // file name, `dir` the folder's path for messages.
  OutputFile(int dir_fd, const std::string& dir, const std::string& name,
             FileAccess access = FileAccess::OwnerOnly);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // Writes out what is buffered, closes, checks the name again and renames the file onto it.
  // Raises EInOutError (the temporary file removed, the name untouched).
  void Commit();
  const std::string& path() const { return path_; }
  // Writes out what is buffered, so that the file written so far can be read back, by the path
  // of its temporary name, before Commit. Raises EInOutError.
  void Flush();
  std::string temporary_path() const;

 private:
  void Create(FileAccess access);
  // Writes the bytes to the temporary file; on failure discards it and raises.
  void WriteOut(std::string_view bytes);
  void Discard();
  void ReleaseLock();
  int dir_fd_ = -1;
  bool own_dir_ = false;
  int fd_ = -1;
  int lock_fd_ = -1;  // holds the temporary file's lock until it has its name or is removed
  std::string path_;  // as given, for messages and the caller
  std::string dir_;
  std::string name_;
  std::string temporary_;  // the temporary file's name in the folder
  std::string buffer_;
};

// Removes from the folder of `path` the temporary files that writes of that same file, stopped
// midway (a killed process), left there: plain files ".NAME.parcial-XXXXXX" of this user that no
// writer holds locked. A file being written now, of another name, or of another user, stays.
// Never raises.
void RemoveStoppedPartials(const std::string& path);

// What a command holds back until it knows it whole, then copies where it goes (the terminal):
// a file without a name, made owner-only in the temporary folder ($TMPDIR, else /tmp), gone with
// the object or the process. Raises EInOutError.
class HeldOutput {
 public:
  HeldOutput();
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  void Write(std::string_view bytes);
  // Everything written, in order, handed to `to` a block at a time.
  void CopyTo(const std::function<void(std::string_view)>& to);

 private:
  int fd_ = -1;
  std::string where_;  // for messages
};

// The bytes as the file `path`, through an OutputFile.
void WriteWholeFile(const std::string& path, std::string_view bytes,
                    FileAccess access = FileAccess::OwnerOnly);

// Appends the bytes to a log file: created owner-only when missing, an existing one made
// owner-only; refused as CheckOutputPath refuses (the link is never followed, a FIFO never
// waited on). Raises EInOutError.
void AppendToFile(const std::string& path, std::string_view bytes);

// While an object of this class lives (the command line keeps one for the whole command), every
// file opened by InputFile, and every path given to NoteInput, is one of the command's inputs,
// known by its device and inode, and no output may replace it; nor may an output take the name
// of a file NoteDatabaseFile was given or of one of its journals.
class CommandInputs {
 public:
  CommandInputs();
  ~CommandInputs();
  CommandInputs(const CommandInputs&) = delete;
  CommandInputs& operator=(const CommandInputs&) = delete;
};

// Whether two paths reach one file or folder: the same device and inode, so a link, "..", a
// second mount or a hard link to it is the same; false when either cannot be reached.
bool SameFile(const std::string& a, const std::string& b);

// Notes a file the command is going to read (nothing when it is not there yet): its outputs
// are then refused onto it before the reading starts.
void NoteInput(const std::string& path);

// Notes a file of the database the command has open (nothing outside a command): no output may
// take its name, known by its folder's device and inode (so another path to the folder, through
// a link, ".." or a second mount, is the same), nor be another name of the same file, nor take a
// name the engine gives its journals beside it ("NAME-journal", "NAME-wal", every "NAME-...",
// there or not yet).
void NoteDatabaseFile(const std::string& path);

// An input file, open for reading. Raises EInOutError when it cannot be opened or is no plain
// file (a folder, a device, a FIFO, a socket, a link to one of those). A file opened Checked (to
// tell whether it is whole) is not noted as one of the command's inputs.
class InputFile {
 public:
  enum Use { Input, Checked };
  explicit InputFile(const std::string& path, Use use = Input);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to `n` bytes into `into`; 0 at the end of the file. Raises EInOutError.
  size_t Read(char* into, size_t n);
  uint64_t size() const { return size_; }  // when it was opened
  // Hands the descriptor over to the caller, who closes it.
  int Release();

 private:
  int fd_ = -1;
  std::string path_;
  uint64_t size_ = 0;
};

// A whole input file's bytes; a file of more than max_bytes is refused (EInOutError).
std::string ReadInputFile(const std::string& path, uint64_t max_bytes);
// The bound of the small inputs read whole: keys, certificates, CA bundles, logos, scripts.
constexpr uint64_t kMaxSmallInput = 16 * 1024 * 1024;

// Whether standard input may be read as the terminal: a terminal, a plain file or a pipe. A
// device (/dev/zero, /dev/null), a folder or a socket is refused with EInOutError.
void CheckTerminalInput();

}  // namespace kb
