// What the collection-file layouts of the bank plug-ins share: the context their record tables
// are built from (the collection and the title at hand), the fields in the banks' notation
// (N(w): fitted right-aligned with "0"; A(w): fitted left-aligned with blanks; amounts in cents;
// dates), and the reading of a return line by 1-based character positions with the platform's
// conversions and their messages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boleto/cobranca.h"
#include "boleto/registro.h"
#include "record/record.h"

namespace kb::boleto::arquivo {

// The context of a collection record.
struct Contexto : record::Context {
  const TkbCobranca* cobranca = nullptr;
  const TkbTitulo* titulo = nullptr;  // the title of the record (the first one for headers)
  int indice = 0;                     // the title's index in the list
  int linhas = 0;                     // the lines written before this record
};

// A text of the context, read where it stands.
using Texto = std::function<std::string_view(Contexto&)>;
Texto DoTitulo(std::string TkbTitulo::*campo);
Texto DoCedente(std::string TkbCedente::*campo);
Texto DaContaCedente(std::string TkbContaBancaria::*campo);
Texto DoSacado(std::string TkbPessoa::*campo);
Texto DoEnderecoSacado(std::string TkbEndereco::*campo);
// The beneficiary account's stored bank code.
Texto BancoCedente();

// N(w): right-aligned with "0" fill, the rightmost w characters kept.
record::Value N(int w, Texto texto);
// N(w) of a whole number of the context.
record::Value N(int w, std::function<long long(Contexto&)> numero);
// A(w): left-aligned with blank fill, upper-cased, accents folded, the leftmost w kept.
record::Value A(int w, Texto texto);
record::Value A(int w, const char* literal);
// The amount × 100 in whole cents (a half cent to the even cent), zero-filled to w digits; a
// negative amount has its "-" in front.
record::Value Centavos(int w, Currency TkbTitulo::*valor);
// A date of the title with a date mask ("ddmmyy", "ddmmyyyy").
record::Value Data(const char* mascara, TDateTime TkbTitulo::*data);
// The collection's DataArquivo with a date-time mask ("ddmmyy", "ddmmyyyy", "hhnnss").
record::Value DataDoArquivo(const char* mascara);
// The payer's address: A(w) of Rua + " " + Numero + " " + Complemento; the postal code fitted
// left-aligned to 8 with "0"; the state fitted right-aligned to 2 with blanks.
record::Value EnderecoSacado(int w);
record::Value CepSacado();
record::Value EstadoSacado();
// The beneficiary's or payer's inscription code from three texts in the order of
// TTipoInscricao.
record::Value InscricaoCedente(const char* fisica, const char* juridica, const char* outro);
record::Value InscricaoSacado(const char* fisica, const char* juridica, const char* outro);
// "A" or "N" from AceiteDocumento.
record::Value Aceite();

// The bank code of a title fitted to three characters with "0".
std::string BancoDoTitulo(const TkbTitulo& titulo);
// "Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s" for the title.
[[noreturn]] void OcorrenciaInvalida(const TkbTitulo& titulo);

// A line of a return file read by 1-based character positions; positions past its end read
// as empty (a short line gives what it has). It refers to the line, which must outlive it.
class LinhaRetorno {
 public:
  explicit LinhaRetorno(const std::string& linha);
  size_t Tamanho() const { return tamanho_; }  // in characters
  // Positions de to ate, as they stand.
  std::string Campo(int de, int ate) const;
  bool Igual(int de, int ate, std::string_view texto) const { return Campo(de, ate) == texto; }
  // Trimmed of blanks and control characters at both ends.
  std::string Aparado(int de, int ate) const;
  // The platform's integer reading of the positions ("'%s' is not a valid integer value").
  long long Inteiro(int de, int ate) const;
  // An amount in cents: the platform's floating-point reading of the positions divided by 100
  // ("'%s' is not a valid floating point value"); `aparar` trims the text first.
  Currency Valor(int de, int ate, bool aparar = false) const;
  // A date as day, month and year at the positions given (a year of two digits is 19yy above
  // 69, else 20yy); a field all of zeros or all of blanks is no date (0). Raises the integer
  // conversion error or "Invalid argument to date encode".
  TDateTime Data(int dia, int mes, int ano, int digitos_ano) const;

