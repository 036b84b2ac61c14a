// Fixed-width records described as tables of fields: each field names its positions ("018-043")
// and how its text is made (a fixed text, a fill, a computed text, and the steps applied to it),
// and the engine joins the fields into the record's line. It knows no layout: records of any
// width (240, 320, 400, 500, 600/100) and any source of data. A layout derives its own context
// from `Context` (the current rows of a payment, a collection title, ...) and its computed
// fields take that type; a record is always built with the context its fields take.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/amount_sum.h"
#include "platform/variant.h"
#include "record/row.h"

namespace kb {
class TextFileWriter;
}

namespace kb::record {

// What a record's computed fields are computed from. Layouts derive their own.
struct Context {};

namespace detail {

// The context type a callable takes as its first argument, by reference.
template <class F, class = void>
struct Callable {};
template <class F>
struct Callable<F, std::void_t<decltype(&F::operator())>> : Callable<decltype(&F::operator())> {};
template <class R, class C, class A, class... More>
struct Callable<R (C::*)(A&, More...) const, void> {
  using Ctx = A;
};
template <class R, class C, class A, class... More>
struct Callable<R (C::*)(A&, More...), void> {
  using Ctx = A;
};
template <class R, class A, class... More>
struct Callable<R (*)(A&, More...), void> {
  using Ctx = A;
};
template <class F>
using ContextOf = typename Callable<std::decay_t<F>>::Ctx;

template <class F>
concept TakesContext = requires { typename ContextOf<F>; } &&
                       std::is_base_of_v<Context, std::remove_const_t<ContextOf<F>>>;

}  // namespace detail

// A computed text written straight at the end of the record being built (nothing before it is
// touched).
using AppendFn = std::function<void(Context&, std::string& line)>;
using NumberFn = std::function<double(Context&)>;
using ConditionFn = std::function<bool(Context&)>;

// A number computed from a layout's context: made from any callable that takes the layout's
// context by reference and gives a number.
class NumberSource {
 public:
  template <detail::TakesContext F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, NumberSource>)
  NumberSource(F f)
      : fn_([f = std::move(f)](Context& ctx) -> double {
          return f(static_cast<detail::ContextOf<F>&>(ctx));
        }) {}
  double operator()(Context& ctx) const { return fn_(ctx); }

 private:
  NumberFn fn_;
};

// A sum of amounts (AmountSum) kept by a layout's context: made from any callable that takes
// the layout's context by reference and gives the sum.
class SumSource {
 public:
  template <detail::TakesContext F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, SumSource>)
  SumSource(F f)
      : fn_([f = std::move(f)](Context& ctx) -> AmountSum {
          return f(static_cast<detail::ContextOf<F>&>(ctx));
        }) {}
  AmountSum operator()(Context& ctx) const { return fn_(ctx); }

 private:
  std::function<AmountSum(Context&)> fn_;
};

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

// A field's value: a source and the steps applied to it. Counts characters, not bytes.
class Value {
 public:
  Value(const char* literal);  // fixed text
  explicit Value(AppendFn source);
  static Value Fill(char c);  // the field's width of one character
  // The first value where the condition holds for the context, else the second (each with its
  // own steps; steps added to the choice apply after them).
  static Value When(ConditionFn condition, Value then, Value otherwise);

  Value& operator|=(Step step) {
    steps_.push_back(step);
    return *this;
  }
  // Appends the field's text to `line`: the source's text, with the steps applied to it there.
  void AppendTo(Context& ctx, int width, std::string& line) const {
    if (source_ && steps_.empty()) {
      source_(ctx, line);  // a computed text as it is: most fields of the bank files
      return;
    }
    AppendInFull(ctx, width, line);
  }
  // The field's text alone.
  std::string Evaluate(Context& ctx, int width) const;
  // A fill of one character over the whole field, without steps: its character, else 0.
  char PlainFill() const { return steps_.empty() ? fill_ : 0; }
  bool IsFill() const { return fill_ != 0; }
  bool IsLiteral() const { return !source_ && !fill_ && !condition_; }
  // Whether the text is an amount in whole cents (Amount, SumAmount, AmountValue).
  bool IsAmount() const { return amount_; }
  void SetAmount() { amount_ = true; }

 private:
  Value() = default;
  // AppendTo of every other value: a fill, a choice, a literal, or one with steps.
  void AppendInFull(Context& ctx, int width, std::string& line) const;
  AppendFn source_;
  std::string literal_;
  char fill_ = 0;
  ConditionFn condition_;
  std::shared_ptr<const Value> then_, otherwise_;
  std::vector<Step> steps_;
  bool amount_ = false;
};
inline Value operator|(Value value, Step step) {
  value |= step;
  return value;
}

// Fixed blanks or zeros over the whole field.
inline Value Blanks() { return Value::Fill(' '); }
inline Value Zeros() { return Value::Fill('0'); }

