// What the harnesses that run the library's operations share: the demo database in memory,
// made once a process, the library loaded and synchronised with it as the host does (DBSync);
// a console that answers every question (no, or yes) and prints nowhere; and a scratch file
// for an input the operation reads from a path, in a folder of the process's own on tmpfs when
// the machine has one (a file system that discards blocks on every truncation would cost more
// than the operation).
//
// Each input runs inside a transaction that is rolled back after it (RunIsolated), so no input
// sees what another one wrote and the database stays as it was made. With KB_FUZZ_SHOW set in
// the environment, what the console printed for each input goes to standard error (to see what
// an artifact does: fuzz_NAME ARTIFACT).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    connection->CreateSchema();
    connection->LoadDemoData();
    DBSync(nullptr, connection.get(), nullptr);
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string folder = base + "/kb_fuzz_XXXXXX";
    if (::mkdtemp(folder.data())) folder_ = folder;
  }
  ~Host() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Runs fn inside a transaction of the host's that is rolled back after it, whatever fn
  // wrote. The library works inside the host's transaction and never ends it: one that did
  // would let an input see another's effects, so it stops the harness. The system's own
  // refusals (kb::Exception, the silent abort among them) end an input as they end an
  // operation.
  template <class Fn>
  void RunIsolated(Fn&& fn) {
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
    if (std::getenv("KB_FUZZ_SHOW")) std::fprintf(stderr, "%s", out.str().c_str());
  }

  // Writes the input to the scratch file (`name` within the folder) and returns its path; ""
  // when it cannot be written.
  std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    if (folder_.empty()) return {};
    const std::string path = folder_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    const bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok) return {};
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
  bool answer_yes_;
  std::string folder_;
};

}  // namespace kbfuzz
