// Bradesco (bank 237) supplier-payment remittance in the CNAB 240 layout, with PIX transfers:
// the records as tables for the record engine, the records each modality gets and the item
// checks. The batch loop is the CNAB 240 structure's (cnab240.h), the amounts and the segments
// J-52, N, O and W the Bradesco family's (cnab240_febraban.h), and the run around it the shared
// remittance run.
//
// Layout notes (positions 1-based, inclusive; every record 240 characters and CR LF):
//   file header (0) / batch header (1) / details (3) / batch trailer (5) / file trailer (9).
//   Modalities and their details (batch layout version):
//     01 02 03 41 43 44      A, B                 (045)  credit to an account
//     45 47                  A, B, J, J-52        (045)  PIX by key (45) or QR code (47)
//     30 31                  J, J-52              (040)  boleto by its bar code
//     11                     O [, W]              (012)  bill by its bar code; W for FGTS
//     16 17 18 21 22 23 24   N                    (012)  tax by its data
//   The amount to pay is VALOR_BRUTO: A 120-134, J 153-167, O 108-122, N 096-110, and each batch
//   trailer sums it at 024-041. J 100-114 holds the document's nominal value, with the
//   discounts at 115-129 and the additions at 130-144: nominal - discounts + additions =
//   VALOR_BRUTO. The company reference is the item's kind letter and key: A 074-093,
//   J 183-202, O 123-142, N 018-037.
//   A PIX item carries its amount on its A and again on its J; it is paid (and summed) once.
#include "remittance/bradesco_cnab240.h"

#include "common/rotinas.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "remittance/cnab240_febraban.h"

