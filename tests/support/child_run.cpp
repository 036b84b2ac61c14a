// ChildRun over fork(2) and pipes.
#include "support/child_run.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "frame/data_module.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ui/console_ui.h"

namespace kbtest {

namespace {

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

bool WriteKilledMidway(const std::string& path) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    kb::OutputFile out(path, kb::FileAccess::OwnerOnly);
    out.Write(std::string(100000, 'x'));
    out.Flush();
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& what) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(out[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(3);
    int code = 0;
    std::string result;
    try {
      result = what();
    } catch (const std::exception& e) {
      result = std::string("exception: ") + e.what();
      code = 2;
    }
    WriteAll(out[1], result);
    ::_exit(code);
  }
  ::close(out[1]);
  std::string result;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

ChildRun::ChildRun(const std::string& folder, kb::frame::RunStep step, AtStep what,
                   const std::function<void()>& run, std::optional<kb::frame::RunStep> then_killed_at) {
  int out[2], held[2], release[2];
  if (::pipe(out) != 0 || ::pipe(held) != 0 || ::pipe(release) != 0) return;
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(out[0]);
    ::close(held[0]);
    ::close(release[1]);
    int code = 0;
    std::ostringstream console_out;
    {
      auto connection = kb::db::Connection::OpenFolder(folder);
      kb::db::Database& db = kb::frame::Data_Base();
      db.DetachHandle();
      db.AttachHandle(connection.get());
      std::istringstream no_input;
      kb::ui::ConsoleOptions options;
      options.answer = kb::ui::ConsoleOptions::Answer::Yes;
      kb::ui::ConsoleUi console(no_input, console_out, options);
      kb::ui::ScopedUi scope(console);
      kb::frame::SetRunStepHook([&](kb::frame::RunStep s, kb::TextFileWriter*) {
        if (then_killed_at && s == *then_killed_at) ::raise(SIGKILL);
        if (s != step) return;
        if (what == AtStep::Kill) ::raise(SIGKILL);
        WriteAll(held[1], "h");
        char c = 0;
        (void)::read(release[0], &c, 1);
      });
      try {
        run();
      } catch (const kb::EAbort&) {
        code = 1;
      } catch (const std::exception& e) {
        console_out << "exception: " << e.what() << "\n";
        code = 2;
      }
      db.DetachHandle();
    }
    WriteAll(out[1], console_out.str());
    ::_exit(code);
  }
  ::close(out[1]);
  ::close(held[1]);
  ::close(release[0]);
  out_ = out[0];
  held_ = held[0];
  release_ = release[1];
}

ChildRun::~ChildRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {out_, held_, release_})
    if (fd >= 0) ::close(fd);
}

bool ChildRun::WaitHeld() {
  char c = 0;
  return held_ >= 0 && ::read(held_, &c, 1) == 1;
}

void ChildRun::Release() {
  if (release_ >= 0) WriteAll(release_, "r");
}

ChildRun::End ChildRun::Wait() {
  End end;
  if (pid_ <= 0) return end;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out_, buf, sizeof buf)) > 0) end.out.append(buf, static_cast<size_t>(n));
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  return end;
}

}  // namespace kbtest
