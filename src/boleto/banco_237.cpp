// Bradesco (237), also computing the titles of bank 229: the correspondent bank through which
// the beneficiary collects decides the digit, the free field and the printed nosso número.
#include "boleto/bancos.h"
#include "boleto/combinadores.h"

namespace kb::boleto::banco237 {

namespace {

using namespace regras;  // NOLINT: the rules read as the bank's notation

enum class Correspondente { c320, c422, c229ou707, outro };

Correspondente CorrespondenteDe(const TkbTitulo& t) {
  const std::string& corr = t.Cedente.ContaBancaria.BancoCorrespondente;
  if (corr == "320") return Correspondente::c320;
  if (corr == "422") return Correspondente::c422;
  if (corr == "229" || corr == "707") return Correspondente::c229ou707;
  return Correspondente::outro;
}

using V11Nn8 = V11<Z<Nn, 8>>;
// Through 320 the digit reads the correspondent's agency, which the code does not carry, and
// nine digits of the nosso número, which the code carries in eleven: both as the rule reads
// them, the last digits.
using Dv320 = R11P<7, Z<Cart, 2>, Corte<AgCorr, 2>, Corte<Nn, 9>>;
using Dv422 = R11P<7, Z<Cart, 2>, Ano2, Z<Nn, 8>, V11Nn8>;
using DvOutro = R11P<7, Z<Cart, 2>, Z<Nn, 11>>;
using Livre422 = Junta<Z<Ag, 4>, Z<Cart, 2>, Ano2, Z<Nn, 8>, V11Nn8, Z<Cc, 7>, Lit<"0">>;
template <class Conta>
using Livre = Junta<Z<Ag, 4>, Z<Cart, 2>, Z<Nn, 11>, Z<Conta, 7>, Lit<"0">>;

}  // namespace

std::string Digito(const TkbTitulo& t) {
  switch (CorrespondenteDe(t)) {
    case Correspondente::c320:
      return TextoDe<Dv320>(t);
    case Correspondente::c422:
      return TextoDe<Dv422>(t);
    default:
      return TextoDe<DvOutro>(t);
  }
}

[[gnu::flatten]] void CampoLivre(const TkbTitulo& t, Rascunho& out) {
  switch (CorrespondenteDe(t)) {
    case Correspondente::c422:
      return regras::Em<Livre422>(t, out);
    case Correspondente::c229ou707:
      return regras::Em<Livre<Ced>>(t, out);
    default:
      return regras::Em<Livre<Cc>>(t, out);
  }
}

void Formatar(const TkbTitulo& t, CamposBoleto& c) {
  Texto<AgDagCedW>::Aplicar(t, c.AgenciaCodigoCedente);
  const bool regra_padrao = t.Cedente.ContaBancaria.BancoCorrespondente.empty() &&
                            t.Cedente.ContaBancaria.NossoNumeroRegraPadrao == 1;
  if (regra_padrao) {
    ComDigito<DvTitulo, Z<Cart, 3>, Lit<"/">, Z<Primeiros<4, Cabido<Nn, 11>>, 4>, Lit<"/">,
              Z<Nn, 7>>::Aplicar(
        t, c.NossoNumero);
    Texto<Z<Cart, 3>>::Aplicar(t, c.Carteira);
    DM::Aplicar(t, c.EspecieDocumento);
    UsoOuManter<7>::Aplicar(t, c.UsoBanco);
  } else if (CorrespondenteDe(t) == Correspondente::c422) {
    ComDigito<DvTitulo, Z<Cart, 2>, Lit<"/">, Ano2, Z<Nn, 8>, V11<Nn>>::Aplicar(t, c.NossoNumero);
    Texto<Z<Cart, 2>>::Aplicar(t, c.Carteira);
    DM::Aplicar(t, c.EspecieDocumento);
    const std::string_view uso = Aparar(Uso::Get(t));
    c.UsoBanco = uso.empty() ? "CIP130" : std::string(uso);
  } else {
    ComDigito<DvTitulo, Z<Cart, 2>, Lit<"/">, Z<Nn, 11>>::Aplicar(t, c.NossoNumero);
    Texto<Z<Cart, 2>>::Aplicar(t, c.Carteira);
    DM::Aplicar(t, c.EspecieDocumento);
    UsoInalterado::Aplicar(t, c.UsoBanco);
  }
}

}  // namespace kb::boleto::banco237
