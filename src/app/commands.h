// The commands of the kemto-bank command-line host; each lives in its own source.
#pragma once

#include <string>
#include <vector>

namespace kb::app {

using Args = std::vector<std::string>;  // the words after the command's name

int CmdDemo(const Args& args);  // kemto-bank demo [DIR]
int CmdDb(const Args& args);    // kemto-bank db init DIR [--demo]
int CmdSql(const Args& args);   // kemto-bank sql DIR "SELECT ..."
int CmdRun(const Args& args);   // kemto-bank run EXPORT DIR [options]

}  // namespace kb::app
