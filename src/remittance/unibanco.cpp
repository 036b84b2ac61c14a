// Unibanco (bank 409) supplier-payment remittance, layout "CNAB 320": the records as tables for
// the record engine, the detail control number, the item checks, and the writer. The run around
// it (checks, log report, file name, validation, updates) is the shared remittance run.
//
// Layout notes (positions 1-based, inclusive; every record 320 characters and CR LF; the record
// sequence at 315-320, 000001 for the header, then one more for every item, whether or not its
// modality has a record, and one more for the trailer):
//   header (0); one detail per item by the exact text of its modality: type 2 for "01" to "07"
//   and "31", type 1 for "30"; trailer (9) with the host's count of items and the amount sum.
//   The amount the bank pays is the operation's amount at 055-067 of a type 2 detail:
//   VALOR_BRUTO. The tax blocks (05, 06: 137-175; 07: 135-173), 31's bar code value (134-143)
//   and 30's six amounts are the document's own figures, written as the layout has them. The
//   trailer's 008-020 sums what the details order: 055-067, for 30 its document value (142-154).
//   Every type 2 detail carries at 263-280 a control number over the payee's bank data, the
//   amount at 055-067 and the operation type at 053.

#include "remittance/unibanco.h"

#include <algorithm>
#include <cstdio>

#include "common/rotinas.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::remittance {

namespace {

using namespace record;
using Ctx = SequentialContext;
using namespace item;

const Column kAgenciaFavorecido = Q_Arquivo("codigo_agencia_fornecedor");
const Column kContaCorrente = Q_Arquivo("conta_corrente");
const Column kDigitoConta = Q_Arquivo("digito_conta_corrente");
const Column kCompensacao = Q_Arquivo("codigo_compensacao");
const Column kCep = Q_Arquivo("cep_fornecedor");
const Column kNomeBanco = Q_Arquivo("nome_banco_fornecedor");
const Column kReferenciaTributo = Q_Arquivo("numero_referencia_tributo");
const Column kTipoContribuinte = Q_Arquivo("tipo_contribuinte");
const Column kFinalidade = Q_Arquivo("finalidade_doc");
const Column kReceitaBruta = Q_Arquivo("valor_receita_bruta_acumulada");
const Column kVencimento = Q_Arquivo("data_vencimento_sem_formato");

std::string ZerosCut(const std::string& text, size_t n) {
  return PadLeft(Utf8Left(text, n), n, U'0');
}

std::string Pos(int first, int last) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d-%03d", first, last);
  return buf;
}

// Dates: "DDMMYY", and the one "YYYYMMDD".
Value DataCurta(NumberSource source) {
  return Fn([source = std::move(source)](Ctx& ctx) { return FormatDateTime("ddmmyy", source(ctx)); }) |
         Z(6);
}

const Value kSequencia = Number([](Ctx& ctx) { return ctx.sequencia; }) | Z(6);
const NumberSource kDataPagamento = DateOf(Q_Pagamento("data_pagamento"));

// The operation type at 053: the compensation code's first character, "0" when it is empty.
std::string Operacao(Ctx& ctx) {
  const std::string c = Utf8Left(TextOf(ctx, kCompensacao), 1);
  return c.empty() ? "0" : c;
}

// The payee account of modality 01 (041-050): with a check digit of two characters or more the
// account in 9 digits and the digit's first character (its second goes to 314), else the account
// in 10 digits.
bool DigitoDuplo(Ctx& ctx) { return Utf8Length(Trim(TextOf(ctx, kDigitoConta))) > 1; }

std::string Conta01(Ctx& ctx) {
  if (DigitoDuplo(ctx))
    return ZerosCut(TextOf(ctx, kContaCorrente), 9) + Utf8Left(TextOf(ctx, kDigitoConta), 1);
  return ZerosCut(TextOf(ctx, kContaCorrente), 10);
}

std::string BancoAgencia(Ctx& ctx) {
  return ZerosCut(TextOf(ctx, kBanco), 4) + ZerosCut(TextOf(ctx, kAgenciaFavorecido), 4);
}

