// Banco do Brasil (bank 001) supplier-payment remittance in the CNAB 240 layout: the Bradesco
// family's tables (bradesco_cnab240.h, cnab240_febraban.h) with Banco do Brasil's differences,
// each one line below, its clearing code, its DARF Simples rate and its item checks. The member
// class and the batch loop are the family's; the run around them the shared remittance run.
//
// Layout notes (positions 1-based, inclusive; every record 240 characters and CR LF):
//   file header: the agreement code Z 9 and "0126" at 033-052, version "030", density "00000";
//   every batch header version "020".
//   Modalities and their details:
//     01 02 03 04 05 10        A, B     credit (10: no favoured account at 021-043; 03: no
//                                       agency digit at 029)
//     30 31                    J, J-52  boleto by its bar code (purpose 98)
//     11                       O [, W]  bill by its bar code; W for FGTS
//     16 17 18 21 22 23 24     N        tax by its data
//   Any other modality has no record: the item checks refuse it.
//   The amount to pay is VALOR_BRUTO: A 120-134, J 153-167, O 108-122, N 096-110 and the tax
//   principal; each batch trailer sums it at 024-041 (and has "000000" at 060-065 in a boleto
//   batch). J 100-114 holds the document's nominal value, with the discounts at 115-129 and the
//   additions at 130-144. The company reference is the bare item key: A 074-093, J 183-202,
//   O 123-142, N 018-037.
#include "remittance/brasil_cnab240.h"

#include <cmath>
#include <initializer_list>

#include "common/rotinas.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/cnab240_febraban.h"

