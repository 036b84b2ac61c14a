// The threads' own objects (thread_cache.h): a list per thread, freed by a thread-specific key's
// destructor when the thread ends, and by the key's owner, a static object of the library, on
// the thread that unloads the library or ends the program.
#include "platform/thread_cache.h"

#include <pthread.h>

#include <atomic>

namespace kb::thread_cache_detail {

namespace {

// Plain values in the thread's storage: nothing to destroy at the thread's end.
thread_local Entry* kept = nullptr;
thread_local bool closed = false;
// The key's owner has gone (the library is being unloaded or the program ends): no thread
// keeps anything more.
std::atomic<bool> gone{false};

void FreeKept() {
  closed = true;
  while (Entry* e = kept) {
    kept = e->next;
    e->free(e);
  }
}

// The key whose destructor frees a thread's objects at its end. Made at the first object of any
// thread; its own end frees the calling thread's and deletes the key, so that no thread ending
// later calls into a library that is gone (what those threads kept is left to the system).
class Threads {
 public:
  Threads() { made_ = pthread_key_create(&key_, [](void*) { FreeKept(); }) == 0; }
  ~Threads() {
    gone = true;
    FreeKept();
    if (made_) pthread_key_delete(key_);
  }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;

  // Makes the key's destructor run at the calling thread's end (it runs for a value not null).
  void Note() {
    if (made_) pthread_setspecific(key_, this);
  }

 private:
  pthread_key_t key_{};
  bool made_ = false;
};

}  // namespace

bool Closed() { return closed || gone; }

void Keep(Entry* entry) {
  static Threads threads;
  if (!kept) threads.Note();
  entry->next = kept;
  kept = entry;
}

}  // namespace kb::thread_cache_detail
