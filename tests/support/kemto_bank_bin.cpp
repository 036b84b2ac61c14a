#include "support/kemto_bank_bin.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kb::testing {

bool HaveKemtoBankBin() { return std::getenv("KB_TEST_BIN") != nullptr; }

ProgramOutcome RunKemtoBank(const std::vector<std::string>& args) {
  const char* bin = std::getenv("KB_TEST_BIN");
  if (!bin) return {-1, "KB_TEST_BIN is not set"};
  // Each word single-quoted for the shell that popen starts.
  auto quoted = [](const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = quoted(bin);
  for (const auto& a : args) command += " " + quoted(a);
  command += " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  ProgramOutcome r{-1, {}};
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace kb::testing
