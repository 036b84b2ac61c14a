// What the fields of every supplier-payment record are made of, whatever the layout: the current
// rows of the host's datasets (Q_Pagamento, Q_Parametro, Q_Lote, Q_Arquivo), the amounts worked
// out for the item, the totals of the file being written and the clock of the writing.
#pragma once

#include "platform/datetime.h"
#include "platform/amount_sum.h"
#include "platform/variant.h"
#include "record/record.h"
#include "record/row.h"

namespace kb::remittance {

// The totals of the file being written: what the written-file check compares with the file
// (the password dialog's qtde_registros_arquivo, qtde_registros_controle and
// valor_total_gerado, and QtdeRegistrosDetalhe). They start at 0 when the file is opened.
struct FileTotals {
  double qtde_registros_detalhe = 0;   // detail records
  double qtde_registros_arquivo = 0;   // every record of the file
  double qtde_registros_controle = 0;  // headers and trailers
  AmountSum valor_total_gerado;        // the amounts to pay written (exact to the cent)
  // What the items order, summed by the writer for a member whose expected amount is Summed
  // (the password dialog's valor_total).
  AmountSum valor_total;
};

// The amounts of one item, worked out before its records by the bank's own rules.
struct ItemAmounts {
  double first_addition = 0;
  double second_addition = 0;
  double rebate = 0;
  double discount = 0;
  double additions = 0;    // what the payee adds: expenses, fine, interest
  double discounts = 0;    // what the payee gives up: rebate and discounts
  double valor_bruto = 0;  // VALOR_BRUTO: the amount the bank is told to pay
  double nominal = 0;      // the document's own value: VALOR_BRUTO - additions + discounts
};

// Which of the host's datasets a column is read from.
enum class Dataset { Pagamento, Parametro, Lote, Arquivo };

// The context of a supplier-payment record. A layout with working values of its own derives
// from it.
struct PaymentContext : record::Context {
  record::Row* pagamento = nullptr;  // Q_Pagamento
  record::Row* parametro = nullptr;  // Q_Parametro
  record::Row* lote = nullptr;       // Q_Lote
  record::Row* arquivo = nullptr;    // Q_Arquivo
  FileTotals* totals = nullptr;      // of the file being written
  ItemAmounts amounts;               // of the current item
  TDateTime now = 0;                 // the clock when the writing began
};

// The row of a dataset; raises Exception when the record is built without it.
record::Row& RowOf(PaymentContext& ctx, Dataset dataset);

// A column of one of the host's datasets, as a field's value (its text) or as a number.
struct Column {
  Dataset dataset;
  record::ColumnName name;
  operator record::Value() const;  // the column's text, as AsString gives it
};
inline Column Q_Pagamento(const char* n) { return {Dataset::Pagamento, record::ColumnName(n)}; }
inline Column Q_Parametro(const char* n) { return {Dataset::Parametro, record::ColumnName(n)}; }
inline Column Q_Lote(const char* n) { return {Dataset::Lote, record::ColumnName(n)}; }
inline Column Q_Arquivo(const char* n) { return {Dataset::Arquivo, record::ColumnName(n)}; }
const Variant& ValueOf(PaymentContext& ctx, const Column& column);
// The column's text, as AsString gives it.
std::string TextOf(PaymentContext& ctx, const Column& column);

// Numeric sources.
record::NumberSource Num(Column column);                // the column as a number (null: 0)
record::NumberSource DateOf(Column column);             // the column as a date-time (null: 0)
record::NumberSource Num(double ItemAmounts::*member);  // an item amount
record::NumberSource Num(double FileTotals::*member);   // a count of the file
record::SumSource Sum(AmountSum FileTotals::*member);   // a total of the file
record::NumberSource Now();                             // the clock when the writing began

// "1" when the column holds "F" (a natural person), else "2".
record::Value PersonKind(Column column);

// The fault logged when a trailer cannot hold what the payment sums: `of` names what the
// trailer closes ("do pagamento 141", "do lote da modalidade 11 e finalidade 22 do pagamento
// 16"), `trailer` the record ("trailer do arquivo"), `field` the field that would come out too
// long. "O total do pagamento 141, 10.000.000.016.546,24, não cabe nas posições 125-139 do
// trailer do arquivo, de 15 dígitos (até 9.999.999.999.999,99): divida o pagamento".
std::string TrailerFault(const std::string& of, const std::string& trailer, const record::LongField& field);
// The fault logged on an item when an amount of its record cannot be written in its field:
// "O valor 9.999.999.999.999,99 não cabe nas posições 195-204 do registro do item, de 10 dígitos
// (até 99.999.999,99): o arquivo do banco não comporta esse valor!".
std::string ItemFieldFault(const record::LongField& field);

}  // namespace kb::remittance
