// The one way in and out: outputs written whole, never through a link, over what is no plain
// file or over one of the command's inputs; inputs opened only when plain, never waited on, and
// read with a bound.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <streambuf>

#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/textfile.h"
#include "support/child_run.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class Files : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kb_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static unsigned Mode(const std::string& path) {
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
  // The names in the folder, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// A device to name as an output. For root, a node of its own in the test's folder (the null
// device under another name), so that a writer that failed to refuse it could never replace the
// system's /dev/null; for anyone else /dev/null itself, which they cannot replace.
std::string Device(Files& f) {
  if (::geteuid() != 0) return "/dev/null";
  const std::string path = f.Path("dispositivo");
  ::unlink(path.c_str());
  EXPECT_EQ(0, ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3))) << "no device node";
  return path;
}

// What may stand at an output's name and must survive a write refused: planted, then checked.
struct Planted {
  const char* what;
  std::function<std::string(Files&)> plant;  // the output path
  std::function<bool(Files&, const std::string&)> intact;
};

std::vector<Planted> PlantedPaths() {
  auto link_to = [](const char* target_name, bool make, bool folder) {
    return [=](Files& f) {
      const std::string target = f.Path(target_name);
      if (make && folder) fs::create_directory(target);
      if (make && !folder) std::ofstream(target) << "alheio";
      fs::create_symlink(target, f.Path("out"));
      return f.Path("out");
    };
  };
  return {
      {"a link to a file", link_to("alvo", true, false),
       [](Files& f, const std::string& path) {
         return fs::is_symlink(path) && f.Read(f.Path("alvo")) == "alheio";
       }},
      {"a dangling link", link_to("nada", false, false),
       [](Files& f, const std::string& path) {
         return fs::is_symlink(path) && !fs::exists(f.Path("nada"));
       }},
      {"a link to a folder", link_to("pasta", true, true),
       [](Files& f, const std::string& path) {
         return fs::is_symlink(path) && fs::is_empty(f.Path("pasta"));
       }},
      {"a link to a device",
       [](Files& f) {
         fs::create_symlink(Device(f), f.Path("out"));
         return f.Path("out");
       },
       [](Files&, const std::string& path) {
         return fs::is_symlink(path) && fs::is_character_file(fs::read_symlink(path));
       }},
      {"a FIFO",
       [](Files& f) {
         ::mkfifo(f.Path("out").c_str(), 0600);
         return f.Path("out");
       },
       [](Files&, const std::string& path) { return fs::is_fifo(path); }},
      {"a folder",
       [](Files& f) {
         fs::create_directory(f.Path("out"));
         return f.Path("out");
       },
       [](Files&, const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }},
      {"a device", [](Files& f) { return Device(f); },
       [](Files&, const std::string& path) { return fs::is_character_file(path); }},
  };
}

TEST_F(Files, EveryOutputRefusesWhatIsNoPlainFileAndLeavesItAsItWas) {
  struct Writer {
    const char* what;
    std::function<void(const std::string&)> write;
  };
  const Writer kWriters[] = {
      {"CheckOutputPath", [](const std::string& p) { CheckOutputPath(p); }},
      {"WriteWholeFile", [](const std::string& p) { WriteWholeFile(p, "x", FileAccess::Shared); }},
      {"OutputFile owner-only",
       [](const std::string& p) {
         OutputFile out(p, FileAccess::OwnerOnly);
         out.Write("x");
         out.Commit();
       }},
      {"AppendToFile", [](const std::string& p) { AppendToFile(p, "x"); }},
      {"WriteLinesReplacing", [](const std::string& p) { WriteLinesReplacing(p, {"x"}); }},
  };
  for (const Writer& w : kWriters) {
    for (const Planted& planted : PlantedPaths()) {
      SCOPED_TRACE(std::string(w.what) + " over " + planted.what);
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      const std::string path = planted.plant(*this);
      const std::vector<std::string> before = Names();
      try {
        w.write(path);
        ADD_FAILURE() << "written";
      } catch (const EInOutError& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\" is a"));
        EXPECT_THAT(e.what(), HasSubstr("not a plain file: refused"));
      }
      EXPECT_TRUE(planted.intact(*this, path));
      EXPECT_EQ(before, Names());  // no temporary file left beside it
    }
  }
}

