// Byte-for-byte comparison of a written bank file with its golden file under tests/golden: a
// mismatch names the first differing line and position.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kb::testing {

// The bytes of tests/golden/<name>; an empty text when the file is missing.
std::string ReadGolden(const std::string& name);
// The bytes of any file (empty when missing).
std::string ReadBytes(const std::string& path);

// Success when `actual` holds exactly the bytes of tests/golden/<name>; else the first line
// (1-based, lines ended by LF) and position (1-based) where they differ, with both lines.
::testing::AssertionResult MatchesGolden(const std::string& name, const std::string& actual);

}  // namespace kb::testing
