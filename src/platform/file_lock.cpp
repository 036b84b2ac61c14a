// FileLock over flock(2), which the system releases when the last descriptor of the lock goes
// (also when the process is killed); durability through fsync(2).
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/errors.h"

namespace kb {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw EInOutError("Cannot " + what + " \"" + path + "\": " + std::strerror(err));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileLock FileLock::Take(int fd, const std::string& path) {
  FileLock lock;
  lock.fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock.fd_ < 0) Fail("lock file", path, errno);
  lock.path_ = path;
  while (::flock(lock.fd_, LOCK_EX) != 0) {
    if (errno != EINTR) Fail("lock file", path, errno);
  }
  return lock;
}

FileLock::Attempt FileLock::TryTake(const std::string& path, FileLock& lock, std::string* reason) {
  lock.Release();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT) {
      // Missing from a folder that is there, or missing because the folder is not.
      const size_t slash = path.rfind('/');
      const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
      const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd >= 0) {
        ::close(dir_fd);
        return Attempt::NotThere;
      }
      err = errno;
    }
    if (reason) *reason = std::strerror(err);
    return Attempt::Unreachable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Attempt::HeldElsewhere;
  }
  lock.fd_ = fd;
  lock.path_ = path;
  // Removed (and perhaps made again) between the opening and the lock: not the file asked for.
  if (!lock.Names(path)) {
    lock.Release();
    return Attempt::NotThere;
  }
  return Attempt::Locked;
}

bool FileLock::Names(const std::string& path) const {
  struct stat held{}, named{};
  return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named);
}

void FileLock::Sync() const {
  if (fd_ >= 0 && ::fsync(fd_) != 0) Fail("write file", path_, errno);
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SyncFolder(const std::string& dir) {
  const std::string path = dir.empty() ? "." : dir;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("open folder", path, errno);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL) Fail("write folder", path, err);
}

std::string FileIdentity(const std::string& path) {
  struct statx st{};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &st) != 0) return {};
  const std::string inode = std::to_string(st.stx_ino);
  if (st.stx_mask & STATX_BTIME)
    return inode + "@" + std::to_string(st.stx_btime.tv_sec) + "." + std::to_string(st.stx_btime.tv_nsec);
  return inode + "#" + std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor);
}

}  // namespace kb
