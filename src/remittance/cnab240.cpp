// The CNAB 240 record engine and batch loop shared by the CNAB 240 remittance writers.
#include "remittance/cnab240.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "common/codigo_barras.h"
#include "common/rotinas.h"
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

// `digits` digits of a date part.
void AppendDigits(std::string& text, int value, int digits) {
  char buf[8];
  for (int i = digits - 1; i >= 0; --i, value /= 10) buf[i] = static_cast<char>('0' + value % 10);
  text.append(buf, digits);
}

// The field's text line[start...] replaced by `text` (which must not lie in the line).
void ReplaceField(std::string& line, size_t start, std::string_view text) {
  line.resize(start);
  line.append(text);
}

// One step on the field's text, which stands at the end of the line from `start`. `ascii` holds
// when the text is known to be plain ASCII (one byte a character), which the quick paths use;
// the other paths count and change characters.
void Apply(const Step& step, std::string& line, size_t start, bool& ascii) {
  const std::string_view text = std::string_view(line).substr(start);
  const auto n = static_cast<size_t>(step.n);
  // A copy of the text for the routines that make a new one (kept between fields).
  thread_local std::string copy;
  switch (step.op) {
    case Step::Op::Cut:
      if (text.size() > n) line.resize(start + (ascii ? n : Utf8Offset(text, n)));
      break;
    case Step::Op::Zeros: {
      const size_t length = ascii ? text.size() : Utf8Length(text);
      if (length < n) line.insert(start, n - length, '0');
      break;
    }
    case Step::Op::Spaces: {
      const size_t length = ascii ? text.size() : Utf8Length(text);
      if (length < n) line.append(n - length, ' ');
      break;
    }
    case Step::Op::Upper:
      if (ascii) {
        for (size_t i = start; i < line.size(); ++i)
          if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
      } else {
        copy.assign(text);
        line.resize(start);
        AppendAnsiUpperCase(copy, line);
      }
      break;
    case Step::Op::Fold:
      // Of the ASCII characters only the quotes fold (to blanks).
      if (ascii) {
        for (size_t i = start; i < line.size(); ++i)
          if (line[i] == '"' || line[i] == '\'') line[i] = ' ';
      } else {
        copy.assign(text);
        ReplaceField(line, start, common::TiraAcentos(copy));
        ascii = IsAscii(std::string_view(line).substr(start));
      }
      break;
    case Step::Op::Digits:
      copy.assign(text);
      ReplaceField(line, start, common::SomenteNumeros(copy));
      ascii = true;
      break;
    case Step::Op::Trim: {
      const size_t first = text.find_first_not_of(' ');
      if (first == std::string_view::npos) {
        line.resize(start);
      } else {
        line.resize(start + text.find_last_not_of(' ') + 1);
        line.erase(start, first);
      }
      break;
    }
    case Step::Op::Char:
      ReplaceField(line, start, Utf8Copy(text, step.n, 1));
      break;
    case Step::Op::Cep:
      copy.assign(text);
      ReplaceField(line, start, common::CEPNumerico(copy));
      ascii = true;
      break;
  }
}

// The number of a column name: its text in upper case, numbered in the order first seen.
int NumberOf(const char* name) {
  static std::mutex mutex;
  static std::unordered_map<std::string, int> numbers;
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::lock_guard<std::mutex> lock(mutex);
  return numbers.emplace(std::move(key), static_cast<int>(numbers.size())).first->second;
}

