// The small blocks the bank plug-ins are built from, after the notation of the banks' rules:
// fields of the title (Ag, Cc, Nn, ...), fitting (Z<Nn, 8> is "nn(8)": right-aligned with "0",
// only leading zeros dropped beyond the width, else the title refused naming the field),
// literals, joins and the check digits over a join (M10, M11, R11, ...). Each block appends its
// text to an output (a Rascunho, on the stack), so a free field is written straight into the
// barcode it belongs to and a check digit's input is built without an allocation.
//
// A block is either a field (static std::string_view Get(const TkbTitulo&)) or an expression
// (static void Em(const TkbTitulo&, Rascunho& out)). A printed text is a rule with
// static void Aplicar(const TkbTitulo&, std::optional<std::string>&).
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "boleto/digitos.h"
#include "boleto/rascunho.h"
#include "boleto/registro.h"
#include "boleto/texto.h"
#include "boleto/titulo.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace kb::boleto::regras {

// ---- Fields of the title ----

// A field's kNome is its property path, as a refusal names it: the member's own path.
#define KB_CAMPO(Nome, membro)                                            \
  struct Nome {                                                           \
    static constexpr std::string_view kNome = #membro;                    \
    static std::string_view Get(const TkbTitulo& t) { return t.membro; }  \
  }
KB_CAMPO(Ag, Cedente.ContaBancaria.CodigoAgencia);
KB_CAMPO(Dag, Cedente.ContaBancaria.DigitoAgencia);
KB_CAMPO(Posto, Cedente.ContaBancaria.PostoAgencia);
KB_CAMPO(Cc, Cedente.ContaBancaria.NumeroConta);
KB_CAMPO(Dcc, Cedente.ContaBancaria.DigitoConta);
KB_CAMPO(Corr, Cedente.ContaBancaria.BancoCorrespondente);
KB_CAMPO(AgCorr, Cedente.ContaBancaria.CodigoAgenciaCorrespondente);
KB_CAMPO(TipoConta, Cedente.ContaBancaria.TipoConta);
KB_CAMPO(Uso, Cedente.ContaBancaria.UsoBanco);
KB_CAMPO(TipoContrato, Cedente.ContaBancaria.TipoContrato);
KB_CAMPO(NumeroContrato, Cedente.ContaBancaria.NumeroContrato);
KB_CAMPO(DigitoContrato, Cedente.ContaBancaria.DigitoContrato);
KB_CAMPO(Ced, Cedente.CodigoCedente);
KB_CAMPO(Dced, Cedente.DigitoCodigoCedente);
KB_CAMPO(Conv, Cedente.CodigoConvenio);
KB_CAMPO(EmpresaBanco, Cedente.CodigoEmpresaBanco);
KB_CAMPO(Nn, NossoNumero);
KB_CAMPO(Cart, Carteira);
KB_CAMPO(Parcela, Parcela);
KB_CAMPO(DataJuliana, DataJuliana);
#undef KB_CAMPO

template <class P>
concept Campo = requires(const TkbTitulo& t) {
  { P::Get(t) } -> std::convertible_to<std::string_view>;
};

// The name a refusal gives a block's text: the property path of its field (a block made of
// fields gives theirs, static std::string Nome()), "" for one that holds none (a literal, a
// check digit).
template <class P>
std::string NomeDe() {
  if constexpr (requires { P::kNome; })
    return std::string(P::kNome);
  else if constexpr (requires { P::Nome(); })
    return P::Nome();
  else
    return {};
}
// The names of a join's fields, with " + ".
inline void JuntarNome(std::string& nomes, const std::string& nome) {
  if (nome.empty()) return;
  if (!nomes.empty()) nomes += " + ";
  nomes += nome;
}

// Appends a block's text.
template <class P>
void Em(const TkbTitulo& t, Rascunho& out) {
  if constexpr (Campo<P>)
    out += P::Get(t);
  else
    P::Em(t, out);
}

