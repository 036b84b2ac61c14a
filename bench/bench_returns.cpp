// Reading a 100 000-item CNAB 240 return file whose every item is in an on-disk database:
// the whole reader run, the same file through a plain line-splitting loop, and the item
// lookups alone, so that the run's time can be seen to go to the lookups. BM_ReturnReaderVsFloor
// reports reader_vs_floor: the reader's run ÷ (the same lookups on one plain prepared statement
// + the plain line split), measured in turns in the same run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "frame/data_module.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "platform/textfile.h"
#include "returns/cnab240.h"
#include "returns/return_run.h"
#include "returns/returns.h"
#include "processor.h"
#include "return_bench.h"
#include "sizes.h"

namespace {

const int kItems = kbbench::Size(100000, 300);
const int kPerBatch = kbbench::Size(10000, 100);

std::string Field(std::string line, int pos, const std::string& text) {
  line.replace(pos - 1, text.size(), text);
  return line;
}

std::string Zeros(long value, size_t width) {
  std::string s = std::to_string(value);
  return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// An Itaú return for items 1 to kItems: one segment A per item, paid, in batches.
void WriteReturnFile(const std::string& path) {
  kb::TextFileWriter w;
  w.Rewrite(path);
  const std::string blank(240, ' ');
  w.WriteLn(Field(Field(Field(blank, 1, "341"), 4, "0000"), 8, "0"));
  for (int first = 1; first <= kItems; first += kPerBatch) {
    const std::string lote = Zeros(first / kPerBatch + 1, 4);
    w.WriteLn(Field(Field(Field(Field(blank, 1, "341"), 4, lote), 8, "1"), 12, "01"));
    for (int item = first; item < first + kPerBatch && item <= kItems; ++item) {
      std::string l = blank;
      l = Field(l, 1, "341");
      l = Field(l, 4, lote);
      l = Field(l, 8, "3");
      l = Field(l, 9, Zeros(item - first + 1, 5));
      l = Field(l, 14, "A000000");
      l = Field(l, 21, "001");
      l = Field(l, 24, "01234");
      l = Field(l, 29, "5");
      l = Field(l, 30, Zeros(item, 12));
      l = Field(l, 42, "6");
      l = Field(l, 44, "FORNECEDOR " + std::to_string(item));
      l = Field(l, 74, std::to_string(item));
      l = Field(l, 94, "15082025");
      l = Field(l, 120, Zeros(item % 100000 + 100, 15));
      l = Field(l, 155, "15082025");
      l = Field(l, 163, Zeros(item % 100000 + 100, 15));
      l = Field(l, 231, "00");
      w.WriteLn(l);
    }
    w.WriteLn(Field(Field(Field(blank, 1, "341"), 4, lote), 8, "5"));
  }
  w.WriteLn(Field(Field(Field(blank, 1, "341"), 4, "9999"), 8, "9"));
  w.Close();
}

// The on-disk database with every item, the data module on it, and the file.
struct Setup {
  kbbench::ReturnItemsFolder folder{"kb_bench_returns", kItems, 341};
  std::string& dir = folder.dir;
  std::unique_ptr<kb::db::Connection>& connection = folder.connection;
  std::string file = dir + "/itau.ret";

  Setup() { WriteReturnFile(file); }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in MiB.
double StatusMiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Peak memory of what runs between Start and Report: the resident high-water mark is reset to
// the resident size at the start, so the peak less the start is what the run added.
class PeakMemory {
 public:
  void Start() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    start_ = StatusMiB("VmRSS:");
  }
  void Report(benchmark::State& state) const {
    state.counters["rss_start_MiB"] = start_;
    state.counters["peak_added_MiB"] = StatusMiB("VmHWM:") - start_;
  }

 private:
  double start_ = 0;
};

void BM_ReturnReader_Itau100k(benchmark::State& state) {
  Setup& s = TheSetup();
  kb::host::TF_Processar_Retorno form(&kb::frame::Data_Base());
  kb::host::TF_Processar_Retorno* form_var = &form;
  form.Edit2->Text = s.file;
  PeakMemory memory;
  memory.Start();
  for (auto _ : state) {
    kb::returns::ProcessarRetornoItau(form_var);
    if (form.Q_Retorno->RecordCount() != kItems) state.SkipWithError("not every item was found");
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  memory.Report(state);
}
BENCHMARK(BM_ReturnReader_Itau100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file through a plain loop that splits it into lines.
size_t SplitLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  size_t details = 0;
  while (std::getline(in, line)) details += line.size() > 8 && line[7] == '3';
  return details;
}

double MsOf(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The reader, the lookups on one plain prepared statement and the plain line split in turns,
// five rounds, inside the host's transaction (as "kemto-bank run" calls a reader); the best time
// of each (the machine is shared) and the ratio.
void BM_ReturnReaderVsFloor(benchmark::State& state) {
  Setup& s = TheSetup();
  kbbench::OnThisProcessor pinned;
  kb::host::TF_Processar_Retorno form(&kb::frame::Data_Base());
  kb::host::TF_Processar_Retorno* form_var = &form;
  form.Edit2->Text = s.file;
  std::string sql;
  for (const std::string& line : kb::returns::cnab240::ItemLookupSql("/*PRG# 7327*/")) sql += line + "\r\n";
  std::vector<double> keys;
  for (int item = 1; item <= kItems; ++item) keys.push_back(item);
  for (auto _ : state) {
    double reader = 1e300, lookups = 1e300, split = 1e300;
    s.connection->StartTransaction();
    for (int round = 0; round < 5; ++round) {
      reader = std::min(reader, MsOf([&] { kb::returns::ProcessarRetornoItau(form_var); }));
      if (form.Q_Retorno->RecordCount() != kItems) return state.SkipWithError("not every item was found");
      kb::db::RawResult raw;
      lookups = std::min(lookups, MsOf([&] { raw = kb::db::RawRun(*s.connection, sql, {}, "sequencial", keys); }));
      if (raw.rows != static_cast<uint64_t>(kItems)) return state.SkipWithError("the plain lookups missed items");
      split = std::min(split, MsOf([&] { benchmark::DoNotOptimize(SplitLines(s.file)); }));
    }
    s.connection->Commit();
    state.counters["reader_ms"] = reader;
    state.counters["floor_lookups_ms"] = lookups;
    state.counters["floor_split_ms"] = split;
    state.counters["reader_vs_floor"] = reader / (lookups + split);
  }
}
BENCHMARK(BM_ReturnReaderVsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same file through the plain line split alone.
void BM_ReturnFile_PlainLineSplit(benchmark::State& state) {
  Setup& s = TheSetup();
  PeakMemory memory;
  memory.Start();
  for (auto _ : state) benchmark::DoNotOptimize(SplitLines(s.file));
  state.SetItemsProcessed(state.iterations() * kItems);
  memory.Report(state);
}
BENCHMARK(BM_ReturnFile_PlainLineSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reader's own reading: the file decoded line by line and every field of a segment A
// taken out, without lookups.
void BM_ReturnFile_RecordFields(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    kb::TextFileReader in;
    in.Reset(s.file);
    std::string line;
    kb::returns::Record record;
    size_t total = 0;
    while (in.ReadLn(line)) {
      record.Assign(std::move(line));
      if (record.Field(8, 1) != "3") continue;
      for (auto [pos, len] : {std::pair{74, 20}, {44, 30}, {21, 3}, {24, 5}, {29, 1}, {30, 12},
                              {42, 1}, {120, 15}, {163, 15}, {94, 8}, {155, 8}, {231, 2}})
        total += record.Field(pos, len).size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ReturnFile_RecordFields)->Unit(benchmark::kMillisecond)->Iterations(3);

// The item lookups alone, one short-lived query per item as the reader makes them.
void BM_ReturnReader_LookupsOnly(benchmark::State& state) {
  TheSetup();
  kb::StringList sql;
  for (const std::string& line : kb::returns::cnab240::ItemLookupSql("/*PRG# 7327*/")) sql.Add(line);
  for (auto _ : state) {
    size_t found = 0;
    for (int item = 1; item <= kItems; ++item) {
      kb::db::Query q(&kb::frame::Data_Base());
      q.SQL = sql;
      q.ParamByName("sequencial").SetAsFloat(item);
      q.Open();
      found += !q.IsEmpty();
    }
    if (found != static_cast<size_t>(kItems)) state.SkipWithError("not every item was found");
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ReturnReader_LookupsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
