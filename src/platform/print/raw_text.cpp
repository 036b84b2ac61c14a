// Raw printer text: the document, its file written whole and renamed into place, and the
// spooler started with an argument vector and waited for (platform/process.h).
#include "platform/print/raw_text.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/kept_objects.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kb::print {

namespace {

// The journal's sink. Kept until the library is unloaded: a line may be noted while the process
// ends.
struct JournalState {
  // Held while the sink is replaced and while it runs, so lines from several threads reach the
  // sink one at a time.
  std::mutex mutex;
  std::function<void(const std::string&)> sink;
};

JournalState& Journal() {
  // Built once on first use, with thread-safe static initialization, and never deleted here.
  static JournalState* state = KeptUntilUnload(new JournalState);
  return *state;
}

std::string SystemReason(int error) { return std::strerror(error); }

// For example, Fail("Cannot create folder", "/out", ENOENT) throws EInOutError with the text:
// Cannot create folder "/out": followed by the system's message for ENOENT.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw EInOutError(what + " \"" + path + "\": " + SystemReason(error));
}

// Splits on any run of whitespace and keeps no quoting, so "-P  lp1 -o raw" gives four words, a
// word can never contain a blank, and empty text gives no words.
std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

}  // namespace

RawPrinterTarget RawPrinterTarget::FromSettings() {
  const Settings& s = Settings::Instance();
  RawPrinterTarget t;
  t.folder = Trim(s.Get("printer", "output_dir", ""));
  if (t.folder.empty()) t.folder = ".";
  // Lower-cased, so "Spooler" is accepted; an empty setting means a file.
  const std::string kind = AnsiLowerCase(Trim(s.Get("printer", "target", "")));
  if (kind.empty() || kind == "file") {
    t.kind = Kind::File;
  } else if (kind == "spooler") {
    t.kind = Kind::Spooler;
  } else {
    throw Exception("printer.target: \"" + kind + "\" is neither \"file\" nor \"spooler\"");
  }
  const std::string program = Trim(s.Get("printer", "spooler", ""));
  // A blank setting keeps the program the target was built with.
  if (!program.empty()) t.program = program;
  t.arguments = SplitBlanks(s.Get("printer", "spooler_args", ""));
  t.timeout_seconds = TimeoutSetting("printer", "spooler_timeout", t.timeout_seconds);
  return t;
}

void RawText::Write(std::string_view utf8) { AppendCp1252(utf8, bytes_); }

// Lines end in CR LF after the Windows-1252 bytes of the text.
void RawText::WriteLn(std::string_view utf8) {
  AppendCp1252(utf8, bytes_);
  bytes_ += "\r\n";
}

// Appended unchanged, with no Windows-1252 conversion.
void RawText::WriteBytes(std::string_view bytes) { bytes_.append(bytes); }

// Resolves the folder to an absolute path and creates it along with any missing parents; a folder
// that already exists is no error.
std::string OutputFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::absolute(folder.empty() ? "." : folder, ec);
  if (ec) Fail("Cannot find folder", folder, ec.value());
  fs::create_directories(dir, ec);
  if (ec) Fail("Cannot create folder", dir.string(), ec.value());
  return dir.string();
}

std::string WriteRawFile(const std::string& folder, const std::string& name,
                         std::string_view bytes) {
  const std::string path =
      (std::filesystem::path(OutputFolder(folder)) / name).lexically_normal().string();
  // Owner-only: boletos, duplicatas and cheque copies carry the payers' names and documents.
  WriteWholeFile(path, bytes, FileAccess::OwnerOnly);
  return path;
}

void SendToPrinter(const RawPrinterTarget& target, const std::string& path) {
  // A file target ends once the file is written.
  if (target.kind == RawPrinterTarget::Kind::File) return;
  std::vector<std::string> words;
  words.push_back(target.program);
  words.insert(words.end(), target.arguments.begin(), target.arguments.end());
  // The argument vector is the program, then the configured arguments, then the file's path last.
  words.push_back(path);
  // The job counts as printed only once the spooler has taken it: its status is waited for.
  const ProgramEnd end = RunProgram(
      words, target.timeout_seconds > 0 ? target.timeout_seconds : kDefaultProgramTimeout, 4096,
      [&](pid_t pid) {
        // Runs once the process has started, so the journal names its pid before the wait.
        NotePrintJournal("sent " + path + " to " + target.program + " (pid " + std::to_string(pid) + ")");
      });
  // A spooler that could not start gets its own message, built from the start error, apart from
  // one that ran and failed.
  if (!end.started)
    throw EInOutError("Cannot start the spooler \"" + target.program + "\" for \"" + path +
                      "\": " + SystemReason(end.start_error));
  const std::string how = end.How();
  NotePrintJournal(target.program + " (pid " + std::to_string(end.pid) + ") " + how);
  if (!end.Succeeded())
    throw EInOutError("The spooler \"" + target.program + "\" for \"" + path + "\" " + how);
}

std::string PrintRawText(const RawPrinterTarget& target, const std::string& name,
                         std::string_view bytes) {
  // The file is written and noted before the spooler runs, so it stays on disk when the spooler
  // throws.
  const std::string path = WriteRawFile(target.folder, name, bytes);
  NotePrintJournal("written " + path);
  SendToPrinter(target, path);
  return path;
}

void SetPrintJournal(std::function<void(const std::string&)> sink) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  j.sink = std::move(sink);
}

void NotePrintJournal(const std::string& line) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  // With no sink set, the line is dropped.
  if (j.sink) j.sink(line);
}

}  // namespace kb::print