// The payee's data of the control number, by modality.
using DadosFn = std::string (*)(Ctx&);
std::string Dados01(Ctx& ctx) { return BancoAgencia(ctx) + Conta01(ctx); }
std::string Dados0203(Ctx& ctx) { return BancoAgencia(ctx) + ZerosCut(TextOf(ctx, kContaCorrente), 10); }
std::string Dados04(Ctx& ctx) { return BancoAgencia(ctx) + "0000000000"; }
std::string Dados06(Ctx& ctx) { return ZerosCut(TextOf(ctx, kReferenciaTributo), 17) + "0"; }
std::string Dados31(Ctx& ctx) { return PadLeft(TextOf(ctx, kBanco), 4, U'0') + std::string(14, '0'); }
// 05 and 07 carry no payee bank data.
std::string DadosZeros(Ctx&) { return std::string(18, '0'); }

Value Controle(DadosFn dados) {
  return Fn([dados](Ctx& ctx) {
    return UnibancoControlNumber(dados(ctx), AmountText(ctx.amounts.valor_bruto, 13), Operacao(ctx));
  });
}

// The share of the document value in the accumulated gross revenue (modality 05, 046-050), in
// hundredths of a percent, as the mask "00000" writes it.
std::string Percentual(Ctx& ctx) {
  const int64_t share = ShareInHundredthsOfPercent(
      ctx.amounts.nominal, ValueOf(ctx, kReceitaBruta).AsFloat(), "valor_receita_bruta_acumulada");
  const std::string digits = PadLeft(std::to_string(share < 0 ? -share : share), 5, U'0');
  return share < 0 ? "-" + digits : digits;
}

// The company's agency, account and check digit, from `first` (11 positions).
Record Empresa(int first) {
  return {
      {Pos(first, first + 3), Q_Parametro("codigo_agencia") | Cut(4) | Z(4)},
      {Pos(first + 4, first + 9), Q_Parametro("numero_conta") | Cut(6) | Z(6)},
      {Pos(first + 10, first + 10), Q_Parametro("digito_conta") | CharAt(1) | Z(1)},
  };
}

// ---------------------------------------------------------------------------------------------
// Header and trailer.

const LazyRecord kHeader([] { return Join({
    Record{
        {"001-001", "0"},
        {"002-002", "1"},
        {"003-009", "REMESSA"},
        {"010-011", "08"},
        {"012-025", "CONTAS A PAGAR"},
    },
    Empresa(26),
    Record{
        {"037-066", Q_Parametro("razao_social_empresa") | Cut(30) | Upper | S(30) | Folded},
        {"067-084", "409UNIBANCO       "},
        {"085-090", DataCurta(Now())},
        {"091-314", Blanks()},
        {"315-320", "000001"},
    },
}); });

// Written after the last item, from its row.
const LazyRecord kTrailer([] { return Record{
    {"001-001", "9"},
    {"002-007", Q_Arquivo("qtd_pagamentos") | Cut(6) | Z(6)},
    {"008-020", SumAmount(13, Sum(&FileTotals::valor_total_gerado))},
    {"021-026", kSequencia},
    {"027-314", Blanks()},
    {"315-320", kSequencia},
}; });

// ---------------------------------------------------------------------------------------------
// Blocks the details share.

const LazyRecord kInicio([] { return Join({Record{{"001-001", "2"}}, Empresa(2)}); });

const LazyRecord kBancoFavorecido([] { return Record{
    {"033-036", Q_Arquivo("codigo_banco_fornecedor") | Cut(4) | Z(4)},
    {"037-040", Q_Arquivo("codigo_agencia_fornecedor") | Cut(4) | Z(4)},
}; });

// The postal code as 8 digits at least: characters 1 to 5 are the prefix, 6 to 8 the suffix.
Value CepParte(long first, long count) {
  return Fn([first, count](Ctx& ctx) {
    return Utf8Copy(common::CEPNumerico(TextOf(ctx, kCep)), first, count);
  });
}

