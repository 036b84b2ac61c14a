// The benchmark program (each room adds a bench_<room>.cpp beside this file). It ends with
// status 1 when a benchmark reported an error (SkipWithError), not only when one crashed, so
// a failed benchmark stops whoever runs it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "sizes.h"

namespace kbbench {

bool Smoke() {
  static const bool smoke = [] {
    const char* value = std::getenv("KB_BENCH_SMOKE");
    return value && *value && std::string(value) != "0";
  }();
  return smoke;
}

}  // namespace kbbench

namespace {

// The reporter the command line chose, noting each run that ended in an error.
class FailureReporter : public benchmark::BenchmarkReporter {
 public:
  explicit FailureReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}
  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) failed_.push_back(run.benchmark_name() + ": " + run.error_message);
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }
  const std::vector<std::string>& Failed() const { return failed_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::vector<std::string> failed_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  FailureReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const std::string& f : reporter.Failed()) std::cerr << "kb_bench: failed: " << f << "\n";
  return reporter.Failed().empty() ? 0 : 1;
}
