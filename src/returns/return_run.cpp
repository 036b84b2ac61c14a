// The return-file run shared by every reader: the host form's result, the file, the item
// lookup, the result rows and the end of the run.
#include "returns/return_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/data_module.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui_driver.h"

namespace kb::returns {

// ---------------------------------------------------------------------------------------------
// Record

void Record::Assign(std::string line) { Exchange(line); }

void Record::Exchange(std::string& line) {
  line_.swap(line);
  chars_ = 0;
  if (IsAscii(line_)) return;  // the common case: each byte a character
  CountCharacters();
}

void Record::CountCharacters() {
  // The room is kept from line to line (only a longer line grows it).
  if (offsets_.size() < line_.size()) offsets_.resize(line_.size());
  chars_ = Utf8CharacterStarts(line_, offsets_.data());
}

void Record::AssignBytes(std::string_view bytes) {
  line_.assign(bytes);
  chars_ = 0;
}

[[gnu::hot]] void Record::AssignDecoded(std::string_view bytes, bool ascii) {
  chars_ = 0;
  if (ascii) {  // the common case: each byte a character, the same in both encodings
    line_.assign(bytes);
    return;
  }
  line_.clear();
  AppendDecodedCp1252(bytes, line_);
  CountCharacters();
}

std::string Record::Raw(int pos, int len) const { return std::string(View(pos, len)); }

std::string_view Record::DecodedView(size_t start, size_t count, size_t length) const {
  const size_t from = offsets_[start];
  const size_t to = start + count < length ? offsets_[start + count] : line_.size();
  return std::string_view(line_).substr(from, to - from);
}

bool Record::Digits(int pos, int len) const {
  const std::string_view v = View(pos, len);
  return len > 0 && v.size() == static_cast<size_t>(len) &&
         std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

[[gnu::hot]] std::string Record::Field(int pos, int len) const { return std::string(FieldView(pos, len)); }

ResultRow::ResultRow() = default;
ResultRow::~ResultRow() = default;

void ResultRow::Clear() {
  id = banco = conta_corrente = std::nullopt;
  valor_documento = valor_pagamento = tipo_documento = forma_pagamento = std::nullopt;
  data_vencimento = data_pagamento = std::nullopt;
  codigo_banco = id_titulo_pagar_modalidade = processar = agendamento = std::nullopt;
  for (std::string* text : {&situacao, &cgc, &fornecedor, &agencia, &digito_agencia,
                            &digito_conta_corrente, &numero_pagamento, &numero_titulo, &tipo})
    text->clear();
  for (std::string& code : ir) code.clear();
  account_form = false;
  campo_total_form.reset();
}

// ---------------------------------------------------------------------------------------------
// Conversions

namespace convert {

namespace {
// The conversion error of a field: the column, the text and what it is not.
[[noreturn, gnu::cold]] void Refuse(const char* column, std::string_view text, const char* not_a) {
  throw EConvertError(std::string(column) + ": '" + std::string(text) + "' não é " + not_a);
}

// DDMMYYYY in any other form than eight digits, read as the short date text "DD/MM/YYYY" reads.
[[gnu::cold]] bool TryShortDate(std::string_view text, TDateTime& value) {
  const std::string short_date =
      Utf8Copy(text, 1, 2) + "/" + Utf8Copy(text, 3, 2) + "/" + Utf8Copy(text, 5, 4);
  return TryStrToDate(short_date, value);
}

// DDMMYYYY read as the short date text "DD/MM/YYYY" reads: eight digits straight away.
[[gnu::hot]] bool TryDate(std::string_view text, TDateTime& value) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return TryShortDate(text, value);
  auto number = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t k = at; k < at + n; ++k) v = v * 10 + (text[k] - '0');
    return v;
  };
  const int day = number(0, 2), month = number(2, 2), year = number(4, 4);
  if (!IsValidDate(year, month, day)) return false;
  value = EncodeDate(year, month, day);
  return true;
}
}  // namespace

[[gnu::hot]] std::optional<double> Number(const char* column, std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  if (!TryStrToFloat(text, value)) Refuse(column, text, "um número válido");
  return value;
}

[[gnu::hot]] double Amount(const char* column, std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) Refuse(column, text, "um valor válido");
  return value / 100;
}

[[gnu::hot]] TDateTime Date(const char* column, std::string_view text) {
  TDateTime value = 0;
  if (!TryDate(text, value)) Refuse(column, text, "uma data válida");
  return value;
}

