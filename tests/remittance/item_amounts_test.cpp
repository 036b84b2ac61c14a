// The item amounts of the layouts without batches, read where each writes them: Pag-For's
// document value, discount or addition and VALOR_BRUTO; Safra's collection form, whose parts add
// up to VALOR_BRUTO; Citibank's one amount, VALOR_BRUTO. Payment date 15/03/2024, written on
// 14/03/2024 unless a case says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/datetime.h"
#include "remittance/bradesco_pagfor.h"
#include "remittance/citibank.h"
#include "remittance/safra.h"
#include "sequential_fixture.h"
#include "support/sequential_items.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::MemoryRow;

// Builds a date value for the given day of March 2024, which the discount and due-date fields of
// the cases take.
Variant Dia(int d) { return Variant::FromDateTime(D(d, 3, 2024)); }

// One row of the table: the fields it sets on a default item, the gross amount, the day the file
// is written, and the additions and discounts in cents that every layout must show for it.
struct AmountCase {
  const char* name;
  std::function<void(MemoryRow&)> item;
  double valor_bruto = 100.00;
  int hoje = 14;                 // day of March 2024 the file is written
  bool sem_valor = false;        // a boleto whose bar code carries no value
  // These two have no default, so every case gives them explicitly.
  int64_t acrescimos, descontos;  // in cents, as the writers give them
};

const AmountCase kCases[] = {
    {"expenses", [](MemoryRow& i) { i.Set("DESPESAS", 3.00); }, 100, 14, false, 300, 0},
    {"late: fine and interest",
     [](MemoryRow& i) {
       // Interest reaches the additions only as VALOR_MORA 0.50. MORA_DIARIA 0.25 times two days
       // gives the same figure.
       i.Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("MORA_DIARIA", 0.25).Set("VALOR_MORA", 0.50);
     },
     100, 14, false, 250, 0},
    {"late with expenses: the fine beside them",
     [](MemoryRow& i) {
       // The expected 300 is expenses 1.00 plus fine 2.00; the 0.50 of interest is left out.
       i.Set("DESPESAS", 1.00).Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("MORA_DIARIA", 0.25)
           .Set("VALOR_MORA", 0.50);
     },
     100, 14, false, 300, 0},
    {"late with expenses and no fine: the interest",
     [](MemoryRow& i) {
       // With no fine, expenses 1.00 plus interest 0.50 give 150.
       i.Set("DESPESAS", 1.00).Set("DIAS_ATRASO", 2).Set("MORA_DIARIA", 0.25).Set("VALOR_MORA", 0.50);
     },
     100, 14, false, 150, 0},
    {"not late: no fine", [](MemoryRow& i) { i.Set("MULTA", 2.00); }, 100, 14, false, 0, 0},
    {"rebate", [](MemoryRow& i) { i.Set("ABATIMENTO", 4.00); }, 100, 14, false, 0, 400},
    {"fixed discount before its date",
     [](MemoryRow& i) { i.Set("DESCONTO", 5.00).Set("TIPO_DESCONTO", "V").Set("DATA_DESCONTO1", Dia(20)); },
     100, 14, false, 0, 500},
    {"fixed discount past its date",
     [](MemoryRow& i) { i.Set("DESCONTO", 5.00).Set("TIPO_DESCONTO", "V").Set("DATA_DESCONTO1", Dia(14)); },
     100, 14, false, 0, 0},
    {"5 % of 22.30 is 1.115, written 1.12",
     [](MemoryRow& i) { i.Set("DESCONTO", 5).Set("TIPO_DESCONTO", "P").Set("DATA_DESCONTO1", Dia(15)); },
     22.30, 14, false, 0, 112},
    {"daily discount: four days to the due date",
     [](MemoryRow& i) { i.Set("DESCONTO_DIARIO", 0.40).Set("DATA_VENCIMENTO_ORIGINAL", Dia(18)); },
     100, 14, false, 0, 160},
    {"daily discount written after the due date",
     [](MemoryRow& i) { i.Set("DESCONTO_DIARIO", 0.40).Set("DATA_VENCIMENTO_ORIGINAL", Dia(18)); },
     100, 20, false, 0, 0},
    {"daily discount of a due date before the payment",
     [](MemoryRow& i) { i.Set("DESCONTO_DIARIO", 0.40).Set("DATA_VENCIMENTO_ORIGINAL", Dia(14)); },
     100, 14, false, 0, 0},
    {"rebate and fixed discount",
     [](MemoryRow& i) {
       i.Set("ABATIMENTO", 3.00).Set("DESCONTO", 5.00).Set("TIPO_DESCONTO", "V")
           .Set("DATA_DESCONTO1", Dia(20)).Set("DESCONTO_DIARIO", 0.40)
           .Set("DATA_VENCIMENTO_ORIGINAL", Dia(18));
     },
     100, 14, false, 0, 800},
    {"rebate and daily discount",
     [](MemoryRow& i) {
       i.Set("ABATIMENTO", 3.00).Set("DESCONTO_DIARIO", 0.40).Set("DATA_VENCIMENTO_ORIGINAL", Dia(18));
     },
     100, 14, false, 0, 460},
    {"rebate and daily discount written after the due date",
     [](MemoryRow& i) {
       i.Set("ABATIMENTO", 3.00).Set("DESCONTO_DIARIO", 0.40).Set("DATA_VENCIMENTO_ORIGINAL", Dia(18));
     },
     100, 20, false, 0, 300},
    {"fixed and daily discount without rebate",
     [](MemoryRow& i) {
       i.Set("DESCONTO", 5.00).Set("TIPO_DESCONTO", "V").Set("DATA_DESCONTO1", Dia(20))
           .Set("DESCONTO_DIARIO", 0.40).Set("DATA_VENCIMENTO_ORIGINAL", Dia(18));
     },
     100, 14, false, 0, 660},
    {"late with a discount",
     [](MemoryRow& i) {
       i.Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("VALOR_MORA", 0.50).Set("DESCONTO", 5.00)
           .Set("TIPO_DESCONTO", "V").Set("DATA_DESCONTO1", Dia(20));
     },
     100, 14, false, 250, 500},
    {"a transfer has none",
     [](MemoryRow& i) {
       // The case sets tipo to T after the defaults, so it replaces whatever type the helper
       // wrote.
       i.Set("tipo", "T").Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("VALOR_MORA", 0.50)
           .Set("ABATIMENTO", 4.00);
     },
     100, 14, false, 0, 0},
    {"a boleto without value has none",
     [](MemoryRow& i) {
       // Only the sem_valor flag differs from the late-with-rebate cases; it sets VALOR_DOCUMENTO
       // to zero, and the expected amounts drop to zero.
       i.Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("VALOR_MORA", 0.50).Set("ABATIMENTO", 4.00);
     },
     100, 14, true, 0, 0},
};

