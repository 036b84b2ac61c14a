// The spooler behind the print system: programs started with an argument vector and waited for
// up to the printer's time-out (platform/process.h).
#include "platform/report/printers.h"

#include <unistd.h>

#include "platform/errors.h"
#include "platform/private_folder.h"
#include "platform/process.h"
#include "platform/report/form_report.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kb::report {

namespace {

// Both spooler programs run through this helper, which waits up to the [printer] spooler_timeout
// setting, or kDefaultProgramTimeout when that setting is absent.
ProgramEnd Run(const std::vector<std::string>& args) {
  return RunProgram(args, TimeoutSetting("printer", "spooler_timeout", kDefaultProgramTimeout),
                    1 << 20);
}

std::vector<std::string> NonEmptyLines(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string current;
  // Appending the separator flushes the last piece. A newline or carriage return also ends a
  // piece, so blank and padded pieces drop out: "a; b;;\r\nc" gives "a", "b", "c".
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

// A function-local static, so it is null before anything is installed; null means the built-in
// spooler is used.
PrintSystem*& Installed() {
  static PrintSystem* installed = nullptr;
  return installed;
}

}  // namespace

std::vector<std::string> SpoolerPrintSystem::Printers() {
  const Settings& s = Settings::Instance();
  // A non-blank printers setting replaces the listing program; its text is split at ';' and at
  // line ends.
  if (auto listed = s.Get("printer", "printers"); listed && !Trim(*listed).empty())
    return NonEmptyLines(*listed, ';');
  const ProgramEnd ran = Run({Programa("printer_list", "lpstat"), "-e"});
  // A list program that cannot start, fails or runs late yields no printers rather than an error.
  if (!ran.Succeeded()) return {};
  return NonEmptyLines(ran.output, '\n');
}

void SpoolerPrintSystem::Submit(const PrintJob& job) {
  const std::string spooler = Programa("pdf_spooler", "lp");
  // Copies below 1 are sent as one, so a job with copies 0 still prints once.
  std::vector<std::string> args = {spooler, "-n", std::to_string(job.copies < 1 ? 1 : job.copies)};
  if (!job.title.empty()) {
    args.push_back("-t");
    args.push_back(job.title);
  }
  if (!job.printer.empty()) {
    args.push_back("-d");
    args.push_back(job.printer);
  }
  // The "--" ends the options, so a file name beginning with '-' is still taken as the file.
  args.push_back("--");
  args.push_back(job.file);
  const ProgramEnd ran = Run(args);
  // Checked in this order: not started, then timed out, then a failed exit, whose output becomes
  // the reason.
  if (!ran.started) throw Exception("The spooler " + spooler + " could not be started");
  if (ran.late) throw Exception("The spooler " + spooler + " " + ran.How());
  if (!ran.Succeeded())
    throw Exception("The spooler " + spooler + " refused the job: " + Trim(ran.output));
}

PrintSystem& ThePrintSystem() {
  static SpoolerPrintSystem spooler;
  return Installed() ? *Installed() : spooler;
}

void SetPrintSystem(PrintSystem* system) { Installed() = system; }

// The previous pointer is kept, so nested scopes restore in reverse order, and the outermost goes
// back to null and so to the spooler.
ScopedPrintSystem::ScopedPrintSystem(PrintSystem& system) : previous_(Installed()) {
  Installed() = &system;
}

ScopedPrintSystem::~ScopedPrintSystem() { Installed() = previous_; }

void PrintForm(const FormReport& form) {
  PrintSystem& system = ThePrintSystem();
  const std::string bytes = form.RenderPdf();
  const std::vector<std::string> printers = system.Printers();
  PrintJob job;
  // A negative or too-large index leaves the printer blank, which selects the system's default.
  if (form.PrinterIndex >= 0 && static_cast<size_t>(form.PrinterIndex) < printers.size())
    job.printer = printers[static_cast<size_t>(form.PrinterIndex)];
  job.title = form.ReportTitle.empty() ? form.Name : form.ReportTitle;
  job.file = WriteNewFile(PrivateTempFolder(), "impressao-", ".pdf", bytes);
  // The temporary PDF is unlinked on both paths, and the spooler's exception is rethrown
  // unchanged.
  try {
    system.Submit(job);
  } catch (...) {
    ::unlink(job.file.c_str());
    throw;
  }
  ::unlink(job.file.c_str());
}

}  // namespace kb::report
