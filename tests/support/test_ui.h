// A ScriptedUi for a test's scope: installed as the driver while it lives; when it goes, every
// failure it recorded and every expectation left unmet fails the test.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/scripted_ui.h"

namespace kb::testing {

class TestUi : public ui::ScriptedUi {
 public:
  TestUi() : scope_(*this) {}
  ~TestUi() override {
    for (const auto& f : Failures()) ADD_FAILURE() << "ScriptedUi: " << f;
    for (const auto& p : Pending()) ADD_FAILURE() << "ScriptedUi: expected but not shown: " << p;
  }

 private:
  ui::ScopedUi scope_;
};

}  // namespace kb::testing
