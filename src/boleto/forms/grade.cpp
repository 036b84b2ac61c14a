// Building a band from a cell table.
#include "boleto/forms/grade.h"

namespace kb::boleto::forms {

using report::FormAlign;
using report::FormFont;

// Walks the table in order; a row stands in the section when its secoes mask shares a bit with
// secao.bit, so kTodas takes every row with a nonzero mask.
void Construir(Secao secao, std::span<const Celula> tabela) {
  for (const Celula& c : tabela) {
    if (!(c.secoes & secao.bit)) continue;
    // An unnamed row stays unnamed in every section instead of taking the bare suffix as its name.
    const std::string nome = *c.nome ? c.nome + secao.sufixo : std::string();
    // With the registration section's dy of -5, a row designed at top 46 lands at 41.
    const double top = c.top + secao.dy;
    switch (c.tipo) {
      case Tipo::Legenda:
      case Tipo::Dado: {
        auto& l = secao.band.Add<report::FormLabel>(nome, c.left, top, c.width, c.height);
        l.Caption = c.texto;
        // A fonte of 0 picks the design default by kind: 8 pixels for a caption, 11 for a data
        // label.
        l.Font = FormFont::FromPixels(c.fonte > 0 ? c.fonte : (c.tipo == Tipo::Legenda ? kLegenda
                                                                                      : kDado),
                                      c.negrito);
        l.Alignment = c.alinhamento;
        l.Frame = c.moldura;
        break;
      }
      case Tipo::Memo: {
        auto& m = secao.band.Add<report::FormMemo>(nome, c.left, top, c.width, c.height);
        // An empty design text leaves the memo with no lines rather than one blank line.
        if (*c.texto) m.Lines.Add(c.texto);
        m.Font = FormFont::FromPixels(c.fonte > 0 ? c.fonte : kDado, c.negrito);
        m.Alignment = c.alinhamento;
        m.Frame = c.moldura;
        break;
      }
      case Tipo::Imagem: {
        auto& i = secao.band.Add<report::FormImage>(nome, c.left, top, c.width, c.height);
        i.Stretch = true;
        i.Frame = c.moldura;
        break;
      }
      case Tipo::ReguaH:
      case Tipo::ReguaV: {
        auto& r = secao.band.Add<report::FormRule>(nome, c.left, top, c.width, c.height);
        // A horizontal rule is 2 high with its pen on the top edge; fonte holds a heavier pen.
        r.Pen = c.fonte > 0 ? c.fonte : 1;
        break;
      }
    }
  }
}

// Returns the new image so the caller can adjust it further.
report::FormImage& Logo(report::FormBand& band, std::string nome, double left, double top,
                        double width, double height, const report::Picture& picture,
                        bool stretch) {
  auto& i = band.Add<report::FormImage>(std::move(nome), left, top, width, height);
  i.Picture = picture;
  i.Stretch = stretch;
  return i;
}

}  // namespace kb::boleto::forms
