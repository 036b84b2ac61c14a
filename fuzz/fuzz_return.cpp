// A return reader (KB_FUZZ_READER) on any file: it fills its result or refuses the file with a
// message of the system's; nothing else may happen (a crash, a memory error, an exception that
// is not the system's own, unbounded memory). The demo's payment items answer the demo's
// return files.
#include <cstddef>
#include <cstdint>

#include "fuzz_host.h"
#include "host/return_form.h"
#include "returns/returns.h"

namespace {

struct ReturnHost : kbfuzz::Host {
  kb::host::TF_Processar_Retorno form{&Database()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ReturnHost host;
  const std::string path = host.WriteFile("retorno.ret", data, size);
  if (path.empty()) return 0;
  host.form.Edit2->SetText(path);
  host.RunIsolated([&] {
    kb::returns::ReturnForm* form = &host.form;
    kb::returns::KB_FUZZ_READER(form);
  }, {host.form.Q_Retorno, host.form.Q_LocalizaPagamento});
  return 0;
}
