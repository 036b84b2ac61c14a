// Banco Real (bank 356) supplier-payment remittance in the CNAB 240 layout: Banco do Brasil's
// tables with Banco Real's differences, each one line below, its item amounts and its item
// checks. The member class and the batch loop are the Bradesco family's.
//
// Layout notes (positions 1-based, inclusive; every record 240 characters and CR LF):
//   file header: agency Z 4, account Z 7 and "PG" at 033-052, "ABN AMRO REAL S.A.", version
//   "040"; batch header version "010" for bills and taxes (11, 16-20, 22-27), else "030".
//   Batches select their items by purpose, then modality. Modalities and their details:
//     30 31                         J        boleto by its bar code (no J-52)
//     11                            O [, W]  bill by its bar code; W for FGTS
//     16 17 18 22 23 24 25 26 27    N        tax by its data (25-27: vehicle taxes and fees)
//     any other                     A, B     credit (21 and 41 too)
//   19 has no tax form: the item checks refuse it.
//   The amount to pay is VALOR_BRUTO: A 120-134, J 153-167, O 108-122, N 096-110, and each batch
//   trailer sums it at 024-041. The document's nominal value (VALOR_BRUTO - additions +
//   discounts) is J 100-114, with the discounts at 115-129 and the additions at 130-144, and
//   the principal of every tax form, with its fine and interest beside it.
#include "remittance/real_cnab240.h"

#include <initializer_list>

#include "platform/format.h"
#include "platform/text.h"
#include "remittance/brasil_cnab240.h"
#include "remittance/cnab240_febraban.h"
#include "remittance/item_amounts.h"
#include "remittance/payment_fields.h"

