// Caixa Econômica Federal (104): the free field carries the beneficiary code (seven digits, or
// six and its digit) and the 17-digit nosso número in the bank's order of its characters,
// closed by a modulus-11 digit over the 24 characters.
#include "boleto/bancos.h"
#include "boleto/combinadores.h"

namespace kb::boleto::banco104 {

namespace {

using namespace regras;  // NOLINT: the rules read as the bank's notation

constexpr TabelaEspecies kEspecies = [] {
  TabelaEspecies t{};
  t[edApoliceSeguro] = "AP";
  t[edCheque] = "CH";
  t[edDuplicataMercantil] = "DM";
  t[edDuplicataMercantialIndicacao] = "DMI";
  t[edDuplicataRural] = "DR";
  t[edDuplicataServico] = "DS";
  t[edDuplicataServicoIndicacao] = "DSI";
  t[edFatura] = "FAT";
  t[edLetraCambio] = "LC";
  t[edMensalidadeEscolar] = "ME";
  t[edNotaCreditoComercial] = "NCC";
  t[edNotaCreditoExportacao] = "NCE";
  t[edNotaCreditoIndustrial] = "NCI";
  t[edNotaCreditoRural] = "NCR";
  t[edNotaDebito] = "ND";
  t[edNotaPromissoria] = "NP";
  t[edNotaPromissoriaRural] = "NPR";
  t[edNotaSeguro] = "NS";
  t[edParcelaConsorcio] = "PC";
  t[edRecibo] = "RC";
  t[edTriplicataMercantil] = "TM";
  t[edTriplicataServico] = "TS";
  return t;
}();

struct Sete {
  static bool Vale(const TkbTitulo& t) { return t.Cedente.Cedente7posicoes; }
};
using N = Z<Nn, 17>;
using Dv = M11<9, N>;
// The beneficiary code, then n[3..5] + n[1] + n[6..8] + n[2] + n[9..17] of the nosso número
// fitted once (at the positions its 17 characters take in the code, for a refusal to name).
struct Sequencia {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    regras::Em<Se<Sete, Z<Ced, 7>, Junta<Z<Ced, 6>, Z<Dced, 1>>>>(t, out);
    Rascunho fitted;
    fitted.Posicionar(out.Posicao());
    regras::Em<N>(t, fitted);
    const std::string_view n = fitted;
    out += Trecho(n, 3, 3);
    out += Trecho(n, 1, 1);
    out += Trecho(n, 6, 3);
    out += Trecho(n, 2, 1);
    out += Trecho(n, 9, 9);
  }
};
using Livre = ComM11<9, Sequencia>;
using Fmt =
    Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Se<Sete, Z<Ced, 7>, Z<Ced, 6>>, Lit<"-">, Dced>>,
             ComDigito<DvTitulo, N>, Texto<L<Cart, 2>>, Texto<Especie<kEspecies>>, UsoAparado>;

}  // namespace

std::string Digito(const TkbTitulo& t) { return TextoDe<Dv>(t); }
[[gnu::flatten]] void CampoLivre(const TkbTitulo& t, Rascunho& out) { regras::Em<Livre>(t, out); }
void Formatar(const TkbTitulo& t, CamposBoleto& campos) { Fmt::Aplicar(t, campos); }

}  // namespace kb::boleto::banco104
