// The CNAB 240 record engine and batch loop shared by the CNAB 240 remittance writers.
#include "remittance/cnab240.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "frame/codigo_barras.h"
#include "frame/rotinas.h"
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

// Text of the value after one step.
void Apply(const Step& step, std::string& text) {
  switch (step.op) {
    case Step::Op::Cut:
      if (text.size() > static_cast<size_t>(step.n)) text = Utf8Left(text, step.n);
      break;
    case Step::Op::Zeros:
      if (Utf8Length(text) < static_cast<size_t>(step.n)) text = PadLeft(text, step.n, U'0');
      break;
    case Step::Op::Spaces:
      if (Utf8Length(text) < static_cast<size_t>(step.n)) text = PadRight(text, step.n, U' ');
      break;
    case Step::Op::Upper:
      text = AnsiUpperCase(text);
      break;
    case Step::Op::Fold:
      text = frame::TiraAcentos(text);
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

const Variant& NullRow::Value(const char*) {
  static const Variant null;
  return null;
}

MemoryRow::MemoryRow(std::initializer_list<std::pair<std::string, Variant>> values) {
  for (const auto& [name, value] : values) Set(name, value);
}

MemoryRow& MemoryRow::Set(const std::string& name, Variant value) {
  for (auto& [n, v] : values_) {
    if (SameName(n, name.c_str())) {
      v = std::move(value);
      return *this;
    }
  }
  values_.emplace_back(name, std::move(value));
  return *this;
}

bool MemoryRow::Has(const std::string& name) const {
  for (const auto& [n, v] : values_)
    if (SameName(n, name.c_str())) return true;
  return false;
}

const Variant& MemoryRow::Value(const char* name) {
  auto it = index_.find(name);
  if (it != index_.end()) return values_[it->second].second;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (SameName(values_[i].first, name)) {
      index_.emplace(name, static_cast<int>(i));
      return values_[i].second;
    }
  }
  NoSuchField(name);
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
  const int64_t cents = ToCents(value);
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

Value Date(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx) {
    return FormatDateTime("DDMMYYYY", source(ctx));
  }) | Z(8);
}

Value Time(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx) {
    return FormatDateTime("HHNNSS", source(ctx));
  }) | Z(6);
}

Value Number(NumberSource source) {
  return Fn([source = std::move(source)](Context& ctx) { return FloatToStr(source(ctx)); });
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

std::string BuildRecord(const Record& record, Context& ctx) {
  std::string line;
  line.reserve(256);
  for (const Field& field : record) {
    if (field.constant)
      line += field.fixed;
    else
      line += field.value.Evaluate(ctx, field.width);
  }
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
  selected_.clear();
  item_ = 0;
  for (size_t i = 0; i < itens_.size(); ++i) {
    const std::string m = itens_[i].Text("MODALIDADE_PAGAMENTO");
    const std::string f = itens_[i].Text("FINALIDADE_DOC");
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
  sink_.Line(BuildRecord(record, ctx_));
}

void Writer::Detail(const Record& record) {
  Counters& c = ctx_.counters;
  c.batch_sequence += 1;
  sink_.Line(BuildRecord(record, ctx_));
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
