// Output files written whole under a temporary name and renamed, never through a link; input
// files opened only when plain; the command's inputs, known by device and inode, and the open
// database's files, known by their folder and name.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/textfile.h"

namespace kb {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// The room an output file's buffer starts with: a small file fills no more than it needs (its
// pages are touched as it grows), a large one grows it to kBufferSize in a few doublings and
// keeps it.
constexpr size_t kFirstBufferSize = 4 * 1024;

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void Fail(const std::string& what) { throw EInOutError(what); }

// What a file of this mode is, in the words of a refusal.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// A file of the database the command has open: its path (looked at again at each check, so that
// the number of a file removed meanwhile, which the system may give to a new one, names nothing),
// and its folder and name, under which the engine keeps its journals ("NAME-journal", ...).
struct DatabaseFile {
  std::string path;
  dev_t dir_dev;
  ino_t dir_ino;
  std::string name;
};

// The command's inputs and the open database's files, while a CommandInputs lives.
struct Inputs {
  std::mutex mutex;
  int guards = 0;
  std::vector<std::pair<dev_t, ino_t>> files;
  std::vector<DatabaseFile> database;
};

Inputs& TheInputs() {
  static Inputs inputs;
  return inputs;
}

void Note(const struct stat& st) {
  Inputs& in = TheInputs();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (in.guards == 0) return;
  const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
  if (std::find(in.files.begin(), in.files.end(), id) == in.files.end()) in.files.push_back(id);
}

bool IsInput(const struct stat& st) {
  Inputs& in = TheInputs();
  std::lock_guard<std::mutex> lock(in.mutex);
  return std::find(in.files.begin(), in.files.end(), std::pair{st.st_dev, st.st_ino}) !=
         in.files.end();
}

// Refuses `name` in the folder when it is one of the open database's files (by its folder and
// name, or by device and inode when `st` is what the name holds: another name of the same file)
// or the name of one of its journals, there or not yet.
void CheckNotDatabase(int dir_fd, const std::string& name, const struct stat* st,
                      const std::string& path) {
  Inputs& in = TheInputs();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (in.database.empty()) return;
  struct stat dir{};
  const bool dir_known = ::fstat(dir_fd, &dir) == 0;
  for (const DatabaseFile& f : in.database) {
    const bool same_folder = dir_known && dir.st_dev == f.dir_dev && dir.st_ino == f.dir_ino;
    struct stat now{};
    if ((same_folder && name == f.name) ||
        (st && ::stat(f.path.c_str(), &now) == 0 && now.st_dev == st->st_dev &&
         now.st_ino == st->st_ino))
      Fail("\"" + path + "\" is one of the files of the open database (" + f.path +
           "): refused, nothing written");
    if (same_folder && name.size() > f.name.size() + 1 && name.compare(0, f.name.size(), f.name) == 0 &&
        name[f.name.size()] == '-')
      Fail("\"" + path + "\" is the name of a journal of the open database's file " + f.path +
           ": refused, nothing written");
  }
}

// Refuses a plain file that begins as the engine's database files do: a database that this
// command has not opened (another folder's, a backup, the ERP's while `cobranca` runs) is no
// output of any command, and a CSV or a log over it would end it. A file that cannot be read is
// left to the writer's own checks.
void CheckNotAnyDatabase(int dir_fd, const std::string& name, const struct stat& st,
                         const std::string& path) {
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
  if (st.st_size < static_cast<off_t>(sizeof kHeader)) return;
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  char head[sizeof kHeader] = {};
  ssize_t n;
  do n = ::pread(fd, head, sizeof head, 0);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kHeader, sizeof head) == 0)
    Fail("\"" + path + "\" is a database file: refused, nothing written");
}

// What `name` in the folder is, checked as an output: true when a plain file is there (to be
// replaced), false when nothing is; raises for anything else.
bool CheckName(int dir_fd, const std::string& name, const std::string& path) {
  struct stat st{};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) Fail("Cannot write file \"" + path + "\": " + Reason(errno));
    CheckNotDatabase(dir_fd, name, nullptr, path);
    return false;
  }
  if (!S_ISREG(st.st_mode))
    Fail("\"" + path + "\" is " + KindOf(st.st_mode) + ", not a plain file: refused, nothing written");
  if (IsInput(st))
    Fail("\"" + path + "\" is one of the files this command reads: refused, nothing written");
  CheckNotDatabase(dir_fd, name, &st, path);
  CheckNotAnyDatabase(dir_fd, name, st, path);
  return true;
}

void CheckFileName(const std::string& name, const std::string& path) {
  if (name.empty() || name == "." || name == "..")
    Fail("\"" + path + "\" names no file: refused, nothing written");
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Cannot write file \"" + path + "\": " + Reason(n < 0 ? errno : EIO));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void CheckOutputPath(const std::string& path) {
  const std::string dir = ExtractFileDir(path);
  const std::string name = ExtractFileName(path);
  CheckFileName(name, path);
  const int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    if (errno == ENOENT) return;  // the folder is made by the writer, or its absence said then
    Fail("Cannot write file \"" + path + "\": " + Reason(errno));
  }
  try {
    CheckName(dir_fd, name, path);
  } catch (...) {
    ::close(dir_fd);
    throw;
  }
  ::close(dir_fd);
}

