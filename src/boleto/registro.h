// The bank plug-ins and their registry. Everything that differs from bank to bank lives in one
// plug-in per bank: a row whose operations are optional slots, registered under the class name
// "TkbBanco" + the three-digit code. The engine knows no bank by type: each call site fits the
// code, looks the plug-in up and calls the operation, with a message of its own for a missing
// plug-in and another for a missing operation.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "boleto/rascunho.h"
#include "platform/stringlist.h"

namespace kb::boleto {

class TkbTitulo;
class TkbCobranca;      // the collection file (cobranca.h)
class EscritorRemessa;  // a remittance layout's writer (arquivo_cobranca.h)
class LeitorRetorno;    // a return layout's reader (arquivo_cobranca.h)

// The five printed texts of a boleto (FormatarBoleto). A text the bank does not define is not
// assigned and keeps what the caller put in; an unset optional stays unset.
struct CamposBoleto {
  std::optional<std::string> AgenciaCodigoCedente;
  std::optional<std::string> NossoNumero;
  std::optional<std::string> Carteira;
  std::optional<std::string> EspecieDocumento;
  std::optional<std::string> UsoBanco;
};

// What a plug-in does with collection files: refuses them (not available for the bank), answers
// False without doing anything, or writes and reads the bank's own.
enum class ArquivosCobranca { Indisponiveis, Falso, Proprios };

struct PluginBanco {
  std::string_view codigo;  // "341": the class is "TkbBanco341"
  // GetNomeBanco: the bank's name.
  const char* nome;
  // CalcularDigitoNossoNumero: one or two characters, "P" for some banks.
  std::string (*CalcularDigitoNossoNumero)(const TkbTitulo& ATitulo);
  // GetCampoLivreCodigoBarra: the free field, appended to `out` (25 characters but for one
  // case of bank 399).
  void (*GetCampoLivreCodigoBarra)(const TkbTitulo& ATitulo, Rascunho& out);
  // FormatarBoleto: assigns the printed texts the bank defines, in order; on a failure the
  // texts assigned before it keep their new values.
  void (*FormatarBoleto)(const TkbTitulo& ATitulo, CamposBoleto& campos);
  // The collection files as lists of lines: LerRetorno reads a return file's lines,
  // GerarRemessa writes a remittance's. The built-in plug-ins make them from the two below.
  bool (*LerRetorno)(const PluginBanco& self, TkbCobranca& ACobranca, const StringList& Retorno);
  bool (*GerarRemessa)(const PluginBanco& self, TkbCobranca& ACobranca, StringList& Remessa);
  ArquivosCobranca arquivos;
  // The collection files as the engine writes and reads them, a record at a time. Escritor: the
  // writer of the collection's remittance (nullptr: the plug-in writes no file, False). Leitor:
  // the reader of a return whose first line is given, once that line is checked (nullptr: the
  // plug-in reads nothing, False; `primeira` nullptr: the return has no line). Both raise the
  // plug-in's refusals. A plug-in without them has no collection files for the engine.
  std::unique_ptr<EscritorRemessa> (*Escritor)(const PluginBanco& self,
                                               const TkbCobranca& ACobranca) = nullptr;
  std::unique_ptr<LeitorRetorno> (*Leitor)(const PluginBanco& self, TkbCobranca& ACobranca,
                                           const std::string* primeira) = nullptr;
};

// The list operations of a plug-in (its GerarRemessa and LerRetorno) made from its writer and
// reader (arquivo_cobranca.h): the remittance's lines in a list; the titles of a list of return
// lines added to the collection, with the warnings of a cut file in its Avisos.
bool GerarRemessaPorEscritor(const PluginBanco& self, TkbCobranca& ACobranca, StringList& Remessa);
bool LerRetornoPorLeitor(const PluginBanco& self, TkbCobranca& ACobranca,
                         const StringList& Retorno);

// Registers the 32 bank plug-ins; calls after the first change nothing. Called at start-up,
// before any boleto is computed.
void RegistrarBancos();
// Registers one more plug-in under "TkbBanco" + its code; the row must live as long as the
// process. A plug-in already registered under that name is replaced.
void RegistrarPlugin(const PluginBanco& plugin);
// The plug-in registered under a class name, or nullptr.
const PluginBanco* ProcurarClasse(std::string_view nome_classe);
// The plug-in of a code as the call sites look it up: "TkbBanco" + codigo, or nullptr.
const PluginBanco* ProcurarBanco(std::string_view codigo);
// The plug-ins registered under a code of three digits, by its number (RegistrarPlugin keeps it).
extern std::array<const PluginBanco*, 1000> plugins_por_codigo;
// ProcurarBanco of a code of three ASCII digits, given as its number 0 to 999.
inline const PluginBanco* ProcurarBanco(int numero) {
  return plugins_por_codigo[static_cast<size_t>(numero)];
}
// The plug-in of a code a call site has fitted; raises kb::Exception with the site's message
// (its %s the code) when no plug-in has it.
const PluginBanco& PluginOuErro(std::string_view codigo, std::string_view mensagem);
// The 32 plug-ins of the engine, in code order.
std::span<const PluginBanco> Bancos();

// A bank code fitted to three characters with "0" as a number is (NumeroEm): a code that does
// not fit, more than three characters but for leading zeros, stays as it stands, a code of no
// plug-in.
std::string CodigoDoBanco(std::string_view codigo);
// The code a boleto site looks up: CodigoDoBanco; "229" is computed by the plug-in of "237".
std::string CodigoBoleto(std::string_view codigo);

// The form fillers' call: the plug-in of the title's bank (229 as 237 when `trocar_229`)
// fills the texts; without a plug-in or without the operation nothing is assigned and false
// is returned. The plug-in's own errors travel on.
bool FormatarBoleto(const TkbTitulo& titulo, CamposBoleto& campos, bool trocar_229 = true);
// The free field of the title's plug-in (through the barcode's lookup and messages).
std::string GetCampoLivreCodigoBarra(const TkbTitulo& titulo);
// The plug-in's free field appended to a code (a Rascunho placed with Posicionar): a number
// that does not fit its field refuses the title naming the field and, where it goes in the
// code, its positions (regras::NumeroNaoCabe, combinadores.h).
void CampoLivreEm(const PluginBanco& plugin, const TkbTitulo& titulo, Rascunho& codigo);
// The fitting rule of the title's numbers, applied each time the title's check digit is asked
// for (TkbTitulo::CalcularDigitoNossoNumero runs it before the plug-in reckons the digit): the
// free field written aside, so that a number that does not fit a field of the bank's code
// refuses the title as its barcode does (the same field, the same positions). Nothing is
// checked while printed texts are made (NumerosCortados) or inside a free field being written.
void CabeNoCodigo(const PluginBanco& plugin, const TkbTitulo& titulo);

// The messages of the call sites (%s: the three-digit code looked up).
namespace mensagens {
inline constexpr const char* kBancoIndisponivel = "O banco %s não está disponível";
inline constexpr const char* kNomeIndisponivel = "O nome do banco %s não está disponível";
inline constexpr const char* kBoletosIndisponiveis =
    "Os boletos para o banco %s não estão disponíveis";
inline constexpr const char* kDigitoIndisponivel =
    "O cálculo do dígito do nosso número para o banco %s não está disponível";
inline constexpr const char* kCodigoBarrasIndisponivel =
    "A geração de código de barras para títulos do banco %s não está disponível";
inline constexpr const char* kArquivosIndisponiveis =
    "Processamento de arquivos remessa / retorno para o banco %s não está disponível";
inline constexpr const char* kRemessaIndisponivel =
    "A geração de arquivo remessa para o banco %s não está disponível";
inline constexpr const char* kRetornoIndisponivel =
    "O processamento de arquivo retorno do banco %s não está disponível";
}  // namespace mensagens

// A message with its %s replaced by the texts in order.
std::string Mensagem(std::string_view mensagem, std::initializer_list<std::string_view> textos);

}  // namespace kb::boleto