// Calls fn with the block's text: a field's value as it stands, else the expression's text.
template <class P, class Fn>
void ComTexto(const TkbTitulo& t, Fn&& fn) {
  if constexpr (Campo<P>) {
    fn(std::string_view(P::Get(t)));
  } else {
    Rascunho r;
    P::Em(t, r);
    fn(r.view());
  }
}

// Characters first..first + count - 1 (1-based) of a text as the platform's Copy takes them:
// what lies outside is left out. A view of the text.
std::string_view Trecho(std::string_view v, size_t first, size_t count);

// ---- Texts ----

template <size_t N>
struct Literal {
  char s[N];
  constexpr Literal(const char (&v)[N]) {  // NOLINT: written as the quoted text
    for (size_t i = 0; i < N; ++i) s[i] = v[i];
  }
  constexpr std::string_view view() const { return {s, N - 1}; }
};

template <Literal S>
struct Lit {
  static void Em(const TkbTitulo&, Rascunho& out) {
    // A copy of a known size: a move or two in place.
    constexpr size_t n = S.view().size();
    if constexpr (n > 0) std::memcpy(out.Estender(n), S.s, n);
  }
};

template <class... Ps>
struct Junta {
  static void Em(const TkbTitulo& t, Rascunho& out) { (regras::Em<Ps>(t, out), ...); }
  static std::string Nome() {
    std::string nomes;
    (JuntarNome(nomes, NomeDe<Ps>()), ...);
    return nomes;
  }
};

// NumeroEm as one function, for the texts ZerosDe does not fit itself.
bool Zeros(Rascunho& out, std::string_view v, int largura);

// The refusal of a title whose number does not fit a field of a code: the field's name, its
// text, its width and the position of its first character in the code (0: not known, the
// field went into a check digit's input).
class NumeroNaoCabe : public Exception {
 public:
  NumeroNaoCabe(const TkbTitulo& t, std::string campo, std::string valor, int largura,
                int posicao);
  std::string campo, valor;
  int largura, posicao;
};

// A number that does not fit its field: raises NumeroNaoCabe. While printed texts are made
// (NumerosCortados) or while a refusal looks for where its field goes in the code, the number
// is cut instead, as a printed text cuts it, and the call returns.
[[gnu::cold]] void NaoCabe(const TkbTitulo& t, Rascunho& out, std::string (*nome)(),
                           std::string_view valor, int largura);

// Whether the n bytes at p (1 to 16) are digits, read as two overlapping words (or, up to 3,
// the first, middle and last bytes, which are all of them): no step per character.
[[gnu::always_inline]] inline bool DigitosCurtos(const char* p, size_t n) {
  if (n >= 8) return SoDigitos(Palavra<uint64_t>(p)) && SoDigitos(Palavra<uint64_t>(p + n - 8));
  if (n >= 4) return SoDigitos(Palavra<uint32_t>(p)) && SoDigitos(Palavra<uint32_t>(p + n - 4));
  const auto digito = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  return digito(p[0]) && digito(p[n / 2]) && digito(p[n - 1]);
}

// NumeroEm(out, v, N) for a width known where the block is written: the usual number, 1 to 16
// digits (those beyond the width zeros), is padded or fitted in place with moves whose sizes
// are known (or, for the digits, the same at every title of that block, so their branches are
// foreseen); any other text goes to Zeros. False, nothing appended: the number does not fit.
template <int N>
[[gnu::always_inline]] inline bool ZerosDe(Rascunho& out, std::string_view v) {
  static_assert(N > 0);
  constexpr size_t w = static_cast<size_t>(N);
  const size_t n = v.size();
  if (n - 1 < 16 && DigitosCurtos(v.data(), n) && (n <= w || SoZeros(v.data(), n - w)))
      [[likely]] {
    char* at = out.Estender(w);
    if (n >= w) {  // the last w digits
      Rascunho::Copiar(at, v.data() + (n - w), w);
    } else {       // zeros over the whole width, then the digits at its right
      Rascunho::Preencher(at, '0', w);
      Rascunho::Copiar(at + (w - n), v.data(), n);
    }
    return true;
  }
  return Zeros(out, v, N);
}

