// The cells of the boleto forms as data, and what builds a band from them. A cell is a caption,
// a data label, a memo, an image or a rule, at a place within its band (pixels), with its font
// (height in pixels, as the design gives it), alignment, frame and design text. The sections of
// one grid (payer's receipt, registration section, compensation section) share a table: each
// row says in which sections the cell stands, and its name gets the section's suffix ("",
// "2", "3"; "Entrega" for the delivery receipt), so txtNossoNumero is the receipt's cell and
// txtNossoNumero3 the compensation section's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/report/form_report.h"

namespace kb::boleto::forms {

enum class Tipo { Legenda, Dado, Memo, Imagem, ReguaH, ReguaV };

// The sections of a grid.
enum Secoes : unsigned { kRecibo = 1, kRegistro = 2, kCompensacao = 4, kTodas = 7 };

struct Celula {
  unsigned secoes;   // where the cell stands (a single-section table: kTodas)
  Tipo tipo;
  const char* nome;  // "" for a caption or rule nobody looks up
  double left, top, width, height;
  double fonte = 0;  // pixels
  bool negrito = false;
  report::FormAlign alinhamento = report::FormAlign::Left;
  const char* texto = "";
  unsigned moldura = report::kFrameNone;
};

// A section: its band, the suffix of its names and the shift of the grid's rows in it.
struct Secao {
  report::FormBand& band;
  std::string sufixo;
  unsigned bit;     // kRecibo, kRegistro or kCompensacao (kTodas: every row)
  double dy = 0;    // added to every row's top
};

// Adds the rows of the table that stand in the section to its band, in table order.
void Construir(Secao secao, std::span<const Celula> tabela);

// A stretched image (a logo) of the design, holding the picture.
report::FormImage& Logo(report::FormBand& band, std::string nome, double left, double top,
                        double width, double height, const report::Picture& picture,
                        bool stretch = true);

// The design's caption font (8 pixels) and data font (11 pixels).
inline constexpr double kLegenda = 8;
inline constexpr double kDado = 11;

}  // namespace kb::boleto::forms
