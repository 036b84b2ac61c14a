// Names in the database layer (fields, parameters) compare without regard to ASCII case.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kb::db {

namespace names_detail {

// Whether eight bytes are the same eight without regard to ASCII case: where they differ, only
// by the case bit, and only in a byte that is an ASCII letter in both.
inline bool SameAscii8(uint64_t u, uint64_t v) {
  const uint64_t d = u ^ v;
  if (d == 0) return true;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  if (d & ~(0x20 * kOnes)) return false;
  // The high bit of each byte of u made lower case: set from 'a' on, and from past 'z' on (no
  // carry crosses a byte); a byte of u with its high bit set is no letter.
  const uint64_t lower = (u | 0x20 * kOnes) & (0x7F * kOnes);
  const uint64_t from_a = lower + (0x80 - 'a') * kOnes;
  const uint64_t past_z = lower + (0x80 - 'z' - 1) * kOnes;
  const uint64_t letters = (from_a ^ past_z) & ~u & (0x80 * kOnes);
  return ((d << 2) & ~letters) == 0;  // each case bit moved to its byte's high bit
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
    if (!names_detail::SameAscii8(u, v)) return false;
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
  return names_detail::SameAscii8(u, v);
}

}  // namespace kb::db
