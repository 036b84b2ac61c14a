// The SQL texts of the collection-instruction form and their editing, as pure functions over
// lines: the four texts of the title list, the frame of a search with its condition, the lines
// that keep or leave out the titles of a value list of KEMTO.CLAUSULA_IN, the sort by a column
// and the account list of a species change. A value the user typed never enters a text: it
// travels as the bound parameter that the condition names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/db.h"
#include "platform/stringlist.h"
#include "platform/variant.h"

namespace kb::instructions {

// Keys of KEMTO.CLAUSULA_IN: the hits of every search-and-add since the form was shown (0), a
// list nobody fills here (5), the titles of the pending instructions (6).
inline constexpr int kChaveAcumulados = 0;
inline constexpr int kChaveNaoUsada = 5;
inline constexpr int kChavePendentes = 6;

// The comment that marks where the sort by a clicked column begins.
inline constexpr const char* kClausulaOrderByT = "/* Clausula ORDER BY T */";

// The texts of the title list: open titles of KEMTO_FIN.V_TITULO_RECEBER with the two company
// conditions (parameters empresa and codigo_empresa_local, 0 letting every value through); the
// same with the due date or the issue date between data_inicial and data_final; and the open
// titles of closed shipment folders that no instruction for the bank has touched, narrowed to
// a title kind (parameter CODIGO_ESPECIE) when `especie` is set.
StringList SqlTitulos();
StringList SqlTitulosVencimento();
StringList SqlTitulosEmissao();
StringList SqlPastasFechadas(bool especie);

// "SELECT * FROM (", the template's lines and ")": the list a search or a search-and-add starts
// from.
StringList EnvolveModelo(const StringList& modelo);
// The frame of a search: the template enveloped, the WHERE comment line and the ORDER BY
// comment line, with the condition put between them.
StringList MontaPesquisa(const StringList& modelo, const std::string& condicao);
// The list rebuilt from a saved text: "SELECT * FROM ( ", its lines, " ) " and, when there are
// pending titles, the line that leaves out the titles of key 6.
StringList MontaLista(const StringList& base, bool com_pendentes);
// The line that keeps only the rows whose "Chave" is (or is not) among the NUMERO values of the
// key in KEMTO.CLAUSULA_IN.
std::string LinhaChaves(int chave, bool entre);

// The condition of a search on the list's field: "WHERE", the field in double quotes and the
// comparison of the operator ("Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=",
// "<>") with the bound parameter. The value (trimmed) is what the database compares, as the ERP's
// database converts the typed text: a date field against the date typed "dd/mm/yyyy", a number
// field against the number typed (decimal comma), LIKE on a date or number field against the
// field's text; an empty value compared is null. A text that does not convert raises
// EConvertError; an operator outside the nine raises kb::Exception.
struct TCondicao {
  std::string linha;
  Variant valor;
};
TCondicao CondicaoPesquisa(const std::string& campo, db::FieldType tipo,
                           const std::string& operador, const std::string& valor);

// The sort by a clicked column: the text before the sort comment when it has one, else the
// text wrapped as "SELECT * FROM (" ... ") X"; then the comment and "ORDER BY" the field in
// double quotes (inner quotes doubled). A second sort replaces the first.
void OrdenaPor(StringList& sql, const std::string& campo);

// The accounts a species change may take: the accounts of the bank whose company is the local
// company or the company the local one is a branch of (KEMTO_FIS.FILIAL), by bank and number.
// The two codes enter the text as whole numbers.
std::string SqlContas(int64_t codigo_banco, int64_t codigo_empresa_local);

}  // namespace kb::instructions
