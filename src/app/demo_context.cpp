#include "app/demo_steps.h"
#include "platform/db/db.h"

namespace kb::app {

DemoContext::~DemoContext() = default;

}  // namespace kb::app
