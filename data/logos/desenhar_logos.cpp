// Draws the neutral logo marks of the boleto forms: for each logo family a frame with the bank's
// short name in plain type (never a bank's trade mark), as a JPEG file named after the family.
// A site licensed to print the banks' logos puts its own files of the same names in the folder
// of the setting [boleto] logos.
//
//   kb_desenhar_logos DIR      (writes DIR/<family>.jpg; the build's target of the same name)
//
// The families of banks 399 and 356 on the standard form are frames without a name: the form
// prints the bank's name over them. The mark of the unregistered 399 form is drawn at its own
// size (108 × 27), the others at twice the size of their place on the form (132 × 30).
#include <cairo.h>

#include <cstdio>
#include <string>

#include "platform/image/jpeg.h"
#include "platform/pdf/pdf.h"

namespace {

struct Marca {
  const char* arquivo;
  const char* nome;  // "" draws the frame alone
  int largura, altura;
};

constexpr Marca kMarcas[] = {
    {"hsbc_generico", "", 264, 60}, {"real", "", 264, 60},
    {"sicredi", "SICREDI", 264, 60}, {"itau", "ITAÚ", 264, 60},
    {"voiter", "VOITER", 264, 60},   {"santander", "SANTANDER", 264, 60},
    {"abc", "ABC", 264, 60},         {"sicoob", "SICOOB", 264, 60},
    {"daycoval", "DAYCOVAL", 264, 60}, {"fibra", "FIBRA", 264, 60},
    {"original", "ORIGINAL", 264, 60}, {"pine", "PINE", 264, 60},
    {"qi", "QI", 264, 60},           {"industrial", "INDUSTRIAL", 264, 60},
    {"uy3", "UY3", 264, 60},         {"finaxis", "FINAXIS", 264, 60},
    {"bmp", "BMP", 264, 60},         {"cresol", "CRESOL", 264, 60},
    {"c6bank", "C6 BANK", 264, 60},  {"banestes", "BANESTES", 264, 60},
    {"caixa", "CAIXA", 264, 60},     {"hsbc", "HSBC", 108, 27},
};

std::string Desenhar(const Marca& m) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m.largura, m.altura);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double pena = m.altura / 15.0;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, pena);
  cairo_rectangle(cr, pena / 2, pena / 2, m.largura - pena, m.altura - pena);
  cairo_stroke(cr);
  if (*m.nome) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // The largest size at which the name fits inside the frame with a margin.
    double tamanho = m.altura * 0.62;
    const double livre = m.largura - 6 * pena;
    const double largura = kb::pdf::TextWidth(m.nome, kb::pdf::Font::HelveticaBold, tamanho);
    if (largura > livre) tamanho *= livre / largura;
    cairo_set_font_size(cr, tamanho);
    const double w = kb::pdf::TextWidth(m.nome, kb::pdf::Font::HelveticaBold, tamanho);
    cairo_move_to(cr, (m.largura - w) / 2, m.altura / 2.0 + tamanho * 0.36);
    cairo_show_text(cr, m.nome);
  }
  cairo_surface_flush(s);
  kb::image::RgbPixels px;
  px.width = m.largura;
  px.height = m.altura;
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < m.altura; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < m.largura; ++x) {
      px.rgb += static_cast<char>((row[x] >> 16) & 0xFF);
      px.rgb += static_cast<char>((row[x] >> 8) & 0xFF);
      px.rgb += static_cast<char>(row[x] & 0xFF);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return kb::image::EncodeJpeg(px, 90);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kb_desenhar_logos DIR\n");
    return 2;
  }
  for (const Marca& m : kMarcas) {
    const std::string path = std::string(argv[1]) + "/" + m.arquivo + ".jpg";
    const std::string bytes = Desenhar(m);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      if (f) std::fclose(f);
      return 1;
    }
    std::fclose(f);
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