[[gnu::hot]] std::optional<TDateTime> DateOrEmpty(std::string_view text) {
  TDateTime value = 0;
  if (text == "00000000" || !TryDate(text, value)) return std::nullopt;
  return value;
}

[[gnu::hot]] bool Reference(std::string_view text, double& out) { return TryStrToFloat(text, out); }

double AmountOfParts(const char* column, const std::string& integer, const std::string& decimals) {
  const std::string text = integer + kDecimalSeparator + decimals;
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw EConvertError(std::string(column) + ": '" + text + "' não é um valor válido");
  return value;
}

}  // namespace convert

// ---------------------------------------------------------------------------------------------
// AnsweredItems

size_t AnsweredItems::SlotOf(double key, size_t mask) {
  if (key == 0) key = 0;  // -0 and 0 are one key
  uint64_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  // A whole key (an item's number, most often one of a run of consecutive numbers) keeps its
  // low three bits as the place in a group of eight slots, one cache line: consecutive keys
  // share lines. The group, like any other key, is taken from every bit mixed, since whole
  // numbers leave the low bits of a double zero.
  uint64_t low = 0;
  if (key > -9007199254740992.0 && key < 9007199254740992.0 && key == static_cast<double>(static_cast<int64_t>(key))) {
    const auto whole = static_cast<uint64_t>(static_cast<int64_t>(key));
    low = whole & 7;
    bits = whole >> 3;
  }
  bits ^= bits >> 30;
  bits *= 0xBF58476D1CE4E5B9ull;
  bits ^= bits >> 27;
  bits *= 0x94D049BB133111EBull;
  bits ^= bits >> 31;
  return static_cast<size_t>((bits << 3) | low) & mask;
}

[[gnu::hot]] bool AnsweredItems::InTable(const Kind& kind, double key) {
  if (kind.count == 0) return false;
  const size_t mask = kind.slots.size() - 1;
  for (size_t i = SlotOf(key, mask);; i = (i + 1) & mask) {
    const double slot = kind.slots[i];
    if (std::isnan(slot)) return false;
    if (slot == key) return true;
  }
}

[[gnu::hot]] bool AnsweredItems::DenseBit(double key, size_t& bit) const {
  if (!(key >= dense_first_) || key - dense_first_ >= static_cast<double>(dense_count_)) return false;
  const double offset = key - dense_first_;
  if (offset != std::floor(offset)) return false;
  bit = static_cast<size_t>(offset);
  return true;
}

[[gnu::hot]] bool AnsweredItems::Contains(std::string_view tipo, double key) const {
  if (key == 0) key = 0;  // -0 and 0 are one key
  for (const Kind& kind : kinds_) {
    if (kind.tipo != tipo) continue;
    size_t bit = 0;
    if (DenseBit(key, bit) && (kind.dense[bit / 64] >> (bit % 64) & 1)) return true;
    return InTable(kind, key);
  }
  return false;
}

void AnsweredItems::Reserve(size_t keys) { reserve_ = keys; }

void AnsweredItems::Dense(double first, size_t count) {
  if (first == 0) first = 0;
  dense_first_ = first;
  dense_count_ = count;
  for (Kind& kind : kinds_) kind.dense.assign((count + 63) / 64, 0);
}

namespace {
// Slots for `keys` keys at most half full (a probe then ends soon at a free slot).
size_t SlotsFor(size_t keys) {
  size_t slots = 64;
  while (slots < 2 * keys) slots *= 2;
  return slots;
}
}  // namespace

[[gnu::hot]] AnsweredItems::Kind& AnsweredItems::KindOf(std::string_view tipo) {
  auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.tipo == tipo; });
  if (kind != kinds_.end()) return *kind;
  Kind& added = kinds_.emplace_back();
  added.tipo = tipo;
  added.dense.assign((dense_count_ + 63) / 64, 0);
  return added;
}

