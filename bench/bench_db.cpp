// The database layer: a lookup by key with new binds, as a generator runs one per item, through
// the layer with its statement cache, through the layer with a fresh prepare each time, and on
// raw SQLite with one prepared statement. BM_DbLookupComparison runs all three in one go and
// reports the rates and their ratios (cached/fresh should be 3 or more, layer/raw 1.25 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "processor.h"
#include "sizes.h"

namespace {

const int kLookups = kbbench::Size(100000, 5000);  // in a smoke run, one slice of the comparison
constexpr int kRows = 1000;

const char kLookup[] = "select /*PRG #7326*/ tipo_pessoa, razao_social from kemto_mat.fornecedor where codigo_fornecedor = :codigo";

struct Setup {
  std::unique_ptr<kb::db::Connection> connection = kb::db::Connection::OpenMemory();
  kb::db::Database database;
  std::vector<int64_t> keys;
  Setup() {
    connection->ExecScript(
        "CREATE TABLE KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR NUMBER PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60), "
        "TIPO_PESSOA VARCHAR2(1));"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + std::to_string(kRows) + ") "
        "INSERT INTO KEMTO_MAT.FORNECEDOR SELECT I, 'Fornecedor ' || I, CASE I % 2 WHEN 0 THEN 'F' ELSE 'J' END FROM N;");
    database.AttachHandle(connection.get());
    for (int i = 0; i < kLookups; ++i) keys.push_back(1 + (i * 7919) % kRows);
  }
};

// One short-lived query per lookup, as the system's routines write it, for the keys [first, last).
size_t LayerLoop(Setup& s, size_t first, size_t last) {
  size_t total = 0;
  for (size_t i = first; i < last; ++i) {
    kb::db::Query q(&s.database);
    q.SQL.Add(kLookup);
    q.ParamByName("codigo").SetAsInteger(s.keys[i]);
    q.Open();
    total += q.FieldByName("tipo_pessoa").AsString().size();
  }
  return total;
}
size_t LayerLoop(Setup& s) { return LayerLoop(s, 0, s.keys.size()); }

size_t RawLoop(Setup& s, const std::vector<int64_t>& keys) {
  return kb::db::RawLookupLoop(*s.connection,
                               "SELECT TIPO_PESSOA, RAZAO_SOCIAL FROM KEMTO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = ?1",
                               keys);
}
size_t RawLoop(Setup& s) { return RawLoop(s, s.keys); }

// Seconds a lookup takes in one slice of the keys.
template <typename F>
double PerLookup(F&& f, size_t lookups) {
  auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(f());
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  return d.count() / static_cast<double>(lookups);
}

// The loops in turns, slice by slice of 5 000 lookups, every slice three times, on one
// processor; the fastest slice of each loop counts. The machine is shared: a slice another
// program disturbed is outweighed by the undisturbed ones, for each loop alike.
void BM_DbLookupComparison(benchmark::State& state) {
  Setup s;
  kbbench::OnThisProcessor pinned;
  constexpr size_t kSlice = 5000;
  const size_t kSlices = static_cast<size_t>(kLookups) / kSlice;
  std::vector<std::vector<int64_t>> slices;
  for (size_t i = 0; i < kSlices; ++i)
    slices.emplace_back(s.keys.begin() + static_cast<std::ptrdiff_t>(i * kSlice),
                        s.keys.begin() + static_cast<std::ptrdiff_t>((i + 1) * kSlice));
  for (auto _ : state) {
    double cached = 1e9, fresh = 1e9, raw = 1e9;
    for (size_t round = 0; round < 3 * kSlices; ++round) {
      const size_t slice = round % kSlices, first = slice * kSlice, last = first + kSlice;
      s.connection->SetStatementCache(true);
      cached = std::min(cached, PerLookup([&] { return LayerLoop(s, first, last); }, kSlice));
      raw = std::min(raw, PerLookup([&] { return RawLoop(s, slices[slice]); }, kSlice));
      s.connection->SetStatementCache(false);
      fresh = std::min(fresh, PerLookup([&] { return LayerLoop(s, first, last); }, kSlice));
    }
    s.connection->SetStatementCache(true);
    state.counters["cached_per_s"] = 1 / cached;
    state.counters["fresh_per_s"] = 1 / fresh;
    state.counters["raw_per_s"] = 1 / raw;
    state.counters["cached_vs_fresh"] = fresh / cached;
    state.counters["layer_overhead"] = cached / raw;
  }
}
BENCHMARK(BM_DbLookupComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DbLookupCached(benchmark::State& state) {
  Setup s;
  for (auto _ : state) benchmark::DoNotOptimize(LayerLoop(s));
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_DbLookupCached)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DbLookupFreshPrepare(benchmark::State& state) {
  Setup s;
  s.connection->SetStatementCache(false);
  for (auto _ : state) benchmark::DoNotOptimize(LayerLoop(s));
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_DbLookupFreshPrepare)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DbLookupRawSqlite(benchmark::State& state) {
  Setup s;
  for (auto _ : state) benchmark::DoNotOptimize(RawLoop(s));
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_DbLookupRawSqlite)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
