// The database layer: a lookup by key with new binds, as a generator runs one per item, through
// the layer with its statement cache, through the layer with a fresh prepare each time, and on
// raw SQLite with one prepared statement. BM_DbLookupComparison runs all three in one go and
// reports the rates and their ratios (cached/fresh should be 3 or more, layer/raw 1.5 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace {

constexpr int kLookups = 100000;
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

// One short-lived query per lookup, as the system's routines write it.
size_t LayerLoop(Setup& s) {
  size_t total = 0;
  for (int64_t key : s.keys) {
    kb::db::Query q(&s.database);
    q.SQL.Add(kLookup);
    q.ParamByName("codigo").SetAsInteger(key);
    q.Open();
    total += q.FieldByName("tipo_pessoa").AsString().size();
  }
  return total;
}

size_t RawLoop(Setup& s) {
  return kb::db::RawLookupLoop(*s.connection,
                               "SELECT TIPO_PESSOA, RAZAO_SOCIAL FROM KEMTO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = ?1",
                               s.keys);
}

template <typename F>
double Rate(F&& f) {
  auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(f());
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  return kLookups / d.count();
}

// The three loops in turns, five rounds, the best rate of each (the machine is shared, so the
// best round is the one least disturbed).
void BM_DbLookupComparison(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    double cached = 0, fresh = 0, raw = 0;
    for (int round = 0; round < 5; ++round) {
      s.connection->SetStatementCache(true);
      cached = std::max(cached, Rate([&] { return LayerLoop(s); }));
      raw = std::max(raw, Rate([&] { return RawLoop(s); }));
      s.connection->SetStatementCache(false);
      fresh = std::max(fresh, Rate([&] { return LayerLoop(s); }));
    }
    s.connection->SetStatementCache(true);
    state.counters["cached_per_s"] = cached;
    state.counters["fresh_per_s"] = fresh;
    state.counters["raw_per_s"] = raw;
    state.counters["cached_vs_fresh"] = cached / fresh;
    state.counters["layer_overhead"] = raw / cached;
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
