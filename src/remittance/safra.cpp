// Banco Safra supplier-payment remittance, layout "CNAB 400": the records as tables for the record
// engine, the item checks, and the writer. The run around it (checks, log report, file name,
// validation, updates) is the shared remittance run.
//
// Layout notes (positions 1-based, inclusive; every record 400 characters and CR LF; the record
// sequence at 395-400, 000001 for the header):
//   header (0); one detail (1) per item; trailer (9).
//   The detail takes one of three forms at 143-394 by the item's modality: "CC", "DOC", "TED"
//   (credit to an account), "CHQ" (cheque) or "COB", "CAB" (a boleto: the collection form).
//   The amount the bank pays is VALOR_BRUTO (367-379). The collection form also carries the
//   document's value (127-139), its discounts (251-263) and its additions (348-360), so that
//   127-139 - 251-263 + 348-360 = 367-379; the trailer sums VALOR_BRUTO (125-139 and 365-379)
//   and the collection form's additions (249-263) and discounts (346-360).
//   The company's reference at 038-062 is the item's kind ("D" title, "T" transfer) and its key.

#include "remittance/safra.h"

#include "common/rotinas.h"
#include "platform/datetime.h"
#include "platform/text.h"

namespace kb::remittance {

namespace {

using namespace record;
using Ctx = SequentialContext;
using namespace item;

const Column kNossoNumero = Q_Arquivo("nosso_numero");
const Column kCgcFornecedor = Q_Arquivo("cgc_fornecedor");
const Column kCnpjFavorecido = Q_Arquivo("cnpj_favorecido");
const Column kRazaoSocialFornecedor = Q_Arquivo("razao_social_fornecedor");
const Column kRazaoSocialFavorecido = Q_Arquivo("razao_social_favorecido");


// Whether the text occurs within the list; an empty text occurs nowhere.
bool OccursIn(const std::string& text, std::string_view list) {
  return !text.empty() && list.find(text) != std::string_view::npos;
}

enum class Forma { Credito, Cheque, Cobranca };

Forma FormaDe(const std::string& modalidade) {
  if (OccursIn(modalidade, "CC, DOC, TED")) return Forma::Credito;
  if (OccursIn(modalidade, "CHQ")) return Forma::Cheque;
  return Forma::Cobranca;
}


// Date fields: "DDMMYY".
Value DataCurta(NumberSource source) {
  return Fn([source = std::move(source)](Ctx& ctx) { return FormatDateTime("ddmmyy", source(ctx)); }) |
         Z(6);
}

NumberSource Sequencia() {
  return [](Ctx& ctx) { return ctx.sequencia; };
}

// ---------------------------------------------------------------------------------------------
// Header and trailer.

const LazyRecord kHeader([] { return Record{
    {"001-001", "0"},
    {"002-002", "1"},
    {"003-009", "REMESSA"},
    {"010-011", "11"},
    {"012-026", "PAGTOS FORNECED"},
    {"027-034", Q_Parametro("identificacao_empresa") | Cut(8) | Z(8)},
    {"035-035", "S"},
    {"036-037", Blanks()},
    {"038-044", Q_Parametro("codigo_agencia") | Cut(7) | Z(7)},
    {"045-046", Blanks()},
    {"047-076", Q_Parametro("razao_social_empresa") | Cut(30) | Upper | S(30) | Folded},
    {"077-079", Q_Parametro("codigo_banco") | Cut(3) | Z(3)},
    {"080-094", Q_Parametro("BANCO") | Cut(15) | Upper | S(15) | Folded},
    {"095-100", DataCurta(Now())},
    {"101-387", Blanks()},
    {"388-388", "S"},
    {"389-394", Q_Pagamento("numero_pagamento") | Cut(6) | Z(6)},
    {"395-400", "000001"},
}; });

const LazyRecord kTrailer([] { return Record{
    {"001-001", "9"},
    {"002-124", Blanks()},
    {"125-139", SumAmount(15, Sum(&FileTotals::valor_total_gerado))},
    {"140-248", Blanks()},
    {"249-263", SumAmount(15, [](Ctx& ctx) { return ctx.soma_acrescimos; })},
    {"264-345", Blanks()},
    {"346-360", SumAmount(15, [](Ctx& ctx) { return ctx.soma_descontos; })},
    {"361-364", Blanks()},
    {"365-379", SumAmount(15, Sum(&FileTotals::valor_total_gerado))},
    {"380-394", Blanks()},
    {"395-400", Number(Sequencia()) | Z(6)},
}; });

// ---------------------------------------------------------------------------------------------
// Detail.

// 001-142 and 395-400, the same in every form; 143-394 is the form's.
const LazyRecord kDetalheInicio([] { return Record{
    {"001-001", "1"},
    {"002-003", Q_Parametro("TIPO_INSCRICAO_EMPRESA") | Z(2)},
    // Digits only: the parameters may hold the CNPJ as it is typed.
    {"004-017", Q_Parametro("CNPJ_EMPRESA") | Digits | Cut(14) | Z(14)},
    {"018-025", Q_Parametro("identificacao_empresa") | Cut(8) | Z(8)},
    {"026-028", Blanks()},
    {"029-035", Q_Parametro("CODIGO_AGENCIA") | Cut(7) | Z(7)},
    {"036-037", Blanks()},
    {"038-062", Fn([](Ctx& ctx) {
       return TextOf(ctx, kTipo) + PadLeft(Trim(TextOf(ctx, kSequencialItem)), 24, U'0');
     }) | S(25)},
    // The payee's CPF or CNPJ: the digits of the number the run checks, a CPF right-aligned.
    {"063-076", Fn([](Ctx& ctx) { return TextOf(ctx, FavorecidoInformado(ctx) ? kCnpjFavorecido : kCgcFornecedor); }) |
                    Digits | Cut(14) | Z(14)},
    {"077-079", Q_Arquivo("TIPO_DOCUMENTO") | Upper | S(3) | Folded},
    {"080-089", Fn([](Ctx& ctx) { return NumeroTituloSemSeparadores(TextOf(ctx, kNumeroTitulo)); }) |
                    S(10)},
    {"090-090", "1"},
    {"091-106", Blanks()},
    {"107-107", When([](Ctx& ctx) { return FormaDe(TextOf(ctx, kModalidade)) == Forma::Credito; },
                     Fn([](Ctx& ctx) {
                       const Column& tipo = FavorecidoInformado(ctx) ? kTipoPessoaFavorecido : kTipoPessoa;
                       return std::string(TextOf(ctx, tipo) == "F" ? "1" : "2");
                     }),
                     Blanks())},
    {"108-108", "C"},
    {"109-110", Q_Arquivo("INDICATIVO_FORMA_PAGAMENTO") | Z(2)},
    {"111-120", Q_Arquivo("sequencial_titulo_pagar") | Z(10)},
    {"121-126", DataCurta(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
    {"127-139", When([](Ctx& ctx) { return OccursIn(TextOf(ctx, kModalidade), "CC, DOC, TED, CHQ"); },
                     Amount(13, Num(&ItemAmounts::valor_bruto)),
                     Amount(13, Num(&ItemAmounts::nominal)))},
    {"140-142", Q_Arquivo("modalidade_pagamento") | Cut(3) | S(3)},
}; });

// 264-293 of every form.
const LazyRecord kFavorecido([] { return Record{
    {"264-293", Fn([](Ctx& ctx) {
       return TextOf(ctx, FavorecidoInformado(ctx) ? kRazaoSocialFavorecido : kRazaoSocialFornecedor);
     }) | Cut(30) | Upper | S(30) | Folded},
}; });

// 361-383 of every form.
const LazyRecord kPagamento([] { return Record{
    {"361-366", DataCurta(DateOf(Q_Arquivo("data_pagamento_sem_formato")))},
    {"367-379", Amount(13, Num(&ItemAmounts::valor_bruto))},
    {"380-383", "R$  "},
}; });

const LazyRecord kSequencia([] { return Record{{"395-400", Number(Sequencia()) | Z(6)}}; });

// 248-383 of the forms without a boleto: no discounts, no additions.
const LazyRecord kSemCobranca([] { return Join({
    Record{{"248-263", Zeros()}},
    kFavorecido,
    Record{
        {"294-347", Blanks()},
        {"348-360", Zeros()},
    },
    kPagamento,
}); });

const LazyRecord kCredito([] { return Join({
    kDetalheInicio,
    Record{
        {"143-145", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
        {"146-152", Q_Arquivo("codigo_agencia_fornecedor") | Cut(7) | Z(7)},
        {"153-155", "000"},
        {"156-165", Q_Arquivo("conta_corrente") | Cut(10) | Z(10)},
        {"166-185", Blanks()},
        {"186-192", Q_Parametro("CODIGO_AGENCIA") | Cut(7) | Z(7)},
        {"193-208", Blanks()},
        {"209-216", Q_Arquivo("CODIGO_ISPB") | Cut(8) | Z(8)},
        {"217-247", Blanks()},
    },
    kSemCobranca,
    Record{
        {"384-391", Blanks()},
        {"392-392", Q_Arquivo("DIGITO_AGENCIA_FORNECEDOR") | Cut(1) | S(1)},
        {"393-394", Blanks()},
    },
    kSequencia,
}); });

const LazyRecord kCheque([] { return Join({
    kDetalheInicio,
    Record{
        {"143-165", Zeros()},
        {"166-185", Blanks()},
        {"186-192", Zeros()},
        {"193-247", Blanks()},
    },
    kSemCobranca,
    Record{{"384-394", Blanks()}},
    kSequencia,
}); });

const LazyRecord kCobranca([] { return Join({
    kDetalheInicio,
    Record{
        {"143-145", Q_Arquivo("codigo_banco_fornecedor") | Cut(3) | Z(3)},
        {"146-152", Zeros()},
        {"153-155", Zeros()},
        {"156-165", Zeros()},
        {"166-185", Blanks()},
        {"186-192", Q_Parametro("CODIGO_AGENCIA") | Cut(7) | Z(7)},
        {"193-208", Fn([](Ctx& ctx) { return Utf8Copy(TextOf(ctx, kNossoNumero), 16, 1 << 20); }) | Z(16)},
        {"209-247", Blanks()},
        {"248-250", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
        {"251-263", Amount(13, Num(&ItemAmounts::discounts))},
    },
    kFavorecido,
    Record{
        {"294-303", Blanks()},
        {"304-347", Q_Arquivo("CODIGO_BARRA_BOLETO") | Cut(44) | Z(44)},
        {"348-360", Amount(13, Num(&ItemAmounts::additions))},
    },
    kPagamento,
    Record{{"384-394", Blanks()}},
    kSequencia,
}); });

class Safra : public SequentialLayout {
 public:
  const Record* Header() const override { return &kHeader.get(); }
  const Record& Trailer() const override { return kTrailer; }

  const Record& ItemRecord(Ctx& ctx) const override {
    switch (FormaDe(TextOf(ctx, kModalidade))) {
      case Forma::Credito: return kCredito;
      case Forma::Cheque: return kCheque;
      case Forma::Cobranca: break;
    }
    ctx.soma_acrescimos += ctx.amounts.additions;
    ctx.soma_descontos += ctx.amounts.discounts;
    return kCobranca;
  }

  // A boleto whose bar code carries no value is paid without additions or discounts.
  const AmountPolicy& Amounts() const override {
    static const AmountPolicy policy{.none_without_document_value = {"COB", "CAB"}};
    return policy;
  }

  std::vector<std::string> ItemFaults(Row& item) const override { return SafraItemFaults(item); }
};

const Safra kSafra;

}  // namespace

const SequentialLayout& SafraLayout() { return kSafra; }

std::vector<std::pair<std::string, const record::Record*>> SafraRecords() {
  return {
      {"header", &kHeader.get()},
      {"detalhe CC, DOC, TED", &kCredito.get()},
      {"detalhe CHQ", &kCheque.get()},
      {"detalhe de cobrança", &kCobranca.get()},
      {"trailer", &kTrailer.get()},
  };
}

std::vector<std::string> SafraItemFaults(record::Row& item) {
  // Blank or unknown: the form is chosen by the text occurring within the modalities' names, so
  // another text ("C", "HQ", or none) would be written in a form it does not mean.
  const std::string m = item.Text("modalidade_pagamento");
  for (const char* aceita : {"CC", "DOC", "TED", "CHQ", "COB", "CAB"})
    if (m == aceita) return {};
  return {"Modalidade de pagamento inválida ou não preenchida!"};
}

}  // namespace kb::remittance
