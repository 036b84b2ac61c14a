// What the harnesses that run the library's operations share: the demo database in memory,
// made once a process (or, with KB_FUZZ_DATABASE naming a folder, copied from the database
// folder there, which the first process to need it makes: scripts/fuzz makes it once for all
// its harnesses), the library loaded and synchronised with it as the host does (DBSync);
// a console that answers every question (no, or yes) and prints nowhere; and a scratch file
// for an input the operation reads from a path, in a folder of the process's own on tmpfs when
// the machine has one (a file system that discards blocks on every truncation would cost more
// than the operation).
//
// Each input runs inside a transaction that is rolled back after it (RunIsolated), so no input
// sees what another one wrote and the database stays as it was made; what an operation committed
// itself (the remittance log commits its rows, and with them the input's work) is put back from
// a copy of the database taken before the first input, file by file, only the files it
// committed to. The scratch file is opened once and rewritten in place. With KB_FUZZ_SHOW set in
// the environment, what the console printed for each input goes to standard error (to see what
// an artifact does: fuzz_NAME ARTIFACT).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/library.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/ui/console_ui.h"

namespace kbfuzz {

class Host {
 public:
  explicit Host(bool answer_yes = false) : answer_yes_(answer_yes) {
    kb::ui::ConsoleUi console(in, out, kb::ui::ConsoleOptions{});
    kb::ui::ScopedUi scope(console);
    MakeDatabase();
    DBSync(nullptr, connection.get(), nullptr);
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string folder = base + "/kb_fuzz_XXXXXX";
    if (::mkdtemp(folder.data())) folder_ = folder;
  }
  ~Host() {
    for (const auto& [name, fd] : files_) ::close(fd);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Runs fn inside a transaction of the host's that is rolled back after it, whatever fn
  // wrote. The library works inside the host's transaction and never ends it: one that did
  // would let an input see another's effects, so it stops the harness. The system's own
  // refusals (kb::Exception, the silent abort among them) end an input as they end an
  // operation. The data sets in `close` (the harness's own, which outlive the input) are
  // closed after it (Settle).
  template <class Fn>
  void RunIsolated(Fn&& fn, std::initializer_list<kb::db::DataSet*> close = {}) {
    if (!made_) {
      // The database as the host made it, and the connection's note of each file's commits.
      made_ = kb::db::Connection::OpenMemory();
      made_->CopyFrom(*connection);
      connection->CopyFrom(*made_);
    }
    out.str("");
    // A console of the input's own: what it wrote (reports into the scratch folder) and what
    // it remembers go with it.
    kb::ui::ConsoleOptions o;
    using Answer = kb::ui::ConsoleOptions::Answer;
    o.answer = answer_yes_ ? Answer::Yes : Answer::No;
    if (!folder_.empty()) o.output_dir = folder_;
    kb::ui::ConsoleUi console(in, out, o);
    kb::ui::ScopedUi scope(console);
    connection->StartTransaction();
    try {
      fn();
    } catch (const kb::Exception&) {
    }
    if (!connection->InTransaction()) {
      std::fprintf(stderr, "the operation ended the host's transaction\n");
      std::abort();
    }
    connection->Rollback();
    connection->CopyFrom(*made_);
    if (std::getenv("KB_FUZZ_SHOW")) std::fprintf(stderr, "%s", out.str().c_str());
    Settle(close);
  }

  // Leaves what outlives an input as every input leaves it. libFuzzer counts the allocations
  // and frees of each input, and one that allocates more than it frees is run again and then
  // searched for leaks through the whole heap, which costs many inputs' time. What an input
  // keeps for the next one (the rows of the harness's data sets, the connection's note of the
  // statement it ran last, the spare room of the last list and result let go of) would make
  // every other input look so: the data sets in `close` are closed and each input ends on the
  // same statement.
  void Settle(std::initializer_list<kb::db::DataSet*> close) {
    for (kb::db::DataSet* d : close) d->Close();
    if (!settle_) {
      settle_ = std::make_unique<kb::db::Query>(&Database());
      settle_->SQL = {"select 1 from dual"};
    }
    settle_->Open();
    settle_->Close();
  }

  // Writes the input to the scratch file (`name` within the folder) and returns its path; ""
  // when it cannot be written. The file stays open: the input is written over the last one
  // and the file cut to its length (opened anew when an operation removed it).
  std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    if (folder_.empty()) return {};
    const std::string path = folder_ + "/" + name;
    auto it = files_.find(name);
    struct stat st;
    if (it != files_.end() && (::fstat(it->second, &st) != 0 || st.st_nlink == 0)) {
      ::close(it->second);
      files_.erase(it);
      it = files_.end();
    }
    if (it == files_.end()) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) return {};
      it = files_.emplace(name, fd).first;
    }
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(it->second, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return {};
      done += static_cast<size_t>(n);
    }
    if (::ftruncate(it->second, static_cast<off_t>(size)) != 0) return {};
    return path;
  }
  const std::string& Folder() const { return folder_; }

  // The database the library works on (the data module's, after DBSync).
  kb::db::Database& Database() { return kb::frame::Data_Base(); }

  std::unique_ptr<kb::db::Connection> connection = kb::db::Connection::OpenMemory();
  kb::frame::Library library;
  std::istringstream in;
  std::ostringstream out;

 private:
  // The demo database, in the connection: copied from KB_FUZZ_DATABASE's folder when that is
  // set (the folder made first, under a name of the process's own then renamed, so that a
  // process starting meanwhile never sees half of it), else made here.
  void MakeDatabase() {
    const char* shared = std::getenv("KB_FUZZ_DATABASE");
    if (!shared || !*shared) {
      connection->CreateSchema();
      connection->LoadDemoData();
      return;
    }
    const std::string dir = shared;
    if (!kb::db::Connection::FolderExists(dir)) {
      const std::string made = dir + ".making." + std::to_string(::getpid());
      kb::db::Connection::CreateFolder(made, /*demo_data=*/true);
      std::error_code ec;
      std::filesystem::rename(made, dir, ec);
      if (ec) std::filesystem::remove_all(made);  // another process's is there
    }
    connection->CopyFrom(*kb::db::Connection::OpenFolder(dir, kb::db::Connection::Access::ReadOnly));
  }

  bool answer_yes_;
  std::string folder_;
  std::map<std::string, int> files_;           // the scratch files, open
  std::unique_ptr<kb::db::Connection> made_;  // the database before the first input
  std::unique_ptr<kb::db::Query> settle_;      // the statement every input ends on
};

}  // namespace kbfuzz
