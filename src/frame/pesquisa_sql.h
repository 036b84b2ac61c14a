// Statement editing of the search dialogs: the frame around the caller's statement, the search
// condition and the sort clause, as pure functions over SQL lines. The dialogs apply them.
#pragma once

#include <string>

#include "platform/stringlist.h"

namespace kb::frame {

// The two comment lines that mark where the condition and the sort clause go.
inline constexpr const char* kClausulaWhere = "/* Clausula WHERE */";
inline constexpr const char* kClausulaOrderBy = "/* Clausula ORDER BY */";

// The bound parameter that carries the typed search text in the dialogs' statements.
inline constexpr const char* kParametroPesquisa = "KB_PESQUISA";

// The comparison that follows the column in a search condition, and the value to bind.
struct TPredicado {
  std::string comparacao;  // "LIKE", "=", "<", ...
  std::string valor;       // the bound text
};

// Predicado of the wrapping dialogs: "Contendo", "Iniciado", "Finalizado" compare with LIKE
// ("%v%", "v%", "%v"); "=", "<", "<=", ">", ">=", "<>" compare with themselves. The value is
// trimmed first. Any other operator raises kb::Exception: it would otherwise reach the SQL text.
TPredicado Predicado(const std::string& operador, const std::string& valor);

// How the typed text meets the column (the case buttons).
enum class TCaixaPesquisa { Maiusculas, Minusculas, Identico };

// A column name in double quotes, a double quote inside it doubled.
std::string ColunaEntreAspas(const std::string& coluna);

// The condition line of a search: "WHERE " + column (inside UPPER/LOWER as the case asks) + " "
// + comparison + " :KB_PESQUISA". `valor` receives the text to bind (cased as the column).
std::string LinhaCondicao(const std::string& coluna, TCaixaPesquisa caixa,
                          const std::string& operador, const std::string& texto,
                          std::string& valor);

// The wrapping dialogs' frame: "SELECT * FROM (", sql, ")", the two comment lines, and (when
// order_field is not empty) "ORDER BY " + the trimmed field in double quotes.
StringList MontaMolduraPesquisa(const std::string& sql, const std::string& order_field = {});
// The selection dialog's frame: "SELECT T.*  FROM (", sql, ") T ", the two comment lines.
StringList MontaMolduraSelecao(const std::string& sql);

// Puts a search condition into the frame: drops the old condition (the lines from the last WHERE
// comment up to the last ORDER BY comment), then inserts the WHERE comment and the condition
// there. The sort clause stays.
void InsereCondicao(StringList& sql, const std::string& condicao);

// Sort by a clicked title: drops the last ORDER BY comment and every line after it, then appends
// that comment and "ORDER BY " + the quoted column. The condition stays. Without the comment the
// sort is appended at the end.
void InsereOrdenacao(StringList& sql, const std::string& coluna);

// OrdenaGrid's rewrite of a free statement S (its lines, each ending in CR LF): splits it at the
// first "where" and the first "order by" (in any case), keeps the condition and puts the sort on
// the column, ascending, or descending when S is already sorted ascending on it; a statement
// sorted exactly on the quoted column loses its sort. Gives the new text (one line).
std::string OrdenaSQL(const std::string& s, const std::string& coluna);

// The search pattern of TF_PesquisaGlobal for the text typed (trimmed, in capitals).
enum class TModoPesquisa { Conteudo, IniciadoPor, FinalizadoPor };
std::string PadraoPesquisa(TModoPesquisa modo, const std::string& texto);

// The activity line of the selection dialog: only active rows, only inactive rows, or both (an
// empty line). The column name must be a plain identifier (EConvertError otherwise).
std::string LinhaAtivo(const std::string& coluna, bool ativos, bool inativos);

}  // namespace kb::frame
