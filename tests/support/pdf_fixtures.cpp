// A tiny JPEG made with libjpeg, and pdftotext/pdfinfo run on a temporary file.
#include "support/pdf_fixtures.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kb::testing {

std::string TinyJpeg(int width, int height, int components) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        row[x * components + c] = static_cast<unsigned char>((x * 40 + y * 20 + c * 60) & 0xFF);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

namespace {

// Runs a poppler tool on the bytes written to a temporary file: "<head> <file><tail>"; its
// standard output ("" when it fails). The path is our own mkstemp name: no outside text
// reaches the command.
std::string RunOnPdf(const std::string& head, const std::string& tail, const std::string& bytes) {
  char path[] = "/tmp/kb_pdf_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  std::string out;
  if (written) {
    const std::string cmd = head + " " + path + tail + " 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      if (pclose(p) != 0) out.clear();
    }
  }
  unlink(path);
  return out;
}

}  // namespace

std::string PdfToText(const std::string& pdf_bytes, bool layout) {
  std::string text =
      RunOnPdf(layout ? "pdftotext -layout -enc UTF-8" : "pdftotext -enc UTF-8", " -", pdf_bytes);
  if (text.empty()) ADD_FAILURE() << "pdftotext read nothing (is poppler-utils installed?)";
  return text;
}

std::string PdfInfo(const std::string& pdf_bytes) { return RunOnPdf("pdfinfo", "", pdf_bytes); }

}  // namespace kb::testing
