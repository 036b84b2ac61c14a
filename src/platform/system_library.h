// A system library opened at the first call of one of its routines, and kept open for the rest
// of the process: a program that never calls it neither loads it nor the libraries it needs when
// it starts. libcurl (the bank web APIs) and cairo (the raster of a form) bring some forty
// libraries between them, whose loading took a third of every command's time.
#pragma once

#include <cstring>
#include <string>

namespace kb {

class SystemLibrary {
 public:
  // `soname` as the system's loader finds it ("libcurl.so.4"). Raises Exception "<soname>
  // cannot be loaded: <the loader's words>" when the system lacks it.
  explicit SystemLibrary(const char* soname);
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  // The routine `name` as a pointer of type F, the routine's type as its header declares it
  // (decltype(&::curl_easy_init)); raises Exception "<soname> has no routine <name>".
  template <class F>
  F Routine(const char* name) const {
    void* address = Address(name);
    F routine;
    static_assert(sizeof routine == sizeof address, "a routine's address is a pointer");
    std::memcpy(&routine, &address, sizeof routine);
    return routine;
  }

 private:
  void* Address(const char* name) const;

  std::string soname_;
  void* handle_ = nullptr;  // never closed: its routines may be called until the process ends
};

}  // namespace kb

// A member of a struct of a library's routines, read from `library` (a SystemLibrary member
// declared before it): KB_ROUTINE(library, curl_, easy_init) is `easy_init`, the routine
// curl_easy_init with the type its header gives it.
#define KB_ROUTINE(library, prefix, name) \
  decltype(&::prefix##name) name = (library).Routine<decltype(&::prefix##name)>(#prefix #name)
