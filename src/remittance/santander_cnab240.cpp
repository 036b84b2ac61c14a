// Santander (bank 033) supplier-payment remittance in the CNAB 240 layout: the records as tables
// for the record engine, the segments each modality gets and the item checks. The batch loop is
// the CNAB 240 structure's (cnab240.h), with the batch header written at the batch's first item,
// and the run around it (checks, log report, file name, validation, updates) the shared
// remittance run; the file is named PGddmmNN.TXT.
//
// Layout notes (positions 1-based, inclusive; every record 240 characters and CR LF):
//   file header (0) / batch header (1) / details (3) / batch trailer (5) / file trailer (9).
//   Modalities (compared exactly), their batch layout version and their details:
//     01 03 05 10 20                     "031"  A, B          (credit)
//     35                                 "030"  I             (payment identified by the company)
//     30 31                              "030"  J, J-52       (boleto)
//     16 17 18 22 23 24 25 26 27         "010"  N, B          (tax without bar code)
//     11                                 "010"  O             (bill by its bar code)
//   The amount the bank pays is VALOR_BRUTO, and each batch trailer sums it. The document's
//   nominal value is VALOR_BRUTO - additions + discounts: segment J carries it beside the
//   discounts and the additions, so that 100-114 - 115-129 + 130-144 = 153-167; segment B
//   carries it after an A or an N.

#include "remittance/santander_cnab240.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/cnab240_febraban.h"
#include "remittance/item_amounts.h"

