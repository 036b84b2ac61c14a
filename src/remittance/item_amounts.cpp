// The additions and discounts of a payable-title item.
#include "remittance/item_amounts.h"

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace kb::remittance {

namespace {

using record::ColumnName;

const ColumnName kTipo{"tipo"};
const ColumnName kModalidade{"modalidade_pagamento"};
const ColumnName kValorBruto{"VALOR_BRUTO"};
const ColumnName kValorDocumento{"valor_documento"};
const ColumnName kDespesas{"DESPESAS"};
const ColumnName kDiasAtraso{"DIAS_ATRASO"};
const ColumnName kMulta{"MULTA"};
const ColumnName kMoraDiaria{"MORA_DIARIA"};
const ColumnName kValorMora{"VALOR_MORA"};
const ColumnName kAbatimento{"ABATIMENTO"};
const ColumnName kDesconto{"DESCONTO"};
const ColumnName kTipoDesconto{"TIPO_DESCONTO"};
const ColumnName kDataDesconto{"DATA_DESCONTO1"};
const ColumnName kDescontoDiario{"DESCONTO_DIARIO"};
const ColumnName kVencimentoOriginal{"DATA_VENCIMENTO_ORIGINAL"};
const ColumnName kDataPagamento{"data_pagamento"};

double Float(record::Row& row, const ColumnName& column) { return row.Value(column).AsFloat(); }

}  // namespace

ItemAmounts WorkOutItemAmounts(record::Row& item, record::Row& pagamento,
                               const AmountPolicy& policy) {
  ItemAmounts a;
  a.valor_bruto = Float(item, kValorBruto);
  if (item.Value(kTipo).TextView() == "D") {
    const TDateTime data_pagamento = pagamento.Value(kDataPagamento).AsDateTime();
    const TDateTime hoje = Clock::Today();
    const double desconto = Float(item, kDesconto);
    const bool desconto_em_dia = item.Value(kDataDesconto).AsDateTime() >= data_pagamento;
    auto desconto_fixo = [&] {
      return item.Value(kTipoDesconto).TextView() != "P" ? desconto
                                                         : a.valor_bruto * (desconto / 100);
    };
    // Counted only while the title's first due date (DATA_VENCIMENTO_ORIGINAL) is still ahead:
    // past it, (due date - today) would be a negative discount.
    auto desconto_diario = [&](double& parte) {
      const double por_dia = Float(item, kDescontoDiario);
      const TDateTime vencimento = item.Value(kVencimentoOriginal).AsDateTime();
      if (vencimento >= data_pagamento && por_dia > 0 && hoje < vencimento)
        parte = por_dia * (vencimento - hoje);
    };

    const double despesas = Float(item, kDespesas);
    if (despesas != 0) a.first_addition = despesas;
    if (item.Value(kDiasAtraso).AsInteger() > 0) {
      if (a.first_addition == 0) {
        a.first_addition = Float(item, kMulta);
        a.second_addition = Float(item, kValorMora);
      } else if (Float(item, kMulta) > 0) {
        a.second_addition = Float(item, kMulta);
      } else if (Float(item, kMoraDiaria) > 0) {
        a.second_addition = Float(item, kValorMora);
      }
    }
    const double abatimento = Float(item, kAbatimento);
    if (abatimento > 0) a.rebate = abatimento;
    if (a.rebate != 0) {
      if (desconto_em_dia && desconto > 0)
        a.discount = desconto_fixo();
      else
        desconto_diario(a.discount);
    } else {
      if (desconto_em_dia) a.rebate = desconto_fixo();
      desconto_diario(a.discount);
    }
    a.discounts = a.rebate + a.discount;
    a.additions = a.first_addition + a.second_addition;

    if (!policy.none_without_document_value.empty() && Float(item, kValorDocumento) == 0) {
      const std::string_view m = item.Value(kModalidade).TextView();
      for (const std::string& sem_valor : policy.none_without_document_value)
        if (m == sem_valor) {
          a.additions = 0;
          a.discounts = 0;
        }
    }
  }
  a.nominal = a.valor_bruto - a.additions + a.discounts;
  return a;
}

int64_t ShareInHundredthsOfPercent(double part, double whole, const char* whole_name) {
  const __int128 parte = ToCents(part);
  const __int128 todo = ToCents(whole);
  if (todo == 0)
    throw Exception(std::string("Não é possível calcular o percentual: \"") + whole_name +
                    "\" é zero ou não está preenchido!");
  // part / whole x 10000 as a fraction n / d with d > 0, rounded to the nearest whole number,
  // a half to the even one.
  __int128 n = parte * 10000, d = todo;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  __int128 q = n / d, r = n % d;
  if (r < 0) {
    q -= 1;
    r += d;
  }
  if (2 * r > d || (2 * r == d && q % 2 != 0)) q += 1;
  return static_cast<int64_t>(q);
}

}  // namespace kb::remittance
