// Secrets in memory (client secrets, tokens, key passwords, private keys): held in a buffer that
// is wiped when the value changes and when it goes. A secret has no text form of its own to
// print; Reveal() hands it to the code that must send it.
#pragma once

#include <string>
#include <string_view>

namespace kb {

// Overwrites the bytes of `s` before emptying it (the compiler may not drop the writes).
void WipeString(std::string& s);

// A file's permission bits as chmod takes them: "0644".
std::string ModeText(unsigned mode);

// Raises EInOutError when a file that holds a secret (a private key, a PFX, a settings file
// with a password) may be read by other users than its owner: its mode gives read permission to
// its group or to others. `what` names the file for the message ("The private key file
// \"PATH\""). A file that is not there is left to its reader.
void CheckPrivateFile(const std::string& path, const std::string& what);

class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string_view value) { Assign(value); }
  SecretString(const SecretString& other) { Assign(other.value_); }
  SecretString(SecretString&& other) noexcept : value_(std::move(other.value_)) { other.Wipe(); }
  SecretString& operator=(const SecretString& other) {
    if (this != &other) Assign(other.value_);
    return *this;
  }
  SecretString& operator=(SecretString&& other) noexcept {
    if (this != &other) {
      Wipe();
      value_ = std::move(other.value_);
      other.Wipe();
    }
    return *this;
  }
  ~SecretString() { Wipe(); }

  void Assign(std::string_view value);
  void Wipe() { WipeString(value_); }
  const std::string& Reveal() const { return value_; }
  bool Empty() const { return value_.empty(); }
  bool Equals(std::string_view value) const { return value_ == value; }

 private:
  std::string value_;
};

}  // namespace kb
