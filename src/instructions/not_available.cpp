// The collection-instruction form until it is built: says so before anything is created.
#include "instructions/instructions.h"
#include "platform/errors.h"

namespace kb::instructions {

TF_Instrucao_Titulo* F_Instrucao_Titulo = nullptr;

ui::Form* CriaInstrucaoTitulo(ui::Component*) {
  throw ENotAvailable("ex_instrucao: collection instructions are not yet available");
}

}  // namespace kb::instructions
