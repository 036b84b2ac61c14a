// The PIX client's reading of the bank's replies on any body: the JSON parser, then each reply
// the client reads (a charge with or without a due date, a location, the problem of a refused
// call, the token reply's fields), as UTF-8 and as the Windows-1252 text the location calls
// decode. A body that is no JSON is refused with the parser's error; a reply is read into its
// record and written back; the log's masking of secrets takes any body. And what the writer
// gives for any value the parser gave reads back as that same value. Nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "boleto/pix/pix_cd_psp.h"
#include "boleto/pix/pix_endpoint_cob.h"
#include "boleto/pix/pix_endpoint_loc.h"
#include "platform/json.h"
#include "platform/text.h"

namespace {

void Ler(const std::string& corpo) {
  kb::Json json;
  try {
    json = kb::Json::Parse(corpo);
  } catch (const kb::EJsonError&) {
    return;
  }
  // What the writer gives reads back as the same value.
  const std::string texto = json.Dump();
  try {
    if (!(kb::Json::Parse(texto) == json)) {
      std::fprintf(stderr, "the JSON written does not read back as the value: %s\n", texto.c_str());
      std::abort();
    }
  } catch (const kb::EJsonError& e) {
    std::fprintf(stderr, "the JSON written does not parse (%s): %s\n", e.what(), texto.c_str());
    std::abort();
  }
  try {
    kb::pix::TPIXCobGerada cob;
    cob.LoadJson(json);
    cob.ToJson().Dump();
    kb::pix::TPIXCobVGerada cobv;
    cobv.LoadJson(json);
    cobv.ToJson().Dump();
    kb::pix::TPIXLocationCompleta loc;
    loc.LoadJson(json);
    loc.ToJson().Dump();
    kb::pix::TPIXProblema problema;
    problema.LoadJson(json);
    // The token reply.
    (void)json["access_token"].AsString();
    (void)json["refresh_token"].AsString();
    (void)json["expires_in"].AsInt();
  } catch (const kb::Exception&) {
    // A reply the records refuse, in the system's words.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string corpo(reinterpret_cast<const char*>(data), size);
  // What the log keeps of any body: its secrets masked, never more than it was plus the masks.
  const std::string mascarado = kb::pix::CorpoParaLog(corpo);
  if (mascarado.size() > corpo.size() + 8 * (corpo.size() / 4 + 1)) {
    std::fprintf(stderr, "the masked body grew past its masks\n");
    std::abort();
  }
  Ler(corpo);
  Ler(kb::DecodeCp1252(corpo));
  return 0;
}
