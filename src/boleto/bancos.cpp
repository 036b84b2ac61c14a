// The 32 bank plug-ins as rows of one table: code, name, nosso-número digit, barcode free field,
// the five printed texts and what the bank does with collection files. A rule that only fits
// and joins is written here in the banks' own notation (Z<Nn, 8> is "nn(8)", see
// combinadores.h); a bank that branches on the title's data has its rules in its own source
// (banco_NNN.cpp).
#include "boleto/bancos.h"

#include <array>

#include "boleto/arquivo_cobranca.h"
#include "boleto/combinadores.h"
#include "platform/datetime.h"
#include "platform/errors.h"

namespace kb::boleto {

namespace regras {

// ---- The collection files of the banks that have none ----

[[noreturn]] void SemRetorno(std::string_view codigo, std::string_view nome) {
  throw Exception(Mensagem(
      "Processamento de arquivo retorno não está disponível para o banco %s - %s", {codigo, nome}));
}

[[noreturn]] void SemRemessa(std::string_view codigo, std::string_view nome) {
  throw Exception(Mensagem("Geração de arquivo remessa não está disponível para o banco %s - %s",
                           {codigo, nome}));
}

std::unique_ptr<EscritorRemessa> EscritorIndisponivel(const PluginBanco& self, const TkbCobranca&) {
  SemRemessa(self.codigo, self.nome);
}

std::unique_ptr<LeitorRetorno> LeitorIndisponivel(const PluginBanco& self, TkbCobranca&,
                                                  const std::string*) {
  SemRetorno(self.codigo, self.nome);
}

std::unique_ptr<EscritorRemessa> EscritorFalso(const PluginBanco&, const TkbCobranca&) {
  return nullptr;
}

std::unique_ptr<LeitorRetorno> LeitorFalso(const PluginBanco&, TkbCobranca&, const std::string*) {
  return nullptr;
}

void CedW::Em(const TkbTitulo& t, Rascunho& out) {
  const std::string_view ced = Ced::Get(t);
  const size_t n = Utf8Length(ced);
  ZerosEsquerdaEm(out, ced, n > 7 ? static_cast<int>(n) : 7);
}

}  // namespace regras

namespace {

using namespace regras;  // NOLINT: the table reads as the banks' notation

// Blocks of several banks.
using AgCedW = Junta<Z<Ag, 4>, Lit<"/">, CedW, Lit<"-">, Dced>;

// ---- 004 BANCO DO NORDESTE ----
using Dv004 = M11<9, Z<Nn, 7>>;
using Livre004 =
    Junta<Z<Ag, 4>, Z<Cc, 7>, Z<Dcc, 1>, Z<Nn, 7>, Z<Dv004, 1>, Z<Cart, 2>, Lit<"000">>;
using Fmt004 = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"-">, Dag, Lit<"/">, Z<Ced, 7>, Lit<"-">, Dced>>,
                        ComDigito<DvTitulo, Z<Nn, 7>>, Texto<Z<Cart, 2>>, DM, UsoAparado>;

// ---- 021 BANESTES: the key and its two ASBACE digits ----
using Dv021a = M11<9, Z<Nn, 8>>;
using Dv021 = Junta<Dv021a, M11<10, Z<Nn, 8>, Dv021a>>;
using Chave021 = Junta<Z<Nn, 8>, Z<Primeiros<11, Junta<Cc, Dcc>>, 11>, Lit<"4">, Lit<"021">>;
// The key, then its two digits over the key just written.
struct Livre021 {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    const size_t inicio = out.size();
    regras::Em<Chave021>(t, out);
    const std::string digitos = DigitosChaveAsbace(out.view().substr(inicio));
    out += digitos;
  }
};
using Fmt021 = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Ced, 11>, Lit<"-">, Dced>>,
                        ComDigito<DvTitulo, Z<Nn, 8>>, Texto<Z<Cart, 2>>, DM, UsoAparado>;

// ---- 094 Banco FINAXIS ----
using Dv094 = R11P<7, Z<Cart, 2>, Z<Nn, 10>>;
using Livre094 = Junta<Z<Ced, 12>, Z<Nn, 10>, Z<Cart, 2>, Lit<"3">>;
// The first characters of a printed nosso número are those of the number the code carries: a
// number written with more zeros in front than its field keeps prints as the code holds it.
using Fmt094 =
    Impresso<Texto<AgDagCedW>, ComDigito<DvTitulo, Z<Primeiros<10, Cabido<Nn, 10>>, 10>>,
             Texto<Z<Cart, 2>>, DM, UsoOuManter<7>>;

// ---- 133 CRESOL, and 274, 329, 457 ----
using Dv133 = R11P<7, Z<Cart, 2>, Z<Nn, 11>>;
using Livre133 = Junta<Z<Ag, 4>, Z<Cart, 2>, Z<Nn, 11>, Z<Cc, 7>, Lit<"0">>;
using Fmt133 = Impresso<Texto<AgDagCedW>, ComDigito<DvTitulo, Z<Cart, 2>, Lit<"/">, Z<Nn, 11>>,
                        Texto<Z<Cart, 2>>, DM, UsoInalterado>;
using Fmt329 = Impresso<Texto<AgCedW>, ComDigito<DvTitulo, Z<Primeiros<11, Cabido<Nn, 11>>, 11>>,
                        Texto<Z<Cart, 3>>, DM, UsoOuManter<7>>;

// ---- 212 Banco Original, and 224, 246, 594, 604, 643, 707 ----
using Dv212 = M10<Z<Ag, 4>, Z<Cart, 3>, Z<Nn, 10>>;
using Livre212 = Junta<Z<Ag, 4>, Z<Cart, 3>, Z<Conv, 7>, Z<Nn, 10>, Dv212>;
using NnAgDag = ComDigito<DvTitulo, Z<Ag, 4>, Z<Dag, 1>, Lit<"/">, Z<Cart, 3>, Lit<"/">, Z<Nn, 10>>;
using Fmt212 = Impresso<Texto<Junta<Z<Ag, 5>, Lit<"/">, Z<Ced, 8>, Dced>>, NnAgDag,
                        Texto<Z<Cart, 3>>, DM, UsoAparado>;
using Fmt224 = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Ced, 9>, Dced>>,
                        ComDigito<DvTitulo, Z<Ag, 4>, Lit<"/">, Z<Cart, 3>, Lit<"/">, Z<Nn, 10>>,
                        Texto<Z<Cart, 3>>, DM, UsoInalterado>;
using Fmt604 = Impresso<Texto<Junta<Z<Ag, 4>, Z<Dag, 1>, Lit<"/">, Z<Ced, 8>, Z<Dced, 1>>>, NnAgDag,
                        Texto<Z<Cart, 3>>, DM, UsoAparado>;
using Fmt643 = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Ced, 7>>>,
                        Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Cart, 3>, Lit<"/">, Z<Nn, 10>, DvTitulo>>,
                        Texto<Z<Cart, 3>>, DM, UsoInalterado>;
using Fmt707 =
    Impresso<Texto<Junta<Z<Ag, 4>, Lit<"-">, Dag, Lit<"/">, Z<Ced, 7>, Lit<"-">, Dced>>,
             ComDigito<DvTitulo, Z<Ag, 4>, Dag, Lit<"/">, Z<Cart, 3>, Lit<"/">, Z<Nn, 10>>,
             Texto<Z<Cart, 3>>, DM, UsoInalterado>;

// ---- 275 Banco Real S.A. and 356 Banco Real ABN AMRO ----
using Dv275 = M10<Z<Nn, 15>, Z<Ag, 4>, Z<Cc, 7>>;
using Livre275 = Junta<Z<Ag, 4>, Z<Cc, 7>, Z<Dcc, 1>, Z<Nn, 13>>;
using Fmt275 =
    Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Cc, 7>, Lit<"-">, Dcc>>,
             ComDigito<DvTitulo, Z<Nn, 15>>, Texto<Z<Cart, 1>>, Texto<Lit<"">>, UsoAparado>;
// 275 names itself as the Banco Real of code 356 when it refuses collection files.
std::unique_ptr<LeitorRetorno> LeitorReal(const PluginBanco&, TkbCobranca&, const std::string*) {
  SemRetorno("356", "Banco Real S.A.");
}
std::unique_ptr<EscritorRemessa> EscritorReal(const PluginBanco&, const TkbCobranca&) {
  SemRemessa("356", "Banco Real S.A.");
}
constexpr PluginBanco Banco275() {
  PluginBanco p = Banco<Dv275, Livre275, Fmt275>("275", "Banco Real S.A.", Arquivos::Indisponiveis);
  p.Leitor = &LeitorReal;
  p.Escritor = &EscritorReal;
  return p;
}
using Dv356 = Dv275;
using Livre356 = Junta<Z<Ag, 4>, Z<Cc, 7>, M10<Z<Nn, 13>, Z<Ag, 4>, Z<Cc, 7>>, Z<Nn, 13>>;
using Fmt356 = Impresso<
    Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Cc, 7>, Lit<"-">, M10<Z<Nn, 7>, Z<Ag, 4>, Z<Cc, 7>>>>,
    Texto<Z<Nn, 7>>, Texto<Z<Cart, 2>>, DM, UsoAparado>;

// ---- 336 C6 BANK ----
struct Impressao336 {  // "4" when the title's TipoImpressaoBoleto is not 0, else "3"
  static void Em(const TkbTitulo& t, Rascunho& out) {
    out += t.TipoImpressaoBoleto != 0 ? '4' : '3';
  }
};
using Dv336 = R11P<7, Z<Cart, 3>, Z<Nn, 10>>;
using Livre336 = Junta<Z<Ced, 12>, Z<Nn, 10>, Z<Cart, 2>, Impressao336>;
using Fmt336 = Impresso<Texto<AgDagCedW>, Texto<Junta<Z<Cart, 3>, Z<Nn, 10>, DvTitulo>>,
                        Texto<Z<Cart, 3>>, DM, UsoInalterado>;

// ---- 341 Banco Itaú ----
using Dv341 = M10<Z<Ag, 4>, Z<Cc, 5>, Z<Cart, 3>, Z<Nn, 8>>;
using Livre341 = Junta<Z<Cart, 3>, Z<Nn, 8>, Dv341, ComM10<Junta<Z<Ag, 4>, Z<Cc, 5>>>, Lit<"000">>;
using Fmt341 = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Ced, 5>, Lit<"-">, Dced>>,
                        ComDigito<DvTitulo, Z<Cart, 3>, Lit<"/">, Z<Nn, 8>>, Texto<Z<Cart, 3>>, DM,
                        UsoAparado>;

// ---- 347 SUDAMERIS ----
constexpr TabelaEspecies kEspecies347 = [] {
  TabelaEspecies t{};
  t[edDuplicataMercantil] = t[edDuplicataMercantialIndicacao] = "01";
  t[edDuplicataServico] = t[edDuplicataServicoIndicacao] = "08";
  t[edNotaSeguro] = "03";
  t[edRecibo] = "05";
  return t;
}();
// The digit reads a wallet and six digits of the nosso número that neither the code nor the
// printed texts carry (the code carries 13 digits): the last six, as the rule reads them.
using Dv347 = M11<9, Corte<Cart, 2>, Corte<Nn, 6>>;
using Digito347 = M10<Z<Nn, 13>, Z<Ag, 4>, Z<Ced, 7>>;
using Livre347 = Junta<Z<Ag, 4>, Z<Ced, 7>, Digito347, Z<Nn, 13>>;
using Fmt347 =
    Impresso<Texto<Junta<Z<Ag, 4>, Lit<".">, Z<Ced, 7>, Lit<".">, Digito347>>, Texto<Z<Nn, 13>>,
             Texto<L<Cart, 2>>, Texto<Especie<kEspecies347>>, UsoAparado>;

// ---- 409 UNIBANCO ----
struct VencimentoAAMMDD {  // FormatDateTime("yymmdd"), written from the date's parts
  static void Em(const TkbTitulo& t, Rascunho& out) {
    const DateParts d = DecodeDateTime(t.DataVencimento);
    if (d.year < 0 || d.year > 9999) {
      out += FormatDateTime("yymmdd", t.DataVencimento);
      return;
    }
    char* p = out.Estender(6);
    for (const int v : {d.year % 100, d.month, d.day}) {
      *p++ = static_cast<char>('0' + v / 10);
      *p++ = static_cast<char>('0' + v % 10);
    }
  }
};
using Dv409 = M11<9, Z<Nn, 10>>;
// M11 over "1" and the nosso número with its digit, the 11 characters just written.
struct Dv409Um {
  static void Em(const TkbTitulo&, Rascunho& out) {
    Rascunho um;
    um += '1';
    um += out.view().substr(out.size() - 11);
    const int r = Modulo11Resto(um, 9);
    Digito(out, r > 1 ? 11 - r : 0);
  }
};
using Livre409 = Junta<Lit<"04">, VencimentoAAMMDD, Z<Ag, 4>, Z<Dag, 1>, Z<Nn, 10>, Dv409, Dv409Um>;
using Fmt409 = Impresso<
    Texto<Junta<ZB<Ag, 4>, Lit<"-">, Z<Dag, 1>, Lit<"/">, Z<Ced, 6>, Lit<"-">, Z<Dced, 1>>>,
    Texto<Junta<Lit<"1/">, Z<Nn, 10>, DvTitulo, Lit<"/">, M11<9, Lit<"1">, Z<Nn, 10>, DvTitulo>>>,
    Texto<L<Cart, 3>>, DM, UsoAparado>;

// ---- 422 Banco Safra ----
using Dv422 = V11<Z<Nn, 8>>;
using Livre422 = Junta<Lit<"7">, Z<Ag, 5>, Z<Cc, 8>, Z<Dced, 1>, Z<Nn, 8>, Z<Dv422, 1>, Lit<"2">>;
using Fmt422 = Impresso<Texto<Junta<Z<Ag, 5>, Lit<"/">, Z<Ced, 8>, Lit<"-">, Z<Dced, 1>>>,
                        ComDigito<DvTitulo, Z<Nn, 8>>, Texto<Z<Cart, 2>>, DM, UsoAparado>;

// ---- 453 BANCO RURAL ----
using Contrato453 = Junta<Z<TipoContrato, 2>, Z<NumeroContrato, 7>, Z<DigitoContrato, 1>>;
struct Dv453 {  // r = P1973(...): 10 - r, or 0 when r = 0
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<Junta<Z<Ag, 4>, Contrato453, Z<Nn, 7>>>(t, [&](std::string_view v) {
      const int r = DigitoPesos1973(v)[0] - '0';
      Digito(out, r == 0 ? 0 : 10 - r);
    });
  }
};
using Livre453 = Junta<Lit<"0">, Z<Ag, 3>, Contrato453, Z<Nn, 7>, Z<Dv453, 1>, Lit<"000">>;
using Fmt453 =
    Impresso<Texto<Junta<Z<Ag, 4>, Lit<" ">, Z<TipoConta, 2>, Lit<".">, Z<Cc, 7>, Lit<"-">, Dcc>>,
             ComDigito<DvTitulo, Z<Nn, 7>>, Texto<Lit<"CV">>, DM, Texto<Z<Uso, 10>>>;

