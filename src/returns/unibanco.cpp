// Unibanco's supplier-payment return reader, the answer to the CNAB 320 remittance. A record's
// kind is position 1 ("1" a credit to an account, "2" the others) and, for kind "2", the
// sub-kind at 65; each kind has its own positions. Occurrence codes reject a record; a state
// code at 376 says whether it is to be processed. Dates have six digits and two-digit years.
//
// Record kinds (positions 1-based, length after the comma):
//   "1"                     payment record    reference 273,10  state "17" or "22" to process
//   "2", sub-kind 0-4, 7, 8 document record   reference 079,15  state "52"
//   "2", sub-kind 9         bar-code record   reference 231,15  state "52"
//   "2", sub-kind 6         tax record        reference 357,11  state "52", due date YYMMDD
// Any other line gives no row; a kind "2" line of another sub-kind counts but answers no item.
// Every record whose item is found gives a row, also a later one of an item that has one.
#include <array>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "returns/cnab240.h"

namespace kb::returns {

namespace {

// How CAMPO_TOTAL is built.
enum class Total {
  Payment,   // bank/agency/account-digit/supplier
  Account,   // bank/agency-digit/account-digit
  Name,      // bank/supplier
  Tax,       // bank/DARF/supplier or bank/GPS/supplier by 334,1; else not set
};

// The fields of one record kind. A field of length 0 is not set; banco_fixo, when given,
// stands for the bank field.
struct Registro {
  const char* nome;  // how the user is told about a record of this kind
  Pos reference, fornecedor, banco;
  const char* banco_fixo;
  Pos agencia, digito_agencia, conta_corrente, digito_conta_corrente;
  Pos valor_documento, valor_pagamento;
  std::array<const char*, 2> processa;  // the states at 376,2 that give PROCESSAR 1
  std::array<Pos, 5> ir;                // IR1 to IR5
  Pos vencimento;
  bool ano_primeiro;                    // the due date is YYMMDD (else DDMMYY)
  Pos gate;                             // the status date
  Total total;
};

const Registro kPagamento = {
    "registro de pagamento", {273, 10}, {165, 30}, {215, 3}, nullptr,
    {195, 4}, {}, {199, 6}, {205, 1},
    {405, 13}, {488, 13},
    {"17", "22"}, {},
    {399, 6}, false, {378, 6}, Total::Payment,
};

const Registro kDocumento = {
    "registro de documento", {79, 15}, {106, 30}, {44, 4}, nullptr,
    {48, 4}, {324, 1}, {52, 10}, {325, 1},
    {66, 13}, {66, 13},
    {"52", "52"}, {{{384, 2}, {386, 2}, {388, 2}, {400, 2}, {402, 2}}},
    {253, 6}, false, {351, 6}, Total::Account,
};

// The bar-code record's third code is at 383, not 382.
const Registro kCodigoBarras = {
    "registro de código de barras", {231, 15}, {106, 30}, {44, 4}, nullptr,
    {}, {}, {}, {},
    {66, 13}, {66, 13},
    {"52", "52"}, {{{378, 2}, {380, 2}, {383, 2}, {385, 2}, {387, 2}}},
    {253, 6}, false, {100, 6}, Total::Name,
};

const Registro kTributo = {
    "registro de tributo", {357, 11}, {13, 30}, {}, "409",
    {2, 4}, {}, {6, 6}, {12, 1},
    {66, 13}, {66, 13},
    {"52", "52"}, {{{384, 2}, {386, 2}, {388, 2}, {400, 2}, {402, 2}}},
    {351, 6}, true, {351, 6}, Total::Tax,
};

// The kind of a line: the record to read, or nullptr. `counts` tells whether the line counts as
// a record looked up (kinds "1" and "2", whatever the sub-kind).
const Registro* KindOf(const Record& r, bool& counts) {
  const std::string kind = r.Field(1, 1);
  counts = kind == "1" || kind == "2";
  if (kind == "1") return &kPagamento;
  if (kind != "2") return nullptr;
  const std::string sub = r.Field(65, 1);
  if (sub.size() != 1) return nullptr;
  switch (sub[0]) {
    case '0': case '1': case '2': case '3': case '4': case '7': case '8': return &kDocumento;
    case '9': return &kCodigoBarras;
    case '6': return &kTributo;
    default: return nullptr;
  }
}

// The six digits as the short date text "DD/MM/YY", read with the runtime's century rule.
bool TryShortDate(const std::string& six, bool ano_primeiro, TDateTime& out) {
  const std::string day = Utf8Copy(six, ano_primeiro ? 5 : 1, 2);
  const std::string year = Utf8Copy(six, ano_primeiro ? 1 : 5, 2);
  return TryStrToDate(day + "/" + Utf8Copy(six, 3, 2) + "/" + year, out);
}

std::optional<TDateTime> DateOrEmpty(const std::string& six, bool ano_primeiro) {
  TDateTime value = 0;
  if (six == "000000" || !TryShortDate(six, ano_primeiro, value)) return std::nullopt;
  return value;
}

TDateTime Date(const char* column, const std::string& six, bool ano_primeiro) {
  TDateTime value = 0;
  if (!TryShortDate(six, ano_primeiro, value))
    throw EConvertError(std::string(column) + ": '" + six + "' não é uma data válida");
  return value;
}

using Piece = ResultRow::TotalPiece;

std::vector<Piece> TotalForm(const Registro& g, const Record& r) {
  switch (g.total) {
    case Total::Payment:
      return {{"BANCO", {}}, {nullptr, "/"}, {"AGENCIA", {}}, {nullptr, "/"},
              {"CONTA_CORRENTE", {}}, {nullptr, "-"}, {"DIGITO_CONTA_CORRENTE", {}},
              {nullptr, "/"}, {"FORNECEDOR", {}}};
    case Total::Account:
      return {{"BANCO", {}}, {nullptr, "/"}, {"AGENCIA", {}}, {nullptr, "-"},
              {"DIGITO_AGENCIA", {}}, {nullptr, "/"}, {"CONTA_CORRENTE", {}}, {nullptr, "-"},
              {"DIGITO_CONTA_CORRENTE", {}}};
    case Total::Name:
      return {{"BANCO", {}}, {nullptr, "/"}, {"FORNECEDOR", {}}};
    case Total::Tax: {
      const std::string tributo = r.Field(334, 1);
      if (tributo == "1") return {{"BANCO", {}}, {nullptr, "/DARF/"}, {"FORNECEDOR", {}}};
      if (tributo == "2") return {{"BANCO", {}}, {nullptr, "/GPS/"}, {"FORNECEDOR", {}}};
      return {};
    }
  }
  return {};
}

// The result row of a matched record. Raises EConvertError when a field does not convert.
ResultRow BuildRow(const Registro& g, const Record& r, int k, const std::string& reference,
                   const Item& item) {
  auto field = [&r](Pos p) { return r.Field(p.at, p.len); };
  ResultRow row;
  row.id = k;
  row.fornecedor = field(g.fornecedor);
  row.banco = convert::Number("BANCO", g.banco_fixo ? g.banco_fixo : field(g.banco));
  row.agencia = field(g.agencia);
  row.digito_agencia = field(g.digito_agencia);
  row.conta_corrente = convert::Number("CONTA_CORRENTE", field(g.conta_corrente));
  row.digito_conta_corrente = field(g.digito_conta_corrente);
  row.campo_total_form = TotalForm(g, r);
  row.numero_pagamento = reference;
  row.valor_documento = convert::Amount("VALOR_DOCUMENTO", field(g.valor_documento));
  row.valor_pagamento = convert::Amount("VALOR_PAGAMENTO", field(g.valor_pagamento));
  const std::string estado = r.Field(376, 2);
  row.processar = estado == g.processa[0] || estado == g.processa[1] ? 1 : 0;
  for (size_t i = 0; i < row.ir.size(); ++i) row.ir[i] = field(g.ir[i]);
  const std::string vencimento = field(g.vencimento);
  row.data_vencimento = DateOrEmpty(vencimento, g.ano_primeiro);

  if (field(g.gate) != "000000") {
    if (!row.ir[0].empty()) {
      row.situacao = kStatusRejeitado;
    } else if (*row.processar == 1) {
      // The bank gives no payment date: the row takes the due date.
      row.situacao = kStatusOk;
      row.data_pagamento = Date("DATA_PAGAMENTO", vencimento, g.ano_primeiro);
    }
  }

  row.tipo = "D";
  row.tipo_documento = 0;
  row.numero_titulo = item.sequencial_titulo_pagar.AsString();
  if (!item.id_titulo_pagar_modalidade.IsNull())
    row.id_titulo_pagar_modalidade = item.id_titulo_pagar_modalidade.AsFloat();
  row.codigo_banco = 409;
  return row;
}

// A record of the layout: kind "1" or "2" with its amount's thirteen digits where the kind has
// them (a line of another layout of 400 or 240 positions has none there).
const Layout kLeiaute = {"Unibanco", "tipos 1 e 2, com o valor do pagamento", [](const Record& r) {
                           return (r.Is(1, "1") && r.Digits(kPagamento.valor_documento.at, 13)) ||
                                  (r.Is(1, "2") && r.Digits(kDocumento.valor_documento.at, 13));
                         }};

// The header of a Unibanco file: kind "0"; "1" at 2 is a remittance.
bool IsHeader(const Record& header) { return header.Is(1, "0"); }
bool IsRemittance(const Record& header) { return header.Is(2, "1REMESSA"); }

}  // namespace

void ProcessarRetornoUnibanco(ReturnForm*& form) {
  ReturnRun run(form);
  run.Begin(kLeiaute);

  Record record;
  run.ReadLine(record);  // the header
  if (IsRemittance(record)) run.Refuse(kMsgArquivoRemessa);
  // A return's header ("0", "2", "RETORNO") names its bank at 067-069.
  run.CheckBank(record, {{67, 3}, "02RETORNO"}, 409, "ex_processar_retorno_unibanco");
  // ... and the company's agency and account at 026-029 and 030-035.
  run.FileAccount(record, {{26, 4}, {30, 6}});
  if (!IsHeader(record)) run.Refuse(kMsgNaoERetorno);
  run.RequireRecords();

  StringList sql;
  for (const std::string& line : cnab240::ItemLookupSql("/*PRG #7973*/")) sql.Add(line);

  int k = 0;  // records of kinds "1" and "2", a damaged one among them in its place
  auto counted = [](const Record& r) {
    bool counts = false;
    KindOf(r, counts);
    return counts;
  };
  while (run.ReadRecord(record, k, counted)) {
    bool counts = false;
    const Registro* registro = KindOf(record, counts);
    if (!counts) continue;
    ++k;
    if (!registro) continue;
    const std::string reference = record.Field(registro->reference.at, registro->reference.len);
    double number = 0;
    if (!convert::Reference(reference, number)) continue;
    const std::optional<Item> item = run.LookUp(sql, number);
    if (!item) continue;

    ResultRow row;
    try {
      row = BuildRow(*registro, record, k, reference, *item);
    } catch (const EConvertError& e) {
      run.Skip(std::string(registro->nome) + ", referência " + reference + ": " + e.what());
      continue;
    }
    run.WriteRow(row, number);
  }
  run.Finish(true);
}

}  // namespace kb::returns
