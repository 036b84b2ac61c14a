// What the benchmarks of whole remittance runs share: the peak memory of the process, a payment
// in a database folder of the temporary folder, and one run of a generator's export as the host
// calls it.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/payment_form.h"
#include "platform/db/db.h"

namespace kbbench {

// Peak resident memory (VmHWM) in kB; ResetPeakMemory starts a new peak from what is in use.
long PeakMemoryKb();
void ResetPeakMemory();

// A fresh database folder (the schema, no data) with a remittance directory beside it; the
// benchmark's script adds payment 1. Removed with everything in it when it goes.
class PaymentFolder {
 public:
  explicit PaymentFolder(const std::string& name);
  ~PaymentFolder();
  // Payment 1 back to unsent and without a file name, the remittance directory emptied.
  void Reset();
  std::string RemittanceDirectory() const { return (dir / "remessa").string(); }

  std::filesystem::path dir;
  std::unique_ptr<kb::db::Connection> connection;
};

using Export = void (*)(kb::host::TF_Enviar_Pagamento_Banco**,
                        kb::host::TF_Enviar_Pagamento_Banco_Senha*);

struct ExportRun {
  double export_ms = 0;     // the export call
  double host_open_ms = 0;  // the host's own opening of the payment before it
  long peak_kb = 0;         // the peak memory the export added
  bool sent = false;        // it ended with its success message and nothing else
  std::string sql_arquivo;  // the host's item query
};

// One iteration's run of payment 1: reset, then inside a transaction of the host (or with the
// connection in autocommit, as "kemto-bank run" calls it) the library started, the payment
// form's datasets opened and the export called; the benchmark's timing runs only during the
// export.
ExportRun RunExport(benchmark::State& state, PaymentFolder& payment, Export exporta,
                    bool host_transaction = true);

// Floor: SQLite alone stepping the host's item query for payment 1 (paid on 15/03/2024) with one
// plain prepared statement, every column read; its milliseconds, or -1 when it did not give
// `items` rows.
double FloorQueryMs(const PaymentFolder& payment, const std::string& sql, size_t items);

// A written file's data and its folder's entry put on the disk (fsync of both), as a run makes
// its file durable before it records the payment as sent: a floor that writes the export's
// bytes does this too. Its milliseconds.
double SyncFileMs(const std::string& path);

// The export of payment 1 (`items` items) as "kemto-bank run" calls it, the connection in
// autocommit (the items reloaded outside any transaction of the host's), against its floors
// measured in turns with it, five rounds, the best time of each: (a) FloorQueryMs of the host's
// item query, (b) `floor_format`, which writes the export's records to a file and gives its
// milliseconds. Reports autocommit_export_ms, floor_query_ms, floor_format_ms and
// autocommit_vs_floor = the export / (a + b).
void AutocommitVsFloor(benchmark::State& state, PaymentFolder& payment, Export exporta,
                       size_t items, const std::function<double()>& floor_format);

}  // namespace kbbench
