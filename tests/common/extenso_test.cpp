// Amounts in words for cheques and duplicatas.
#include "common/extenso.h"

#include <gtest/gtest.h>

namespace kb::common {
namespace {

TEST(Extenso, AmountsInWords) {
  struct Case {
    double value;
    const char* want;
  };
  const Case kCases[] = {
      {1, "um real"},
      {2, "dois reais"},
      {1.5, "um real e cinquenta centavos"},
      {0.01, "um centavo"},
      {0.5, "cinquenta centavos"},
      {21, "vinte e um reais"},
      {100, "cem reais"},
      {101, "cento e um reais"},
      {110, "cento e dez reais"},
      {115, "cento e quinze reais"},
      {119.19, "cento e dezenove reais e dezenove centavos"},
      {1000, "um mil reais"},
      {1001, "um mil e um reais"},
      {1100, "um mil e cem reais"},
      {1250, "um mil, duzentos e cinquenta reais"},
      {1000000, "um milhão de reais"},
      {1000000.5, "um milhão de reais e cinquenta centavos"},
      {2000000000, "dois bilhões de reais"},
      {1200000, "um milhão e duzentos mil reais"},
      {1250000, "um milhão, duzentos e cinquenta mil reais"},
      {1000005, "um milhão e cinco reais"},
      {1200005, "um milhão, duzentos mil e cinco reais"},
      {1234567.89,
       "um milhão, duzentos e trinta e quatro mil, quinhentos e sessenta e sete reais e oitenta e "
       "nove centavos"},
      {1001000000, "um bilhão e um milhão de reais"},
      {1000000001, "um bilhão e um reais"},
      {999999999999.99,
       "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e "
       "noventa e nove mil, novecentos e noventa e nove reais e noventa e nove centavos"},
      {1.115, "um real e doze centavos"},  // cents rounded half away from zero
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.want, TExtenso::GetExtensoFmt(c.value, "real", "reais", "centavo", "centavos"));
  }
}

TEST(Extenso, CurrencyWordFollowsTheAmountAsWritten) {
  struct Case {
    double value;
    const char* want;
  };
  const Case kCases[] = {
      {0.999, "um real"},       // written 1,00
      {1.999, "dois reais"},    // written 2,00
      {1.994, "um real e noventa e nove centavos"},
      {0.004, ""},              // written 0,00
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.want, TExtenso::GetExtensoFmt(c.value, "real", "reais", "centavo", "centavos"));
  }
}

TEST(Extenso, OutOfRangeAmountsGiveAnEmptyText) {
  for (double v : {0.0, -1.0, -0.5, -1234.56, 1e12, 999999999999.995, 5e15}) {
    SCOPED_TRACE(v);
    EXPECT_EQ("", TExtenso::GetExtensoFmt(v, "real", "reais", "centavo", "centavos"));
  }
}

TEST(Extenso, ComponentKeepsTextInStepWithValueAndCurrency) {
  TExtenso e;
  EXPECT_EQ("", e.Text());
  ASSERT_EQ(4u, e.Currency().Count());
  EXPECT_EQ("centavos", e.Currency()[3]);
  e.SetValue(2.01);
  EXPECT_EQ("dois reais e um centavo", e.Text());
  EXPECT_EQ("dois reais e um centavo", e.GetExtenso(2.01));

  // Two lines replace the unit words only; the fraction words stay.
  e.SetCurrency(StringList{"dólar", "dólares"});
  EXPECT_EQ("dois dólares e um centavo", e.Text());
  e.SetCurrency(StringList{"euro", "euros", "cêntimo", "cêntimos", "ignored"});
  EXPECT_EQ("dois euros e um cêntimo", e.Text());
  EXPECT_EQ(4u, e.Currency().Count());
  e.SetValue(0);
  EXPECT_EQ("", e.Text());
}

}  // namespace
}  // namespace kb::common
