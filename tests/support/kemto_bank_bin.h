// Runs the kemto-bank program built beside the tests (KB_TEST_BIN, which ctest sets).
#pragma once

#include <string>
#include <vector>

namespace kb::testing {

struct ProgramOutcome {
  int status;       // the exit code, -1 when the program did not run or end normally
  std::string out;  // stdout and stderr together
};

// Whether KB_TEST_BIN names the program (tests skip without it).
bool HaveKemtoBankBin();
// Runs kemto-bank with the arguments as separate words; stdin is empty.
ProgramOutcome RunKemtoBank(const std::vector<std::string>& args);

}  // namespace kb::testing
