// A remittance run in a child process of the test (fork), on a connection of its own to a
// database folder, its dialogs answered yes on a console whose output it hands back. At a step
// of its file the child is killed (SIGKILL, as a power cut or `kill -9` would stop it) or held
// until the test lets it go on, so that what another process sees at that moment can be tested.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "frame/remessa_pendente.h"

namespace kbtest {

// Writes `path` through an OutputFile in a child process killed midway (SIGKILL), as a command
// killed while it writes leaves it: its partial file under the temporary name. True when the
// child was killed so.
bool WriteKilledMidway(const std::string& path);

// Runs `what` in a child process (fork) as a user who may enter only what every user may: a test
// that runs as root (as CI runs) has the child drop to uid and gid 65534 first, with no
// supplementary groups. Gives what `what` returned; nothing when the child could not drop or
// did not end normally.
std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& what);

class ChildRun {
 public:
  enum class AtStep { Kill, Hold };
  // Starts `run` in the child (the test's database folder `folder`, opened anew there); the
  // test process must hold no transaction open. A child held at `step` may be killed at a later
  // step once let go (`then_killed_at`).
  ChildRun(const std::string& folder, kb::frame::RunStep step, AtStep what,
           const std::function<void()>& run, std::optional<kb::frame::RunStep> then_killed_at = {});
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  // Waits until a held child stands at its step; false when it ended before reaching it.
  bool WaitHeld();
  // Lets a held child go on.
  void Release();

  struct End {
    bool killed = false;  // by SIGKILL
    int status = -1;      // the exit code: 0 the run ended, 1 EAbort, 2 another exception
    std::string out;      // what its console showed (not for a killed child)
  };
  End Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;      // the child's console
  int held_ = -1;     // a byte when the child stands at its step
  int release_ = -1;  // a byte lets it go on
};

}  // namespace kbtest
