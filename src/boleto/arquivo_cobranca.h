// What the collection-file layouts of the bank plug-ins share: the context their record tables
// are built from (the collection and the title at hand), the fields in the banks' notation
// (N(w): fitted right-aligned with "0"; A(w): fitted left-aligned with blanks; amounts in cents;
// dates), the writer and reader a plug-in gives the engine, and the reading of a return line by
// 1-based character positions with the platform's conversions and their messages.
//
// A field that cannot hold its value (a number that would wrap or lose a digit other than a
// leading zero, an amount out of range, a numeric field with other characters than digits, a
// title without due date) is refused before anything of its record is written: the builder
// raises CampoRecusado with its positions, and the writer turns it into the message that names
// the title (or the file) and the field.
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

namespace kb::boleto {

// ---------------------------------------------------------------------------------------------
// The writer and reader of a layout, as the plug-ins give them (PluginBanco::Escritor, Leitor).

// A remittance written record by record: the header from the collection and its first title,
// the records of each title in list order, the trailer. Every record is Largura() characters.
class EscritorRemessa {
 public:
  virtual ~EscritorRemessa() = default;
  virtual int Largura() const = 0;
  // The header records, from the first title. Raises kb::Exception to refuse the file.
  virtual void Inicio(const TkbTitulo& primeiro, record::LineSink& saida) = 0;
  // The records of the next title. Raises kb::Exception to refuse it (then nothing of its
  // current record is written).
  virtual void Titulo(const TkbTitulo& titulo, record::LineSink& saida) = 0;
  // The trailer records.
  virtual void Fim(record::LineSink& saida) = 0;
};

// A title read from a return, handed over complete: taken (moved out) to be kept; a title left
// there, unchanged, may be filled again for a later record.
using TituloLido = std::function<void(std::unique_ptr<TkbTitulo>&)>;

// A return read line by line after its first line (which the plug-in's Leitor has checked).
class LeitorRetorno {
 public:
  virtual ~LeitorRetorno() = default;
  // The next line; `numero` is its 1-based number in the file (2 for the first given).
  virtual void Linha(const std::string& linha, size_t numero, const TituloLido& lido) = 0;
  // After the last line: what was still being filled.
  virtual void Fim(const TituloLido& lido) { (void)lido; }
  // Whether the line is the layout's last record (the file trailer).
  virtual bool Trailer(const std::string& linha) const = 0;
};

// The list operations (GerarRemessaPorEscritor, LerRetornoPorLeitor) with the writer or reader
// given: the lines of the collection's titles by `escritor`
// (false when it is nullptr), the titles of the lines by the reader `leitor` makes of the first.
bool GerarLinhas(std::unique_ptr<EscritorRemessa> escritor, TkbCobranca& ACobranca,
                 StringList& Remessa);
bool LerDaLista(TkbCobranca& ACobranca, const StringList& Retorno,
                const std::function<std::unique_ptr<LeitorRetorno>(const std::string*)>& leitor);
// The reader `leitor` makes of the return's first line (nullptr when there is none), built for
// both roads to a return (a list of lines, a file): a header that does not convert (a reader
// reads its header as it is built) is raised again as LinhaIlegivel says, as line 1.
std::unique_ptr<LeitorRetorno> LeitorDaPrimeira(
    TkbCobranca& ACobranca, const std::string* primeira,
    const std::function<std::unique_ptr<LeitorRetorno>(const std::string*)>& leitor);
// The lines of a return after its first one, given by `proxima` (each valid until the next
// call; nullptr after the last), read with `leitor`: each complete title to `lido`. Then, when
// the file's last line (the first when there is no other) is not the layout's trailer, the
// warning that the file may be cut is added to the collection's Avisos. A line that does not
// convert (LinhaRetorno's errors) is raised again as LinhaIlegivel says.
void LerLinhas(TkbCobranca& cobranca, LeitorRetorno& leitor, const std::string& primeira,
               const std::function<const std::string*()>& proxima, const TituloLido& lido);
// The conversion error of line `numero` of the collection's return raised again naming the file
// and the line: "O arquivo %s está danificado: a linha %d, " followed by the error, which names
// the field and its positions (LinhaRetorno); a file of any size is mended by its line.
[[noreturn]] void LinhaIlegivel(const TkbCobranca& cobranca, size_t numero, const EConvertError& e);

namespace arquivo {

// The context of a collection record.
struct Contexto : record::Context {
  const TkbCobranca* cobranca = nullptr;
  const TkbTitulo* titulo = nullptr;  // the title of the record (the first one for headers)
  int indice = 0;                     // the title's index in the list
  int titulos = 0;                    // the titles written before this record
  int linhas = 0;                     // the lines written before this record
};

// A field that cannot hold its value: `campo` names it (a property path or what the number
// is), `motivo` says why; the positions are those of the record being built.
struct CampoRecusado {
  std::string campo;
  int inicio = 0, largura = 0;
  std::string motivo;
  bool do_arquivo = false;  // a field of the collection, not of the title at hand
};

// A date with the mask "ddmmyy" or "ddmmyyyy" (or any other FormatDateTime takes), appended
// to `out` as FormatDateTime writes it.
void DataEm(std::string& out, const char* mascara, TDateTime data);

// A text of the context, read where it stands.
using Texto = std::function<std::string_view(Contexto&)>;
Texto DoTitulo(std::string TkbTitulo::*campo);
Texto DoCedente(std::string TkbCedente::*campo);
Texto DaContaCedente(std::string TkbContaBancaria::*campo);
Texto DoSacado(std::string TkbPessoa::*campo);
Texto DoEnderecoSacado(std::string TkbEndereco::*campo);
// The beneficiary account's stored bank code.
Texto BancoCedente();

// N(w): right-aligned with "0" fill (a text field the layout calls numeric, such as
// SeuNumero), by the engine's one rule (NumeroEm): beyond the width only leading zeros are
// dropped; a value that would lose any other character is refused, naming `campo`.
record::Value N(int w, const char* campo, Texto texto);
// N(w) of a numeric field the bank reads as digits (agency, account, nosso número, ...): a
// value with anything but digits (blanks around it aside), or that does not fit as N(w) fits,
// is refused, naming `campo`.
record::Value Digitos(int w, const char* campo, Texto texto);
// N(w) of a document number (CPF or CNPJ): its digits, the dots, slashes, dashes and blanks of
// its usual writing left out; refused with any other character or more than w digits but for
// leading zeros.
record::Value Documento(int w, const char* campo, Texto texto);
// N(w) of a whole number the file counts (a record's number, a count of records, days): a
// number that needs more than w digits, or a negative one, is refused naming `campo`.
record::Value Contagem(int w, const char* campo, std::function<long long(Contexto&)> numero);
// The days from the due date to another of the title's dates in w digits: more than w digits
// hold is refused naming `campo`.
record::Value Dias(int w, const char* campo, std::function<long long(Contexto&)> dias);
// The collection's NumeroArquivo in w digits, refused as Contagem does.
record::Value NumeroDoArquivo(int w);
// A(w): left-aligned with blank fill, upper-cased, accents folded, the leftmost w kept.
record::Value A(int w, Texto texto);
record::Value A(int w, const char* literal);
// The amount × 100 in whole cents (a half cent to the even cent), zero-filled to w digits. A
// negative amount, or one of `limite` cents or more (10^w when 0: what the field holds), is
// refused naming `campo`.
record::Value Centavos(int w, const char* campo, Currency TkbTitulo::*valor, int64_t limite = 0);
// The limit of a title's document amount: the engine's barcode holds up to 99.999.999,99.
inline constexpr int64_t kLimiteDocumento = 10'000'000'000;
// A date of the title with a date mask ("ddmmyy", "ddmmyyyy").
record::Value Data(const char* mascara, TDateTime TkbTitulo::*data);
// The title's due date with a date mask; a title without one is refused.
record::Value Vencimento(const char* mascara);
// The collection's DataArquivo with a date-time mask ("ddmmyy", "ddmmyyyy", "hhnnss").
record::Value DataDoArquivo(const char* mascara);
// The payer's address: A(w) of Rua + " " + Numero + " " + Complemento; the postal code fitted
// left-aligned to 8 with "0" (refused when it holds anything but digits); the state fitted
// right-aligned to 2 with blanks.
record::Value EnderecoSacado(int w);
record::Value CepSacado();
record::Value EstadoSacado();
// The beneficiary's or payer's inscription code from three texts in the order of
// TTipoInscricao.
record::Value InscricaoCedente(const char* fisica, const char* juridica, const char* outro);
record::Value InscricaoSacado(const char* fisica, const char* juridica, const char* outro);
// "A" or "N" from AceiteDocumento.
record::Value Aceite();

// The bank code of a title fitted to three characters with "0" (CodigoDoBanco: one that does
// not fit stays as it stands, the code of no bank).
std::string BancoDoTitulo(const TkbTitulo& titulo);
// "Titulo não pertence ao banco %s - %s" with the plug-in's code and name, followed by the bank
// the title is of and its nosso número and seu número.
[[noreturn]] void TituloDeOutroBanco(std::string_view codigo, std::string_view nome,
                                     const TkbTitulo& titulo);
// "Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s" for the title.
[[noreturn]] void OcorrenciaInvalida(const TkbTitulo& titulo);

// A writer of record tables: the header records (from the first title, first passed to
// `verificar_inicio`), the records of each title (each first passed to `verificar`), the
// trailer records; the checks raise to refuse. A field refused while a record is built raises
// the message that names the title, or the file for the collection's own fields and the
// trailers; a number the bank's code cannot carry, met where a title's record asks for its
// check digit (regras::NumeroNaoCabe), refuses that title in the rule's words.
class EscritorDeTabelas : public EscritorRemessa {
 public:
  using Verificar = std::function<void(const TkbTitulo&)>;
  EscritorDeTabelas(const TkbCobranca& cobranca, int largura,
                    std::vector<const record::Record*> inicio,
                    std::vector<const record::Record*> titulo,
                    std::vector<const record::Record*> fim, Verificar verificar,
                    Verificar verificar_inicio = {});
  int Largura() const override { return largura_; }
  void Inicio(const TkbTitulo& primeiro, record::LineSink& saida) override;
  void Titulo(const TkbTitulo& titulo, record::LineSink& saida) override;
  void Fim(record::LineSink& saida) override;

