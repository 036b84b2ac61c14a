// HSBC's CNAB 240 payment return reader. The file header says whether the file confirms
// payments or is the bank's consistency check of a remittance (181); a batch of service "50"
// carries transfer items, looked up by the reference at 074-089 whatever the segment; only
// segments A and J are read, amounts come as an integer part and two decimals, and only the
// first occurrence code counts. Every record whose item is found gives a row, also a later
// record of an item that already has one (a rejection, then its payment).
#include "platform/errors.h"
#include "platform/format.h"
#include "returns/cnab240.h"

namespace kb::returns {

constexpr OwnReader cnab240::kHsbcReader{399, "ex_processar_retorno_hsbc"};

namespace {

// The fields one segment gives to a result row.
struct Segment {
  char code;  // position 14
  Pos reference, fornecedor, banco;
  Pos agencia, conta_corrente, digito_conta_corrente;  // empty: a payment without an account
  Pos inteiro, decimais;                                // the amount
  Pos vencimento, pagamento;                            // the due date and the gate date
};

// code, reference, fornecedor, banco, agencia, conta, digito conta, amount (integer part and
// decimals), vencimento, pagamento. Segment A's gate is its scheduled date.
const Segment kSegmentos[] = {
    {'A', {74, 16}, {44, 30}, {21, 3}, {24, 5}, {30, 12}, {42, 1}, {122, 11}, {133, 2},
     {94, 8}, {94, 8}},
    {'J', {183, 20}, {62, 30}, {18, 3}, {}, {}, {}, {155, 11}, {166, 2}, {92, 8}, {145, 8}},
};

// A transfer batch's items are looked up by the reference of segment A's place.
constexpr Pos kReferenciaTransferencia = {74, 16};

constexpr int kConsistencia = 1;  // the file kind of a consistency file

const Segment* FindSegment(const Record& r) {
  const std::string code = r.Field(14, 1);
  for (const Segment& s : kSegmentos)
    if (code.size() == 1 && code[0] == s.code) return &s;
  return nullptr;
}

// The segment of a detail (record type "3") whose item is looked up; none for any other record.
const Segment* DetailSegment(const Record& r) { return r.Is(8, "3") ? FindSegment(r) : nullptr; }

StringList Lines(const std::vector<std::string>& lines) {
  StringList sql;
  for (const std::string& line : lines) sql.Add(line);
  return sql;
}

// The file kind at 181 of the file header. Raises EConvertError naming the file and the
// position when it is not a whole number.
int FileKind(const ReturnForm& form, const Record& header) {
  const std::string text = header.Field(181, 1);
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  throw EConvertError("Arquivo de retorno " + form.Edit2->Text +
                      ": o tipo do arquivo na posição 181 do cabeçalho ('" + text +
                      "') não é um número válido");
}

// The current batch: its row kind, service type and payment form.
struct Batch {
  std::string tipo = "D";  // "T" when the service type is "50"
  std::string servico, forma;
};

// The result row of a matched record. Raises EConvertError when a field does not convert.
ResultRow BuildRow(const Record& r, const Segment& s, int k, int file_kind, const Batch& batch,
                   const std::string& reference, double number, const Item& item) {
  auto field = [&r](Pos p) { return r.Field(p.at, p.len); };
  ResultRow row;
  row.id = k;
  row.fornecedor = field(s.fornecedor);
  row.banco = convert::Number("BANCO", field(s.banco));
  row.account_form = s.agencia.len > 0;
  if (row.account_form) {
    row.agencia = field(s.agencia);
    row.conta_corrente = convert::Number("CONTA_CORRENTE", field(s.conta_corrente));
    row.digito_conta_corrente = field(s.digito_conta_corrente);
  }
  row.numero_pagamento = reference;
  row.tipo = batch.tipo;
  const std::string valor = field(s.inteiro) + "," + field(s.decimais);
  double amount = 0;
  if (!TryStrToFloat(valor, amount))
    throw EConvertError("VALOR_PAGAMENTO: '" + valor + "' não é um valor válido");
  row.valor_documento = row.valor_pagamento = amount;
  row.tipo_documento = convert::Number("TIPO_DOCUMENTO", batch.servico);
  row.forma_pagamento = convert::Number("FORMA_PAGAMENTO", batch.forma);
  row.ir[0] = r.Field(231, 2);
  if (batch.tipo == "T") {
    row.numero_titulo = FloatToStr(number);
    row.id_titulo_pagar_modalidade = 0;
  } else {
    row.numero_titulo = item.sequencial_titulo_pagar.AsString();
    if (!item.id_titulo_pagar_modalidade.IsNull())
      row.id_titulo_pagar_modalidade = item.id_titulo_pagar_modalidade.AsFloat();
  }
  row.data_vencimento = convert::DateOrEmpty(field(s.vencimento));

  const std::string gate = field(s.pagamento);
  if (gate != "00000000") {
    const char* confirms = file_kind == kConsistencia ? "BD" : "00";
    if (row.ir[0] == confirms) {
      row.situacao = kStatusOk;
      row.data_pagamento = convert::Date("DATA_PAGAMENTO", gate);
    } else {
      row.situacao = kStatusRejeitado;
    }
  }
  row.codigo_banco = convert::Number("CODIGO_BANCO", r.Field(1, 3));
  return row;
}

}  // namespace

void ProcessarRetornoHSBC(ReturnForm*& form) {
  ReturnRun run(form);
  std::string codes;  // of the segments read
  for (const Segment& s : kSegmentos) codes += s.code;
  run.Begin(cnab240::LayoutOfSegments(
                codes, [](const Record& r) { return cnab240::IsDetail(r) && FindSegment(r); }),
            cnab240::kMsgLeiaute);

  Record record;
  run.ReadLine(record);  // the file header
  if (!cnab240::IsFileHeader(record)) run.Refuse(cnab240::kMsgLeiaute);
  run.CheckBank(record, cnab240::kBancoDoArquivo, cnab240::kHsbcReader.bank,
                cnab240::kHsbcReader.export_name);
  run.FileAccount(record, cnab240::kContaDoArquivo);
  run.RequireRecords();
  const int file_kind = FileKind(run.form(), record);
  run.SetKind(file_kind, file_kind == kConsistencia ? kCaptionConsistencia : kCaptionPagamentos);

  const StringList item_sql = Lines(cnab240::ItemLookupSql("/*PRG# 7328*/"));
  const StringList transfer_sql = Lines({
      "Select /*PRG# 7328*/ rownum, id_item_pagamento_transf, sequencial_pagamento  from "
      "kemto_fin.item_pagamento_transferencia ",
      " where id_item_pagamento_transf = :sequencial ",
      "   and (retorno <> 'O' or retorno is null) ",
  });

  Batch batch;  // before the first batch header: payment items, no service type or form
  int k = 0;    // records looked up, a damaged one among them in its place
  auto looked_up = [](const Record& r) { return DetailSegment(r) != nullptr; };
  while (k < run.lines() - 2 && run.ReadRecord(record, k, looked_up)) {
    const std::string tipo = record.Field(8, 1);
    if (tipo == "1") {
      batch.servico = record.Field(10, 2);
      batch.forma = record.Field(12, 2);
      batch.tipo = batch.servico == "50" ? "T" : "D";
      continue;
    }
    const Segment* segment = DetailSegment(record);
    if (!segment) continue;

    // NUMERO_PAGAMENTO shows the reference the item was found by, so that the row names the
    // item it answers (a segment J of a transfer batch is found by its text at 074-089).
    const Pos at = batch.tipo == "T" ? kReferenciaTransferencia : segment->reference;
    const std::string reference = record.Field(at.at, at.len);
    double number = 0;
    const bool convertible = convert::Reference(reference, number);
    ++k;
    if (!convertible) continue;
    const std::optional<Item> item =
        run.LookUp(batch.tipo == "T" ? transfer_sql : item_sql, number);
    if (!item) continue;

    ResultRow row;
    try {
      row = BuildRow(record, *segment, k, file_kind, batch, reference, number, *item);
    } catch (const EConvertError& e) {
      run.Skip(std::string("segmento ") + segment->code + ", referência " + reference + ": " +
               e.what());
      continue;
    }
    run.WriteRow(row, number);
  }

  // A consistency file in which the bank rejected nothing leaves nothing to process.
  run.Finish(file_kind != kConsistencia || run.any_rejected());
}

}  // namespace kb::returns
