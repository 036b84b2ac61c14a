// Raw printer text: a document of Windows-1252 bytes with CR LF line ends ("Dup.txt",
// "Cheque.txt", a matrix printer's ESC/P stream), written whole into the output folder as an
// output file (platform/files.h), then handed to the printer target: kept as a file, or
// given to a spooler started with an argument vector (never a shell). The spooler is waited for,
// up to a time-out: a document counts as printed only once the spooler took it (ended with
// status 0); one that is still running when the time-out passes is ended and counts as failed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace kb::print {

// Where raw printer text goes.
struct RawPrinterTarget {
  enum class Kind { File, Spooler };
  std::string folder = ".";                 // the output folder
  Kind kind = Kind::File;                   // File: written only; Spooler: then sent
  std::string program = "lp";               // the spooler, found on PATH when it has no "/"
  std::vector<std::string> arguments;       // fixed arguments, before the file's path
  double timeout_seconds = kDefaultProgramTimeout;  // how long the spooler may take (> 0)

  // From the [printer] settings: output_dir (default "."), target ("file", the default, or
  // "spooler"), spooler (default "lp"), spooler_args (fixed arguments separated by blanks),
  // spooler_timeout (seconds, a fraction allowed; default 300). Raises kb::Exception for a
  // target it does not know or a time-out that is no number above 0.
  static RawPrinterTarget FromSettings();
};

// A raw text document: text (UTF-8) goes in as Windows-1252 (a character without a form there
// becomes "?"), lines end with CR LF; bytes go in as they are.
class RawText {
 public:
  void Write(std::string_view utf8);
  void WriteLn(std::string_view utf8 = {});
  void WriteBytes(std::string_view bytes);
  const std::string& bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

// The output folder made absolute ("" is the current folder) and made when missing. Raises
// EInOutError naming the folder and the reason when it cannot be found or made.
std::string OutputFolder(const std::string& folder);

// Writes the bytes as folder/name, an owner-only output file (OutputFile): the folder is made
// when missing, a plain file of that name is replaced whole, and a name that is no plain file
// (a link, a folder, a device, a FIFO) is refused before writing. Returns the absolute path.
// Raises EInOutError with the path and the reason; nothing is left behind then.
std::string WriteRawFile(const std::string& folder, const std::string& name,
                         std::string_view bytes);

// Hands a written file to the target. File: nothing more. Spooler: starts the program with its
// fixed arguments and the path as one more argument, without a shell, in a process group of
// its own, and waits for its end up to the target's time-out; its output and exit status reach
// the print journal. A spooler that ends is taken at its end, whatever it started that still
// holds its output (left to run); one still running at the time-out is ended with its whole
// group (SIGTERM, then SIGKILL for what is left after a moment). Raises EInOutError when the
// spooler cannot be started, does not end with status 0 or did not end in time (the file stays
// written).
void SendToPrinter(const RawPrinterTarget& target, const std::string& path);

// WriteRawFile and SendToPrinter in one step; notes the path in the print journal.
std::string PrintRawText(const RawPrinterTarget& target, const std::string& name,
                         std::string_view bytes);

// The print journal: a line for each file written, each spooler started and each spooler's
// end. The sink (none at first: lines are dropped) gets one line at a time; a host that sets
// it clears it before what it uses goes away.
void SetPrintJournal(std::function<void(const std::string&)> sink);
void NotePrintJournal(const std::string& line);

}  // namespace kb::print
