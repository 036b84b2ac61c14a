// Files a run hands on after it has written them: an exclusive lock that lives as long as the
// process that holds it (the system drops it when the process ends, however it ends), so that
// another process tells a file still being worked on from one a stopped run left behind; and
// making a file's data and a folder's names durable.
#pragma once

#include <string>

namespace kb {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Locks the file open as `fd`, waiting while another process holds it. The lock is held
  // through a descriptor of its own, so it lasts as long as this object, whatever becomes of
  // `fd`. Raises EInOutError naming `path`.
  static FileLock Take(int fd, const std::string& path);
  // Locks the file at `path` without waiting. NotThere: its folder is there and the file is not;
  // Unreachable: the file or its folder cannot be opened now (a folder renamed away, a share
  // not mounted, no permission), with the system's reason in `reason` when given.
  enum class Attempt { Locked, HeldElsewhere, NotThere, Unreachable };
  static Attempt TryTake(const std::string& path, FileLock& lock, std::string* reason = nullptr);

  bool Held() const { return fd_ >= 0; }
  // Whether `path` names the locked file (and not another one made under that name since).
  bool Names(const std::string& path) const;
  // Writes the file's data to the disk. Raises EInOutError.
  void Sync() const;
  void Release();

 private:
  int fd_ = -1;
  std::string path_;
};

// Writes the names made, renamed or removed in a folder to the disk. Raises EInOutError.
void SyncFolder(const std::string& dir);

// What tells the file at `path` from any copy of it, however made (cp -a, a backup, a copy to
// another machine): its inode with its birth time. It stays the same while the file is written,
// renamed or moved within its file system, and when the machine starts again. Where the file
// system keeps no birth time, the inode with the device (which a mount made anew may change).
// "" when the file cannot be reached.
std::string FileIdentity(const std::string& path);

}  // namespace kb
