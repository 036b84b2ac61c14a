// Names in the database layer (fields, parameters) compare without regard to ASCII case.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kb::db {

namespace names_detail {

// Eight bytes with their ASCII lower-case letters made upper case (other bytes as they are).
inline uint64_t UpperAscii8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t seven = x & (0x7F * kOnes);
  // The high bit of each byte: set from 'a' on, and from past 'z' on (no carry crosses a byte).
  const uint64_t from_a = seven + (0x80 - 'a') * kOnes;
  const uint64_t past_z = seven + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = (from_a ^ past_z) & ~x & (0x80 * kOnes);
  return x ^ (lower >> 2);
}

inline uint64_t Load8(const char* p, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v;
}

}  // namespace names_detail

inline bool SameName(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t u = names_detail::Load8(x + i, 8), v = names_detail::Load8(y + i, 8);
    if (u != v && names_detail::UpperAscii8(u) != names_detail::UpperAscii8(v)) return false;
  }
  if (i == n) return true;
  uint64_t u, v;
  if (n >= 8) {  // the last eight bytes, overlapping the ones compared
    u = names_detail::Load8(x + n - 8, 8);
    v = names_detail::Load8(y + n - 8, 8);
  } else if (n >= 4) {  // the first four and the last four
    u = names_detail::Load8(x, 4) | names_detail::Load8(x + n - 4, 4) << 32;
    v = names_detail::Load8(y, 4) | names_detail::Load8(y + n - 4, 4) << 32;
  } else {  // the first, middle and last bytes
    u = static_cast<uint8_t>(x[0]) | static_cast<uint64_t>(static_cast<uint8_t>(x[n / 2])) << 8 |
        static_cast<uint64_t>(static_cast<uint8_t>(x[n - 1])) << 16;
    v = static_cast<uint8_t>(y[0]) | static_cast<uint64_t>(static_cast<uint8_t>(y[n / 2])) << 8 |
        static_cast<uint64_t>(static_cast<uint8_t>(y[n - 1])) << 16;
  }
  return u == v || names_detail::UpperAscii8(u) == names_detail::UpperAscii8(v);
}

}  // namespace kb::db