// The clock must be fixed before the item is built, because the discounts and interest depend on
// the day the file is written.
MemoryRow ItemDoCaso(const AmountCase& c, const char* modalidade) {
  Clock::SetFixed(EncodeDateTime({2024, 3, c.hoje, 10, 20, 30}));
  MemoryRow item = ItemSequencial(101, modalidade, c.valor_bruto);
  item.Set("codigo_banco_fornecedor", "341").Set("VALOR_DOCUMENTO", c.sem_valor ? 0.0 : 100.0)
      .Set("DIGITO_CODIGO_BARRA", "5").Set("CODIGO_INDICE", "9");
  // The case callback runs last, so its fields override the defaults set above.
  c.item(item);
  return item;
}

class ItemAmountsTest : public ::testing::Test {
 protected:
  // Resets the clock that ItemDoCaso and the Safra test fix, so no other test sees that date.
  void TearDown() override { Clock::Reset(); }
};

TEST_F(ItemAmountsTest, PagForCarriesTheDiscountOrElseTheAddition) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A case whose boleto carries no value gets modality 31; every other case gets 03.
    const MemoryRow item = ItemDoCaso(c, c.sem_valor ? "31" : "03");
    const auto lines = Write(BradescoPagForLayout(PagForVersao::V1), {item});
    const std::string& t = lines.at(1);
    // Multiplying 22.30 by 100 in double need not give exactly 2230, so the value is rounded
    // rather than truncated.
    const int64_t bruto = std::llround(c.valor_bruto * 100);
    const bool titulo = MemoryRow(item).Text("tipo") == "D";
    // The document value is the gross amount with the additions taken back and the discounts
    // restored. For expenses that is 10000 − 300 = 9700. A non-D item or a valueless boleto
    // expects zero.
    const int64_t documento = !titulo ? 0 : c.sem_valor ? 0 : bruto - c.acrescimos + c.descontos;
    EXPECT_EQ(documento, std::stoll(At(t, 195, 204)));
    EXPECT_EQ(bruto, std::stoll(At(t, 205, 219)));
    EXPECT_EQ(c.descontos, std::stoll(At(t, 220, 234)));
    // The addition field is zeroed whenever there is a discount. For a late item with a discount,
    // 250 of additions are expected here as 0 while 500 goes to the discount field.
    EXPECT_EQ(c.descontos > 0 ? 0 : c.acrescimos, std::stoll(At(t, 235, 249)));
    EXPECT_EQ(bruto, std::stoll(At(lines.at(2), 8, 24)));
    EXPECT_EQ(500u, t.size());
  }
}

