// kemto-bank sql: not built yet.
#include <iostream>

#include "app/commands.h"

namespace kb::app {

int CmdSql(const Args& args) {
  (void)args;
  std::cerr << "kemto-bank: 'sql' is not yet available\n";
  return 2;
}

}  // namespace kb::app
