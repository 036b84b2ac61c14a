// A thread's own object (a cache, a buffer reused from call to call), made at its first use on
// the thread and freed when the thread ends, or on the calling thread when the library is
// unloaded or the program ends. It stands in for a thread_local with a destructor: the C++
// runtime runs those at the thread's end from the code that defined them, also when a host has
// unloaded that code with dlclose in between, and crashes in it. What stays in a thread's own
// storage here is a plain pointer, which needs no destructor.
#pragma once

namespace kb {

namespace thread_cache_detail {

struct Entry {
  void (*free)(Entry*) = nullptr;
  Entry* next = nullptr;
};

// Whether this thread's objects have been freed (it is ending, or the library is going).
bool Closed();
// Adds a new object to the thread's, freed with them.
void Keep(Entry* entry);

}  // namespace thread_cache_detail

// ThreadCache<T>::Get(): this thread's T, value-initialized at the first call. nullptr once the
// thread's objects have been freed: what runs after that (destructors at the thread's or the
// library's end) does without. T is a type of the caller's own, so that no two callers share one.
template <class T>
class ThreadCache {
 public:
  static T* Get() {
    if (T* t = object_) [[likely]]
      return t;
    return Make();
  }
  // The thread's T, or `own` once the thread's objects have been freed.
  static T& Or(T& own) {
    T* t = Get();
    return t ? *t : own;
  }

 private:
  struct Holder : thread_cache_detail::Entry {
    T object{};
  };

  [[gnu::noinline]] static T* Make() {
    if (thread_cache_detail::Closed()) return nullptr;
    auto* holder = new Holder;
    holder->free = [](thread_cache_detail::Entry* e) {
      object_ = nullptr;
      delete static_cast<Holder*>(e);
    };
    thread_cache_detail::Keep(holder);
    return object_ = &holder->object;
  }

  static inline thread_local T* object_ = nullptr;
};

}  // namespace kb
