// A tiny JPEG made with libjpeg; pdftotext, pdfinfo, pdftoppm and zbarimg run on temporary
// files of our own naming.
#include "support/pdf_fixtures.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

double Attribute(const std::string& tag, const std::string& name) {
  const size_t at = tag.find(name + "=\"");
  return at == std::string::npos ? 0 : std::atof(tag.c_str() + at + name.size() + 2);
}

std::string Unescape(std::string text) {
  const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  for (auto [from, to] : kEntities) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
      text.replace(at, std::strlen(from), to);
  }
  return text;
}

// The lines a command prints ("" lines dropped); the command holds only our own paths.
std::vector<std::string> Lines(const std::string& cmd, int& status) {
  std::vector<std::string> out;
  std::string text;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    status = pclose(p);
  } else {
    status = -1;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::vector<PdfWord> PdfWords(const std::string& pdf_bytes) {
  const std::string html = RunOnPdf("pdftotext -bbox -enc UTF-8", " -", pdf_bytes);
  if (html.empty()) ADD_FAILURE() << "pdftotext -bbox read nothing (is poppler-utils installed?)";
  std::vector<PdfWord> words;
  int page = 0;
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    if (html.compare(at, 6, "<page ") == 0) ++page;
    if (html.compare(at, 6, "<word ") != 0) continue;
    const size_t tag_end = html.find('>', at);
    const size_t close = html.find("</word>", tag_end);
    if (tag_end == std::string::npos || close == std::string::npos) break;
    const std::string tag = html.substr(at, tag_end - at);
    words.push_back({Unescape(html.substr(tag_end + 1, close - tag_end - 1)), page,
                     Attribute(tag, "xMin"), Attribute(tag, "yMin"), Attribute(tag, "xMax"),
                     Attribute(tag, "yMax")});
  }
  return words;
}

std::vector<std::string> Overlaps(const std::vector<PdfBox>& boxes) {
  std::vector<std::string> out;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const PdfBox &a = boxes[i], &b = boxes[j];
      const double e = 0.01;
      if (a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e && b.y0 < a.y1 - e)
        out.push_back("\"" + a.what + "\" at " + std::to_string(a.x0) + "," + std::to_string(a.y0) +
                      " over \"" + b.what + "\" at " + std::to_string(b.x0) + "," +
                      std::to_string(b.y0));
    }
  return out;
}

std::vector<PdfBox> WordBoxes(const std::vector<PdfWord>& words, int page) {
  std::vector<PdfBox> out;
  for (const PdfWord& w : words)
    if (w.page == page) out.push_back({w.text, w.x0, w.y0, w.x1, w.y1});
  return out;
}

std::vector<std::string> ZbarPng(const std::string& png_path) {
  int status = 0;
  std::vector<std::string> out =
      Lines("zbarimg --quiet --raw -Sdisable -Si25.enable -Sqrcode.enable '" + png_path +
                "' 2>/dev/null",
            status);
  // zbarimg ends with 4 when it finds nothing; anything else is a failure to run.
  if (status != 0 && WEXITSTATUS(status) != 4)
    ADD_FAILURE() << "zbarimg (zbar-tools) did not run on " << png_path;
  return out;
}

bool HaveZbarimg() {
  return std::system("zbarimg --version >/dev/null 2>&1") == 0;
}

std::vector<std::string> ZbarPdfPage(const std::string& pdf_bytes, int page) {
  char dir[] = "/tmp/kb_zbar_XXXXXX";
  if (!mkdtemp(dir)) {
    ADD_FAILURE() << "no temporary folder";
    return {};
  }
  const std::string folder = dir;
  const std::string pdf = folder + "/p.pdf";
  if (FILE* f = std::fopen(pdf.c_str(), "wb")) {
    std::fwrite(pdf_bytes.data(), 1, pdf_bytes.size(), f);
    std::fclose(f);
  }
  const std::string n = std::to_string(page);
  int status = 0;
  Lines("pdftoppm -r 300 -png -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + folder +
            "/p' 2>/dev/null",
        status);
  std::vector<std::string> out;
  if (status != 0)
    ADD_FAILURE() << "pdftoppm (poppler-utils) did not draw the page";
  else
    out = ZbarPng(folder + "/p.png");
  std::remove((folder + "/p.png").c_str());
  std::remove(pdf.c_str());
  ::rmdir(folder.c_str());
  return out;
}

}  // namespace kb::testing
