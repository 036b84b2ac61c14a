// The columns, amounts and totals of the supplier-payment records.
#include "remittance/payment_fields.h"

#include "platform/errors.h"
#include "platform/format.h"

namespace kb::remittance {

record::Row& RowOf(PaymentContext& ctx, Dataset dataset) {
  record::Row* row = nullptr;
  switch (dataset) {
    case Dataset::Pagamento: row = ctx.pagamento; break;
    case Dataset::Parametro: row = ctx.parametro; break;
    case Dataset::Lote: row = ctx.lote; break;
    case Dataset::Arquivo: row = ctx.arquivo; break;
  }
  if (!row) throw Exception("record built without the payment's rows");
  return *row;
}

const Variant& ValueOf(PaymentContext& ctx, const Column& column) {
  return RowOf(ctx, column.dataset).Value(column.name);
}

std::string TextOf(PaymentContext& ctx, const Column& column) {
  return ValueOf(ctx, column).AsString();
}

Column::operator record::Value() const {
  return record::Fn([column = *this](PaymentContext& ctx, std::string& line) {
    RowOf(ctx, column.dataset).AppendText(column.name, line);
  });
}

record::NumberSource Num(Column column) {
  return [column](PaymentContext& ctx) { return ValueOf(ctx, column).AsFloat(); };
}

record::NumberSource DateOf(Column column) {
  return [column](PaymentContext& ctx) { return ValueOf(ctx, column).AsDateTime(); };
}

record::NumberSource Num(double ItemAmounts::*member) {
  return [member](PaymentContext& ctx) { return ctx.amounts.*member; };
}

record::NumberSource Num(double FileTotals::*member) {
  return [member](PaymentContext& ctx) {
    if (!ctx.totals) throw Exception("record built without the file's totals");
    return ctx.totals->*member;
  };
}

record::SumSource Sum(AmountSum FileTotals::*member) {
  return [member](PaymentContext& ctx) {
    if (!ctx.totals) throw Exception("record built without the file's totals");
    return ctx.totals->*member;
  };
}

record::NumberSource Now() {
  return [](PaymentContext& ctx) { return ctx.now; };
}

record::Value PersonKind(Column column) {
  return record::Fn([column](PaymentContext& ctx, std::string& line) {
    line += ValueOf(ctx, column).TextView() == "F" ? '1' : '2';
  });
}

namespace {

// "de 15 dígitos (até 9.999.999.999.999,99)" of an amount's field, "de 6 dígitos" of another.
std::string Digits(const record::LongField& field) {
  std::string text = "de " + std::to_string(field.width) + " dígitos";
  if (field.amount) text += " (até " + CentsAsAmount(std::string(static_cast<size_t>(field.width), '9')) + ")";
  return text;
}

}  // namespace

std::string TrailerFault(const std::string& of, const std::string& trailer, const record::LongField& field) {
  if (field.amount)
    return "O total " + of + ", " + CentsAsAmount(field.text) + ", não cabe nas posições " +
           field.positions + " do " + trailer + ", " + Digits(field) + ": divida o pagamento";
  return "O valor " + field.text + " " + of + " não cabe nas posições " + field.positions + " do " + trailer +
         ", " + Digits(field) + ": divida o pagamento";
}

std::string ItemFieldFault(const record::LongField& field) {
  return "O valor " + CentsAsAmount(field.text) + " não cabe nas posições " + field.positions +
         " do registro do item, " + Digits(field) + ": o arquivo do banco não comporta esse valor!";
}

}  // namespace kb::remittance