// 013-032 of 01 and 04: the postal code's suffix at 030-032.
const LazyRecord kCepSufixo([] { return Record{
    {"013-029", Blanks()},
    {"030-032", CepParte(6, 3) | S(3)},
}; });

// 013-050 of 02 and 03.
const LazyRecord kContaFavorecido([] { return Join({
    Record{{"013-032", Blanks()}},
    kBancoFavorecido,
    Record{{"041-050", Q_Arquivo("conta_corrente") | Cut(10) | Z(10)}},
}); });

// 051-067 of every type 2 detail: the operation and its amount, what the bank pays.
const LazyRecord kLancamento([] { return Record{
    {"051-051", "4"},
    {"052-052", "0"},
    {"053-053", Q_Arquivo("codigo_compensacao") | CharAt(1) | Z(1)},
    {"054-054", Q_Arquivo("finalidade_doc") | CharAt(1) | Z(1)},
    {"055-067", Amount(13, Num(&ItemAmounts::valor_bruto))},
}; });

// 083-124: the dates and the name of the payee or the taxpayer.
Record DatasENome(const char* nome) {
  return {
      {"083-088", DataCurta(Now())},
      {"089-094", DataCurta(kDataPagamento)},
      {"095-124", Q_Arquivo(nome) | Cut(30) | Upper | S(30) | Folded},
  };
}

// 068-124 of the details that pay a payee.
const LazyRecord kFavorecido([] { return Join({
    Record{{"068-082", Q_Arquivo("sequencial_item_pagamento") | Trimmed | Z(15)}},
    DatasENome("razao_social_favorecido"),
}); });

// 125-176 of 01 and 04.
const LazyRecord kEndereco([] { return Record{
    {"125-154", Q_Arquivo("endereco_fornecedor") | Cut(30) | Upper | S(30) | Folded},
    {"155-169", Q_Arquivo("cidade_fornecedor") | Cut(15) | Upper | S(15) | Folded},
    {"170-171", Q_Arquivo("uf_fornecedor") | Cut(2) | Upper | S(2) | Folded},
    {"172-176", CepParte(1, 5) | Z(5)},
}; });

// 220-260 of 01, 02 and 04.
const LazyRecord kDocumento([] { return Record{
    {"220-234", Q_Arquivo("numero_titulo") | Upper | Folded | Cut(15) | S(15)},
    {"235-236", "14"},
    {"237-247", Blanks()},
    {"248-258", Zeros()},
    {"259-260", "01"},
}; });

// 281-296 of 01, 02 and 04.
const LazyRecord kPessoa([] { return Record{
    {"281-282", Fn([](Ctx& ctx) {
       return std::string(TextOf(ctx, kTipoPessoaFavorecido) == "F" ? "01" : "02");
     })},
    {"283-296", Q_Arquivo("cnpj_favorecido") | Digits | Cut(14) | Z(14)},
}; });

const Value kDigitoContaPrimeiro = Q_Arquivo("digito_conta_corrente") | Upper | Folded | CharAt(1) | S(1);

const LazyRecord kSequenciaFinal([] { return Record{{"315-320", kSequencia}}; });

// ---------------------------------------------------------------------------------------------
// Details that pay a payee: 01 to 04 and 31.

const LazyRecord kDetalhe01([] { return Join({
    kInicio,
    kCepSufixo,
    kBancoFavorecido,
    Record{{"041-050", Fn(Conta01)}},
    kLancamento,
    kFavorecido,
    kEndereco,
    Record{
        {"177-196", Blanks()},
        {"197-216", Fn([](Ctx& ctx) { return "AGENCIA " + TextOf(ctx, kNomeBanco); }) | Upper | Folded |
                        Cut(20) | S(20)},
        {"217-219", "000"},
    },
    kDocumento,
    Record{
        {"261-261", "0"},
        {"262-262", Blanks()},
        {"263-280", Controle(Dados01)},
    },
    kPessoa,
    Record{
        {"297-306", Blanks()},
        {"307-311", CepParte(1, 5) | Z(5)},
        {"312-312", Blanks()},
        {"313-313", Q_Arquivo("digito_agencia_fornecedor") | Upper | Folded | CharAt(1) | S(1)},
        {"314-314", When(DigitoDuplo, Q_Arquivo("digito_conta_corrente") | Upper | Folded | CharAt(2),
                         kDigitoContaPrimeiro) |
                        S(1)},
    },
    kSequenciaFinal,
}); });

