// The FEBRABAN 240-position structure that the CNAB 240 supplier-payment writers share: records
// described as tables of fields, the loop over the batches of Q_Lote with the reload of the items
// for each batch, the numbering of detail records, the counters and the trailers' counts and sums.
// A bank adds its record tables and the few rules that are its own (see `Bank`).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/variant.h"

namespace kb::db {
class DataSet;
}
namespace kb::host {
class TF_Enviar_Pagamento_Banco;
}

namespace kb::remittance::cnab240 {

// ---------------------------------------------------------------------------------------------
// Rows read by column name.

// A column name as the record tables read it, numbered once (names that differ only in case
// share the number), so that a row finds the column by its number instead of comparing names.
struct ColumnName {
  explicit ColumnName(const char* name);
  const char* name;
  int id;
};

// A row whose columns are read by name: the current row of one of the host's datasets, or a row
// held in memory. Names are matched without regard to case; an unknown name raises
// EDatabaseError. Lookups by text are cached by the address of the name, so pass literals;
// lookups by a ColumnName are found once per row and then read by the name's number.
class Row {
 public:
  virtual ~Row() = default;
  virtual const Variant& Value(const char* name) = 0;
  virtual const Variant& Value(const ColumnName& column) = 0;
  std::string Text(const char* name) { return Value(name).AsString(); }
  double Float(const char* name) { return Value(name).AsFloat(); }
  TDateTime Date(const char* name) { return Value(name).AsDateTime(); }
};

// A row of nulls: what an empty dataset reads as.
class NullRow : public Row {
 public:
  const Variant& Value(const char* name) override;
  const Variant& Value(const ColumnName& column) override;
};

// The current row of a dataset. An empty dataset reads as nulls. Call Rebind() after the
// dataset was reopened with another SQL text.
class DataSetRow : public Row {
 public:
  explicit DataSetRow(db::DataSet& ds) : ds_(&ds) {}
  const Variant& Value(const char* name) override;
  const Variant& Value(const ColumnName& column) override;
  void Rebind() {
    index_.clear();
    by_id_.clear();
  }
  db::DataSet& dataset() { return *ds_; }

 private:
  const Variant& At(int index);
  db::DataSet* ds_;
  std::unordered_map<const char*, int> index_;
  std::vector<int> by_id_;  // field index by column number; -1 where not looked up yet
};

// A row held in memory (tests, benchmarks, the record writing without a database). Copies of a
// row share its column list and lookup cache until a copy adds a column of its own.
class MemoryRow : public Row {
 public:
  MemoryRow();
  MemoryRow(std::initializer_list<std::pair<std::string, Variant>> values);
  // Sets (or adds) a column.
  MemoryRow& Set(const std::string& name, Variant value);
  const Variant& Value(const char* name) override;
  const Variant& Value(const ColumnName& column) override;
  bool Has(const std::string& name) const { return Find(name.c_str()) >= 0; }

