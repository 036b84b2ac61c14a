// The parts of the plug-ins' blocks that are not templates.
#include "boleto/combinadores.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/datetime.h"

namespace kb::boleto::regras {

std::string_view Trecho(std::string_view v, size_t first, size_t count) {
  if (IsAscii(v)) {
    if (first > v.size()) return {};
    return v.substr(first - 1, count);
  }
  const std::string_view rest = v.substr(Utf8Offset(v, first - 1));
  return rest.substr(0, Utf8Offset(rest, count));
}

std::string_view Aparar(std::string_view v) {
  while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
  return v;
}

bool Zeros(Rascunho& out, std::string_view v, int largura) {
  // Kept out of the blocks: they call it only for a text that is not a short number, or one
  // that does not fit.
  return NumeroEm(out, v, largura);
}

namespace {

std::string MensagemNaoCabe(const TkbTitulo& t, const std::string& campo,
                            const std::string& valor, int largura, int posicao) {
  const std::string nome = campo.empty() ? std::string("campo") : campo;
  const std::string digitos = std::to_string(largura);
  if (posicao > 0) {
    char posicoes[32];
    std::snprintf(posicoes, sizeof posicoes, "%03d-%03d", posicao, posicao + largura - 1);
    return Mensagem(
        "Título recusado no código de barras - Nosso número: %s / Seu número: %s - %s (%s): "
        "'%s' não cabe nos %s dígitos do campo",
        {t.NossoNumero, t.SeuNumero, nome, posicoes, valor, digitos});
  }
  return Mensagem(
      "Título recusado - Nosso número: %s / Seu número: %s - %s: '%s' não cabe nos %s dígitos "
      "do campo",
      {t.NossoNumero, t.SeuNumero, nome, valor, digitos});
}

// A refusal looking for where its field goes in the code: the first place the field does not
// fit in the code itself.
struct Procura {
  std::string campo;
  int posicao = 0, largura = 0;
  std::string valor;
};
thread_local Procura* procura = nullptr;

class Procurando {
 public:
  explicit Procurando(Procura& p) : antes_(procura) { procura = &p; }
  ~Procurando() { procura = antes_; }
  Procurando(const Procurando&) = delete;
  Procurando& operator=(const Procurando&) = delete;

 private:
  Procura* antes_;
};

}  // namespace

NumeroNaoCabe::NumeroNaoCabe(const TkbTitulo& t, std::string campo_, std::string valor_,
                             int largura_, int posicao_)
    : Exception(MensagemNaoCabe(t, campo_, valor_, largura_, posicao_)),
      campo(std::move(campo_)),
      valor(std::move(valor_)),
      largura(largura_),
      posicao(posicao_) {}

void NaoCabe(const TkbTitulo& t, Rascunho& out, std::string (*nome)(), std::string_view valor,
             int largura) {
  if (procura) {
    if (procura->posicao == 0 && out.Posicao() != 0 && nome() == procura->campo) {
      procura->posicao = out.Posicao();
      procura->largura = largura;
      procura->valor = std::string(valor);
    }
    ZerosEsquerdaEm(out, valor, largura);
    return;
  }
  if (NumerosCortados::Ativos()) {
    ZerosEsquerdaEm(out, valor, largura);
    return;
  }
  throw NumeroNaoCabe(t, nome(), std::string(valor), largura, out.Posicao());
}

void Ano2::Em(const TkbTitulo&, Rascunho& out) { out += FormatDateTime("yy", Clock::Now()); }

}  // namespace kb::boleto::regras

namespace kb::boleto {

namespace {

// The free fields being written on this thread. No bank's free field asks for the title's
// check digit (TkbTitulo::CalcularDigitoNossoNumero) today: each reckons its digits itself.
// Were one to, the check that asking runs (CabeNoCodigo) would write the free field again, and
// that one ask again, without end: inside a free field the check is not run.
thread_local int campos_livres = 0;

class EscrevendoCampoLivre {
 public:
  EscrevendoCampoLivre() { ++campos_livres; }
  ~EscrevendoCampoLivre() { --campos_livres; }
  EscrevendoCampoLivre(const EscrevendoCampoLivre&) = delete;
  EscrevendoCampoLivre& operator=(const EscrevendoCampoLivre&) = delete;
};

}  // namespace

void CabeNoCodigo(const PluginBanco& plugin, const TkbTitulo& titulo) {
  if (campos_livres > 0 || NumerosCortados::Ativos() || !plugin.GetCampoLivreCodigoBarra) return;
  Rascunho livre;
  livre.Posicionar(20);  // the free field's place in the barcode
  CampoLivreEm(plugin, titulo, livre);
}

void CampoLivreEm(const PluginBanco& plugin, const TkbTitulo& titulo, Rascunho& codigo) {
  const EscrevendoCampoLivre escrevendo;
  const size_t inicio = codigo.size();
  try {
    plugin.GetCampoLivreCodigoBarra(titulo, codigo);
  } catch (const regras::NumeroNaoCabe& e) {
    if (e.posicao != 0 || codigo.Posicao() == 0) throw;
    // Refused in a check digit's input: the field written again with the numbers cut, to
    // name the positions where it goes in the code (when it does not fit there either).
    regras::Procura p;
    p.campo = e.campo;
    codigo.Encurtar(inicio);
    try {
      const regras::Procurando procurando(p);
      plugin.GetCampoLivreCodigoBarra(titulo, codigo);
    } catch (const Exception&) {  // what a cut number leads to: the first refusal stands
    }
    if (p.posicao == 0) throw;
    throw regras::NumeroNaoCabe(titulo, e.campo, p.valor, p.largura, p.posicao);
  }
}

}  // namespace kb::boleto
