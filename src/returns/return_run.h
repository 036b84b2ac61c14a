// The course of a return-file run that every payment return reader shares: empty the result,
// count the lines, read the records, look each item up, write the result rows, end by the
// reader's rule. A bank reader adds its header test, its record selection and its fields.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/datetime.h"
#include "platform/stringlist.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/variant.h"
#include "returns/returns.h"

namespace kb::db {
class Field;
class Lookup;
class Query;
}

namespace kb::returns {

// One line of a return file. Positions are 1-based and count characters (the file is decoded
// from Windows-1252); a position past the end of a short line reads as empty, so a damaged
// line never reads out of range.
class Record {
 public:
  Record() = default;
  explicit Record(std::string line) { Assign(std::move(line)); }
  void Assign(std::string line);
  // The same, exchanging buffers: `line` is left with the record's former line, whose room
  // the next read reuses.
  void Exchange(std::string& line);
  // A line as the file holds it, not decoded: each byte a character (Windows-1252), so that
  // positions are those of the decoded line; a field of it is a field's bytes.
  void AssignBytes(std::string_view bytes);
  // A line as the file holds it, decoded from Windows-1252; `ascii` tells that every byte is
  // plain ASCII (the line is then its bytes).
  void AssignDecoded(std::string_view bytes, bool ascii);

  const std::string& Line() const { return line_; }
  size_t Length() const { return chars_ ? chars_ : line_.size(); }  // in characters
  // The len characters from position pos, as they stand.
  std::string Raw(int pos, int len) const;
  // The same, trimmed of blanks at both ends (how every field is used).
  std::string Field(int pos, int len) const;
  // The same as a view of the record's line, valid until the record changes. Most fields (a
  // code, a number, a date) fill their width: nothing to trim, and no call made.
  std::string_view FieldView(int pos, int len) const {
    const std::string_view v = View(pos, len);
    if (v.empty() || (v.front() != ' ' && v.back() != ' ')) return v;
    return TrimView(v);
  }
  bool Is(int pos, std::string_view text) const { return View(pos, static_cast<int>(text.size())) == text; }
  // True when the len characters from position pos are all there and all digits.
  bool Digits(int pos, int len) const;

 private:
  // Inline: every field of every line is read through it.
  std::string_view View(int pos, int len) const {
    if (len <= 0) return {};
    const size_t start = static_cast<size_t>(std::max(pos, 1) - 1);
    const size_t length = Length();
    if (start >= length) return {};
    const size_t count = std::min(static_cast<size_t>(len), length - start);
    if (!chars_) return std::string_view(line_).substr(start, count);
    return DecodedView(start, count, length);
  }
  // The characters [start, start + count) of a line that is not plain ASCII.
  std::string_view DecodedView(size_t start, size_t count, size_t length) const;
  // The offsets of the characters of a line that is not plain ASCII.
  void CountCharacters();
  std::string line_;
  // The byte offset of each character, the first chars_ of them; chars_ is 0 for a plain ASCII
  // line (each byte a character).
  std::vector<uint32_t> offsets_;
  size_t chars_ = 0;
};

// A field of a record: the len characters from position at; len 0 is a field the record does
// not have (it reads as empty).
struct Pos {
  int at = 0;
  int len = 0;
};

// The values of one result row of Q_Retorno as a reader decides them. An empty text or an
// empty optional leaves the column as the newly inserted row has it.
struct ResultRow {
  // Made and let go out of line: a reader's loop holds one a record, and its members' code stays
  // in one place.
  ResultRow();
  ~ResultRow();
  ResultRow(const ResultRow&) = default;
  ResultRow& operator=(const ResultRow&) = default;
  ResultRow(ResultRow&&) = default;
  ResultRow& operator=(ResultRow&&) = default;
  // Every member as a new row has it, the texts emptied in place: a reader that builds its rows
  // in one keeps their room from row to row. A member added below is cleared here too.
  void Clear();

