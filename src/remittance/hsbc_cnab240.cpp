// HSBC (bank 399) supplier-payment remittance in the CNAB 240 layout: the records as tables for
// the record engine, the segments each modality gets and the item checks. The batch loop is the
// CNAB 240 structure's (cnab240.h), with the file header written before the batches are read,
// and the run around it (checks, log report, file name, validation, updates) the shared
// remittance run; the file is named PGddmmNN.REM.
//
// Layout notes (positions 1-based, inclusive; every record 240 characters and CR LF):
//   file header (0) / batch header (1) / details (3) / batch trailer (5) / file trailer (9).
//   Batches of modality 30 or 31 (boletos) get one segment J per item; every other batch an A
//   and a B per item, and a D after them for an item of modality 34. All the records of one
//   item carry the same sequence number at 009-013 (1 for the batch's first item).
//   The amount the bank pays is VALOR_BRUTO: segment A 122-134, segment J 155-167, and each
//   batch trailer sums it at 027-041. Segment D breaks it down: VALOR_BRUTO - additions at
//   064-078 and the additions at 094-108. Segment J carries the document's nominal value
//   (VALOR_BRUTO - additions + discounts) at 102-114 beside the discounts, or when there are
//   none the additions.
//   Amount texts are the cents as digits, built without the decimal separator of any format
//   settings; the header's date and time are built directly as DDMMYYYY and HHMMSS.

#include "remittance/hsbc_cnab240.h"

#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/bradesco_cnab240.h"
#include "remittance/item_amounts.h"
#include "remittance/remessa_log.h"

