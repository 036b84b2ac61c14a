// Sicredi (748): the beneficiary code, or the account when the code is all zeros, with the
// agency and its post; the free field closes with a modulus-11 digit over its 24 characters.
#include "boleto/bancos.h"
#include "boleto/combinadores.h"

namespace kb::boleto::banco748 {

namespace {

using namespace regras;  // NOLINT: the rules read as the bank's notation

struct SemCodigo {  // ced(5) is "00000" (a code that does not fit five is a code: refused)
  static bool Vale(const TkbTitulo& t) {
    Rascunho ced;
    return NumeroEm(ced, t.Cedente.CodigoCedente, 5) && ced.view() == "00000";
  }
};
struct Registrada {
  static bool Vale(const TkbTitulo& t) { return t.CobrancaRegistrada == 1; }
};
using K = Se<SemCodigo, Z<Cc, 5>, Z<Ced, 5>>;
using Dv = M11<9, Z<Ag, 4>, Z<Posto, 2>, K, Z<Nn, 8>>;
using S = Junta<Se<Registrada, Lit<"1">, Lit<"3">>, Z<Cart, 1>, Z<Junta<Nn, Dv>, 9>, Z<Ag, 4>,
                Z<Posto, 2>, K, Lit<"10">>;
using Livre = ComM11<9, S>;
using Fmt =
    Impresso<Texto<Junta<Z<Ag, 4>, Lit<".">, Posto, Lit<".">, Z<Ced, 5>>>,
             ComDigito<DvTitulo, Z<Primeiros<2, Cabido<Nn, 8>>, 2>, Lit<"/">,
                       Z<Caracteres<3, 8, Cabido<Nn, 8>>, 6>>,
             Texto<Z<Cart, 3>>, DM, UsoOuManter<7>>;

}  // namespace

std::string Digito(const TkbTitulo& t) { return TextoDe<Dv>(t); }
[[gnu::flatten]] void CampoLivre(const TkbTitulo& t, Rascunho& out) { regras::Em<Livre>(t, out); }
void Formatar(const TkbTitulo& t, CamposBoleto& campos) { Fmt::Aplicar(t, campos); }

}  // namespace kb::boleto::banco748
