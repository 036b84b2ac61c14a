// HSBC (399): registered and unregistered collection differ in digit, free field and printed
// texts; correspondent 637 lays the account out in its own way.
#include <cmath>

#include "boleto/bancos.h"
#include "boleto/combinadores.h"

namespace kb::boleto::banco399 {

namespace {

using namespace regras;  // NOLINT: the rules read as the bank's notation

struct Registrada {  // the digit and the free field: any value but 0
  static bool Vale(const TkbTitulo& t) { return t.CobrancaRegistrada != 0; }
};
struct Corr637 {
  static bool Vale(const TkbTitulo& t) {
    return t.Cedente.ContaBancaria.BancoCorrespondente == "637";
  }
};
struct DccSimples {
  static bool Vale(const TkbTitulo& t) {
    return Utf8Length(t.Cedente.ContaBancaria.DigitoConta) == 1;
  }
};
// The nosso número without its last three characters.
struct NnSemFinal {
  static constexpr std::string_view kNome = "NossoNumero";
  static void Em(const TkbTitulo& t, Rascunho& out) {
    const long n = static_cast<long>(Utf8Length(t.NossoNumero));
    out += Utf8Copy(t.NossoNumero, 1, n - 3);
  }
};

using Dv = Se<Registrada, M11<7, Z<Nn, 10>>, M11<9, Nn>>;
// Correspondent 637 with an account digit of other than one character keeps the digit as it
// stands, which leaves the free field of other than 25 characters when it is not two.
using Conta = Se<Corr637, Se<DccSimples, Junta<Z<Cc, 6>, Dcc>, Junta<Z<Cc, 5>, Dcc>>,
                 Junta<Z<Cc, 5>, Z<Dcc, 2>>>;
using Livre = Se<Registrada, Junta<Z<Nn, 10>, M11<7, Z<Nn, 10>>, Z<Ag, 4>, Conta, Lit<"001">>,
                 Junta<Z<Ced, 7>, Z<NnSemFinal, 13>, Z<DataJuliana, 4>, Lit<"2">>>;
using ContaImpressa =
    Se<Corr637,
       Se<DccSimples, Junta<Z<Cc, 6>, Lit<"-">, Dcc>, Junta<Z<Cc, 5>, Lit<"-">, Z<Dcc, 2>>>,
       Junta<Z<Cc, 5>, Lit<"-">, Z<Dcc, 2>>>;

}  // namespace

std::string Digito(const TkbTitulo& t) { return TextoDe<Dv>(t); }
[[gnu::flatten]] void CampoLivre(const TkbTitulo& t, Rascunho& out) { regras::Em<Livre>(t, out); }

// The species first; an unregistered title (any value but 1 here) gets nothing else.
void Formatar(const TkbTitulo& t, CamposBoleto& c) {
  c.EspecieDocumento = "";
  if (t.CobrancaRegistrada != 1) return;
  Texto<Junta<Z<Ag, 4>, Lit<"/">, ContaImpressa>>::Aplicar(t, c.AgenciaCodigoCedente);
  ComDigito<DvTitulo, Z<Nn, 10>>::Aplicar(t, c.NossoNumero);
  UsoAparado::Aplicar(t, c.UsoBanco);
}

int DataJuliano(TDateTime DT) {
  const DateParts d = DecodeDateTime(DT);
  const int dia = static_cast<int>(std::floor(DT) - EncodeDate(d.year, 1, 1)) + 1;
  return dia * 10 + d.year % 10;
}

}  // namespace kb::boleto::banco399
