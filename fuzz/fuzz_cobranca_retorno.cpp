// The engine's collection return readers (banks 341 and 653 in CNAB 400, 104 in CNAB 240 and
// CNAB 400) on any file, then the collection's report: the file's titles are read, or the file
// is refused with a message of the system's; nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "boleto/boleto.h"
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kbfuzz::Host host;
  static const bool registrados = (kb::boleto::RegistrarBancos(), true);
  (void)registrados;
  const std::string path = host.WriteFile("cobranca.ret", data, size);
  if (path.empty()) return 0;
  host.RunIsolated([&] {
    kb::boleto::TkbCobranca cobranca;
    cobranca.NomeArquivo = path;
    if (cobranca.LerRetorno()) cobranca.GerarRelatorio();
  });
  return 0;
}