// The purpose's code of a DOC or TED (02, 307-311), by the whole text of finalidade_doc.
std::string CodigoFinalidade(Ctx& ctx) {
  const std::string f = TextOf(ctx, kFinalidade);
  if (f == "1") return "00610";
  if (f == "2") return "00636";
  if (f == "3") return "00617";
  if (f == "4") return "00606";
  return "     ";
}

const LazyRecord kDetalhe02([] { return Join({
    kInicio,
    kContaFavorecido,
    kLancamento,
    kFavorecido,
    Record{{"125-219", Blanks()}},
    kDocumento,
    Record{
        {"261-261", "0"},
        {"262-262", Blanks()},
        {"263-280", Controle(Dados0203)},
    },
    kPessoa,
    Record{
        {"297-306", Blanks()},
        {"307-311", Fn(CodigoFinalidade)},
        {"312-313", Blanks()},
        {"314-314", kDigitoContaPrimeiro},
    },
    kSequenciaFinal,
}); });

bool Banco409(Ctx& ctx) { return ValueOf(ctx, kBanco).AsFloat() == 409; }

const LazyRecord kDetalhe03([] { return Join({
    kInicio,
    kContaFavorecido,
    Override(kLancamento, {{"054-054", "0"}}),
    kFavorecido,
    Record{
        {"125-219", Blanks()},
        {"220-234", Q_Arquivo("numero_titulo_banco") | Folded | Digits | Cut(15) | Z(15)},
        {"235-236", "14"},
        {"237-241", When(Banco409, "77445", "77500")},
        {"242-247", DataCurta(DateOf(Q_Arquivo("data_vencimento_original")))},
        {"248-258", Zeros()},
        {"259-260", "01"},
        {"261-262", Blanks()},
        {"263-280", Controle(Dados0203)},
        {"281-300", Q_Arquivo("sequencial_item_pagamento") | Cut(20) | Z(20)},
        {"301-313", Blanks()},
        {"314-314", kDigitoContaPrimeiro},
    },
    kSequenciaFinal,
}); });

const LazyRecord kDetalhe04([] { return Join({
    kInicio,
    kCepSufixo,
    kBancoFavorecido,
    Record{{"041-050", "0000000000"}},
    kLancamento,
    kFavorecido,
    kEndereco,
    Record{{"177-219", Blanks()}},
    kDocumento,
    Record{
        {"261-262", Blanks()},
        {"263-280", Controle(Dados04)},
    },
    kPessoa,
    Record{{"297-314", Blanks()}},
    kSequenciaFinal,
}); });

// A boleto by its bar code: bank, currency "9", check digit, due factor, value and free field.
const LazyRecord kDetalhe31([] { return Join({
    kInicio,
    Record{
        {"013-032", Blanks()},
        {"033-036", Q_Arquivo("codigo_banco_fornecedor") | Z(4)},
        {"037-050", Blanks()},
    },
    kLancamento,
    kFavorecido,
    Record{
        {"125-127", Q_Arquivo("codigo_banco_fornecedor") | Z(3)},
        {"128-128", "9"},
        {"129-129", Q_Arquivo("digito_codigo_barra") | CharAt(1) | Z(1)},
        {"130-133", Q_Arquivo("fator_vencimento") | Z(4)},
        {"134-143", Amount(10, Num(Q_Arquivo("valor_documento")))},
        {"144-168", Q_Arquivo("campo_livre") | Folded | Upper | S(25)},
        {"169-196", Blanks()},
        {"197-216", Q_Arquivo("nosso_numero") | Cut(20) | S(20)},
        {"217-219", Blanks()},
        {"220-234", Q_Arquivo("numero_titulo") | Cut(15) | Folded | Upper | S(15)},
        {"235-236", "14"},
        {"237-241", Blanks()},
        {"242-247", DataCurta(DateOf(kVencimento))},
        {"248-258", Zeros()},
        {"259-260", "01"},
        {"261-262", Blanks()},
        {"263-280", Controle(Dados31)},
        {"281-285", Q_Arquivo("codigo_agencia_fornecedor") | Cut(5) | Z(5)},
        {"286-300", Q_Arquivo("conta_corrente") | Cut(15) | Z(15)},
        {"301-314", Blanks()},
    },
    kSequenciaFinal,
}); });

