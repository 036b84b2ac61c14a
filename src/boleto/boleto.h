// The boleto engine: titles and their parts, the bank plug-ins that compute each bank's check
// digit, barcode free field and printed texts, the barcode with its digitable line and bars,
// the engine's text and digit routines, the title's properties by path, the collection files of
// banks 341, 653 and 104 and the field maps of the boleto-registration API. RegistrarBancos() must have run before a boleto is computed.
#pragma once

#include "boleto/cobranca.h"
#include "boleto/codigo_barras.h"
#include "boleto/dados_para_json.h"
#include "boleto/digitos.h"
#include "boleto/propriedades.h"
#include "boleto/registro.h"
#include "boleto/texto.h"
#include "boleto/tipos.h"
#include "boleto/titulo.h"