// The block fitted with AjustarTexto; with "0" fill, right-aligned, a number fitted with
// NumeroEm, the title refused naming the block when it does not fit.
template <class P, int N, char32_t Fill = U'0', bool Esquerda = false>
struct Ajuste {
  // Written where the block stands: a field is read and fitted in place.
  [[gnu::always_inline]] static void Em(const TkbTitulo& t, Rascunho& out) {
    if constexpr (Campo<P>) {
      Ajustar(t, out, P::Get(t));
    } else {
      Rascunho r;
      P::Em(t, r);
      Ajustar(t, out, r.view());
    }
  }
  static std::string Nome() { return NomeDe<P>(); }

 private:
  [[gnu::always_inline]] static void Ajustar(const TkbTitulo& t, Rascunho& out,
                                             std::string_view v) {
    if constexpr (Fill == U'0' && !Esquerda) {
      if (!ZerosDe<N>(out, v)) [[unlikely]]
        NaoCabe(t, out, &NomeDe<P>, v, N);
    } else {
      AjustarTextoEm(out, v, N, Esquerda, Fill);
    }
  }
};
template <class P, int N>
using Z = Ajuste<P, N>;  // x(n): right-aligned, "0" fill
template <class P, int N>
using ZB = Ajuste<P, N, U' '>;  // x(n, blank): right-aligned, blank fill
template <class P, int N>
using L = Ajuste<P, N, U' ', true>;  // L(x, n): left-aligned, blank fill

// x(n) in a check digit's input where the code carries the number in a wider field (or not at
// all): the last n characters, zeros in front, as the bank's rule reads them. The field the
// number must fit is the one that carries it, which refuses the title; the digit never does.
template <class P, int N>
struct Corte {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<P>(t, [&](std::string_view v) { ZerosEsquerdaEm(out, v, N); });
  }
  static std::string Nome() { return NomeDe<P>(); }
};

// The block with the zeros in front that its field of N digits drops (a longer text keeps its
// other characters): the number as the code carries it, for a printed text that takes the first
// characters of it.
template <class P, int N>
struct Cabido {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<P>(t, [&](std::string_view v) {
      while (v.size() > static_cast<size_t>(N) && v.front() == '0') v.remove_prefix(1);
      out += v;
    });
  }
  static std::string Nome() { return NomeDe<P>(); }
};

// The first K characters.
template <size_t K, class P>
struct Primeiros {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<P>(t, [&](std::string_view v) { out += Trecho(v, 1, K); });
  }
  static std::string Nome() { return NomeDe<P>(); }
};

// Characters A to B (1-based) as the platform's Copy: what lies beyond the end is left out.
template <size_t A, size_t B, class P>
struct Caracteres {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    static_assert(A >= 1 && B >= A);
    ComTexto<P>(t, [&](std::string_view v) { out += Trecho(v, A, B - A + 1); });
  }
  static std::string Nome() { return NomeDe<P>(); }
};

// Trimmed of blanks and control characters at both ends.
std::string_view Aparar(std::string_view v);
template <class P>
struct Aparado {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<P>(t, [&](std::string_view v) { out += Aparar(v); });
  }
  static std::string Nome() { return NomeDe<P>(); }
};

template <class P>
struct SemZeros {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<P>(t, [&](std::string_view v) { out += SemZerosEsquerda(v); });
  }
  static std::string Nome() { return NomeDe<P>(); }
};

// The current year's last two digits (the runtime's clock).
struct Ano2 {
  static void Em(const TkbTitulo&, Rascunho& out);
};

