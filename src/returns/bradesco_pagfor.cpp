// Bradesco's Pag-For payment return reader (500 positions): the file header says whether the file
// confirms scheduling or payments; every line between the header and the last one is a payment
// line that names a payment item ("D"), a transfer item ("T") or, for a title the bank tracked
// itself (payment form "30"), the tracking code of the title's modality.
#include <algorithm>

#include "frame/data_module.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "returns/pagfor_safra.h"

namespace kb::returns {

namespace {

// The file header.
constexpr Pos kTipoArquivo{68, 1};  // 1 = scheduling, anything else = payments
constexpr Pos kRemessa{106, 1};     // "0": the file is a remittance

// A payment line.
struct PagForLine {
  Pos cgc{3, 15};
  Pos fornecedor{18, 30};
  Pos banco{96, 3};
  Pos agencia{99, 5};
  Pos digito_agencia{104, 1};
  Pos conta_corrente{105, 13};
  Pos digito_conta_corrente{118, 2};
  Pos tipo_referencia{120, 1};     // "D" payment item, "T" transfer item, else no kind
  Pos referencia_com_tipo{121, 15};
  Pos referencia_sem_tipo{120, 16};
  Pos vencimento{166, 8};          // YYYYMMDD
  Pos valor_documento{195, 8}, decimais_documento{203, 2};
  Pos valor_pagamento{205, 13}, decimais_pagamento{218, 2};
  Pos tipo_documento{250, 2};
  Pos forma_pagamento{264, 2};     // "30": a title tracked by the bank
  Pos pagamento{266, 8};           // YYYYMMDD; the status gate
  Pos ocorrencias{279, 2};         // five codes of two characters
  Pos numero_titulo{416, 35};
};
constexpr PagForLine kLine;

// A payment line of the layout: record type "1" and the payment form's two digits (a line of
// another layout, such as Unibanco's payment record, has none there).
const Layout kLeiaute = {"Pag-For", "tipo 1, com a modalidade de pagamento nas posições 264-265",
                         [](const Record& r) {
                           return r.Is(1, "1") &&
                                  r.Digits(kLine.forma_pagamento.at, kLine.forma_pagamento.len);
                         }};

const StringList& ModalityLookupSql() {
  static const StringList sql = {
      "Select /*PRG# 7327*/ rownum, id_titulo_pagar_modalidade from "
      "kemto_fin.titulo_pagar_modalidade ",
      " where codigo_rastreamento = :codigo_rastreamento "};
  return sql;
}

bool AnyCode(const std::array<std::string, 5>& ir, std::initializer_list<const char*> codes) {
  return std::any_of(ir.begin(), ir.end(), [&](const std::string& code) {
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
  });
}

// The file kind of the header as a whole number; a header without one ends the run, naming the
// file and the position.
int FileKind(const Record& header, const std::string& path) {
  const std::string text = header.Field(kTipoArquivo.at, kTipoArquivo.len);
  int64_t kind = 0;
  if (!TryStrToInt(text, kind))
    throw EConvertError("Arquivo " + path + ", cabeçalho, posição 068 (tipo do arquivo): '" +
                        text + "' não é um número válido");
  return static_cast<int>(kind);
}

// An item's payment, by the item's key (parameter sequencial).
const StringList& ItemPaymentSql() {
  static const StringList sql = {
      "Select /*PRG# 7327*/ rownum, sequencial_pagamento from kemto_fin.item_pagamento_eletronico ",
      " where sequencial_item_pagamento = :sequencial "};
  return sql;
}

// The item that Q_LocalizaPagamento gives for a tracked title's modality: the first of its
// items that is of a payment the file answers for (a sent payment of the file's bank), "0"
// when none is (the bank tracked a title that no payment of the file's carries).
std::string ItemOfModality(ReturnForm& form, ReturnRun& run, double modalidade) {
  db::Query& q = *form.Q_LocalizaPagamento;
  q.Close();
  q.ParamByName("id_titulo_pagar_modalidade").SetAsFloat(modalidade);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string item = q.FieldByName("sequencial_item_pagamento").AsString();
    double key = 0;
    if (convert::Reference(item, key) && run.LookUp(ItemPaymentSql(), key)) return item;
  }
  return "0";
}

// The status of a row from its payment date and codes, by the file's kind.
void SetStatus(const Record& r, int kind, ResultRow& row) {
  const std::string pagamento = r.Field(kLine.pagamento.at, kLine.pagamento.len);
  if (pagamento == "00000000") return;
  const bool ok = (kind != 1 || AnyCode(row.ir, {"HF"})) ? AnyCode(row.ir, {"BW", "HF"})
                                                         : AnyCode(row.ir, {"BD", "HA"});
  if (ok) {
    row.situacao = kStatusOk;
    row.data_pagamento = pagfor_safra::YearFirstDate("DATA_PAGAMENTO", pagamento);
  } else {
    row.situacao = kStatusRejeitado;
  }
}

}  // namespace