 private:
  struct Columns {
    std::vector<std::string> names;
    std::unordered_map<const char*, int> index;
    std::vector<int> by_id;  // as DataSetRow's
  };
  int Find(const char* name) const;
  std::shared_ptr<Columns> columns_;
  std::vector<Variant> values_;
};

// ---------------------------------------------------------------------------------------------
// Working values of a run.

// The working values of the writing step (all floating point, as the counters of the original).
struct Counters {
  bool header_written = false;
  double batch_sequence = 0;       // sequence number of the last detail record of the batch
  double batch_record_count = 1;   // 1 stands for the batch trailer itself
  double batch_amount_sum = 0;     // the amounts to pay of the batch's items
  double batch_additions_sum = 0;  // a bank's own batch sums, reset after each batch header
  double batch_discounts_sum = 0;
  std::string last_segment;        // kind of the last segment written; never reset
  double qtde_registros_detalhe = 0;   // detail records of the file
  double qtde_registros_arquivo = 0;   // every record of the file
  double qtde_registros_controle = 0;  // file header, batch headers and trailers, file trailer
  double valor_total_gerado = 0;       // the amounts to pay written
};

// The amounts of one item, worked out before its records by the bank's own rules.
struct ItemAmounts {
  double first_addition = 0;
  double second_addition = 0;
  double rebate = 0;
  double discount = 0;
  double additions = 0;       // what the payee adds: expenses, fine, interest
  double discounts = 0;       // what the payee gives up: rebate and discounts
  double valor_bruto = 0;     // VALOR_BRUTO: the amount the bank is told to pay
  double nominal = 0;         // the document's own value: VALOR_BRUTO - additions + discounts
};

// What a field is computed from: the current rows of the host's datasets and the working values.
struct Context {
  Row* pagamento = nullptr;  // Q_Pagamento
  Row* parametro = nullptr;  // Q_Parametro
  Row* lote = nullptr;       // Q_Lote
  Row* arquivo = nullptr;    // Q_Arquivo
  Counters counters;
  ItemAmounts amounts;
  TDateTime now = 0;         // the clock when the writing began (file header date and time)
};

// ---------------------------------------------------------------------------------------------
// Records as tables.

// One step of a field's value, applied left to right as the layout tables list them.
struct Step {
  enum class Op { Cut, Zeros, Spaces, Upper, Fold, Digits, Trim, Char, Cep };
  Op op;
  int n = 0;
};
// Z n: zeros on the left up to n characters (never cuts).
inline Step Z(int n) { return {Step::Op::Zeros, n}; }
// S n: blanks on the right up to n characters (never cuts).
inline Step S(int n) { return {Step::Op::Spaces, n}; }
// Keeps the first n characters.
inline Step Cut(int n) { return {Step::Op::Cut, n}; }
// The n-th character (1-based), or an empty text.
inline Step CharAt(int n) { return {Step::Op::Char, n}; }
inline constexpr Step Upper{Step::Op::Upper};    // upper case, accented letters too
inline constexpr Step Folded{Step::Op::Fold};    // accents folded (TiraAcentos)
inline constexpr Step Digits{Step::Op::Digits};  // digits only (SomenteNumeros)
inline constexpr Step Trimmed{Step::Op::Trim};   // blanks around removed
inline constexpr Step Cep{Step::Op::Cep};        // CEPNumerico: the digits as 8 at least

// Which dataset a column is read from.
enum class Dataset { Pagamento, Parametro, Lote, Arquivo };

struct Column {
  Dataset dataset;
  ColumnName name;
};
inline Column Q_Pagamento(const char* name) { return {Dataset::Pagamento, ColumnName(name)}; }
inline Column Q_Parametro(const char* name) { return {Dataset::Parametro, ColumnName(name)}; }
inline Column Q_Lote(const char* name) { return {Dataset::Lote, ColumnName(name)}; }
inline Column Q_Arquivo(const char* name) { return {Dataset::Arquivo, ColumnName(name)}; }
Row& RowOf(Context& ctx, Dataset dataset);
const Variant& ValueOf(Context& ctx, const Column& column);

// A computed text.
using TextSource = std::function<std::string(Context&)>;
// A computed text written straight at the end of the record being built (nothing before it is
// touched).
using AppendSource = std::function<void(Context&, std::string& line)>;
using NumberSource = std::function<double(Context&)>;
using Condition = std::function<bool(Context&)>;

// A field's value: a source and the steps applied to it.
class Value {
 public:
  Value(Column column);                 // the column as text
  Value(const char* literal);           // fixed text
  explicit Value(TextSource source);
  explicit Value(AppendSource source);
  static Value Fill(char c);            // the field's width of one character
  // The first value where the condition holds for the current rows, else the second (each with
  // its own steps; steps added to the choice apply after them).
  static Value When(Condition condition, Value then, Value otherwise);

  Value& operator|=(Step step) { steps_.push_back(step); return *this; }
  // Appends the field's text to `line`: the source's text, with the steps applied to it there.
  void AppendTo(Context& ctx, int width, std::string& line) const;
  // The field's text alone.
  std::string Evaluate(Context& ctx, int width) const;
  bool IsFill() const { return fill_ != 0; }
  bool IsLiteral() const { return !source_ && !fill_ && !condition_; }

