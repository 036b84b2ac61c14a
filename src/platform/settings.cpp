// The INI settings of the library, and the path helpers it needs to find its file.
#include "platform/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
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

}  // namespace

Settings& Settings::Instance() {
  static Settings* instance = [] {
    auto* s = new Settings();
    const std::string path = ConfigPath();
    if (std::ifstream(path).good()) s->LoadFile(path);
    return s;
  }();
  return *instance;
}

std::string Settings::ConfigPath() {
  const char* env = std::getenv("KEMTO_BANK_CONFIG");
  return env && *env ? std::string(env) : JoinPath(ExecutableDir(), "kemto-bank.ini");
}

void Settings::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInOutError("Cannot open settings file \"" + path + "\"");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
  std::string section;
  for (const std::string& raw : SplitLines(text)) {
    const std::string line = TrimBlanks(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = TrimBlanks(line.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    Set(section, line.substr(0, eq), value);
  }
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
  const std::string k = AnsiLowerCase(key);
  for (const char* word : {"password", "senha", "secret", "key"}) {
    if (Contains(k, word)) return true;
  }
  return false;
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

std::string ExecutableDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  const std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string tail = name;
  while (!tail.empty() && tail[0] == '/') tail.erase(0, 1);
  return dir.back() == '/' ? dir + tail : dir + "/" + tail;
}

}  // namespace kb
