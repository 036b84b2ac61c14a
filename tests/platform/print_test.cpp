// The printer layers: the matrix printer's job course and misuse, its ESC/P and text pages, the
// delivery by the printer itself (preview, spooler), and raw printer text written into place and
// handed to a spooler started without a shell.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/print/raw_text.h"
#include "platform/print/rdprint.h"
#include "platform/settings.h"
#include "support/golden.h"
#include "support/processes.h"
#include "support/test_ui.h"

namespace kb::print {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path_(fs::temp_directory_path() / ("kb_print_" + name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string Read(const fs::path& p) { return kb::testing::ReadBytes(p.string()); }

// The print journal's lines while it lives.
class Journal {
 public:
  Journal() {
    SetPrintJournal([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~Journal() { SetPrintJournal(nullptr); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A spooler script that writes its argument count and arguments to `record`.
std::string FakeSpooler(const fs::path& folder, const fs::path& record, int status) {
  const std::string path = (folder / "fake-lp").string();
  std::ofstream out(path);
  out << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
      << record.string() << "'\necho 'request id is fake-1'\nexit " << status << "\n";
  out.close();
  ::chmod(path.c_str(), 0755);
  return path;
}

// The printer target that writes into `folder` and hands each file to the spooler `program`.
RawPrinterTarget SpoolerInto(const fs::path& folder, std::string program) {
  RawPrinterTarget target;
  target.folder = folder.string();
  target.kind = RawPrinterTarget::Kind::Spooler;
  target.program = std::move(program);
  return target;
}

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(PrintComponent, MisuseShowsTheComponentsErrorDialogAndDoesNothingElse) {
  struct Case {
    const char* what;
    void (*steps)(TRDprint&);
    const char* message;
  };
  const Case kCases[] = {
      {"Abrir twice", [](TRDprint& p) { p.Abrir(); p.Abrir(); },
       "Já existe um relatório aberto nesta impressora."},
      {"Imp without a job", [](TRDprint& p) { p.Imp(1, 1, "x"); },
       "Não há relatório aberto nesta impressora."},
      {"Novapagina without a job", [](TRDprint& p) { p.Novapagina(); },
       "Não há relatório aberto nesta impressora."},
      {"Fechar without a job", [](TRDprint& p) { EXPECT_FALSE(p.Fechar()); },
       "Não há relatório aberto nesta impressora."},
      {"column 0", [](TRDprint& p) { p.Abrir(); p.Imp(3, 0, "x"); },
       "Posição inválida: linha 3, coluna 0."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    kb::testing::TestUi ui;
    ui.ExpectMessage(ui::MsgDlgType::Error, c.message);
    PrintRecorder recorder;
    TRDprint p;
    p.SetSaida(&recorder);
    c.steps(p);
    if (p.JobOpen()) {
      // The job open before the misuse goes on as it was.
      p.Imp(1, 1, "segue");
      p.Abortar();
      ASSERT_EQ(1u, recorder.Jobs().size());
      ASSERT_EQ(1u, recorder.Jobs()[0].paginas.size());
      EXPECT_EQ(1u, recorder.Jobs()[0].paginas[0].itens.size());
    } else {
      EXPECT_TRUE(recorder.Jobs().empty());
    }
  }
}

TEST(PrintComponent, CancelledSetupAbandonsTheJobAndAnAbortedJobFreesTheNextAbrir) {
  kb::testing::TestUi ui;
  ui.ExpectPrintDialog(false).ExpectPrintDialog(true);
  PrintRecorder recorder;
  TRDprint p;
  p.SetSaida(&recorder);

  p.Abrir();
  p.Imp(1, 1, "a");
  EXPECT_FALSE(p.Setup());
  p.Imp(2, 1, "after the cancel");  // ignored, without a dialog
  EXPECT_FALSE(p.Fechar());         // nothing, without a dialog

  p.Abrir();
  p.Imp(1, 1, "b");
  p.Abortar();  // an error inside the job

  p.Abrir();  // not refused
  p.Copias = 3;  // settable while the job is open
  p.ImpF(1, 2, "c", negrito);
  EXPECT_TRUE(p.Setup());
  EXPECT_TRUE(p.Fechar());

  ASSERT_EQ(3u, recorder.Jobs().size());
  EXPECT_EQ(
      "Trabalho 1: S10cpp, 80 colunas, 66 linhas, Seis\nPagina 1\n1,1 [a]\n"
      "Eventos: Abrir; Setup: cancelado; Fechar: nada impresso\n"
      "Trabalho 2: S10cpp, 80 colunas, 66 linhas, Seis\nPagina 1\n1,1 [b]\n"
      "Eventos: Abrir; Abortado\n"
      "Trabalho 3: S10cpp, 80 colunas, 66 linhas, Seis\nPagina 1\n1,2 negrito [c]\n"
      "Eventos: Abrir; Setup: confirmado; Fechar: entregue\n",
      PrintRecorder::Dump(recorder.Jobs()));
  EXPECT_EQ(3, recorder.Jobs()[2].copias);
  EXPECT_EQ(1u, recorder.Delivered().size());
}

TEST(PrintRender, EscPPageWithMixedPitchesAndBoldLandsOnItsColumns) {
  PrintJob job;
  job.fonte = TFonteTamanho::S12cpp;
  job.linhas = 24;
  job.lpp = TTamanhoQteLPP::Oito;
  job.paginas.emplace_back();
  job.paginas[0].itens = {{1, 1, "Título", normal},
                          {4, 5, "20cpi", comp20},
                          {2, 67, "15/04/2024", negrito | comp12},
                          {2, 10, "17cpi", comp17}};
  EXPECT_TRUE(kb::testing::MatchesGolden("printing/escp_pagina.prn", RenderEscP(job)));
}

TEST(PrintRender, TextPagesHoldTheChosenPagesTimesTheCopies) {
  PrintJob job;
  job.linhas = 3;
  job.paginas.resize(3);
  job.paginas[1].itens = {{1, 3, "abc", normal}, {1, 4, "X", comp17}, {4, 1, "além", normal}};
  job.paginas[2].itens = {{2, 1, "esc\x1b", normal}};
  job.da_pagina = 2;
  job.ate_pagina = 3;
  job.copias = 2;
  // Page 2 grows to its fourth line; a control character prints as "?".
  const std::string page2 = "  aXc\r\n\r\n\r\nal\xe9m\r\n";
  const std::string page3 = "\r\nesc?\r\n\r\n";
  EXPECT_EQ(page2 + page3 + page2 + page3, RenderTextPages(job));
}

TEST(PrinterItself, PreviewIsDeliveredAsTextPagesAndNeverSent) {
  TempDir dir("preview");
  kb::testing::TestUi ui;
  ui.ExpectPrintDialog(true, [](ui::PrintSetup& s) { s.preview = true; });
  Journal journal;
  TRDprint p(nullptr, "RDprint1");
  p.Destino.folder = dir.path().string();
  p.Destino.kind = RawPrinterTarget::Kind::Spooler;
  p.Destino.program = (dir.path() / "no-such-spooler").string();
  p.Abrir();
  p.Imp(2, 3, "oi");
  ASSERT_TRUE(p.Setup());
  EXPECT_TRUE(p.Fechar());
  const fs::path file = dir.path() / "RDprint1-001.txt";
  EXPECT_THAT(p.Written(), ElementsAre(file.string()));
  // The page's 66 lines, "oi" at column 3 of the second.
  std::string page = "\r\n  oi\r\n";
  for (int line = 3; line <= 66; ++line) page += "\r\n";
  EXPECT_EQ(page, Read(file));
  EXPECT_THAT(journal.Lines(), ElementsAre("preview " + file.string()));
}

TEST(PrinterItself, AnEmptyJobFeedsNoForm) {
  TempDir dir("empty_job");
  kb::testing::TestUi ui;
  ui.ExpectPrintDialog(true);
  TRDprint p;
  p.Destino.folder = dir.path().string();
  p.Abrir();
  ASSERT_TRUE(p.Setup());
  EXPECT_TRUE(p.Fechar());  // delivered: nothing to print
  EXPECT_TRUE(p.Written().empty());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(RawPrinterText, IsWrittenIntoPlaceOwnerOnlyAndALinkPlantedThereIsRefused) {
  TempDir dir("raw_link");
  RawText text;
  text.WriteLn("três");
  const std::string path = WriteRawFile(dir.path().string(), "Dup.txt", text.bytes());
  EXPECT_EQ((dir.path() / "Dup.txt").string(), path);
  EXPECT_EQ("tr\xeas\r\n", Read(path));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(path).permissions());
  const fs::path target = dir.path() / "elsewhere.txt";
  std::ofstream(target) << "untouched";
  fs::create_symlink(target, dir.path() / "Cheque.txt");
  EXPECT_THROW(WriteRawFile(dir.path().string(), "Cheque.txt", text.bytes()), EInOutError);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "Cheque.txt"));
  EXPECT_EQ("untouched", Read(target));
  // Nothing else is left in the folder (no temporary file).
  EXPECT_EQ(3, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

TEST(RawPrinterText, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  TempDir dir("raw_fail");
  std::ofstream(dir.path() / "not-a-folder") << "x";
  try {
    WriteRawFile((dir.path() / "not-a-folder").string(), "Dup.txt", "abc");
    FAIL() << "written";
  } catch (const EInOutError& e) {
    EXPECT_THAT(e.what(), HasSubstr("not-a-folder"));
  }
  EXPECT_EQ("x", Read(dir.path() / "not-a-folder"));
}

TEST(RawPrinterText, TheSpoolerGetsThePathAsOneArgumentWithoutAShell) {
  TempDir dir("spool");
  const fs::path odd = dir.path() / "a b 'c' \"d\"; touch pwned; $(touch pwned2)";
  fs::create_directories(odd);
  const fs::path record = dir.path() / "record.txt";
  Journal journal;
  RawPrinterTarget target;
  target.folder = odd.string();
  target.kind = RawPrinterTarget::Kind::Spooler;
  target.program = FakeSpooler(dir.path(), record, 0);
  target.arguments = {"-d", "matricial", "-o", "raw"};
  const std::string path = PrintRawText(target, "Dup.txt", "x\r\n");
  EXPECT_THAT(Lines(record), ElementsAre("5", "-d", "matricial", "-o", "raw", path));
  EXPECT_EQ((odd / "Dup.txt").string(), path);
  // A shell would have run the commands in the folder's name where the test runs.
  for (const char* made : {"pwned", "pwned2"}) {
    EXPECT_FALSE(fs::exists(fs::current_path() / made));
    EXPECT_FALSE(fs::exists(dir.path() / made));
  }
  const auto lines = journal.Lines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("written " + path, lines[0]);
  EXPECT_THAT(lines[1], HasSubstr("sent " + path + " to " + target.program));
  EXPECT_THAT(lines[2], HasSubstr("ended: request id is fake-1"));
}

TEST(RawPrinterText, ASpoolerThatFailsCannotStartOrDoesNotEndInTimeIsAnError) {
  TempDir dir("spool_fail");
  Journal journal;
  const fs::path record = dir.path() / "record.txt";
  RawPrinterTarget target = SpoolerInto(dir.path(), FakeSpooler(dir.path(), record, 3));
  // The spooler has run to its end when the error comes: its status is what it says.
  try {
    PrintRawText(target, "Dup.txt", "x");
    ADD_FAILURE() << "a spooler that failed was taken for a printed document";
  } catch (const EInOutError& e) {
    EXPECT_THAT(e.what(), HasSubstr("failed with status 3: request id is fake-1"));
    EXPECT_THAT(e.what(), HasSubstr((dir.path() / "Dup.txt").string()));
  }
  EXPECT_TRUE(fs::exists(record));
  EXPECT_THAT(journal.Lines().back(), HasSubstr("failed with status 3"));

  // Stopped by a signal: no status at all.
  const std::string killed = (dir.path() / "killed-lp").string();
  std::ofstream(killed) << "#!/bin/sh\nkill -9 $$\n";
  ::chmod(killed.c_str(), 0755);
  target.program = killed;
  EXPECT_THROW(SendToPrinter(target, (dir.path() / "Dup.txt").string()), EInOutError);
  EXPECT_THAT(journal.Lines().back(), HasSubstr("was stopped by signal 9"));

  target.program = (dir.path() / "no-such-spooler").string();
  EXPECT_THROW(SendToPrinter(target, (dir.path() / "Dup.txt").string()), EInOutError);
  target.program = "kb-no-such-spooler-on-path";
  EXPECT_THROW(SendToPrinter(target, (dir.path() / "Dup.txt").string()), EInOutError);

  // Past the time-out (here 0.4 s) the spooler is ended with everything it started (its process
  // group: here the sleep it waits for), the document not printed; one that closed its output
  // and goes on running is waited for just the same.
  target.timeout_seconds = 0.4;
  struct Case {
    const char* what;
    std::string script;
  };
  const fs::path pid = dir.path() / "pid";
  const Case kCases[] = {
      {"waits on a child", kbtest::HangsOnAChild(pid.string())},
      {"closed its output", kbtest::HangsWithItsOutputClosed(pid.string())},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove(pid);
    const std::string program = (dir.path() / "lp-hangs").string();
    std::ofstream(program) << "#!/bin/sh\n" << c.script;
    ::chmod(program.c_str(), 0755);
    target.program = program;
    try {
      PrintRawText(target, "Dup.txt", "x");
      ADD_FAILURE() << "a spooler that never ended was taken for a printed document";
    } catch (const EInOutError& e) {
      EXPECT_THAT(e.what(), HasSubstr("\" did not end within 0.4 seconds and was stopped"));
    }
    EXPECT_THAT(journal.Lines().back(), HasSubstr("did not end within 0.4 seconds and was stopped"));
    // What it started went with it.
    const auto lines = Lines(pid);
    ASSERT_EQ(1u, lines.size());
    // Ended: no such process, or one that only waits to be reaped (its parent, the spooler, is
    // gone).
    EXPECT_TRUE(kbtest::ProcessGone(lines[0]));
  }
}

// A spooler that hands the job to something it starts and ends with status 0 at once has taken
// the job: it is printed as the spooler ends, however long what it started keeps the spooler's
// output open, and what it started is left to run.
TEST(RawPrinterText, ASpoolerThatEndsIsTakenAtItsEndWhateverItLeftRunning) {
  TempDir dir("spool_fork");
  Journal journal;
  const fs::path pid = dir.path() / "pid";
  const std::string program = (dir.path() / "lp-daemon").string();
  std::ofstream(program) << "#!/bin/sh\nsleep 30 &\necho $! > '" << pid.string() << "'\necho queued\nexit 0\n";
  ::chmod(program.c_str(), 0755);
  RawPrinterTarget target = SpoolerInto(dir.path(), program);
  target.timeout_seconds = 120;
  PrintRawText(target, "Dup.txt", "x");
  EXPECT_THAT(journal.Lines().back(), HasSubstr("ended: queued"));
  const auto lines = Lines(pid);
  ASSERT_EQ(1u, lines.size());
  // What it started still runs (it is no process that has ended and waits to be reaped): the
  // job was not held until it ended.
  const std::vector<std::string> stat = Lines("/proc/" + lines[0] + "/stat");
  ASSERT_EQ(1u, stat.size());
  EXPECT_EQ(std::string::npos, stat[0].find(") Z "));
  ::kill(static_cast<pid_t>(std::stol(lines[0])), SIGKILL);
}

// The matrix printer's files are numbered after those of the same job title in the folder, and a
// name is taken by creating the file new: another run's file of that name, a file a clerk copied
// in, a link standing there are never replaced or written through.
TEST(PrinterItself, NoJobsFileReplacesAnother) {
  TempDir dir("no_replace");
  kb::testing::TestUi ui;
  for (int i = 0; i < 3; ++i) ui.ExpectPrintDialog(true);
  const fs::path fora = dir.path() / "fora.txt";
  std::ofstream(fora) << "untouched";
  std::ofstream(dir.path() / "RDprint1-001.prn") << "an earlier run's";
  fs::create_symlink(fora, dir.path() / "RDprint1-002.prn");
  std::ofstream(dir.path() / "RDprint1-004.txt") << "a preview";
  std::ofstream(dir.path() / "RDprint1-old.prn") << "another form of name";
  auto job = [&](const char* texto) {
    TRDprint p(nullptr, "RDprint1");  // a fresh component, as each run has
    p.Destino.folder = dir.path().string();
    p.Abrir();
    p.Imp(1, 1, texto);
    EXPECT_TRUE(p.Setup());
    EXPECT_TRUE(p.Fechar());
    return p.Written();
  };
  EXPECT_THAT(job("um"), ElementsAre((dir.path() / "RDprint1-005.prn").string()));
  EXPECT_THAT(job("dois"), ElementsAre((dir.path() / "RDprint1-006.prn").string()));
  EXPECT_EQ("an earlier run's", Read(dir.path() / "RDprint1-001.prn"));
  EXPECT_EQ("untouched", Read(fora));
  EXPECT_EQ("a preview", Read(dir.path() / "RDprint1-004.txt"));
  EXPECT_THAT(Read(dir.path() / "RDprint1-005.prn"), HasSubstr("um"));
  EXPECT_THAT(Read(dir.path() / "RDprint1-006.prn"), HasSubstr("dois"));

  // A name another run took a moment ago (the empty file that holds it while its job is
  // written) is passed over as well.
  std::ofstream(dir.path() / "RDprint1-007.prn") << "";
  EXPECT_THAT(job("tres"), ElementsAre((dir.path() / "RDprint1-008.prn").string()));
}

TEST(PrinterSettings, ComeFromThePrinterSectionAndRefuseWhatTheyDoNotKnow) {
  Settings& s = Settings::Instance();
  auto clear = [&] {
    for (const char* k : {"output_dir", "target", "spooler", "spooler_args", "model", "preview",
                          "copies", "spooler_timeout"})
      s.Set("printer", k, "");
  };
  clear();
  {
    TRDprint p;
    ConfiguraDasConfiguracoes(p);
    EXPECT_EQ(TModelo::EscP, p.Modelo);
    EXPECT_FALSE(p.Preview);
    EXPECT_EQ(1, p.Copias);
    EXPECT_EQ(".", p.Destino.folder);
    EXPECT_EQ(RawPrinterTarget::Kind::File, p.Destino.kind);
    EXPECT_EQ("lp", p.Destino.program);
    EXPECT_EQ(300, p.Destino.timeout_seconds);  // five minutes
  }
  s.Set("printer", "target", "spooler");
  s.Set("printer", "spooler_args", " -d  epson ");
  s.Set("printer", "model", "text");
  s.Set("printer", "copies", "2");
  s.Set("printer", "spooler_timeout", "0.5");
  {
    TRDprint p;
    ConfiguraDasConfiguracoes(p);
    EXPECT_EQ(TModelo::Texto, p.Modelo);
    EXPECT_EQ(2, p.Copias);
    EXPECT_EQ(RawPrinterTarget::Kind::Spooler, p.Destino.kind);
    EXPECT_THAT(p.Destino.arguments, ElementsAre("-d", "epson"));
    EXPECT_EQ(0.5, p.Destino.timeout_seconds);
  }
  const std::pair<const char*, const char*> kBad[] = {
      {"target", "printer"}, {"model", "laser"}, {"preview", "talvez"}, {"copies", "0"},
      {"spooler_timeout", "0"}, {"spooler_timeout", "5 min"}, {"spooler_timeout", "0,5"},
      {"spooler_timeout", "-1"}};
  for (const auto& [key, value] : kBad) {
    SCOPED_TRACE(key);
    clear();
    s.Set("printer", key, value);
    TRDprint p;
    EXPECT_THROW(ConfiguraDasConfiguracoes(p), Exception);
  }
  clear();
}

}  // namespace
}  // namespace kb::print