// The slot of a column number in a row's table of field indexes (-1: not looked up yet).
int& SlotOf(std::vector<int>& by_id, const ColumnName& column) {
  if (static_cast<size_t>(column.id) >= by_id.size()) by_id.resize(column.id + 1, -1);
  return by_id[column.id];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows.

ColumnName::ColumnName(const char* text) : name(text), id(NumberOf(text)) {}

const Variant& DataSetRow::At(int index) {
  static const Variant null;
  if (ds_->IsEmpty()) return null;
  return ds_->CurrentValue(index);
}

const Variant& DataSetRow::Value(const char* name) {
  auto it = index_.find(name);
  if (it != index_.end()) return At(it->second);
  const int index = ds_->FieldByName(name).Index();
  index_.emplace(name, index);
  return At(index);
}

const Variant& DataSetRow::Value(const ColumnName& column) {
  int& index = SlotOf(by_id_, column);
  if (index < 0) index = ds_->FieldByName(column.name).Index();
  return At(index);
}

const Variant& NullRow::Value(const char*) {
  static const Variant null;
  return null;
}

const Variant& NullRow::Value(const ColumnName& column) { return Value(column.name); }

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

const Variant& MemoryRow::Value(const ColumnName& column) {
  int& i = SlotOf(columns_->by_id, column);
  if (i < 0) {
    const int found = Find(column.name);
    if (found < 0) NoSuchField(column.name);
    i = found;
  }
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

const Variant& ValueOf(Context& ctx, const Column& column) {
  return RowOf(ctx, column.dataset).Value(column.name);
}

// ---------------------------------------------------------------------------------------------
// Values and fields.

Value::Value(Column column)
    : source_([column](Context& ctx, std::string& line) {
        AppendText(ValueOf(ctx, column), line);
      }) {}

Value::Value(const char* literal) : literal_(literal) {}

Value::Value(TextSource source)
    : source_([source = std::move(source)](Context& ctx, std::string& line) {
        line += source(ctx);
      }) {}

Value::Value(AppendSource source) : source_(std::move(source)) {}

Value Value::Fill(char c) {
  Value v;
  v.fill_ = c;
  return v;
}

Value Value::When(Condition condition, Value then, Value otherwise) {
  Value v;
  v.condition_ = std::move(condition);
  v.then_ = std::make_shared<const Value>(std::move(then));
  v.otherwise_ = std::make_shared<const Value>(std::move(otherwise));
  return v;
}

void Value::AppendTo(Context& ctx, int width, std::string& line) const {
  const size_t start = line.size();
  if (fill_) {
    line.append(width, fill_);
  } else if (condition_) {
    (condition_(ctx) ? *then_ : *otherwise_).AppendTo(ctx, width, line);
  } else if (source_) {
    source_(ctx, line);
  } else {
    line += literal_;
  }
  if (steps_.empty()) return;
  bool ascii = IsAscii(std::string_view(line).substr(start));
  for (const Step& step : steps_) Apply(step, line, start, ascii);
}

std::string Value::Evaluate(Context& ctx, int width) const {
  std::string text;
  AppendTo(ctx, width, text);
  return text;
}

NumberSource Num(Column column) {
  return [column](Context& ctx) { return ValueOf(ctx, column).AsFloat(); };
}

NumberSource DateOf(Column column) {
  return [column](Context& ctx) { return ValueOf(ctx, column).AsDateTime(); };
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

void AppendText(const Variant& value, std::string& line) {
  if (value.type() == Variant::Type::String || value.type() == Variant::Type::Blob)
    line.append(value.TextView());
  else
    line += value.AsString();
}

void AppendAmount(double value, int n, std::string& line) {
  const int64_t cents = Cents(value);
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const auto len = static_cast<int>(end - digits);
  if (cents < 0) line += '-';
  if (len < n) line.append(n - len, '0');
  line.append(digits, len);
}

std::string AmountText(double value, int n) {
  std::string text;
  AppendAmount(value, n, text);
  return text;
}

Value Amount(int n, NumberSource source) {
  return Fn([n, source = std::move(source)](Context& ctx, std::string& line) {
    AppendAmount(source(ctx), n, line);
  });
}

// "DDMMYYYY" and "HHNNSS" from the decoded date-time (as FormatDateTime writes them).
Value Date(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx, std::string& line) {
    const TDateTime value = source(ctx);
    const DateParts p = DecodeDateTime(value);
    if (p.year < 0 || p.year > 9999) {
      line += FormatDateTime("DDMMYYYY", value);
      return;
    }
    AppendDigits(line, p.day, 2);
    AppendDigits(line, p.month, 2);
    AppendDigits(line, p.year, 4);
  }) | Z(8);
}

Value Time(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx, std::string& line) {
    const DateParts p = DecodeDateTime(source(ctx));
    AppendDigits(line, p.hour, 2);
    AppendDigits(line, p.minute, 2);
    AppendDigits(line, p.second, 2);
  }) | Z(6);
}

// The shortest text of the value; a whole number (counts, sequences) is its plain digits.
Value Number(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx, std::string& line) {
    const double v = source(ctx);
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
      char digits[24];
      const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(v)).ptr;
      line.append(digits, static_cast<size_t>(end - digits));
    } else {
      line += FloatToStr(v);
    }
  });
}

Value PersonKind(Column column) {
  return Fn([column](Context& ctx, std::string& line) {
    line += ValueOf(ctx, column).TextView() == "F" ? '1' : '2';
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
      field.value.AppendTo(ctx, field.width, line);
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
  const int digit = common::DigitoCodigoBarras(code44);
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
