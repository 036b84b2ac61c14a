#include "support/kemto_bank_bin.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace kb::testing {

bool HaveKemtoBankBin() { return std::getenv("KB_TEST_BIN") != nullptr; }

namespace {

// Starts `bin` with the words, in `cwd`, with more environment, standard input from
// `stdin_path` and standard output and error into the two descriptors (one may be both);
// everything the child needs is made before the fork. The process id, -1 when none started.
pid_t Start(const char* bin, const std::vector<std::string>& args, const std::string& cwd,
            const std::vector<std::string>& env, const std::string& stdin_path, int out, int err) {
  std::vector<std::string> words{bin};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment(env);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, 1);
    ::dup2(err, 2);
    const int in = ::open(stdin_path.c_str(), O_RDONLY);
    ::dup2(in, 0);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(bin, argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

ProgramOutcome RunKemtoBank(const std::vector<std::string>& args) {
  const char* bin = std::getenv("KB_TEST_BIN");
  if (!bin) return {-1, "KB_TEST_BIN is not set"};
  // Each word single-quoted for the shell that popen starts.
  auto quoted = [](const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = quoted(bin);
  for (const auto& a : args) command += " " + quoted(a);
  command += " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  ProgramOutcome r{-1, {}};
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

KemtoBankProcess::KemtoBankProcess(const std::vector<std::string>& args, const std::string& cwd,
                                   const std::vector<std::string>& env,
                                   const std::string& stdin_path) {
  const char* bin = std::getenv("KB_TEST_BIN");
  if (!bin) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = Start(bin, args, cwd, env, stdin_path, fds[1], fds[1]);
  ::close(fds[1]);
  out_ = fds[0];
  if (pid_ < 0) {
    ::close(out_);
    out_ = -1;
  }
}

KemtoBankProcess::~KemtoBankProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

ProgramOutcome KemtoBankProcess::Wait(int seconds) {
  ProgramOutcome r{-1, {}};
  if (pid_ <= 0) return {-1, "kemto-bank did not start (is KB_TEST_BIN set?)"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::array<char, 4096> buf;
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::read(out_, buf.data(), buf.size());
    if (n <= 0) break;
    if (r.out.size() < (1u << 20)) r.out.append(buf.data(), static_cast<size_t>(n));
  }
  if (timed_out) ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  if (timed_out) r.out += "\n[killed: still running after " + std::to_string(seconds) + " s]";
  return r;
}

StreamsOutcome RunKemtoBankApart(const std::vector<std::string>& args, const std::string& cwd,
                                 const std::vector<std::string>& env, int seconds) {
  StreamsOutcome r;
  const char* bin = std::getenv("KB_TEST_BIN");
  if (!bin) {
    r.err = "KB_TEST_BIN is not set";
    return r;
  }
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return r;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return r;
  }
  const pid_t pid = Start(bin, args, cwd, env, "/dev/null", out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open_streams = 2;
  std::array<char, 4096> buf;
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      r.err += "\n[killed: still running after " + std::to_string(seconds) + " s]";
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
      if (n > 0) {
        if (into[i]->size() < (1u << 20)) into[i]->append(buf.data(), static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

ProgramOutcome RunKemtoBankIn(const std::vector<std::string>& args, const std::string& cwd,
                              const std::vector<std::string>& env) {
  KemtoBankProcess p(args, cwd, env);
  return p.Wait();
}

}  // namespace kb::testing
