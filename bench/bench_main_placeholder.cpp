// The benchmark program; each room adds a bench_<room>.cpp beside this file.
#include <benchmark/benchmark.h>

static void BM_Nothing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(BM_Nothing);
