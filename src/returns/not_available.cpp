// The return readers whose layouts are not built yet: each refuses before it touches the form,
// the file or the database.
#include "platform/errors.h"
#include "returns/returns.h"

namespace kb::returns {

namespace {
[[noreturn]] void NotAvailable(const char* routine, const char* layout) {
  throw ENotAvailable(std::string(routine) + ": reading " + layout +
                      " return files is not yet available");
}
}  // namespace

void ProcessarRetornoHSBC(ReturnForm*&) { NotAvailable("ProcessarRetornoHSBC", "HSBC CNAB 240"); }
void ProcessarRetornoUnibanco(ReturnForm*&) {
  NotAvailable("ProcessarRetornoUnibanco", "Unibanco");
}

}  // namespace kb::returns