namespace kb::remittance::brasil {

using namespace record;
using bradesco::Kind;
using bradesco::Layout;
using cnab240::Context;
using febraban::In;

namespace {

constexpr const char* kBanco = "001";

std::string ModalidadeLote(Context& ctx) { return ctx.lote->Text("modalidade_pagamento"); }
bool LoteDeBoletos(Context& ctx) { return In(ModalidadeLote(ctx), {"30", "31"}); }
bool LoteDeOrdemDePagamento(Context& ctx) { return ModalidadeLote(ctx) == "10"; }
bool LoteDeDoc(Context& ctx) { return ModalidadeLote(ctx) == "03"; }

// The fields of the record that lie inside positions a-b, each blank when the condition holds.
Record BlankWhen(Record record, int a, int b, bool (*condition)(Context&)) {
  for (Field& field : record)
    if (field.first >= a && field.first + field.width - 1 <= b)
      field = Field(field.positions, When(condition, Blanks(), field.value));
  return record;
}

// 033-052 of both headers: the agreement code cut to 9, Z 9, then "0126", S 20.
Value Convenio() {
  return Fn([](Context& ctx) {
    const std::string convenio = ctx.parametro->Text("codigo_convenio_pagamento");
    return PadRight(PadLeft(Utf8Left(convenio, 9), 9, U'0') + "0126", 20);
  });
}

Kind KindOf(const std::string& m, Row&) {
  if (In(m, {"01", "02", "03", "04", "05", "10"})) return Kind::Credit;
  if (In(m, {"30", "31"})) return Kind::Boleto;
  if (m == "11") return Kind::Bill;
  if (In(m, {"16", "17", "18", "21", "22", "23", "24"})) return Kind::Tax;
  return Kind::None;
}

// Segment N in the form of the batch modality: the bare item key at 018-037 and the revenue
// code with zeros on the left in every form; the DARF's reference with zeros on the left; the
// DARF Simples rate of the amount to pay.
Record SegmentoN(const std::string& forma) {
  Record n = Override(febraban::SegmentoN(kBanco, forma), {
      {"018-037", ChaveItem()},
      {"111-116", Q_Arquivo("codigo_receita_tributo") | Cut(6) | Z(6)},
  });
  if (forma == "16")
    n = Override(n, {{"143-159", Q_Arquivo("numero_referencia_tributo") | Cut(17) | Z(17)}});
  if (forma == "18")
    n = Override(n, {{"158-164", Fn([](Context& ctx) {
                        return AliquotaSimples(ctx.amounts.valor_bruto,
                                               ctx.arquivo->Float("valor_receita_bruta_acumulada"));
                      })}});
  return n;
}

Layout MakeBrasil() {
  const Layout& b = bradesco::BradescoLayout();
  Layout l;
  l.header_arquivo = Override(b.header_arquivo, {
      {"001-003", kBanco},
      {"033-052", Convenio()},
      {"103-132", Value("BANCO DO BRASIL") | S(30)},
      {"164-166", "030"},
      {"167-171", "00000"},
      {"172-191", Blanks()},
      {"226-228", "000"},
  });
  l.header_lote = Override(b.header_lote, {
      {"001-003", kBanco},
      {"014-016", "020"},
      {"033-052", Convenio()},
      {"223-224", Blanks()},
  });
  l.trailer_lote = Override(b.trailer_lote, {
      {"001-003", kBanco},
      {"060-065", When(LoteDeBoletos, "000000", Blanks())},
  });
  l.trailer_arquivo = Override(b.trailer_arquivo, {{"001-003", kBanco}});

  // A: the clearing code, the bare key; no purpose or account type at 218-226; no favoured
  // account in an order-of-payment batch (10), no agency digit in a DOC batch (03).
  Record a = Override(b.segmento_a, {
      {"001-003", kBanco},
      {"018-020", Fn([](Context& ctx) {
         Row& item = *ctx.arquivo;
         return CodigoCompensacao(item.Text("codigo_banco_fornecedor"),
                                  item.Text("modalidade_pagamento"),
                                  item.Text("codigo_compensacao"), item.Float("valor_documento"),
                                  item.Float("valor_bruto"));
       })},
      {"074-093", Q_Arquivo("sequencial_item_pagamento") | Trimmed | S(20)},
      {"218-219", Blanks()},
      {"220-224", Blanks()},
      {"225-226", Blanks()},
  });
  a = BlankWhen(std::move(a), 29, 29, LoteDeDoc);
  l.segmento_a = BlankWhen(std::move(a), 21, 43, LoteDeOrdemDePagamento);
  l.segmento_b = Override(b.segmento_b, {{"001-003", kBanco}, {"226-226", Blanks()}});

  // J: the due factor worked out to the boleto's due date; its own key and nosso número.
  l.segmento_j = Override(b.segmento_j, {
      {"001-003", kBanco},
      {"018-061", Fn([](Context& ctx) {
                    febraban::BoletoParts parts = febraban::BoletoPartsOf(*ctx.arquivo);
                    parts.vencimento = ctx.arquivo->Date("DATA_VENCIMENTO_SEM_FORMATO");
                    return febraban::BoletoBarCode(parts);
                  }) | Folded | Upper | Z(44)},
      {"092-099", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
      {"183-202", ChaveItem()},
      {"203-222", Q_Arquivo("nosso_numero") | Cut(20) | S(20)},
  });
  // J-52 takes the account's bank code.
  l.segmento_j52 = febraban::SegmentoJ52(Q_Parametro("codigo_banco") | Z(3));
  l.segmento_o = Override(febraban::SegmentoO(kBanco), {
      {"092-099", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
      {"100-107", Date(DateOf(Q_Pagamento("data_pagamento")))},
      {"123-142", ChaveItem()},
  });
  l.segmento_w = febraban::SegmentoW(kBanco);
  for (const char* m : {"16", "17", "18", "21", "22", "23", "24"})
    l.segmentos_n.emplace_back(m, SegmentoN(m));
  l.kind = KindOf;
  l.faults = BrasilItemFaults;
  l.condition = cnab240::BatchCondition::ModalityFirst;
  return l;
}

}  // namespace

const Layout& BrasilLayout() {
  static const Layout layout = MakeBrasil();
  return layout;
}

const cnab240::Bank& BrasilCnab240Bank() {
  static const bradesco::FamilyBank bank(BrasilLayout());
  return bank;
}

std::string CodigoCompensacao(const std::string& banco_favorecido, const std::string& modalidade,
                              const std::string& codigo_compensacao, double valor_documento,
                              double valor_bruto) {
  if (StrToIntDef(Trim(banco_favorecido), -1) == 1) return "000";
  if (In(modalidade, {"02", "04", "05"})) return "000";
  if (codigo_compensacao != "018")
    return common::TiraAcentos(PadLeft(AnsiUpperCase(Utf8Left(codigo_compensacao, 3)), 3, U'0'));
  return valor_documento < 5000 && valor_bruto < 5000 ? "700" : "018";
}

std::string AliquotaSimples(double valor, double receita_bruta_acumulada) {
  if (receita_bruta_acumulada == 0)
    throw Exception("A alíquota do DARF Simples não pode ser calculada sem o \"Valor Receita "
                    "Bruta Acumulada\"!");
  return FormatFloat("0000000", std::nearbyint(valor / receita_bruta_acumulada * 10000));
}

Value ChaveItem() { return Q_Arquivo("sequencial_item_pagamento") | Cut(20) | Upper | S(20) | Folded; }

std::vector<std::string> BrasilItemFaults(Row& row, Row& parametro) {
  using namespace mensagem;
  const bradesco::ItemView item(row);
  std::vector<std::string> faults;
  auto fault = [&faults](bool failed, const char* message) {
    if (failed) faults.push_back(message);
  };
  const std::string& m = item.modalidade;
  if (item.tipo == "D") {
    const std::string finalidade = row.Text("finalidade_doc");
    const bool boleto = In(m, {"30", "31"});
    fault(m == "04" && finalidade != "30", kCartaoSalario);
    fault(m == "05" && finalidade == "20", kPoupanca);
    fault(boleto && finalidade != "98", kTituloDiversos);
    fault(boleto && finalidade == "98" && bradesco::Vazio(row, "CAMPO_LIVRE"), kCampoLivre);
  }
  // A modality the file has no records for would be counted in its batch and written nowhere;
  // an item without a purpose falls in no batch.
  fault(item.ModalidadeVazia() || KindOf(m, parametro) == Kind::None,
        bradesco::mensagem::kModalidade);
  fault(item.finalidade.empty(), bradesco::mensagem::kFinalidade);
  // The DARF Simples rate is worked out over the accumulated gross revenue.
  fault(m == "18" && row.Float("valor_receita_bruta_acumulada") == 0, kReceitaBruta);
  return faults;
}

}  // namespace kb::remittance::brasil