OutputFile::OutputFile(const std::string& path, FileAccess access) : path_(path) {
  dir_ = ExtractFileDir(path);
  name_ = ExtractFileName(path);
  CheckFileName(name_, path);
  dir_fd_ = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) Fail("Cannot create file \"" + path + "\": " + Reason(errno));
  own_dir_ = true;
  try {
    Create(access);
  } catch (...) {
    ::close(dir_fd_);
    throw;
  }
}

OutputFile::OutputFile(int dir_fd, const std::string& dir, const std::string& name,
                       FileAccess access)
    : dir_fd_(dir_fd), path_(dir.empty() ? name : dir + (dir.back() == '/' ? "" : "/") + name),
      dir_(dir), name_(name) {
  if (name.find('/') != std::string::npos) Fail("\"" + name + "\" is no plain file name");
  CheckFileName(name_, path_);
  Create(access);
}

void OutputFile::Create(FileAccess access) {
  CheckName(dir_fd_, name_, path_);
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryPathBeside(name_);
    fd_ = ::openat(dir_fd_, temporary.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0) {
      if (errno != EEXIST) Fail("Cannot create file \"" + path_ + "\": " + Reason(errno));
      continue;
    }
    // Locked at once, through a descriptor of its own that lasts until the file has its name.
    // A clearing of stopped writes that took the new file in between removes it: another name
    // is taken. A file system without locks writes all the same (nothing there removes it).
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd_);
      fd_ = -1;
      continue;
    }
    struct stat held{}, named{};
    if (::fstat(fd_, &held) != 0 ||
        ::fstatat(dir_fd_, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
      ::close(fd_);
      fd_ = -1;
      continue;
    }
    lock_fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    temporary_ = temporary;
    buffer_.reserve(kFirstBufferSize);
    return;
  }
  Fail("Cannot create file \"" + path_ + "\": " + Reason(EEXIST));
}

void RemoveStoppedPartials(const std::string& path) {
  const std::string dir = ExtractFileDir(path);
  const std::string prefix = "." + ExtractFileName(path) + ".parcial-";
  const int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  const int list_fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  DIR* d = list_fd < 0 ? nullptr : ::fdopendir(list_fd);
  if (!d) {
    if (list_fd >= 0) ::close(list_fd);
    ::close(dir_fd);
    return;
  }
  std::vector<std::string> partials;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
      partials.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : partials) {
    const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held{}, named{};
    // Only an unlocked plain file of this user that still has that name: its writer is gone. In
    // a folder others share, another user's stopped write is theirs (root removes none of it).
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      ::unlinkat(dir_fd, name.c_str(), 0);
    ::close(fd);
  }
  ::close(dir_fd);
}

OutputFile::~OutputFile() {
  Discard();
  if (own_dir_ && dir_fd_ >= 0) ::close(dir_fd_);
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlinkat(dir_fd_, temporary_.c_str(), 0);
  temporary_.clear();
  ReleaseLock();
}

void OutputFile::ReleaseLock() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

void OutputFile::WriteOut(std::string_view bytes) {
  try {
    WriteAll(fd_, bytes, path_);
  } catch (...) {
    Discard();
    throw;
  }
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) Fail("File not open for writing: \"" + path_ + "\"");
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
    return;
  }
  WriteOut(buffer_);
  buffer_.clear();
  if (bytes.size() >= kBufferSize)
    WriteOut(bytes);
  else
    buffer_.append(bytes);
}

void OutputFile::Flush() {
  if (fd_ < 0) Fail("File not open for writing: \"" + path_ + "\"");
  WriteOut(buffer_);
  buffer_.clear();
}

std::string OutputFile::temporary_path() const {
  return dir_.empty() ? temporary_ : dir_ + (dir_.back() == '/' ? "" : "/") + temporary_;
}

void OutputFile::Commit() {
  if (fd_ < 0) Fail("File not open for writing: \"" + path_ + "\"");
  WriteOut(buffer_);
  buffer_.clear();
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    const int err = errno;
    Discard();
    Fail("Cannot write file \"" + path_ + "\": " + Reason(err));
  }
  try {
    // Checked again: what took the name while the file was written is refused all the same.
    const bool replaces = CheckName(dir_fd_, name_, path_);
    int done = replaces ? ::renameat(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str())
                        : ::renameat2(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str(),
                                      RENAME_NOREPLACE);
    if (done != 0 && !replaces && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that kind of rename: a new link fails as well when the name is
      // taken.
      done = ::linkat(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str(), 0);
      if (done == 0) ::unlinkat(dir_fd_, temporary_.c_str(), 0);
    }
    if (done != 0) Fail("Cannot create file \"" + path_ + "\": " + Reason(errno));
  } catch (...) {
    Discard();
    throw;
  }
  temporary_.clear();
  ReleaseLock();
}

