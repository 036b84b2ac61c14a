// Files for the user's eyes only: the private temporary folder ("kemto-bank-<uid>" under
// $TMPDIR, else /tmp; mode 0700) and files written into a folder without following a link
// planted there. Raise kb::EInOutError with the reason.
#pragma once

#include <string>
#include <utility>

namespace kb {

// A folder checked and kept open: the files written through it go into the folder that was
// checked, by its descriptor, whatever takes its name afterwards; a batch that writes many files
// opens and checks its folder once.
class CheckedFolder {
 public:
  // The private temporary folder, created when missing (as PrivateTempFolder checks it).
  static CheckedFolder PrivateTemp();
  // A folder a setting names (as CheckOwnFolder checks it).
  static CheckedFolder Own(const std::string& dir);
  ~CheckedFolder();
  CheckedFolder(CheckedFolder&& other) noexcept;
  CheckedFolder& operator=(CheckedFolder&&) = delete;
  CheckedFolder(const CheckedFolder&) = delete;
  CheckedFolder& operator=(const CheckedFolder&) = delete;

  const std::string& path() const { return path_; }
  // As ReplaceFile, into this folder.
  std::string ReplaceFile(const std::string& name, const std::string& bytes) const;

 private:
  CheckedFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

// The private temporary folder, created when missing. Refused when the name is a link or no
// folder, belongs to another user, or is open to other users (any permission for group or
// others).
std::string PrivateTempFolder();

// A folder a setting names for the user's files: refused when it is missing, a link or no
// folder, belongs to another user, or other users may write into it.
void CheckOwnFolder(const std::string& dir);

// Writes `bytes` as dir/name, an output file of mode 0600 (OutputFile) in the checked folder:
// a plain file of that name is replaced whole; a link or anything else that is no plain file
// there is refused. `name` must be a plain file name (no "/"). Returns the full path.
std::string ReplaceFile(const std::string& dir, const std::string& name, const std::string& bytes);

// Writes `bytes` into a new file of mode 0600 with a unique name (prefix + random + suffix) in
// the folder and returns its full path.
std::string WriteNewFile(const std::string& dir, const std::string& prefix,
                         const std::string& suffix, const std::string& bytes);

}  // namespace kb