namespace kb::remittance {

namespace {

using namespace record;
using namespace cnab240;

constexpr const char* kBanco = "399";

bool IsBoleto(const std::string& m) { return m == "30" || m == "31"; }
bool BoletoBatch(Context& ctx) { return IsBoleto(ctx.lote->Text("modalidade_pagamento")); }

// The item's own modality (segment A's account fields follow it).
std::string ItemModality(Context& ctx) { return ctx.arquivo->Text("modalidade_pagamento"); }

double AmountAB(Context& ctx) { return ctx.amounts.valor_bruto - ctx.amounts.additions; }

Value Cnpj14(Column column) { return column | Digits | Cut(14) | Z(14); }
Value Vencimento() { return Date(DateOf(Q_Arquivo("DATA_VENCIMENTO_SEM_FORMATO"))); }

// Positions 001-017 of segments A and J: control fields, segment, "0" and "00".
Record Detalhe(const char* segmento) {
  return Join({DetailControl(kBanco, segmento), Record{{"015-015", "0"}, {"016-017", "00"}}});
}

// ---------------------------------------------------------------------------------------------
// File and batch records.

// 018-072 of the file and batch headers: the company's inscription, code and account.
Record Empresa(Value digito_conta) {
  return {
      {"018-018", "2"},
      {"019-032", Cnpj14(Q_Parametro("cnpj_empresa"))},
      {"033-038", Q_Parametro("identificacao_empresa") | Z(6)},
      {"039-052", Blanks()},
      {"053-057", Q_Parametro("codigo_agencia") | Z(5)},
      {"058-058", Blanks()},
      {"059-070", Q_Parametro("numero_conta_HSBC") | Z(12)},
      {"071-071", std::move(digito_conta)},
      {"072-072", Blanks()},
      {"073-102", Q_Parametro("razao_social_empresa") | Cut(30) | Upper | S(30) | Folded},
  };
}

const LazyRecord kHeaderArquivo([] { return Join({
    Record(FileControl(kBanco, "0")),
    Record{{"009-017", Blanks()}},
    Empresa(Q_Parametro("digito_conta_HSBC") | Upper | S(1)),
    Record{
        {"103-132", Q_Parametro("banco") | Cut(30) | Upper | S(30) | Folded},
        {"133-142", Blanks()},
        {"143-143", "1"},
        {"144-151", Date(Now())},
        {"152-157", Time(Now())},
        {"158-163", Q_Pagamento("numero_pagamento") | Z(6)},
        {"164-166", "020"},
        {"167-171", "01600"},
        {"172-174", "CPG"},
        {"175-177", "Y2K"},
        {"178-240", Blanks()},
    },
}); });

// 010-011: boleto batches are given "01" whatever their purpose.
const LazyRecord kHeaderLote([] { return Join({
    Record(BatchControl(kBanco, "1")),
    Record{
        {"009-009", "C"},
        {"010-011", When(BoletoBatch, "01", Q_Lote("finalidade_doc") | Z(2))},
        {"012-013", Q_Lote("modalidade_pagamento") | Z(2)},
        {"014-016", "020"},
        {"017-017", Blanks()},
    },
    Empresa(Q_Parametro("digito_conta_HSBC") | Cut(1) | Upper | S(1)),
    Record{
        {"103-142", Blanks()},
        {"143-172", Q_Parametro("endereco") | Cut(30) | Upper | S(30) | Folded},
        {"173-192", Blanks()},
        {"193-212", Q_Parametro("cidade") | Cut(20) | Upper | S(20) | Folded},
        {"213-217", Q_Parametro("cep") | Z(5)},
        {"218-220", Q_Parametro("complemento_cep") | Z(3)},
        {"221-222", Q_Parametro("uf") | Cut(2) | Upper | S(2) | Folded},
        {"223-223", "N"},
        {"224-240", Blanks()},
    },
}); });

// The batch record count and the sum of the amounts paid; boleto batches carry zeros at 043-057.
const LazyRecord kTrailerLote([] { return Join({
    Record(BatchControl(kBanco, "5")),
    Record{
        {"009-017", Blanks()},
        {"018-023", Number(Num(&Counters::batch_record_count)) | Z(6)},
        {"024-026", Blanks()},
        {"027-041", SumAmount(15, Sum(&Counters::batch_amount_sum))},
        {"042-240", Blanks()},
    },
}); });
const LazyRecord kTrailerLoteBoleto([] { return Override(kTrailerLote, {{"043-057", Zeros()}}); });

const LazyRecord kTrailerArquivo([] { return StandardFileTrailer(kBanco); });

// ---------------------------------------------------------------------------------------------
// Segments A, B and D.

// 024-042: the payee's agency and account; none for the modalities that pay no account
// (zeros, or ones for modality 07).
bool SemAgencia(Context& ctx) {
  const std::string m = ItemModality(ctx);
  return m == "05" || m == "07" || m == "34";
}
bool ContaZerada(Context& ctx) {
  const std::string m = ItemModality(ctx);
  return m == "02" || m == "34";
}
bool ContaUns(Context& ctx) { return ItemModality(ctx) == "07"; }

const LazyRecord kSegmentoA([] { return Join({
    Detalhe("A"),
    Record{
        {"018-020", Q_Arquivo("CODIGO_COMPENSACAO") | Cut(3) | Upper | S(3) | Folded},
        {"021-023", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
        {"024-028", When(SemAgencia, "00000", Q_Arquivo("codigo_agencia_fornecedor") | Z(5))},
        {"029-029", Blanks()},
        {"030-041", When(ContaZerada, "000000000000",
                         When(ContaUns, "111111111111", Q_Arquivo("conta_corrente_HSBC") | Z(12)))},
        {"042-042", When(ContaZerada, "0",
                         When(ContaUns, "1",
                              Q_Arquivo("digito_conta_corrente_HSBC") | Trimmed | CharAt(1) | S(1)))},
        {"043-043", Blanks()},
        {"044-073", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
        {"074-089", Q_Arquivo("sequencial_item_pagamento") | Trimmed | S(16)},
        {"090-093", Blanks()},
        {"094-101", Vencimento()},
        {"102-104", "R$ "},
        {"105-121", Blanks()},
        {"122-134", Amount(13, Num(&ItemAmounts::valor_bruto))},
        {"135-135", "N"},
        {"136-229", Blanks()},
        {"230-230", "0"},
        {"231-240", Blanks()},
    },
}); });

// The CEP as typed, "NNNNN-NNN": its five digits and its three.
std::string CepPartes(Context& ctx) {
  const std::string cep = AnsiUpperCase(ctx.arquivo->Text("CEP_FORNECEDOR"));
  return EspacosDireita(Utf8Copy(cep, 1, 5), 5) + EspacosDireita(Utf8Copy(cep, 7, 3), 3);
}

const LazyRecord kSegmentoB([] { return Join({
    Record(DetailControl(kBanco, "B")),
    Record{
        {"015-017", Blanks()},
        {"018-018", PersonKind(Q_Arquivo("tipo_pessoa_favorecido"))},
        {"019-032", Cnpj14(Q_Arquivo("cnpj_favorecido"))},
    },
    Override(SegmentoBEndereco(), {{"118-125", Fn(CepPartes)}}),
    Record{{"128-240", Blanks()}},
}); });

// The due date's month and year (MMYYYY).
std::string Competencia(Context& ctx) {
  const TDateTime vencimento = ctx.arquivo->Value("DATA_VENCIMENTO_SEM_FORMATO").AsDateTime();
  return FormatDateTime("mmyyyy", vencimento);
}

const LazyRecord kSegmentoD([] { return Join({
    Record(DetailControl(kBanco, "D")),
    Record{
        {"015-039", Blanks()},
        {"040-053", Cnpj14(Q_Arquivo("cnpj_favorecido"))},
        {"054-057", Q_Arquivo("CODIGO_PARAMETRO_PAG_INSS") | Z(4)},
        {"058-063", Fn(Competencia)},
        {"064-078", Amount(15, AmountAB)},
        {"079-093", Zeros()},
        {"094-108", Amount(15, Num(&ItemAmounts::additions))},
        {"109-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// Segment J (boleto).

// The discounts when there are any, else the additions when there are any.
double DescontosJ(Context& ctx) { return ctx.amounts.discounts > 0 ? ctx.amounts.discounts : 0; }
double AcrescimosJ(Context& ctx) {
  return ctx.amounts.discounts > 0 || !(ctx.amounts.additions > 0) ? 0 : ctx.amounts.additions;
}

const LazyRecord kSegmentoJ([] { return Join({
    Detalhe("J"),
    Record{
        // The bar code from its parts as stored; its check digit is not worked out again.
        {"018-020", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
        {"021-021", "9"},
        {"022-022", Q_Arquivo("DIGITO_CODIGO_BARRA") | CharAt(1) | S(1)},
        {"023-026", Q_Arquivo("fator_vencimento") | Z(4)},
        {"027-036", Amount(10, Num(Q_Arquivo("valor_documento")))},
        {"037-061", Q_Arquivo("campo_livre") | Folded | Upper | S(25)},
        {"062-091", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
        {"092-099", Vencimento()},
        {"100-101", Blanks()},
        {"102-114", Amount(13, Num(&ItemAmounts::nominal))},
        {"115-116", Blanks()},
        {"117-129", Amount(13, DescontosJ)},
        {"130-131", Blanks()},
        {"132-144", Amount(13, AcrescimosJ)},
        {"145-152", Date(DateOf(Q_Pagamento("data_pagamento")))},
        {"153-154", Blanks()},
        {"155-167", Amount(13, Num(&ItemAmounts::valor_bruto))},
        {"168-169", Blanks()},
        {"170-182", Zeros()},
        {"183-202", Q_Arquivo("sequencial_item_pagamento") | Cut(20) | Upper | S(20) | Folded},
        {"203-224", Blanks()},
        {"225-225", "N"},
        {"226-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// The member.

class HsbcBank : public Bank {
 public:
  BatchCondition Condition() const override { return BatchCondition::PurposeFirst; }
  const Record& FileHeader() const override { return kHeaderArquivo; }
  const Record& BatchHeader() const override { return kHeaderLote; }
  const Record& FileTrailer() const override { return kTrailerArquivo; }
  const Record& BatchTrailer(const Context& ctx) const override {
    return IsBoleto(ctx.lote->Text("modalidade_pagamento")) ? kTrailerLoteBoleto : kTrailerLote;
  }
  bool FileHeaderBeforeBatches() const override { return true; }

  // Additions and discounts of a payable title by the shared rule; a transfer has none.
  void WorkOutAmounts(Context& ctx) const override {
    ctx.amounts = WorkOutItemAmounts(*ctx.arquivo, *ctx.pagamento);
  }

  std::vector<std::string> ItemFaults(Row& item) const override { return HsbcItemFaults(item); }

  void WriteItem(Writer& writer, Context& ctx) const override {
    ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
    if (BoletoBatch(ctx)) {
      writer.Detail(kSegmentoJ);
      return;
    }
    writer.Detail(kSegmentoA);
    writer.DetailOfSameItem(kSegmentoB);
    if (ItemModality(ctx) == "34") writer.DetailOfSameItem(kSegmentoD);
  }
};

const HsbcBank kHsbc;

}  // namespace

const cnab240::Bank& HsbcCnab240Bank() { return kHsbc; }

std::vector<std::pair<std::string, const record::Record*>> HsbcCnab240Records() {
  return {
      {"header de arquivo", &kHeaderArquivo.get()},
      {"header de lote", &kHeaderLote.get()},
      {"trailer de lote", &kTrailerLote.get()},
      {"trailer de lote de boletos", &kTrailerLoteBoleto.get()},
      {"trailer de arquivo", &kTrailerArquivo.get()},
      {"segmento A", &kSegmentoA.get()},
      {"segmento B", &kSegmentoB.get()},
      {"segmento D", &kSegmentoD.get()},
      {"segmento J", &kSegmentoJ.get()},
  };
}

namespace {

// A column compared as a number: empty reads as 0, a text that is no number equals none.
bool NumberIs(record::Row& item, const char* column, double value) {
  const std::string text = Trim(item.Text(column));
  if (text.empty()) return value == 0;
  double number = 0;
  return TryStrToFloat(text, number) && number == value;
}

}  // namespace

std::vector<std::string> HsbcItemFaults(record::Row& item) {
  std::vector<std::string> faults;
  const std::string m = item.Text("modalidade_pagamento");
  const auto is = [&m](std::initializer_list<const char*> ms) {
    for (const char* x : ms)
      if (m == x) return true;
    return false;
  };
  const bool banco_hsbc = NumberIs(item, "codigo_banco_fornecedor", 399);
  const bool sem_agencia = Trim(item.Text("codigo_agencia_fornecedor")).empty();
  const bool sem_conta = Trim(item.Text("conta_corrente")).empty();
  const bool sem_digito = item.Text("digito_conta_corrente").empty();
  const char* kConta =
      "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";

  if (Trim(m).empty()) faults.push_back("Modalidade de pagamento inválida ou não preenchida!");
  // An item without a purpose falls in no batch: refused rather than left out of the file.
  if (Trim(item.Text("finalidade_doc")).empty())
    faults.push_back("\"Tipo de Serviço\" inválido ou não preenchido!");
  if (is({"01", "02", "03", "05", "07", "30", "31", "34"}) &&
      Trim(item.Text("codigo_banco_fornecedor")).empty())
    faults.push_back("Código banco fornecedor incorreto!");
  if (is({"01", "30", "31"}) && banco_hsbc &&
      (item.Text("codigo_agencia_fornecedor").empty() || sem_conta || sem_digito))
    faults.push_back(kConta);
  if (m == "02" && sem_agencia) faults.push_back("Verifique a Agencia e dígito da Agência!");
  if (m == "03" && (sem_agencia || sem_conta || sem_digito)) faults.push_back(kConta);
  if (IsBoleto(m) && banco_hsbc && Trim(item.Text("carteira")).empty())
    faults.push_back(
        "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!");
  if (m == "03" && banco_hsbc && !NumberIs(item, "finalidade_doc", 50) &&
      Trim(item.Text("nosso_numero")).empty())
    faults.push_back(
        "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
  // Segment J carries the boleto's bar code from its parts: without its check digit and its due
  // factor (a boleto without a bar code) it would go out with a blank digit and a zero factor.
  if (IsBoleto(m) && Trim(item.Text("DIGITO_CODIGO_BARRA")).empty())
    faults.push_back(bradesco::mensagem::kCodigoBarras);
  if (IsBoleto(m) && Trim(item.Text("fator_vencimento")).empty())
    faults.push_back(bradesco::mensagem::kFator);
  return faults;
}

}  // namespace kb::remittance