TEST_F(ItemAmountsTest, SafraCollectionFormAddsUpToWhatTheBankPays) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto lines = Write(SafraLayout(), {ItemDoCaso(c, "COB")});
    const std::string& d = lines.at(1);
    const int64_t bruto = std::llround(c.valor_bruto * 100);
    const int64_t documento = std::stoll(At(d, 127, 139));
    const int64_t descontos = std::stoll(At(d, 251, 263));
    const int64_t acrescimos = std::stoll(At(d, 348, 360));
    EXPECT_EQ(c.descontos, descontos);
    EXPECT_EQ(c.acrescimos, acrescimos);
    EXPECT_EQ(bruto, std::stoll(At(d, 367, 379)));
    EXPECT_EQ(bruto, documento - descontos + acrescimos);
    // The trailer: VALOR_BRUTO twice, the additions at 249-263, the discounts at 346-360.
    const std::string& t = lines.at(2);
    EXPECT_EQ(bruto, std::stoll(At(t, 125, 139)));
    EXPECT_EQ(bruto, std::stoll(At(t, 365, 379)));
    EXPECT_EQ(c.acrescimos, std::stoll(At(t, 249, 263)));
    EXPECT_EQ(c.descontos, std::stoll(At(t, 346, 360)));
    // Only the detail line's width is checked, at 400 characters.
    EXPECT_EQ(400u, d.size());
  }
}

TEST_F(ItemAmountsTest, CitibankPaysTheGrossAmountItsTrailerSums) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto lines = Write(CitibankLayout(), {ItemDoCaso(c, "01")});
    const int64_t bruto = std::llround(c.valor_bruto * 100);
    EXPECT_EQ(bruto, std::stoll(At(lines.at(0), 76, 90)));
    EXPECT_EQ(bruto, std::stoll(At(lines.at(1), 19, 33)));
  }
}

TEST_F(ItemAmountsTest, SafraWritesCollectionSumsOnlyForBoletos) {
  // A late TED and a late boleto: only the boleto's additions reach the trailer's sum.
  Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  std::vector<MemoryRow> itens;
  for (const char* m : {"TED", "COB"}) {
    // Sequence numbers come from the vector's size, giving 1 for the TED and 2 for the boleto.
    MemoryRow item = ItemSequencial(static_cast<int>(itens.size()) + 1, m, 100.00);
    item.Set("VALOR_DOCUMENTO", 100.0).Set("DIAS_ATRASO", 2).Set("MULTA", 2.00).Set("VALOR_MORA", 0.50);
    itens.push_back(item);
  }
  FileTotals totals;
  const auto lines = Write(SafraLayout(), itens, &totals);
  // A header, two details and a trailer.
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(10000, std::stoll(At(lines[1], 127, 139)));  // the TED: VALOR_BRUTO
  // Only the boleto's 2.00 fine and 0.50 interest are summed, though both items are late the same
  // way.
  EXPECT_EQ(250, std::stoll(At(lines[3], 249, 263)));
  // The trailer's gross total counts both items, 10000 each.
  EXPECT_EQ(20000, std::stoll(At(lines[3], 125, 139)));
  EXPECT_DOUBLE_EQ(200.00, totals.valor_total_gerado.ToDouble());
  // Both items are counted as detail records, the TED included.
  EXPECT_EQ(2, totals.qtde_registros_detalhe);
}

}  // namespace
}  // namespace kb::remittance
