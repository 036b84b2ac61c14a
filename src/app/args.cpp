// What the commands share in reading their words.
#include "app/commands.h"

namespace kb::app {

bool WantsHelp(const Args& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

}  // namespace kb::app
