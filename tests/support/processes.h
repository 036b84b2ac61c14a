// Programs a test starts that hang, and whether what they started has ended.
#pragma once

#include <string>

namespace kbtest {

// Shell script lines (without the "#!/bin/sh" line) of a program that never ends by itself: it
// starts `sleep 3600` in the background, writes that child's process id to `pid_file` and
// waits for it. HangsOnAChild says "spooling" first and keeps its output open;
// HangsWithItsOutputClosed closes its output and error first.
std::string HangsOnAChild(const std::string& pid_file);
std::string HangsWithItsOutputClosed(const std::string& pid_file);

// Ended: no such process, or one that only waits to be reaped (its parent is gone, and the
// system's reaper may take its time). Looks for up to two seconds.
bool ProcessGone(const std::string& pid);

}  // namespace kbtest
