// The command line's own start: every command is a process of its own, which loads the
// program and its libraries and sets it up before it reads its arguments. BM_CommandLineStart
// reports the processor time of `kemto-bank --version` (cli_start_ms), of starting /bin/true
// (true_ms, the floor of starting any program here) and their ratio, and of the whole 15-item
// Itaú export of the demo database as `kemto-bank run` does it (cli_export_ms): the best of a
// few runs of each, in turns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "processor.h"
#include "sizes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The processor time of one run of the program in `dir`, its output dropped, in milliseconds;
// -1 when it could not start or did not end with status 0.
double RunMs(std::vector<std::string> args, const fs::path& dir) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const double before = kbbench::ChildrenSeconds();
  pid_t pid = 0;
  int status = -1;
  const bool ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                  waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ok ? (kbbench::ChildrenSeconds() - before) * 1000 : -1;
}

void BM_CommandLineStart(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("kb_bench_cli_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (RunMs({KB_KEMTO_BANK, "db", "init", (dir / "demo").string(), "--demo"}, dir) < 0)
    return state.SkipWithError("kemto-bank db init --demo failed");
  // The export on a fresh copy of the demo database each time (it records its payment as sent).
  auto export_ms = [&] {
    fs::remove_all(dir / "erp");
    fs::remove_all(dir / "remessa");
    fs::copy(dir / "demo", dir / "erp", fs::copy_options::recursive);
    fs::create_directories(dir / "remessa");
    return RunMs({KB_KEMTO_BANK, "run", "ex_gera_pagamento_eletronico_itau", (dir / "erp").string(),
                  "--pagamento", "1", "--yes"},
                 dir);
  };
  const int rounds = kbbench::Size(10, 1);
  for (auto _ : state) {
    double start = 1e9, floor = 1e9, run = 1e9;
    for (int r = 0; r < rounds; ++r) {
      const double s = RunMs({KB_KEMTO_BANK, "--version"}, dir);
      const double t = RunMs({"/bin/true"}, dir);
      const double e = export_ms();
      if (s < 0 || t < 0 || e < 0) {
        state.SkipWithError("a command failed");
        break;
      }
      start = std::min(start, s), floor = std::min(floor, t), run = std::min(run, e);
    }
    state.counters["cli_start_ms"] = start;
    state.counters["true_ms"] = floor;
    state.counters["cli_start_vs_true"] = start / floor;
    state.counters["cli_export_ms"] = run;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CommandLineStart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
