// The CNAB 240 record engine and batch loop shared by the CNAB 240 remittance writers.
#include "remittance/cnab240.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "frame/codigo_barras.h"
#include "frame/rotinas.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::remittance::cnab240 {

namespace {


bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}

[[noreturn]] void NoSuchField(const char* name) {
  throw EDatabaseError(std::string("Field '") + name + "' not found");
}

// Whole cents as ToCents gives them. Away from a half cent the nearest whole number of the
// value x 100 is the answer already; near a half the decimal rounding of ToCents decides.
int64_t Cents(double value) {
  const double c = value * 100;
  if (std::fabs(value) < 1e11) {
    const double r = std::nearbyint(c);
    if (std::fabs(c - r) < 0.25) return static_cast<int64_t>(r);
  }
  return ToCents(value);
}

bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// `digits` digits of a date part.
void AppendDigits(std::string& text, int value, int digits) {
  char buf[8];
  for (int i = digits - 1; i >= 0; --i, value /= 10) buf[i] = static_cast<char>('0' + value % 10);
  text.append(buf, digits);
}

// Text of the value after one step.
void Apply(const Step& step, std::string& text) {
  switch (step.op) {
    case Step::Op::Cut:
      if (text.size() > static_cast<size_t>(step.n)) {
        if (IsAscii(text))
          text.resize(step.n);
        else
          text = Utf8Left(text, step.n);
      }
      break;
    case Step::Op::Zeros: {
      const size_t length = Utf8Length(text);
      if (length < static_cast<size_t>(step.n)) text.insert(0, step.n - length, '0');
      break;
    }
    case Step::Op::Spaces: {
      const size_t length = Utf8Length(text);
      if (length < static_cast<size_t>(step.n)) text.append(step.n - length, ' ');
      break;
    }
    case Step::Op::Upper:
      if (IsAscii(text)) {
        for (char& c : text)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      } else {
        text = AnsiUpperCase(text);
      }
      break;
    case Step::Op::Fold:
      // Of the ASCII characters only the quotes fold (to blanks).
      if (IsAscii(text)) {
        for (char& c : text)
          if (c == '"' || c == '\'') c = ' ';
      } else {
        text = frame::TiraAcentos(text);
      }
      break;
    case Step::Op::Digits:
      text = frame::SomenteNumeros(text);
      break;
    case Step::Op::Trim:
      text = Trim(text);
      break;
    case Step::Op::Char:
      text = Utf8Copy(text, step.n, 1);
      break;
    case Step::Op::Cep:
      text = frame::CEPNumerico(text);
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows.

const Variant& DataSetRow::Value(const char* name) {
  auto it = index_.find(name);
  int index;
  if (it != index_.end()) {
    index = it->second;
  } else {
    index = ds_->FieldByName(name).Index();
    index_.emplace(name, index);
  }
  if (ds_->IsEmpty()) return null_.Value(name);
  return ds_->CurrentValue(index);
}

const Variant& NullRow::Value(const char*) {
  static const Variant null;
  return null;
}

MemoryRow::MemoryRow() : columns_(std::make_shared<Columns>()) {}

MemoryRow::MemoryRow(std::initializer_list<std::pair<std::string, Variant>> values)
    : MemoryRow() {
  for (const auto& [name, value] : values) Set(name, value);
}

int MemoryRow::Find(const char* name) const {
  for (size_t i = 0; i < columns_->names.size(); ++i)
    if (SameName(columns_->names[i], name)) return static_cast<int>(i);
  return -1;
}

MemoryRow& MemoryRow::Set(const std::string& name, Variant value) {
  const int i = Find(name.c_str());
  if (i >= 0) {
    values_[i] = std::move(value);
    return *this;
  }
  if (columns_.use_count() > 1) columns_ = std::make_shared<Columns>(*columns_);
  columns_->names.push_back(name);
  values_.push_back(std::move(value));
  return *this;
}

const Variant& MemoryRow::Value(const char* name) {
  auto& index = columns_->index;
  auto it = index.find(name);
  if (it != index.end()) return values_[it->second];
  const int i = Find(name);
  if (i < 0) NoSuchField(name);
  index.emplace(name, i);
  return values_[i];
}

Row& RowOf(Context& ctx, Dataset dataset) {
  Row* row = nullptr;
  switch (dataset) {
    case Dataset::Pagamento: row = ctx.pagamento; break;
    case Dataset::Parametro: row = ctx.parametro; break;
    case Dataset::Lote: row = ctx.lote; break;
    case Dataset::Arquivo: row = ctx.arquivo; break;
  }
  if (!row) throw std::logic_error("cnab240: record built without its rows");
  return *row;
}

// ---------------------------------------------------------------------------------------------
// Values and fields.

Value::Value(Column column)
    : source_([column](Context& ctx) { return RowOf(ctx, column.dataset).Text(column.name); }) {}

Value::Value(const char* literal) : literal_(literal) {}

Value::Value(TextSource source) : source_(std::move(source)) {}

Value Value::Fill(char c) {
  Value v;
  v.fill_ = c;
  return v;
}

std::string Value::Evaluate(Context& ctx, int width) const {
  std::string text;
  if (fill_) {
    text.assign(width, fill_);
  } else if (source_) {
    text = source_(ctx);
  } else {
    text = literal_;
  }
  for (const Step& step : steps_) Apply(step, text);
  return text;
}

NumberSource Num(Column column) {
  return [column](Context& ctx) { return RowOf(ctx, column.dataset).Float(column.name); };
}

NumberSource DateOf(Column column) {
  return [column](Context& ctx) { return RowOf(ctx, column.dataset).Date(column.name); };
}

NumberSource Num(double ItemAmounts::*member) {
  return [member](Context& ctx) { return ctx.amounts.*member; };
}

NumberSource Num(double Counters::*member) {
  return [member](Context& ctx) { return ctx.counters.*member; };
}

NumberSource Now() {
  return [](Context& ctx) { return ctx.now; };
}

std::string AmountText(double value, int n) {
  const int64_t cents = Cents(value);
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
  char digits[32];
  const int len = std::snprintf(digits, sizeof digits, "%llu",
                                static_cast<unsigned long long>(magnitude));
  std::string text;
  if (cents < 0) text += '-';
  if (len < n) text.append(n - len, '0');
  text.append(digits, len);
  return text;
}

Value Amount(int n, NumberSource source) {
  return Fn([n, source = std::move(source)](Context& ctx) { return AmountText(source(ctx), n); });
}

// "DDMMYYYY" and "HHNNSS" from the decoded date-time (as FormatDateTime writes them).
Value Date(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx) {
    const DateParts p = DecodeDateTime(source(ctx));
    if (p.year < 0 || p.year > 9999) return FormatDateTime("DDMMYYYY", source(ctx));
    std::string text;
    AppendDigits(text, p.day, 2);
    AppendDigits(text, p.month, 2);
    AppendDigits(text, p.year, 4);
    return text;
  }) | Z(8);
}