TEST_F(Files, AnOutputReplacesAPlainFileWholeWithTheModeAsked) {
  const mode_t umask_before = ::umask(022);
  Write("r.csv", "old");
  ::chmod(Path("r.csv").c_str(), 0644);
  WriteWholeFile(Path("r.csv"), "new", FileAccess::OwnerOnly);
  EXPECT_EQ("new", Read(Path("r.csv")));
  EXPECT_EQ(0600u, Mode(Path("r.csv")));
  WriteWholeFile(Path("s.png"), "png", FileAccess::Shared);
  EXPECT_EQ(0644u, Mode(Path("s.png")));
  ::umask(umask_before);
  {
    // Not committed (an error, an exception): the name keeps what it had, nothing else stays.
    OutputFile out(Path("r.csv"), FileAccess::OwnerOnly);
    out.Write(std::string(200000, 'x'));
  }
  EXPECT_EQ("new", Read(Path("r.csv")));
  EXPECT_EQ((std::vector<std::string>{"r.csv", "s.png"}), Names());
  EXPECT_THROW(WriteWholeFile(Path("no/r.csv"), "x", FileAccess::Shared), EInOutError);
  EXPECT_THROW(WriteWholeFile(Path(""), "x", FileAccess::Shared), EInOutError);
}

TEST_F(Files, PartialFilesOfAStoppedWriteOfTheSameFileAreRemovedThoseBeingWrittenStay) {
  // A write killed midway leaves its partial file, unlocked; one going on holds its own locked.
  ASSERT_TRUE(kbtest::WriteKilledMidway(Path("rows.csv")));
  ASSERT_EQ(1u, Names().size());
  const std::string stopped = Names()[0];
  EXPECT_THAT(stopped, ::testing::MatchesRegex("\\.rows\\.csv\\.parcial-[a-z0-9]{6}"));
  Write(".outro.csv.parcial-abc123", "another file's");
  Write(".rows.csv.parcial-abc1234", "no name of a partial file");
  fs::create_directory(Path(".rows.csv.parcial-pasta1"));
  fs::create_symlink(Path("rows.csv"), Path(".rows.csv.parcial-link12"));
  OutputFile going_on(Path("rows.csv"), FileAccess::OwnerOnly);
  going_on.Write("a,b\n");
  going_on.Flush();
  const std::string live = fs::path(going_on.temporary_path()).filename();
  std::vector<std::string> left{".outro.csv.parcial-abc123", ".rows.csv.parcial-abc1234",
                                ".rows.csv.parcial-link12", ".rows.csv.parcial-pasta1", live};
  // In a folder users share, another user's stopped write of the same name is theirs: root
  // (who may open and remove anything) leaves it too.
  if (::geteuid() == 0) {
    Write(".rows.csv.parcial-alheio", "another user's");
    ASSERT_EQ(0, ::chown(Path(".rows.csv.parcial-alheio").c_str(), 65534, 65534));
    left.push_back(".rows.csv.parcial-alheio");
  }

  RemoveStoppedPartials(Path("rows.csv"));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, Names());
  going_on.Commit();
  EXPECT_EQ("a,b\n", Read(Path("rows.csv")));
}

