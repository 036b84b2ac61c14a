// The runtime's hot paths in a remittance run: amounts to zero masks, names folded and cut to
// their field, and the record encoded to Windows-1252.
#include <benchmark/benchmark.h>

#include "common/rotinas.h"
#include "platform/format.h"
#include "platform/text.h"

static void BM_AmountZeroMask(benchmark::State& state) {
  double v = 1234.56;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kb::FormatFloat("000000000000000", v * 100));
    v += 0.01;
  }
}
BENCHMARK(BM_AmountZeroMask);

static void BM_NameField(benchmark::State& state) {
  const std::string name = "Construções e Incorporações São João d'Ávila Ltda";
  for (auto _ : state) {
    benchmark::DoNotOptimize(kb::CutPadRight(kb::AnsiUpperCase(kb::common::TiraAcentos(name)), 30));
  }
}
BENCHMARK(BM_NameField);

static void BM_EncodeRecord(benchmark::State& state) {
  const std::string record = kb::PadRight("34100011J0000000000SÃO JOÃO – “PAGO”", 240);
  for (auto _ : state) benchmark::DoNotOptimize(kb::EncodeCp1252(record));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 240);
}
BENCHMARK(BM_EncodeRecord);