// ---- 479 Bank Boston ----
// The code carries 14 digits of the nosso número, the digit reads its last eight.
using Dv479 = M11<9, Corte<Nn, 8>>;
using Livre479 = Junta<Z<Ced, 9>, Z<Nn, 14>, Dv479, Lit<"8">>;
using Fmt479 = Impresso<Texto<Junta<Ag, Lit<"/">, Ced>>, ComDigito<DvTitulo, ZB<Nn, 14>>,
                        Texto<L<Cart, 3>>, DM, UsoAparado>;

// ---- 653 Banco Indusval ----
using Dv653 = M10<Z<Nn, 8>>;
using Livre653 = Junta<Lit<"30000">, Z<Nn, 8>, Z<EmpresaBanco, 8>, Lit<"0000">>;
using Fmt653 = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Ced, 9>, Lit<"-">, Dced>>,
                        Texto<Z<Nn, 8>>, Texto<Z<Cart, 3>>, DM, UsoAparado>;

// ---- 745 CITIBANK ----
struct Especie745 {  // "DM" and "DMI" for the two duplicata species, else the caller's text
  static void Aplicar(const TkbTitulo& t, std::optional<std::string>& campo) {
    if (t.EspecieDocumento == edDuplicataMercantil) campo = "DM";
    if (t.EspecieDocumento == edDuplicataMercantialIndicacao) campo = "DMI";
  }
};
using Dv745 = M11<9, Z<Nn, 11>>;
using Livre745 = Junta<Lit<"3">, Z<Cart, 3>, Z<Aparado<Conv>, 9>, Z<Nn, 11>, Dv745>;
using Fmt745 = Impresso<Texto<Junta<Z<Ag, 4>, Lit<"/">, Z<Aparado<Conv>, 9>>>,
                        ComDigito<DvTitulo, Z<Nn, 10>>, Manter, Especie745, UsoAparado>;