 private:
  void Gravar(const std::vector<const record::Record*>& registros, const TkbTitulo* titulo,
              record::LineSink& saida);
  Contexto c_;
  int largura_;
  std::vector<const record::Record*> inicio_, titulo_, fim_;
  Verificar verificar_, verificar_inicio_;
  int linhas_ = 0;
  std::string linha_;
};

// A line of a return file read by 1-based character positions; positions past its end read
// as empty (a short line gives what it has). It refers to the line, which must outlive it.
class LinhaRetorno {
 public:
  explicit LinhaRetorno(const std::string& linha);
  size_t Tamanho() const { return tamanho_; }  // in characters
  // Positions de to ate, as they stand.
  std::string Campo(int de, int ate) const;
  // The same, put into `destino` (whose room it reuses).
  void Em(int de, int ate, std::string& destino) const;
  bool Igual(int de, int ate, std::string_view texto) const { return Campo(de, ate) == texto; }
  // Trimmed of blanks and control characters at both ends.
  std::string Aparado(int de, int ate) const;
  // The conversions below raise EConvertError with the platform's message after the field:
  // `campo` (a property path) and its positions
  // ("ValorDocumento (153-165): '' is not a valid floating point value"); for a field past the
  // line's end, the line's length too. A number the line's end cuts (it begins on the line and
  // ends past it) is refused as it stands: the digits it has are not the field's number.
  //
  // The platform's integer reading of the positions ("'%s' is not a valid integer value"); with
  // `aparar` of the text trimmed first.
  long long Inteiro(int de, int ate, const char* campo, bool aparar = false) const;
  // An amount in cents: the platform's floating-point reading of the positions divided by 100
  // ("'%s' is not a valid floating point value"); `aparar` trims the text first.
  Currency Valor(int de, int ate, const char* campo, bool aparar = false) const;
  // A date as day, month and year at the positions given (a year of two digits is 19yy above
  // 69, else 20yy); a field all of zeros or all of blanks is no date (0), and so is one past the
  // line's end (a line whose last blanks were stripped). Raises the integer conversion error,
  // "Invalid argument to date encode", or for a date the line's end cuts "'%s' is not a valid
  // date".
  TDateTime Data(int dia, int mes, int ano, int digitos_ano, const char* campo) const;