namespace kb::remittance::bradesco {

using namespace record;
using cnab240::Context;
using cnab240::Counters;
using febraban::TipoEChave;
using febraban::In;

namespace {

// The bank code given to the control block of every record built here.
constexpr const char* kBanco = "237";

// The modality of the current item (the text of its column, as the batch's).
std::string Modalidade(Context& ctx) { return ctx.arquivo->Text("modalidade_pagamento"); }

// The payee's bank as a whole number (the trimmed text; another bank when it is none).
bool Banco237(Row& item) {
  // The trimmed text is parsed as a whole number, with -1 when it does not parse, so " 237 "
  // counts as bank 237 and an empty field never does.
  return StrToIntDef(Trim(item.Text("codigo_banco_fornecedor")), -1) == 237;
}

// Compensation code (018-020) by the payee's bank and the item's modality.
std::string CodigoCompensacao(Context& ctx) {
  const std::string m = Modalidade(ctx);
  // PIX is checked first, so a PIX item takes "009" even when its payee bank is 237. For any other
  // item a 237 payee takes "000" before its modality is looked at: modality 03 to bank 237 gives
  // "000", and to another bank "700".
  if (m == "45" || m == "47") return "009";
  if (Banco237(*ctx.arquivo)) return "000";
  if (m == "03") return "700";
  if (m == "41" || m == "43" || m == "44") return "018";
  // Modalities 01 and 02 to another bank end here.
  return "000";
}

// "PP" for a savings account ("02" or "12"), else "CC".
Value TipoConta() {
  // Wrapped in Fn, so the account type is read for each item as its record is written.
  return Fn([](Context& ctx) {
    const std::string tipo = ctx.arquivo->Text("tipo_conta_titulo_pagar");
    return std::string(tipo == "02" || tipo == "12" ? "PP" : "CC");
  });
}

// The batch layout version by the batch's modality.
std::string VersaoLote(Context& ctx) {
  // The version goes by the batch's modality (ctx.lote), unlike the item rules, which read
  // ctx.arquivo. A modality in none of the three lists stops the file with an Exception when the
  // batch header is written.
  const std::string m = ctx.lote->Text("modalidade_pagamento");
  if (In(m, {"01", "02", "03", "41", "43", "44", "45", "47"})) return "045";
  if (In(m, {"30", "31"})) return "040";
  if (In(m, {"11", "16", "17", "18", "21", "22", "23", "24"})) return "012";
  throw Exception("Modalidade de pagamento \"" + m + "\" sem registro no arquivo do Bradesco");
}

// Positions 001-017 shared by segments A and J: the detail control block with the segment letter,
// then the fixed values at 015-017. The caller's record starts at 018.
Record Inicio(const char* segmento) {
  return Join({cnab240::DetailControl(kBanco, segmento),
               Record{{"015-015", "0"}, {"016-017", "00"}}});
}

// ---------------------------------------------------------------------------------------------
// File and batch records.

// 018-102 of both headers: the company, its agreement code, agency and account.
Record Empresa(Value convenio) {
  // Shared by both headers, which differ only in the agreement value each passes in. The account
  // check digit is split: its first character goes to 071 and its second to 072.
  return {
      {"018-018", Number(Num(Q_Parametro("tipo_inscricao_empresa"))) | Z(1)},
      {"019-032", Q_Parametro("cnpj_empresa") | Digits | Cut(14) | Z(14)},
      {"033-052", std::move(convenio)},
      {"053-057", Q_Parametro("codigo_agencia") | Cut(5) | Z(5)},
      {"058-058", Q_Parametro("digito_agencia") | Cut(1) | S(1)},
      {"059-070", Q_Parametro("numero_conta") | Cut(12) | Z(12)},
      {"071-071", Q_Parametro("digito_conta") | CharAt(1) | Upper | S(1)},
      {"072-072", Q_Parametro("digito_conta") | CharAt(2) | Upper | S(1)},
      {"073-102", Q_Parametro("razao_social_empresa") | Cut(30) | Upper | S(30) | Folded},
  };
}

// This header takes the whole agreement code padded to 20, while the batch header takes only its
// first 9 characters padded to 20.
const LazyRecord kHeaderArquivo([] { return Join({
    cnab240::FileControl(kBanco, "0"),
    Record{{"009-017", Blanks()}},
    Empresa(Q_Parametro("codigo_convenio_pagamento") | S(20)),
    Record{
        {"103-132", Value("BANCO BRADESCO") | S(30)},
        {"133-142", Blanks()},
        {"143-143", "1"},
        {"144-151", Date(Now())},
        {"152-157", Time(Now())},
        {"158-163", Q_Pagamento("numero_pagamento") | Z(6)},
        {"164-166", "089"},
        {"167-171", "01600"},
        {"172-191", cnab240::PixIndication()},
        {"192-211", Blanks()},
        {"212-240", Blanks()},
    },
}); });

const LazyRecord kHeaderLote([] { return Join({
    cnab240::BatchControl(kBanco, "1"),
    Record{
        {"009-009", "C"},
        {"010-011", Q_Lote("finalidade_doc") | Z(2)},
        {"012-013", Q_Lote("modalidade_pagamento") | Z(2)},
        {"014-016", Fn(VersaoLote)},
        {"017-017", Blanks()},
    },
    Empresa(Q_Parametro("codigo_convenio_pagamento") | Cut(9) | S(20)),
    Record{
        {"103-142", Blanks()},
        {"143-172", Q_Parametro("endereco") | Cut(30) | Upper | S(30) | Folded},
        {"173-177", Blanks()},
        {"178-192", Blanks()},
        {"193-212", Q_Parametro("cidade") | Cut(20) | Upper | S(20) | Folded},
        {"213-217", Q_Parametro("cep") | Z(5)},
        {"218-220", Q_Parametro("complemento_cep") | Z(3)},
        {"221-222", Q_Parametro("uf") | Cut(2) | Upper | S(2) | Folded},
        {"223-224", "01"},
        {"225-240", Blanks()},
    },
}); });

// The standard batch trailer with 042-059 and 060-065 overwritten; the amount sum at 024-041 is
// left as the standard trailer builds it.
const LazyRecord kTrailerLote([] { return Override(cnab240::StandardBatchTrailer(kBanco), {
    {"042-059", Zeros()},
    {"060-065", "000000"},
}); });

// Only 030-035 differs from the standard file trailer.
const LazyRecord kTrailerArquivo([] { return Override(cnab240::StandardFileTrailer(kBanco), {
    {"030-035", "000000"},
}); });

// ---------------------------------------------------------------------------------------------
// Segments A and B (credit and PIX transfer).

const LazyRecord kAInicio([] { return Join({Inicio("A"), Record{{"018-020", Fn(CodigoCompensacao)}}}); });

// The payee account block, 021-043. The account digit is trimmed before its first and second
// characters are taken, so " 5X" puts 5 at 042 and X at 043.
const LazyRecord kContaFavorecido([] { return Record{
    {"021-023", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
    {"024-028", Q_Arquivo("codigo_agencia_fornecedor") | Z(5)},
    {"029-029", Q_Arquivo("digito_agencia_fornecedor") | Cut(1) | S(1)},
    {"030-041", Q_Arquivo("conta_corrente") | Z(12)},
    {"042-042", Q_Arquivo("digito_conta_corrente") | Trimmed | CharAt(1) | S(1)},
    {"043-043", Q_Arquivo("digito_conta_corrente") | Trimmed | CharAt(2) | S(1)},
}; });

// The amount at 120-134 is the worked-out valor_bruto, not a column of the item, so by the layout
// notes it is already nominal - discounts + additions.
const LazyRecord kAPagamento([] { return Record{
    {"044-073", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
    {"074-093", TipoEChave()},
    {"094-101", Date(DateOf(Q_Pagamento("data_pagamento")))},
    {"102-104", "BRL"},
    {"105-119", Zeros()},
    {"120-134", Amount(15, Num(&ItemAmounts::valor_bruto))},
    {"135-154", Blanks()},
    {"155-162", Zeros()},
    {"163-177", Zeros()},
}; });

// The tail of both A forms. finalidade_doc goes to 218-219 for modality 03 and to 220-224 for 41,
// 43 and 44. The account type fills 225-226 for those four modalities, and blanks fill it for the
// rest.
const LazyRecord kAFim([] { return Record{
    {"218-219", When([](Context& ctx) { return Modalidade(ctx) == "03"; },
                     Q_Arquivo("finalidade_doc") | Z(2), Blanks())},
    {"220-224", When([](Context& ctx) { return In(Modalidade(ctx), {"41", "43", "44"}); },
                     Q_Arquivo("finalidade_doc") | Z(5), Blanks())},
    {"225-226", When([](Context& ctx) { return In(Modalidade(ctx), {"03", "41", "43", "44"}); },
                     TipoConta(), Blanks())},
    {"227-229", Blanks()},
    {"230-230", "0"},
    {"231-240", Blanks()},
}; });

// The credit form: the payee account block, then blanks at 178-217.
const LazyRecord kSegmentoA([] { return Join({
    kAInicio, kContaFavorecido, kAPagamento, Record{{"178-217", Blanks()}}, kAFim,
}); });

// The PIX form: 021-043 are blank in place of the account block, and the PIX information takes
// 178-217.
const LazyRecord kSegmentoAPix([] { return Join({
    kAInicio,
    Record{{"021-043", Blanks()}},
    kAPagamento,
    Record{{"178-217", Q_Arquivo("INFORMACAO_PIX") | S(40)}},
    kAFim,
}); });

const LazyRecord kBInicio([] { return Record{
    {"018-018", PersonKind(Q_Arquivo("tipo_pessoa_favorecido"))},
    {"019-032", Q_Arquivo("cnpj_favorecido") | Digits | Cut(14) | Z(14)},
}; });

// Folded comes before Cut here, so the 30 characters are counted on the folded text.
Value Logradouro() {
  return Q_Arquivo("endereco_fornecedor") | Folded | Cut(30) | Upper | S(30);
}

// Unlike segment A, segment B starts from the bare control block with blanks at 015-017.
const LazyRecord kSegmentoB([] { return Join({
    cnab240::DetailControl(kBanco, "B"),
    Record{{"015-017", Blanks()}},
    kBInicio,
    Record{
        {"033-062", Logradouro()},
        {"063-067", Blanks()},
        {"068-082", Blanks()},
        {"083-097", Q_Arquivo("BAIRRO_FORNECEDOR") | Folded | Cut(15) | Upper | S(15)},
        {"098-117", Q_Arquivo("CIDADE_FORNECEDOR") | Folded | Cut(20) | Upper | S(20)},
        {"118-122", Q_Arquivo("CEP_FORNECEDOR") | Cep | Cut(5) | Z(5)},
        {"123-125", Fn([](Context& ctx) {
           // Takes three characters of the numeric CEP starting at the sixth, the part after the
           // five written at 118-122, padded on the right to 3. A CEP of five digits or fewer
           // leaves blanks.
           return PadRight(Utf8Copy(common::CEPNumerico(ctx.arquivo->Text("CEP_FORNECEDOR")), 6, 3),
                           3);
         })},
        {"126-127", Q_Arquivo("UF_FORNECEDOR") | Upper | S(2)},
        {"128-135", Date(DateOf(Q_Arquivo("data_vencimento_sem_formato")))},
        {"136-150", Amount(15, Num(&ItemAmounts::valor_bruto))},
        {"151-165", Amount(15, Num(Q_Arquivo("ABATIMENTO")))},
        {"166-180", Amount(15, Num(&ItemAmounts::discounts))},
        {"181-195", Amount(15, Num(Q_Arquivo("VALOR_MORA")))},
        {"196-210", Zeros()},
        {"211-225", Blanks()},
        {"226-226", "0"},
        {"227-240", Blanks()},
    },
}); });

// The PIX form of segment B puts the key type at 015-017. At 033-062, modality 47 writes the QR
// code and any other modality writes the address.
const LazyRecord kSegmentoBPix([] { return Join({
    cnab240::DetailControl(kBanco, "B"),
    Record{{"015-017", Q_Arquivo("TIPO_CHAVE") | S(3)}},
    kBInicio,
    Record{
        {"033-062", When([](Context& ctx) { return Modalidade(ctx) == "47"; },
                         Q_Arquivo("PIX_QRCODE") | S(30), Logradouro())},
        {"063-127", Q_Arquivo("INFORMACAO_PIX") | S(65)},
        {"128-226", Q_Arquivo("CHAVE_PIX") | S(99)},
        {"227-240", Blanks()},
    },
}); });

// ---------------------------------------------------------------------------------------------
// Segment J (boleto and PIX).

const LazyRecord kJFim([] { return Join({
    cnab240::SegmentoJValores(Q_Arquivo("DATA_VENCIMENTO_ORIGINAL")),
    Record{
        {"183-202", TipoEChave()},
        {"203-222", Blanks()},
        {"223-224", Q_Arquivo("codigo_indice") | Z(2)},
        {"225-230", Blanks()},
        {"231-240", Blanks()},
    },
}); });

const LazyRecord kSegmentoJ([] { return Join({
    Inicio("J"),
    Record{{"018-061", Fn([](Context& ctx) {
                         // The bar code is rebuilt from the item's stored parts, then folded,
                         // upper-cased and zero padded to 44.
                         return febraban::BoletoBarCode(febraban::BoletoPartsOf(*ctx.arquivo));
                       }) | Folded | Upper | Z(44)}},
    kJFim,
}); });

// A PIX segment J carries no bar code: 018-061 are zeros, and the rest is the same as the boleto
// form.
const LazyRecord kSegmentoJPix([] { return Join({Inicio("J"), Record{{"018-061", Zeros()}}, kJFim}); });

// ---------------------------------------------------------------------------------------------
// Kinds and checks.

Kind KindOf(const std::string& m, Row&) {
  // Uses the same modality sets as VersaoLote, and the row is not read. Any other modality gives
  // None, which WriteItem refuses and the item checks report.
  if (In(m, {"01", "02", "03", "41", "43", "44"})) return Kind::Credit;
  if (In(m, {"45", "47"})) return Kind::Pix;
  if (In(m, {"30", "31"})) return Kind::Boleto;
  if (m == "11") return Kind::Bill;
  if (In(m, {"16", "17", "18", "21", "22", "23", "24"})) return Kind::Tax;
  return Kind::None;
}

// Copies the tables into a Layout value. Segment N gets one table per tax modality, built for that
// modality and kept in the order listed.
Layout MakeBradesco() {
  Layout l;
  l.header_arquivo = kHeaderArquivo;
  l.header_lote = kHeaderLote;
  l.trailer_lote = kTrailerLote;
  l.trailer_arquivo = kTrailerArquivo;
  l.segmento_a = kSegmentoA;
  l.segmento_b = kSegmentoB;
  l.segmento_a_pix = kSegmentoAPix;
  l.segmento_b_pix = kSegmentoBPix;
  l.segmento_j = kSegmentoJ;
  l.segmento_j_pix = kSegmentoJPix;
  l.segmento_j52 = febraban::SegmentoJ52(kBanco);
  l.segmento_j52_pix_chave = febraban::SegmentoJ52PixChave(kBanco);
  l.segmento_j52_pix_qrcode = febraban::SegmentoJ52PixQrCode(kBanco);
  l.segmento_o = febraban::SegmentoO(kBanco);
  l.segmento_w = febraban::SegmentoW(kBanco);
  for (const char* m : {"16", "17", "18", "21", "22", "23", "24"})
    l.segmentos_n.emplace_back(m, febraban::SegmentoN(kBanco, m));
  l.kind = KindOf;
  l.faults = BradescoItemFaults;
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The member.

void FamilyBank::WorkOutAmounts(Context& ctx) const { layout_.amounts(ctx); }

void FamilyBank::WriteItem(cnab240::Writer& writer, Context& ctx) const {
  // The kind comes from the batch's modality. None raises before anything is added to the totals
  // or written.
  const std::string m = ctx.lote->Text("modalidade_pagamento");
  const Kind kind = layout_.kind(m, *ctx.parametro);
  if (kind == Kind::None)
    throw Exception("Modalidade de pagamento \"" + m + "\" sem registro no arquivo");
  // The item's paying record (its first) counts its amount among those written.
  ctx.totals->valor_total_gerado += ctx.amounts.valor_bruto;
  // The amount was added once, before any record, so a PIX item, whose amount appears on both its
  // A and its J, is counted once.
  switch (kind) {
    case Kind::Credit:
      writer.Detail(layout_.segmento_a);
      writer.Detail(layout_.segmento_b);
      break;
    case Kind::Pix:
      writer.Detail(layout_.segmento_a_pix);
      writer.Detail(layout_.segmento_b_pix);
      writer.Detail(layout_.segmento_j_pix);
      // The J-52 form follows the item's own modality: 47 writes the QR-code form, and any other
      // PIX modality writes the key form.
      writer.Detail(Modalidade(ctx) == "47" ? layout_.segmento_j52_pix_qrcode
                                            : layout_.segmento_j52_pix_chave);
      break;
    case Kind::Boleto:
      writer.Detail(layout_.segmento_j);
      // Skipped when the layout's J-52 table is empty.
      if (!layout_.segmento_j52.empty()) writer.Detail(layout_.segmento_j52);
      break;
    case Kind::Bill:
      writer.Detail(layout_.segmento_o);
      // Segment W is written only when pagamento_fgts reads as exactly 1.
      if (ctx.arquivo->Float("pagamento_fgts") == 1) writer.Detail(layout_.segmento_w);
      break;
    case Kind::Tax: {
      const Record* n = nullptr;
      // Finds the N table by the batch modality; if the modality appears more than once, the last
      // match wins.
      for (const auto& [forma, record] : layout_.segmentos_n)
        if (forma == m) n = &record;
      if (!n) throw Exception("Modalidade de pagamento \"" + m + "\" sem segmento N no arquivo");
      writer.Detail(*n);
      break;
    }
    // Cannot be reached after the check above; it is listed only so that every enumerator is
    // covered.
    case Kind::None:
      break;
  }
}

// Gives the payee account block on its own, apart from segment A.
const Record& ContaFavorecido() { return kContaFavorecido; }

const Layout& BradescoLayout() {
  // Built on the first call. FamilyBank keeps only a reference to its layout, and this static
  // outlives the bank built below.
  static const Layout layout = MakeBradesco();
  return layout;
}

const cnab240::Bank& BradescoCnab240Bank() {
  static const FamilyBank bank(BradescoLayout());
  return bank;
}

// The pointers point into l and hold only while l lives. The N tables are appended after the fixed
// ones, each named by its modality.
std::vector<std::pair<std::string, const Record*>> RecordsOf(const Layout& l) {
  std::vector<std::pair<std::string, const Record*>> records = {
      {"header de arquivo", &l.header_arquivo},
      {"header de lote", &l.header_lote},
      {"trailer de lote", &l.trailer_lote},
      {"trailer de arquivo", &l.trailer_arquivo},
      {"segmento A", &l.segmento_a},
      {"segmento B", &l.segmento_b},
      {"segmento A PIX", &l.segmento_a_pix},
      {"segmento B PIX", &l.segmento_b_pix},
      {"segmento J", &l.segmento_j},
      {"segmento J PIX", &l.segmento_j_pix},
      {"segmento J-52", &l.segmento_j52},
      {"segmento J-52 PIX chave", &l.segmento_j52_pix_chave},
      {"segmento J-52 PIX QR code", &l.segmento_j52_pix_qrcode},
      {"segmento O", &l.segmento_o},
      {"segmento W", &l.segmento_w},
  };
  for (const auto& [forma, record] : l.segmentos_n)
    records.emplace_back("segmento N " + forma, &record);
  // A layout without PIX leaves those tables empty.
  std::erase_if(records, [](const auto& named) { return named.second->empty(); });
  return records;
}

// ---------------------------------------------------------------------------------------------
// Item checks.

ItemView::ItemView(Row& item)
    : tipo(item.Text("tipo")),
      modalidade(item.Text("modalidade_pagamento")),
      finalidade(Trim(item.Text("finalidade_doc"))),
      banco(Trim(item.Text("codigo_banco_fornecedor"))),
      agencia(Trim(item.Text("codigo_agencia_fornecedor"))),
      digito_agencia(Trim(item.Text("digito_agencia_fornecedor"))),
      conta(Trim(item.Text("conta_corrente"))),
      digito_conta(Trim(item.Text("digito_conta_corrente"))),
      banco_237(Banco237(item)),
      row(item) {}

// True only when all four fields are non-empty after trimming.
bool ItemView::ContaCompleta() const {
  return !agencia.empty() && !digito_agencia.empty() && !conta.empty() && !digito_conta.empty();
}

// modalidade itself is kept untrimmed, so ModalidadeEm and the exact comparisons need the text
// exactly as stored.
bool ItemView::ModalidadeVazia() const { return Trim(modalidade).empty(); }

bool ItemView::ModalidadeEm(std::initializer_list<const char*> modalidades) const {
  return In(modalidade, modalidades);
}

bool CodigoBarrasIncompleto(const ItemView& item) {
  // Compares the raw text exactly with "237" rather than using banco_237. Exactly "237" reads
  // nosso_numero, and any other text, " 237" included, reads campo_livre.
  const std::string numero =
      Trim(item.row.Text(item.row.Text("CODIGO_BANCO_FORNECEDOR") != "237" ? "campo_livre"
                                                                           : "nosso_numero"));
  // A number of 4 characters or fewer after trimming fails: "1234" fails and "12345" passes. An
  // empty bar-code digit or currency index also fails.
  return Utf8Length(numero) <= 4 || Trim(item.row.Text("DIGITO_CODIGO_BARRA")).empty() ||
         Trim(item.row.Text("CODIGO_INDICE")).empty();
}

bool NumeroTituloInvalido(const ItemView& item) {
  // Only titles of type "D", modality "01" and document type 01 or 03 are checked; every other
  // item passes.
  if (item.tipo != "D" || item.modalidade != "01") return false;
  const std::string tipo_documento = item.row.Text("tipo_documento");
  if (tipo_documento != "01" && tipo_documento != "03") return false;
  std::string numero = Utf8Left(item.row.Text("numero_titulo"), 10);
  // Removes only the first "-" and then the first "/". "12-34/5" becomes "12345" and reads as a
  // number, while "1-2-3" keeps "12-3" and fails.
  for (const char sinal : {'-', '/'}) {
    const size_t at = numero.find(sinal);
    if (at != std::string::npos) numero.erase(at, 1);
  }
  double valor = 0;
  // The parsed value is thrown away; only whether the text parses matters.
  return !TryStrToFloat(numero, valor);
}

bool Vazio(Row& item, const char* column) { return Trim(item.Text(column)).empty(); }

std::vector<std::string> BradescoItemFaults(Row& row, Row& parametro) {
  using namespace mensagem;
  // Reads and trims the shared columns once for all the checks below.
  const ItemView item(row);
  std::vector<std::string> faults;
  auto fault = [&faults](bool failed, const char* message) {
    if (failed) faults.push_back(message);
  };
  // Shared by the checks that apply only to a modality 31 boleto whose payee bank parses as 237.
  const bool modalidade_31_237 = item.modalidade == "31" && item.banco_237;
  // A modality the file has no records for would leave the item out of the file.
  fault(item.ModalidadeVazia() || KindOf(item.modalidade, parametro) == Kind::None, kModalidade);
  // So would an item without a purpose: it falls in no batch.
  fault(item.finalidade.empty(), kFinalidade);
  fault(item.ModalidadeEm({"03", "41", "43", "44", "31"}) && item.banco.empty(), kBancoFornecedor);
  fault(modalidade_31_237 && !item.ContaCompleta(), kContaCompleta);
  // Modality 02 needs only the agency and its digit. Modalities 01 and 05 need all four account
  // fields, and 03, 41, 43 and 44 need the agency, the account and its digit.
  fault(item.modalidade == "02" && (item.agencia.empty() || item.digito_agencia.empty()),
        kAgencia);
  fault(item.ModalidadeEm({"01", "05"}) && !item.ContaCompleta(), kContaCompleta);
  fault(item.ModalidadeEm({"03", "41", "43", "44"}) &&
            (item.agencia.empty() || item.conta.empty() || item.digito_conta.empty()),
        kConta);
  fault(modalidade_31_237 && Vazio(row, "carteira"), kCarteira);
  fault(modalidade_31_237 && Vazio(row, "nosso_numero"), kNossoNumero);
  fault(NumeroTituloInvalido(item), kNumeroTitulo);
  // These last two checks apply to every modality 31 item, whatever its bank.
  fault(item.modalidade == "31" && CodigoBarrasIncompleto(item), kCodigoBarras);
  fault(item.modalidade == "31" && Vazio(row, "fator_vencimento"), kFator);
  // Holds one message per failed check, in the order they were checked; an empty list means the
  // item passes.
  return faults;
}

}  // namespace kb::remittance::bradesco
