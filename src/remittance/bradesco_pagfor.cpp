// Bradesco (bank 237) Pag-For supplier-payment remittance, layout "CNAB 500": the records as
// tables for the record engine, the item checks, and the two versions of the writer. The run
// around it (checks, log report, file name, validation, updates) is the shared remittance run.
//
// Layout notes (positions 1-based, inclusive; every record 500 characters and CR LF):
//   header (0) with the record sequence 000001 at 495-500;
//   one transaction (1) per item, numbered from 2 at 495-500;
//   trailer (9): its own sequence at 002-007, the sum of VALOR_BRUTO at 008-024 and the number
//   of records at 495-500.
//   Modalities: 01 credit in a Bradesco account, 02 payment order (cheque), 03 DOC, 05 credit in
//   a savings account, 07 and 08 TED, 30 tracked title (DDA), 31 boleto by its bar code.
//   The amount the bank pays is VALOR_BRUTO (205-219); beside it the document's value (195-204,
//   VALOR_BRUTO - additions + discounts) and either the discounts (220-234) or, without any,
//   the additions (235-249).

#include "remittance/bradesco_pagfor.h"

#include "common/rotinas.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::remittance {

namespace {

using namespace record;
using Ctx = SequentialContext;
using namespace item;

// ---------------------------------------------------------------------------------------------
// Columns and tests on the item.

const Column kAgencia = Q_Arquivo("codigo_agencia_fornecedor");
const Column kDigitoAgencia = Q_Arquivo("digito_agencia_fornecedor");
const Column kConta = Q_Arquivo("conta_corrente");
const Column kDigitoConta = Q_Arquivo("digito_conta_corrente");
const Column kTipoDocumento = Q_Arquivo("tipo_documento");
const Column kCampoLivre = Q_Arquivo("campo_livre");
const Column kDigitoCodigoBarra = Q_Arquivo("DIGITO_CODIGO_BARRA");
const Column kDataDesconto = Q_Arquivo("data_desconto");
const Column kDataVencimento = Q_Arquivo("data_vencimento");
const Column kValorDocumento = Q_Arquivo("valor_documento");
const Column kOrigem = Q_Arquivo("origem");


// The supplier's bank compared as a number: its trimmed text as a whole number, else none.
int64_t BancoNumero(const std::string& banco) { return StrToIntDef(Trim(banco), -1); }

bool IsTitle(Ctx& ctx) { return ValueOf(ctx, kTipo).AsString() == "D"; }

bool Is(const std::string& m, std::initializer_list<const char*> modalidades) {
  for (const char* each : modalidades)
    if (m == each) return true;
  return false;
}

bool Modalidade(Ctx& ctx, std::initializer_list<const char*> modalidades) {
  return Is(TextOf(ctx, kModalidade), modalidades);
}

// A boleto of Bradesco itself (modality 31 at bank 237): its wallet and nosso número are written.
bool BoletoBradesco(Ctx& ctx) {
  return TextOf(ctx, kModalidade) == "31" && BancoNumero(TextOf(ctx, kBanco)) == 237;
}

// CNPJNumerico of a column: its digits as a number of 14 at least.
Value CnpjNumerico(Column column) {
  return Fn([column](Ctx& ctx) { return common::CNPJNumerico(TextOf(ctx, column)); });
}

std::string UpperText(const std::string& text) { return AnsiUpperCase(text); }
std::string FoldText(const std::string& text) { return common::TiraAcentos(text); }

// ---------------------------------------------------------------------------------------------
// Header.

const LazyRecord kHeader([] { return Record{
    {"001-001", "0"},
    {"002-009", Q_Parametro("identificacao_empresa") | Z(8)},
    {"010-010", "2"},
    {"011-025", CnpjNumerico(Q_Parametro("cnpj_empresa")) | Z(15)},
    {"026-065", Q_Parametro("razao_social_empresa") | Cut(40) | Upper | S(40) | Folded},
    {"066-067", "20"},
    {"068-068", "1"},
    {"069-073", Q_Pagamento("numero_pagamento") | Z(5)},
    {"074-078", "00000"},
    {"079-086", Fn([](Ctx& ctx) { return FormatDateTime("yyyymmdd", ctx.now); })},
    {"087-092", Time(Now())},
    {"093-097", Blanks()},
    {"098-100", Blanks()},
    {"101-105", Blanks()},
    {"106-106", "0"},
    {"107-180", Blanks()},
    {"181-260", Blanks()},
    {"261-494", Blanks()},
    {"495-500", "000001"},
}; });

// ---------------------------------------------------------------------------------------------
// Transaction.

// 096-098: the payee's bank.
std::string BancoFavorecido(Ctx& ctx) {
  const std::string m = TextOf(ctx, kModalidade);
  if (Is(m, {"01", "02", "05"})) return "237";
  if (Is(m, {"03", "07", "08", "30", "31"})) return PadLeft(TextOf(ctx, kBanco), 3, U'0');
  return "";  // refused by the item checks
}

// 099-119: the payee's agency and account, with their digits.
std::string AgenciaConta(Ctx& ctx) {
  const std::string m = TextOf(ctx, kModalidade);
  const std::string agencia = PadLeft(TextOf(ctx, kAgencia), 5, U'0');
  if (Is(m, {"01", "03", "05", "07", "08"}) || BoletoBradesco(ctx)) {
    return agencia + PadRight(TextOf(ctx, kDigitoAgencia), 1) + PadLeft(TextOf(ctx, kConta), 13, U'0') +
           Utf8Left(Trim(TextOf(ctx, kDigitoConta)) + "  ", 2);
  }
  if (m == "02")
    return agencia + PadLeft(TextOf(ctx, kDigitoAgencia), 1, U'0') + std::string(13, '0') + "  ";
  return "00000 " + std::string(13, '0') + "  ";
}

// 182-189: the discount's date; the due date when a discount has no date of its own.
std::string DataDesconto(Ctx& ctx) {
  if (ValueOf(ctx, kDataDesconto).IsNull() && ctx.amounts.discounts > 0)
    return TextOf(ctx, kDataVencimento);
  return TextOf(ctx, kDataDesconto);
}

// 195-204: the document's value: none for a transfer, the bar code's value for a boleto, else
// the nominal.
void ValorDocumento(Ctx& ctx, std::string& line) {
  if (!IsTitle(ctx))
    line.append(10, '0');
  else if (TextOf(ctx, kModalidade) == "31")
    AppendAmount(ValueOf(ctx, kValorDocumento).AsFloat(), 10, line);
  else
    AppendAmount(ctx.amounts.nominal, 10, line);
}

// 250-251: the kind of document.
std::string TipoDocumento(Ctx& ctx) {
  if (!IsTitle(ctx)) return "01";
  if (TextOf(ctx, kModalidade) != "01") return "04";
  return PadLeft(TextOf(ctx, kTipoDocumento), 2, U'0');
}

// The document number is written for a title credited to an account (modality 01) whose
// document is of kind 01 or 03.
bool EscreveNumeroDocumento(Ctx& ctx) {
  return IsTitle(ctx) && TextOf(ctx, kModalidade) == "01" &&
         Is(TextOf(ctx, kTipoDocumento), {"01", "03"});
}

// 374-413: what the modality adds.
std::string Informacoes(Ctx& ctx) {
  const std::string m = TextOf(ctx, kModalidade);
  Row& item = *ctx.arquivo;
  auto primeiro = [&](const char* column) { return Utf8Left(item.Text(column), 1); };
  if (Is(m, {"01", "05"})) return std::string(40, ' ');
  if (m == "02") return PadRight(UpperText(Utf8Left(FoldText(item.Text("Instrucao")), 40)), 40);
  if (Is(m, {"03", "07", "08"})) {
    return PadRight(UpperText(FoldText(primeiro("campo_livre"))), 1) + "000000" +
           PadLeft(item.Text("finalidade_doc"), 2, U'0') +
           PadLeft(item.Text("tipo_conta_titulo_pagar"), 2, U'0') + std::string(29, ' ');
  }
  if (m == "31") {
    return PadRight(UpperText(Utf8Left(TextOf(ctx, kCampoLivre), 25)), 25) + primeiro("DIGITO_CODIGO_BARRA") +
           primeiro("CODIGO_INDICE") + std::string(13, ' ');
  }
  if (m == "30") {
    if (BancoNumero(TextOf(ctx, kBanco)) == 237) return std::string(40, ' ');
    return PadRight(UpperText(Utf8Left(FoldText(TextOf(ctx, kCampoLivre)), 25)), 25) +
           PadRight(primeiro("DIGITO_CODIGO_BARRA"), 1) + PadRight(primeiro("MOEDA"), 1) +
           PadRight(item.Text("RECONHECIMENTO_DIVIDA"), 2) +
           PadRight(item.Text("CODIGO_MOTIVO_ALEGACAO"), 4) + std::string(7, ' ');
  }
  return "";  // refused by the item checks
}

NumberSource Sequencia() {
  return [](Ctx& ctx) { return ctx.sequencia; };
}

// The transaction with the supplier at 002-095 (the second version's, and the first version's
// when the item names no favoured party).
const LazyRecord kTransacao([] { return Record{
    {"001-001", "1"},
    {"002-002", PersonKind(Q_Arquivo("tipo_pessoa"))},
    {"003-017", When([](Ctx& ctx) { return TextOf(ctx, kTipoPessoa) == "F"; },
                     Q_Arquivo("cpf_fornecedor"),
                     CnpjNumerico(Q_Arquivo("cgc_fornecedor")) | Z(15))},
    {"018-047", Q_Arquivo("razao_social_fornecedor") | Cut(30) | Upper | S(30) | Folded},
    {"048-087", Q_Arquivo("endereco_fornecedor") | Folded | Cut(40) | Upper | S(40)},
    {"088-095", Q_Arquivo("cep_fornecedor") | Cep | Cut(8) | Z(8)},
    {"096-098", Fn(BancoFavorecido)},
    {"099-119", Fn(AgenciaConta)},
    {"120-135", When([](Ctx& ctx) { return Modalidade(ctx, {"30"}); },
                     Q_Arquivo("codigo_rastreamento") | Trimmed | S(16),
                     Fn([](Ctx& ctx) {
                       return TextOf(ctx, kTipo) + TextOf(ctx, kSequencialItem);
                     }) | Trimmed | S(16))},
    {"136-138", When(BoletoBradesco, Q_Arquivo("carteira") | Z(3), "000")},
    {"139-150", When(BoletoBradesco, Q_Arquivo("nosso_numero") | Z(12), "000000000000")},
    {"151-165", Blanks()},
    {"166-173", Q_Arquivo("data_vencimento") | Z(8)},
    {"174-181", Q_Arquivo("data_emissao") | Z(8)},
    {"182-189", Fn(DataDesconto) | Z(8)},
    {"190-190", "0"},
    {"191-194", When([](Ctx& ctx) { return Modalidade(ctx, {"31"}); },
                     Q_Arquivo("fator_vencimento") | Z(4), "0000")},
    {"195-204", AmountValue(Fn(ValorDocumento))},
    {"205-219", Amount(15, Num(&ItemAmounts::valor_bruto))},
    {"220-234", When([](Ctx& ctx) { return ctx.amounts.discounts > 0; },
                     Amount(15, Num(&ItemAmounts::discounts)), Value("0") | Z(15))},
    {"235-249", When([](Ctx& ctx) { return !(ctx.amounts.discounts > 0) && ctx.amounts.additions > 0; },
                     Amount(15, Num(&ItemAmounts::additions)), Value("0") | Z(15))},
    {"250-251", Fn(TipoDocumento)},
    {"252-261", When(EscreveNumeroDocumento, Fn([](Ctx& ctx) {
                       return NumeroTituloSemSeparadores(TextOf(ctx, kNumeroTitulo));
                     }) | Folded | Z(10),
                     "0000000000")},
    {"262-263", Blanks()},
    {"264-265", Q_Arquivo("modalidade_pagamento") | Z(2)},
    {"266-273", Q_Pagamento("Data_Pagamento_Arquivo") | Z(8)},
    {"274-276", Blanks()},
    {"277-278", "01"},
    {"279-288", Blanks()},
    {"289-289", When([](Ctx& ctx) { return Modalidade(ctx, {"30"}); }, "5", "0")},
    {"290-291", "00"},
    {"292-295", Q_Arquivo("hora_consulta_saldo") | S(4)},
    {"296-310", Blanks()},
    {"311-325", Blanks()},
    {"326-331", Blanks()},
    {"332-371", Blanks()},
    {"372-372", Blanks()},
    {"373-373", Blanks()},
    {"374-413", Fn(Informacoes)},
    {"414-415", "00"},
    {"416-450", Q_Arquivo("numero_titulo") | Folded | Trimmed | S(35)},
    {"451-472", Blanks()},
    {"473-477", When([](Ctx& ctx) { return TextOf(ctx, kOrigem) == "L"; }, "00298",
                     "00000")},
    {"478-478", Blanks()},
    {"479-479", When([](Ctx& ctx) { return Modalidade(ctx, {"01", "05"}); },
                     Q_Arquivo("tipo_conta") | Z(1), "0")},
    {"480-486", Q_Parametro("conta_complementar") | Z(7)},
    {"487-494", Blanks()},
    {"495-500", Number(Sequencia()) | Z(6)},
}; });

// The first version's transaction for an item that names a favoured party: the favoured party
// at 002-095, without address.
const LazyRecord kTransacaoFavorecido([] { return Override(kTransacao, {
    {"002-002", PersonKind(Q_Arquivo("tipo_pessoa_favorecido"))},
    {"003-017", When([](Ctx& ctx) { return TextOf(ctx, kTipoPessoaFavorecido) == "F"; },
                     Q_Arquivo("cpf_favorecido"),
                     CnpjNumerico(Q_Arquivo("cnpj_favorecido")) | Z(15))},
    {"018-047", Q_Arquivo("razao_social_favorecido") | Cut(30) | Upper | S(30) | Folded},
    {"048-087", Blanks()},
    {"088-095", Zeros()},
}); });

const LazyRecord kTrailer([] { return Record{
    {"001-001", "9"},
    {"002-007", Number(Sequencia()) | Z(6)},
    {"008-024", SumAmount(17, Sum(&FileTotals::valor_total_gerado))},
    {"025-494", Blanks()},
    {"495-500", Number([](Ctx& ctx) { return ctx.totals->qtde_registros_detalhe + 2; }) | Z(6)},
}; });

// ---------------------------------------------------------------------------------------------
// The writers.

class PagFor : public SequentialLayout {
 public:
  explicit PagFor(PagForVersao versao) : versao_(versao) {}

