// The INI settings of the library, and the path helpers it needs to find its file.
#include "platform/settings.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/kept_objects.h"
#include "platform/secret.h"
#include "platform/text.h"

namespace kb {

namespace {

std::string TrimBlanks(const std::string& text) {
  const size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

// Sections and keys match without regard to case, as INI files on the ERP's platform.
std::string Fold(const std::string& name) { return AnsiLowerCase(TrimBlanks(name)); }

// Who may change a file or a folder of the settings' path: only its user or root may own it,
// and nobody else may write it (a folder open to all writers but sticky, as /tmp, lets nobody
// rename or remove another's file in it). Raises EInOutError beginning with `which`.
void CheckWriters(const struct stat& st, const std::string& which, const std::string& name) {
  if (st.st_uid != ::geteuid() && st.st_uid != 0)
    throw EInOutError(which + " cannot be used: " + name + " belongs to another user (uid " +
                      std::to_string(st.st_uid) + "): refused");
  const bool sticky_folder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky_folder)
    throw EInOutError(which + " cannot be used: " + name + " may be written by other users (mode " +
                      ModeText(st.st_mode) + "): refused");
}

// Every name the settings file's path passes through, from the root (a relative path from the
// working folder), each link followed as the system follows it: every folder reached is checked
// as the file is (CheckWriters), and every link must be of the user or root, since whoever may
// replace a link (its owner, in a folder open to all but sticky) chooses the file it names. The
// file itself, the last name, is the caller's; a name that is not there is left to the opening.
void CheckFolders(const std::string& path, const std::string& which) {
  std::vector<std::string> left;  // the names still to walk, the next one last
  const auto walk = [&left](const std::string& p) {
    std::vector<std::string> names;
    for (size_t i = 0; i <= p.size();) {
      const size_t end = std::min(p.find('/', i), p.size());
      if (end > i) names.push_back(p.substr(i, end - i));
      i = end + 1;
    }
    left.insert(left.end(), names.rbegin(), names.rend());
  };
  const auto folder = [&which](const std::string& name) {
    struct stat st{};
    if (::stat(name.c_str(), &st) == 0) CheckWriters(st, which, "its folder " + name);
  };
  walk(path);
  if (path.empty() || path[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) walk(cwd);
    std::free(cwd);
  }
  std::string at = "/";  // the folder reached, its path free of links
  folder(at);
  int links = 0;
  while (!left.empty()) {
    const std::string name = left.back();
    left.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      const size_t slash = at.find_last_of('/');
      at = slash == 0 || slash == std::string::npos ? "/" : at.substr(0, slash);
      continue;
    }
    const std::string next = at == "/" ? "/" + name : at + "/" + name;
    struct stat st{};
    if (::lstat(next.c_str(), &st) != 0) return;
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid != ::geteuid() && st.st_uid != 0)
        throw EInOutError(which + " cannot be used: its link " + next +
                          " belongs to another user (uid " + std::to_string(st.st_uid) +
                          "): refused");
      char target[4096];
      const ssize_t n = ::readlink(next.c_str(), target, sizeof target);
      if (n <= 0 || static_cast<size_t>(n) >= sizeof target || ++links > 40) return;
      const std::string to(target, static_cast<size_t>(n));
      if (to[0] == '/') {
        at = "/";
        folder(at);
      }
      walk(to);
      continue;
    }
    if (left.empty() || !S_ISDIR(st.st_mode)) return;
    CheckWriters(st, which, "its folder " + next);
    at = next;
  }
}

}  // namespace

Settings& Settings::Instance() {
  static Settings* instance = [] {
    auto s = std::make_unique<Settings>();
    const char* env = std::getenv("KEMTO_BANK_CONFIG");
    if (env && *env) {
      // Named on purpose: it must be there and be read whole.
      s->LoadFile(env, "KEMTO_BANK_CONFIG");
    } else {
      const std::string path = JoinPath(ExecutableDir(), "kemto-bank.ini");
      struct stat st{};
      if (::stat(path.c_str(), &st) == 0) s->LoadFile(path);
    }
    return KeptUntilUnload(s.release());
  }();
  return *instance;
}

std::string Settings::ConfigPath() {
  const char* env = std::getenv("KEMTO_BANK_CONFIG");
  return env && *env ? std::string(env) : JoinPath(ExecutableDir(), "kemto-bank.ini");
}

