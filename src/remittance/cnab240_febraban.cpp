// The amounts, the boleto bar code and the segments J-52, N, O and W of the Bradesco family's
// CNAB 240 writers.
//
// Segment N (tax paid by its data), positions 111-230 by the tax's form:
//   common  111-116 revenue code S 6, 117-118 contributor type Z 2, 119-132 contributor Z 14
//   16 DARF         133-134 form, period, reference, principal, fine, interest, due date
//   17 GPS          133-134 form, period (6), principal, other entities, zeros
//   18 DARF Simples 133-134 form, period, gross revenue, percentage, principal, fine, interest
//   21 DARJ         state inscription, document number, principal, zeros, interest, fine, due
//                   date, period (6)
//   22-24 GARE      133-134 form Z 2, due date, state inscription, active debt, period,
//                   instalment, principal, interest, fine
// "Principal" is the amount to pay (VALOR_BRUTO); interest is VALOR_MORA plus the other
// entities' value where the form has no place of its own for them.
#include "remittance/cnab240_febraban.h"

#include <cmath>

#include "common/codigo_barras.h"
#include "common/rotinas.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::remittance::febraban {

using namespace record;

// ---------------------------------------------------------------------------------------------
// Amounts.

void WorkOutAmounts(Context& ctx) {
  Row& item = *ctx.arquivo;
  ItemAmounts& a = ctx.amounts;
  // valor_bruto is the amount to pay. nominal is derived from it below.
  a.valor_bruto = item.Float("VALOR_BRUTO");
  // Only items of Tipo "D" get additions and discounts here. For other items, nominal uses
  // whatever additions and discounts ctx.amounts already held.
  if (item.Text("Tipo") == "D") {
    a.additions = item.Float("DESPESAS") + item.Float("TAXA_BOLETO") + item.Float("VALOR_MORA") +
                  item.Float("MULTA");
    a.discounts = item.Float("ABATIMENTO");
    const TDateTime data_pagamento = ctx.pagamento->Date("data_pagamento");
    // The first discount applies only when its date is on or after the payment date.
    if (item.Date("DATA_DESCONTO1") >= data_pagamento) {
      const double desconto = item.Float("DESCONTO");
      // With TIPO_DESCONTO "P", DESCONTO is a percentage: valor_bruto 1000 and DESCONTO 2 give 20.
      // Any other type takes DESCONTO as an amount.
      a.discounts += item.Text("TIPO_DESCONTO") != "P" ? desconto : a.valor_bruto * (desconto / 100);
    }
    const TDateTime vencimento = item.Date("DATA_VENCIMENTO_ORIGINAL");
    const TDateTime hoje = Clock::Today();
    // A daily discount is given for each day from today to the due date, when the due date is not
    // before the payment date and still lies ahead. DESCONTO_DIARIO 1.5 with the due date 4 days
    // away adds 6.
    if (vencimento >= data_pagamento && hoje < vencimento)
      a.discounts += item.Float("DESCONTO_DIARIO") * (vencimento - hoje);
  }
  // With valor_bruto 1000, additions 50 and discounts 20, nominal is 1000 - 50 + 20 = 970.
  a.nominal = a.valor_bruto - a.additions + a.discounts;
}

// ---------------------------------------------------------------------------------------------
// The boleto bar code.

std::string BoletoBarCode(const BoletoParts& p) {
  const std::string campo_livre = PadRight(AnsiUpperCase(common::TiraAcentos(p.campo_livre)), 25);
  const std::string banco = PadLeft(p.banco, 3, U'0');
  // With a document value, the stored digit (its first character, or "0" when empty) and the
  // stored factor are used as they are.
  if (p.valor_documento != 0) {
    return banco + "9" + PadLeft(Utf8Left(p.digito, 1), 1, U'0') + PadLeft(p.fator, 4, U'0') +
           AmountText(p.valor_documento, 10) + campo_livre;
  }
  // Without a document value, the factor comes from the due date and the amount from valor_bruto.
  // A "0" holds position 5 until BarCodeWithCheckDigit puts the computed digit there.
  const std::string fator = PadLeft(FloatToStr(common::FatorVencimento(p.vencimento)), 4, U'0');
  return cnab240::BarCodeWithCheckDigit(banco + "9" + "0" + fator +
                                        AmountText(p.valor_bruto, 10) + campo_livre);
}

