// The shared helpers of the whole-run remittance benchmarks.
#include "remittance_bench.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/library.h"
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

// Floor (a): SQLite alone, one prepared statement of the host's item query, every column read.
double FloorQueryMs(const PaymentFolder& payment, const std::string& sql, size_t items) {
  const std::string erp = (payment.dir / "erp").string();
  sqlite3* db = nullptr;
  sqlite3_open_v2((erp + "/main.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string attach;
  for (const char* schema : {"KEMTO", "KEMTO_FIN", "KEMTO_MAT", "KEMTO_FIS", "KEMTO_VEN", "KEMTO_COOP"})
    attach += "ATTACH DATABASE '" + erp + "/" + schema + ".db' AS " + schema + ";";
  sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":SEQUENCIAL_PAGAMENTO"), 1);
  sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":DATA_PAGAMENTO"),
                    "2024-03-15 00:00:00", -1, SQLITE_STATIC);
  size_t bytes = 0, rows = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: bytes += static_cast<size_t>(sqlite3_column_int64(stmt, c) & 1); break;
        case SQLITE_FLOAT: bytes += sqlite3_column_double(stmt, c) > 0; break;
        case SQLITE_TEXT:
          sqlite3_column_text(stmt, c);
          bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
          break;
        default: break;
      }
    }
  }
  sqlite3_finalize(stmt);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  if (rows != items) return -1;
  return ms;
}

}  // namespace kbbench
