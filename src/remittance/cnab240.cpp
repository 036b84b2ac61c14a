// The CNAB 240 structure: control fields, standard trailers, batch selection and the batch loop
// shared by the CNAB 240 remittance writers.
#include "remittance/cnab240.h"

#include "common/codigo_barras.h"
#include "platform/text.h"

namespace kb::remittance::cnab240 {

using record::Record;

// Returns a number source that reads the named counter from the context each time a record is
// built, so a field shows the counter as it stands at that moment; for example, batch_sequence
// after Detail() has raised it.
record::NumberSource Num(double Counters::*member) {
  return [member](Context& ctx) { return ctx.counters.*member; };
}

// Works like Num, but for the exact batch sums: the field reads the AmountSum member of
// ctx.counters when the record is built.
record::SumSource Sum(AmountSum Counters::*member) {
  return [member](Context& ctx) { return ctx.counters.*member; };
}

// ---------------------------------------------------------------------------------------------
// Control fields and standard records.

Record FileControl(const char* bank, const char* type) {
  // Only the first character is looked at. A type starting with '9' (the file trailer) gets
  // "9999", and any other type, such as the file header's "0", gets "0000".
  const bool trailer = type[0] == '9';
  return {{"001-003", bank}, {"004-007", trailer ? "9999" : "0000"}, {"008-008", type}};
}

Record BatchControl(const char* bank, const char* type) {
  return {{"001-003", bank}, {"004-007", Q_Lote("numero_lote") | record::Z(4)}, {"008-008", type}};
}

// Writer::Detail raises batch_sequence before the record is built, and Batch sets it to 0 before a
// batch's items. The first detail of a batch therefore carries 00001 at 009-013.
Record DetailControl(const char* bank, const char* segment) {
  return {{"001-003", bank},
          {"004-007", Q_Lote("numero_lote") | record::Z(4)},
          {"008-008", "3"},
          {"009-013", record::Number(Num(&Counters::batch_sequence)) | record::Z(5)},
          {"014-014", segment}};
}

// batch_record_count starts at 1 for the trailer itself, and BatchHeader and each counted detail
// add 1. A batch header plus three details gives 000005 at 018-023.
Record StandardBatchTrailer(const char* bank) {
  return record::Join({
      BatchControl(bank, "5"),
      Record{
          {"009-017", record::Blanks()},
          {"018-023", record::Number(Num(&Counters::batch_record_count)) | record::Z(6)},
          {"024-041", record::SumAmount(18, Sum(&Counters::batch_amount_sum))},
          {"042-240", record::Blanks()},
      },
  });
}

// Writer::Run adds 1 to qtde_registros_arquivo before it builds the file trailer, so the count at
// 024-029 includes the trailer.
Record StandardFileTrailer(const char* bank) {
  return record::Join({
      FileControl(bank, "9"),
      Record{
          {"009-017", record::Blanks()},
          {"018-023", Q_Lote("qtde_lotes") | record::Z(6)},
          {"024-029", record::Number(Num(&FileTotals::qtde_registros_arquivo)) | record::Z(6)},
          {"030-240", record::Blanks()},
      },
  });
}

// ---------------------------------------------------------------------------------------------
// Batch selection.

std::vector<std::string> BatchConditionLines(BatchCondition condition,
                                             const std::string& finalidade_doc,
                                             bool* binds_finalidade) {
  std::vector<std::string> lines;
  // binds stays true except for ModalityFirst with an empty purpose. There the "is null" line has
  // no :FINALIDADE_DOC to set.
  bool binds = true;
  switch (condition) {
    case BatchCondition::ModalityFirst:
      lines.push_back("WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
      if (!finalidade_doc.empty()) {
        lines.push_back("  AND V.FINALIDADE_DOC = :FINALIDADE_DOC ");
      } else {
        lines.push_back("  AND V.FINALIDADE_DOC is null ");
        binds = false;
      }
      break;
    case BatchCondition::PurposeFirst:
      lines.push_back("WHERE V.FINALIDADE_DOC = :FINALIDADE_DOC");
      lines.push_back("  AND V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
      break;
    case BatchCondition::PurposeFirstPadded:
      // This line differs from PurposeFirst only in the 13 blanks after the parameter name.
      lines.push_back("WHERE V.FINALIDADE_DOC = :FINALIDADE_DOC" + std::string(13, ' '));
      lines.push_back("  AND V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
      break;
  }
  // The flag is optional, and a null pointer just skips reporting it.
  if (binds_finalidade) *binds_finalidade = binds;
  return lines;
}

MemoryBatchSource::MemoryBatchSource(record::MemoryRow pagamento, record::MemoryRow parametro,
                                     std::vector<record::MemoryRow> lotes,
                                     std::vector<record::MemoryRow> itens)
    : pagamento_(std::move(pagamento)),
      parametro_(std::move(parametro)),
      lotes_(std::move(lotes)),
      itens_(std::move(itens)) {}

record::Row& MemoryBatchSource::Lote() {
  // After the walk the last row stays current, as a dataset's cursor does.
  if (lotes_.empty()) return null_row_;
  // Past the end, the index is clamped to the last row. With three batches and lote_ at 3, row 2
  // is returned.
  return lotes_[lote_ < lotes_.size() ? lote_ : lotes_.size() - 1];
}

record::Row& MemoryBatchSource::Arquivo() {
  // With no selected items, every field of the item reads as null, which is how a batch trailer
  // sees a batch without items.
  if (selected_.empty()) return null_row_;
  return itens_[selected_[item_ < selected_.size() ? item_ : selected_.size() - 1]];
}

void MemoryBatchSource::OpenItems(BatchCondition condition) {
  record::Row& lote = Lote();
  const std::string finalidade = lote.Text("finalidade_doc");
  const std::string modalidade = lote.Text("modalidade_pagamento");
  const bool null_purpose = condition == BatchCondition::ModalityFirst && finalidade.empty();
  // The keys are built on the first call. After that keys_ matches itens_ in size and is reused
  // for every batch.
  if (keys_.size() != itens_.size()) {
    keys_.clear();
    for (record::MemoryRow& item : itens_)
      keys_.emplace_back(item.Text("FINALIDADE_DOC"), item.Text("MODALIDADE_PAGAMENTO"));
  }
  selected_.clear();
  item_ = 0;
  for (size_t i = 0; i < itens_.size(); ++i) {
    const auto& [f, m] = keys_[i];
    // An item with an empty modality never matches, as a null fails an SQL equality.
    if (m.empty() || m != modalidade) continue;
    // For a null purpose, only items with an empty purpose are kept. Otherwise an empty purpose
    // matches nothing, so PurposeFirst with an empty batch purpose selects no items.
    if (null_purpose ? !f.empty() : (f.empty() || f != finalidade)) continue;
    selected_.push_back(i);
  }
}

// ---------------------------------------------------------------------------------------------
// The writing step.

std::vector<std::string> Bank::ItemFaults(record::Row&) const { return {}; }

Writer::Writer(const Bank& bank, BatchSource& source, record::LineSink& sink, FileTotals& totals)
    : bank_(bank), source_(&source), sink_(&sink), totals_(totals) {
  // These are starting points only. Batch points lote at each batch and Item points arquivo at
  // each item.
  ctx_.pagamento = &source.Pagamento();
  ctx_.parametro = &source.Parametro();
  ctx_.lote = &source.Lote();
  ctx_.arquivo = &source.Arquivo();
  ctx_.totals = &totals_;
}

// Control writes into the reused line_ buffer and counts nothing. Each caller adds its own control
// and file counts.
void Writer::Control(const Record& record) {
  record::BuildRecord(record, ctx_, line_);
  sink_->Line(line_);
}

// With no source and no sink, Counted only looks for long amounts, and Run cannot be used.
Writer::Writer(const Bank& bank, FileTotals& totals)
    : bank_(bank), source_(nullptr), sink_(nullptr), totals_(totals) {
  ctx_.totals = &totals_;
}

Writer Writer::Counting(const Bank& bank, FileTotals& totals, record::Row& lote, record::Row& pagamento,
                        record::Row& parametro) {
  Writer counter(bank, totals);
  Context& ctx = counter.ctx_;
  ctx.pagamento = &pagamento;
  ctx.parametro = &parametro;
  ctx.lote = &lote;
  // Run is never called on a counting writer, so the clock is set here for fields that read
  // ctx.now.
  ctx.now = Clock::Now();
  return counter;
}

void Writer::Tally(record::Row& item) {
  // Cleared so that TakeLongAmount reports only this item's field. Item is called with
  // header_first false, so no batch header is counted.
  long_amount_.reset();
  try {
    Item(item, false);
  } catch (const std::exception&) {
    // An item the bank cannot write is refused by its own checks.
  }
}

void Writer::Detail(const Record& record) {
  // The sequence is raised before the record is built, so its own 009-013 shows the new number.
  ctx_.counters.batch_sequence += 1;
  Counted(record);
}

// No increment, so the record repeats the sequence number of the Detail before it.
void Writer::DetailOfSameItem(const Record& record) { Counted(record); }

void Writer::Counted(const Record& record) {
  if (!sink_) {
    // Tallied: only the record's amounts are made, to find one its field cannot hold.
    if (!long_amount_) long_amount_ = record::FirstLongField(record, ctx_, true);
    return;
  }
  record::BuildRecord(record, ctx_, line_);
  sink_->Line(line_);
  // Each written detail counts three times: as a detail of the file, as a record of the batch and
  // as a record of the file.
  totals_.qtde_registros_detalhe += 1;
  ctx_.counters.batch_record_count += 1;
  totals_.qtde_registros_arquivo += 1;
}

void Writer::Run() {
  // Counters and totals start from zero on each Run, so nothing carries over from a previous run.
  ctx_.counters = Counters{};
  totals_ = FileTotals{};
  ctx_.now = Clock::Now();
  // Otherwise Batch writes the file header at the first batch. A payment without batches then gets
  // no file header.
  if (bank_.FileHeaderBeforeBatches()) FileHeader();
  source_->OpenBatches();
  while (!source_->BatchesEof()) {
    Batch();
    source_->NextBatch();
  }
  // The trailer reads the source's current batch. MemoryBatchSource gives its last row here.
  ctx_.lote = &source_->Lote();
  // The trailer is counted before it is built, so its own record count includes it.
  totals_.qtde_registros_arquivo += 1;
  totals_.qtde_registros_controle += 1;
  Control(bank_.FileTrailer());
}

void Writer::FileHeader() {
  // Set first, so that Batch does not write a second file header.
  ctx_.counters.header_written = true;
  Control(bank_.FileHeader());
  totals_.qtde_registros_controle += 1;
  totals_.qtde_registros_arquivo += 1;
}

void Writer::BatchHeader() {
  Counters& c = ctx_.counters;
  Control(bank_.BatchHeader());
  c.batch_record_count += 1;
  totals_.qtde_registros_controle += 1;
  totals_.qtde_registros_arquivo += 1;
  // Only the bank's own sums are reset here. batch_amount_sum is reset after the trailer, and
  // StartBatch runs once the header is written.
  c.batch_additions_sum = {};
  c.batch_discounts_sum = {};
  c.batch_nominal_sum = {};
  bank_.StartBatch(ctx_);
}

void Writer::Batch() {
  Counters& c = ctx_.counters;
  ctx_.lote = &source_->Lote();
  if (!c.header_written) FileHeader();
  const bool header_at_first_item = bank_.BatchHeaderAtFirstItem();
  // When the header waits for the first item, a batch without items writes only its trailer, with
  // batch_record_count still 1.
  if (!header_at_first_item) BatchHeader();

  source_->OpenItems(bank_.Condition());
  if (!source_->ItemsEof()) {
    // Reset only when the batch has items, and the first Detail() then gives 1.
    c.batch_sequence = 0;
    bool first = true;
    while (!source_->ItemsEof()) {
      Item(source_->Arquivo(), header_at_first_item && first);
      first = false;
      source_->NextItem();
    }
  }
  // The trailer reads the last selected item, or the null row when none were selected.
  ctx_.arquivo = &source_->Arquivo();

  Control(bank_.BatchTrailer(ctx_));
  totals_.qtde_registros_arquivo += 1;
  totals_.qtde_registros_controle += 1;
  // Restored to the starting values for the next batch: 1 for its trailer and an empty sum.
  c.batch_record_count = 1;
  c.batch_amount_sum = {};
}

void Writer::Item(record::Row& item, bool header_first) {
  ctx_.arquivo = &item;
  // Zeroed so that no amount of the previous item carries into this one.
  ctx_.amounts = ItemAmounts{};
  bank_.WorkOutAmounts(ctx_);
  // The header is built after arquivo points at the first item, so its fields can read that item.
  if (header_first) BatchHeader();
  bank_.WriteItem(*this, ctx_);
  // Summed after the records, using the amounts that WorkOutAmounts set.
  ctx_.counters.batch_amount_sum += bank_.BatchAmount(ctx_);
}

// ---------------------------------------------------------------------------------------------
// Shared rules.

Record SegmentoJValores(Column vencimento) {
  using namespace record;
  // The caller picks the due-date column, so each member chooses which date fills 092-099.
  return {
      {"062-091", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
      {"092-099", Date(DateOf(vencimento))},
      {"100-114", Amount(15, Num(&ItemAmounts::nominal))},
      {"115-129", Amount(15, Num(&ItemAmounts::discounts))},
      {"130-144", Amount(15, Num(&ItemAmounts::additions))},
      {"145-152", Date(DateOf(Q_Pagamento("data_pagamento")))},
      {"153-167", Amount(15, Num(&ItemAmounts::valor_bruto))},
      {"168-182", Zeros()},
  };
}

Record SegmentoJ52Partes() {
  using namespace record;
  return {
      {"018-019", "52"},
      {"020-020", PersonKind(Q_Arquivo("TIPO_PESSOA_PAGADOR"))},
      {"021-035", Q_Arquivo("CNPJ_CPF_PAGADOR") | Digits | Cut(15) | Z(15)},
      {"036-075", Q_Arquivo("RAZAO_SOCIAL_PAGADOR") | Folded | Cut(40) | Upper | S(40)},
      {"076-076", PersonKind(Q_Arquivo("TIPO_PESSOA_FAVORECIDO"))},
      {"077-091", Q_Arquivo("CNPJ_FAVORECIDO") | Digits | Cut(15) | Z(15)},
      {"092-131", Q_Arquivo("RAZAO_SOCIAL_FAVORECIDO") | Folded | Cut(40) | Upper | S(40)},
  };
}

Record SegmentoJ52Sacador() {
  using namespace record;
  return {
      {"132-132", PersonKind(Q_Arquivo("TIPO_PESSOA_SACADOR"))},
      {"133-147", Q_Arquivo("CNPJ_CPF_SACADOR") | Digits | Cut(15) | Z(15)},
      {"148-187", Q_Arquivo("RAZAO_SOCIAL_SACADOR") | Folded | Cut(40) | Upper | S(40)},
  };
}

Record SegmentoBEndereco() {
  using namespace record;
  return {
      {"033-062", Q_Arquivo("endereco_fornecedor") | Folded | Cut(30) | Upper | S(30)},
      {"063-067", Blanks()},
      {"068-082", Blanks()},
      {"083-097", Q_Arquivo("BAIRRO_FORNECEDOR") | Folded | Cut(15) | Upper | S(15)},
      {"098-117", Q_Arquivo("CIDADE_FORNECEDOR") | Folded | Cut(20) | Upper | S(20)},
      {"118-125", Q_Arquivo("CEP_FORNECEDOR") | Cep | Cut(8) | Z(8)},
      {"126-127", Q_Arquivo("UF_FORNECEDOR") | Upper | S(2)},
  };
}

std::string BarCodeWithCheckDigit(const std::string& code44) {
  const int digit = common::DigitoCodigoBarras(code44);
  // The result is characters 1-4, the computed digit, then characters 6-44: 4 + 1 + 39 = 44
  // characters. Whatever stood at position 5 is dropped.
  return Utf8Copy(code44, 1, 4) + std::to_string(digit) + Utf8Copy(code44, 6, 39);
}

record::Value PixIndication() {
  return record::Fn([](Context& ctx) {
    const Variant& v = ctx.pagamento->Value("REMESSA_PIX");
    // A null REMESSA_PIX or any text other than "1" gives 20 blanks. Both branches give 20
    // characters.
    const bool pix = !v.IsNull() && v.AsString() == "1";
    return pix ? std::string("PIX") + std::string(17, ' ') : std::string(20, ' ');
  });
}

}  // namespace kb::remittance::cnab240