  std::optional<double> id;
  std::string situacao;
  std::string cgc;
  std::string fornecedor;
  std::optional<double> banco;
  std::string agencia, digito_agencia;
  std::optional<double> conta_corrente;
  std::string digito_conta_corrente;
  bool account_form = false;  // CAMPO_TOTAL: bank/agency-digit/account-digit, else bank/name
  // CAMPO_TOTAL in a form of the reader's own, in place of the forms above: the pieces joined in
  // order, each the value of a column as the dataset gives it back or a literal text. An empty
  // form leaves the column empty.
  struct TotalPiece {
    const char* column;  // "BANCO"; nullptr for the literal text
    std::string text;
  };
  std::optional<std::vector<TotalPiece>> campo_total_form;
  std::string numero_pagamento;
  std::optional<double> valor_documento, valor_pagamento;
  std::optional<double> tipo_documento, forma_pagamento;
  std::optional<TDateTime> data_vencimento, data_pagamento;
  std::array<std::string, 5> ir;
  std::string numero_titulo;
  std::string tipo;
  std::optional<double> codigo_banco, id_titulo_pagar_modalidade;
  std::optional<double> processar, agendamento;
};

// What the item lookup found.
struct Item {
  Variant sequencial_titulo_pagar;
  Variant id_titulo_pagar_modalidade;
  Variant sequencial_pagamento;  // the payment the item is of
};

// A line the run could not use although it answers an item (a field that does not convert),
// or whose lookup failed in the database. The run reads on and tells the user at the end.
struct SkippedLine {
  int line = 0;  // 1-based line number in the file
  std::string reason;
};

// Status words of the result rows.
inline constexpr const char* kStatusOk = "OK";
inline constexpr const char* kStatusRejeitado = "REJEITADO";

// Captions of Label8.
inline constexpr const char* kCaptionPagamentos = "Confirmação de Pagamentos";
inline constexpr const char* kCaptionAgendamento = "Confirmação de Agendamento";
inline constexpr const char* kCaptionConsistencia = "Consistência de Arquivo";

// The warning for a file that is no return file, for a reader without a message of its own.
inline constexpr const char* kMsgNaoERetorno = "Atenção! O arquivo não é um arquivo de retorno!";

// The warning for a remittance file given as a return file.
inline constexpr const char* kMsgArquivoRemessa =
    "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!";

// Where a layout's file header names the bank that wrote the file: the code's positions, and
// the text a header of the layout begins with, when only such a header names its bank there
// (nullptr: every header does). A layout whose header names no bank has no positions.
struct BankField {
  Pos at;
  const char* form = nullptr;
};

// A bank whose payment returns have a reader of their own, and that reader's export (the name a
// bank's register row gives for its returns).
struct OwnReader {
  int bank;
  const char* export_name;
};

// What a reader's layout is to the run: its name and its payment records, as the user is told
// when a file holds none, and the test of such a record, which sees each line as the file holds
// it (Record::AssignBytes).
struct Layout {
  const char* name;  // "CNAB 240"
  std::string records;  // "segmentos A, J, O ou N"
  std::function<bool(const Record&)> is_record;
};

// Where a layout's file header names the company's account that the file answers for: its
// agency and its account number, each as the remittance writes them (the first characters of
// the account's value that fill the field, zeros before them), their check digits left out. A
// layout whose header names no account (Pag-For), or only its agency (Safra), leaves the rest
// without positions.
struct AccountField {
  Pos agencia, conta;
};

// The items a run has answered: for each kind of row (a run has one or two), the keys in an
// open-addressed table, so that a lookup or an addition costs no allocation and no tree walk;
// the whole keys of one range (Dense) as a bit each, in key order.
class AnsweredItems {
 public:
  bool Contains(std::string_view tipo, double key) const;
  // Adds the key; false when it was there already.
  bool Add(std::string_view tipo, double key);
  // Room for this many keys of each kind, so that the table does not grow while they come.
  void Reserve(size_t keys);
  // The whole keys from `first` to `first + count - 1` are kept as bits, in key order: a file of
  // one payment's items (the range its items were looked up over) answers its keys without a
  // probe of the table, and consecutive keys share their cache line. Any other key, before or
  // after, goes to the table.
  void Dense(double first, size_t count);