namespace kb::remittance {

namespace {

using namespace record;
using namespace cnab240;

constexpr const char* kBanco = "033";

// ---------------------------------------------------------------------------------------------
// Modalities.

enum class Group { None, Credit, Identified, Boleto, Tax, Bill };

Group GroupOf(const std::string& m) {
  if (m == "01" || m == "03" || m == "05" || m == "10" || m == "20") return Group::Credit;
  if (m == "35") return Group::Identified;
  if (m == "30" || m == "31") return Group::Boleto;
  static const char* const kTax[] = {"16", "17", "18", "22", "23", "24", "25", "26", "27"};
  for (const char* t : kTax)
    if (m == t) return Group::Tax;
  if (m == "11") return Group::Bill;
  return Group::None;
}

std::string Modality(Context& ctx) { return ctx.lote->Text("modalidade_pagamento"); }

// The batch layout version of the batch's modality.
std::string VersaoLote(Context& ctx) {
  switch (GroupOf(Modality(ctx))) {
    case Group::Credit: return "031";
    case Group::Identified:
    case Group::Boleto: return "030";
    default: return "010";
  }
}

// Positions 001-017 of the main detail records: control fields, segment, "0" and "00".
Record Detalhe(const char* segmento) {
  return Join({DetailControl(kBanco, segmento), Record{{"015-015", "0"}, {"016-017", "00"}}});
}

// The company reference of segments I, J, N and O: the item key, cut to 20.
Value Referencia() {
  return Q_Arquivo("sequencial_item_pagamento") | Cut(20) | Upper | S(20) | Folded;
}

Value Valor15() { return Amount(15, Num(&ItemAmounts::valor_bruto)); }
Value Nominal15() { return Amount(15, Num(&ItemAmounts::nominal)); }
Value DataPagamento() { return Date(DateOf(Q_Pagamento("data_pagamento"))); }
Value Vencimento() { return Date(DateOf(Q_Arquivo("data_vencimento_sem_formato"))); }
Value IdentificacaoEmpresa() { return Q_Parametro("identificacao_empresa") | Z(20); }

// ---------------------------------------------------------------------------------------------
// File and batch records.

// 018-102 of the file and batch headers: the company's inscription, agreement and account.
const LazyRecord kEmpresa([] { return Record{
    {"018-018", Number(Num(Q_Parametro("tipo_inscricao_empresa"))) | Z(1)},
    {"019-032", Q_Parametro("cnpj_empresa") | Digits | Cut(14) | Z(14)},
    {"033-052", Q_Parametro("codigo_convenio_santander") | Z(20)},
    {"053-057", Q_Parametro("codigo_agencia") | Cut(5) | Z(5)},
    {"058-058", Q_Parametro("digito_agencia") | Cut(1) | Upper | Z(1)},
    {"059-070", Q_Parametro("numero_conta") | Cut(12) | Z(12)},
    {"071-071", Q_Parametro("digito_conta") | Cut(1) | Upper | Z(1)},
    {"072-072", Blanks()},
    {"073-102", Q_Parametro("razao_social_empresa") | Cut(30) | Upper | Folded | S(30) | Folded},
}; });

const LazyRecord kHeaderArquivo([] { return Join({
    Record(FileControl(kBanco, "0")),
    Record{{"009-017", Blanks()}},
    kEmpresa,
    Record{
        {"103-132", Value("Banco Santander") | S(30)},
        {"133-142", Blanks()},
        {"143-143", "1"},
        {"144-151", Date(Now())},
        {"152-157", Time(Now())},
        {"158-163", Q_Pagamento("numero_pagamento") | Z(6)},
        {"164-166", "060"},
        {"167-171", "00000"},
        {"172-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

// 012-013: the form of payment; segment I's batches are given "35" as theirs, which is their
// modality.
const LazyRecord kHeaderLote([] { return Join({
    Record(BatchControl(kBanco, "1")),
    Record{
        {"009-009", "C"},
        {"010-011", Q_Lote("finalidade_doc") | Z(2)},
        {"012-013", Q_Lote("modalidade_pagamento") | Z(2)},
        {"014-016", Fn(VersaoLote)},
        {"017-017", Blanks()},
    },
    kEmpresa,
    Record{
        {"103-142", Blanks()},
        {"143-172", Q_Parametro("endereco") | Cut(30) | Upper | S(30) | Folded},
        {"173-177", "00000"},
        {"178-192", Blanks()},
        {"193-212", Q_Parametro("cidade") | Cut(20) | Upper | S(20) | Folded},
        {"213-217", Q_Parametro("cep") | Z(5)},
        {"218-220", Q_Parametro("complemento_cep") | Z(3)},
        {"221-222", Q_Parametro("uf") | Cut(2) | Upper | S(2) | Folded},
        {"223-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

const LazyRecord kTrailerLote([] { return Override(StandardBatchTrailer(kBanco), {
    {"042-059", Zeros()},
    {"060-065", Zeros()},
}); });

const LazyRecord kTrailerArquivo([] { return StandardFileTrailer(kBanco); });

// ---------------------------------------------------------------------------------------------
// Segments A and B (credit; B also after each N).

const LazyRecord kSegmentoA([] { return Join({
    Detalhe("A"),
    Record{
        {"018-020", Q_Arquivo("codigo_compensacao") | Z(3)},
        {"021-023", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
        {"024-028", Q_Arquivo("codigo_agencia_fornecedor") | Cut(5) | Z(5)},
        {"029-029", Blanks()},
        {"030-041", Q_Arquivo("conta_corrente") | Cut(12) | Z(12)},
        {"042-042", Q_Arquivo("digito_conta_corrente") | Trimmed | CharAt(1) | S(1)},
        {"043-043", Q_Arquivo("digito_conta_corrente") | Trimmed | CharAt(2) | S(1)},
        {"044-073", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
        {"074-093", Q_Arquivo("sequencial_item_pagamento") | Trimmed | S(20)},
        {"094-101", Date(DateOf(Q_Arquivo("data_pagamento_sem_formato")))},
        {"102-104", "BRL"},
        {"105-119", Zeros()},
        {"120-134", Valor15()},
        {"135-154", Q_Arquivo("nosso_numero") | Z(20)},
        {"155-162", Zeros()},
        {"163-177", Valor15()},
        {"178-217", Q_Arquivo("OBSERVACAO_PAGFOR") | Cut(40) | S(40)},
        {"218-229", Blanks()},
        {"230-230", "0"},
        {"231-240", Blanks()},
    },
}); });

// GravaSegmentoB: the payee and its address, the due date, the document value and the item's
// own amount columns as they stand.
const LazyRecord kSegmentoB([] { return Join({
    Record(DetailControl(kBanco, "B")),
    Record{
        {"015-017", Blanks()},
        {"018-018", PersonKind(Q_Arquivo("tipo_pessoa_favorecido"))},
        {"019-032", Q_Arquivo("cnpj_favorecido") | Digits | Cut(14) | Z(14)},
    },
    SegmentoBEndereco(),
    Record{
        {"128-135", Vencimento()},
        {"136-150", Nominal15()},
        {"151-165", Amount(15, Num(Q_Arquivo("ABATIMENTO")))},
        {"166-180", Amount(15, Num(Q_Arquivo("DESCONTO")))},
        {"181-195", Amount(15, Num(Q_Arquivo("VALOR_MORA")))},
        {"196-210", Amount(15, Num(Q_Arquivo("MULTA")))},
        {"211-214", Time(Now()) | Cut(4) | Z(4)},
        {"215-225", Blanks()},
        {"226-229", "0183"},
        {"230-230", "0"},
        {"231-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// Segments J and J-52 (boleto), segment I.

const LazyRecord kSegmentoJ([] { return Join({
    Detalhe("J"),
    Record{{"018-061", Q_Arquivo("CODIGO_BARRA_BOLETO") | Cut(44) | Z(44)}},
    Override(SegmentoJValores(Q_Arquivo("data_vencimento_sem_formato")), {
        // The payee's name as stored; the payment date of the item.
        {"062-091", Q_Arquivo("razao_social_favorecido") | Cut(30) | S(30)},
        {"145-152", Date(DateOf(Q_Arquivo("data_pagamento_sem_formato")))},
        {"168-182", Nominal15()},
    }),
    Record{
        {"183-202", Referencia()},
        {"203-222", IdentificacaoEmpresa()},
        {"223-224", Blanks()},
        {"225-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

// J-52's bank code comes from the account's parameters.
const LazyRecord kSegmentoJ52([] { return febraban::SegmentoJ52(Q_Parametro("codigo_banco") | Z(3)); });

// The amount paid at 113-127, the record's only amount.
const LazyRecord kSegmentoI([] { return Join({
    Detalhe("I"),
    Record{
        {"018-032", Blanks()},
        {"033-072", Q_Parametro("razao_social_empresa") | Cut(40) | Upper | Folded | S(40) | Folded},
        {"073-112", Value("OCT identificada") | S(40) | Folded},
        {"113-127", Valor15()},
        {"128-135", DataPagamento()},
        {"136-155", Referencia()},
        {"156-175", IdentificacaoEmpresa()},
        {"176-184", Q_Parametro("codigo_convenio_santander") | Z(9)},
        {"185-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// Segment N (tax without bar code) and its five forms; segment O (bill by its bar code).

const LazyRecord kSegmentoNInicio([] { return Join({
    Detalhe("N"),
    Record{
        {"018-037", Referencia()},
        {"038-057", IdentificacaoEmpresa()},
        {"058-087", Q_Arquivo("nome_contribuinte") | Cut(30) | S(30)},
        {"088-095", DataPagamento()},
        {"096-110", Valor15()},
        {"111-116", Q_Arquivo("codigo_receita_tributo") | Cut(6) | S(6)},
    },
}); });
const LazyRecord kSegmentoNFim([] { return Record{{"231-240", Blanks()}}; });

// 117-132: the contributor.
const LazyRecord kContribuinte([] { return Record{
    {"117-118", Q_Arquivo("tipo_contribuinte") | Cut(2) | Z(2)},
    {"119-132", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
}; });

// An amount of 14 (the value x 100 with a mask of 14 zeros), then zeros to n.
Value Amount14(int n, NumberSource source) { return Amount(14, std::move(source)) | Z(n); }
Value Valor14() { return Amount14(15, Num(&ItemAmounts::valor_bruto)); }

// GPS (modality 17): the contributor type keeps only its digits.
const LazyRecord kFormaN1([] { return Record{
    {"117-118", Q_Arquivo("tipo_contribuinte") | Digits | Cut(2) | Z(2)},
    {"119-132", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
    {"133-134", "17"},
    {"135-140", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
    {"141-155", Valor14()},
    {"156-170", Amount14(15, Num(&ItemAmounts::additions))},
    {"171-185", Zeros()},
    {"186-230", Blanks()},
}; });

// DARF (modality 16).
const LazyRecord kFormaN2([] { return Record{
    {"133-134", "16"},
    {"135-142", DataPagamento()},
    {"143-159", Q_Arquivo("numero_referencia_tributo") | Cut(17) | Z(17)},
    {"160-174", Valor14()},
    {"175-189", Zeros()},
    {"190-204", Amount14(15, Num(&ItemAmounts::additions))},
    {"205-212", Vencimento()},
    {"213-230", Blanks()},
}; });

// DARF Simples (modality 18): the nominal value over the accumulated gross revenue, in
// hundredths of a percent, rounded half to even. The item checks refuse an item without a
// revenue; should one reach the writer it raises instead of writing a percentage of nothing.
std::string PercentualSimples(Context& ctx) {
  const double receita = ctx.arquivo->Float("valor_receita_bruta_acumulada");
  if (receita == 0)
    throw EConvertError("DARF Simples sem receita bruta acumulada: percentual sem resultado");
  return FormatFloat("0000000", std::nearbyint(ctx.amounts.nominal / receita * 10000));
}

const LazyRecord kFormaN3([] { return Record{
    {"133-134", "18"},
    {"135-142", DataPagamento()},
    {"143-157", Amount(9, Num(Q_Arquivo("valor_receita_bruta_acumulada"))) | Z(15)},
    {"158-164", Fn(PercentualSimples)},
    {"165-179", Valor14()},
    {"180-194", Amount14(15, Num(Q_Arquivo("MULTA")))},
    {"195-209", Amount14(15, Num(Q_Arquivo("VALOR_MORA")))},
    {"210-230", Blanks()},
}; });

// GARE (modalities 22, 23 and 24).
const LazyRecord kFormaN5([] { return Record{
    {"133-134", Q_Lote("modalidade_pagamento")},
    {"135-142", Vencimento()},
    {"143-154", Q_Arquivo("inscricao_estadual_tributo") | Digits | Folded | Cut(12) | Z(12)},
    {"155-167", Q_Arquivo("codigo_divida_ativa") | Digits | Folded | Cut(13) | Z(13)},
    {"168-173", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
    {"174-186", Q_Arquivo("numero_parcela_notificacao") | Digits | Folded | Cut(13) | Z(13)},
    {"187-201", Valor14()},
    {"202-215", Amount14(14, Num(Q_Arquivo("VALOR_MORA")))},
    {"216-229", Amount14(14, Num(Q_Arquivo("MULTA")))},
    {"230-230", Blanks()},
}; });

// IPVA (25), vehicle licensing (26) and DPVAT (27): the vehicle, then what each modality adds.
const LazyRecord kFormaVeiculo([] { return Record{
    {"133-134", Q_Lote("modalidade_pagamento") | Digits | Z(2)},
    {"135-138", Q_Arquivo("exercicio") | Cut(4) | Z(4)},
    {"139-147", Q_Arquivo("renavam") | Digits | Folded | Cut(9) | Z(9)},
    {"148-149", Q_Arquivo("unidade_federativa") | Cut(2) | S(2)},
    {"150-154", Q_Arquivo("codigo_municipio") | Digits | Folded | Cut(5) | Z(5)},
    {"155-161", Q_Arquivo("placa") | Digits | Folded | Cut(7) | Z(7)},
}; });
Value NovoRenavam() { return Q_Arquivo("novo_renavam") | Digits | Folded | Cut(12) | Z(12); }
const LazyRecord kFormaIpva([] { return Record{
    {"162-162", Q_Arquivo("numero_parcela_notificacao") | Cut(1) | S(1)},
    {"163-174", NovoRenavam()},
    {"175-230", Blanks()},
}; });
const LazyRecord kFormaLicenciamento([] { return Record{
    {"162-162", "5"},
    {"163-163", "1"},
    {"164-175", NovoRenavam()},
    {"176-230", Blanks()},
}; });
const LazyRecord kFormaDpvat([] { return Record{
    {"162-162", "5"},
    {"163-174", NovoRenavam()},
    {"175-230", Blanks()},
}; });

const LazyRecord kSegmentoN1([] { return Join({kSegmentoNInicio, kFormaN1, kSegmentoNFim}); });
const LazyRecord kSegmentoN2([] { return Join({kSegmentoNInicio, kContribuinte, kFormaN2, kSegmentoNFim}); });
const LazyRecord kSegmentoN3([] { return Join({kSegmentoNInicio, kContribuinte, kFormaN3, kSegmentoNFim}); });
const LazyRecord kSegmentoN5([] { return Join({kSegmentoNInicio, kContribuinte, kFormaN5, kSegmentoNFim}); });
const LazyRecord kSegmentoNIpva([] { return Join({kSegmentoNInicio, kContribuinte, kFormaVeiculo, kFormaIpva, kSegmentoNFim}); });
const LazyRecord kSegmentoNLicenciamento([] { return Join({kSegmentoNInicio, kContribuinte, kFormaVeiculo, kFormaLicenciamento, kSegmentoNFim}); });
const LazyRecord kSegmentoNDpvat([] { return Join({kSegmentoNInicio, kContribuinte, kFormaVeiculo, kFormaDpvat, kSegmentoNFim}); });

const Record& SegmentoN(const std::string& m) {
  if (m == "17") return kSegmentoN1;
  if (m == "16") return kSegmentoN2;
  if (m == "18") return kSegmentoN3;
  if (m == "25") return kSegmentoNIpva;
  if (m == "26") return kSegmentoNLicenciamento;
  if (m == "27") return kSegmentoNDpvat;
  return kSegmentoN5;  // 22, 23, 24
}

const LazyRecord kSegmentoO([] { return Join({
    Detalhe("O"),
    Record{
        {"018-061", Q_Arquivo("CODIGO_BARRA_BOLETO") | Cut(44) | Z(44)},
        {"062-091", Q_Arquivo("nome_contribuinte") | Cut(30) | S(30)},
        {"092-099", Vencimento()},
        {"100-107", DataPagamento()},
        {"108-122", Valor15()},
        {"123-142", Referencia()},
        {"143-162", IdentificacaoEmpresa()},
        {"163-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// The member.

class SantanderBank : public Bank {
 public:
  BatchCondition Condition() const override { return BatchCondition::PurposeFirstPadded; }
  const Record& FileHeader() const override { return kHeaderArquivo; }
  const Record& BatchHeader() const override { return kHeaderLote; }
  const Record& FileTrailer() const override { return kTrailerArquivo; }
  const Record& BatchTrailer(const Context&) const override { return kTrailerLote; }
  bool BatchHeaderAtFirstItem() const override { return true; }

  // Additions and discounts of a payable title by the shared rule; a transfer has none.
  void WorkOutAmounts(Context& ctx) const override {
    ctx.amounts = WorkOutItemAmounts(*ctx.arquivo, *ctx.pagamento);
  }

  std::vector<std::string> ItemFaults(Row& item) const override {
    return SantanderItemFaults(item);
  }

  void WriteItem(Writer& writer, Context& ctx) const override {
    const std::string m = Modality(ctx);
    const Group group = GroupOf(m);
    if (group == Group::None)
      // The item checks refuse these items before the file is opened.
      throw Exception("Modalidade de pagamento \"" + m + "\" sem registro no arquivo do Santander");
    ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
    switch (group) {
      case Group::Credit:
        writer.Detail(kSegmentoA);
        writer.Detail(kSegmentoB);
        break;
      case Group::Identified:
        writer.Detail(kSegmentoI);
        break;
      case Group::Boleto:
        writer.Detail(kSegmentoJ);
        writer.Detail(kSegmentoJ52);
        break;
      case Group::Tax:
        writer.Detail(SegmentoN(m));
        writer.Detail(kSegmentoB);
        break;
      case Group::Bill:
        writer.Detail(kSegmentoO);
        break;
      case Group::None:
        break;
    }
  }
};

const SantanderBank kSantander;

}  // namespace

const cnab240::Bank& SantanderCnab240Bank() { return kSantander; }

std::vector<std::pair<std::string, const record::Record*>> SantanderCnab240Records() {
  return {
      {"header de arquivo", &kHeaderArquivo.get()},
      {"header de lote", &kHeaderLote.get()},
      {"trailer de lote", &kTrailerLote.get()},
      {"trailer de arquivo", &kTrailerArquivo.get()},
      {"segmento A", &kSegmentoA.get()},
      {"segmento B", &kSegmentoB.get()},
      {"segmento J", &kSegmentoJ.get()},
      {"segmento J-52", &kSegmentoJ52.get()},
      {"segmento I", &kSegmentoI.get()},
      {"segmento N GPS", &kSegmentoN1.get()},
      {"segmento N DARF", &kSegmentoN2.get()},
      {"segmento N DARF Simples", &kSegmentoN3.get()},
      {"segmento N GARE", &kSegmentoN5.get()},
      {"segmento N IPVA", &kSegmentoNIpva.get()},
      {"segmento N licenciamento", &kSegmentoNLicenciamento.get()},
      {"segmento N DPVAT", &kSegmentoNDpvat.get()},
      {"segmento O", &kSegmentoO.get()},
  };
}

std::string SantanderRecordsOf(const std::string& modalidade) {
  switch (GroupOf(modalidade)) {
    case Group::Credit: return "A B";
    case Group::Identified: return "I";
    case Group::Boleto: return "J J52";
    case Group::Tax: return "N B";
    case Group::Bill: return "O";
    case Group::None: return "";
  }
  return "";
}

std::vector<std::string> SantanderItemFaults(record::Row& item) {
  std::vector<std::string> faults;
  const std::string modalidade = item.Text("modalidade_pagamento");
  const std::string m = Trim(modalidade);
  const bool titulo = item.Text("tipo") == "D";
  if (titulo && m.empty())
    faults.push_back("Modalidade/Lançamento de pagamento inválida ou não preenchida!");
  // An item without a purpose falls in no batch: refused rather than left out of the file.
  if (Trim(item.Text("finalidade_doc")).empty())
    faults.push_back("\"Tipo de Serviço\" inválido ou não preenchido!");
  if (titulo && (m == "13" || m == "19" || m == "28") &&
      Trim(item.Text("linha_digitavel_boleto")).empty())
    faults.push_back("\"Pagamento\" obriga que seja informado a linha digitável do boleto!");
  // A modality the layout has no records for would leave the item out of the file.
  if (m.empty() || GroupOf(modalidade) == Group::None)
    faults.push_back("Modalidade de pagamento inválida ou não preenchida!");
  else if (modalidade == "18" && item.Float("valor_receita_bruta_acumulada") == 0)
    faults.push_back(
        "É necessário informar o \"Valor Receita Bruta Acumulada\" na modalidade de pagamento!");
  return faults;
}

}  // namespace kb::remittance