// ---------------------------------------------------------------------------------------------
// Tax details: 05 to 07.

// 068-128: the taxpayer's kind (the modality's), number, the dates, name and revenue code.
Record Contribuinte(Value tipo) {
  return Join({
      Record{
          {"068-068", std::move(tipo)},
          {"069-082", Q_Arquivo("id_contribuinte") | Digits | Cut(14) | Z(14)},
      },
      DatasENome("nome_contribuinte"),
      Record{{"125-128", Q_Arquivo("codigo_receita_tributo") | Cut(4) | S(4)}},
  });
}

// 129-234 of 05 and 06.
const LazyRecord kTributoValores([] { return Record{
    {"129-136", Q_Arquivo("exercicio") | Cut(8) | Z(8)},
    {"137-149", Amount(13, Num(&ItemAmounts::nominal))},
    {"150-162", Amount(13, Num(Q_Arquivo("MULTA")))},
    {"163-175", Amount(13, Num(Q_Arquivo("VALOR_MORA")))},
    {"176-234", Blanks()},
}; });

// 235-320 of the tax details: the item's key at 248-258.
Record TributoFim(const char* tipo, DadosFn dados) {
  return {
      {"235-236", "14"},
      {"237-237", tipo},
      {"238-247", Blanks()},
      {"248-258", Q_Arquivo("sequencial_item_pagamento") | Cut(11) | Z(11)},
      {"259-260", "01"},
      {"261-262", Blanks()},
      {"263-280", Controle(dados)},
      {"281-314", Blanks()},
      {"315-320", kSequencia},
  };
}

const LazyRecord kDetalhe05([] { return Join({
    kInicio,
    Record{
        {"013-032", Blanks()},
        {"033-045", Amount(13, Num(kReceitaBruta))},
        {"046-050", Fn(Percentual)},
    },
    kLancamento,
    Contribuinte("2"),
    kTributoValores,
    TributoFim("1", DadosZeros),
}); });

// The taxpayer's kind of 06 (068): "1" gives "2", "2" gives "1", anything else "0".
std::string TipoContribuinte06(Ctx& ctx) {
  const std::string t = TextOf(ctx, kTipoContribuinte);
  return t == "1" ? "2" : t == "2" ? "1" : "0";
}

const LazyRecord kDetalhe06([] { return Join({
    kInicio,
    Record{
        {"013-032", Blanks()},
        {"033-049", Q_Arquivo("numero_referencia_tributo") | Cut(17) | Z(17)},
        {"050-050", Blanks()},
    },
    kLancamento,
    Contribuinte(Fn(TipoContribuinte06)),
    kTributoValores,
    Override(TributoFim("1", Dados06),
             {{"240-247", Fn([](Ctx& ctx) {
                 return FormatDateTime("yyyymmdd",
                                       ValueOf(ctx, kVencimento).AsDateTime());
               }) | Z(8)}}),
}); });

const LazyRecord kDetalhe07([] { return Join({
    kInicio,
    Record{{"013-050", Blanks()}},
    kLancamento,
    Contribuinte(Q_Arquivo("tipo_documento") | CharAt(1) | Z(1)),
    Record{
        {"129-134", Q_Arquivo("exercicio") | Cut(6) | Z(6)},
        {"135-147", Amount(13, Num(&ItemAmounts::valor_bruto))},
        {"148-160", Amount(13, Num(&ItemAmounts::discounts))},
        {"161-173", Amount(13, Num(&ItemAmounts::additions))},
        {"174-234", Blanks()},
    },
    TributoFim("2", DadosZeros),
}); });

