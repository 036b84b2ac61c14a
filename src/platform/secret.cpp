// The check of the files that hold secrets.
#include "platform/secret.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/errors.h"

namespace kb {

std::string ModeText(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

void CheckPrivateFile(const std::string& path, const std::string& what) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  if ((st.st_mode & (S_IRGRP | S_IROTH)) == 0) return;
  throw EInOutError(what + " may be read by other users (mode " + ModeText(st.st_mode) +
                    "): refused; make it its owner's only (chmod 600)");
}

}  // namespace kb
