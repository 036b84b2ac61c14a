// The columns, amounts and totals of the supplier-payment records.
#include "remittance/payment_fields.h"

#include "platform/datetime.h"
#include "platform/errors.h"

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

Column::operator record::Value() const {
  return record::Fn([column = *this](PaymentContext& ctx, std::string& line) {
    record::AppendText(ValueOf(ctx, column), line);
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

record::NumberSource Now() {
  return [](PaymentContext& ctx) { return ctx.now; };
}

record::Value PersonKind(Column column) {
  return record::Fn([column](PaymentContext& ctx, std::string& line) {
    line += ValueOf(ctx, column).TextView() == "F" ? '1' : '2';
  });
}

void WorkOutTwoPartAmounts(PaymentContext& ctx, DailyDiscount rule) {
  record::Row& item = *ctx.arquivo;
  ItemAmounts& a = ctx.amounts;
  a.valor_bruto = item.Float("VALOR_BRUTO");
  if (item.Text("tipo") == "D") {
    const TDateTime data_pagamento = ctx.pagamento->Date("data_pagamento");
    const TDateTime hoje = Clock::Today();
    const double valor_bruto = a.valor_bruto;
    const double desconto = item.Float("DESCONTO");
    const double desconto_diario = item.Float("DESCONTO_DIARIO");
    const TDateTime vencimento = item.Date("DATA_VENCIMENTO_ORIGINAL");
    const bool desconto_em_dia = item.Date("DATA_DESCONTO1") >= data_pagamento;
    const bool diario = vencimento >= data_pagamento && desconto_diario > 0;
    auto desconto_fixo = [&] {
      return item.Text("TIPO_DESCONTO") != "P" ? desconto : valor_bruto * (desconto / 100);
    };

    const double despesas = item.Float("DESPESAS");
    if (despesas != 0) a.first_addition = despesas;
    if (item.Value("DIAS_ATRASO").AsInteger() > 0) {
      if (a.first_addition == 0) {
        a.first_addition = item.Float("MULTA");
        a.second_addition = item.Float("VALOR_MORA");
      } else if (item.Float("MULTA") > 0) {
        a.second_addition = item.Float("MULTA");
      } else if (item.Float("MORA_DIARIA") > 0) {
        a.second_addition = item.Float("VALOR_MORA");
      }
    }
    const double abatimento = item.Float("ABATIMENTO");
    if (abatimento > 0) a.rebate = abatimento;
    if (a.rebate != 0) {
      if (desconto_em_dia && desconto > 0)
        a.discount = desconto_fixo();
      else if (diario && (rule == DailyDiscount::AlsoLateWithRebate || hoje < vencimento))
        a.discount = desconto_diario * (vencimento - hoje);
    } else {
      if (desconto_em_dia) a.rebate = desconto_fixo();
      if (diario && hoje < vencimento) a.discount = desconto_diario * (vencimento - hoje);
    }
    a.discounts = a.rebate + a.discount;
    a.additions = a.first_addition + a.second_addition;
  }
  a.nominal = a.valor_bruto - a.additions + a.discounts;
}

}  // namespace kb::remittance
