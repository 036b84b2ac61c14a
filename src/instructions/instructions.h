// Collection instructions for receivable titles: the form TF_Instrucao_Titulo, which records the
// instructions in its own event handlers.
#pragma once

#include "platform/ui/forms.h"

namespace kb::instructions {

class TF_Instrucao_Titulo;
extern TF_Instrucao_Titulo* F_Instrucao_Titulo;
// Creates TF_Instrucao_Titulo into F_Instrucao_Titulo, owned by `owner`, and gives it as a form
// (for MostraFormulario).
ui::Form* CriaInstrucaoTitulo(ui::Component* owner);

}  // namespace kb::instructions
