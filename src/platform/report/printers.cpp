// The spooler behind the print system: programs started with posix_spawnp and an argument
// vector, their output read through a pipe.
#include "platform/report/printers.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/private_folder.h"
#include "platform/report/form_report.h"
#include "platform/settings.h"
#include "platform/text.h"

extern char** environ;

namespace kb::report {

namespace {

struct Ran {
  bool started = false;
  int status = -1;     // the exit status when started
  std::string output;  // standard output and error
};

Ran Run(const std::vector<std::string>& args) {
  Ran ran;
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) return ran;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fd[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fd[1]);
  if (rc == 0) {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(pipe_fd[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      ran.output.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(pipe_fd[0]);
  if (rc != 0) return ran;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ran.started = true;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::vector<std::string> NonEmptyLines(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text + separator) {
    if (c == separator || c == '\n' || c == '\r') {
      const std::string t = Trim(current);
      if (!t.empty()) out.push_back(t);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

// A program of the settings, or its default when the setting is missing or blank.
std::string Programa(const char* key, const char* fallback) {
  const std::string v = Trim(Settings::Instance().Get("printer", key, ""));
  return v.empty() ? fallback : v;
}

PrintSystem*& Installed() {
  static PrintSystem* installed = nullptr;
  return installed;
}

}  // namespace

std::vector<std::string> SpoolerPrintSystem::Printers() {
  const Settings& s = Settings::Instance();
  if (auto listed = s.Get("printer", "printers"); listed && !Trim(*listed).empty())
    return NonEmptyLines(*listed, ';');
  const Ran ran = Run({Programa("printer_list", "lpstat"), "-e"});
  if (!ran.started || ran.status != 0) return {};
  return NonEmptyLines(ran.output, '\n');
}

void SpoolerPrintSystem::Submit(const PrintJob& job) {
  const std::string spooler = Programa("pdf_spooler", "lp");
  std::vector<std::string> args = {spooler, "-n", std::to_string(job.copies < 1 ? 1 : job.copies)};
  if (!job.title.empty()) {
    args.push_back("-t");
    args.push_back(job.title);
  }
  if (!job.printer.empty()) {
    args.push_back("-d");
    args.push_back(job.printer);
  }
  args.push_back("--");
  args.push_back(job.file);
  const Ran ran = Run(args);
  if (!ran.started) throw Exception("The spooler " + spooler + " could not be started");
  if (ran.status != 0)
    throw Exception("The spooler " + spooler + " refused the job: " + Trim(ran.output));
}

PrintSystem& ThePrintSystem() {
  static SpoolerPrintSystem spooler;
  return Installed() ? *Installed() : spooler;
}

void SetPrintSystem(PrintSystem* system) { Installed() = system; }

ScopedPrintSystem::ScopedPrintSystem(PrintSystem& system) : previous_(Installed()) {
  Installed() = &system;
}

ScopedPrintSystem::~ScopedPrintSystem() { Installed() = previous_; }

void PrintForm(const FormReport& form) {
  PrintSystem& system = ThePrintSystem();
  const std::string bytes = form.RenderPdf();
  const std::vector<std::string> printers = system.Printers();
  PrintJob job;
  if (form.PrinterIndex >= 0 && static_cast<size_t>(form.PrinterIndex) < printers.size())
    job.printer = printers[static_cast<size_t>(form.PrinterIndex)];
  job.title = form.ReportTitle.empty() ? form.Name : form.ReportTitle;
  job.file = WriteNewFile(PrivateTempFolder(), "impressao-", ".pdf", bytes);
  try {
    system.Submit(job);
  } catch (...) {
    ::unlink(job.file.c_str());
    throw;
  }
  ::unlink(job.file.c_str());
}

}  // namespace kb::report