// A when the condition holds for the title, else B; a condition has
// static bool Vale(const TkbTitulo&).
template <class Condicao, class A, class B>
struct Se {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    if (Condicao::Vale(t))
      regras::Em<A>(t, out);
    else
      regras::Em<B>(t, out);
  }
};

// ---- Check digits over the join of the blocks ----

inline void Digito(Rascunho& out, int d) { out += static_cast<char>('0' + d); }

template <class... Ps>
struct M10 {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<Junta<Ps...>>(t, [&](std::string_view v) { Digito(out, Modulo10(v)); });
  }
};

// M11(x, h): 11 - r when r > 1, else 0.
template <int H, class... Ps>
struct M11 {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<Junta<Ps...>>(t, [&](std::string_view v) {
      const int r = Modulo11Resto(v, H);
      Digito(out, r > 1 ? 11 - r : 0);
    });
  }
};

// x + M10(x) and x + M11(x, h): the block, then its digit over the text just written (the
// block is computed once).
template <class P>
struct ComM10 {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    const size_t inicio = out.size();
    regras::Em<P>(t, out);
    Digito(out, Modulo10(out.view().substr(inicio)));
  }
};
template <int H, class P>
struct ComM11 {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    const size_t inicio = out.size();
    regras::Em<P>(t, out);
    const int r = Modulo11Resto(out.view().substr(inicio), H);
    Digito(out, r > 1 ? 11 - r : 0);
  }
};

// R11(x, h): the remainder itself, "0" to "10".
template <int H, class... Ps>
struct R11 {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<Junta<Ps...>>(t,
                           [&](std::string_view v) { out += std::to_string(Modulo11Resto(v, H)); });
  }
};

// The remainder r of R11 as the nosso-número digit: "P" when r = 1, 11 - r when r > 1, "0"
// when r = 0.
inline void DigitoP(Rascunho& out, int r) {
  if (r == 1)
    out += 'P';
  else
    Digito(out, r > 1 ? 11 - r : 0);
}
template <int H, class... Ps>
struct R11P {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<Junta<Ps...>>(t, [&](std::string_view v) { DigitoP(out, Modulo11Resto(v, H)); });
  }
};

// V11: weights up to 9; 1 when r = 0, 0 when r = 1, else 11 - r.
inline int Variante(int r) { return r == 0 ? 1 : r == 1 ? 0 : 11 - r; }
template <class... Ps>
struct V11 {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    ComTexto<Junta<Ps...>>(t,
                           [&](std::string_view v) { Digito(out, Variante(Modulo11Resto(v, 9))); });
  }
};

// The nosso número's digit as the title gives it, through the plug-in lookup.
struct DvTitulo {
  static void Em(const TkbTitulo& t, Rascunho& out) { out += t.CalcularDigitoNossoNumero(); }
};

// ---- The printed texts ----

// Not assigned: the caller's text stays.
struct Manter {
  static void Aplicar(const TkbTitulo&, std::optional<std::string>&) {}
};

template <class P>
struct Texto {
  static void Aplicar(const TkbTitulo& t, std::optional<std::string>& campo) {
    Rascunho s;
    regras::Em<P>(t, s);
    campo = s.str();
  }
};

using UsoAparado = Texto<Aparado<Uso>>;  // "trimmed"
using UsoInalterado = Texto<Uso>;        // "unchanged"
// "uso(n) or kept": uso fitted to n when it is not blank, else the caller's text stays.
template <int N>
struct UsoOuManter {
  static void Aplicar(const TkbTitulo& t, std::optional<std::string>& campo) {
    if (!Aparar(Uso::Get(t)).empty()) Texto<Z<Uso, N>>::Aplicar(t, campo);
  }
};

// A species table: the text for each TEspecieDocumento, "" where the bank has none.
using TabelaEspecies = std::array<std::string_view, 31>;
template <const TabelaEspecies& Tabela>
struct Especie {
  static void Em(const TkbTitulo& t, Rascunho& out) {
    out += Tabela.at(static_cast<size_t>(t.EspecieDocumento));
  }
};

