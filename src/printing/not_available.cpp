// The cheque printing form until it is built: it says so before it touches anything.
#include <string>

#include "platform/errors.h"
#include "printing/printing.h"

namespace kb::printing {

TF_Impressao_Cheque_Pradone* F_Impressao_Cheque_Pradone = nullptr;

ui::Form* CriaImpressaoChequePradone(ui::Component*) {
  throw ENotAvailable("ex_impressao_cheque_pradone: cheque printing is not yet available");
}

}  // namespace kb::printing