[[gnu::hot]] bool AnsweredItems::Add(std::string_view tipo, double key) {
  if (key == 0) key = 0;
  Kind& kind = KindOf(tipo);
  size_t bit = 0;
  if (DenseBit(key, bit)) {
    uint64_t& word = kind.dense[bit / 64];
    const uint64_t mask = uint64_t{1} << (bit % 64);
    // A key the table took before the range was set is still that key.
    if ((word & mask) || InTable(kind, key)) return false;
    word |= mask;
    return true;
  }
  if (kind.slots.empty()) kind.slots.assign(SlotsFor(reserve_), std::nan(""));
  // One probe: it ends at the key (not new) or at the free slot it takes.
  size_t mask = kind.slots.size() - 1;
  size_t i = SlotOf(key, mask);
  for (; !std::isnan(kind.slots[i]); i = (i + 1) & mask)
    if (kind.slots[i] == key) return false;
  if (2 * (kind.count + 1) > kind.slots.size()) {
    std::vector<double> old(2 * kind.slots.size(), std::nan(""));
    old.swap(kind.slots);
    mask = kind.slots.size() - 1;
    for (double k : old) {
      if (std::isnan(k)) continue;
      size_t j = SlotOf(k, mask);
      while (!std::isnan(kind.slots[j])) j = (j + 1) & mask;
      kind.slots[j] = k;
    }
    i = SlotOf(key, mask);
    while (!std::isnan(kind.slots[i])) i = (i + 1) & mask;
  }
  kind.slots[i] = key;
  ++kind.count;
  return true;
}

// ---------------------------------------------------------------------------------------------
// ReturnRun

namespace {
constexpr size_t kSkippedShown = 20;  // lines named in the closing warning
}

struct ReturnRun::RowValues {
  std::vector<db::DataSet::NewRow::Value> values;
};

ReturnRun::ReturnRun(ReturnForm*& form) : form_(form) {}

ReturnRun::~ReturnRun() {
  try {
    EndOwnTransaction();
  } catch (const std::exception&) {
    // Nothing was written in it: ending it cannot lose anything.
  }
}

void ReturnRun::EndOwnTransaction() {
  if (!own_transaction_) return;
  own_transaction_ = false;
  db::Connection& connection = frame::Data_Base().connection();
  if (connection.InTransaction()) connection.Commit();
}

void ReturnRun::Begin(const Layout& layout, const std::string& not_a_return_file,
                      const std::function<void(const Record&)>& each_line) {
  not_a_return_file_ = not_a_return_file;
  layout_ = layout.name;
  layout_records_ = layout.records;
  // A reader needs its database for every line it matches: without a connection the run fails
  // here, before any record, instead of ending as a file whose every line answered nothing.
  frame::Data_Base().connection();
  ReturnForm& f = form();
  // Until the end rule says otherwise there is nothing to process: a run that ends early never
  // leaves the button of an earlier run enabled over this run's rows.
  f.b_processa->Enabled = false;

  db::Query& q = *f.Q_Retorno;
  q.Close();
  q.Open();
  if (!q.IsEmpty()) q.Delete();  // the template row

  path_ = f.Edit2->Text;
  file_.Reset(path_);
  std::string_view line;
  lines_ = 0;
  any_record_ = false;
  try {
    Record record;
    while (file_.ReadBytes(line)) {
      ++lines_;
      // A line is looked at as the file holds it only while no payment record has been found,
      // or for a reader that sees every line.
      if (any_record_ && !each_line) continue;
      record.AssignBytes(line);
      if (!any_record_) any_record_ = layout.is_record(record);
      if (each_line) each_line(record);
    }
  } catch (const ELineTooLong&) {
    Refuse(not_a_return_file_);
  }
  if (lines_ == 0) Refuse("Atenção! O arquivo de retorno " + path_ + " está vazio! Nenhum registro foi lido.");
  // A line answers an item at most once: the answered items' table is made for them all.
  answered_.Reserve(static_cast<size_t>(lines_));
  f.Repaint();
  // The lines counted are the lines read: the same file, even if the path names another by now.
  file_.Rewind();
  line_number_ = 0;
}

namespace {
// What a line's bytes hold, looked at in one pass: a byte past ASCII, a NUL. Sixteen bytes at
// a time where the processor has SSE2 (every x86-64 has): the bytes OR-ed together keep any high
// bit, and a compare with zero marks a NUL. Then eight at a time, then one by one.
struct LineBytes {
  bool high = false, nul = false;
};
[[gnu::hot]] LineBytes Classify(std::string_view bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const char* p = bytes.data();
  const size_t n = bytes.size();
  uint64_t any = 0, zero = 0;
  size_t i = 0;
#if defined(__SSE2__)
  __m128i any16 = _mm_setzero_si128(), zero16 = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    any16 = _mm_or_si128(any16, w);
    zero16 = _mm_or_si128(zero16, _mm_cmpeq_epi8(w, _mm_setzero_si128()));
  }
  if (_mm_movemask_epi8(any16)) any = kHigh;
  if (_mm_movemask_epi8(zero16)) zero = kHigh;
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    any |= w;
    zero |= (w - kOnes) & ~w & kHigh;  // not 0 exactly when the word holds a 0 byte
  }
  LineBytes b;
  for (; i < n; ++i) {
    any |= static_cast<unsigned char>(p[i]);
    b.nul = b.nul || p[i] == '\0';
  }
  b.high = (any & kHigh) != 0;
  b.nul = b.nul || zero != 0;
  return b;
}
}  // namespace

