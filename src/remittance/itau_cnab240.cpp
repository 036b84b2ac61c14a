// Itaú (bank 341) supplier-payment remittance in the CNAB 240 layout: the records as tables for
// the record engine, the item amounts, the segments each modality gets and the item checks. The
// batch loop is the CNAB 240 structure's (cnab240.h) and the run around it (checks, log report,
// file name, validation, updates) the shared remittance run.
//
// Layout notes (positions 1-based, inclusive; every record 240 characters and CR LF):
//   file header (0) / batch header (1) / details (3) / batch trailer (5) / file trailer (9).
//   Modalities and their details:
//     01 02 03 05 06 07 10 41 43 60 45   A, B          (credit; 45 is a PIX transfer by key)
//     47                                 A, B, J, J-52 (PIX QR code)
//     30 31                              J, J-52, B    (boleto by bar code)
//     13 19 28                           O             (bill by its digitable line)
//     16 17 18 22 25 27                  N, B          (tax without bar code)
//   The batch trailer takes its form from the kind of the last segment written: tax (N...),
//   bill (O) or the default.
//   The amount the bank pays is VALOR_BRUTO, and each batch trailer sums it. The document's
//   nominal value is VALOR_BRUTO - additions + discounts: where a record carries it beside the
//   discounts and additions (J; the tax principal of N), the parts add up to VALOR_BRUTO. So do
//   the sums of a tax batch trailer: principals (024-037) + additions (052-065) = totals
//   collected (066-079), less the discounts of an IPVA batch (038-051).

#include "remittance/itau_cnab240.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/item_amounts.h"

