// The private folder and the exclusive writes, on the POSIX calls that take a folder's
// descriptor (openat, renameat), so the checked folder is the one written into.
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/errors.h"
#include "platform/files.h"

namespace kb {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

[[noreturn]] void Fail(const std::string& what) { throw EInOutError(what); }

std::string Reason() { return std::strerror(errno); }

// The folder opened without following a link, after the checks; `strict`: no permission at
// all for group and others, else no write permission for them.
Fd OpenChecked(const std::string& dir, bool strict) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) Fail("The folder " + dir + " cannot be used: " + Reason());
  if (S_ISLNK(st.st_mode)) Fail("The folder " + dir + " is a link: refused");
  if (!S_ISDIR(st.st_mode)) Fail(dir + " is no folder: refused");
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) Fail("The folder " + dir + " cannot be opened: " + Reason());
  if (::fstat(fd.get(), &st) != 0) Fail("The folder " + dir + " cannot be used: " + Reason());
  if (st.st_uid != ::geteuid()) Fail("The folder " + dir + " belongs to another user: refused");
  const mode_t others = strict ? (S_IRWXG | S_IRWXO) : (S_IWGRP | S_IWOTH);
  if (st.st_mode & others) Fail("The folder " + dir + " is open to other users: refused");
  return Fd(fd.release());
}

std::string UniqueName(const std::string& prefix, const std::string& suffix) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = prefix;
  uint64_t r = random() ^ (static_cast<uint64_t>(::getpid()) << 32) ^ counter++;
  for (int i = 0; i < 12; ++i) {
    name += digits[r % 36];
    r /= 36;
  }
  return name + suffix;
}

// Creates a new file of mode 0600 in the folder under a fresh name and writes the bytes;
// returns the name.
std::string WriteExclusive(int dir_fd, const std::string& dir, const std::string& prefix,
                           const std::string& suffix, const std::string& bytes) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = UniqueName(prefix, suffix);
    Fd fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      Fail("Cannot create a file in " + dir + ": " + Reason());
    }
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const std::string why = Reason();
        ::unlinkat(dir_fd, name.c_str(), 0);
        Fail("Cannot write a file in " + dir + ": " + why);
      }
      done += static_cast<size_t>(n);
    }
    if (::close(fd.release()) != 0) {
      const std::string why = Reason();
      ::unlinkat(dir_fd, name.c_str(), 0);
      Fail("Cannot write a file in " + dir + ": " + why);
    }
    return name;
  }
  Fail("Cannot create a file in " + dir + ": no free name");
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

CheckedFolder CheckedFolder::PrivateTemp() {
  const char* env = std::getenv("TMPDIR");
  std::string base = env && *env ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string dir = Join(base, "kemto-bank-" + std::to_string(::geteuid()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    Fail("The folder " + dir + " cannot be created: " + Reason());
  Fd fd = OpenChecked(dir, true);
  return CheckedFolder(std::move(dir), fd.release());
}

CheckedFolder CheckedFolder::Own(const std::string& dir) {
  Fd fd = OpenChecked(dir, false);
  return CheckedFolder(dir, fd.release());
}

CheckedFolder::~CheckedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

CheckedFolder::CheckedFolder(CheckedFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_) {
  other.fd_ = -1;
}

std::string CheckedFolder::ReplaceFile(const std::string& name, const std::string& bytes) const {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    Fail("\"" + name + "\" is no plain file name");
  OutputFile file(fd_, path_, name, FileAccess::OwnerOnly);
  file.Write(bytes);
  file.Commit();
  return file.path();
}

std::string PrivateTempFolder() { return CheckedFolder::PrivateTemp().path(); }

void CheckOwnFolder(const std::string& dir) { CheckedFolder::Own(dir); }

std::string ReplaceFile(const std::string& dir, const std::string& name,
                        const std::string& bytes) {
  return CheckedFolder::Own(dir).ReplaceFile(name, bytes);
}

std::string WriteNewFile(const std::string& dir, const std::string& prefix,
                         const std::string& suffix, const std::string& bytes) {
  Fd dir_fd = OpenChecked(dir, false);
  return Join(dir, WriteExclusive(dir_fd.get(), dir, prefix, suffix, bytes));
}

}  // namespace kb