[[gnu::hot]] bool ReturnRun::ReadLine(Record& record) {
  std::string_view bytes;
  bool read = false;
  try {
    read = file_.IsOpen() && file_.ReadBytes(bytes);
  } catch (const ELineTooLong&) {
    Refuse(not_a_return_file_);
  }
  if (!read) {
    record.Assign({});
    return false;
  }
  ++line_number_;
  const LineBytes kind = Classify(bytes);
  damaged_ = kind.nul;
  if (kind.nul) [[unlikely]] {
    // A NUL byte is damage, not text: the line is read as empty, so it answers no item, and it
    // is named at the end among the lines left out. What kind of record it was is told from the
    // line with its NUL bytes as blanks, for its number alone.
    Skip("o registro contém bytes nulos (0x00) e não pode ser lido");
    std::string blanked(bytes);
    std::replace(blanked.begin(), blanked.end(), '\0', ' ');
    left_out_.AssignBytes(blanked);
    bytes = {};
  }
  record.AssignDecoded(bytes, !kind.high);
  return true;
}

void ReturnRun::RequireRecords() {
  if (any_record_) return;
  Refuse("Atenção! O arquivo de retorno " + path_ + " não traz nenhum registro de pagamento do leiaute " +
         layout_ + " (" + layout_records_ + ")! Nenhum registro foi lido.");
}

void ReturnRun::Refuse(const std::string& message) {
  ui::MessageDlg(message, ui::MsgDlgType::Warning, ui::mbOK);
  file_.Close();
  throw EAbort();
}

void ReturnRun::BeginReading() {
  db::Connection& connection = frame::Data_Base().connection();
  if (!own_transaction_ && !connection.InTransaction()) {
    connection.StartTransaction();
    own_transaction_ = true;
  }
}

namespace {
// A key the rows looked up ahead may answer: a whole number a double holds exactly.
[[gnu::hot]] bool WholeKey(double key) {
  return key > -9007199254740992.0 && key < 9007199254740992.0 && key == std::floor(key);
}
}  // namespace

void ReturnRun::LookUpAhead(const StringList& sql, const StringList& range_sql,
                            const std::vector<double>& keys) {
  ahead_.reset();
  ahead_for_ = nullptr;
  ahead_rows_.clear();
  if (keys.size() < kAheadFrom || !std::all_of(keys.begin(), keys.end(), WholeKey)) return;
  const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
  // Close together: the range holds few more keys than the file (else each is looked up alone).
  if (*high - *low >= 4.0 * static_cast<double>(keys.size())) return;
  try {
    BeginReading();
    auto q = std::make_unique<db::Query>(&frame::Data_Base());
    q->SQL = range_sql;
    q->ParamByName("primeiro").SetAsFloat(*low);
    q->ParamByName("ultimo").SetAsFloat(*high);
    q->Open();
    std::vector<int32_t> rows(static_cast<size_t>(*high - *low) + 1, -1);
    for (int r = 0; r < q->RecordCount(); ++r) {
      const Variant key = q->RawValue(r, 0);
      if (key.type() != Variant::Type::Int && key.type() != Variant::Type::Double) return;
      const double k = key.AsFloat();
      if (!WholeKey(k) || k < *low || k > *high) return;
      int32_t& row = rows[static_cast<size_t>(k - *low)];
      if (row < 0) row = r;  // the first row, as the key's own lookup takes it
    }
    ahead_ = std::move(q);
    ahead_for_ = &sql;
    ahead_first_ = *low;
    ahead_rows_ = std::move(rows);
    answered_.Dense(ahead_first_, ahead_rows_.size());
  } catch (const Exception&) {
    // Each key is looked up alone, and meets the fault itself.
  }
}