 private:
  struct Kind {
    std::string tipo;
    std::vector<double> slots;  // NaN marks a free slot (a key is never NaN); none until a key
    size_t count = 0;
    std::vector<uint64_t> dense;  // a bit for each key of the dense range
  };
  static size_t SlotOf(double key, size_t mask);
  static bool InTable(const Kind& kind, double key);
  Kind& KindOf(std::string_view tipo);
  // The key's bit in the dense range; false when the key lies outside it.
  bool DenseBit(double key, size_t& bit) const;
  std::vector<Kind> kinds_;
  size_t reserve_ = 0;
  double dense_first_ = 0;
  size_t dense_count_ = 0;
};

// The state of one run over the host's return form. The form is reached through the host's
// form variable each time (the host owns it); the run owns the open file.
class ReturnRun {
 public:
  explicit ReturnRun(ReturnForm*& form);
  ~ReturnRun();  // closes the file on every way out
  ReturnRun(const ReturnRun&) = delete;
  ReturnRun& operator=(const ReturnRun&) = delete;

  ReturnForm& form() const { return *form_; }

  // The start of the course: empties Q_Retorno, disables b_processa until the end rule
  // sets it, counts the lines of the file named in Edit2 and the payment records of the
  // reader's layout among them, repaints the form and reopens the file. Raises EInOutError when
  // the file cannot be opened or read; refuses an empty file, naming it. A line longer than
  // any layout's (past TextFileReader::kMaxLineLength) means the file is no return file: the
  // run is refused with the reader's message for a file that is not of its layout (here or
  // when such a line is read later). `each_line`, when given, sees every line as it is
  // counted, as the file holds it (Record::AssignBytes): what a reader needs of the whole file
  // before it reads it is found in the same pass.
  void Begin(const Layout& layout, const std::string& not_a_return_file = kMsgNaoERetorno,
             const std::function<void(const Record&)>& each_line = {});
  int lines() const { return lines_; }  // n

  // Refuses, naming the file and what it lacks, a file in which no line is a payment record of
  // the reader's layout: another layout's file, a collection return, a file of headers and
  // trailers alone. Called once the header's own tests (a remittance, another bank) are made,
  // so that those say what the file is.
  void RequireRecords();

  // The next line of the file; false at its end. An end of file met here still leaves an empty
  // record (as reading past the end gives an empty line). A line holding a NUL byte is damaged:
  // it comes as an empty record and is kept as a skipped line.
  bool ReadLine(Record& record);
  // The same for a reader that numbers the records it chooses with `counted`: a damaged line
  // counts as one of them exactly when `counts` chooses it as the file holds it (each NUL byte
  // read as a blank), so that it keeps the number it would have had and every record after it
  // keeps its own, whatever the line was. Nothing of the damaged line goes further: the reader
  // still gets an empty record.
  template <class Counts>
  bool ReadRecord(Record& record, int& counted, const Counts& counts) {
    if (!ReadLine(record)) return false;
    if (damaged_ && counts(left_out_)) ++counted;
    return true;
  }
  int line_number() const { return line_number_; }  // of the last line read, 1-based

  // Shows the warning with an OK button, closes the file and raises the silent abort; the
  // result stays empty.
  [[noreturn]] void Refuse(const std::string& message);

