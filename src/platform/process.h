// Programs the library starts (a print spooler, the printer list): an argument vector, never a
// shell; standard input from /dev/null; standard output and error read through one pipe; a
// process group of its own; waited for up to a time-out. A program still running at the time-out
// is ended with its whole group (SIGTERM, then SIGKILL for what is left a second later); a
// program that ends is taken at its end, whatever it started that still holds its output (left
// to run). Nothing waits without a bound on a program that hangs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kb {

// How long a program the library starts may take when the settings say nothing ([printer]
// spooler_timeout): the spooler of raw printer text, the PDF spooler, the printer list.
constexpr double kDefaultProgramTimeout = 300;

struct ProgramEnd {
  bool started = false;
  int start_error = 0;  // the system's error when it could not be started
  pid_t pid = 0;
  bool late = false;    // still running at the time-out, and ended
  bool exited = false;  // ended by itself, with `status`
  int status = -1;
  int signal = 0;       // the signal that stopped it, when it did not exit
  double timeout_seconds = 0;
  std::string output;   // what it said, up to the size asked for

  // Started, ended in time by itself, status 0.
  bool Succeeded() const { return started && !late && exited && status == 0; }
  // How it ended: "ended", "failed with status 3", "was stopped by signal 9", "did not end
  // within 300 seconds and was stopped", "ended; its status is unknown"; then ": " and what it
  // said, on one line, when it said anything.
  std::string How() const;
};

// Runs the program `args[0]` (found on PATH when it has no "/") with `args`, keeping at most
// `max_output` bytes of what it says; `on_start` is told its process id once it runs. A program
// that cannot be started gives started false and its reason in start_error.
ProgramEnd RunProgram(const std::vector<std::string>& args, double timeout_seconds,
                      size_t max_output, const std::function<void(pid_t)>& on_start = {});

// A time-out of the settings, key `key` of section `section`: seconds, a fraction allowed (with a
// point), above 0 and at most a day; `fallback` when the key is missing or blank. Raises
// kb::Exception naming "section.key" and the value for any other text.
double TimeoutSetting(const char* section, const char* key, double fallback);

}  // namespace kb