void ProcessarRetornoBradesco(ReturnForm*& form) {
  ReturnRun run(form);
  run.Begin(kLeiaute);
  Record record;
  run.ReadLine(record);  // the file header
  if (record.Is(kRemessa.at, "0")) run.Refuse(kMsgArquivoRemessa);
  // Its header names no bank (another bank's CNAB 240 file names its own) and no account: the
  // file answers for sent payments of Bradesco's accounts.
  run.CheckBank(record, {}, 237, "ex_processar_retorno_bradesco");
  run.RequireRecords();
  const int kind = FileKind(record, form->Edit2->Text);
  run.SetKind(kind, kind == 1 ? kCaptionAgendamento : kCaptionPagamentos);

  auto field = [&record](Pos p) { return record.Field(p.at, p.len); };
  // Every line but the header and the last is a payment line.
  for (int i = 0; i < run.lines() - 2 && run.ReadLine(record); ++i) {
    const std::string tipo = field(kLine.tipo_referencia);
    const bool com_tipo = tipo == "D" || tipo == "T";
    const std::string chave =
        field(com_tipo ? kLine.referencia_com_tipo : kLine.referencia_sem_tipo);
    const std::string forma = field(kLine.forma_pagamento);
    const bool rastreado = tipo != "T" && forma == "30";

    std::optional<Item> item;
    double numero = 0;
    if (rastreado) {
      item = run.LookUp(ModalityLookupSql(), "codigo_rastreamento", chave);
    } else if (convert::Reference(chave, numero)) {
      item = run.LookUp(tipo == "T" ? pagfor_safra::TransferLookupSql()
                                    : pagfor_safra::ItemLookupSql(),
                        numero);
    }
    if (!item) continue;

    ResultRow row;
    try {
      row.id = i + 1;
      row.cgc = field(kLine.cgc);
      row.fornecedor = field(kLine.fornecedor);
      row.banco = convert::Number("BANCO", field(kLine.banco));
      row.agencia = field(kLine.agencia);
      row.digito_agencia = field(kLine.digito_agencia);
      row.conta_corrente = convert::Number("CONTA_CORRENTE", field(kLine.conta_corrente));
      row.digito_conta_corrente = field(kLine.digito_conta_corrente);
      row.account_form = true;
      const double modalidade = tipo == "T" ? 0 : pagfor_safra::Modality(*item);
      row.numero_pagamento = rastreado ? ItemOfModality(*form, run, modalidade) : chave;
      row.tipo = com_tipo ? tipo : "X";
      row.valor_documento =
          convert::AmountOfParts("VALOR_DOCUMENTO", field(kLine.valor_documento),
                                 field(kLine.decimais_documento));
      row.valor_pagamento =
          convert::AmountOfParts("VALOR_PAGAMENTO", field(kLine.valor_pagamento),
                                 field(kLine.decimais_pagamento));
      row.tipo_documento = convert::Number("TIPO_DOCUMENTO", field(kLine.tipo_documento));
      row.forma_pagamento = convert::Number("FORMA_PAGAMENTO", forma);
      for (int k = 0; k < 5; ++k) row.ir[k] = record.Field(kLine.ocorrencias.at + 2 * k, 2);
      row.numero_titulo = field(kLine.numero_titulo);
      row.id_titulo_pagar_modalidade = modalidade;
      row.data_vencimento =
          pagfor_safra::YearFirstDateOrEmpty(field(kLine.vencimento));
      SetStatus(record, kind, row);
    } catch (const EConvertError& e) {
      run.Skip("referência " + chave + ": " + e.what());
      continue;
    }
    // A tracked title's row answers the item Q_LocalizaPagamento named.
    if (rastreado && !convert::Reference(row.numero_pagamento, numero)) numero = 0;
    run.WriteRow(row, numero);
  }
  run.Finish(!(kind == 1 && !run.any_rejected()));
}

}  // namespace kb::returns