[[gnu::hot]] std::optional<Item> ReturnRun::LookUp(const StringList& sql, double sequencial) {
  if (ahead_ && ahead_for_ == &sql && WholeKey(sequencial) && sequencial >= ahead_first_ &&
      sequencial - ahead_first_ < static_cast<double>(ahead_rows_.size())) {
    const int32_t row = ahead_rows_[static_cast<size_t>(sequencial - ahead_first_)];
    if (row < 0) return std::nullopt;
    Item item;
    item.sequencial_titulo_pagar = ahead_->RawValue(row, 1);
    item.id_titulo_pagar_modalidade = ahead_->RawValue(row, 2);
    item.sequencial_pagamento = ahead_->RawValue(row, 3);
    if (!OwnPayment(item.sequencial_pagamento)) return std::nullopt;
    return item;
  }
  std::optional<Item> item = LookUpBound(
      sql,
      [](db::Lookup& q, const void* v) {
        q.ParamByName("sequencial").SetAsFloat(*static_cast<const double*>(v));
      },
      &sequencial);
  if (item && !OwnPayment(item->sequencial_pagamento)) return std::nullopt;
  return item;
}

std::optional<Item> ReturnRun::LookUp(const StringList& sql, const char* param,
                                      const std::string& value) {
  struct Text {
    const char* param;
    const std::string* value;
  } text{param, &value};
  return LookUpBound(
      sql,
      [](db::Lookup& q, const void* v) {
        const Text& t = *static_cast<const Text*>(v);
        q.ParamByName(t.param).SetAsString(*t.value);
      },
      &text);
}

std::optional<Item> ReturnRun::LookUpBound(const StringList& sql,
                                           void (*bind)(db::Lookup&, const void*),
                                           const void* value) {
  try {
    // The lookup of the text used last first (a reader looks most lines up with one text).
    if (!last_lookup_ || last_lookup_->SQL().lines() != sql.lines()) {
      auto it = std::find_if(lookups_.begin(), lookups_.end(),
                             [&](const auto& q) { return q->SQL().lines() == sql.lines(); });
      if (it == lookups_.end()) {
        lookups_.push_back(std::make_unique<db::Lookup>(&frame::Data_Base(), sql));
        it = lookups_.end() - 1;
      }
      last_lookup_ = it->get();
    }
    BeginReading();
    db::Lookup& q = *last_lookup_;
    bind(q, value);
    if (!q.Run()) return std::nullopt;
    // The names made once: each is longer than a string holds without an allocation.
    static const std::string kSequencial = "sequencial_titulo_pagar";
    static const std::string kModalidade = "id_titulo_pagar_modalidade";
    static const std::string kPagamento = "sequencial_pagamento";
    Item item;
    item.sequencial_titulo_pagar = q.Value(kSequencial);
    item.id_titulo_pagar_modalidade = q.Value(kModalidade);
    item.sequencial_pagamento = q.Value(kPagamento);
    return item;
  } catch (const Exception& e) {
    Skip(std::string("erro ao localizar o item: ") + e.what());
    return std::nullopt;
  }
}

namespace {
// The result columns in the order WriteRow fills them.
enum Column {
  kId, kSituacao, kCgc, kFornecedor, kBanco, kAgencia, kDigitoAgencia, kContaCorrente,
  kDigitoContaCorrente, kNumeroPagamento, kValorDocumento, kValorPagamento, kTipoDocumento,
  kFormaPagamento, kDataVencimento, kDataPagamento, kIr1, kIr2, kIr3, kIr4, kIr5, kNumeroTitulo,
  kTipo, kCodigoBanco, kIdTituloPagarModalidade, kProcessar, kAgendamento, kCampoTotal,
  kColumnCount
};
const char* const kColumnNames[kColumnCount] = {
    "ID", "SITUACAO", "CGC", "FORNECEDOR", "BANCO", "AGENCIA", "DIGITO_AGENCIA",
    "CONTA_CORRENTE", "DIGITO_CONTA_CORRENTE", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO",
    "VALOR_PAGAMENTO", "TIPO_DOCUMENTO", "FORMA_PAGAMENTO", "DATA_VENCIMENTO", "DATA_PAGAMENTO",
    "IR1", "IR2", "IR3", "IR4", "IR5", "NUMERO_TITULO", "TIPO", "CODIGO_BANCO",
    "ID_TITULO_PAGAR_MODALIDADE", "PROCESSAR", "AGENDAMENTO", "CAMPO_TOTAL"};

Column ColumnNamed(const char* name) {
  for (int c = 0; c < kColumnCount; ++c)
    if (std::string_view(kColumnNames[c]) == name) return static_cast<Column>(c);
  throw Exception(std::string("Q_Retorno: a coluna ") + name + " não existe");
}
}  // namespace

