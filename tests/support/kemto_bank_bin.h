// Runs the kemto-bank program built beside the tests (KB_TEST_BIN, which ctest sets).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kb::testing {

struct ProgramOutcome {
  int status;       // the exit code, -1 when the program did not run or end normally
  std::string out;  // stdout and stderr together
  int signal = 0;   // the signal that ended it, if one did
};

// Whether KB_TEST_BIN names the program (tests skip without it).
bool HaveKemtoBankBin();
// Runs kemto-bank with the arguments as separate words; stdin is empty.
ProgramOutcome RunKemtoBank(const std::vector<std::string>& args);

// kemto-bank started in a folder with more environment ("NAME=value") and its standard input
// read from `stdin_path`, running beside the test until Wait. A program still running after the
// time limit is killed (its outcome says so), so that a program that never ends fails the test
// instead of hanging it.
class KemtoBankProcess {
 public:
  KemtoBankProcess(const std::vector<std::string>& args, const std::string& cwd,
                   const std::vector<std::string>& env = {},
                   const std::string& stdin_path = "/dev/null");
  ~KemtoBankProcess();
  KemtoBankProcess(const KemtoBankProcess&) = delete;
  KemtoBankProcess& operator=(const KemtoBankProcess&) = delete;
  ProgramOutcome Wait(int seconds = 120);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// The same, run to its end.
ProgramOutcome RunKemtoBankIn(const std::vector<std::string>& args, const std::string& cwd,
                              const std::vector<std::string>& env = {});

// What a run said on each stream, apart.
struct StreamsOutcome {
  int status = -1;  // the exit code, -1 when the program did not run or end normally
  std::string out;  // standard output
  std::string err;  // standard error
};
// kemto-bank run to its end in a folder, with more environment ("NAME=value") and an empty
// standard input, its standard output and standard error kept apart; killed after `seconds`.
StreamsOutcome RunKemtoBankApart(const std::vector<std::string>& args, const std::string& cwd,
                                 const std::vector<std::string>& env = {}, int seconds = 120);

}  // namespace kb::testing
