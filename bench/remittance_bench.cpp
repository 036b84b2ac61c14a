// The shared helpers of the whole-run remittance benchmarks.
#include "remittance_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/library.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"

namespace kbbench {

namespace fs = std::filesystem;

long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

PaymentFolder::PaymentFolder(const std::string& name)
    : dir(fs::temp_directory_path() / ("kb_bench_" + name + "_" + std::to_string(::getpid()))) {
  fs::remove_all(dir);
  fs::create_directories(dir / "remessa");
  connection = kb::db::Connection::CreateFolder((dir / "erp").string(), false);
}

PaymentFolder::~PaymentFolder() {
  connection.reset();
  fs::remove_all(dir);
}

void PaymentFolder::Reset() {
  connection->ExecScript(
      "UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL;\n");
  for (const auto& entry : fs::directory_iterator(dir / "remessa")) fs::remove(entry.path());
}

ExportRun RunExport(benchmark::State& state, PaymentFolder& payment, Export exporta,
                    bool host_transaction) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
  };
  state.PauseTiming();
  ExportRun run;
  payment.Reset();
  kb::ui::ScriptedUi ui;
  kb::ui::ScopedUi scope(ui);
  ui.ExpectMessageContaining(kb::ui::MsgDlgType::Information, " gerado !");
  if (host_transaction) payment.connection->StartTransaction();
  {
    kb::frame::Library library;
    DBSync(nullptr, payment.connection.get(), nullptr);
    kb::host::TF_Enviar_Pagamento_Banco form(&kb::frame::Data_Base());
    kb::host::TF_Enviar_Pagamento_Banco_Senha senha;
    auto start = Clock::now();
    form.LoadPayment(1);
    run.host_open_ms = ms(start);
    run.sql_arquivo = form.sql_arquivo;
    ResetPeakMemory();
    const long before = PeakMemoryKb();
    state.ResumeTiming();
    start = Clock::now();
    kb::host::TF_Enviar_Pagamento_Banco* ref = &form;
    exporta(&ref, &senha);
    run.export_ms = ms(start);
    state.PauseTiming();
    run.peak_kb = std::max(0L, PeakMemoryKb() - before);
    LibExit();
  }
  if (host_transaction) payment.connection->Commit();
  run.sent = ui.Failures().empty() && ui.Pending().empty();
  state.ResumeTiming();
  return run;
}

// Floor (a): SQLite alone, one plain prepared statement of the host's item query (translated as
// the database layer translates it, on a connection with the system's SQL functions), every row
// stepped and every column read. -1 when the query does not give the payment's items.
double FloorQueryMs(const PaymentFolder& payment, const std::string& sql, size_t items) {
  const auto connection =
      kb::db::Connection::OpenFolder((payment.dir / "erp").string(), kb::db::Connection::Access::ReadOnly);
  const auto start = std::chrono::steady_clock::now();
  const kb::db::RawResult raw =
      kb::db::RawRun(*connection, sql,
                     {{"SEQUENCIAL_PAGAMENTO", kb::Variant(int64_t{1})},
                      {"DATA_PAGAMENTO", kb::Variant(std::string("2024-03-15 00:00:00"))}});
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (raw.rows != items) return -1;
  return ms;
}

double SyncFileMs(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& name : {path, fs::path(path).parent_path().string()}) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fsync(fd);
    ::close(fd);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void AutocommitVsFloor(benchmark::State& state, PaymentFolder& payment, Export exporta,
                       size_t items, const std::function<double()>& floor_format) {
  constexpr double kNone = 1e300;
  for (auto _ : state) {
    double run = kNone, query = kNone, format = kNone;
    for (int round = 0; round < 5; ++round) {
      const ExportRun r = RunExport(state, payment, exporta, false);
      if (!r.sent) return state.SkipWithError("the run did not end with its success message");
      run = std::min(run, r.export_ms);
      state.PauseTiming();
      const double q = FloorQueryMs(payment, r.sql_arquivo, items);
      if (q < 0) return state.SkipWithError("floor (a) read another count");
      query = std::min(query, q);
      format = std::min(format, floor_format());
      state.ResumeTiming();
    }
    state.counters["autocommit_export_ms"] = run;
    state.counters["floor_query_ms"] = query;
    state.counters["floor_format_ms"] = format;
    state.counters["autocommit_vs_floor"] = run / (query + format);
  }
}

}  // namespace kbbench