// ---------------------------------------------------------------------------------------------
// Modality 30: a boleto of the bank's own collection, type 1, without control number.

const LazyRecord kDetalhe30([] { return Join({
    Record{{"001-001", "1"}},
    Empresa(2),
    Empresa(13),
    Empresa(24),
    Record{
        {"035-036", "01"},
        {"037-043", Blanks()},
        {"044-068", Q_Arquivo("sequencial_item_pagamento") | Trimmed | Z(25)},
        {"069-070", "14"},
        {"071-072", "01"},
        {"073-083", Q_Arquivo("nosso_numero") | Cut(11) | Z(11)},
        {"084-089", DataCurta(kDataPagamento)},
        {"090-102", Amount(13, Num(Q_Arquivo("valor_documento"))) | Cut(13)},
        {"103-115", Amount(13, Num(Q_Arquivo("VALOR_MORA")))},
        {"116-128", Zeros()},
        {"129-141", Amount(13, Num(&ItemAmounts::discounts))},
        {"142-154", Amount(13, Num(&ItemAmounts::nominal))},
        {"155-167", Amount(13, Num(&ItemAmounts::additions))},
        {"168-314", Blanks()},
    },
    kSequenciaFinal,
}); });

// The detail of each modality, by its exact text.
struct Modalidade {
  const char* codigo;
  const LazyRecord* detalhe;
};
const Modalidade kModalidades[] = {
    {"01", &kDetalhe01}, {"02", &kDetalhe02}, {"03", &kDetalhe03},
    {"04", &kDetalhe04}, {"05", &kDetalhe05}, {"06", &kDetalhe06},
    {"07", &kDetalhe07}, {"30", &kDetalhe30}, {"31", &kDetalhe31},
};

const Record* DetalheDe(std::string_view modalidade) {
  for (const Modalidade& m : kModalidades)
    if (modalidade == m.codigo) return &m.detalhe->get();
  return nullptr;
}

class Unibanco : public SequentialLayout {
 public:
  const Record* Header() const override { return &kHeader.get(); }
  const Record& Trailer() const override { return kTrailer; }

  // A modality without a detail writes nothing for its item (the checks refuse it).
  const Record& ItemRecord(Ctx& ctx) const override {
    static const Record kNenhum;
    const Record* detalhe = DetalheDe(ValueOf(ctx, kModalidade).TextView());
    return detalhe ? *detalhe : kNenhum;
  }

  // What the detail orders: 055-067, VALOR_BRUTO; for 30 its document value.
  double AmountWritten(const Ctx& ctx) const override {
    return ctx.arquivo->Value(kModalidade.name).TextView() == "30" ? ctx.amounts.nominal
                                                                  : ctx.amounts.valor_bruto;
  }

  // The header counts as a control record and a detail, every item as a record of the file
  // (before its detail) and a detail (after it), the trailer as a control record and a detail:
  // the file check's sum of records and control records then equals the details.
  void CountHeader(FileTotals& totals) const override {
    totals.qtde_registros_controle = 1;
    totals.qtde_registros_arquivo = 0;
    totals.qtde_registros_detalhe = 1;
  }
  void CountItemStart(Ctx& ctx) const override {
    ctx.totals->qtde_registros_arquivo += 1;
    ctx.totals->valor_total += AmountWritten(ctx);
  }
  void CountTrailer(FileTotals& totals) const override {
    totals.qtde_registros_detalhe += 1;
    totals.qtde_registros_controle += 1;
  }

  std::vector<std::string> ItemFaults(Row& item) const override { return UnibancoItemFaults(item); }
};

const Unibanco kUnibanco;

// ---------------------------------------------------------------------------------------------
// Control number: whole numbers as their decimal digits.

