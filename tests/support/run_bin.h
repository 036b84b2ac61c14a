// Runs the kemto-bank binary of the build (KB_TEST_BIN) through the shell, as a user would.
#pragma once

#include <string>

namespace kbtest {

struct BinResult {
  int rc;
  std::string text;  // stdout and stderr together
};

// `env` goes before the command ("NAME='value'"), `args` after it, both as shell words; the
// program reads no standard input.
BinResult RunKemtoBank(const std::string& args, const std::string& env = "");

}  // namespace kbtest
