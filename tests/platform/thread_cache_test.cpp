// A thread's own objects: one per thread, kept from call to call, freed when the thread ends;
// what runs while they are freed does without.
#include "platform/thread_cache.h"

#include <gtest/gtest.h>

#include <thread>

namespace kb {
namespace {

struct Counted {
  static inline int freed = 0;
  int value = 0;
  ~Counted() { ++freed; }
};

TEST(ThreadCache, EachThreadHasItsOwnFreedWhenTheThreadEnds) {
  Counted* own = ThreadCache<Counted>::Get();
  ASSERT_NE(nullptr, own);
  own->value = 1;
  EXPECT_EQ(own, ThreadCache<Counted>::Get());
  std::thread other([own] {
    Counted* c = ThreadCache<Counted>::Get();
    ASSERT_NE(nullptr, c);
    EXPECT_NE(own, c);
    EXPECT_EQ(0, c->value);  // made new for this thread
    EXPECT_EQ(c, ThreadCache<Counted>::Get());
  });
  other.join();
  EXPECT_EQ(1, Counted::freed);
  EXPECT_EQ(1, ThreadCache<Counted>::Get()->value);
}

// The objects of a thread go the last made first; one that asks for another as it goes gets
// none, and none is made again.
struct Later {};
struct Earlier {
  static inline bool got_none = false;
  ~Earlier() { got_none = ThreadCache<Later>::Get() == nullptr; }
};

TEST(ThreadCache, WhatRunsWhileTheThreadsObjectsGoGetsNone) {
  std::thread t([] {
    ASSERT_NE(nullptr, ThreadCache<Earlier>::Get());
    ASSERT_NE(nullptr, ThreadCache<Later>::Get());
  });
  t.join();
  EXPECT_TRUE(Earlier::got_none);
}

}  // namespace
}  // namespace kb