struct Inteiro {
  bool negativo = false;
  std::string digitos;  // most significant first, no leading zeros; "0" for zero
};

Inteiro Ler(const std::string& texto, const char* campo) {
  Inteiro n;
  size_t i = 0;
  if (!texto.empty() && (texto[0] == '-' || texto[0] == '+')) {
    n.negativo = texto[0] == '-';
    i = 1;
  }
  if (i == texto.size() ||
      !std::all_of(texto.begin() + static_cast<long>(i), texto.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    throw Exception(std::string("Não foi possível calcular o número de controle do Unibanco: \"") +
                    campo + "\" (\"" + texto + "\") não é um número inteiro!");
  const size_t primeiro = texto.find_first_not_of('0', i);
  n.digitos = primeiro == std::string::npos ? "0" : texto.substr(primeiro);
  if (n.digitos == "0") n.negativo = false;
  return n;
}

int Comparar(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::string SemZerosAEsquerda(std::string s) {
  const size_t primeiro = s.find_first_not_of('0');
  return primeiro == std::string::npos ? "0" : s.substr(primeiro);
}

std::string SomarModulos(const std::string& a, const std::string& b) {
  std::string r;
  int vai = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()) || vai; ++i) {
    int d = vai;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    r += static_cast<char>('0' + d % 10);
    vai = d / 10;
  }
  std::reverse(r.begin(), r.end());
  return SemZerosAEsquerda(r);
}

// a - b, with a >= b.
std::string SubtrairModulos(const std::string& a, const std::string& b) {
  std::string r;
  int emprestimo = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = a[a.size() - 1 - i] - '0' - emprestimo;
    if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
    emprestimo = d < 0;
    r += static_cast<char>('0' + (d + 10) % 10);
  }
  std::reverse(r.begin(), r.end());
  return SemZerosAEsquerda(r);
}

Inteiro Somar(const Inteiro& a, const Inteiro& b) {
  Inteiro r;
  if (a.negativo == b.negativo) {
    r.negativo = a.negativo;
    r.digitos = SomarModulos(a.digitos, b.digitos);
  } else if (Comparar(a.digitos, b.digitos) >= 0) {
    r.negativo = a.negativo;
    r.digitos = SubtrairModulos(a.digitos, b.digitos);
  } else {
    r.negativo = b.negativo;
    r.digitos = SubtrairModulos(b.digitos, a.digitos);
  }
  if (r.digitos == "0") r.negativo = false;
  return r;
}

Inteiro Multiplicar(const Inteiro& a, const Inteiro& b) {
  std::vector<int> r(a.digitos.size() + b.digitos.size(), 0);
  for (size_t i = 0; i < a.digitos.size(); ++i)
    for (size_t j = 0; j < b.digitos.size(); ++j)
      r[i + j + 1] += (a.digitos[i] - '0') * (b.digitos[j] - '0');
  for (size_t k = r.size() - 1; k > 0; --k) {
    r[k - 1] += r[k] / 10;
    r[k] %= 10;
  }
  std::string s;
  for (int d : r) s += static_cast<char>('0' + d);
  Inteiro p;
  p.digitos = SemZerosAEsquerda(s);
  p.negativo = p.digitos != "0" && a.negativo != b.negativo;
  return p;
}

}  // namespace

std::string UnibancoControlNumber(const std::string& dados, const std::string& valor,
                                  const std::string& operacao) {
  const Inteiro produto = Multiplicar(
      Somar(Ler(dados, "dadosFavorecido"), Ler(valor, "valor")), Ler(operacao, "tipoOperacao"));
  if (produto.digitos.size() > 30)
    throw Exception("Não foi possível calcular o número de controle do Unibanco: o resultado de \"" +
                    dados + "\", \"" + valor + "\" e \"" + operacao + "\" tem mais de 30 dígitos!");
  // The product with 18 digits at least, its sign in front.
  const std::string texto =
      (produto.negativo ? "-" : "") + PadLeft(produto.digitos, 18, U'0');
  const size_t l = texto.size();
  return l == 18 ? texto : texto.substr(l - 19, 18);
}

