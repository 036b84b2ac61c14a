// The payment return-file readers. Each takes the host's return form by reference, reads the
// file named in Edit2 and fills Q_Retorno; failures travel back to the host as exceptions.
#pragma once

#include "host/return_form.h"

namespace kb::returns {

using ReturnForm = host::TF_Processar_Retorno;

void ProcessarRetornoBradesco(ReturnForm*& form);
void ProcessarRetornoBradescoCNAB240(ReturnForm*& form);
void ProcessarRetornoCNAB240(ReturnForm*& form);
void ProcessarRetornoBrasil(ReturnForm*& form);
void ProcessarRetornoHSBC(ReturnForm*& form);
void ProcessarRetornoItau(ReturnForm*& form);
void ProcessarRetornoREAL(ReturnForm*& form);
void ProcessarRetornoUnibanco(ReturnForm*& form);
void ProcessarRetornoSantander(ReturnForm*& form);
void ProcessarRetornoSafra(ReturnForm*& form);

}  // namespace kb::returns
