// kemto-bank run: not built yet.
#include <iostream>

#include "app/commands.h"

namespace kb::app {

int CmdRun(const Args& args) {
  (void)args;
  std::cerr << "kemto-bank: 'run' is not yet available\n";
  return 2;
}

}  // namespace kb::app
