// Helpers for tests of PDF output: a small real JPEG, and the text of a PDF as pdftotext
// (poppler-utils) reads it back.
#pragma once

#include <string>

namespace kb::testing {

// A baseline JPEG of the given size, a colour gradient (components 3) or grey (1).
std::string TinyJpeg(int width, int height, int components = 3);

// The text pdftotext finds in a PDF ("-layout" keeps each line's words together). Fails the
// calling test (and returns "") when pdftotext cannot run.
std::string PdfToText(const std::string& pdf_bytes, bool layout = true);

// The output of "pdfinfo" for a PDF ("" when it cannot run).
std::string PdfInfo(const std::string& pdf_bytes);

}  // namespace kb::testing
