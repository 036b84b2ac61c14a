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
  // Everything the child needs is made before the fork.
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
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    const int in = ::open(stdin_path.c_str(), O_RDONLY);
    ::dup2(in, 0);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(bin, argv.data(), envp.data());
    ::_exit(127);
  }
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

ProgramOutcome RunKemtoBankIn(const std::vector<std::string>& args, const std::string& cwd,
                              const std::vector<std::string>& env) {
  KemtoBankProcess p(args, cwd, env);
  return p.Wait();
}

}  // namespace kb::testing
