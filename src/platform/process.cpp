// Programs started with posix_spawnp in a process group of their own, their output read through
// a pipe and their end waited for up to a time-out.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <sstream>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/text.h"

extern char** environ;

namespace kb {

namespace {

using Clock = std::chrono::steady_clock;

// Whether the program has ended, without reaping it: its group's number stays its own until
// what is left of the group has been dealt with.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Reads the program's output and waits for its end, up to `deadline`; a program still running
// then is ended with its process group.
void Reap(ProgramEnd& end, int output, Clock::time_point deadline, size_t max_output) {
  const pid_t pid = end.pid;
  auto left_ms = [&deadline] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
  };
  char buffer[4096];
  auto take = [&](ssize_t n) {
    const size_t room = max_output > end.output.size() ? max_output - end.output.size() : 0;
    end.output.append(buffer, std::min(room, static_cast<size_t>(n)));
  };
  // Its output, until it closes it, it has ended (what it started may keep the output open and go
  // on running: that is no longer the program), or the time is up.
  bool open = true;
  while (open) {
    const int wait = left_ms();
    if (wait == 0 && Clock::now() >= deadline) break;
    pollfd p{output, POLLIN, 0};
    const int r = ::poll(&p, 1, std::min(wait, 100));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      if (Ended(pid)) break;
      continue;
    }
    if (r < 0) break;
    const ssize_t n = ::read(output, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) open = false;
    else take(n);
  }
  // Its end, within the same time.
  int status = 0;
  pid_t r = 0;
  for (;;) {
    r = ::waitpid(pid, &status, WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r != 0 || Clock::now() >= deadline) break;
    ::usleep(static_cast<useconds_t>(std::min(left_ms(), 10)) * 1000);
  }
  if (r == 0) {
    end.late = true;
    ::kill(-pid, SIGTERM);
    // Its end is waited for without reaping it, so that its group's number stays its own until
    // what is left of the group (a child that did not stop) has been killed too.
    const auto grace = Clock::now() + std::chrono::seconds(1);
    while (!Ended(pid) && Clock::now() < grace) ::usleep(10000);
    ::kill(-pid, SIGKILL);
    do {
      r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
  }
  // What it said before it ended, never waiting for a writer it left behind.
  if (open) {
    ::fcntl(output, F_SETFL, ::fcntl(output, F_GETFL) | O_NONBLOCK);
    for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) take(n);
  }
  if (r < 0 || end.late) return;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
}

// "300 seconds", "0.5 seconds", "1 second".
std::string SecondsText(double s) {
  std::ostringstream out;
  out << s << (s == 1 ? " second" : " seconds");
  return out.str();
}

}  // namespace

std::string ProgramEnd::How() const {
  std::string line;
  if (late) {
    line = "did not end within " + SecondsText(timeout_seconds) + " and was stopped";
  } else if (exited) {
    line = status == 0 ? "ended" : "failed with status " + std::to_string(status);
  } else if (signal != 0) {
    line = "was stopped by signal " + std::to_string(signal);
  } else {
    line = "ended; its status is unknown";
  }
  const std::string said = Trim(ReplaceAll(ReplaceAll(output, "\r", " "), "\n", " "));
  if (!said.empty()) line += ": " + said;
  return line;
}

ProgramEnd RunProgram(const std::vector<std::string>& args, double timeout_seconds,
                      size_t max_output, const std::function<void(pid_t)>& on_start) {
  ProgramEnd end;
  end.timeout_seconds = timeout_seconds;
  if (args.empty()) {
    end.start_error = ENOENT;
    return end;
  }
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    end.start_error = errno;
    return end;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // A group of its own, so that a program that does not end in time is ended with whatever it
  // started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_seconds));
  const int error = ::posix_spawnp(&end.pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (error != 0) {
    ::close(out[0]);
    end.start_error = error;
    end.pid = 0;
    return end;
  }
  end.started = true;
  if (on_start) on_start(end.pid);
  Reap(end, out[0], deadline, max_output);
  ::close(out[0]);
  return end;
}

double TimeoutSetting(const char* section, const char* key, double fallback) {
  const std::string text = Trim(Settings::Instance().Get(section, key, ""));
  if (text.empty()) return fallback;
  double v = 0;
  const char* last = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), last, v, std::chars_format::fixed);
  if (error != std::errc() || at != last || !(v > 0) || v > 86400)
    throw Exception(std::string(section) + "." + key + ": \"" + text +
                    "\" is not a number of seconds above 0 (at most 86400)");
  return v;
}

}  // namespace kb
