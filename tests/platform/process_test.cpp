// Programs the library starts: how each kind of end is told, a program that hangs ended with
// everything it started at the time-out, one that ends taken at its end whatever it left running,
// and the time-out setting.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "support/processes.h"

namespace kb {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kb_process_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A shell script of these lines, made executable.
  std::string Script(const std::string& name, const std::string& lines) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << lines;
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string Pid() const {
    std::ifstream in(dir_ / "pid");
    std::string pid;
    std::getline(in, pid);
    return pid;
  }
  fs::path dir_;
};

TEST_F(ProcessTest, EachEndIsToldAsItHappened) {
  struct Case {
    const char* what;
    std::string lines;
    bool succeeded;
    std::string how;
  };
  const Case kCases[] = {
      {"ends with 0", "echo 'request id is fake-1'\n", true, "ended: request id is fake-1"},
      {"ends silently", "exit 0\n", true, "ended"},
      {"fails", "echo 'no such printer' >&2\nexit 3\n", false, "failed with status 3: no such printer"},
      {"is killed", "kill -9 $$\n", false, "was stopped by signal 9"},
      {"says two lines", "printf 'a\\r\\nb\\n'\n", true, "ended: a  b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ProgramEnd end = RunProgram({Script("p", c.lines)}, 30, 4096);
    EXPECT_TRUE(end.started);
    EXPECT_EQ(c.succeeded, end.Succeeded());
    EXPECT_EQ(c.how, end.How());
  }
  // The arguments reach it as they are, no shell between; its standard input is empty.
  const ProgramEnd args = RunProgram(
      {Script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\ncat\n"), "a b", "$(id)", "'"}, 30, 4096);
  EXPECT_EQ("[a b][$(id)][']", args.output);
  // What it says past the size asked for is left out, and it is not held up by it.
  const ProgramEnd long_output = RunProgram({Script("long", "head -c 1000000 /dev/zero | tr '\\0' x\n")}, 30, 10);
  EXPECT_TRUE(long_output.Succeeded());
  EXPECT_EQ("xxxxxxxxxx", long_output.output);

  for (const std::string& missing : {(dir_ / "no-such-program").string(), std::string("kb-no-such-program-on-path")}) {
    const ProgramEnd end = RunProgram({missing}, 30, 4096);
    EXPECT_FALSE(end.started);
    EXPECT_FALSE(end.Succeeded());
    EXPECT_EQ(ENOENT, end.start_error);
  }
}

// Past the time-out (here 0.4 s) the program is ended with everything it started (its process
// group: here the sleep it waits for), whether it still holds its output or closed it; one that
// ignores SIGTERM is killed.
TEST_F(ProcessTest, AProgramThatHangsIsEndedWithWhatItStartedAtTheTimeOut) {
  const std::string pid = (dir_ / "pid").string();
  const std::pair<const char*, std::string> kCases[] = {
      {"waits on a child", kbtest::HangsOnAChild(pid)},
      {"closed its output", kbtest::HangsWithItsOutputClosed(pid)},
      {"ignores SIGTERM", "trap '' TERM\nsleep 3600 &\necho $! > '" + pid + "'\nwhile :; do sleep 1; done\n"},
  };
  for (const auto& [what, lines] : kCases) {
    SCOPED_TRACE(what);
    fs::remove(pid);
    const auto start = std::chrono::steady_clock::now();
    const ProgramEnd end = RunProgram({Script("hangs", lines)}, 0.4, 4096);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(end.late);
    EXPECT_FALSE(end.Succeeded());
    EXPECT_THAT(end.How(), HasSubstr("did not end within 0.4 seconds and was stopped"));
    ASSERT_FALSE(Pid().empty());
    EXPECT_TRUE(kbtest::ProcessGone(Pid()));
  }
}

// A program that hands its work to something it starts and ends with status 0 at once has done
// its part: it is taken as it ends, however long what it started keeps its output open, and what
// it started is left to run.
TEST_F(ProcessTest, AProgramThatEndsIsTakenAtItsEndWhateverItLeftRunning) {
  const std::string pid = (dir_ / "pid").string();
  const ProgramEnd end =
      RunProgram({Script("daemon", "sleep 30 &\necho $! > '" + pid + "'\necho queued\nexit 0\n")}, 120, 4096);
  EXPECT_TRUE(end.Succeeded());
  EXPECT_EQ("ended: queued", end.How());
  const std::string child = Pid();
  ASSERT_FALSE(child.empty());
  std::ifstream stat("/proc/" + child + "/stat");
  std::string line;
  ASSERT_TRUE(std::getline(stat, line));
  EXPECT_EQ(std::string::npos, line.find(") Z "));
  ::kill(static_cast<pid_t>(std::stol(child)), SIGKILL);
}

TEST(TimeoutSetting, IsSecondsAboveZeroOrItsDefault) {
  Settings& s = Settings::Instance();
  s.Set("kb_test", "timeout", "");
  EXPECT_EQ(300, TimeoutSetting("kb_test", "timeout", 300));
  s.Set("kb_test", "timeout", " 0.5 ");
  EXPECT_EQ(0.5, TimeoutSetting("kb_test", "timeout", 300));
  for (const char* bad : {"0", "5 min", "0,5", "-1", "86401", "x"}) {
    SCOPED_TRACE(bad);
    s.Set("kb_test", "timeout", bad);
    try {
      TimeoutSetting("kb_test", "timeout", 300);
      ADD_FAILURE() << "taken";
    } catch (const Exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string("kb_test.timeout: \"") + bad + "\" is not a number of seconds"));
    }
  }
  s.Set("kb_test", "timeout", "");
}

}  // namespace
}  // namespace kb
