// Receivable and cheque document printing: boletos and duplicatas on pre-printed forms or as raw
// printer text, and the cheque printing form. The exports hand these routines the host's objects
// unchanged; every failure travels back to the host as an exception.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/forms.h"

namespace kb::host {
class TF_Nota_Faturada;  // the host's invoiced-notes form
}
namespace kb::print {
class TRDprint;  // the matrix-printer component
}

namespace kb::printing {

using BoletoDataSet = db::DataSet;  // the host's boleto query Q_Impressao_Boleto
using TRDprint = print::TRDprint;
using NotaFaturada = host::TF_Nota_Faturada;

// Boletos of the dataset's rows on pre-printed forms through the printer component.
void Impressao_Boleto_Morelho(BoletoDataSet*& boletos, TRDprint*& impressora);
void Imprime_Boletos_Nota_Saida_Banco_do_Brasil(BoletoDataSet*& boletos, TRDprint*& impressora);
void Imprime_Boletos_Nota_Saida_Bradesco(BoletoDataSet*& boletos, TRDprint*& impressora);
void Imprime_Boletos_Nota_Saida_Credinosp(BoletoDataSet*& boletos, TRDprint*& impressora);
void Imprime_Boletos_Nota_Saida_Real(BoletoDataSet*& boletos, TRDprint*& impressora);

// Duplicatas: of the invoices listed in KEMTO.CLAUSULA_IN under key 0 as raw printer text
// (Marquesina), and of the form's notes through its printer component (Durvalese).
void Impressao_Duplicata_Marquesina(NotaFaturada*& form);
void Impressao_Duplicata_Durvalese(NotaFaturada*& form);

// The cheque printing form and its form variable.
class TF_Impressao_Cheque_Pradone;
extern TF_Impressao_Cheque_Pradone* F_Impressao_Cheque_Pradone;
// Creates TF_Impressao_Cheque_Pradone into F_Impressao_Cheque_Pradone, owned by `owner`, and
// gives it as a form (for MostraFormulario).
ui::Form* CriaImpressaoChequePradone(ui::Component* owner);

}  // namespace kb::printing
