// A system library opened at its first use: its routines, and the words of what is missing.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "platform/errors.h"
#include "platform/system_library.h"

namespace kb {
namespace {

TEST(SystemLibrary, ARoutineIsTheLibrarysOwn) {
  const SystemLibrary z("libz.so.1");
  const auto version = z.Routine<decltype(&::zlibVersion)>("zlibVersion");
  EXPECT_EQ(std::string(zlibVersion()), version());
}

TEST(SystemLibrary, WhatIsMissingIsNamed) {
  try {
    SystemLibrary missing("libkb-nenhuma.so.9");
    FAIL() << "opened a library that is not there";
  } catch (const Exception& e) {
    EXPECT_EQ(0u, std::string(e.what()).rfind("libkb-nenhuma.so.9 cannot be loaded: ", 0)) << e.what();
  }
  const SystemLibrary z("libz.so.1");
  try {
    z.Routine<void (*)()>("kb_nenhuma_rotina");
    FAIL() << "found a routine that is not there";
  } catch (const Exception& e) {
    EXPECT_EQ(0u, std::string(e.what()).rfind("libz.so.1 has no routine kb_nenhuma_rotina: ", 0)) << e.what();
  }
}

}  // namespace
}  // namespace kb
