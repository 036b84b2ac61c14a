// The FEBRABAN 240-position structure that the CNAB 240 supplier-payment writers share: the
// control fields of its records, the standard trailers, the loop over the batches of Q_Lote with
// the reload of the items for each batch, the numbering of detail records, the counters and the
// trailers' counts and sums. A bank adds its record tables (for the record engine) and the few
// rules that are its own (see `Bank`).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/payment_fields.h"
#include "remittance/remittance_run.h"

namespace kb::remittance::cnab240 {

// The working values of the batch loop (floating point, as the ERP keeps its counters).
struct Counters {
  bool header_written = false;
  double batch_sequence = 0;       // sequence number of the last detail record of the batch
  double batch_record_count = 1;   // 1 stands for the batch trailer itself
  // The batch's sums, exact to the cent (a trailer equals the sum of its details however large).
  AmountSum batch_amount_sum;      // the amounts of the batch's items (see Bank::BatchAmount)
  // A bank's own batch sums, reset after each batch header.
  AmountSum batch_additions_sum;
  AmountSum batch_discounts_sum;
  AmountSum batch_nominal_sum;
  std::string last_segment;        // kind of the last segment written; never reset
};

// What a CNAB 240 field is computed from: the payment's rows, amounts and totals, and the
// counters of the batch loop.
struct Context : PaymentContext {
  Counters counters;
};

// A counter or a batch sum, as a number (beside the payment's numeric sources).
record::NumberSource Num(double Counters::*member);
record::SumSource Sum(AmountSum Counters::*member);
using remittance::Num;
using remittance::Sum;

// The control fields of every record (001-008; details also 009-014): the bank code, the batch
// number ("0000" in the file header, "9999" in the file trailer, Q_Lote.numero_lote Z 4
// elsewhere), the record type, and in details the batch sequence Z 5 and the segment letter.
record::Record FileControl(const char* bank, const char* type);
record::Record BatchControl(const char* bank, const char* type);
record::Record DetailControl(const char* bank, const char* segment);

// The standard trailers, for a bank to take as they are or with a few fields overridden:
// the batch trailer's control fields, blanks at 009-017, the batch record count Z 6 at 018-023,
// the batch amount sum as an amount of 18 at 024-041 and blanks to 240; the file trailer's
// control fields, blanks at 009-017, Q_Lote.qtde_lotes Z 6 at 018-023, the file's record count
// Z 6 at 024-029 and blanks to 240.
record::Record StandardBatchTrailer(const char* bank);
record::Record StandardFileTrailer(const char* bank);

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

// Where the batches and their items come from.
class BatchSource {
 public:
  virtual ~BatchSource() = default;
  virtual record::Row& Pagamento() = 0;
  virtual record::Row& Parametro() = 0;
  virtual record::Row& Lote() = 0;
  virtual record::Row& Arquivo() = 0;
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
// reloaded by the run for each batch.
class HostBatchSource : public BatchSource {
 public:
  explicit HostBatchSource(RemittanceRun& run);
  record::Row& Pagamento() override { return pagamento_; }
  record::Row& Parametro() override { return parametro_; }
  record::Row& Lote() override { return lote_; }
  record::Row& Arquivo() override { return arquivo_; }
  void OpenBatches() override;
  bool BatchesEof() override;
  void NextBatch() override;
  void OpenItems(BatchCondition condition) override;
  bool ItemsEof() override;
  void NextItem() override;

 private:
  RemittanceRun& run_;
  record::DataSetRow pagamento_, parametro_, lote_, arquivo_;
};

// Batches and items held in memory. The items of a batch are those whose FINALIDADE_DOC and
// MODALIDADE_PAGAMENTO equal the batch's, as the reload's condition selects them (an empty text
// equals nothing, as a null in SQL; with ModalityFirst an empty purpose selects empty purposes).
class MemoryBatchSource : public BatchSource {
 public:
  MemoryBatchSource(record::MemoryRow pagamento, record::MemoryRow parametro,
                    std::vector<record::MemoryRow> lotes, std::vector<record::MemoryRow> itens);
  record::Row& Pagamento() override { return pagamento_; }
  record::Row& Parametro() override { return parametro_; }
  record::Row& Lote() override;
  record::Row& Arquivo() override;
  void OpenBatches() override { lote_ = 0; }
  bool BatchesEof() override { return lote_ >= lotes_.size(); }
  void NextBatch() override { ++lote_; }
  void OpenItems(BatchCondition condition) override;
  bool ItemsEof() override { return item_ >= selected_.size(); }
  void NextItem() override { ++item_; }