 private:
  Value() = default;
  AppendSource source_;
  std::string literal_;
  char fill_ = 0;
  Condition condition_;
  std::shared_ptr<const Value> then_, otherwise_;
  std::vector<Step> steps_;
};
inline Value operator|(Value value, Step step) { value |= step; return value; }

// Fixed blanks or zeros over the whole field.
inline Value Blanks() { return Value::Fill(' '); }
inline Value Zeros() { return Value::Fill('0'); }
// Computed text.
inline Value Fn(TextSource source) { return Value(std::move(source)); }
inline Value Fn(AppendSource source) { return Value(std::move(source)); }
inline Value When(Condition condition, Value then, Value otherwise) {
  return Value::When(std::move(condition), std::move(then), std::move(otherwise));
}

// Numeric sources.
NumberSource Num(Column column);                 // the column as a number (null: 0)
NumberSource DateOf(Column column);              // the column as a date-time (null: 0)
NumberSource Num(double ItemAmounts::*member);   // an item amount
NumberSource Num(double Counters::*member);      // a counter or a sum
NumberSource Now();                              // the clock when the writing began

// Conversions of the layout tables.
// Amount of n: the value x 100 rounded to whole cents, zeros on the left to n digits (a negative
// amount keeps its sign in front, one character more, as the original's format did).
Value Amount(int n, NumberSource source);
// Date "DDMMYYYY"; time "HHNNSS".
Value Date(NumberSource source);
Value Time(NumberSource source);
// The shortest decimal text of the value (steps such as Z n follow).
Value Number(NumberSource source);

// The text of an amount of n (see Amount), returned or appended.
std::string AmountText(double value, int n);
void AppendAmount(double value, int n, std::string& line);
// A column's text appended as AsString gives it.
void AppendText(const Variant& value, std::string& line);

// "1" when the column holds "F" (a natural person), else "2".
Value PersonKind(Column column);

// One field: its positions as the layout gives them ("018-043") and its value.
struct Field {
  Field(const char* positions, Value value);
  const char* positions;
  int first;
  int width;
  Value value;
  std::string fixed;  // the field's text when it never changes (literal or fill)
  bool constant;
};

using Record = std::vector<Field>;
// Joins record parts (a common part and one of its forms).
Record Join(std::initializer_list<Record> parts);

// The control fields of every record (001-008; details also 009-014): the bank code, the batch
// number ("0000" in the file header, "9999" in the file trailer, Q_Lote.numero_lote Z 4
// elsewhere), the record type, and in details the batch sequence Z 5 and the segment letter.
Record FileControl(const char* bank, const char* type);
Record BatchControl(const char* bank, const char* type);
Record DetailControl(const char* bank, const char* segment);

// Builds the record's line: every field in order, as long as the fields make it.
std::string BuildRecord(const Record& record, Context& ctx);
void BuildRecord(const Record& record, Context& ctx, std::string& line);
// Empty when the fields' positions run 1 to `length` without gap or overlap; else what is wrong.
std::string CheckRecordTable(const Record& record, int length = 240);

// ---------------------------------------------------------------------------------------------
// The batch loop.

// How the reload of a batch's items selects them.
enum class BatchCondition {
  ModalityFirst,  // modality, then the purpose or "is null" for an empty purpose
  PurposeFirst,   // purpose, then modality (no branch for an empty purpose)
  PurposeFirstPadded,  // as PurposeFirst, with 13 blanks after the purpose line
};
// The lines added after the saved SQL text, and whether the FINALIDADE_DOC parameter is set.
std::vector<std::string> BatchConditionLines(BatchCondition condition,
                                             const std::string& finalidade_doc,
                                             bool* binds_finalidade = nullptr);

// Where the records go: the remittance file or memory.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(const std::string& record) = 0;
};

// Where the batches and their items come from.
class BatchSource {
 public:
  virtual ~BatchSource() = default;
  virtual Row& Pagamento() = 0;
  virtual Row& Parametro() = 0;
  virtual Row& Lote() = 0;
  virtual Row& Arquivo() = 0;
  // Q_Lote: closed, given the payment's sequencial_pagamento, opened at its first row.
  virtual void OpenBatches() = 0;
  virtual bool BatchesEof() = 0;
  virtual void NextBatch() = 0;
  // Q_Arquivo reloaded with the items of the current batch, at its first row.
  virtual void OpenItems(BatchCondition condition) = 0;
  virtual bool ItemsEof() = 0;
  virtual void NextItem() = 0;
};

