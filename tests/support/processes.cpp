#include "support/processes.h"

#include <unistd.h>

#include <fstream>

namespace kbtest {

std::string HangsOnAChild(const std::string& pid_file) {
  return "sleep 3600 &\necho $! > '" + pid_file + "'\necho spooling\nwait\n";
}

std::string HangsWithItsOutputClosed(const std::string& pid_file) {
  return "exec >/dev/null 2>&1\nsleep 3600 &\necho $! > '" + pid_file + "'\nwait\n";
}

bool ProcessGone(const std::string& pid) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.find(") Z ") != std::string::npos) return true;
    ::usleep(10000);
  }
  return false;
}

}  // namespace kbtest