namespace {
// The value a row gives one of its columns: a number, a text or a date, or none (the column stays
// null).
using ColumnValue = db::DataSet::NewRow::Value;
constexpr ColumnValue kNoValue{ColumnValue::kNull, 0, {}};

ColumnValue Number(const std::optional<double>& v) {
  return v ? ColumnValue{ColumnValue::kNumber, *v, {}} : kNoValue;
}
ColumnValue Text(std::string_view v) { return v.empty() ? kNoValue : ColumnValue{ColumnValue::kText, 0, v}; }
ColumnValue Date(const std::optional<TDateTime>& v) {
  return v ? ColumnValue{ColumnValue::kDate, *v, {}} : kNoValue;
}

// The values a row gives its columns, each at its column's field (field_of: for each column, the
// index of its field); CAMPO_TOTAL is left as none (it is made of the others).
[[gnu::hot]] void ValuesOf(const ResultRow& row, ColumnValue* out, const int* field_of) {
  auto v = [out, field_of](Column c) -> ColumnValue& { return out[field_of[c]]; };
  v(kId) = Number(row.id);
  v(kSituacao) = Text(row.situacao);
  v(kCgc) = Text(row.cgc);
  v(kFornecedor) = Text(row.fornecedor);
  v(kBanco) = Number(row.banco);
  v(kAgencia) = Text(row.agencia);
  v(kDigitoAgencia) = Text(row.digito_agencia);
  v(kContaCorrente) = Number(row.conta_corrente);
  v(kDigitoContaCorrente) = Text(row.digito_conta_corrente);
  v(kNumeroPagamento) = Text(row.numero_pagamento);
  v(kValorDocumento) = Number(row.valor_documento);
  v(kValorPagamento) = Number(row.valor_pagamento);
  v(kTipoDocumento) = Number(row.tipo_documento);
  v(kFormaPagamento) = Number(row.forma_pagamento);
  v(kDataVencimento) = Date(row.data_vencimento);
  v(kDataPagamento) = Date(row.data_pagamento);
  for (int i = 0; i < 5; ++i) v(static_cast<Column>(kIr1 + i)) = Text(row.ir[static_cast<size_t>(i)]);
  v(kNumeroTitulo) = Text(row.numero_titulo);
  v(kTipo) = Text(row.tipo);
  v(kCodigoBanco) = Number(row.codigo_banco);
  v(kIdTituloPagarModalidade) = Number(row.id_titulo_pagar_modalidade);
  v(kProcessar) = Number(row.processar);
  v(kAgendamento) = Number(row.agendamento);
  v(kCampoTotal) = kNoValue;
}
}  // namespace

[[gnu::hot]] void ReturnRun::WriteRow(const ResultRow& row, double item_key) {
  db::Query& q = *form().Q_Retorno;
  if (columns_.empty()) {
    // Raises EDatabaseError naming a column the host's dataset lacks.
    columns_.reserve(kColumnCount);
    for (const char* name : kColumnNames) columns_.push_back(&q.FieldByName(name));
    fields_ = static_cast<size_t>(q.FieldCount());
    for (const db::Field* field : columns_) column_fields_.push_back(field->Index());
    row_values_ = std::make_unique<RowValues>();
    row_values_->values.assign(fields_, kNoValue);
  }

  ColumnValue* const values = row_values_->values.data();
  ValuesOf(row, values, column_fields_.data());
  auto value = [this, values](Column c) -> ColumnValue& { return values[column_fields_[c]]; };

  // The summary of the destination, from the columns as the row keeps them: a text as it
  // stands, any other value as its text.
  std::string& total = total_;  // its room kept from row to row
  total.clear();
  auto back = [this, &q, &value, &total](Column c) {
    const ColumnValue& v = value(c);
    const db::Field& field = *columns_[c];
    if (v.kind == ColumnValue::kText && q.KeepsText(field.Index(), v.text)) {
      total += v.text;
      return;
    }
    if (v.kind == ColumnValue::kNumber && field.DataType() != db::FieldType::String) {
      AppendFloatToStr(total, v.number);  // the number as it stands, read back as its text
      return;
    }
    Variant kept;
    switch (v.kind) {
      case ColumnValue::kNull: return;
      case ColumnValue::kNumber: kept = field.ValueOfFloat(v.number); break;
      case ColumnValue::kText: kept = field.ValueOfString(std::string(v.text)); break;
      case ColumnValue::kDate: kept = field.ValueOfDateTime(v.number); break;
    }
    q.Stored(field.Index(), kept);
    if (kept.type() == Variant::Type::String || kept.type() == Variant::Type::Blob) {
      total += kept.TextView();
    } else if (!kept.IsNull()) {
      total += kept.AsString();
    }
  };
  auto literal = [&total](std::string_view text) { total += text; };
  if (row.campo_total_form) {
    for (const ResultRow::TotalPiece& piece : *row.campo_total_form) {
      if (piece.column) {
        back(ColumnNamed(piece.column));
      } else {
        literal(piece.text);
      }
    }
  } else {
    back(kBanco);
    literal("/");
    if (row.account_form) {
      back(kAgencia);
      literal("-");
      back(kDigitoAgencia);
      literal("/");
      back(kContaCorrente);
      literal("-");
      back(kDigitoContaCorrente);
    } else {
      back(kFornecedor);
    }
  }
  value(kCampoTotal) = Text(total);

  // The row is written into the result whole; a value that does not convert to its field raises,
  // and nothing is added.
  db::DataSet::NewRow out(q);
  out.Values(values, fields_);
  out.End();
  if (row.situacao == kStatusRejeitado) rejected_ = true;
  answered_.Add(row.tipo, item_key);
}

