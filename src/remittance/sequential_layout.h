// The supplier-payment layouts written in one pass over the payment's items, without batches
// (Bradesco Pag-For, Safra, Citibank): a header when the layout has one, one record for each item
// in the order of Q_Arquivo, and a trailer, numbered by one record sequence (the header is 1, the
// first item 2). A layout adds its record tables, its departures from the shared amount rule and
// its item checks; the run around it is the shared remittance run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/item_amounts.h"
#include "remittance/payment_fields.h"
#include "remittance/remittance_run.h"

namespace kb::remittance {

// What the fields of these layouts are computed from: the payment's rows, the current item's
// amounts, the file's totals and the layout's own running values.
struct SequentialContext : PaymentContext {
  double sequencia = 0;        // the record sequence of the record being written
  AmountSum soma_acrescimos;  // sums a layout keeps over the items it chooses
  AmountSum soma_descontos;
};

// The payment, the account's parameters and the items, walked once.
class ItemSource {
 public:
  virtual ~ItemSource() = default;
  virtual record::Row& Pagamento() = 0;
  virtual record::Row& Parametro() = 0;
  // The current item; after the walk, the last one (as a dataset's cursor stays on it).
  virtual record::Row& Arquivo() = 0;
  virtual void First() = 0;
  virtual bool Eof() = 0;
  virtual void Next() = 0;
};

// The host's datasets: Q_Pagamento and Q_Parametro on their rows, Q_Arquivo as the run reloaded it.
class HostItemSource : public ItemSource {
 public:
  explicit HostItemSource(RemittanceRun& run);
  record::Row& Pagamento() override { return pagamento_; }
  record::Row& Parametro() override { return parametro_; }
  record::Row& Arquivo() override { return arquivo_; }
  void First() override;
  bool Eof() override;
  void Next() override;

 private:
  RemittanceRun& run_;
  record::DataSetRow pagamento_, parametro_, arquivo_;
};

// Rows held in memory (tests, benchmarks).
class MemoryItemSource : public ItemSource {
 public:
  MemoryItemSource(record::MemoryRow pagamento, record::MemoryRow parametro,
                   std::vector<record::MemoryRow> itens);
  record::Row& Pagamento() override { return pagamento_; }
  record::Row& Parametro() override { return parametro_; }
  record::Row& Arquivo() override;
  void First() override { item_ = 0; }
  bool Eof() override { return item_ >= itens_.size(); }
  void Next() override { ++item_; }

 private:
  record::MemoryRow pagamento_, parametro_;
  std::vector<record::MemoryRow> itens_;
  size_t item_ = 0;
  record::NullRow null_row_;
};

class SequentialLayout : public BankWriter {
 public:
  // The file header, when the layout has one.
  virtual const record::Record* Header() const { return nullptr; }
  // The record of the current item, whose amounts are worked out; the layout may add the item
  // to its sums here. An empty record writes no line for the item.
  virtual const record::Record& ItemRecord(SequentialContext& ctx) const = 0;
  // What the item's record orders the bank to pay, added to valor_total_gerado once the record
  // is written: by default VALOR_BRUTO.
  virtual double AmountWritten(const SequentialContext& ctx) const;
  virtual const record::Record& Trailer() const = 0;
  // Where the layout's amounts depart from the shared rule.
  virtual const AmountPolicy& Amounts() const;
  // What the header, an item and the trailer add to the counts of the written-file check: by
  // default one detail record per item and nothing for the header and the trailer. An item
  // counts before its record is written (CountItemStart) and after it (CountItem).
  virtual void CountHeader(FileTotals& totals) const;
  virtual void CountItemStart(SequentialContext& ctx) const;
  virtual void CountItem(FileTotals& totals) const;
  virtual void CountTrailer(FileTotals& totals) const;

  // Writes the whole file from the source to the sink; the totals start at zero and keep what
  // was written when an exception ends the writing.
  void Write(ItemSource& source, record::LineSink& sink, FileTotals& totals) const;
  // The writing step of the run, from the host's datasets.
  void WriteRecords(RemittanceRun& run) const final;
  // Refuses a payment whose records cannot hold its amounts: the items are walked as Write
  // walks them, without a record built; an amount of an item's record past the digits of its
  // field is logged on the item, and a trailer's field too long for what the file sums (a total
  // past its digits) on the last item.
  void CheckPayment(RemittanceRun& run) const override;

 private:
  // Write's walk: each record built and given to `sink`, or none when it is null (the totals and
  // the context's sums made all the same); `on_item`, when given, is shown each item's record
  // with the context it is written with. `ctx` ends as the trailer is written with it.
  using ItemCheck = std::function<void(const record::Record&, SequentialContext&)>;
  void Walk(ItemSource& source, record::LineSink* sink, FileTotals& totals, SequentialContext& ctx,
            const ItemCheck& on_item = {}) const;
};

// The item columns the rules of these layouts test.
namespace item {
inline const Column kTipo = Q_Arquivo("tipo");
inline const Column kModalidade = Q_Arquivo("modalidade_pagamento");
inline const Column kBanco = Q_Arquivo("codigo_banco_fornecedor");
inline const Column kNumeroTitulo = Q_Arquivo("numero_titulo");
inline const Column kSequencialItem = Q_Arquivo("sequencial_item_pagamento");
inline const Column kTipoPessoa = Q_Arquivo("tipo_pessoa");
inline const Column kTipoPessoaFavorecido = Q_Arquivo("tipo_pessoa_favorecido");
inline const Column kFavorecidoInformado = Q_Arquivo("favorecido_informado");
}  // namespace item

// Whether the item names a favoured party of its own, whom it pays in place of the supplier (a
// transfer always does).
bool FavorecidoInformado(PaymentContext& ctx);

// The document number Pag-For and Safra write of a title: the first 10 characters of
// numero_titulo with its first "-" and then its first "/" deleted ("123-4/5" gives "12345").
std::string NumeroTituloSemSeparadores(const std::string& numero_titulo);

}  // namespace kb::remittance
