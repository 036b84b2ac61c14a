// Runs the kemto-bank binary of the build.
#include "support/run_bin.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kbtest {

BinResult RunKemtoBank(const std::string& args, const std::string& env) {
  const char* bin = std::getenv("KB_TEST_BIN");
  if (!bin) return {-1, "KB_TEST_BIN is not set"};
  const std::string command = env + " '" + bin + "' " + args + " 2>&1 </dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {-1, "popen failed"};
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace kbtest