BoletoParts BoletoPartsOf(Row& item) {
  BoletoParts p;
  p.banco = item.Text("codigo_banco_fornecedor");
  p.digito = item.Text("DIGITO_CODIGO_BARRA");
  p.fator = item.Text("fator_vencimento");
  p.valor_documento = item.Float("valor_documento");
  p.valor_bruto = item.Float("valor_bruto");
  p.campo_livre = item.Text("campo_livre");
  p.vencimento = item.Date("DATA_VENCIMENTO_ORIGINAL");
  return p;
}

// ---------------------------------------------------------------------------------------------
// Fields.

bool In(const std::string& text, std::initializer_list<const char*> list) {
  for (const char* c : list)
    if (text == c) return true;
  return false;
}

std::string SomenteLetrasNumeros(const std::string& text) {
  std::string out;
  for (const char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

Value TipoEChave() {
  return Fn([](Context& ctx) {
    Row& item = *ctx.arquivo;
    // The item's tipo and its sequential key are joined, trimmed and padded on the right to 20.
    return PadRight(Trim(item.Text("tipo") + item.Text("sequencial_item_pagamento")), 20);
  });
}

Record DetailControl(Value banco, const char* segment) {
  // The shared detail control is built with "000" and then has 001-003 replaced, so the bank code
  // can be any Value.
  return Override(cnab240::DetailControl("000", segment), {{"001-003", std::move(banco)}});
}

namespace {

// The item's amount to pay, as an amount of n.
Value Valor(int n) { return Amount(n, Num(&ItemAmounts::valor_bruto)); }

Value Vencimento() { return Date(DateOf(Q_Arquivo("data_vencimento_sem_formato"))); }

// VALOR_MORA + valor_outras_entidades, as an amount of n.
Value JurosEOutrasEntidades(int n) {
  return Amount(n, [](Context& ctx) {
    // DARF, DARF Simples and GARE use this sum. GPS has its own field for the other entities, and
    // DARJ writes VALOR_MORA alone.
    return ctx.arquivo->Float("VALOR_MORA") + ctx.arquivo->Float("valor_outras_entidades");
  });
}

// 001-017 of the main detail records: control fields, segment, "0" and "00".
Record Inicio(const Value& banco, const char* segment) {
  return Join({DetailControl(banco, segment), Record{{"015-015", "0"}, {"016-017", "00"}}});
}

// 001-131 of every J-52: payer and favoured party.
Record J52Inicio(const Value& banco, const char* movimento) {
  return Join({
      DetailControl(banco, "J"),
      Record{{"015-015", Blanks()}, {"016-017", movimento}},
      cnab240::SegmentoJ52Partes(),
  });
}

// DARF Simples: the amount over the accumulated gross revenue, in hundredths of a percent,
// rounded half to even; 0 without a revenue.
std::string PercentualSimples(Context& ctx) {
  const double receita = ctx.arquivo->Float("valor_receita_bruta_acumulada");
  // A zero revenue gives 0 rather than a division by zero. valor_bruto 150 over a revenue of 10000
  // gives 150, written as "0000150".
  const double percentual = receita == 0 ? 0 : ctx.amounts.valor_bruto / receita * 10000;
  return FormatFloat("0000000", std::nearbyint(percentual));
}

// Positions 111-132 are shared by every form. SegmentoN joins them before the form's own block.
const LazyRecord kFormaComum([] { return Record{
    {"111-116", Q_Arquivo("codigo_receita_tributo") | Cut(6) | S(6)},
    {"117-118", Q_Arquivo("tipo_contribuinte") | Cut(2) | Z(2)},
    {"119-132", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
}; });

const LazyRecord kFormaDarf([] { return Record{
    {"133-134", Q_Lote("modalidade_pagamento") | Cut(2) | S(2)},
    {"135-142", Q_Arquivo("exercicio") | Cut(8) | Z(8)},
    {"143-159", Q_Arquivo("numero_referencia_tributo") | Cut(17) | S(17)},
    {"160-174", Valor(15)},
    {"175-189", Amount(15, Num(Q_Arquivo("MULTA")))},
    {"190-204", JurosEOutrasEntidades(15)},
    {"205-212", Vencimento()},
    {"213-230", Blanks()},
}; });

const LazyRecord kFormaGps([] { return Record{
    {"133-134", Q_Lote("modalidade_pagamento") | Cut(2) | S(2)},
    {"135-140", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
    {"141-155", Valor(15)},
    {"156-170", Amount(15, Num(Q_Arquivo("valor_outras_entidades")))},
    {"171-185", "000000000000000"},
    {"186-230", Blanks()},
}; });

const LazyRecord kFormaDarfSimples([] { return Record{
    {"133-134", Q_Lote("modalidade_pagamento") | Cut(2) | S(2)},
    {"135-142", Q_Arquivo("exercicio") | Cut(8) | Z(8)},
    {"143-157", Amount(15, Num(Q_Arquivo("valor_receita_bruta_acumulada")))},
    {"158-164", Fn(PercentualSimples)},
    {"165-179", Valor(15)},
    {"180-194", Amount(15, Num(Q_Arquivo("MULTA")))},
    {"195-209", JurosEOutrasEntidades(15)},
    {"210-230", Blanks()},
}; });

const LazyRecord kFormaDarj([] { return Record{
    {"133-140", Q_Arquivo("inscricao_estadual_tributo") | Digits | Cut(8) | Z(8)},
    {"141-156", Q_Arquivo("numero_titulo") | Digits | Cut(16) | Z(16)},
    {"157-171", Valor(15)},
    {"172-186", "000000000000000"},
    {"187-201", Amount(15, Num(Q_Arquivo("VALOR_MORA")))},
    {"202-216", Amount(15, Num(Q_Arquivo("MULTA")))},
    {"217-224", Vencimento()},
    {"225-230", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
}; });

const LazyRecord kFormaGare([] { return Record{
    {"133-134", Q_Lote("modalidade_pagamento") | Cut(2) | Z(2)},
    {"135-142", Vencimento()},
    {"143-154", Q_Arquivo("inscricao_estadual_tributo") | Digits | Cut(12) | Z(12)},
    {"155-167", Q_Arquivo("codigo_divida_ativa") | Digits | Cut(13) | Z(13)},
    {"168-173", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
    {"174-186", Q_Arquivo("numero_parcela_notificacao") | Digits | Cut(13) | Z(13)},
    {"187-201", Valor(15)},
    {"202-215", JurosEOutrasEntidades(14)},
    {"216-229", Amount(14, Num(Q_Arquivo("MULTA")))},
    {"230-230", Blanks()},
}; });

// 001-176 of W and of the reduced W.
Record WInicio(const Value& banco) {
  return Join({
      DetailControl(banco, "W"),
      Record{{"015-015", "1"}, {"016-016", "1"}, {"017-096", Blanks()}, {"097-176", Blanks()},
             {"177-178", "01"}},
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Segments.

Record SegmentoJ52(Value banco) {
  // The boleto J-52 adds the drawer at 132-187 and blanks the rest.
  return Join({J52Inicio(banco, "00"), cnab240::SegmentoJ52Sacador(),
               Record{{"188-240", Blanks()}}});
}

Record SegmentoJ52PixChave(Value banco) {
  // The PIX key variant leaves everything after the favoured party blank.
  return Join({J52Inicio(banco, "01"), Record{{"132-240", Blanks()}}});
}

Record SegmentoJ52PixQrCode(Value banco) {
  // The QR code fills 79 positions and the key 30, up to 240.
  return Join({
      J52Inicio(banco, "01"),
      Record{
          {"132-210", Q_Arquivo("PIX_QRCODE") | S(79)},
          {"211-240", Q_Arquivo("CHAVE_PIX") | S(30)},
      },
  });
}

Record SegmentoN(Value banco, const std::string& forma) {
  // The form code picks the block. Each test is separate, and at most one can match.
  const Record* bloco = nullptr;
  if (forma == "16") bloco = &kFormaDarf.get();
  if (forma == "17") bloco = &kFormaGps.get();
  if (forma == "18") bloco = &kFormaDarfSimples.get();
  if (forma == "21") bloco = &kFormaDarj.get();
  if (forma == "22" || forma == "23" || forma == "24") bloco = &kFormaGare.get();
  // Any code other than 16, 17, 18, 21 or 22-24 is refused before a record is built.
  if (!bloco) throw Exception("Segmento N sem a forma \"" + forma + "\"");
  return SegmentoN(std::move(banco), *bloco);
}

Record SegmentoN(Value banco, const Record& forma) {
  // The record is built as 001-110 shared by all forms, the common 111-132, the form's 133-230 and
  // blanks at 231-240.
  return Join({
      Inicio(banco, "N"),
      Record{
          {"018-037", TipoEChave()},
          {"038-057", Blanks()},
          {"058-087", Q_Arquivo("nome_contribuinte") | Cut(30) | Upper | S(30) | Folded},
          {"088-095", Date(DateOf(Q_Pagamento("data_pagamento")))},
          {"096-110", Valor(15)},
      },
      kFormaComum,
      forma,
      Record{{"231-240", Blanks()}},
  });
}

Record SegmentoO(Value banco) {
  return Join({
      Inicio(banco, "O"),
      Record{
          {"018-061", Q_Arquivo("codigo_barra_boleto") | Cut(44) | Folded | Upper | S(44)},
          {"062-091", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
          {"092-099", Date(DateOf(Q_Arquivo("data_vencimento_boleto")))},
          {"100-107", Date(DateOf(Q_Arquivo("data_pagamento_boleto")))},
          {"108-122", Valor(15)},
          {"123-142", TipoEChave()},
          {"143-162", Q_Arquivo("nosso_numero") | Cut(20) | S(20)},
          {"163-230", Blanks()},
          {"231-240", Blanks()},
      },
  });
}

Record SegmentoW(Value banco) {
  return Join({
      WInicio(banco),
      Record{
          {"179-184", Q_Arquivo("codigo_receita_tributo") | Cut(6) | S(6)},
          {"185-186", Q_Arquivo("tipo_contribuinte") | Cut(2) | S(2)},
          {"187-200", Fn([](Context& ctx) {
             // Unlike segment N's Digits, letters are kept. The result is cut to 14 and padded
             // with blanks.
             return PadRight(Utf8Left(SomenteLetrasNumeros(ctx.arquivo->Text("id_contribuinte")), 14),
                             14);
           })},
          {"201-216", Q_Arquivo("id_fgts") | Cut(16) | S(16)},
          {"217-225", Q_Arquivo("numero_lacre_conect_social") | Cut(9) | Z(9)},
          {"226-227", Q_Arquivo("digito_lacre_conect_social") | Cut(2) | Z(2)},
          {"228-228", Blanks()},
          {"229-230", Blanks()},
          {"231-240", Blanks()},
      },
  });
}

Record SegmentoWReduzido(Value banco) {
  // The reduced W puts the seal number and digit right after 178, with no revenue code or
  // contributor.
  return Join({
      WInicio(banco),
      Record{
          {"179-187", Q_Arquivo("numero_lacre_conect_social") | Cut(9) | Z(9)},
          {"188-189", Q_Arquivo("digito_lacre_conect_social") | Cut(2) | Z(2)},
          {"190-228", Blanks()},
          {"229-230", Blanks()},
          {"231-240", Blanks()},
      },
  });
}

}  // namespace kb::remittance::febraban