  // The item lookup: a query of the given lines on Data_Base with the parameter sequencial,
  // opened for this record, that gives the item's columns and its payment
  // (sequencial_pagamento). Empty when no item answers, or when the item found is not of a
  // sent payment of the file's bank and account (OwnPayment): the file answers for its own
  // payments alone. A database error counts as not found and is kept as a skipped line. The
  // query is made once a run for each text and opened again
  // with each new value: the same statement, without a new query each time. When the host holds
  // no transaction, the lookups read in one of their own (one view of the items, the database's
  // locks taken once rather than for each lookup), ended by Finish or when the run ends; the run
  // writes nothing in it.
  std::optional<Item> LookUp(const StringList& sql, double sequencial);
  // The items of these keys looked up ahead, for the lookups of `sql` (the same list), with one
  // statement over the range of the keys (`range_sql`: parameters primeiro and ultimo, the key as
  // its first column, then the lookup's columns): when they are at least kAheadFrom whole numbers
  // close together (a file of one payment's items). LookUp of `sql` then answers a key of the
  // range from those rows (the rows the key's own lookup reads, in the same view of the items);
  // any other key is looked up alone, and so is every key when the statement fails.
  static constexpr size_t kAheadFrom = 256;
  void LookUpAhead(const StringList& sql, const StringList& range_sql, const std::vector<double>& keys);
  // The same lookup with a text parameter of the given name in place of sequencial (the
  // tracking code of a title's modality); it finds no item, and no payment is asked of it.
  std::optional<Item> LookUp(const StringList& sql, const char* param, const std::string& value);

  // Names the account the file answers for where its header names one (FileAccount), after
  // CheckBank has named its bank.
  void FileAccount(const Record& header, const AccountField& field);

  // Adds one row to Q_Retorno with the row's values (as assignments to its fields would keep
  // them), CAMPO_TOTAL built from the values as the dataset keeps them. A value that does not
  // convert to its field raises and adds nothing. Counts a "REJEITADO" row, and notes that the
  // item (of the row's TIPO, by its key) has its row.
  void WriteRow(const ResultRow& row, double item_key);
  // True when an earlier record of this run gave the item a row: a layout that carries the
  // reference in two records of one item (a PIX QR code payment: segments A and J) answers it
  // once, so that the host never settles one item twice.
  bool Answered(std::string_view tipo, double item_key) const { return answered_.Contains(tipo, item_key); }
  bool any_rejected() const { return rejected_; }

  // A matched line whose fields do not convert: no row, the run reads on.
  void Skip(const std::string& reason);
  const std::vector<SkippedLine>& skipped() const { return skipped_; }

  // The end of the course: closes the file, moves Q_Retorno to its first row, sets
  // b_processa, then tells the user about the lines that were skipped, if any.
  void Finish(bool enable_processa);

  // Sets tipo_arquivo_retorno and the caption that names that kind.
  void SetKind(int tipo, const char* caption);

  // Refuses another bank's file before any row: the bank the file header names (at 001-003 of
  // a CNAB 240 file header, whatever the reader's layout, else at the layout's own positions)
  // must be the reader's `bank`, or a bank whose register row names the reader's export for
  // its returns (KEMTO_FIN.BANCO.RETORNO_PAGAMENTO_ELETRONICO). Bank 0: the reader of the banks
  // that have no reader of their own: a bank whose register row names another reader, or,
  // when its row names none, a bank that has its own reader here (`own_readers`, asked for
  // bank 0 only), is refused, naming that reader. A header that names no bank is taken, but for
  // a layout that names it in every header of its form: a header of another form is refused as
  // no return file of the reader's bank. The bank the file names, else the reader's, is the
  // file's bank (OwnPayment).
  void CheckBank(const Record& header, const BankField& field, int bank, const char* reader_export,
                 std::span<const OwnReader* const> own_readers = {});

