// Comparing output with a golden file under tests/golden/, byte for byte. A mismatch names the
// first differing line (1-based) and the position in it, with both lines.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kb::testing {

// The golden file's bytes (tests/golden/<relative>); fails the test when it cannot be read.
std::string ReadGolden(const std::string& relative);

// EXPECT_TRUE(MatchesGolden("report/grupos.txt", text)).
::testing::AssertionResult MatchesGolden(const std::string& relative, const std::string& actual);

}  // namespace kb::testing
