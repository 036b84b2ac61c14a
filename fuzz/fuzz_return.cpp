// A return reader (KB_FUZZ_READER) on any file: it fills its result or refuses the file with a
// message of the system's; nothing else may happen (a crash, a memory error, an exception that
// is not the system's own, unbounded memory).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "frame/data_module.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/ui/console_ui.h"
#include "returns/returns.h"

namespace {

// The demo database in memory (its payment's items answer the demo's return file), a console
// that answers every question with no and prints nowhere, and the host's return form.
struct Host {
  std::unique_ptr<kb::db::Connection> connection = kb::db::Connection::OpenMemory();
  kb::frame::TDataModule_Library data_module;
  std::istringstream in;
  std::ostringstream out;
  kb::ui::ConsoleUi console{in, out, [] {
                              kb::ui::ConsoleOptions o;
                              o.answer = kb::ui::ConsoleOptions::Answer::No;
                              return o;
                            }()};
  kb::ui::ScopedUi scope{console};
  kb::host::TF_Processar_Retorno form{&data_module.Database1};
  std::string path = "/tmp/kb_fuzz_return_" + std::to_string(::getpid()) + ".ret";

  Host() {
    connection->CreateSchema();
    connection->LoadDemoData();
    data_module.Database1.AttachHandle(connection.get());
    kb::frame::DataModule_Library = &data_module;
  }
  ~Host() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host* host = new Host();
  FILE* f = std::fopen(host->path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  host->form.Edit2->SetText(host->path);
  host->out.str("");
  kb::returns::ReturnForm* form = &host->form;
  try {
    kb::returns::KB_FUZZ_READER(form);
  } catch (const kb::Exception&) {
    // The system's own refusal (the silent abort after a warning, a file it cannot read).
  }
  return 0;
}