const SequentialLayout& UnibancoLayout() { return kUnibanco; }

std::vector<std::pair<std::string, const record::Record*>> UnibancoRecords() {
  return {
      {"header", &kHeader.get()},     {"detalhe 01", &kDetalhe01.get()}, {"detalhe 02", &kDetalhe02.get()},
      {"detalhe 03", &kDetalhe03.get()}, {"detalhe 04", &kDetalhe04.get()}, {"detalhe 05", &kDetalhe05.get()},
      {"detalhe 06", &kDetalhe06.get()}, {"detalhe 07", &kDetalhe07.get()}, {"detalhe 30", &kDetalhe30.get()},
      {"detalhe 31", &kDetalhe31.get()}, {"trailer", &kTrailer.get()},
  };
}

std::vector<std::string> UnibancoItemFaults(record::Row& item) {
  std::vector<std::string> faults;
  const std::string m = item.Text("modalidade_pagamento");
  auto vazio = [&](const char* coluna) { return Trim(item.Text(coluna)).empty(); };
  auto vazio_ou_ponto = [&](const char* coluna) {
    const std::string v = Trim(item.Text(coluna));
    return v.empty() || v == ".";
  };
  if (item.Text("tipo") == "D") {
    const std::string banco_409 = "Para esta modalidade " + item.Text("descricao_modalidade") +
                                  " o banco do favorecido deve ser 409-Unibanco!";
    double banco = 0;
    const std::string banco_texto = Trim(item.Text("codigo_banco_fornecedor"));
    if (!banco_texto.empty() && !TryStrToFloat(banco_texto, banco)) banco = -1;
    int64_t compensacao = 0;
    if (!TryStrToInt(Trim(item.Text("codigo_compensacao")), compensacao)) compensacao = 0;

    if (m == "02") {
      if (banco != 409) faults.push_back(banco_409);
      if (compensacao != 5 && compensacao != 7)
        faults.push_back("Para esta modalidade " + item.Text("descricao_modalidade") +
                         " deve ser informado no campo \"Câmaras de Compensação\" a opção DOC ou TED!");
    }
    if (m == "03") {
      if (banco != 409) faults.push_back(banco_409);
      if (vazio_ou_ponto("numero_titulo_banco"))
        faults.push_back("É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro "
                         "de titulos à pagar!");
    }
    if (m == "04" && banco != 409) faults.push_back(banco_409);
    if ((m == "30" || m == "31") && vazio_ou_ponto("nosso_numero"))
      faults.push_back("É necessário informar o \"Nosso Número\" na modalidade de pagamento!");
    if (m == "30") {
      if (vazio("campo_livre"))
        faults.push_back(
            "É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!");
      else if (Utf8Left(item.Text("campo_livre"), 1) == "5")
        faults.push_back("Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" "
                         "pois é uma cobrança sem registro!");
    }
    if (m == "31") {
      const std::pair<const char*, const char*> kBoleto[] = {
          {"codigo_banco_fornecedor", "Código Banco Favorecido"},
          {"digito_codigo_barra", "Dígito do Código de Barra"},
          {"fator_vencimento", "Fator de Vencimento"},
          {"campo_livre", "Campo Livre"},
          {"valor_documento", "Valor Documento"},
      };
      for (const auto& [coluna, nome] : kBoleto)
        if (vazio(coluna))
          faults.push_back(std::string("É necessário informar o \"") + nome +
                           "\" na modalidade de pagamento!");
    }
  }
  // The share of 05 divides by the accumulated revenue, of a title or a transfer alike.
  if (m == "05" && ToCents(item.Float("valor_receita_bruta_acumulada")) == 0)
    faults.push_back(
        "É necessário informar o \"Valor Receita Bruta Acumulada\" na modalidade de pagamento!");
  // Blank or unknown: no detail would be written for the item.
  if (!DetalheDe(m))
    faults.push_back("Modalidade de pagamento inválida ou não preenchida!");
  return faults;
}

}  // namespace kb::remittance
