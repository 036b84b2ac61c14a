// Names in the database layer (fields, parameters) compare without regard to ASCII case.
#pragma once

#include <cctype>
#include <string>

namespace kb::db {

inline bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace kb::db
