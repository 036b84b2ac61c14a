// Opening a system library and finding its routines, through the system's dynamic loader.
#include "platform/system_library.h"

#include <dlfcn.h>

#include "platform/errors.h"

namespace kb {

namespace {

std::string LoaderWords() {
  const char* words = dlerror();
  return words ? words : "no reason given";
}

}  // namespace

SystemLibrary::SystemLibrary(const char* soname) : soname_(soname) {
  // Bound at once and kept to itself: a routine the library lacks is found missing here, and
  // its names never stand in for another library's.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw Exception(soname_ + " cannot be loaded: " + LoaderWords());
}

void* SystemLibrary::Address(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) throw Exception(soname_ + " has no routine " + name + ": " + LoaderWords());
  return address;
}

}  // namespace kb
