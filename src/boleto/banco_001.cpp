// Banco do Brasil (001): an agreement code of exactly seven characters takes 17 digits of the
// nosso número and starts the free field with six zeros; any other takes 11.
#include "boleto/bancos.h"
#include "boleto/combinadores.h"

namespace kb::boleto::banco001 {

namespace {

using namespace regras;  // NOLINT: the rules read as the bank's notation

struct Convenio7 {
  static bool Vale(const TkbTitulo& t) { return Utf8Length(t.Cedente.CodigoConvenio) == 7; }
};
using NnImpresso = Se<Convenio7, Z<Nn, 17>, Z<Nn, 11>>;
using Dv = M11<9, NnImpresso>;
using Livre = Se<Convenio7, Junta<Lit<"000000">, Z<Nn, 17>, Z<Cart, 2>>,
                 Junta<Z<Nn, 11>, Z<Ag, 4>, Z<Ced, 8>, Z<Cart, 2>>>;

using Fmt =
    Impresso<Texto<Junta<Z<Ag, 4>, Lit<"-">, Dag, Lit<"/">, Z<Ced, 8>, Lit<"-">, Dced>>,
             Texto<Junta<NnImpresso, Se<ImprimeDigito, Junta<Lit<"-">, DvTitulo>, Lit<"">>>>,
             Texto<Z<Cart, 2>>, DM, UsoAparado>;

}  // namespace

std::string Digito(const TkbTitulo& t) { return TextoDe<Dv>(t); }
[[gnu::flatten]] void CampoLivre(const TkbTitulo& t, Rascunho& out) { regras::Em<Livre>(t, out); }
void Formatar(const TkbTitulo& t, CamposBoleto& campos) { Fmt::Aplicar(t, campos); }

}  // namespace kb::boleto::banco001