constexpr auto kIndisponiveis = Arquivos::Indisponiveis;
constexpr auto kFalso = Arquivos::Falso;
constexpr auto kProprios = Arquivos::Proprios;

// A plug-in row with the bank's own collection files (arquivo_cobranca.h): its writer and
// reader, and the list form of its remittance when it has one of its own.
constexpr PluginBanco ComArquivos(
    PluginBanco p,
    std::unique_ptr<LeitorRetorno> (*leitor)(const PluginBanco&, TkbCobranca&, const std::string*),
    std::unique_ptr<EscritorRemessa> (*escritor)(const PluginBanco&, const TkbCobranca&),
    bool (*gerar)(const PluginBanco&, TkbCobranca&, StringList&) = &GerarRemessaPorEscritor) {
  p.Leitor = leitor;
  p.Escritor = escritor;
  p.GerarRemessa = gerar;
  return p;
}

// clang-format off
constexpr std::array<PluginBanco, 32> kBancos = {
    Linha("001", "Banco do Brasil SA", &banco001::Digito, &banco001::CampoLivre, &banco001::Formatar, kIndisponiveis),
    Banco<Dv004, Livre004, Fmt004>("004", "BANCO DO NORDESTE", kIndisponiveis),
    Banco<Dv021, Livre021, Fmt021>("021", "BANESTES", kIndisponiveis),
    Linha("033", "Santander", &banco033::Digito, &banco033::CampoLivre, &banco033::Formatar, kIndisponiveis),
    Banco<Dv094, Livre094, Fmt094>("094", "Banco FINAXIS", kFalso),
    ComArquivos(Linha("104", "Caixa Econ. Federal", &banco104::Digito, &banco104::CampoLivre, &banco104::Formatar, kProprios),
                &banco104::Leitor, &banco104::Escritor, &banco104::GerarRemessa),
    Banco<Dv133, Livre133, Fmt133>("133", "CRESOL", kFalso),
    Banco<Dv212, Livre212, Fmt212>("212", " Banco Original S/A", kIndisponiveis),
    Banco<Dv212, Livre212, Fmt224>("224", "BANCO FIBRA", kFalso),
    Linha("237", "BRADESCO S.A.", &banco237::Digito, &banco237::CampoLivre, &banco237::Formatar, kFalso),
    Banco<Dv212, Livre212, Fmt212>("246", "ABC do Brasil", kIndisponiveis),
    Banco<Dv133, Livre133, Fmt133>("274", "Banco BMP", kFalso),
    Banco275(),
    Banco<Dv133, Livre133, Fmt329>("329", "QI SCD", kFalso),
    Banco<Dv336, Livre336, Fmt336>("336", "C6 BANK", kFalso),
    ComArquivos(Banco<Dv341, Livre341, Fmt341>("341", "Banco Itaú S.A.", kProprios),
                &cnab400_341::Leitor, &cnab400_341::Escritor),
    Banco<Dv347, Livre347, Fmt347>("347", "SUDAMERIS", kIndisponiveis),
    Banco<Dv356, Livre356, Fmt356>("356", "Banco Real ABN AMRO", kIndisponiveis),
    Linha("399", "HSBC", &banco399::Digito, &banco399::CampoLivre, &banco399::Formatar, kIndisponiveis),
    Banco<Dv409, Livre409, Fmt409>("409", "UNIBANCO", kIndisponiveis),
    Banco<Dv422, Livre422, Fmt422>("422", "Banco Safra", kIndisponiveis),
    Banco<Dv453, Livre453, Fmt453>("453", "BANCO RURAL", kIndisponiveis),
    Banco<Dv133, Livre133, Fmt133>("457", "UY3", kFalso),
    Banco<Dv479, Livre479, Fmt479>("479", "Bank Boston", kIndisponiveis),
    Banco<Dv212, Livre212, Fmt329>("594", "ASA SCD.", kIndisponiveis),
    Banco<Dv212, Livre212, Fmt604>("604", "BANCO INDUSTRIAL DO BRASIL", kIndisponiveis),
    Banco<Dv212, Livre212, Fmt643>("643", "Banco Pine S/A", kIndisponiveis),
    ComArquivos(Banco<Dv653, Livre653, Fmt653>("653", "Banco Indusval S. A. - Voiter", kProprios),
                &cnab400_341::Leitor, &cnab400_341::Escritor),
    Banco<Dv212, Livre212, Fmt707>("707", "DAYCOVAL", kFalso),
    Banco<Dv745, Livre745, Fmt745>("745", "CITIBANK", kIndisponiveis),
    Linha("748", "SICREDI", &banco748::Digito, &banco748::CampoLivre, &banco748::Formatar, kFalso),
    Linha("756", "SICOOB", &banco756::Digito, &banco756::CampoLivre, &banco756::Formatar, kFalso),
};
// clang-format on

}  // namespace

std::span<const PluginBanco> Bancos() { return kBancos; }

}  // namespace kb::boleto
