// The plug-in registry: filled once at start-up, only read afterwards.
#include "boleto/registro.h"

#include <array>
#include <map>
#include <mutex>

#include "boleto/bancos.h"
#include "boleto/texto.h"
#include "boleto/titulo.h"
#include "platform/errors.h"

namespace kb::boleto {

namespace {

// Class names are this prefix followed by the code, as in "TkbBanco341". Registration and lookup
// both build names this way, so a code that is not three digits can still be found through the
// map.
constexpr std::string_view kPrefixo = "TkbBanco";

// The transparent comparator std::less<> lets ProcurarClasse search with a string_view without
// building a std::string first.
struct Registro {
  std::map<std::string, const PluginBanco*, std::less<>> por_classe;
};

// A function-local static is built on first use, so a registration made from another translation
// unit's initializer still finds the map constructed.
Registro& TheRegistro() {
  static Registro registro;
  return registro;
}

// 0-999 for a code of three ASCII digits, else -1.
int NumeroDoCodigo(std::string_view codigo) {
  // For example, "341" gives 341, while "41" or "34A" give -1; such codes are looked up by class
  // name only.
  if (codigo.size() != 3) return -1;
  int n = 0;
  for (char c : codigo) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// The same plug-ins by a three-digit code, the lookup every boleto makes: a plain array, zero
// before any constructor runs, so read without the guard of a function's static.
std::array<const PluginBanco*, 1000> plugins_por_codigo{};

// Each "%s" takes the next text in order. Once the texts run out, any further "%s" is copied as it
// stands, and so is a lone '%'. For example, ("O banco %s", {"341"}) gives "O banco 341".
std::string Mensagem(std::string_view mensagem, std::initializer_list<std::string_view> textos) {
  std::string out;
  auto texto = textos.begin();
  for (size_t i = 0; i < mensagem.size(); ++i) {
    if (mensagem[i] == '%' && i + 1 < mensagem.size() && mensagem[i + 1] == 's' &&
        texto != textos.end()) {
      out += *texto++;
      ++i;
    } else {
      out += mensagem[i];
    }
  }
  return out;
}

void RegistrarPlugin(const PluginBanco& plugin) {
  Registro& r = TheRegistro();
  // operator[] replaces an earlier plug-in of the same name. Only the address is kept, so the row
  // must outlive every lookup.
  r.por_classe[std::string(kPrefixo) + std::string(plugin.codigo)] = &plugin;
  const int n = NumeroDoCodigo(plugin.codigo);
  // Only three-digit codes get an array slot, and the slot is replaced together with the map entry
  // so the two lookups agree.
  if (n >= 0) plugins_por_codigo[static_cast<size_t>(n)] = &plugin;
}

void RegistrarBancos() {
  static std::once_flag once;
  // call_once makes repeated or concurrent calls register the built-in plug-ins only once.
  std::call_once(once, [] {
    for (const PluginBanco& plugin : Bancos()) RegistrarPlugin(plugin);
  });
}

const PluginBanco* ProcurarClasse(std::string_view nome_classe) {
  const Registro& r = TheRegistro();
  const auto it = r.por_classe.find(nome_classe);
  return it == r.por_classe.end() ? nullptr : it->second;
}

const PluginBanco* ProcurarBanco(std::string_view codigo) {
  const int n = NumeroDoCodigo(codigo);
  // A three-digit code is answered by the array alone: an empty slot gives nullptr without
  // consulting the map.
  if (n >= 0) return plugins_por_codigo[static_cast<size_t>(n)];
  return ProcurarClasse(std::string(kPrefixo) + std::string(codigo));
}

const PluginBanco& PluginOuErro(std::string_view codigo, std::string_view mensagem) {
  const PluginBanco* plugin = ProcurarBanco(codigo);
  if (!plugin) throw Exception(Mensagem(mensagem, {codigo}));
  return *plugin;
}

std::string CodigoDoBanco(std::string_view codigo) {
  std::string fitted;
  // A code that fits becomes three characters, e.g. "41" becomes "041". One that does not fit is
  // kept unchanged and so matches no plug-in.
  if (!NumeroEm(fitted, codigo, 3)) fitted = codigo;
  return fitted;
}

std::string CodigoBoleto(std::string_view codigo) {
  std::string fitted = CodigoDoBanco(codigo);
  if (fitted == "229") fitted = "237";
  return fitted;
}

bool FormatarBoleto(const TkbTitulo& titulo, CamposBoleto& campos, bool trocar_229) {
  const std::string& stored = titulo.Cedente.ContaBancaria.Banco.Codigo();
  const std::string codigo = trocar_229 ? CodigoBoleto(stored) : CodigoDoBanco(stored);
  const PluginBanco* plugin = ProcurarBanco(codigo);
  if (!plugin || !plugin->FormatarBoleto) return false;
  // While this object lives, the fitting check of CabeNoCodigo is skipped, so making the printed
  // texts never refuses the title.
  const NumerosCortados impressos;
  plugin->FormatarBoleto(titulo, campos);
  return true;
}

std::string GetCampoLivreCodigoBarra(const TkbTitulo& titulo) {
  const std::string codigo = CodigoBoleto(titulo.Cedente.ContaBancaria.Banco.Codigo());
  const PluginBanco& plugin = PluginOuErro(codigo, mensagens::kBoletosIndisponiveis);
  if (!plugin.GetCampoLivreCodigoBarra)
    throw Exception(Mensagem(mensagens::kCodigoBarrasIndisponivel, {codigo}));
  Rascunho out;
  // Posicao adds the characters written to this origin, so a refusal at the free field's fifth
  // character names position 24.
  out.Posicionar(20);  // the free field's place in the barcode
  CampoLivreEm(plugin, titulo, out);
  return out.str();
}

}  // namespace kb::boleto
