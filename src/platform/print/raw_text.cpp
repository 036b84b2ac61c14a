// Raw printer text: the document, its file written whole and renamed into place, and the
// spooler started with an argument vector and waited for.
#include "platform/print/raw_text.h"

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
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/kept_objects.h"
#include "platform/settings.h"
#include "platform/text.h"

extern char** environ;

namespace kb::print {

namespace {

// The journal's sink. Kept until the library is unloaded: a line may be noted while the process
// ends.
struct JournalState {
  std::mutex mutex;
  std::function<void(const std::string&)> sink;
};

JournalState& Journal() {
  static JournalState* state = KeptUntilUnload(new JournalState);
  return *state;
}

std::string SystemReason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw EInOutError(what + " \"" + path + "\": " + SystemReason(error));
}

// How a spooler's time-out is said: "300 seconds", "0.5 seconds", "1 second".
std::string Seconds(double s) {
  std::ostringstream out;
  out << s << (s == 1 ? " second" : " seconds");
  return out.str();
}

// Reads the spooler's output and waits for its end, up to `timeout` seconds from now; a spooler
// still running then is ended with its process group (SIGTERM, and SIGKILL for what is left a
// second later). Returns how it ended ("ended", "failed with status 3", "did not end within 300
// seconds and was stopped", ...) followed by what it said; `ok` tells whether it ended with
// status 0 in time.
std::string Reap(pid_t pid, int output, double timeout, bool& ok) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
  auto left_ms = [&deadline] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, std::min<std::chrono::milliseconds::rep>(left.count(), 60000)));
  };
  std::string text;
  char buffer[512];
  auto take = [&](ssize_t n) {
    if (text.size() < 4096) text.append(buffer, static_cast<size_t>(n));
  };
  // Whether the spooler has ended (not yet reaped, so that its group's number stays its own).
  auto ended = [pid] {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  };
  // Its output, until it closes it, it has ended (what it started may keep the output open and go
  // on running: that is no longer the spooler), or the time is up.
  bool open = true;
  while (open) {
    const int wait = left_ms();
    if (wait == 0 && Clock::now() >= deadline) break;
    pollfd p{output, POLLIN, 0};
    const int r = ::poll(&p, 1, std::min(wait, 100));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      if (ended()) break;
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
  bool late = false;
  if (r == 0) {
    late = true;
    ::kill(-pid, SIGTERM);
    // Its end is waited for without reaping it, so that its group's number stays its own until
    // what is left of the group (a child that did not stop) has been killed too.
    const auto grace = Clock::now() + std::chrono::seconds(1);
    for (;;) {
      siginfo_t info{};
      const int w = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
      if ((w == 0 && info.si_pid == pid) || (w < 0 && errno != EINTR) || Clock::now() >= grace) break;
      ::usleep(10000);
    }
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
  ::close(output);
  ok = false;
  std::string line;
  if (late) {
    line = "did not end within " + Seconds(timeout) + " and was stopped";
  } else if (r < 0) {
    line = "ended; its status is unknown";
  } else if (WIFEXITED(status)) {
    ok = WEXITSTATUS(status) == 0;
    line = ok ? "ended" : "failed with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    line = "was stopped by signal " + std::to_string(WTERMSIG(status));
  } else {
    line = "ended; its status is unknown";
  }
  const std::string said = Trim(ReplaceAll(ReplaceAll(text, "\r", " "), "\n", " "));
  if (!said.empty()) line += ": " + said;
  return line;
}

// A time-out of the settings: seconds, a fraction allowed, above 0 and at most a day.
std::optional<double> TimeoutSeconds(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
  if (error != std::errc() || at != end || !(v > 0) || v > 86400) return std::nullopt;
  return v;
}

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
  const std::string kind = AnsiLowerCase(Trim(s.Get("printer", "target", "")));
  if (kind.empty() || kind == "file") {
    t.kind = Kind::File;
  } else if (kind == "spooler") {
    t.kind = Kind::Spooler;
  } else {
    throw Exception("printer.target: \"" + kind + "\" is neither \"file\" nor \"spooler\"");
  }
  const std::string program = Trim(s.Get("printer", "spooler", ""));
  if (!program.empty()) t.program = program;
  t.arguments = SplitBlanks(s.Get("printer", "spooler_args", ""));
  const std::string timeout = Trim(s.Get("printer", "spooler_timeout", ""));
  if (!timeout.empty()) {
    const auto seconds = TimeoutSeconds(timeout);
    if (!seconds)
      throw Exception("printer.spooler_timeout: \"" + timeout +
                      "\" is not a number of seconds above 0 (at most 86400)");
    t.timeout_seconds = *seconds;
  }
  return t;
}

void RawText::Write(std::string_view utf8) { AppendCp1252(utf8, bytes_); }

void RawText::WriteLn(std::string_view utf8) {
  AppendCp1252(utf8, bytes_);
  bytes_ += "\r\n";
}

void RawText::WriteBytes(std::string_view bytes) { bytes_.append(bytes); }

std::string WriteRawFile(const std::string& folder, const std::string& name,
                         std::string_view bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::absolute(folder.empty() ? "." : folder, ec);
  if (ec) Fail("Cannot find folder", folder, ec.value());
  fs::create_directories(dir, ec);
  if (ec) Fail("Cannot create folder", dir.string(), ec.value());
  const std::string path = (dir / name).lexically_normal().string();
  // Owner-only: boletos, duplicatas and cheque copies carry the payers' names and documents.
  WriteWholeFile(path, bytes, FileAccess::OwnerOnly);
  return path;
}

void SendToPrinter(const RawPrinterTarget& target, const std::string& path) {
  if (target.kind == RawPrinterTarget::Kind::File) return;
  std::vector<std::string> words;
  words.push_back(target.program);
  words.insert(words.end(), target.arguments.begin(), target.arguments.end());
  words.push_back(path);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) Fail("Cannot start the spooler for", path, errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // A group of its own, so that a spooler that does not end in time is ended with whatever it
  // started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (error != 0) {
    ::close(out[0]);
    throw EInOutError("Cannot start the spooler \"" + target.program + "\" for \"" + path +
                      "\": " + SystemReason(error));
  }
  NotePrintJournal("sent " + path + " to " + target.program + " (pid " + std::to_string(pid) + ")");
  // The job counts as printed only once the spooler has taken it: its status is waited for.
  bool ok = false;
  const std::string how = Reap(pid, out[0], target.timeout_seconds > 0 ? target.timeout_seconds : 300, ok);
  NotePrintJournal(target.program + " (pid " + std::to_string(pid) + ") " + how);
  if (!ok)
    throw EInOutError("The spooler \"" + target.program + "\" for \"" + path + "\" " + how);
}

std::string PrintRawText(const RawPrinterTarget& target, const std::string& name,
                         std::string_view bytes) {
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
  if (j.sink) j.sink(line);
}

}  // namespace kb::print