// The host's datasets: Q_Pagamento and Q_Parametro on their rows, Q_Lote walked, Q_Arquivo
// reloaded from sql_arquivo for each batch.
class HostBatchSource : public BatchSource {
 public:
  explicit HostBatchSource(host::TF_Enviar_Pagamento_Banco& form);
  Row& Pagamento() override { return pagamento_; }
  Row& Parametro() override { return parametro_; }
  Row& Lote() override { return lote_; }
  Row& Arquivo() override { return arquivo_; }
  void OpenBatches() override;
  bool BatchesEof() override;
  void NextBatch() override;
  void OpenItems(BatchCondition condition) override;
  bool ItemsEof() override;
  void NextItem() override;

 private:
  host::TF_Enviar_Pagamento_Banco& form_;
  DataSetRow pagamento_, parametro_, lote_, arquivo_;
};

// Batches and items held in memory. The items of a batch are those whose FINALIDADE_DOC and
// MODALIDADE_PAGAMENTO equal the batch's, as the reload's condition selects them (an empty text
// equals nothing, as a null in SQL; with ModalityFirst an empty purpose selects empty purposes).
class MemoryBatchSource : public BatchSource {
 public:
  MemoryBatchSource(MemoryRow pagamento, MemoryRow parametro, std::vector<MemoryRow> lotes,
                    std::vector<MemoryRow> itens);
  Row& Pagamento() override { return pagamento_; }
  Row& Parametro() override { return parametro_; }
  Row& Lote() override;
  Row& Arquivo() override;
  void OpenBatches() override { lote_ = 0; }
  bool BatchesEof() override { return lote_ >= lotes_.size(); }
  void NextBatch() override { ++lote_; }
  void OpenItems(BatchCondition condition) override;
  bool ItemsEof() override { return item_ >= selected_.size(); }
  void NextItem() override { ++item_; }

 private:
  MemoryRow pagamento_, parametro_;
  std::vector<MemoryRow> lotes_, itens_;
  std::vector<std::pair<std::string, std::string>> keys_;  // each item's purpose and modality
  std::vector<size_t> selected_;
  size_t lote_ = 0, item_ = 0;
  NullRow null_row_;
};

class Writer;

// What a CNAB 240 member adds to the structure.
class Bank {
 public:
  virtual ~Bank() = default;
  virtual BatchCondition Condition() const = 0;
  virtual const Record& FileHeader() const = 0;
  virtual const Record& BatchHeader() const = 0;
  virtual const Record& FileTrailer() const = 0;
  // Chosen when the trailer is reached (some members choose by the last segment written).
  virtual const Record& BatchTrailer(const Context& ctx) const = 0;
  // Right after the batch header is written.
  virtual void StartBatch(Context& ctx) const { (void)ctx; }
  // Works out ctx.amounts for the current item.
  virtual void WorkOutAmounts(Context& ctx) const = 0;
  // Writes the current item's records through writer.Detail().
  virtual void WriteItem(Writer& writer, Context& ctx) const = 0;
  // What the item adds to the batch amount sum (by default the amount to pay).
  virtual double BatchAmount(const Context& ctx) const { return ctx.amounts.valor_bruto; }
};

// The writing step of one run: file header before the first batch, each batch (header, the
// items' detail records, trailer), the file trailer. Counters start at zero. An exception ends
// the writing where it stands and passes on to the caller; the counters keep what was written.
class Writer {
 public:
  Writer(const Bank& bank, BatchSource& source, LineSink& sink);
  void Run();
  // Writes a detail record: it takes the next sequence number of the batch and is counted.
  void Detail(const Record& record);
  Context& context() { return ctx_; }
  const Counters& counters() const { return ctx_.counters; }

 private:
  void Control(const Record& record);
  void Batch();
  const Bank& bank_;
  BatchSource& source_;
  LineSink& sink_;
  Context ctx_;
  std::string line_;
};

// ---------------------------------------------------------------------------------------------
// Rules some members share.

// The 44-character bar code with position 5 rebuilt as the modulus-11 digit of the other 43.
std::string BarCodeWithCheckDigit(const std::string& code44);
// The file header's PIX indication at 172-191: "PIX" and 17 blanks when Q_Pagamento.REMESSA_PIX
// is 1, else 20 blanks.
Value PixIndication();

}  // namespace kb::remittance::cnab240