 private:
  const std::string& linha_;
  bool ascii_;
  size_t tamanho_;
};

// Blanks and control characters removed at both ends (the platform's Trim).
std::string Aparar(std::string_view texto);

// The kind of inscription a return gives: `fisica` a person, `juridica` a company, any other
// text tiOutro.
TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica,
                             std::string_view juridica);

// The first line of a return, after the collection's titles are cleared; raises "O retorno
// está vazio. Não há dados para processar" when there is no line.
const std::string& PrimeiraLinha(TkbCobranca& cobranca, const StringList& retorno);
// The same for a reader of one record width: a first line of another length sets laOutro and
// raises "Tamanho de registro diferente de %d bytes. Tamanho = %d bytes"; else the collection
// takes `layout`.
const std::string& PrimeiraLinha(TkbCobranca& cobranca, const StringList& retorno, size_t largura,
                                 TLayoutArquivo layout);
// "Este não é um retorno de cobrança do banco %s - %s" with the plug-in's code and name.
[[noreturn]] void RetornoDeOutroBanco(std::string_view codigo, std::string_view nome);

// Appends the title to the collection's list (the list owns it).
void Adicionar(TkbCobranca& cobranca, std::unique_ptr<TkbTitulo> titulo);

// ---- What the CNAB 400 layouts share ----

// The CNAB 400 trailer: "9", blanks, and at 395-400 the number of records (titles + 2).
const record::Record& TrailerCnab400();
// A CNAB 400 remittance: the header (from the collection and the first title), one detail per
// title in list order, each title first passed to `verificar` (which raises to refuse it), and
// the trailer. Answers True.
bool GerarCnab400(TkbCobranca& cobranca, StringList& remessa, const record::Record& header,
                  const record::Record& detalhe, const record::Record& trailer,
                  const std::function<void(const TkbTitulo&)>& verificar);
// A CNAB 400 return's details: every line after the header that begins with "1" becomes a new
// title of the file's bank and beneficiary name, filled by `ler`.
void LerDetalhesCnab400(TkbCobranca& cobranca, const StringList& retorno, std::string_view banco,
                        const std::string& cedente, void (*ler)(const LinhaRetorno&, TkbTitulo&));
// The fields every CNAB 400 return detail has in the same places: the beneficiary's kind
// (002-003) and document (004-017), agency (018-021), SeuNumero (038-062), the amounts
// (153-165, 176-188, 215-227, 228-240, 241-253, 267-279, 280-292 trimmed) and the payer's name
// (325-354).
void LerComunsCnab400(const LinhaRetorno& l, TkbTitulo& t);

}  // namespace kb::boleto::arquivo

namespace kb::boleto {

// The collection-file operations of the plug-ins that have their own files, one source per
// layout. Each record list names the layout's record tables (for the tests of their positions).
using Registros = std::vector<std::pair<std::string, const record::Record*>>;

namespace cnab400_341 {  // CNAB 400 of banks 341 and 653
bool GerarRemessa(const PluginBanco& self, TkbCobranca& ACobranca, StringList& Remessa);
bool LerRetorno(const PluginBanco& self, TkbCobranca& ACobranca, const StringList& Retorno);
Registros RegistrosCnab400();
}  // namespace cnab400_341

namespace banco104 {
// By the collection's LayoutArquivo: CNAB 240 or CNAB 400; laOutro answers False and touches
// nothing.
bool GerarRemessa(const PluginBanco& self, TkbCobranca& ACobranca, StringList& Remessa);
// By the first line's length: 240 or 400 characters; another length sets laOutro and raises
// "Tamanho de registro inválido: %d".
bool LerRetorno(const PluginBanco& self, TkbCobranca& ACobranca, const StringList& Retorno);
bool GerarRemessaCNAB240(TkbCobranca& ACobranca, StringList& Remessa);
bool LerRetornoCNAB240(TkbCobranca& ACobranca, const StringList& Retorno);
bool GerarRemessaCNAB400(TkbCobranca& ACobranca, StringList& Remessa);
bool LerRetornoCNAB400(TkbCobranca& ACobranca, const StringList& Retorno);
Registros RegistrosCnab240();
Registros RegistrosCnab400();
}  // namespace banco104

}  // namespace kb::boleto
