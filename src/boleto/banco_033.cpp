// Santander (033): a nosso número longer than seven characters is taken with 12 digits, a
// shorter one with 7 behind five zeros; a beneficiary code longer than seven prints with 9.
#include "boleto/bancos.h"
#include "boleto/combinadores.h"

namespace kb::boleto::banco033 {

namespace {

using namespace regras;  // NOLINT: the rules read as the bank's notation

struct NnLongo {
  static bool Vale(const TkbTitulo& t) { return Utf8Length(t.NossoNumero) > 7; }
};
struct CedLongo {
  static bool Vale(const TkbTitulo& t) { return Utf8Length(t.Cedente.CodigoCedente) > 7; }
};
using Dv = Se<NnLongo, M11<9, Z<Nn, 12>>, M11<9, Z<Nn, 7>>>;
using Livre = Junta<Lit<"9">, Z<Ced, 7>, Se<NnLongo, Z<Nn, 12>, Junta<Lit<"00000">, Z<Nn, 7>>>, Dv,
                    Lit<"0">, Z<Cart, 3>>;
using Fmt = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Se<CedLongo, Z<Ced, 9>, Z<Ced, 7>>>>,
                     ComDigito<DvTitulo, Se<NnLongo, Z<Nn, 12>, Z<Nn, 7>>>, Texto<Z<Cart, 3>>, DM,
                     UsoAparado>;

}  // namespace

std::string Digito(const TkbTitulo& t) { return TextoDe<Dv>(t); }
[[gnu::flatten]] void CampoLivre(const TkbTitulo& t, Rascunho& out) { regras::Em<Livre>(t, out); }
void Formatar(const TkbTitulo& t, CamposBoleto& campos) { Fmt::Aplicar(t, campos); }

}  // namespace kb::boleto::banco033