 private:
  // The columns of Q_Retorno, found once a run (in the order of WriteRow).
  std::vector<db::Field*> columns_;
  // The fields of Q_Retorno: how many, and the field of each column of WriteRow.
  size_t fields_ = 0;
  std::vector<int> column_fields_;
  // A row's values in the order of the fields, kept from row to row: each row sets those of the
  // columns of WriteRow, and the fields that are none of them stay null.
  struct RowValues;
  std::unique_ptr<RowValues> row_values_;
  // The lookups of the run, one per text, and the one used last.
  std::vector<std::unique_ptr<db::Lookup>> lookups_;
  db::Lookup* last_lookup_ = nullptr;
  bool own_transaction_ = false;
  void EndOwnTransaction();
  // The lookups read in a transaction: the host's, else one of the run's own.
  void BeginReading();
  // The rows looked up ahead (LookUpAhead), the list they answer for, the first key of their
  // range and, for each key of the range, its row (-1: no item).
  std::unique_ptr<db::Query> ahead_;
  const StringList* ahead_for_ = nullptr;
  double ahead_first_ = 0;
  std::vector<int32_t> ahead_rows_;
  // The lookup with its parameter set by bind.
  std::optional<Item> LookUpBound(const StringList& sql, void (*bind)(db::Lookup&, const void*),
                                  const void* value);

  // True when the payment is sent (SITUACAO "E") from an account at the file's bank (the bank
  // its header names, else the reader's) whose agency and account are those the header names,
  // where it names them (a header that leaves them blank or zero names none). Asked of the
  // database once a run for each payment; a database error counts as not the file's and is
  // kept as a skipped line.
  bool OwnPayment(const Variant& sequencial_pagamento);
  // The bank, agency and account the file answers for (the agency's and account's significant
  // digits, each with the width of its header field; empty: not named), and what the payments
  // asked for were.
  int file_bank_ = 0;
  std::string file_agencia_, file_conta_;
  int agencia_width_ = 0, conta_width_ = 0;
  std::unique_ptr<db::Lookup> payment_lookup_;
  std::unordered_map<double, bool> own_payments_;
  // The payment asked last and its answer: a file's items of one payment come one after
  // another, and are answered without a look into the table.
  double last_payment_ = 0;
  bool last_payment_own_ = false, last_payment_known_ = false;

  ReturnForm*& form_;
  TextFileReader file_;
  std::string total_;  // the room CAMPO_TOTAL is built in
  std::string not_a_return_file_ = kMsgNaoERetorno;
  std::string path_;  // the file, as Edit2 named it
  const char* layout_ = "";
  std::string layout_records_;
  int lines_ = 0;
  bool any_record_ = false;  // a payment record of the reader's layout was found
  int line_number_ = 0;
  bool damaged_ = false;  // the last line read held a NUL byte
  Record left_out_;       // that line, each NUL byte read as a blank (only to number it)
  bool rejected_ = false;
  AnsweredItems answered_;
  std::vector<SkippedLine> skipped_;
};

// True when the line is a CNAB 240 file header: a bank code, batch "0000", record type "0".
bool IsCnab240FileHeader(const Record& header);

// Conversions of return-file fields, as the readers make them. Each raises EConvertError with
// a message that names the column and the text.
namespace convert {
// A number; an empty text gives no value (the column stays empty).
std::optional<double> Number(const char* column, std::string_view text);
// Digits with two implied decimals, in reais.
double Amount(const char* column, std::string_view text);
// DDMMYYYY; raises when it is not a valid date.
TDateTime Date(const char* column, std::string_view text);
// DDMMYYYY; empty for "00000000" or a text that does not convert.
std::optional<TDateTime> DateOrEmpty(std::string_view text);
// The reference as a number; false when it is not one.
bool Reference(std::string_view text, double& out);
// An amount written as an integer part and two decimals in fields of their own, joined with the
// decimal comma as the reader's number settings read it ("123" and "45" give 123.45).
double AmountOfParts(const char* column, const std::string& integer, const std::string& decimals);
}  // namespace convert

}  // namespace kb::returns