 private:
  record::MemoryRow pagamento_, parametro_;
  std::vector<record::MemoryRow> lotes_, itens_;
  std::vector<std::pair<std::string, std::string>> keys_;  // each item's purpose and modality
  std::vector<size_t> selected_;
  size_t lote_ = 0, item_ = 0;
  record::NullRow null_row_;
};

class Writer;

// What a CNAB 240 member adds to the structure. As the run's bank writer it writes the batches
// of the host's datasets to the run's file; the member adds its item checks (ItemFaults).
class Bank : public BankWriter {
 public:
  virtual BatchCondition Condition() const = 0;
  virtual const record::Record& FileHeader() const = 0;
  virtual const record::Record& BatchHeader() const = 0;
  virtual const record::Record& FileTrailer() const = 0;
  // Chosen when the trailer is reached (some members choose by the last segment written).
  virtual const record::Record& BatchTrailer(const Context& ctx) const = 0;
  // Right after the batch header is written.
  virtual void StartBatch(Context& ctx) const { (void)ctx; }
  // The batch header is written right before the batch's first detail record, so that a batch
  // without items has none (its trailer then counts 1), instead of before its items are read.
  virtual bool BatchHeaderAtFirstItem() const { return false; }
  // The file header is written before the batches are read, so that a payment without batches
  // has one too (its trailer then counts 2), instead of at the first batch.
  virtual bool FileHeaderBeforeBatches() const { return false; }
  // Works out ctx.amounts for the current item.
  virtual void WorkOutAmounts(Context& ctx) const = 0;
  // Writes the current item's records through writer.Detail().
  virtual void WriteItem(Writer& writer, Context& ctx) const = 0;
  // What the item adds to the batch amount sum (by default the amount to pay).
  virtual double BatchAmount(const Context& ctx) const { return ctx.amounts.valor_bruto; }

  // No checks of its own unless the member has them.
  std::vector<std::string> ItemFaults(record::Row& item) const override;
  // Refuses a batch whose detail records would pass the five digits of their sequence (009-013),
  // or whose trailer cannot hold what the batch sums (a total past the digits of its field): the
  // items of each batch (their modality and purpose, as the batch loop selects them) are counted
  // and summed as the batch loop writes them; the item that passes the limit is logged, and for
  // a total the batch's last item.
  void CheckPayment(RemittanceRun& run) const override;
  // The batch loop over the host's datasets, through the run's sink and into its totals.
  void WriteRecords(RemittanceRun& run) const final;
};

// The writing step of one run: file header before the first batch, each batch (header, the
// items' detail records, trailer), the file trailer. Counters and totals start at zero. An
// exception ends the writing where it stands and passes on to the caller; the totals keep what
// was written.
class Writer {
 public:
  Writer(const Bank& bank, BatchSource& source, record::LineSink& sink, FileTotals& totals);
  void Run();
  // A writer of one batch (`lote`) that builds and writes nothing: Tally counts the detail
  // records of each item and sums its amounts as the batch loop would, so that counters() and
  // context() are then what the batch trailer is written with. `totals` must outlive it.
  static Writer Counting(const Bank& bank, FileTotals& totals, record::Row& lote,
                         record::Row& pagamento, record::Row& parametro);
  // The item as the batch loop writes it: amounts worked out, records counted, amount summed. An
  // item the bank cannot write (its checks refuse it) counts what was counted before it failed.
  void Tally(record::Row& item);
  // The first amount of the last tallied item's records too long for its field, if any.
  std::optional<record::LongField> TakeLongAmount() { return std::exchange(long_amount_, std::nullopt); }
  // Writes a detail record: it takes the next sequence number of the batch and is counted.
  void Detail(const record::Record& record);
  // Writes a further detail record of the item that the last Detail() began: it carries that
  // record's sequence number and is counted.
  void DetailOfSameItem(const record::Record& record);
  Context& context() { return ctx_; }
  const Counters& counters() const { return ctx_.counters; }

 private:
  void Control(const record::Record& record);
  void Counted(const record::Record& record);
  void FileHeader();
  void BatchHeader();
  void Batch();
  // One item of the batch: its amounts worked out, the batch header first when `header_first`,
  // its records written (or counted) and its amount summed.
  void Item(record::Row& item, bool header_first);
  Writer(const Bank& bank, FileTotals& totals);  // counts detail records only
  const Bank& bank_;
  BatchSource* source_;
  record::LineSink* sink_;
  FileTotals& totals_;
  Context ctx_;
  std::string line_;
  std::optional<record::LongField> long_amount_;  // of the item being tallied
};

// The most detail records a batch can hold: their sequence (009-013) has five digits.
constexpr int kMaxDetailRecords = 99999;

// ---------------------------------------------------------------------------------------------
// Rules some members share.

// Segment J's values (062-182): the favoured party's name, the due date (the column given),
// the nominal value, the discounts and the additions, the payment date, the amount to pay
// (VALOR_BRUTO) and zeros.
record::Record SegmentoJValores(Column vencimento);
// Segment J-52's payer and favoured party (018-131: "52", kind, inscription and name of each)
// and the drawer of a boleto (132-187: kind, inscription, name).
record::Record SegmentoJ52Partes();
record::Record SegmentoJ52Sacador();

// Segment B's supplier address (033-127): street, district, city, CEP and state.
record::Record SegmentoBEndereco();

// The 44-character bar code with position 5 rebuilt as the modulus-11 digit of the other 43.
std::string BarCodeWithCheckDigit(const std::string& code44);
// The file header's PIX indication at 172-191: "PIX" and 17 blanks when Q_Pagamento.REMESSA_PIX
// is 1, else 20 blanks.
record::Value PixIndication();

}  // namespace kb::remittance::cnab240