 private:
  long long LerInteiro(int de, int ate, bool aparar) const;
  Currency LerValor(int de, int ate, bool aparar) const;
  TDateTime LerData(int dia, int mes, int ano, int digitos_ano) const;
  // The error `e` of the positions de to ate raised again naming `campo` and them.
  [[noreturn]] void Ilegivel(int de, int ate, const char* campo, const EConvertError& e) const;
  // The positions read as a whole number when they are digits only (of an ASCII line).
  bool Digitos(int de, int ate, int64_t& valor) const;
  const std::string& linha_;
  bool ascii_;
  size_t tamanho_;
};

// Blanks and control characters removed at both ends (the platform's Trim).
std::string Aparar(std::string_view texto);

// A number the bank gives back as it was registered (a nosso número): the digits of the
// positions, the blanks around them and the zeros in front of them dropped, as the engine's
// fitting rule drops them (they change no number): "00000000000000151" and "       0000000151"
// are 151, "14000000000000151" stands; a field of zeros is "0", a blank one "". A field with
// anything but digits is no number to fit: it is taken trimmed, as it stands.
std::string NumeroLido(const LinhaRetorno& l, int de, int ate);

// The file's date and number from the return's header (or batch header): DataArquivo from the
// day at `dia` (then month and year, the year of `digitos_ano` digits), NumeroArquivo from the
// positions `numero_de` to `numero_ate` trimmed; a field that does not convert is named.
void ArquivoLido(const LinhaRetorno& l, TkbCobranca& cobranca, int dia, int digitos_ano,
                 int numero_de, int numero_ate);

// The kind of inscription a return gives: `fisica` a person, `juridica` a company, any other
// text tiOutro.
TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica,
                             std::string_view juridica);

// The first line of a return, after the collection's titles are cleared; raises "O retorno
// está vazio. Não há dados para processar" when there is none.
const std::string& PrimeiraLinha(TkbCobranca& cobranca, const std::string* primeira);
// The same for a reader of one record width: a first line of another length sets laOutro and
// raises "Tamanho de registro diferente de %d bytes. Tamanho = %d bytes"; else the collection
// takes `layout`.
const std::string& PrimeiraLinha(TkbCobranca& cobranca, const std::string* primeira,
                                 size_t largura, TLayoutArquivo layout);
// "Este não é um retorno de cobrança do banco %s - %s" with the plug-in's code and name.
[[noreturn]] void RetornoDeOutroBanco(std::string_view codigo, std::string_view nome);

// ---- What the CNAB 400 layouts share ----

// The CNAB 400 trailer: "9", blanks, and at 395-400 the number of records (titles + 2).
const record::Record& TrailerCnab400();
// The writer of a CNAB 400 remittance: the header, one detail per title (each title first
// passed to `verificar`), the trailer.
std::unique_ptr<EscritorRemessa> EscritorCnab400(const TkbCobranca& cobranca,
                                                 const record::Record& header,
                                                 const record::Record& detalhe,
                                                 EscritorDeTabelas::Verificar verificar);
// The reader of a CNAB 400 return's details: every line after the header that begins with "1"
// becomes a new title of the file's bank and beneficiary name, filled by `ler`; the trailer
// begins with "9".
std::unique_ptr<LeitorRetorno> LeitorCnab400(std::string banco, std::string cedente,
                                             void (*ler)(const LinhaRetorno&, TkbTitulo&));
// The fields every CNAB 400 return detail has in the same places: the beneficiary's kind
// (002-003) and document (004-017), agency (018-021), the amounts (153-165, 176-188, 215-227,
// 228-240, 241-253, 267-279, 280-292 trimmed) and the payer's name (325-354). SeuNumero, which
// begins at 038, ends where each bank's nosso número begins: the readers take it.
void LerComunsCnab400(const LinhaRetorno& l, TkbTitulo& t);

}  // namespace arquivo