namespace kb::remittance {

namespace {

using namespace record;
using namespace cnab240;

constexpr const char* kBanco = "341";

// ---------------------------------------------------------------------------------------------
// Modalities.

enum class Group { None, Credit, PixQrCode, Boleto, Bill, Tax };

Group GroupOf(const std::string& m) {
  static const char* const kCredit[] = {"01", "02", "03", "05", "06", "07",
                                        "10", "41", "43", "60", "45"};
  for (const char* c : kCredit)
    if (m == c) return Group::Credit;
  if (m == "47") return Group::PixQrCode;
  if (m == "30" || m == "31") return Group::Boleto;
  if (m == "13" || m == "19" || m == "28") return Group::Bill;
  if (m == "16" || m == "17" || m == "18" || m == "22" || m == "25" || m == "27")
    return Group::Tax;
  return Group::None;
}

std::string Modality(Context& ctx) { return ctx.lote->Text("modalidade_pagamento"); }

// A PIX transfer by key (modality 45).
bool IsPixTransfer(Context& ctx) { return Modality(ctx) == "45"; }

// Positions 001-017 of the main detail records: the control fields, the segment letter and
// "000" (the movement code of an inclusion).
Record Detalhe(const char* segmento) {
  return Join({DetailControl(kBanco, segmento), Record{{"015-017", "000"}}});
}

// ---------------------------------------------------------------------------------------------
// File and batch records.

const LazyRecord kHeaderArquivo([] { return Join({
    Record(FileControl(kBanco, "0")),
    Record{
        {"009-014", Blanks()},
        {"015-017", "080"},
        {"018-018", Number(Num(Q_Parametro("tipo_inscricao_empresa"))) | Z(1)},
        {"019-032", Q_Parametro("cnpj_empresa") | Digits | Cut(14) | Z(14)},
        {"033-052", Blanks()},
        {"053-057", Q_Parametro("codigo_agencia") | Cut(5) | Z(5)},
        {"058-058", Blanks()},
        {"059-070", Q_Parametro("numero_conta") | Cut(12) | Z(12)},
        {"071-071", Blanks()},
        {"072-072", Q_Parametro("digito_conta") | Cut(1) | Upper | Z(1)},
        {"073-102", Q_Parametro("razao_social_empresa") | Cut(30) | Upper | Folded | S(30)},
        {"103-132", Value("BANCO ITAU SA") | S(30)},
        {"133-142", Blanks()},
        {"143-143", "1"},
        {"144-151", Date(Now())},
        {"152-157", Time(Now())},
        {"158-166", Zeros()},
        {"167-171", Zeros()},
        {"172-240", Blanks()},
    },
}); });

const LazyRecord kHeaderLote([] { return Join({
    Record(BatchControl(kBanco, "1")),
    Record{
        {"009-009", "C"},
        {"010-011", Q_Lote("finalidade_doc") | Z(2)},
        {"012-013", Q_Lote("modalidade_pagamento") | Z(2)},
        {"014-016", "040"},
        {"017-017", Blanks()},
        {"018-018", Number(Num(Q_Parametro("tipo_inscricao_empresa"))) | Z(1)},
        {"019-032", Q_Parametro("cnpj_empresa") | Digits | Cut(14) | Z(14)},
        {"033-052", Blanks()},
        {"053-057", Q_Parametro("codigo_agencia") | Cut(5) | Z(5)},
        {"058-058", Blanks()},
        {"059-070", Q_Parametro("numero_conta") | Cut(12) | Z(12)},
        {"071-071", Blanks()},
        {"072-072", Q_Parametro("digito_conta") | Cut(1) | Upper | Z(1)},
        {"073-102", Q_Parametro("razao_social_empresa") | Cut(30) | Upper | Folded | S(30)},
        {"103-132", Blanks()},
        {"133-142", Blanks()},
        {"143-172", Q_Parametro("endereco") | Cut(30) | Upper | S(30) | Folded},
        {"173-177", Zeros()},
        {"178-192", Blanks()},
        {"193-212", Q_Parametro("cidade") | Cut(20) | Upper | S(20) | Folded},
        {"213-217", Q_Parametro("cep") | Z(5)},
        {"218-220", Q_Parametro("complemento_cep") | Z(3)},
        {"221-222", Q_Parametro("uf") | Cut(2) | Upper | S(2) | Folded},
        {"223-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

// Tax batches (last segment N...): the sums of the principals (the nominal), of the additions
// and of the totals the bank collects (VALOR_BRUTO); at 038-051 an IPVA batch sums its
// discounts and a GPS batch repeats its principals.
const LazyRecord kTrailerLoteTributos([] { return Join({
    BatchControl(kBanco, "5"),
    Record{
        {"009-017", Blanks()},
        {"018-023", Number(Num(&Counters::batch_record_count)) | Z(6)},
        {"024-037", SumAmount(14, Sum(&Counters::batch_nominal_sum))},
        {"038-051", AmountValue(Fn([](Context& ctx, std::string& line) {
           const std::string& kind = ctx.counters.last_segment;
           if (kind == "N_IPVA_DPVAT")
             AppendAmount(ctx.counters.batch_discounts_sum, 14, line);
           else if (kind == "N1")
             AppendAmount(ctx.counters.batch_nominal_sum, 14, line);
           else
             line.append(14, '0');
         }))},
        {"052-065", SumAmount(14, Sum(&Counters::batch_additions_sum))},
        {"066-079", SumAmount(14, Sum(&Counters::batch_amount_sum))},
        {"080-240", Blanks()},
    },
}); });

// Bill batches (last segment O).
const LazyRecord kTrailerLoteContas([] { return Override(StandardBatchTrailer(kBanco), {
    {"042-056", SumAmount(15, Sum(&Counters::batch_amount_sum))},
}); });

// Every other batch (A/B, J, J-52, or none written yet).
const LazyRecord kTrailerLote([] { return Override(StandardBatchTrailer(kBanco), {
    {"042-059", Value("0") | Z(18)},
}); });

const LazyRecord kTrailerArquivo([] { return StandardFileTrailer(kBanco); });

// ---------------------------------------------------------------------------------------------
// Segments A and B (credit).

// Positions 018-043 of segment A: the payee's bank, agency and account.
std::string ContaFavorecido(Context& ctx) {
  const std::string m = Modality(ctx);
  if (m == "45") return "009" + std::string(23, ' ');
  Row& item = *ctx.arquivo;
  const std::string banco = item.Text("codigo_banco_fornecedor");
  const std::string agencia = item.Text("codigo_agencia_fornecedor");
  const std::string conta = item.Text("conta_corrente");
  const std::string digito = Trim(item.Text("digito_conta_corrente"));
  std::string text = "000" + PadLeft(banco, 3, U'0');
  if (StrToIntDef(Trim(banco), -1) == 341) {
    text += "0" + PadLeft(Utf8Left(agencia, 4), 4, U'0') + " " + "0000000";
    if (m == "02" || m == "10")
      text += "00000 0";
    else
      text += PadLeft(conta, 5, U'0') + " " + PadRight(Utf8Left(digito, 1), 1);
  } else {
    text += PadLeft(Utf8Left(agencia, 5), 5, U'0') + " " + PadLeft(Utf8Left(conta, 12), 12, U'0');
    if (Utf8Length(digito) < 2)
      text += " " + PadRight(Utf8Copy(digito, 1, 1), 1);
    else
      text += PadRight(Utf8Copy(digito, 1, 1), 1) + PadRight(Utf8Copy(digito, 2, 1), 1);
  }
  return text;
}

const LazyRecord kSegmentoA([] { return Join({
    Detalhe("A"),
    Record{
        {"018-043", Fn(ContaFavorecido)},
        {"044-073", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
        {"074-093", Q_Arquivo("sequencial_item_pagamento") | Trimmed | S(20)},
        {"094-101", Date(DateOf(Q_Arquivo("data_pagamento_sem_formato")))},
        {"102-104", "009"},
        {"105-119", Fn([](Context& ctx) {
           const std::string m = Modality(ctx);
           if (m == "45" || m == "47")
             return PadLeft(ctx.arquivo->Text("codigo_ispb"), 8, U'0') + "04" + "00000";
           return std::string(15, '0');
         })},
        {"120-134", Amount(15, Num(Q_Arquivo("VALOR_BRUTO")))},
        {"135-149", Blanks()},
        {"150-154", Blanks()},
        {"155-162", Zeros()},
        {"163-177", Zeros()},
        {"178-195", Blanks()},
        {"196-197", Blanks()},
        {"198-203", Zeros()},
        {"204-217", Q_Arquivo("cnpj_favorecido") | Digits | Cut(14) | Z(14)},
        {"218-219", Blanks()},
        {"220-224", Blanks()},
        {"225-229", Blanks()},
        {"230-230", "0"},
        {"231-240", Blanks()},
    },
}); });

// The supplier's address, in segment B of credits, boletos and taxes alike.
const LazyRecord kEnderecoFornecedor([] { return SegmentoBEndereco(); });

// GravaSegmentoBPix: the payee's inscription and address, and the PIX key (modality 45) or the
// supplier's e-mail.
const LazyRecord kSegmentoB([] { return Join({
    Record(DetailControl(kBanco, "B")),
    Record{
        {"015-017", When(IsPixTransfer, Q_Arquivo("tipo_chave") | S(3), Blanks())},
        {"018-018", PersonKind(Q_Arquivo("tipo_pessoa_favorecido"))},
        {"019-032", Q_Arquivo("cnpj_favorecido") | Digits | Cut(14) | Z(14)},
    },
    kEnderecoFornecedor,
    Record{
        {"128-227", When(IsPixTransfer, Q_Arquivo("CHAVE_PIX") | Upper | S(100),
                         Q_Arquivo("EMAIL_FORNECEDOR") | Folded | Cut(100) | Upper | S(100))},
        {"228-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// Segments J and J-52 (boleto and PIX QR code).

const LazyRecord kSegmentoJInicio([] { return Detalhe("J"); });

// The bar code of a boleto, from its parts.
const LazyRecord kCodigoBarras([] { return Record{
    {"018-020", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
    {"021-021", "9"},
    {"022-022", Q_Arquivo("DIGITO_CODIGO_BARRA") | Cut(1) | Z(1)},
    {"023-026", Q_Arquivo("fator_vencimento") | Z(4)},
    {"027-036", Amount(10, Num(Q_Arquivo("VALOR_DOCUMENTO")))},
    {"037-061", Q_Arquivo("campo_livre") | Folded | Upper | S(25)},
}; });
const LazyRecord kSemCodigoBarras([] { return Record{{"018-061", Zeros()}}; });

const LazyRecord kSegmentoJFim([] { return Join({
    SegmentoJValores(Q_Arquivo("data_vencimento_sem_formato")),
    Record{
        {"183-202", Q_Arquivo("sequencial_item_pagamento") | Cut(20) | Upper | S(20) | Folded},
        {"203-215", Blanks()},
        {"216-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

const LazyRecord kSegmentoJ([] { return Join({kSegmentoJInicio, kCodigoBarras, kSegmentoJFim}); });
const LazyRecord kSegmentoJPix([] { return Join({kSegmentoJInicio, kSemCodigoBarras, kSegmentoJFim}); });

const LazyRecord kSegmentoJ52Inicio([] { return Join({Detalhe("J"), SegmentoJ52Partes()}); });

const LazyRecord kSegmentoJ52([] { return Join({
    kSegmentoJ52Inicio,
    SegmentoJ52Sacador(),
    Record{{"188-240", Blanks()}},
}); });

const LazyRecord kSegmentoJ52Pix([] { return Join({
    kSegmentoJ52Inicio,
    Record{
        {"132-208", Q_Arquivo("PIX_QRCODE") | S(77)},
        {"209-240", Q_Arquivo("CHAVE_PIX") | S(32)},
    },
}); });

// ---------------------------------------------------------------------------------------------
// Segment O (bill by its digitable line).

const LazyRecord kSegmentoO([] { return Join({
    Detalhe("O"),
    Record{
        {"018-065", Q_Arquivo("linha_digitavel_boleto") | Cut(48) | S(48)},
        {"066-095", Q_Arquivo("nome_contribuinte") | Cut(30) | S(30)},
        {"096-103", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
        {"104-106", "REA"},
        {"107-121", Amount(15, Num(&ItemAmounts::nominal))},
        {"122-136", Amount(15, Num(&ItemAmounts::valor_bruto))},
        {"137-144", Date(DateOf(Q_Pagamento("data_pagamento")))},
        {"145-159", Zeros()},
        {"160-174", Blanks()},
        {"175-194", Q_Arquivo("sequencial_item_pagamento") | Trimmed | S(20)},
        {"195-215", Blanks()},
        {"216-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// Segment N (tax without bar code), its five forms, and the tax segment B.

const LazyRecord kSegmentoNInicio([] { return Detalhe("N"); });

const LazyRecord kSegmentoNFim([] { return Record{
    {"166-195", Q_Arquivo("nome_contribuinte") | Cut(30) | Upper | S(30) | Folded},
    {"196-215", Q_Arquivo("sequencial_item_pagamento") | Trimmed | S(20)},
    {"216-230", Blanks()},
    {"231-240", Blanks()},
}; });

// GPS (modality 17).
const LazyRecord kFormaN1([] { return Record{
    {"018-019", "01"},
    {"020-023", Q_Arquivo("codigo_parametro_pag_inss") | Cut(4) | Z(4)},
    {"024-029", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
    {"030-043", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
    {"044-057", Amount(14, Num(&ItemAmounts::nominal))},
    {"058-071", Amount(14, Num(&ItemAmounts::additions))},
    {"072-085", Zeros()},
    {"086-099", Amount(14, Num(&ItemAmounts::valor_bruto))},
    {"100-107", Date(DateOf(Q_Pagamento("data_pagamento")))},
    {"108-115", Blanks()},
    {"116-165", Blanks()},
}; });

// DARF (modality 16).
const LazyRecord kFormaN2([] { return Record{
    {"018-019", "02"},
    {"020-023", Q_Arquivo("codigo_receita_tributo") | Cut(4) | S(4)},
    {"024-024", Q_Arquivo("tipo_contribuinte") | Cut(1) | Z(1)},
    {"025-038", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
    {"039-046", Q_Arquivo("exercicio") | Cut(8) | Z(8)},
    {"047-063", Q_Arquivo("numero_referencia_tributo") | Cut(17) | Z(17)},
    {"064-077", Amount(14, Num(&ItemAmounts::nominal))},
    {"078-091", Zeros()},
    {"092-105", Amount(14, Num(&ItemAmounts::additions))},
    {"106-119", Amount(14, Num(&ItemAmounts::valor_bruto))},
    {"120-127", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
    {"128-135", Date(DateOf(Q_Pagamento("data_pagamento")))},
    {"136-165", Blanks()},
}; });

// DARF Simples (modality 18): the percentage is the nominal value over the accumulated gross
// revenue, in hundredths of a percent, rounded half to even.
std::string PercentualSimples(Context& ctx) {
  const double receita = ctx.arquivo->Float("valor_receita_bruta_acumulada");
  if (receita == 0)
    throw EConvertError("DARF Simples sem receita bruta acumulada: percentual sem resultado");
  return FormatFloat("0000", std::nearbyint(ctx.amounts.nominal / receita * 10000));
}

const LazyRecord kFormaN3([] { return Record{
    {"018-019", "03"},
    {"020-023", Q_Arquivo("codigo_receita_tributo") | Cut(4) | S(4)},
    {"024-024", Q_Arquivo("tipo_contribuinte") | Cut(1) | Z(1)},
    {"025-038", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
    {"039-046", Q_Arquivo("exercicio") | Cut(8) | Z(8)},
    {"047-055", Amount(9, Num(Q_Arquivo("valor_receita_bruta_acumulada")))},
    {"056-059", Fn(PercentualSimples)},
    {"060-063", Blanks()},
    {"064-077", Amount(14, Num(&ItemAmounts::nominal))},
    {"078-091", Amount(14, Num(Q_Arquivo("MULTA")))},
    {"092-105", Amount(14, Num(Q_Arquivo("VALOR_MORA")))},
    {"106-119", Amount(14, Num(&ItemAmounts::valor_bruto))},
    {"120-127", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
    {"128-135", Date(DateOf(Q_Pagamento("data_pagamento")))},
    {"136-165", Blanks()},
}; });

// GARE-SP ICMS (modality 22).
const LazyRecord kFormaN5([] { return Record{
    {"018-019", "05"},
    {"020-023", Q_Arquivo("codigo_receita_tributo") | Cut(4) | S(4)},
    {"024-024", Q_Arquivo("tipo_contribuinte") | Cut(1) | Z(1)},
    {"025-038", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
    {"039-050", Q_Arquivo("inscricao_estadual_tributo") | Digits | Folded | Cut(12) | Z(12)},
    {"051-063", Q_Arquivo("codigo_divida_ativa") | Digits | Folded | Cut(13) | Z(13)},
    {"064-069", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
    {"070-082", Q_Arquivo("numero_parcela_notificacao") | Digits | Folded | Cut(13) | Z(13)},
    {"083-096", Amount(14, Num(&ItemAmounts::nominal))},
    {"097-110", Amount(14, Num(Q_Arquivo("VALOR_MORA")))},
    {"111-124", Amount(14, Num(Q_Arquivo("MULTA")))},
    {"125-138", Amount(14, Num(&ItemAmounts::valor_bruto))},
    {"139-146", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
    {"147-154", Date(DateOf(Q_Pagamento("data_pagamento")))},
    {"155-165", Blanks()},
}; });

// IPVA (modality 25) and DPVAT (27).
const LazyRecord kFormaIpvaDpvat([] { return Record{
    {"018-019", Fn([](Context& ctx) { return std::string(Modality(ctx) == "25" ? "07" : "08"); })},
    {"020-023", Blanks()},
    {"024-024", Q_Arquivo("tipo_contribuinte") | Cut(1) | Z(1)},
    {"025-038", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
    {"039-042", Q_Arquivo("exercicio") | Cut(4) | Z(4)},
    {"043-051", Q_Arquivo("renavam") | Digits | Folded | Cut(9) | Z(9)},
    {"052-053", Q_Arquivo("unidade_federativa") | Cut(2) | S(2)},
    {"054-058", Q_Arquivo("codigo_municipio") | Digits | Folded | Cut(5) | Z(5)},
    {"059-065", Q_Arquivo("placa") | Digits | Folded | Cut(7) | Z(7)},
    {"066-066", Q_Arquivo("numero_parcela_notificacao") | Cut(1) | S(1)},
    {"067-080", Amount(14, Num(&ItemAmounts::nominal))},
    {"081-094", Amount(14, Num(&ItemAmounts::discounts))},
    {"095-108", Amount(14, Num(&ItemAmounts::valor_bruto))},
    {"109-116", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
    {"117-124", Date(DateOf(Q_Pagamento("data_pagamento")))},
    {"125-165", Blanks()},
}; });

const LazyRecord kSegmentoN1([] { return Join({kSegmentoNInicio, kFormaN1, kSegmentoNFim}); });
const LazyRecord kSegmentoN2([] { return Join({kSegmentoNInicio, kFormaN2, kSegmentoNFim}); });
const LazyRecord kSegmentoN3([] { return Join({kSegmentoNInicio, kFormaN3, kSegmentoNFim}); });
const LazyRecord kSegmentoN5([] { return Join({kSegmentoNInicio, kFormaN5, kSegmentoNFim}); });
const LazyRecord kSegmentoNIpvaDpvat([] { return Join({kSegmentoNInicio, kFormaIpvaDpvat, kSegmentoNFim}); });

const LazyRecord kSegmentoBTributoInicio([] { return Join({
    Record(DetailControl(kBanco, "B")),
    Record{
        {"015-032", Blanks()},
    },
    kEnderecoFornecedor,
}); });
const LazyRecord kSegmentoBTributoFim([] { return Record{{"167-240", Blanks()}}; });

const LazyRecord kSegmentoBTributo([] { return Join({
    kSegmentoBTributoInicio,
    Record{{"128-166", Blanks()}},
    kSegmentoBTributoFim,
}); });

// GARE: the phone, the additions and the fees.
const LazyRecord kSegmentoBTributoGare([] { return Join({
    kSegmentoBTributoInicio,
    Record{
        {"128-138", Q_Arquivo("FONE_FORNECEDOR") | Digits | Folded | Cut(11) | Upper | S(11)},
        {"139-152", Amount(14, Num(&ItemAmounts::additions))},
        {"153-166", Amount(14, Num(Q_Arquivo("valor_honorario")))},
    },
    kSegmentoBTributoFim,
}); });

// ---------------------------------------------------------------------------------------------
// The member.

class ItauBank : public Bank {
 public:
  BatchCondition Condition() const override { return BatchCondition::PurposeFirst; }
  const Record& FileHeader() const override { return kHeaderArquivo; }
  const Record& BatchHeader() const override { return kHeaderLote; }
  const Record& FileTrailer() const override { return kTrailerArquivo; }

  const Record& BatchTrailer(const Context& ctx) const override {
    const std::string& kind = ctx.counters.last_segment;
    if (!kind.empty() && kind[0] == 'N') return kTrailerLoteTributos;
    if (kind == "O") return kTrailerLoteContas;
    return kTrailerLote;
  }

  // Additions and discounts of a payable title by the shared rule; a transfer has none.
  void WorkOutAmounts(Context& ctx) const override {
    ctx.amounts = WorkOutItemAmounts(*ctx.arquivo, *ctx.pagamento);
  }

  std::vector<std::string> ItemFaults(Row& item) const override { return ItauItemFaults(item); }

  void WriteItem(Writer& writer, Context& ctx) const override {
    const std::string m = Modality(ctx);
    Counters& c = ctx.counters;
    switch (GroupOf(m)) {
      case Group::Credit:
        Credit(writer, ctx);
        break;
      case Group::PixQrCode:
        Credit(writer, ctx);
        c.last_segment = "J";
        writer.Detail(kSegmentoJPix);
        c.last_segment = "J52";
        writer.Detail(kSegmentoJ52Pix);
        break;
      case Group::Boleto:
        c.last_segment = "J";
        ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
        writer.Detail(kSegmentoJ);
        c.last_segment = "J52";
        writer.Detail(kSegmentoJ52);
        writer.Detail(kSegmentoB);
        break;
      case Group::Bill:
        c.last_segment = "O";
        ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
        writer.Detail(kSegmentoO);
        break;
      case Group::Tax:
        Tax(writer, ctx, m);
        break;
      case Group::None:
        // The item checks refuse these items before the file is opened.
        throw Exception("Modalidade de pagamento \"" + m + "\" sem registro no arquivo do Itaú");
    }
  }

 private:
  static void Credit(Writer& writer, Context& ctx) {
    ctx.counters.last_segment = "AB";
    ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
    writer.Detail(kSegmentoA);
    writer.Detail(kSegmentoB);
  }

  static void Tax(Writer& writer, Context& ctx, const std::string& m) {
    Counters& c = ctx.counters;
    const Record* n = &kSegmentoNIpvaDpvat.get();
    const char* kind = "N_IPVA_DPVAT";
    if (m == "17") n = &kSegmentoN1.get(), kind = "N1";
    if (m == "16") n = &kSegmentoN2.get(), kind = "N2";
    if (m == "18") n = &kSegmentoN3.get(), kind = "N3";
    if (m == "22") n = &kSegmentoN5.get(), kind = "N5";
    c.last_segment = kind;
    ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
    c.batch_nominal_sum += ctx.amounts.nominal;
    c.batch_additions_sum += ctx.amounts.additions;
    if (m == "25") c.batch_discounts_sum += ctx.amounts.discounts;
    writer.Detail(*n);
    writer.Detail(m == "22" ? kSegmentoBTributoGare : kSegmentoBTributo);
  }
};

const ItauBank kItau;

}  // namespace

const cnab240::Bank& ItauCnab240Bank() { return kItau; }

std::vector<std::pair<std::string, const record::Record*>> ItauCnab240Records() {
  return {
      {"header de arquivo", &kHeaderArquivo.get()},
      {"header de lote", &kHeaderLote.get()},
      {"trailer de lote", &kTrailerLote.get()},
      {"trailer de lote de contas", &kTrailerLoteContas.get()},
      {"trailer de lote de tributos", &kTrailerLoteTributos.get()},
      {"trailer de arquivo", &kTrailerArquivo.get()},
      {"segmento A", &kSegmentoA.get()},
      {"segmento B", &kSegmentoB.get()},
      {"segmento J", &kSegmentoJ.get()},
      {"segmento J PIX", &kSegmentoJPix.get()},
      {"segmento J-52", &kSegmentoJ52.get()},
      {"segmento J-52 PIX", &kSegmentoJ52Pix.get()},
      {"segmento O", &kSegmentoO.get()},
      {"segmento N GPS", &kSegmentoN1.get()},
      {"segmento N DARF", &kSegmentoN2.get()},
      {"segmento N DARF Simples", &kSegmentoN3.get()},
      {"segmento N GARE", &kSegmentoN5.get()},
      {"segmento N IPVA/DPVAT", &kSegmentoNIpvaDpvat.get()},
      {"segmento B de tributo", &kSegmentoBTributo.get()},
      {"segmento B de tributo GARE", &kSegmentoBTributoGare.get()},
  };
}

std::string ItauRecordsOf(const std::string& modalidade) {
  switch (GroupOf(modalidade)) {
    case Group::Credit: return "A B";
    case Group::PixQrCode: return "A B J J52";
    case Group::Boleto: return "J J52 B";
    case Group::Bill: return "O";
    case Group::Tax: return "N B";
    case Group::None: return "";
  }
  return "";
}

std::vector<std::string> ItauItemFaults(record::Row& item) {
  std::vector<std::string> faults;
  const std::string modalidade = item.Text("modalidade_pagamento");
  const std::string m = Trim(modalidade);
  const bool sem_finalidade = Trim(item.Text("finalidade_doc")).empty();
  const char* kSemFinalidade = "\"Tipo de Serviço\" inválido ou não preenchido!";
  if (item.Text("tipo") == "D") {
    if (m.empty()) faults.push_back("Modalidade/Lançamento de pagamento inválida ou não preenchida!");
    if (sem_finalidade) faults.push_back(kSemFinalidade);
    if ((m == "13" || m == "19" || m == "28") && Trim(item.Text("linha_digitavel_boleto")).empty())
      faults.push_back("\"Pagamento\" obriga que seja informado a linha digitável do boleto!");
  } else if (sem_finalidade) {
    // An item without a purpose falls in no batch: refused rather than left out of the file.
    faults.push_back(kSemFinalidade);
  }
  if (m.empty()) {
    faults.push_back("Modalidade de pagamento inválida ou não preenchida!");
  } else if (GroupOf(modalidade) == Group::None) {
    // A modality the layout has no segment for would be left out of the file.
    faults.push_back("Modalidade de pagamento \"" + modalidade +
                     "\" não é aceita no arquivo do Itaú!");
  } else if (modalidade == "18" && item.Float("valor_receita_bruta_acumulada") <= 0) {
    faults.push_back("DARF Simples obriga que seja informada a receita bruta acumulada!");
  }
  return faults;
}

}  // namespace kb::remittance
