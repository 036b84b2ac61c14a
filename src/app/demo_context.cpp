#include "app/demo_steps.h"
#include "platform/db/db.h"

namespace kb::app {

DemoContext::~DemoContext() = default;

namespace {

ui::ConsoleOptions DemoOptions(const DemoContext& ctx) {
  ui::ConsoleOptions options;
  options.answer = ui::ConsoleOptions::Answer::Yes;
  options.output_dir = ctx.dir;
  return options;
}

}  // namespace

DemoConsole::DemoConsole(DemoContext& ctx)
    : console_(no_input_, *ctx.out, DemoOptions(ctx)), scope_(console_) {}

}  // namespace kb::app