TEST_F(Files, WhatIsHeldBackHasNoNameAndComesBackWholeInOrder) {
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  std::string written, copied;
  {
    HeldOutput held;
    for (int i = 0; i < 3000; ++i) {
      const std::string block = "linha " + std::to_string(i) + std::string(40, 'x') + "\n";
      held.Write(block);
      written += block;
    }
    EXPECT_TRUE(Names().empty());  // nothing in the folder bears a name of it
    held.CopyTo([&](std::string_view b) { copied.append(b); });
  }
  if (before) ::setenv("TMPDIR", kept.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(written, copied);
  EXPECT_TRUE(Names().empty());
}

TEST_F(Files, ALogIsAppendedToAndMadeOwnerOnly) {
  Write("pix.log", "linha 1\r\n");
  ::chmod(Path("pix.log").c_str(), 0644);
  AppendToFile(Path("pix.log"), "linha 2\r\n");
  EXPECT_EQ("linha 1\r\nlinha 2\r\n", Read(Path("pix.log")));
  EXPECT_EQ(0600u, Mode(Path("pix.log")));
  AppendToFile(Path("novo.log"), "a");
  EXPECT_EQ(0600u, Mode(Path("novo.log")));
}

TEST_F(Files, TheCommandsInputsAreNeverReplaced) {
  Write("retorno.ret", "dados");
  Write("titulos.ini", "[a]");
  fs::create_hard_link(Path("retorno.ret"), Path("outro_nome.ret"));
  {
    const CommandInputs inputs;
    InputFile(Path("retorno.ret"));  // read by the command
    NoteInput(Path("titulos.ini"));  // about to be read
    for (const char* name : {"retorno.ret", "outro_nome.ret", "titulos.ini"}) {
      SCOPED_TRACE(name);
      try {
        WriteWholeFile(Path(name), "csv", FileAccess::OwnerOnly);
        ADD_FAILURE() << "written";
      } catch (const EInOutError& e) {
        EXPECT_THAT(e.what(), HasSubstr("is one of the files this command reads: refused"));
      }
      EXPECT_THROW(AppendToFile(Path(name), "x"), EInOutError);
    }
    EXPECT_EQ("dados", Read(Path("retorno.ret")));
    WriteWholeFile(Path("saida.csv"), "csv", FileAccess::OwnerOnly);
  }
  // Outside a command nothing is an input.
  WriteWholeFile(Path("retorno.ret"), "csv", FileAccess::OwnerOnly);
  EXPECT_EQ("csv", Read(Path("retorno.ret")));
}

TEST_F(Files, TheOpenDatabasesFilesAndJournalsAreNeverReplacedByAnyPathToThem) {
  // A database that is not open is no output either: it is known by what it begins with.
  db::Connection::CreateFolder(Path("copia"), false).reset();
  const CommandInputs inputs;
  const auto connection = db::Connection::CreateFolder(Path("erp"), false);
  fs::create_directory_symlink(Path("erp"), Path("atalho"));  // another path to the folder
  fs::create_hard_link(Path("erp/KEMTO_FIN.db"), Path("mesmo_arquivo.db"));
  const std::string header = Read(Path("erp/KEMTO_FIN.db")).substr(0, 16);
  ASSERT_EQ(std::string("SQLite format 3\0", 16), header);
  struct Case {
    std::string path;
    const char* said;  // nullptr: written
  };
  const char* kFile = "is one of the files of the open database";
  const char* kJournal = "is the name of a journal of the open database's file";
  const char* kAnyDatabase = "is a database file";
  const Case kCases[] = {
      {Path("erp/main.db"), kFile},
      {Path("erp/KEMTO_FIN.db"), kFile},
      {Path("erp/../erp/KEMTO.db"), kFile},
      {Path("atalho/KEMTO_MAT.db"), kFile},
      {Path("mesmo_arquivo.db"), kFile},  // a hard link: the same file by another name
      {Path("erp/main.db-journal"), kJournal},  // not there yet: the engine makes it
      {Path("erp/KEMTO_FIN.db-wal"), kJournal},
      {Path("atalho/KEMTO_FIS.db-journal"), kJournal},
      {Path("erp/main.db-mj4B7C2A1"), kJournal},
      {Path("erp/main.db.bak"), nullptr},
      {Path("erp/relatorio.pdf"), nullptr},
      {Path("copia/KEMTO_FIN.db"), kAnyDatabase},
      {Path("copia/main.db-journal"), nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const bool existed = fs::exists(c.path);
    const std::string before = existed ? Read(c.path) : std::string();
    for (int writer = 0; writer < 3; ++writer) {
      try {
        if (writer == 0) CheckOutputPath(c.path);
        if (writer == 1) AppendToFile(c.path, "log");
        if (writer == 2) WriteWholeFile(c.path, "ID,SITUACAO\n", FileAccess::OwnerOnly);
        EXPECT_EQ(nullptr, c.said) << "written by writer " << writer;
      } catch (const EInOutError& e) {
        ASSERT_NE(nullptr, c.said) << e.what();
        EXPECT_THAT(e.what(), HasSubstr("\"" + c.path + "\" " + c.said));
        EXPECT_THAT(e.what(), HasSubstr("refused, nothing written"));
      }
    }
    if (!c.said) continue;
    EXPECT_EQ(existed, fs::exists(c.path));
    if (existed) {
      EXPECT_EQ(before, Read(c.path));
    }
  }
  EXPECT_EQ(header, Read(Path("erp/KEMTO_FIN.db")).substr(0, 16));
  // The database reads on as it was.
  db::Database database;
  database.AttachHandle(connection.get());
  db::Query q(&database);
  q.SQL.SetText("select count(*) n from kemto_fis.empresa");
  try {
    q.Open();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  database.DetachHandle();
}

TEST_F(Files, TheDatabasesFolderMountedASecondTimeIsTheSameFolder) {
  // As root, in a mount namespace of a child of its own: the folder bound at a second path.
  const CommandInputs inputs;
  const auto connection = db::Connection::CreateFolder(Path("erp"), false);
  fs::create_directory(Path("montado"));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(Path("erp").c_str(), Path("montado").c_str(), nullptr, MS_BIND, nullptr) != 0)
      ::_exit(77);
    int refused = 0;
    for (const char* name : {"montado/KEMTO_FIN.db", "montado/main.db-journal"}) {
      try {
        CheckOutputPath(Path(name));
      } catch (const EInOutError& e) {
        if (std::string(e.what()).find("of the open database") != std::string::npos) ++refused;
      }
    }
    ::_exit(refused == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace may be made here (not root?)";
  EXPECT_EQ(0, WEXITSTATUS(status)) << "a path through the second mount was not refused";
}

TEST_F(Files, AnInputThatIsNoPlainFileIsRefusedWithoutWaitingOnIt) {
  ASSERT_EQ(0, ::mkfifo(Path("fifo").c_str(), 0600));
  fs::create_directory(Path("pasta"));
  Write("certo.txt", "ok");
  fs::create_symlink(Path("certo.txt"), Path("link.txt"));
  struct Case {
    std::string path;
    const char* said;
  };
  const Case kCases[] = {
      {Path("fifo"), "is a FIFO, not a plain file: refused"},
      {"/dev/zero", "is a device, not a plain file: refused"},
      {Path("pasta"), "is a folder, not a plain file: refused"},
      {Path("nada.txt"), "Cannot open file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    // A FIFO without a writer would hold an open that waits: it runs aside, and a writer
    // opened after the time limit lets it go.
    auto opened = std::async(std::launch::async, [&] {
      try {
        ReadInputFile(c.path, 1024);
        return std::string("read");
      } catch (const EInOutError& e) {
        return std::string(e.what());
      }
    });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "waited on " << c.path;
      ::close(::open(Path("fifo").c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_THAT(opened.get(), HasSubstr(c.said));
  }
  EXPECT_EQ("ok", ReadInputFile(Path("link.txt"), 1024));  // a link to a plain file is followed
  try {
    ReadInputFile(Path("certo.txt"), 1);
    ADD_FAILURE() << "read";
  } catch (const EInOutError& e) {
    EXPECT_THAT(e.what(), HasSubstr("is larger than 1 bytes: refused"));
  }
}

TEST_F(Files, TextLinesAreReadWithABound) {
  const size_t max = TextFileReader::kMaxLineLength;
  struct Case {
    const char* what;
    std::string bytes;
    const char* said;  // nullptr: read
  };
  const Case kCases[] = {
      {"the longest line", "a\r\n" + std::string(max, 'x') + "\r\n", nullptr},
      {"one more", "a\r\nb\n" + std::string(max + 1, 'x'), "Line 3 of file"},
      {"no line end at all", std::string(3 * max, '\0'), "Line 1 of file"},
      {"UTF-16, the longest line", "\xFF\xFE" + std::string(2 * max, 'x'), nullptr},
      {"UTF-16, one more", std::string("\xFF\xFE" "a\0\r\0\n\0", 8) + std::string(2 * max + 2, 'x'),
       "Line 2 of file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Write("t.txt", c.bytes);
    if (!c.said) {
      EXPECT_NO_THROW(LoadTextLines(Path("t.txt")));
      continue;
    }
    try {
      LoadTextLines(Path("t.txt"));
      ADD_FAILURE() << "read";
    } catch (const ELineTooLong& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string(c.said) + " \"" + Path("t.txt") + "\""));
    }
  }
  // Without a signature: Windows-1252, or UTF-8 when asked (bytes that are no UTF-8 read as
  // Windows-1252).
  Write("t.txt", "S\xC3\xA3o\nJo\xE3o\n");
  EXPECT_EQ((std::vector<std::string>{"S\xC3\x83\xC2\xA3o", "Jo\xC3\xA3o"}),
            LoadTextLines(Path("t.txt")));
  EXPECT_EQ((std::vector<std::string>{"S\xC3\xA3o", "Jo\xC3\xA3o"}),
            LoadTextLines(Path("t.txt"), Unsigned::Utf8));
}

// A stream that never ends and holds no line end, as /dev/zero given as the terminal.
class Endless : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(block_, block_, block_ + sizeof block_);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  char block_[4096] = {};
};

TEST(FilesStream, ALineOfTheTerminalIsReadWithABound) {
  std::istringstream lines("set Edit1 a\r\nok\nfim");
  std::string line;
  std::vector<std::string> read;
  while (ReadLineBounded(lines, line, "the script")) read.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"set Edit1 a", "ok", "fim"}), read);
  Endless endless;
  std::istream zero(&endless);
  try {
    ReadLineBounded(zero, line, "the standard input");
    ADD_FAILURE() << "read";
  } catch (const ELineTooLong& e) {
    EXPECT_THAT(e.what(), HasSubstr("A line of the standard input is longer than 65536"));
  }
}

}  // namespace
}  // namespace kb
