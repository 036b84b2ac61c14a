// Demo step: not built yet.
#include "app/demo_steps.h"

namespace kb::app {

void DemoRuntime(DemoContext& ctx) { (void)ctx; }

}  // namespace kb::app
