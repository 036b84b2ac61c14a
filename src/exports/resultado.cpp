// The outcome of the last call of the library's C functions.
#include "exports/resultado.h"

#include <kemtobank.h>

#include <utility>

namespace kb::exports {

namespace {

// The library runs on its host's calling thread, one call at a time: one outcome for the
// process.
int ultimo_codigo = KB_RESULT_DONE;
std::string ultima_mensagem;

}  // namespace

void Resultado(int codigo, std::string mensagem) {
  ultimo_codigo = codigo;
  ultima_mensagem = std::move(mensagem);
}

int UltimoResultado(const char** mensagem) {
  if (mensagem) *mensagem = ultima_mensagem.c_str();
  return ultimo_codigo;
}

}  // namespace kb::exports
