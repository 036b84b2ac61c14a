// The private temporary folder and the exclusive writes: links, other owners and folders open
// to others are refused; files are 0600 and replace what was at their name without following
// it. The print system's spooler with its argument vector.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/private_folder.h"
#include "platform/report/form_report.h"
#include "platform/report/printers.h"
#include "platform/settings.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t Modo(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(0, ::lstat(p.c_str(), &st)) << p;
  return st.st_mode & 07777;
}

class PrivateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kb_private_XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(tmpl));
    base_ = tmpl;
    const char* old = std::getenv("TMPDIR");
    if (old) old_tmpdir_ = old;
    had_tmpdir_ = old != nullptr;
    ::setenv("TMPDIR", base_.c_str(), 1);
    // A PDF carries the time it was made: one clock reading for every PDF of a test, so a PDF
    // rendered again compares equal however slow the machine is.
    Clock::SetFixed(EncodeDateTime({2026, 12, 14, 9, 5, 7, 0}));
  }
  void TearDown() override {
    Clock::Reset();
    if (had_tmpdir_)
      ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path base_;
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(PrivateFolder, IsCreatedOwnerOnlyAndItsFilesAre0600) {
  const std::string dir = PrivateTempFolder();
  EXPECT_EQ((base_ / ("kemto-bank-" + std::to_string(::geteuid()))).string(), dir);
  EXPECT_EQ(0700u, Modo(dir));
  const std::string path = ReplaceFile(dir, "Tit1.pdf", "um");
  EXPECT_EQ(0600u, Modo(path));
  // A second write of the same name replaces the first whole; no temporary file stays.
  ReplaceFile(dir, "Tit1.pdf", "dois");
  EXPECT_EQ("dois", Ler(path));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  const std::string novo = WriteNewFile(dir, "impressao-", ".pdf", "x");
  EXPECT_EQ(0600u, Modo(novo));
  EXPECT_NE(WriteNewFile(dir, "impressao-", ".pdf", "x"), novo);
}

TEST_F(PrivateFolder, APlantedLinkAtTheNameIsRefusedNeverFollowed) {
  const std::string dir = PrivateTempFolder();
  const fs::path alvo = base_ / "alheio.txt";
  std::ofstream(alvo) << "intacto";
  fs::create_symlink(alvo, fs::path(dir) / "Tit1.pdf");
  EXPECT_THROW(ReplaceFile(dir, "Tit1.pdf", "pdf"), EInOutError);
  EXPECT_EQ("intacto", Ler(alvo));
  EXPECT_TRUE(fs::is_symlink(fs::path(dir) / "Tit1.pdf"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  EXPECT_THROW(ReplaceFile(dir, "../fora.pdf", "x"), EInOutError);
  EXPECT_FALSE(fs::exists(base_ / "fora.pdf"));
}

TEST_F(PrivateFolder, RefusesALinkAFolderOpenToOthersAndAnotherOwner) {
  const fs::path dir = base_ / ("kemto-bank-" + std::to_string(::geteuid()));
  // A link where the folder should be.
  fs::create_directory(base_ / "outra");
  fs::create_directory_symlink(base_ / "outra", dir);
  EXPECT_THROW(PrivateTempFolder(), EInOutError);
  fs::remove(dir);
  // The folder itself, open to others.
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms::all);
  EXPECT_THROW(PrivateTempFolder(), EInOutError);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_THROW(PrivateTempFolder(), EInOutError);  // private means no one else at all
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_NO_THROW(PrivateTempFolder());

  // A folder named by a setting: readable by others is fine, writable by others is not.
  fs::create_directory(base_ / "pdf");
  fs::permissions(base_ / "pdf", fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  EXPECT_NO_THROW(CheckOwnFolder((base_ / "pdf").string()));
  fs::permissions(base_ / "pdf", fs::perms::others_write, fs::perm_options::add);
  EXPECT_THROW(CheckOwnFolder((base_ / "pdf").string()), EInOutError);
  EXPECT_THROW(CheckOwnFolder((base_ / "nenhuma").string()), EInOutError);

  // Another user's folder: "/" unless we are root, who can give one away.
  std::string alheia = "/";
  if (::geteuid() == 0) {
    alheia = (base_ / "alheia").string();
    fs::create_directory(alheia);
    ASSERT_EQ(0, ::chown(alheia.c_str(), 65534, 65534));
  }
  EXPECT_THROW(CheckOwnFolder(alheia), EInOutError);
}

// The spooler of the settings: a script that writes its arguments down and keeps a copy of the
// file it was given.
TEST_F(PrivateFolder, PrintingRunsTheSpoolerWithAnArgumentVectorAndRemovesItsFile) {
  const fs::path script = base_ / "spooler.sh";
  std::ofstream(script) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                        << (base_ / "args").string() << "\"\n"
                           "for a in \"$@\"; do f=\"$a\"; done\n"
                           "cp \"$f\" \""
                        << (base_ / "copia.pdf").string() << "\"\n";
  fs::permissions(script, fs::perms::owner_all);
  Settings& s = Settings::Instance();
  s.Set("printer", "pdf_spooler", script.string());
  s.Set("printer", "printers", "Laser; Cute PDF ;Matricial");

  report::FormReport form("Amostra");
  form.ReportTitle = "Cobrança - $(rm -rf ~) - Sacado: 'x'";
  form.PrinterIndex = 1;
  form.AddBand("b", 100).Add<report::FormLabel>("l", 0, 0, 100, 13).Caption = "x";
  report::SpoolerPrintSystem spooler;
  report::ScopedPrintSystem scope(spooler);
  EXPECT_EQ((std::vector<std::string>{"Laser", "Cute PDF", "Matricial"}), spooler.Printers());
  form.Print();
  s.Set("printer", "pdf_spooler", "");
  s.Set("printer", "printers", "");

  const std::string args = Ler(base_ / "args");
  EXPECT_EQ("-n\n1\n-t\n" + form.ReportTitle + "\n-d\nCute PDF\n--\n",
            args.substr(0, args.rfind("--\n") + 3));
  EXPECT_EQ(form.RenderPdf(), Ler(base_ / "copia.pdf"));
  // The file it printed is gone from the private folder.
  const fs::path dir = PrivateTempFolder();
  EXPECT_EQ(0, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A spooler that refuses or cannot be started is an error. One that hangs (a print server that
// does not answer), and a printer list that does, are ended at the printer's time-out: the job is
// an error naming the time-out, its file is gone, and the list has no printers.
TEST_F(PrivateFolder, ASpoolerThatRefusesOrHangsIsAnError) {
  const fs::path script = base_ / "pendura.sh";
  std::ofstream(script) << "#!/bin/sh\nsleep 3600\n";
  fs::permissions(script, fs::perms::owner_all);
  Settings& s = Settings::Instance();
  s.Set("printer", "pdf_spooler", "false");
  s.Set("printer", "printers", "");
  report::FormReport form("Amostra");
  form.AddBand("b", 100);
  report::SpoolerPrintSystem spooler;
  report::ScopedPrintSystem scope(spooler);
  EXPECT_THROW(form.Print(), Exception);
  s.Set("printer", "pdf_spooler", "kb-no-such-spooler");
  EXPECT_THROW(form.Print(), Exception);

  s.Set("printer", "pdf_spooler", script.string());
  s.Set("printer", "printer_list", script.string());
  s.Set("printer", "spooler_timeout", "0.3");
  EXPECT_TRUE(spooler.Printers().empty());
  try {
    form.Print();
    ADD_FAILURE() << "a job the spooler never took was taken for printed";
  } catch (const Exception& e) {
    EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr("did not end within 0.3 seconds and was stopped"));
  }
  EXPECT_EQ(0, std::distance(fs::directory_iterator(PrivateTempFolder()), fs::directory_iterator()));
  for (const char* k : {"pdf_spooler", "printer_list", "spooler_timeout"}) s.Set("printer", k, "");
}

}  // namespace
}  // namespace kb