void ReturnRun::Skip(const std::string& reason) { skipped_.push_back({line_number_, reason}); }

namespace {
// The digits of a number as a field holds it, without the zeros before them; empty for a field
// without a digit other than zeros.
std::string Significant(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits += c;
  return digits;
}

// The payment and the account it is sent from, as the remittance's header named them.
const StringList& PaymentAccountSql() {
  static const StringList sql = {
      "Select p.situacao, a.codigo_banco,",
      "       coalesce(pp.codigo_agencia, a.codigo_agencia) codigo_agencia,",
      "       coalesce(pp.numero_conta, c.numero_conta) numero_conta",
      "  from kemto_fin.pagamento_eletronico p",
      "  join kemto_fin.conta_corrente c on c.sequencial_conta_corrente = p.sequencial_conta_corrente",
      "  join kemto_fin.agencia a on a.sequencial_agencia = c.sequencial_agencia",
      "  left join kemto_fin.parametro_pagamento_eletronico pp",
      "    on pp.sequencial_conta_corrente = p.sequencial_conta_corrente",
      " where p.sequencial_pagamento = :pagamento"};
  return sql;
}
}  // namespace

void ReturnRun::FileAccount(const Record& header, const AccountField& field) {
  file_agencia_ = Significant(header.FieldView(field.agencia.at, field.agencia.len));
  file_conta_ = Significant(header.FieldView(field.conta.at, field.conta.len));
  agencia_width_ = field.agencia.len;
  conta_width_ = field.conta.len;
}

[[gnu::hot]] bool ReturnRun::OwnPayment(const Variant& sequencial_pagamento) {
  if (sequencial_pagamento.IsNull()) return false;
  const double key = sequencial_pagamento.AsFloat();
  if (last_payment_known_ && key == last_payment_) return last_payment_own_;
  last_payment_ = key;
  last_payment_known_ = true;
  if (const auto known = own_payments_.find(key); known != own_payments_.end())
    return last_payment_own_ = known->second;
  bool own = false;
  try {
    if (!payment_lookup_)
      payment_lookup_ = std::make_unique<db::Lookup>(&frame::Data_Base(), PaymentAccountSql());
    BeginReading();
    db::Lookup& q = *payment_lookup_;
    q.ParamByName("pagamento").SetAsFloat(key);
    if (q.Run()) {
      // A number of the account as the remittance wrote it: the first characters that fill the
      // header's field.
      auto same = [](const std::string& named, const Variant& value, int width) {
        return named.empty() || Significant(Utf8Copy(value.AsString(), 1, width)) == named;
      };
      const Variant banco = q.Value("codigo_banco");
      own = Trim(q.Value("situacao").AsString()) == "E" && !banco.IsNull() &&
            banco.AsFloat() == file_bank_ &&
            same(file_agencia_, q.Value("codigo_agencia"), agencia_width_) &&
            same(file_conta_, q.Value("numero_conta"), conta_width_);
    }
  } catch (const Exception& e) {
    Skip(std::string("erro ao localizar o pagamento do item: ") + e.what());
  }
  own_payments_.emplace(key, own);
  return last_payment_own_ = own;
}

