// Reading a 1-bit picture of a positioned form back: whether each character of a text keeps
// what tells it from the characters it could be taken for.
#pragma once

#include <cstddef>
#include <string>

#include "platform/image/bitmap.h"
#include "platform/report/form_report.h"

namespace kb::testing {

// What the picture of a page (drawn at the page's own size) loses of the text of an element
// (its first text item on the page), one line per character that lost something ("" when
// nothing): a reader tells a digit from the others by its counters (an 8 has two, a 0, 4, 6
// and 9 one), a comma from a point by its tail below the line, and an accented letter from its
// letter by the ink above it (or, for a cedilla, below it). A digit's counters are those of the
// same display list drawn eight times finer, and in the picture each must be a white region
// closed by black; the ink of an accent or a tail must lie beyond the rows the letter without
// it (a point for a comma) takes when drawn the same way. The picture's pixels of a character
// are those of its cell within a pixel of where its glyph alone draws.
std::string OneBitLosses(const report::PreparedForm& form, size_t page,
                         const image::Bitmap& picture, const std::string& element);

}  // namespace kb::testing