  const Record* Header() const override { return &kHeader.get(); }
  const Record& Trailer() const override { return kTrailer; }

  const Record& ItemRecord(Ctx& ctx) const override {
    if (versao_ == PagForVersao::V1 && FavorecidoInformado(ctx))
      return kTransacaoFavorecido;
    return kTransacao;
  }

  // A boleto whose bar code carries no value is paid without additions or discounts.
  const AmountPolicy& Amounts() const override {
    static const AmountPolicy policy{.none_without_document_value = {"31"}};
    return policy;
  }

  std::vector<std::string> ItemFaults(Row& item) const override { return PagForItemFaults(item); }

 private:
  PagForVersao versao_;
};

const PagFor kV1(PagForVersao::V1);
const PagFor kV2(PagForVersao::V2);

}  // namespace

const SequentialLayout& BradescoPagForLayout(PagForVersao versao) {
  return versao == PagForVersao::V1 ? static_cast<const SequentialLayout&>(kV1) : kV2;
}

std::vector<std::pair<std::string, const record::Record*>> BradescoPagForRecords() {
  return {
      {"header", &kHeader.get()},
      {"transação", &kTransacao.get()},
      {"transação do favorecido", &kTransacaoFavorecido.get()},
      {"trailer", &kTrailer.get()},
  };
}

