// The command line's title-file reader on any file, then the boleto engine on every title it
// read (bank, nosso-número digit, free field, barcode, digitable line, printed texts): each
// title gives its results or the system's error in its place, and a file the reader cannot
// take is refused with a message naming its line; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "app/commands.h"
#include "boleto/boleto.h"
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kbfuzz::Host host;
  const std::string path = host.WriteFile("titulos.ini", data, size);
  if (path.empty()) return 0;
  host.RunIsolated([&] {
    const std::vector<kb::app::BoletoTitle> titulos = kb::app::ReadTitleFile(path);
    std::ostringstream out;
    kb::app::PrintBoletos(titulos, out, "");
  });
  return 0;
}
