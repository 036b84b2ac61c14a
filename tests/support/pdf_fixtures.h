// Helpers for tests of PDF output: a small real JPEG, and the text of a PDF as pdftotext
// (poppler-utils) reads it back.
#pragma once

#include <string>
#include <vector>

namespace kb::testing {

// A baseline JPEG of the given size, a colour gradient (components 3) or grey (1).
std::string TinyJpeg(int width, int height, int components = 3);

// The text pdftotext finds in a PDF ("-layout" keeps each line's words together). Fails the
// calling test (and returns "") when pdftotext cannot run.
std::string PdfToText(const std::string& pdf_bytes, bool layout = true);

// The output of "pdfinfo" for a PDF ("" when it cannot run).
std::string PdfInfo(const std::string& pdf_bytes);

// A word of a PDF as "pdftotext -bbox" places it: its box in points from the page's top-left
// corner, pages from 1.
struct PdfWord {
  std::string text;
  int page = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::vector<PdfWord> PdfWords(const std::string& pdf_bytes);

// A box on a page, in points from its top-left corner, with what it holds.
struct PdfBox {
  std::string what;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The pairs of boxes that overlap (by more than a hundredth of a point), one line each:
// "\"A\" at x,y over \"B\" at x,y"; empty when every box stands apart.
std::vector<std::string> Overlaps(const std::vector<PdfBox>& boxes);
// The words of a page as boxes.
std::vector<PdfBox> WordBoxes(const std::vector<PdfWord>& words, int page);

// What zbarimg (interleaved 2 of 5 and QR codes only) reads on a page of a PDF drawn by
// pdftoppm at 300 dpi, or on a PNG file: one string per symbol, in zbarimg's order. Fails the
// calling test when a tool cannot run.
std::vector<std::string> ZbarPdfPage(const std::string& pdf_bytes, int page);
std::vector<std::string> ZbarPng(const std::string& png_path);
// Whether zbarimg is installed (scripts/install-deps installs zbar-tools), for the tests that
// skip without it.
bool HaveZbarimg();

}  // namespace kb::testing