// The five texts, assigned in order; a failure leaves the later ones untouched.
template <class AgenciaCodigo, class NossoNumero, class Carteira, class EspecieDocumento,
          class UsoBanco>
struct Impresso {
  static void Aplicar(const TkbTitulo& t, CamposBoleto& c) {
    AgenciaCodigo::Aplicar(t, c.AgenciaCodigoCedente);
    NossoNumero::Aplicar(t, c.NossoNumero);
    Carteira::Aplicar(t, c.Carteira);
    EspecieDocumento::Aplicar(t, c.EspecieDocumento);
    UsoBanco::Aplicar(t, c.UsoBanco);
  }
};

// ---- A plug-in row ----

// The text of a block, as a plug-in's digit operation returns it.
template <class P>
std::string TextoDe(const TkbTitulo& t) {
  Rascunho s;
  regras::Em<P>(t, s);
  return s.str();
}

// The collection files of a plug-in: "raise" (not available for this bank), False (nothing is
// done), or the bank's own (the collection files' room gives the writer and the reader).
std::unique_ptr<EscritorRemessa> EscritorIndisponivel(const PluginBanco& self, const TkbCobranca&);
std::unique_ptr<LeitorRetorno> LeitorIndisponivel(const PluginBanco& self, TkbCobranca&,
                                                  const std::string*);
std::unique_ptr<EscritorRemessa> EscritorFalso(const PluginBanco&, const TkbCobranca&);
std::unique_ptr<LeitorRetorno> LeitorFalso(const PluginBanco&, TkbCobranca&, const std::string*);
using Arquivos = ArquivosCobranca;

// A plug-in row from its operations.
constexpr PluginBanco Linha(std::string_view codigo, const char* nome,
                            std::string (*digito)(const TkbTitulo&),
                            void (*campo_livre)(const TkbTitulo&, Rascunho&),
                            void (*formatar)(const TkbTitulo&, CamposBoleto&), Arquivos arquivos) {
  PluginBanco p{codigo,   nome, digito, campo_livre, formatar, &LerRetornoPorLeitor,
                &GerarRemessaPorEscritor, arquivos};
  if (arquivos == Arquivos::Indisponiveis) {
    p.Escritor = &EscritorIndisponivel;
    p.Leitor = &LeitorIndisponivel;
  } else if (arquivos == Arquivos::Falso) {
    p.Escritor = &EscritorFalso;
    p.Leitor = &LeitorFalso;
  }
  return p;
}

// A free field as a plug-in row calls it, once for every barcode: its blocks are laid out in
// this one function, with no call between one field and the next.
template <class Livre>
[[gnu::flatten]] void CampoLivreDe(const TkbTitulo& t, Rascunho& out) {
  regras::Em<Livre>(t, out);
}

// A plug-in row from its blocks: the digit, the free field and the printed texts.
template <class Dv, class Livre, class Fmt>
constexpr PluginBanco Banco(std::string_view codigo, const char* nome, Arquivos arquivos) {
  return Linha(codigo, nome, &TextoDe<Dv>, &CampoLivreDe<Livre>, &Fmt::Aplicar, arquivos);
}

// Blocks several banks print.
using DM = Texto<Lit<"DM">>;
// ced(w): the beneficiary code with zeros up to 7 characters, a longer one whole.
struct CedW {
  static void Em(const TkbTitulo& t, Rascunho& out);
};
// The account asks for the printed nosso número to carry its digit.
struct ImprimeDigito {
  static bool Vale(const TkbTitulo& t) { return t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1; }
};
using AgDagCedW = Junta<Z<Ag, 4>, Lit<"-">, Dag, Lit<"/">, CedW, Lit<"-">, Dced>;
// The parts, "-" and a digit.
template <class Dv, class... Ps>
using ComDigito = Texto<Junta<Ps..., Lit<"-">, Dv>>;

}  // namespace kb::boleto::regras
