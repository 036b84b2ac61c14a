// The ERP's shared database helpers (unit U_Kemto): configuration values, the session's company
// and user, the server's clock, sequences, value lists for IN clauses, rights. Each runs one
// short-lived query on Data_Base inside the host's transaction; none commits.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frame/data_module.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/variant.h"

namespace kb::frame {

// The name of a table, column or sequence as fixed text of the calling code: a string literal
// made only of identifier characters and dots (blanks around are allowed and trimmed), checked
// when the code is compiled. Checked() takes a text known only at run time and raises
// EDatabaseError for anything but such a name.
class SqlName {
 public:
  consteval SqlName(const char* text) : text_(text) {
    if (!Valid(text_)) throw "not a SQL name";  // a compile error: names are fixed identifiers
  }
  // Views the text: keep it alive while the name is used.
  static SqlName Checked(std::string_view text);
  std::string str() const;  // trimmed

  static constexpr bool Valid(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    if (a == b) return false;
    bool start = true;
    for (size_t i = a; i < b; ++i) {
      char c = s[i];
      bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
      bool digit = c >= '0' && c <= '9';
      if (c == '.') {
        if (start) return false;
        start = true;
        continue;
      }
      if (start ? !letter : !(letter || digit || c == '$' || c == '#')) return false;
      start = false;
    }
    return !start;
  }

 private:
  struct RuntimeTag {};
  SqlName(std::string_view text, RuntimeTag) : text_(text) {}
  std::string_view text_;
};

// Globals the base forms maintain; nothing in the library reads them.
extern std::string NomeFormAtivo;
extern bool FormCriado;

// A company logo as stored (the image file's bytes).
struct TBitmap {
  std::string Data;
};

// Whether the session's user may carry out the action on the form, from KEMTO.PERMISSAO_USUARIO
// (a row for the user, the action and the form or "*"). No when it cannot tell.
bool TemPermissao(const std::string& acao, const std::string& formulario);
// The company's name in capitals; "<Todas>" for a code of 0 or less; "" when there is none.
std::string NomeEmpresa(double codigo_empresa);
// The current company's logo, or null (no row, no logo, any failure).
std::unique_ptr<TBitmap> LogotipoEmpresa();
// The database user of the session.
std::string UsuarioBanco();
// The column's value in the row whose key column equals the key (bound as text); null when
// there is no row. The condition, when not empty, is a fixed condition over columns of the
// table (no literals, no parameters); anything else raises EDatabaseError.
Variant BuscaValor(SqlName tabela, SqlName coluna, SqlName coluna_chave, std::string_view condicao,
                   const Variant& valor_chave);
// A column of the one-row KEMTO.CONFIG_KEMTO; null when the table is empty.
Variant ValorConfiguracao(SqlName coluna);
// The session's current company (an integer).
Variant EmpresaAtual();
// The next value of the sequence. Raises Exception("Sequence <name> não existe!") with the
// database's message after it.
double ProximoSequencial(SqlName sequencia);
// The database server's date and time.
TDateTime DataHoraServidor();
// Empties the value list of the key.
void LimpaClausulaIn(int chave);
// Adds a value to the list of the key: numbers go to NUMERO, date-times to DATA, texts to
// CARACTER; any other value raises Exception("Tipo de dado inválido!").
void InsereClausulaIn(int chave, const Variant& valor);

}  // namespace kb::frame
