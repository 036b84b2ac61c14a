// The objects the library keeps for as long as it is loaded (kept_objects.h).
#include "platform/kept_objects.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kb {

namespace {

struct Kept {
  void* object;
  void (*free)(void*);
};

// Storage made before any code of the library runs and never destroyed (a mutex needs no
// destructor), so that an object may be kept at any time, also before the library's other
// static objects are made.
std::mutex mutex;
std::vector<Kept>* kept = nullptr;

}  // namespace

namespace kept_objects_detail {

void Keep(void* object, void (*free)(void*)) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!kept) kept = new std::vector<Kept>;
  kept->push_back({object, free});
}

}  // namespace kept_objects_detail

void FreeKeptObjects() {
  std::vector<Kept>* list = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex);
    list = std::exchange(kept, nullptr);
  }
  if (!list) return;
  for (auto it = list->rbegin(); it != list->rend(); ++it) it->free(it->object);
  delete list;
}

}  // namespace kb
