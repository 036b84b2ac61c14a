// What the Pag-For and Safra reader tests share: the transfer items and tracked modalities their
// fixtures answer (beside the payment items of every return test), and their lines built field
// by field.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "returns/return_fixture.h"

namespace kb::returns::testing {

// A line of the given width, blanks but for the given fields: (position, text), 1-based.
std::string Wide(size_t width, std::initializer_list<std::pair<int, std::string>> fields);

// Pag-For: a file header of the given kind (068), a payment line of item 101's payee with the
// reference at 120 (kind and key, or a tracking code), the payment form (264) and the codes
// (279), paid on 15/08/2025, and a trailer.
std::string PagForHeader(const char* kind);
std::string PagForLine(const std::string& reference, const char* forma,
                       const std::vector<const char*>& codes);
std::string PagForTrailer();

// Safra: a file header, a line of kind "L" for the item (key at 039) with the occurrence (109),
// paid on 15/08/2025, and a trailer.
std::string SafraHeader();
std::string SafraLine(const std::string& key, const char* occurrence);
std::string SafraTrailer();

// Transfer items 201 (open) and 202 (answered); tracked modalities 7104 (tracking code
// 0237202403150001, carried by item 104) and 7900 (0341202403150009, carried by no item).
class PagForSafraReaderTest : public ReturnReaderTest {
 protected:
  void SetUp() override;
};

}  // namespace kb::returns::testing
