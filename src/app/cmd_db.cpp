// kemto-bank db: not built yet.
#include <iostream>

#include "app/commands.h"

namespace kb::app {

int CmdDb(const Args& args) {
  (void)args;
  std::cerr << "kemto-bank: 'db' is not yet available\n";
  return 2;
}

}  // namespace kb::app