// A computed text from a callable that takes the layout's context: either it gives the text
// (a std::string or a C string), or it takes the line too and appends its text to it.
template <detail::TakesContext F>
Value Fn(F f) {
  using C = detail::ContextOf<F>;
  if constexpr (std::is_invocable_v<F&, C&, std::string&>) {
    return Value(AppendFn([f = std::move(f)](Context& ctx, std::string& line) {
      f(static_cast<C&>(ctx), line);
    }));
  } else {
    return Value(AppendFn([f = std::move(f)](Context& ctx, std::string& line) {
      line += f(static_cast<C&>(ctx));
    }));
  }
}

// The first value where the condition (a callable that takes the layout's context and gives a
// truth value) holds, else the second.
template <detail::TakesContext F>
Value When(F condition, Value then, Value otherwise) {
  using C = detail::ContextOf<F>;
  return Value::When(
      [condition = std::move(condition)](Context& ctx) -> bool {
        return condition(static_cast<C&>(ctx));
      },
      std::move(then), std::move(otherwise));
}

// Conversions of the layout tables.
// Amount of n: the value x 100 rounded to whole cents, zeros on the left to n digits (a negative
// amount keeps its sign in front, one character more, as a mask of zeros writes it).
Value Amount(int n, NumberSource source);
// The same for a sum of amounts, exact to the cent however large (a batch or file total).
Value SumAmount(int n, SumSource source);
// A computed value that writes an amount in whole cents itself (AppendAmount), told as one.
Value AmountValue(Value value);
// Date "DDMMYYYY"; time "HHNNSS".
Value Date(NumberSource source);
Value Time(NumberSource source);
// The shortest decimal text of the value (steps such as Z n follow).
Value Number(NumberSource source);

// The text of an amount of n (see Amount), returned or appended.
std::string AmountText(double value, int n);
void AppendAmount(double value, int n, std::string& line);
void AppendAmount(const AmountSum& sum, int n, std::string& line);

// One field: its positions as the layout gives them ("018-043") and its value.
struct Field {
  Field(std::string positions, Value value);
  std::string positions;
  int first = 0;  // 0 when the positions do not read "first-last" (the coverage check says so)
  int width = 0;
  Value value;
  std::string fixed;  // the field's text when it never changes (literal or fill)
  bool constant = false;
};

using Record = std::vector<Field>;

// A record table built the first time it is read, not when the program starts: the program
// holds the tables of every layout and a command writes or reads those of one (building them
// all took half of each command's start). Reads as the Record it holds; built once, also when
// two threads read it first at the same time.
class LazyRecord {
 public:
  constexpr explicit LazyRecord(Record (*build)()) : build_(build) {}
  LazyRecord(const LazyRecord&) = delete;
  LazyRecord& operator=(const LazyRecord&) = delete;

  const Record& get() const {
    std::call_once(built_, [this] { record_.emplace(build_()); });
    return *record_;
  }
  operator const Record&() const { return get(); }  // NOLINT: read as the record it holds

 private:
  Record (*build_)();
  mutable std::once_flag built_;
  mutable std::optional<Record> record_;
};

// Joins record parts (a common part and one of its forms).
Record Join(std::initializer_list<Record> parts);

// The record with single fields changed by position, for a layout that is another's with a
// few differences. A change whose positions are a field's replaces that field; a change that
// lies inside a field of plain blanks or zeros takes its place there, the fill keeping the
// positions around it; any other change is added in the order of its first position (where it
// overlaps a field, the record's coverage check reports it).
Record Override(Record record, std::initializer_list<Field> changes);

// Builds the record's line: every field in order, as long as the fields make it.
void BuildRecord(const Record& record, Context& ctx, std::string& line);
std::string BuildRecord(const Record& record, Context& ctx);

// Empty when the fields' positions run 1 to `length` without gap or overlap and every fixed
// text has its field's width; else what is wrong (the first fault).
std::string CheckRecordTable(const Record& record, int length);

// The first field of the record whose text, built for the context, is longer than its width
// (the record would come out longer than its layout: a total past its digits, a count past its
// places), or nothing; with `amounts_only`, of its amounts alone (the others are not built).
struct LongField {
  std::string positions;  // "125-139"
  int width = 0;
  std::string text;       // what the field would hold
  bool amount = false;    // an amount in whole cents
};
std::optional<LongField> FirstLongField(const Record& record, Context& ctx, bool amounts_only = false);

// Where the records go: a file or memory.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(const std::string& record) = 0;
};

// Each record a line of the file (encoded and ended with CR LF by the writer).
class FileSink : public LineSink {
 public:
  explicit FileSink(TextFileWriter& file) : file_(file) {}
  void Line(const std::string& record) override;

 private:
  TextFileWriter& file_;
};

// The records kept in memory, in order.
class LineList : public LineSink {
 public:
  void Line(const std::string& record) override { lines.push_back(record); }
  std::vector<std::string> lines;
};

}  // namespace kb::record
