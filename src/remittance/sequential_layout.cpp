// The one-pass writing of the layouts without batches.
#include "remittance/sequential_layout.h"

#include <optional>

#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/text.h"

namespace kb::remittance {

HostItemSource::HostItemSource(RemittanceRun& run)
    : run_(run),
      pagamento_(*run.form().Q_Pagamento),
      parametro_(*run.form().Q_Parametro),
      arquivo_(*run.form().Q_Arquivo) {}

void HostItemSource::First() { run_.form().Q_Arquivo->First(); }
bool HostItemSource::Eof() { return run_.form().Q_Arquivo->Eof(); }
void HostItemSource::Next() { run_.form().Q_Arquivo->Next(); }

MemoryItemSource::MemoryItemSource(record::MemoryRow pagamento, record::MemoryRow parametro,
                                   std::vector<record::MemoryRow> itens)
    : pagamento_(std::move(pagamento)), parametro_(std::move(parametro)), itens_(std::move(itens)) {}

record::Row& MemoryItemSource::Arquivo() {
  if (itens_.empty()) return null_row_;
  return itens_[item_ < itens_.size() ? item_ : itens_.size() - 1];
}

const AmountPolicy& SequentialLayout::Amounts() const {
  static const AmountPolicy shared;
  return shared;
}

double SequentialLayout::AmountWritten(const SequentialContext& ctx) const {
  return ctx.amounts.valor_bruto;
}

void SequentialLayout::CountHeader(FileTotals&) const {}

void SequentialLayout::CountItemStart(SequentialContext&) const {}

void SequentialLayout::CountItem(FileTotals& totals) const { totals.qtde_registros_detalhe += 1; }

void SequentialLayout::CountTrailer(FileTotals&) const {}

void SequentialLayout::Write(ItemSource& source, record::LineSink& sink, FileTotals& totals) const {
  SequentialContext ctx;
  Walk(source, &sink, totals, ctx);
}

void SequentialLayout::Walk(ItemSource& source, record::LineSink* sink, FileTotals& totals,
                            SequentialContext& ctx, const ItemCheck& on_item) const {
  ctx.pagamento = &source.Pagamento();
  ctx.parametro = &source.Parametro();
  ctx.totals = &totals;
  ctx.now = Clock::Now();
  totals = FileTotals{};
  std::string line;
  if (sink) line.reserve(640);
  auto write = [&](const record::Record& record) {
    if (!sink) return;
    record::BuildRecord(record, ctx, line);
    sink->Line(line);
  };

  ctx.sequencia = 1;
  ctx.arquivo = &source.Arquivo();
  if (const record::Record* header = Header()) write(*header);
  CountHeader(totals);
  const AmountPolicy& policy = Amounts();
  for (source.First(); !source.Eof(); source.Next()) {
    ctx.arquivo = &source.Arquivo();
    ctx.sequencia += 1;
    ctx.amounts = WorkOutItemAmounts(*ctx.arquivo, *ctx.pagamento, policy);
    CountItemStart(ctx);
    const record::Record& item_record = ItemRecord(ctx);
    if (!item_record.empty()) {
      write(item_record);
      if (on_item) on_item(item_record, ctx);
      totals.valor_total_gerado += AmountWritten(ctx);
    }
    CountItem(totals);
  }
  ctx.arquivo = &source.Arquivo();
  ctx.amounts = ItemAmounts{};
  ctx.sequencia += 1;
  CountTrailer(totals);
  write(Trailer());
}

bool FavorecidoInformado(PaymentContext& ctx) {
  return ValueOf(ctx, item::kFavorecidoInformado).AsInteger() != 0;
}

std::string NumeroTituloSemSeparadores(const std::string& numero_titulo) {
  std::string numero = Utf8Left(numero_titulo, 10);
  for (const char* separador : {"-", "/"}) {
    const size_t at = numero.find(separador);
    if (at != std::string::npos) numero.erase(at, 1);
  }
  return numero;
}

void SequentialLayout::WriteRecords(RemittanceRun& run) const {
  HostItemSource source(run);
  Write(source, run.sink(), run.totals);
}

void SequentialLayout::CheckPayment(RemittanceRun& run) const {
  HostItemSource source(run);
  FileTotals totals;
  SequentialContext ctx;
  std::optional<record::LongField> longo;
  try {
    Walk(source, nullptr, totals, ctx, [&run](const record::Record& record, SequentialContext& item) {
      if (auto valor = record::FirstLongField(record, item, true)) run.Log(ItemFieldFault(*valor));
    });
    longo = record::FirstLongField(Trailer(), ctx);
  } catch (const std::exception&) {
    return;  // an item that cannot be written is told by the writing
  }
  if (!longo) return;
  run.form().Q_Arquivo->Last();
  run.Log(TrailerFault("do pagamento " + source.Pagamento().Text("sequencial_pagamento"), "trailer do arquivo",
                       *longo));
}

}  // namespace kb::remittance
