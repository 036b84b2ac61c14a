// The record engine: values and their steps, fields, and the building and checking of records.
#include "record/record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/rotinas.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/thread_cache.h"
#include "platform/textfile.h"

namespace kb::record {

namespace {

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

// A copy of a field's text for the routines that make a new one: the thread's, kept from field
// to field, or `own` once the thread's objects have been freed.
struct FieldCopy {
  std::string text;
};
const std::string& CopyOf(std::string_view text, FieldCopy& own) {
  std::string& copy = ThreadCache<FieldCopy>::Or(own).text;
  copy.assign(text);
  return copy;
}

// One step on the field's text, which stands at the end of the line from `start`. `ascii` holds
// when the text is known to be plain ASCII (one byte a character), which the quick paths use;
// the other paths count and change characters.
void Apply(const Step& step, std::string& line, size_t start, bool& ascii) {
  const std::string_view text = std::string_view(line).substr(start);
  const auto n = static_cast<size_t>(step.n);
  FieldCopy own;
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
        const std::string& copy = CopyOf(text, own);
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
        const std::string& copy = CopyOf(text, own);
        line.resize(start);
        common::AppendTiraAcentos(copy, line);
        ascii = IsAscii(std::string_view(line).substr(start));
      }
      break;
    case Step::Op::Digits:
      // The digits are a new text, made before the field is replaced.
      ReplaceField(line, start, common::SomenteNumeros(text));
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
      ReplaceField(line, start, common::CEPNumerico(CopyOf(text, own)));
      ascii = true;
      break;
  }
}

// "aaa-bbb" for positions a to b.
std::string Positions(int a, int b) {
  char text[24];
  std::snprintf(text, sizeof text, "%03d-%03d", a, b);
  return text;
}

int LastOf(const Field& field) { return field.first + field.width - 1; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values.

Value::Value(const char* literal) : literal_(literal) {}

Value::Value(AppendFn source) : source_(std::move(source)) {}

Value Value::Fill(char c) {
  Value v;
  v.fill_ = c;
  return v;
}

Value Value::When(ConditionFn condition, Value then, Value otherwise) {
  Value v;
  v.amount_ = then.amount_ && otherwise.amount_;
  v.condition_ = std::move(condition);
  v.then_ = std::make_shared<const Value>(std::move(then));
  v.otherwise_ = std::make_shared<const Value>(std::move(otherwise));
  return v;
}

void Value::AppendInFull(Context& ctx, int width, std::string& line) const {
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

namespace {

void AppendCents(int64_t cents, int n, std::string& line) {
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const auto len = static_cast<int>(end - digits);
  if (cents < 0) line += '-';
  if (len < n) line.append(n - len, '0');
  line.append(digits, len);
}

}  // namespace

void AppendAmount(double value, int n, std::string& line) { AppendCents(Cents(value), n, line); }

void AppendAmount(const AmountSum& sum, int n, std::string& line) { AppendCents(sum.Cents(), n, line); }

Value SumAmount(int n, SumSource source) {
  Value v(AppendFn([n, source = std::move(source)](Context& ctx, std::string& line) {
    AppendCents(source(ctx).Cents(), n, line);
  }));
  v.SetAmount();
  return v;
}

Value AmountValue(Value value) {
  value.SetAmount();
  return value;
}

std::string AmountText(double value, int n) {
  std::string text;
  AppendAmount(value, n, text);
  return text;
}

Value Amount(int n, NumberSource source) {
  Value v(AppendFn([n, source = std::move(source)](Context& ctx, std::string& line) {
    AppendAmount(source(ctx), n, line);
  }));
  v.SetAmount();
  return v;
}

// "DDMMYYYY" and "HHNNSS" from the decoded date-time (as FormatDateTime writes them).
Value Date(NumberSource source) {
  return Value(AppendFn([source = std::move(source)](Context& ctx, std::string& line) {
           const TDateTime value = source(ctx);
           const DateParts p = DecodeDateTime(value);
           if (p.year < 0 || p.year > 9999) {
             line += FormatDateTime("DDMMYYYY", value);
             return;
           }
           AppendDigits(line, p.day, 2);
           AppendDigits(line, p.month, 2);
           AppendDigits(line, p.year, 4);
         })) |
         Z(8);
}

Value Time(NumberSource source) {
  return Value(AppendFn([source = std::move(source)](Context& ctx, std::string& line) {
           const DateParts p = DecodeDateTime(source(ctx));
           AppendDigits(line, p.hour, 2);
           AppendDigits(line, p.minute, 2);
           AppendDigits(line, p.second, 2);
         })) |
         Z(6);
}

// The shortest text of the value; a whole number (counts, sequences) is its plain digits.
Value Number(NumberSource source) {
  return Value(AppendFn([source = std::move(source)](Context& ctx, std::string& line) {
    const double v = source(ctx);
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
      char digits[24];
      const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(v)).ptr;
      line.append(digits, static_cast<size_t>(end - digits));
    } else {
      line += FloatToStr(v);
    }
  }));
}