void Settings::LoadFile(const std::string& path, const std::string& named_by) {
  const std::string which =
      "Settings file \"" + path + "\"" + (named_by.empty() ? "" : " (named by " + named_by + ")");
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0)
    throw EInOutError(which + " cannot be opened: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw EInOutError(which + " is not a file");
  // Settings name the programs the system starts and the hosts it sends credentials to: a file
  // another user may change is not taken, and neither is one in a folder they may change.
  CheckWriters(st, which, "it");
  CheckFolders(path, which);
  std::string text;
  try {
    text = ReadInputFile(path, kMaxSmallInput);
  } catch (const EInOutError& e) {
    throw EInOutError(which + " cannot be read: " + e.what());
  }
  if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
  // Read whole before anything is kept: a file that is not an INI file changes no setting.
  std::vector<std::array<std::string, 3>> entries;  // section, key, value
  std::string section;
  int number = 0;
  for (const std::string& raw : SplitLines(text)) {
    ++number;
    const std::string line = TrimBlanks(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    auto bad = [&] {
      return EInOutError(which + " is not an INI file: line " + std::to_string(number) +
                         " is neither a [section], a key = value line nor a comment");
    };
    if (line.find('\0') != std::string::npos) throw bad();
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string::npos || close == 1) throw bad();
      const std::string after = TrimBlanks(line.substr(close + 1));
      if (!after.empty() && after[0] != ';' && after[0] != '#') throw bad();
      section = line.substr(1, close - 1);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || TrimBlanks(line.substr(0, eq)).empty()) throw bad();
    std::string value = TrimBlanks(line.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    entries.push_back({section, line.substr(0, eq), value});
  }
  // The file is checked once, named by the first credential it holds.
  for (const auto& [sec, key, value] : entries) {
    if (value.empty() || !HoldsCredential(key)) continue;
    CheckPrivateFile(path, which + " holds a credential ([" + TrimBlanks(sec) + "] " +
                               TrimBlanks(key) + ") and");
    break;
  }
  for (const auto& [sec, key, value] : entries) Set(sec, key, value);
}

void Settings::Clear() { values_.clear(); }

std::optional<std::string> Settings::Get(const std::string& section, const std::string& key) const {
  const auto s = values_.find(Fold(section));
  if (s == values_.end()) return std::nullopt;
  const auto k = s->second.find(Fold(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::string Settings::Get(const std::string& section, const std::string& key,
                          const std::string& fallback) const {
  return Get(section, key).value_or(fallback);
}

void Settings::Set(const std::string& section, const std::string& key, const std::string& value) {
  values_[Fold(section)][Fold(key)] = value;
}

bool Settings::IsSecret(const std::string& key) {
  return HoldsCredential(key) || Contains(AnsiLowerCase(key), "key");
}

bool Settings::HoldsCredential(const std::string& key) {
  const std::string k = AnsiLowerCase(TrimBlanks(key));
  for (const char* word : {"password", "senha", "secret"}) {
    if (Contains(k, word)) return true;
  }
  return k.size() >= 5 && k.compare(k.size() - 5, 5, "token") == 0;
}

std::string Settings::Describe() const {
  std::string out;
  for (const auto& [section, keys] : values_) {
    for (const auto& [key, value] : keys) {
      out += section + "." + key + "=" + (IsSecret(key) ? "****" : value) + "\n";
    }
  }
  return out;
}

std::optional<double> ParseSeconds(const std::string& text) {
  const std::string digits = ReplaceAll(text, ",", ".");
  if (digits.empty() || std::isdigit(static_cast<unsigned char>(digits[0])) == 0) return std::nullopt;
  size_t used = 0;
  double seconds = 0;
  try {
    seconds = std::stod(digits, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != digits.size()) return std::nullopt;
  return seconds;
}

std::string ExecutableDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  const std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

const std::string& LibraryDir() {
  // Found once: the loader may know the shared library by a path relative to the folder the
  // host was in when it loaded it.
  static const std::string dir = [] {
    Dl_info info{};
    struct link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(&LibraryDir), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
        !map || !map->l_name || !*map->l_name)
      return ExecutableDir();  // linked into the program itself
    char* real = ::realpath(map->l_name, nullptr);
    if (!real) return ExecutableDir();
    const std::string path(real);
    std::free(real);
    return path.substr(0, path.rfind('/') + 1);
  }();
  return dir;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string tail = name;
  while (!tail.empty() && tail[0] == '/') tail.erase(0, 1);
  return dir.back() == '/' ? dir + tail : dir + "/" + tail;
}

}  // namespace kb