Value Time(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx) {
    const DateParts p = DecodeDateTime(source(ctx));
    std::string text;
    AppendDigits(text, p.hour, 2);
    AppendDigits(text, p.minute, 2);
    AppendDigits(text, p.second, 2);
    return text;
  }) | Z(6);
}

// The shortest text of the value; a whole number (counts, sequences) is its plain digits.
Value Number(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx) {
    const double v = source(ctx);
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
    return FloatToStr(v);
  });
}

Value PersonKind(Column column) {
  return Fn([column](Context& ctx) {
    return std::string(RowOf(ctx, column.dataset).Text(column.name) == "F" ? "1" : "2");
  });
}

Record FileControl(const char* bank, const char* type) {
  const bool trailer = type[0] == '9';
  return {{"001-003", bank}, {"004-007", trailer ? "9999" : "0000"}, {"008-008", type}};
}

Record BatchControl(const char* bank, const char* type) {
  return {{"001-003", bank}, {"004-007", Q_Lote("numero_lote") | Z(4)}, {"008-008", type}};
}

Record DetailControl(const char* bank, const char* segment) {
  return {{"001-003", bank},
          {"004-007", Q_Lote("numero_lote") | Z(4)},
          {"008-008", "3"},
          {"009-013", Number(Num(&Counters::batch_sequence)) | Z(5)},
          {"014-014", segment}};
}