// ---------------------------------------------------------------------------------------------
// Fields and records.

namespace {

// A whole number as "%d" reads one, from the start of `s`: blanks first, a sign, at least one
// digit. Moves `s` past it; false when there is none (or it is not an int).
bool ReadWhole(std::string_view& s, int& value) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  if (i + 1 < s.size() && s[i] == '+' && s[i + 1] != '-') ++i;  // from_chars takes a "-" only
  const auto [end, error] = std::from_chars(s.data() + i, s.data() + s.size(), value);
  if (error != std::errc()) return false;
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return true;
}

// The positions "first-last", read as "%d-%d" with nothing after them (a layout's thousands of
// fields are read without scanf).
bool ReadPositions(std::string_view s, int& a, int& b) {
  if (!ReadWhole(s, a) || s.empty() || s.front() != '-') return false;
  s.remove_prefix(1);
  return ReadWhole(s, b) && s.empty();
}

}  // namespace

Field::Field(std::string positions_text, Value v)
    : positions(std::move(positions_text)), value(std::move(v)) {
  int a = 0, b = 0;
  if (ReadPositions(positions, a, b) && a >= 1 && b >= a) {
    first = a;
    width = b - a + 1;
  }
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

Record Override(Record record, std::initializer_list<Field> changes) {
  for (const Field& change : changes) {
    const auto same = std::find_if(record.begin(), record.end(), [&](const Field& f) {
      return f.first == change.first && f.width == change.width;
    });
    if (same != record.end() && change.width > 0) {
      *same = change;
      continue;
    }
    const auto fill = std::find_if(record.begin(), record.end(), [&](const Field& f) {
      return f.value.PlainFill() != 0 && f.first <= change.first && LastOf(change) <= LastOf(f);
    });
    if (fill != record.end() && change.width > 0) {
      const char c = fill->value.PlainFill();
      const int a = fill->first, b = LastOf(*fill);
      Record parts;
      if (change.first > a) parts.emplace_back(Positions(a, change.first - 1), Value::Fill(c));
      parts.push_back(change);
      if (LastOf(change) < b) parts.emplace_back(Positions(LastOf(change) + 1, b), Value::Fill(c));
      record.insert(record.erase(fill), parts.begin(), parts.end());
      continue;
    }
    const auto after = std::find_if(record.begin(), record.end(),
                                    [&](const Field& f) { return f.first > change.first; });
    record.insert(after, change);
  }
  return record;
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
    if (field.first == 0)
      return "field " + field.positions + " does not name its first and last positions";
    if (field.first != next)
      return "field " + field.positions + " should start at " + std::to_string(next);
    if (field.constant && static_cast<int>(Utf8Length(field.fixed)) != field.width)
      return "field " + field.positions + " holds a fixed text of another width";
    next = field.first + field.width;
  }
  if (next != length + 1)
    return "the fields end at " + std::to_string(next - 1) + ", not " + std::to_string(length);
  return {};
}

std::optional<LongField> FirstLongField(const Record& record, Context& ctx, bool amounts_only) {
  for (const Field& field : record) {
    if (field.constant || (amounts_only && !field.value.IsAmount())) continue;
    std::string text = field.value.Evaluate(ctx, field.width);
    if (static_cast<int>(Utf8Length(text)) <= field.width) continue;
    return LongField{field.positions, field.width, std::move(text), field.value.IsAmount()};
  }
  return std::nullopt;
}

void FileSink::Line(const std::string& record) { file_.WriteLn(record); }

}  // namespace kb::record
