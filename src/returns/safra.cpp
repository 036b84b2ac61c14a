// Safra's payment return reader (400 positions): a header, one line per payment and a trailer. A
// line is a credit to an account (kind "C"), a payment to an account with a document ("L") or a
// bar-code payment ("K"); a transfer is flagged at 38. Safra writes one occurrence code per line
// and, for a rejection, a list of error codes: they become IR1 to IR5, "00" standing for "no
// error".
#include <algorithm>

#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "returns/pagfor_safra.h"

namespace kb::returns {

namespace {

constexpr Pos kRemessa{2, 1};  // of the header: "1" for a remittance file
// A return's header ("0", "2", "RETORNO") names its bank at 077-079, and the company's agency
// (but no account) at 038-044.
constexpr BankField kBanco{{77, 3}, "02RETORNO"};
constexpr AccountField kConta{{38, 7}, {}};

// A payment line: the fields every kind has.
struct SafraLine {
  Pos transferencia{38, 1};  // "T": a transfer item
  Pos referencia{39, 24};
  Pos cgc{63, 14};
  Pos numero_titulo{80, 10};
  Pos tipo{108, 1};          // not trimmed
  Pos ocorrencia{109, 2};    // not trimmed
  Pos chave_transferencia{121, 15};
  Pos vencimento{147, 6};    // DDMMYY
  Pos primeiro_erro{166, 3};
  Pos demais_erros{169, 105};
  Pos fornecedor{296, 30};
};
constexpr SafraLine kLine;

// The fields of one kind of line; a field of length 0 the kind does not have.
struct Kind {
  char code;
  Pos banco, agencia, conta_corrente;
  Pos valor_documento, valor_pagamento;
  Pos status;  // the status date (DDMMYY); none: never a status
  bool account;  // CAMPO_TOTAL bank/agency/account, else bank/supplier
};
const Kind kKinds[] = {
    {'C', {127, 3}, {346, 7}, {353, 10}, {153, 13}, {153, 13}, {}, true},
    {'L', {247, 3}, {250, 7}, {260, 10}, {153, 13}, {218, 13}, {385, 6}, true},
    {'K', {}, {}, {}, {358, 13}, {358, 13}, {371, 6}, false},
};
// A payment line of the layout: record type "1" and one of the kinds above or "A" at 108.
const Layout kLeiaute = {"Safra", "tipo 1, com o tipo C, L, K ou A na posição 108",
                         [](const Record& r) {
                           return r.Is(1, "1") && (r.Is(kLine.tipo.at, "C") || r.Is(kLine.tipo.at, "L") ||
                                                   r.Is(kLine.tipo.at, "K") || r.Is(kLine.tipo.at, "A"));
                         }};

// Any other kind: no bank, account or amounts, no status date.
const Kind kOtherKind = {' ', {}, {}, {}, {}, {}, {}, false};

const Kind& KindOf(const std::string& code) {
  for (const Kind& k : kKinds)
    if (code.size() == 1 && code[0] == k.code) return k;
  return kOtherKind;
}

// The occurrences of a rejection: the line carries its error list.
bool IsRejection(const std::string& ocorrencia) {
  static const char* const kRejeicoes[] = {"11", "12", "13", "14", "15", "16", "19", "20", "21"};
  return std::any_of(std::begin(kRejeicoes), std::end(kRejeicoes),
                     [&](const char* c) { return ocorrencia == c; });
}

// Thirteen digits with two implied decimals; an empty field counts as 0 and one that does not
// convert gives 0.
double Amount(const std::string& text) {
  double value = 0;
  if (text.empty() || !TryStrToFloat(text, value)) return 0;
  return value / 100;
}

}  // namespace

void ProcessarRetornoSafra(ReturnForm*& form) {
  ReturnRun run(form);
  run.Begin(kLeiaute);
  Record record;
  run.ReadLine(record);  // the file header
  if (record.Is(kRemessa.at, "1")) run.Refuse(kMsgArquivoRemessa);
  run.CheckBank(record, kBanco, 422, "ex_processar_retorno_safra");
  run.FileAccount(record, kConta);
  run.RequireRecords();

  auto field = [&record](Pos p) { return record.Field(p.at, p.len); };
  // Every line but the header and the last is a payment line.
  for (int i = 0; i < run.lines() - 2 && run.ReadLine(record); ++i) {
    const std::string transferencia = field(kLine.transferencia);
    const std::string tipo = record.Raw(kLine.tipo.at, kLine.tipo.len);
    const std::string ocorrencia = record.Raw(kLine.ocorrencia.at, kLine.ocorrencia.len);
    double referencia = 0;
    if (!convert::Reference(field(kLine.referencia), referencia)) referencia = 0;

    std::optional<Item> item;
    double chave = 0;
    if (transferencia == "T") {
      const std::string texto = field(kLine.chave_transferencia);
      if (convert::Reference(texto, chave)) item = run.LookUp(pagfor_safra::TransferLookupSql(), chave);
    } else if (referencia > 0 && tipo != "A" && !(tipo == "K" && ocorrencia == "11")) {
      chave = referencia;
      item = run.LookUp(pagfor_safra::ItemLookupSql(), chave);
    }
    if (!item) continue;

    const Kind& kind = KindOf(tipo);
    ResultRow row;
    try {
      const double modalidade = transferencia == "T" ? 0 : pagfor_safra::Modality(*item);
      row.id = i + 1;
      row.cgc = field(kLine.cgc);
      row.fornecedor = field(kLine.fornecedor);
      row.banco = convert::Number("BANCO", field(kind.banco));
      row.agencia = field(kind.agencia);
      row.conta_corrente = convert::Number("CONTA_CORRENTE", field(kind.conta_corrente));
      // A line with an account shows bank/agency/account, its digits left out.
      if (kind.account)
        row.campo_total_form = {{{"BANCO", {}}, {nullptr, "/"}, {"AGENCIA", {}}, {nullptr, "/"},
                                 {"CONTA_CORRENTE", {}}}};
      row.numero_pagamento = FloatToStr(referencia);
      row.tipo = modalidade == 0 ? "X" : transferencia;
      row.valor_documento = Amount(field(kind.valor_documento));
      row.valor_pagamento = Amount(field(kind.valor_pagamento));
      row.tipo_documento = 0;
      row.forma_pagamento = 0;
      row.ir.fill("00");
      const bool rejeicao = IsRejection(ocorrencia);
      if (rejeicao) {
        row.ir[0] = Trim(ocorrencia);
        row.ir[1] = field(kLine.primeiro_erro);
        const std::string erros = field(kLine.demais_erros);
        const long length = static_cast<long>(Utf8Length(erros));
        if (length > 0) row.ir[2] = Utf8Copy(erros, 1, 3);
        if (length > 5) row.ir[3] = Utf8Copy(erros, 4, 3);
        if (length > 8) row.ir[4] = Utf8Copy(erros, 7, 3);
      }
      row.numero_titulo = field(kLine.numero_titulo);
      row.id_titulo_pagar_modalidade = modalidade;
      row.data_vencimento = pagfor_safra::ShortYearDateOrEmpty(field(kLine.vencimento));

      // Kind "C" has no status date: it never gets a status.
      const std::string status = kind.status.len ? field(kind.status) : "000000";
      if (status != "000000") {
        // An occurrence of the rejection list is the bank's refusal, whatever its error list
        // leaves of the "00" placeholders: such a payment is never shown as paid.
        // (Any other occurrence keeps "00" in all five columns and is confirmed.)
        if (!rejeicao) {
          row.situacao = kStatusOk;
          row.data_pagamento = pagfor_safra::ShortYearDate("DATA_PAGAMENTO", status);
        } else {
          row.situacao = kStatusRejeitado;
        }
      }
    } catch (const EConvertError& e) {
      run.Skip("referência " + FloatToStr(chave) + ": " + e.what());
      continue;
    }
    run.WriteRow(row, chave);
  }
  // The reader neither sets the file's kind nor counts rejections: the kind the form holds
  // decides alone.
  run.Finish(form->tipo_arquivo_retorno != 1);
}

}  // namespace kb::returns