Field::Field(const char* positions_text, Value v)
    : positions(positions_text), value(std::move(v)) {
  int a = 0, b = 0;
  if (std::sscanf(positions_text, "%d-%d", &a, &b) != 2 || a < 1 || b < a)
    throw std::logic_error(std::string("cnab240: bad positions ") + positions_text);
  first = a;
  width = b - a + 1;
  constant = value.IsFill() || value.IsLiteral();
  if (constant) {
    Context none;
    fixed = value.Evaluate(none, width);
  }
}

Record Join(std::initializer_list<Record> parts) {
  Record joined;
  for (const Record& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

void BuildRecord(const Record& record, Context& ctx, std::string& line) {
  line.clear();
  for (const Field& field : record) {
    if (field.constant)
      line += field.fixed;
    else
      line += field.value.Evaluate(ctx, field.width);
  }
}

std::string BuildRecord(const Record& record, Context& ctx) {
  std::string line;
  line.reserve(256);
  BuildRecord(record, ctx, line);
  return line;
}

std::string CheckRecordTable(const Record& record, int length) {
  int next = 1;
  for (const Field& field : record) {
    if (field.first != next)
      return std::string("field ") + field.positions + " should start at " + std::to_string(next);
    if (field.constant && static_cast<int>(Utf8Length(field.fixed)) != field.width)
      return std::string("field ") + field.positions + " holds a fixed text of another width";
    next = field.first + field.width;
  }
  if (next != length + 1)
    return "the fields end at " + std::to_string(next - 1) + ", not " + std::to_string(length);
  return {};
}

// ---------------------------------------------------------------------------------------------
// Batch selection.

std::vector<std::string> BatchConditionLines(BatchCondition condition,
                                             const std::string& finalidade_doc,
                                             bool* binds_finalidade) {
  std::vector<std::string> lines;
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
      lines.push_back("WHERE V.FINALIDADE_DOC = :FINALIDADE_DOC" + std::string(13, ' '));
      lines.push_back("  AND V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
      break;
  }
  if (binds_finalidade) *binds_finalidade = binds;
  return lines;
}

MemoryBatchSource::MemoryBatchSource(MemoryRow pagamento, MemoryRow parametro,
                                     std::vector<MemoryRow> lotes, std::vector<MemoryRow> itens)
    : pagamento_(std::move(pagamento)),
      parametro_(std::move(parametro)),
      lotes_(std::move(lotes)),
      itens_(std::move(itens)) {}

Row& MemoryBatchSource::Lote() {
  // After the walk the last row stays current, as a dataset's cursor does.
  if (lotes_.empty()) return null_row_;
  return lotes_[lote_ < lotes_.size() ? lote_ : lotes_.size() - 1];
}

Row& MemoryBatchSource::Arquivo() {
  if (selected_.empty()) return null_row_;
  return itens_[selected_[item_ < selected_.size() ? item_ : selected_.size() - 1]];
}

void MemoryBatchSource::OpenItems(BatchCondition condition) {
  Row& lote = Lote();
  const std::string finalidade = lote.Text("finalidade_doc");
  const std::string modalidade = lote.Text("modalidade_pagamento");
  const bool null_purpose = condition == BatchCondition::ModalityFirst && finalidade.empty();
  if (keys_.size() != itens_.size()) {
    keys_.clear();
    for (MemoryRow& item : itens_)
      keys_.emplace_back(item.Text("FINALIDADE_DOC"), item.Text("MODALIDADE_PAGAMENTO"));
  }
  selected_.clear();
  item_ = 0;
  for (size_t i = 0; i < itens_.size(); ++i) {
    const auto& [f, m] = keys_[i];
    if (m.empty() || m != modalidade) continue;
    if (null_purpose ? !f.empty() : (f.empty() || f != finalidade)) continue;
    selected_.push_back(i);
  }
}

// ---------------------------------------------------------------------------------------------
// The writing step.

Writer::Writer(const Bank& bank, BatchSource& source, LineSink& sink)
    : bank_(bank), source_(source), sink_(sink) {
  ctx_.pagamento = &source.Pagamento();
  ctx_.parametro = &source.Parametro();
  ctx_.lote = &source.Lote();
  ctx_.arquivo = &source.Arquivo();
}

void Writer::Control(const Record& record) {
  BuildRecord(record, ctx_, line_);
  sink_.Line(line_);
}

void Writer::Detail(const Record& record) {
  Counters& c = ctx_.counters;
  c.batch_sequence += 1;
  BuildRecord(record, ctx_, line_);
  sink_.Line(line_);
  c.qtde_registros_detalhe += 1;
  c.batch_record_count += 1;
  c.qtde_registros_arquivo += 1;
}

void Writer::Run() {
  ctx_.counters = Counters{};
  ctx_.now = Clock::Now();
  Counters& c = ctx_.counters;
  source_.OpenBatches();
  while (!source_.BatchesEof()) {
    Batch();
    source_.NextBatch();
  }
  ctx_.lote = &source_.Lote();
  c.qtde_registros_arquivo += 1;
  c.qtde_registros_controle += 1;
  Control(bank_.FileTrailer());
}

void Writer::Batch() {
  Counters& c = ctx_.counters;
  ctx_.lote = &source_.Lote();
  if (!c.header_written) {
    c.header_written = true;
    Control(bank_.FileHeader());
    c.qtde_registros_controle += 1;
    c.qtde_registros_arquivo += 1;
  }
  Control(bank_.BatchHeader());
  c.batch_record_count += 1;
  c.qtde_registros_controle += 1;
  c.qtde_registros_arquivo += 1;
  c.batch_additions_sum = 0;
  c.batch_discounts_sum = 0;
  bank_.StartBatch(ctx_);

  source_.OpenItems(bank_.Condition());
  if (!source_.ItemsEof()) {
    c.batch_sequence = 0;
    while (!source_.ItemsEof()) {
      ctx_.arquivo = &source_.Arquivo();
      ctx_.amounts = ItemAmounts{};
      bank_.WorkOutAmounts(ctx_);
      bank_.WriteItem(*this, ctx_);
      c.batch_amount_sum += bank_.BatchAmount(ctx_);
      source_.NextItem();
    }
  }
  ctx_.arquivo = &source_.Arquivo();

  Control(bank_.BatchTrailer(ctx_));
  c.qtde_registros_arquivo += 1;
  c.qtde_registros_controle += 1;
  c.batch_record_count = 1;
  c.batch_amount_sum = 0;
}

// ---------------------------------------------------------------------------------------------
// Shared rules.

std::string BarCodeWithCheckDigit(const std::string& code44) {
  const int digit = frame::DigitoCodigoBarras(code44);
  return Utf8Copy(code44, 1, 4) + std::to_string(digit) + Utf8Copy(code44, 6, 39);
}

Value PixIndication() {
  return Fn([](Context& ctx) {
    const Variant& v = ctx.pagamento->Value("REMESSA_PIX");
    const bool pix = !v.IsNull() && v.AsString() == "1";
    return pix ? std::string("PIX") + std::string(17, ' ') : std::string(20, ' ');
  });
}

}  // namespace kb::remittance::cnab240