namespace {
// The three digits of a bank's code at the positions, or nothing.
std::optional<int> BankCode(const Record& header, Pos at) {
  if (at.len != 3 || !header.Digits(at.at, at.len)) return std::nullopt;
  const std::string_view code = header.FieldView(at.at, at.len);
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}
}  // namespace

bool IsCnab240FileHeader(const Record& header) {
  return BankCode(header, {1, 3}) && header.Is(4, "0000") && header.Is(8, "0");
}

void ReturnRun::CheckBank(const Record& header, const BankField& field, int bank,
                          const char* reader_export, std::span<const OwnReader* const> own_readers) {
  auto three = [](int b) {
    const std::string digits = std::to_string(b);
    return std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits;
  };
  std::optional<int> named;
  if (IsCnab240FileHeader(header)) {
    named = BankCode(header, {1, 3});
  } else if (field.at.len > 0) {
    if (field.form && !header.Is(1, field.form))
      Refuse("Atenção! O arquivo não é um arquivo de retorno do banco " + three(bank) +
             ": o cabeçalho não começa com \"" + field.form + "\"!");
    named = BankCode(header, field.at);
    // A header of the return's form names its bank there or leaves the place blank: one that
    // holds another text there is another bank's layout (its name or the company's).
    if (!named && field.form && bank != 0 &&
        !Trim(header.FieldView(field.at.at, field.at.len)).empty()) {
      Refuse("Atenção! O arquivo não é um arquivo de retorno do banco " + three(bank) +
             ": o cabeçalho não traz o código do banco nas posições " + three(field.at.at) + "-" +
             three(field.at.at + field.at.len - 1) + "!");
    }
  }
  // The file answers for payments of the bank it names, else of the reader's.
  file_bank_ = named ? *named : bank;
  if (!named || (bank != 0 && *named == bank)) return;
  db::Query q(&frame::Data_Base());
  q.SQL.Add("SELECT RETORNO_PAGAMENTO_ELETRONICO FROM KEMTO_FIN.BANCO WHERE CODIGO_BANCO = :codigo");
  q.ParamByName("codigo").SetAsInteger(*named);
  q.Open();
  const std::string registered = q.IsEmpty() ? std::string() : Trim(q.Fields(0).AsString());
  if (!registered.empty() && UpperCaseAscii(registered) == UpperCaseAscii(reader_export)) return;
  if (bank != 0)
    Refuse("Atenção! Este arquivo de retorno é do banco " + three(*named) +
           " e o retorno escolhido é o do banco " + three(bank) + "! Nenhum registro foi lido.");
  // The reader of any bank reads no file that a reader of its own bank reads otherwise.
  std::string own = registered;
  if (own.empty()) {
    for (const OwnReader* reader : own_readers)
      if (reader->bank == *named) own = reader->export_name;
  }
  if (!own.empty())
    Refuse("Atenção! Este arquivo de retorno é do banco " + three(*named) +
           ", que tem o seu próprio retorno (" + own + ")! Nenhum registro foi lido.");
}

[[gnu::hot]] void ReturnRun::SetKind(int tipo, const char* caption) {
  form().tipo_arquivo_retorno = tipo;
  form().Label8->Caption = caption;
}

void ReturnRun::Finish(bool enable_processa) {
  file_.Close();
  EndOwnTransaction();
  ReturnForm& f = form();
  f.Q_Retorno->First();
  f.b_processa->Enabled = enable_processa;
  f.linhas_fora_do_resultado = static_cast<int>(skipped_.size());
  if (skipped_.empty()) return;

  std::string text = "Atenção! " + IntToStr(static_cast<int64_t>(skipped_.size())) +
                     " registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora "
                     "do resultado:";
  for (size_t i = 0; i < skipped_.size() && i < kSkippedShown; ++i)
    text += "\nLinha " + IntToStr(skipped_[i].line) + ": " + skipped_[i].reason;
  if (skipped_.size() > kSkippedShown)
    text += "\n... e mais " + IntToStr(static_cast<int64_t>(skipped_.size() - kSkippedShown)) +
            " registro(s).";
  ui::MessageDlg(text, ui::MsgDlgType::Warning, ui::mbOK);
}

}  // namespace kb::returns