std::vector<std::string> PagForItemFaults(record::Row& item) {
  std::vector<std::string> faults;
  auto blank = [&](const char* column) { return Trim(item.Text(column)).empty(); };
  const std::string m = item.Text("modalidade_pagamento");
  const std::string banco = item.Text("codigo_banco_fornecedor");
  const bool bradesco = BancoNumero(banco) == 237;
  const char* kAgenciaConta =
      "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
  const char* kCodigoBarras =
      "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!";
  const bool agencia_conta = blank("codigo_agencia_fornecedor") ||
                             blank("digito_agencia_fornecedor") || blank("conta_corrente") ||
                             blank("digito_conta_corrente");

  if (Trim(m).empty() || !Is(m, {"01", "02", "03", "05", "07", "08", "30", "31"})) {
    // A modality the layout has no bank code and no information block for would give a short
    // record: refused here like a missing one.
    faults.push_back("Modalidade de pagamento inválida ou não preenchida!");
  }
  if (Is(m, {"03", "07", "08", "31"}) && Trim(banco).empty())
    faults.push_back("Código banco fornecedor incorreto!");
  if (m == "31" && bradesco && agencia_conta) faults.push_back(kAgenciaConta);
  if (m == "02" && (blank("codigo_agencia_fornecedor") || blank("digito_agencia_fornecedor")))
    faults.push_back("Verifique a Agencia e dígito da Agência!");
  if (Is(m, {"01", "05"}) && agencia_conta) faults.push_back(kAgenciaConta);
  if (Is(m, {"03", "07", "08"}) &&
      (blank("codigo_agencia_fornecedor") || blank("conta_corrente") || blank("digito_conta_corrente")))
    faults.push_back("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");
  if (m == "31" && bradesco && blank("carteira"))
    faults.push_back(
        "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
  if (m == "31" && bradesco && blank("nosso_numero"))
    faults.push_back(
        "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
  if (item.Text("tipo") == "D" && m == "01" && Is(item.Text("tipo_documento"), {"01", "03"})) {
    int64_t numero = 0;
    if (!TryStrToInt(NumeroTituloSemSeparadores(item.Text("numero_titulo")), numero))
      faults.push_back(
          "Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título "
          "não é válido!");
  }
  if (m == "31") {
    // The bank compared as text here, as the bar code's own bank is.
    const char* referencia = banco == "237" ? "nosso_numero" : "campo_livre";
    if (Utf8Length(Trim(item.Text(referencia))) <= 4 || blank("DIGITO_CODIGO_BARRA") ||
        blank("CODIGO_INDICE"))
      faults.push_back(kCodigoBarras);
    if (blank("fator_vencimento"))
      faults.push_back(
          "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento "
          "31!");
  }
  return faults;
}

}  // namespace kb::remittance
