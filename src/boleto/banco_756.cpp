// Sicoob (756): the nosso-número digit of the bank's own weights; the free field ends with the
// instalment.
#include "boleto/bancos.h"
#include "boleto/combinadores.h"

namespace kb::boleto::banco756 {

namespace {

using namespace regras;  // NOLINT: the rules read as the bank's notation

// The digit routine takes the agency and the nosso número fitted as the free field fits them;
// a nosso número "." goes to it as it stands, which gives the digit ".", and the barcode then
// fails on it.
struct Dv {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    Rascunho cliente, agencia, nn;
    regras::Em<Junta<Z<Ced, 9>, Z<Dced, 1>>>(t, cliente);
    regras::Em<Z<Ag, 4>>(t, agencia);
    if (Nn::Get(t) == ".")
      nn += '.';
    else
      regras::Em<Z<Nn, 7>>(t, nn);
    out += DigitoNossoNumeroSicoob(agencia, cliente, nn);
  }
};
// The instalment right-aligned with "0", as the bank reads it: parcel 1 is "001".
using Livre = Junta<Z<Cart, 1>, Z<Ag, 4>, Z<Cart, 2>, Z<SemZeros<Ced>, 6>, Z<Dced, 1>, Z<Nn, 7>,
                    Z<Dv, 1>, Z<Parcela, 3>>;
using Fmt = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<SemZeros<Ced>, 6>, Dced>>,
                     Texto<Junta<Z<Nn, 7>, Se<ImprimeDigito, Junta<Lit<"-">, DvTitulo>, Lit<"">>>>,
                     Texto<Z<Cart, 1>>, DM, UsoAparado>;

}  // namespace

std::string Digito(const TkbTitulo& t) { return TextoDe<Dv>(t); }
[[gnu::flatten]] void CampoLivre(const TkbTitulo& t, Rascunho& out) { regras::Em<Livre>(t, out); }
void Formatar(const TkbTitulo& t, CamposBoleto& campos) { Fmt::Aplicar(t, campos); }

}  // namespace kb::boleto::banco756
