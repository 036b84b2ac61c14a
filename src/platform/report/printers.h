// The system's printers as the forms see them: the list of installed printers and a print
// queue that takes a PDF file. The spooler behind it is a program started with an argument
// vector (never a shell): `lp` unless the settings name another; the printer list comes from
// the settings when they give one, else from `lpstat -e`. Tests install a fake.
//
// Settings, section [printer] (beside the raw printer text's keys): pdf_spooler (the program
// that queues a PDF file, default "lp"), printer_list (the program that lists the printers,
// default "lpstat"), printers (the printers, separated by ";", in place of the list's). Both
// programs are waited for up to spooler_timeout, as the raw printer text's spooler is: one that
// has not ended by then is ended with what it started, a job of it counts as not printed and a
// list of it as no printers.
#pragma once

#include <string>
#include <vector>

namespace kb::report {

class FormReport;

struct PrintJob {
  std::string file;     // a PDF file
  std::string printer;  // "" for the system's default printer
  std::string title;    // the job's name
  int copies = 1;
};

class PrintSystem {
 public:
  virtual ~PrintSystem() = default;
  // The installed printers, in the system's order.
  virtual std::vector<std::string> Printers() = 0;
  // Queues the file; raises kb::Exception with the spooler's reason when it refuses it.
  virtual void Submit(const PrintJob& job) = 0;
};

// The spooler of the settings. It is waited for: a job it refuses, or that it has not taken
// within the time-out, is an error.
class SpoolerPrintSystem : public PrintSystem {
 public:
  std::vector<std::string> Printers() override;
  void Submit(const PrintJob& job) override;
};

// The print system the library uses (the spooler unless one is installed).
PrintSystem& ThePrintSystem();
void SetPrintSystem(PrintSystem* system);  // nullptr: back to the spooler

class ScopedPrintSystem {
 public:
  explicit ScopedPrintSystem(PrintSystem& system);
  ~ScopedPrintSystem();
  ScopedPrintSystem(const ScopedPrintSystem&) = delete;
  ScopedPrintSystem& operator=(const ScopedPrintSystem&) = delete;

 private:
  PrintSystem* previous_;
};

// Prints a form: its pages as a PDF in the user's private temporary folder, queued to the
// printer of its PrinterIndex (the default printer when the index is outside the list), one
// copy, named by its ReportTitle; the file is deleted once the spooler has taken it.
void PrintForm(const FormReport& form);

}  // namespace kb::report