void WriteWholeFile(const std::string& path, std::string_view bytes, FileAccess access) {
  OutputFile file(path, access);
  file.Write(bytes);
  file.Commit();
}

HeldOutput::HeldOutput() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  where_ = "a temporary file in " + dir;
  // Unnamed from the start where the file system can; else named for an instant and unlinked.
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  std::string name = dir + "/.kemto-bank.retido-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("Cannot create a temporary file in \"" + dir + "\": " + Reason(errno));
  ::unlink(name.c_str());
}

HeldOutput::~HeldOutput() {
  if (fd_ >= 0) ::close(fd_);
}

void HeldOutput::Write(std::string_view bytes) { WriteAll(fd_, bytes, where_); }

void HeldOutput::CopyTo(const std::function<void(std::string_view)>& to) {
  char block[kBufferSize];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd_, block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("Cannot read " + where_ + ": " + Reason(errno));
    if (got == 0) return;
    to(std::string_view(block, static_cast<size_t>(got)));
    at += got;
  }
}

void AppendToFile(const std::string& path, std::string_view bytes) {
  // Refused as every output is (a database's file or journal among them) before it is opened.
  CheckOutputPath(path);
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                            O_CLOEXEC,
                        0600);
  if (fd < 0) {
    const int err = errno;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      Fail("\"" + path + "\" is " + KindOf(st.st_mode) + ", not a plain file: refused, nothing written");
    Fail("Cannot write file \"" + path + "\": " + Reason(err));
  }
  try {
    struct stat st{};
    if (::fstat(fd, &st) != 0) Fail("Cannot write file \"" + path + "\": " + Reason(errno));
    if (!S_ISREG(st.st_mode))
      Fail("\"" + path + "\" is " + KindOf(st.st_mode) + ", not a plain file: refused, nothing written");
    if (IsInput(st))
      Fail("\"" + path + "\" is one of the files this command reads: refused, nothing written");
    // A log kept from before may have been readable by others: from now on it holds what
    // only its owner may read.
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
      Fail("Cannot make \"" + path + "\" owner-only: " + Reason(errno));
    WriteAll(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) Fail("Cannot write file \"" + path + "\": " + Reason(errno));
}

CommandInputs::CommandInputs() {
  Inputs& in = TheInputs();
  std::lock_guard<std::mutex> lock(in.mutex);
  ++in.guards;
}

CommandInputs::~CommandInputs() {
  Inputs& in = TheInputs();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (--in.guards == 0) {
    in.files.clear();
    in.database.clear();
  }
}

void NoteDatabaseFile(const std::string& path) {
  const std::string dir = ExtractFileDir(path);
  struct stat st{};
  if (path.empty() || ::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return;
  Inputs& in = TheInputs();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (in.guards == 0) return;
  DatabaseFile f{path, st.st_dev, st.st_ino, ExtractFileName(path)};
  for (const DatabaseFile& noted : in.database)
    if (noted.dir_dev == f.dir_dev && noted.dir_ino == f.dir_ino && noted.name == f.name) return;
  in.database.push_back(std::move(f));
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void NoteInput(const std::string& path) {
  struct stat st{};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) Note(st);
}

InputFile::InputFile(const std::string& path, Use use) : path_(path) {
  // Non-blocking, so that a FIFO without a writer is seen for what it is instead of waited on.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) Fail("Cannot open file \"" + path + "\": " + Reason(errno));
  struct stat st{};
  if (::fstat(fd_, &st) != 0) {
    const int err = errno;
    ::close(fd_);
    Fail("Cannot open file \"" + path + "\": " + Reason(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    Fail("\"" + path + "\" is " + KindOf(st.st_mode) + ", not a plain file: refused");
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  size_ = static_cast<uint64_t>(st.st_size);
  if (use == Input) Note(st);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

size_t InputFile::Read(char* into, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) Fail("Cannot read file \"" + path_ + "\": " + Reason(errno));
  }
}

int InputFile::Release() { return std::exchange(fd_, -1); }

std::string ReadInputFile(const std::string& path, uint64_t max_bytes) {
  InputFile file(path);
  auto too_large = [&] {
    return EInOutError("\"" + path + "\" is larger than " + std::to_string(max_bytes) +
                       " bytes: refused");
  };
  if (file.size() > max_bytes) throw too_large();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(file.size()));
  char block[kBufferSize];
  while (const size_t got = file.Read(block, sizeof block)) {
    if (bytes.size() + got > max_bytes) throw too_large();
    bytes.append(block, got);
  }
  return bytes;
}

void CheckTerminalInput() {
  struct stat st{};
  if (::fstat(STDIN_FILENO, &st) != 0) return;  // closed: reads end at once
  if (::isatty(STDIN_FILENO) || S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) return;
  Fail(std::string("The standard input is ") + KindOf(st.st_mode) +
       ", neither a terminal, a plain file nor a pipe: refused");
}

}  // namespace kb
