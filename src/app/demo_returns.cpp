// Demo step: not built yet.
#include "app/demo_steps.h"

namespace kb::app {

void DemoReturns(DemoContext& ctx) { (void)ctx; }

}  // namespace kb::app
