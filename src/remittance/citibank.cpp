// Citibank (bank 745) supplier-payment remittance, layout "CNAB 600": the records as tables for
// the record engine, the item checks, and the writer. The run around it (checks, log report, file
// name, validation, updates) is the shared remittance run.
//
// Layout notes (positions 1-based, inclusive; CR LF after every record):
//   no header; one "PAY" record of 600 per item, numbered from 2 at 041-048; one "TRL" record of
//   100: the number of payments at 004-018 (and again at 049-063) and their sum at 019-033.
//   The one amount of a "PAY" (076-090) is what the bank pays, VALOR_BRUTO, so the trailer's sum
//   is the sum of the payments. A payee at Citibank itself carries its account at 434-443 and
//   "01" at 444-445; a payee elsewhere its bank, agency and account at 313-338.

#include "remittance/citibank.h"

#include "platform/datetime.h"
#include "platform/text.h"

namespace kb::remittance {

namespace {

using namespace record;
using Ctx = SequentialContext;
using namespace item;

const Column kDataPagamento = Q_Pagamento("data_pagamento");

// The payee is a Citibank account holder (the bank's text compared as it is).
bool NoCitibank(Ctx& ctx) { return ValueOf(ctx, kBanco).AsString() == "745"; }

const LazyRecord kPay([] { return Record{
    {"001-003", "PAY"},
    {"004-006", "076"},
    {"007-016", Q_Parametro("numero_conta") | Cut(10) | Z(10)},
    {"017-022", Fn([](Ctx& ctx) {
       return FormatDateTime("yymmdd", ValueOf(ctx, kDataPagamento).AsDateTime());
     })},
    {"023-025", Q_Arquivo("codigo_compensacao") | Cut(3) | Z(3)},
    {"026-040", Q_Arquivo("sequencial_item_pagamento") | Trimmed | Z(15)},
    {"041-048", Number([](Ctx& ctx) { return ctx.sequencia; }) | Z(8)},
    {"049-062", Q_Arquivo("cnpj_favorecido") | Digits | Cut(14) | Z(14)},
    {"063-065", "BRL"},
    {"066-075", Blanks()},
    {"076-090", Amount(15, Num(&ItemAmounts::valor_bruto))},
    {"091-096", Zeros()},
    {"097-156", Blanks()},
    {"157-162", Zeros()},
    {"163-164", Q_Arquivo("Tipo_Documento") | Trimmed | Z(2)},
    {"165-166", "01"},
    {"167-246", Q_Arquivo("razao_social_favorecido") | Cut(80) | Upper | S(80) | Folded},
    {"247-276", Q_Arquivo("endereco_fornecedor") | Cut(30) | Upper | S(30) | Folded},
    {"277-291", Q_Arquivo("cidade_fornecedor") | Cut(15) | Upper | S(15) | Folded},
    {"292-293", Q_Arquivo("uf_fornecedor") | Cut(2) | Upper | S(2) | Folded},
    {"294-301", Q_Arquivo("cep_fornecedor") | Cep | Cut(8) | Z(8)},
    {"302-312", Zeros()},
    {"313-315", When(NoCitibank, Zeros(), Q_Arquivo("codigo_banco_fornecedor") | Cut(3) | Z(3))},
    {"316-319", When(NoCitibank, Zeros(), Q_Arquivo("codigo_agencia_fornecedor") | Cut(4) | Z(4))},
    {"320-323", Blanks()},
    {"324-338", When(NoCitibank, Zeros(), Q_Arquivo("conta_corrente") | Cut(15) | Z(15))},
    {"339-339", Blanks()},
    {"340-341", "01"},
    {"342-388", Blanks()},
    {"389-433", Zeros()},
    {"434-443", When(NoCitibank, Q_Arquivo("conta_corrente") | Cut(10) | Z(10), Zeros())},
    {"444-445", When(NoCitibank, "01", "00")},
    {"446-448", Q_Arquivo("codigo_filial") | Cut(3) | Z(3)},
    {"449-498", Q_Arquivo("linha_digitavel_boleto") | Cut(50) | Z(50)},
    {"499-600", Blanks()},
}; });

// Written after the last "PAY", from the last item's row.
const LazyRecord kTrl([] { return Record{
    {"001-003", "TRL"},
    {"004-018", Q_Arquivo("qtd_pagamentos") | Cut(15) | Z(15)},
    {"019-033", SumAmount(15, Sum(&FileTotals::valor_total_gerado))},
    {"034-048", Zeros()},
    {"049-063", Q_Arquivo("qtd_pagamentos") | Cut(15) | Z(15)},
    {"064-100", Blanks()},
}; });

class Citibank : public SequentialLayout {
 public:
  const Record& ItemRecord(Ctx&) const override { return kPay; }
  const Record& Trailer() const override { return kTrl; }

  // Every "PAY" is a detail record and a record of the file; the "TRL" is the control record
  // and counts as one more detail.
  void CountItem(FileTotals& totals) const override {
    totals.qtde_registros_detalhe += 1;
    totals.qtde_registros_arquivo += 1;
  }
  void CountTrailer(FileTotals& totals) const override {
    totals.qtde_registros_controle = 1;
    totals.qtde_registros_detalhe += 1;
  }

  std::vector<std::string> ItemFaults(Row& item) const override {
    return CitibankItemFaults(item);
  }
};

const Citibank kCitibank;

}  // namespace

const SequentialLayout& CitibankLayout() { return kCitibank; }

std::vector<CitibankRecord> CitibankRecords() {
  return {{"PAY", &kPay.get(), 600}, {"TRL", &kTrl.get(), 100}};
}

std::vector<std::string> CitibankItemFaults(record::Row& item) {
  std::vector<std::string> faults;
  const std::string m = item.Text("modalidade_pagamento");
  if (item.Text("tipo") == "D" && m == "073" && Trim(item.Text("codigo_filial")).empty())
    faults.push_back(
        "Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!");
  if (Trim(m).empty()) faults.push_back("Modalidade de pagamento inválida ou não preenchida!");
  return faults;
}

}  // namespace kb::remittance
