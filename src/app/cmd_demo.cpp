// kemto-bank demo [DIR]: a fresh demo database and every operation the library offers on it.
#include <filesystem>
#include <iostream>

#include "app/commands.h"
#include "app/demo/steps.h"

namespace kb::app {

int CmdDemo(const Args& args) {
  constexpr const char* kUso =
      "usage: kemto-bank demo [DIR]   a fresh demo database in DIR/erp (default\n"
      "                               ./kemto-demo) and every operation on it\n";
  if (WantsHelp(args)) {
    std::cout << kUso;
    return 0;
  }
  // One folder at most, and no option: a mistyped option never becomes a folder of its name.
  if (args.size() > 1 || (!args.empty() && (args[0].empty() || args[0][0] == '-'))) {
    std::cerr << "kemto-bank demo: "
              << (args.size() > 1       ? std::string("one folder at most")
                  : args[0].empty() ? std::string("DIR may not be empty")
                                    : "unknown option '" + args[0] + "'")
              << "\n" << kUso;
    return 2;
  }
  DemoContext ctx;
  ctx.dir = args.empty() ? "kemto-demo" : args[0];
  ctx.out = &std::cout;
  // DIR is the demo's folder: one that is there, or made now. A file of its name (or a path
  // through one) is refused as what it is, before any step.
  namespace fs = std::filesystem;
  std::error_code ec, kind;
  fs::create_directories(ctx.dir, ec);
  if (ec || !fs::is_directory(ctx.dir, kind)) {
    const bool file = fs::exists(fs::symlink_status(ctx.dir, kind));
    std::cerr << "kemto-bank demo: " << ctx.dir
              << (file ? " is a file, not a folder: the demo needs a folder of its own"
                       : " cannot be made as the demo's folder: " + ec.message())
              << " (give another DIR)\n";
    return 1;
  }
  // A fresh run: the files of an earlier demo would make the remittance ask for another name.
  fs::remove_all(fs::path(ctx.dir) / "remessa");
  std::cout << "kemto-bank demo in " << fs::absolute(ctx.dir).string() << "\n";
  DemoRuntime(ctx);
  DemoDatabase(ctx);
  DemoFrame(ctx);
  DemoRemittanceFrame(ctx);
  DemoItauRemittance(ctx);
  DemoBradescoRemittance(ctx);
  DemoBrasilRealRemittance(ctx);
  DemoSantanderRemittance(ctx);
  DemoHsbcRemittance(ctx);
  DemoPagForSafraCitibank(ctx);
  DemoUnibancoRemittance(ctx);
  DemoReturns(ctx);
  DemoReturnsPagForSafra(ctx);
  DemoReturnsHsbcUnibanco(ctx);
  DemoSharedDatabase(ctx);
  DemoRemittanceRefusals(ctx);
  DemoInstrucoes(ctx);
  DemoPix(ctx);
  DemoPixCharges(ctx);
  DemoBoleto(ctx);
  DemoBoletoForms(ctx);
  DemoPrinting(ctx);
  DemoCheque(ctx);
  DemoCobranca(ctx);
  std::cout << "demo finished\n";
  return 0;
}

}  // namespace kb::app
