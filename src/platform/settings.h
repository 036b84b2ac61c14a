// The library's settings: one INI file named by KEMTO_BANK_CONFIG, else "kemto-bank.ini" beside
// the executable. Secret settings (passwords) are never printed or logged: Describe() masks them.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace kb {

class Settings {
 public:
  // The process-wide settings, loaded on first use from ConfigPath(). A file named by
  // KEMTO_BANK_CONFIG must be there and be an INI file; the one beside the executable may be
  // missing (every setting then takes its default) but, when there, must be one too. Raises
  // EInOutError naming the file (and again on every later call, until it is mended).
  static Settings& Instance();
  // The file named by KEMTO_BANK_CONFIG, else "kemto-bank.ini" beside the executable.
  static std::string ConfigPath();

  // Reads an INI file ("[section]" and "key=value" lines, ";" or "#" comments). Raises
  // EInOutError, naming the file (and what named it, when given) and the line, when it cannot be
  // read or a line is none of those; nothing of such a file is kept. Refused the same way, before
  // it is read: a file owned by neither the user nor root, or that its group or others may
  // write, or in a folder (on the path as given or through any link) that is so (but a sticky
  // one, as /tmp), or named through a link owned by neither; and, once read, a file holding a
  // credential (HoldsCredential) that its group or others may read.
  void LoadFile(const std::string& path, const std::string& named_by = "");
  void Clear();

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string Get(const std::string& section, const std::string& key,
                  const std::string& fallback) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);

  // A key counts as secret when it holds a credential or its name holds "key".
  static bool IsSecret(const std::string& key);
  // A key whose value is a credential: its name holds "password", "senha" or "secret", or ends
  // in "token" (not "key": the PIX key and the key file's name are no secrets; nor a host).
  static bool HoldsCredential(const std::string& key);
  // "section.key=value" lines with secrets shown as "****".
  std::string Describe() const;

 private:
  std::map<std::string, std::map<std::string, std::string>> values_;
};

// A setting's text as a number of seconds: digits with one decimal point or comma, no sign, no
// blanks; nullopt for anything else.
std::optional<double> ParseSeconds(const std::string& text);

// The folder of the running executable, with a trailing "/".
std::string ExecutableDir();
// The folder of the file that holds the library's code, with a trailing "/": the shared
// library's when a host loaded it, else the executable's it is linked into. Found at the first
// call (the shared library makes it when it is loaded).
const std::string& LibraryDir();
// Joins a directory and a name with one "/" between them.
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace kb