namespace kb::remittance::real {

using namespace record;
using bradesco::Kind;
using bradesco::Layout;
using cnab240::Context;
using febraban::In;

namespace {

constexpr const char* kBanco = "356";

std::string ModalidadeLote(Context& ctx) { return ctx.lote->Text("modalidade_pagamento"); }

// The batch layout version: "010" for bills and taxes, "030" for credits and boletos (the
// modality read as a whole number).
std::string VersaoLote(Context& ctx) {
  const int64_t m = StrToInt(ModalidadeLote(ctx));
  return m == 11 || (m >= 16 && m <= 20) || (m >= 22 && m <= 27) ? "010" : "030";
}

// 033-052 of both headers: the agency cut to 4, Z 4, the account cut to 7, Z 7, "PG", S 20.
Value Convenio() {
  return Fn([](Context& ctx) {
    Row& p = *ctx.parametro;
    return PadRight(PadLeft(Utf8Left(p.Text("codigo_agencia"), 4), 4, U'0') +
                        PadLeft(Utf8Left(p.Text("numero_conta"), 7), 7, U'0') + "PG",
                    20);
  });
}

Kind KindOf(const std::string& m, Row&) {
  if (In(m, {"30", "31"})) return Kind::Boleto;
  if (m == "11") return Kind::Bill;
  if (In(m, {"16", "17", "18", "19", "22", "23", "24", "25", "26", "27"})) return Kind::Tax;
  return Kind::Credit;
}

void WorkOutAmounts(Context& ctx) {
  ctx.amounts = WorkOutItemAmounts(*ctx.arquivo, *ctx.pagamento);
}

Value Nominal(int n) { return Amount(n, Num(&ItemAmounts::nominal)); }
Value Juros(int n) { return Amount(n, Num(Q_Arquivo("VALOR_MORA"))); }

// Vehicle taxes and fees (25 IPVA, 26 licensing, 27 DPVAT), 133-230.
const LazyRecord kFormaVeiculos([] { return Record{
    {"133-134", Q_Lote("modalidade_pagamento") | Cut(2) | S(2)},
    {"135-138", Q_Arquivo("exercicio") | Cut(4) | Z(4)},
    {"139-147", Q_Arquivo("renavam") | Digits | Folded | Cut(9) | Z(9)},
    {"148-149", Q_Arquivo("unidade_federativa") | Cut(2) | S(2)},
    {"150-154", Q_Arquivo("codigo_municipio") | Digits | Folded | Cut(5) | Z(5)},
    {"155-161", Q_Arquivo("placa") | Digits | Folded | Cut(7) | Z(7)},
    {"162-162", Q_Arquivo("numero_parcela_notificacao") | Cut(1) | S(1)},
    {"163-163", When([](Context& ctx) { return ModalidadeLote(ctx) == "26"; }, "1", Blanks())},
    {"164-230", Blanks()},
}; });

// Segment N in the form of the batch modality: Banco do Brasil's with the revenue code blank
// padded, the nominal value as the principal and the interest alone.
Record SegmentoN(const Layout& bb, const std::string& forma) {
  if (In(forma, {"25", "26", "27"}))
    return Override(febraban::SegmentoN(kBanco, kFormaVeiculos),
                    {{"018-037", brasil::ChaveItem()}});
  const std::string& base = In(forma, {"23", "24"}) ? std::string("22") : forma;
  const Record* n = nullptr;
  for (const auto& [m, record] : bb.segmentos_n)
    if (m == base) n = &record;
  Record r = Override(*n, {
      {"001-003", kBanco},
      {"111-116", Q_Arquivo("codigo_receita_tributo") | Cut(6) | S(6)},
  });
  if (forma == "16") return Override(r, {{"160-174", Nominal(15)}, {"190-204", Juros(15)}});
  if (forma == "17")
    return Override(r, {{"141-155", Nominal(15)},
                        {"156-170", Amount(15, Num(&ItemAmounts::additions))}});
  if (forma == "18")
    return Override(r, {
        {"158-164", Fn([](Context& ctx) {
           return brasil::AliquotaSimples(ctx.amounts.nominal,
                                          ctx.arquivo->Float("valor_receita_bruta_acumulada"));
         })},
        {"165-179", Nominal(15)},
        {"195-209", Juros(15)},
    });
  return Override(r, {
      {"133-134", Q_Lote("modalidade_pagamento") | Cut(2) | S(2)},
      {"187-201", Nominal(15)},
      {"202-215", Juros(14)},
  });
}

Layout MakeReal() {
  const Layout& bb = brasil::BrasilLayout();
  Layout l;
  l.header_arquivo = Override(bb.header_arquivo, {
      {"001-003", kBanco},
      {"033-052", Convenio()},
      {"103-132", Value("ABN AMRO REAL S.A.") | S(30)},
      {"164-166", "040"},
      {"226-228", Blanks()},
  });
  l.header_lote = Override(bb.header_lote, {
      {"001-003", kBanco},
      {"014-016", Fn(VersaoLote)},
      {"033-052", Convenio()},
  });
  // Every batch trailer in the form of a boleto batch's.
  l.trailer_lote = Override(bb.trailer_lote, {{"001-003", kBanco}, {"060-065", "000000"}});
  l.trailer_arquivo = Override(bb.trailer_arquivo, {{"001-003", kBanco}});

  // A: the item's own clearing code, the favoured account for every modality, the due date.
  Record a = Override(bb.segmento_a, {
      {"001-003", kBanco},
      {"018-020", Q_Arquivo("codigo_compensacao") | Cut(3) | Z(3)},
      {"094-101", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
  });
  for (const Field& conta : bradesco::ContaFavorecido()) a = Override(std::move(a), {conta});
  l.segmento_a = std::move(a);
  l.segmento_b = Override(bb.segmento_b, {
      {"001-003", kBanco},
      {"128-135", Zeros()},
      {"136-150", Zeros()},
      {"196-210", Amount(15, Num(Q_Arquivo("MULTA")))},
      {"226-226", "0"},
  });
  // J without a currency code, and no J-52 after it.
  l.segmento_j = Override(bb.segmento_j, {{"001-003", kBanco}, {"223-224", Blanks()}});
  l.segmento_o = Override(bb.segmento_o, {{"001-003", kBanco}});
  l.segmento_w = febraban::SegmentoW(kBanco);
  for (const char* m : {"16", "17", "18", "22", "23", "24", "25", "26", "27"})
    l.segmentos_n.emplace_back(m, SegmentoN(bb, m));
  l.kind = KindOf;
  l.faults = RealItemFaults;
  l.condition = cnab240::BatchCondition::PurposeFirst;
  l.amounts = WorkOutAmounts;
  return l;
}

}  // namespace

const Layout& RealLayout() {
  static const Layout layout = MakeReal();
  return layout;
}

const cnab240::Bank& RealCnab240Bank() {
  static const bradesco::FamilyBank bank(RealLayout());
  return bank;
}

std::vector<std::string> RealItemFaults(Row& row, Row&) {
  const bradesco::ItemView item(row);
  std::vector<std::string> faults;
  auto fault = [&faults](bool failed, const char* message) {
    if (failed) faults.push_back(message);
  };
  // Modality 19 would go to a segment N without a tax form (a line of 120 characters).
  fault(item.ModalidadeVazia() || item.modalidade == "19", mensagem::kModalidade);
  // An item without a purpose falls in no batch.
  fault(item.finalidade.empty(), bradesco::mensagem::kFinalidade);
  fault(item.modalidade == "18" && row.Float("valor_receita_bruta_acumulada") == 0,
        brasil::mensagem::kReceitaBruta);
  return faults;
}

}  // namespace kb::remittance::real