// The collection-file operations of the plug-ins that have their own files, one source per
// layout. Each record list names the layout's record tables (for the tests of their positions).
using Registros = std::vector<std::pair<std::string, const record::Record*>>;

namespace cnab400_341 {  // CNAB 400 of banks 341 and 653
std::unique_ptr<EscritorRemessa> Escritor(const PluginBanco& self, const TkbCobranca& ACobranca);
std::unique_ptr<LeitorRetorno> Leitor(const PluginBanco& self, TkbCobranca& ACobranca,
                                      const std::string* primeira);
Registros RegistrosCnab400();
}  // namespace cnab400_341

namespace banco104 {
// The list operations: by the collection's LayoutArquivo, CNAB 240 or CNAB 400 (laOutro answers
// False and touches nothing); by the first line's length, 240 or 400 characters.
bool GerarRemessa(const PluginBanco& self, TkbCobranca& ACobranca, StringList& Remessa);
bool GerarRemessaCNAB240(TkbCobranca& ACobranca, StringList& Remessa);
bool GerarRemessaCNAB400(TkbCobranca& ACobranca, StringList& Remessa);
bool LerRetornoCNAB240(TkbCobranca& ACobranca, const StringList& Retorno);
bool LerRetornoCNAB400(TkbCobranca& ACobranca, const StringList& Retorno);
// The writer by the collection's LayoutArquivo (laOutro: nullptr, no file).
std::unique_ptr<EscritorRemessa> Escritor(const PluginBanco& self, const TkbCobranca& ACobranca);
// The reader by the first line's length; another length sets laOutro and raises "Tamanho de
// registro inválido: %d".
std::unique_ptr<LeitorRetorno> Leitor(const PluginBanco& self, TkbCobranca& ACobranca,
                                      const std::string* primeira);
std::unique_ptr<EscritorRemessa> EscritorCNAB240(const TkbCobranca& ACobranca);
std::unique_ptr<EscritorRemessa> EscritorCNAB400(const TkbCobranca& ACobranca);
std::unique_ptr<LeitorRetorno> LeitorCNAB240(TkbCobranca& ACobranca, const std::string* primeira);
std::unique_ptr<LeitorRetorno> LeitorCNAB400(TkbCobranca& ACobranca, const std::string* primeira);
Registros RegistrosCnab240();
Registros RegistrosCnab400();
}  // namespace banco104

}  // namespace kb::boleto
