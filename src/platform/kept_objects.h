// Objects the library keeps for as long as it is loaded (its settings, what the print journal
// writes to, the names its forms' elements share): made at their first use and never destroyed
// while any other object of the library may still reach them, its static objects' destructors
// among them. A program that links the library leaves them to the system at its end; the shared
// library frees them when a host unloads it, after every other object of its own
// (FreeKeptObjects), so that loading and unloading it again and again leaves nothing behind.
#pragma once

namespace kb {

namespace kept_objects_detail {
void Keep(void* object, void (*free)(void*));
}  // namespace kept_objects_detail

// Takes `object` (made with new) into the library's kept objects, and gives it back.
template <class T>
T* KeptUntilUnload(T* object) {
  kept_objects_detail::Keep(object, [](void* o) { delete static_cast<T*>(o); });
  return object;
}

// Frees the kept objects, the last kept first. Only for the shared library's last act as it is
// unloaded: nothing of the library may run after it.
void FreeKeptObjects();

}  // namespace kb
