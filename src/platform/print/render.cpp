// A matrix-printer job as bytes for the printer: the ESC/P stream and the text pages.
//
// ESC/P as written here (Epson ESC/P; positions in 1/60 inch):
//   job:   ESC @ (reset), ESC 2 (6 lines per inch) or ESC 0 (8), ESC C n (page of n lines),
//          ESC P (10 per inch) or ESC M (12), the standard pitch
//   text:  CR LF down to its line, ESC $ nL nH (column - 1 in the standard pitch, as 1/60 inch),
//          ESC E when bold, then ESC M SI (20 per inch), ESC P SI (17) or ESC M (12);
//          the text in Windows-1252; then DC2 after SI, the standard pitch after a pitch,
//          ESC F after bold
//   page:  FF
#include <algorithm>
#include <string>

#include "platform/print/rdprint.h"
#include "platform/text.h"

namespace kb::print {

namespace {

constexpr char ESC = '\x1b';
constexpr char SI = '\x0f';
constexpr char DC2 = '\x12';
constexpr char FF = '\x0c';

// The text as the printer gets it: control characters become "?", so no data can act as a
// printer command.
void AppendPrintable(const std::string& utf8, std::string& out) {
  bool plain = true;
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7f) plain = false;
  }
  if (plain) {  // printable ASCII: the bytes as they are
    out += utf8;
    return;
  }
  std::string clean;
  AppendMappedChars(
      utf8, [](char32_t c) { return c < 0x20 || c == 0x7f ? U'?' : c; }, clean);
  AppendCp1252(clean, out);
}

std::string PrintableBytes(const std::string& utf8) {
  std::string out;
  AppendPrintable(utf8, out);
  return out;
}

// The pages chosen in the print dialog, in order.
std::vector<const PrintPage*> ChosenPages(const PrintJob& job) {
  const int count = static_cast<int>(job.paginas.size());
  const int from = std::max(1, job.da_pagina);
  const int to = job.ate_pagina <= 0 ? count : std::min(count, job.ate_pagina);
  std::vector<const PrintPage*> pages;
  for (int p = from; p <= to; ++p) pages.push_back(&job.paginas[p - 1]);
  return pages;
}

std::string StandardPitch(const PrintJob& job) {
  return job.fonte == TFonteTamanho::S12cpp ? std::string{ESC, 'M'} : std::string{ESC, 'P'};
}

void EscPPage(const PrintJob& job, const PrintPage& page, std::string& out) {
  std::vector<const PrintItem*> items;
  for (const auto& i : page.itens) items.push_back(&i);
  std::stable_sort(items.begin(), items.end(),
                   [](const PrintItem* a, const PrintItem* b) { return a->linha < b->linha; });
  const int units_per_column = job.fonte == TFonteTamanho::S12cpp ? 5 : 6;
  int line = 1;
  for (const PrintItem* i : items) {
    for (; line < i->linha; ++line) out += "\r\n";
    const int position = (i->coluna - 1) * units_per_column;
    out += ESC;
    out += '$';
    out += static_cast<char>(position & 0xff);
    out += static_cast<char>((position >> 8) & 0xff);
    const bool bold = i->fontes & negrito;
    const bool condensed = i->fontes & (comp17 | comp20);
    const bool pitch = i->fontes & (comp12 | comp17 | comp20);
    if (bold) out += {ESC, 'E'};
    if (i->fontes & comp20) {
      out += {ESC, 'M', SI};
    } else if (i->fontes & comp17) {
      out += {ESC, 'P', SI};
    } else if (i->fontes & comp12) {
      out += {ESC, 'M'};
    }
    AppendPrintable(i->texto, out);
    if (condensed) out += DC2;
    if (pitch) out += StandardPitch(job);
    if (bold) out += {ESC, 'F'};
  }
  out += FF;
}

}  // namespace

std::string RenderEscP(const PrintJob& job) {
  std::string out = {ESC, '@'};
  out += job.lpp == TTamanhoQteLPP::Oito ? std::string{ESC, '0'} : std::string{ESC, '2'};
  out += {ESC, 'C', static_cast<char>(std::clamp(job.linhas, 1, 127))};
  out += StandardPitch(job);
  const auto pages = ChosenPages(job);
  for (int copy = 0; copy < std::max(1, job.copias); ++copy)
    for (const PrintPage* p : pages) EscPPage(job, *p, out);
  return out;
}

std::string RenderTextPages(const PrintJob& job) {
  std::string out;
  const auto pages = ChosenPages(job);
  for (int copy = 0; copy < std::max(1, job.copias); ++copy) {
    for (const PrintPage* p : pages) {
      int rows = std::max(job.linhas, 1);
      for (const auto& i : p->itens) rows = std::max(rows, i.linha);
      std::vector<std::u32string> grid(rows);
      for (const auto& i : p->itens) {
        std::u32string& row = grid[i.linha - 1];
        std::u32string text = ToU32(DecodeCp1252(PrintableBytes(i.texto)));
        const size_t at = static_cast<size_t>(i.coluna - 1);
        if (row.size() < at + text.size()) row.resize(at + text.size(), U' ');
        row.replace(at, text.size(), text);
      }
      for (auto& row : grid) {
        while (!row.empty() && row.back() == U' ') row.pop_back();
        AppendCp1252(FromU32(row), out);
        out += "\r\n";
      }
    }
  }
  return out;
}

}  // namespace kb::print
