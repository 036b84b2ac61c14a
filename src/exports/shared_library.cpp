// Built into the shared library alone (libkemtobank.so), never into the static one: what the
// library brings of its own when a host loads it. The host hands over its objects through the
// entry points; the person is the library's own to talk to, as the ERP's library shows its own
// dialogs. Every message, question, file dialog and form goes to the process's terminal
// (ConsoleUi on standard input and output: a question is asked there, a report previewed or
// printed is written as PDF into the current folder; the error form prints its message). The
// entry points start the library at their first call and let no exception out to the host
// (exports.h). The programs that link the library's objects (the command line, the tests) set
// a driver of their own, catch what the operations raise and do not hold this file.
#include <iostream>

#include "exports/exports.h"
#include "frame/erro.h"
#include "platform/kept_objects.h"
#include "platform/settings.h"
#include "platform/ui/console_ui.h"

namespace {

// Made before every other static object of the library (the lowest priority a program may
// give), so gone after all of them as the library is unloaded: it frees what the library kept
// for as long as it is loaded (platform/kept_objects.h), which they may have used to the end.
struct KeptObjects {
  KeptObjects() = default;
  KeptObjects(const KeptObjects&) = delete;
  KeptObjects& operator=(const KeptObjects&) = delete;
  ~KeptObjects() { kb::FreeKeptObjects(); }
};
__attribute__((init_priority(101))) const KeptObjects kept_objects;

struct OwnUserInterface {
  kb::ui::ConsoleUi console{std::cin, std::cout};
  OwnUserInterface() {
    kb::LibraryDir();  // where the library was loaded from, before the host moves elsewhere
    kb::frame::MostraErroNoConsole(console);
    kb::ui::SetUi(&console);
    kb::exports::SetLoadedByHost(true);
  }
  ~OwnUserInterface() {
    kb::exports::SetLoadedByHost(false);
    kb::ui::SetUi(nullptr);
  }
};

// Made when the library is loaded, before any entry point can run; gone when it is unloaded,
// after everything the entry points made (those are made later, so they go first).
const OwnUserInterface own_user_interface;

}  // namespace
