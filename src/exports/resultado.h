// How the last call of the library's C functions ended, as LibLastResult gives it: one of the
// KB_RESULT_ codes of kemtobank.h and, for a failure, its message.
#pragma once

#include <string>

namespace kb::exports {

// Records the outcome of the call that is ending.
void Resultado(int codigo, std::string mensagem = {});
// The outcome recorded last; `mensagem`, when not null, points at its message until the next
// call records another.
int UltimoResultado(const char** mensagem);

}  // namespace kb::exports
