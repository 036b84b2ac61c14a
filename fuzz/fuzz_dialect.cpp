// The Oracle-dialect rewriter on any text: it translates the statement or refuses it with the
// system's database error; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/dialect.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    kb::db::dialect::Translate(text);
  } catch (const kb::EDatabaseError&) {
    // A statement the rewrite cannot take safely is refused.
  }
  try {
    kb::db::dialect::Tokenize(text);
  } catch (const kb::EDatabaseError&) {
  }
  return 0;
}
