// What the CNAB 240 writers of the Bradesco family share (Bradesco, the generic writer driven by
// the bank register, Banco do Brasil and Banco Real): the item amounts, the boleto bar code
// assembled from its parts, and the tables of the segments J-52, N, O and W. A table takes the
// bank code it writes at 001-003; a writer whose record differs in a few fields overrides them
// (record::Override).
#pragma once

#include <string>

#include "platform/datetime.h"
#include "record/record.h"
#include "record/row.h"
#include "remittance/cnab240.h"

namespace kb::remittance::febraban {

using cnab240::Context;

// ---------------------------------------------------------------------------------------------
// Amounts.

// The item's amounts: the amount to pay is VALOR_BRUTO; a payable title (Tipo "D") adds
// DESPESAS + TAXA_BOLETO + VALOR_MORA + MULTA and gives up ABATIMENTO, DESCONTO (a value, or a
// percentage of VALOR_BRUTO when TIPO_DESCONTO is "P") while DATA_DESCONTO1 is on or after the
// payment date, and DESCONTO_DIARIO for each day from today to DATA_VENCIMENTO_ORIGINAL while
// today is before it (and the due date is on or after the payment date). The document's
// nominal value is VALOR_BRUTO - additions + discounts. A transfer has neither.
void WorkOutAmounts(Context& ctx);

// ---------------------------------------------------------------------------------------------
// The boleto bar code.

struct BoletoParts {
  std::string banco;        // codigo_banco_fornecedor
  std::string digito;       // DIGITO_CODIGO_BARRA, the stored check digit
  std::string fator;        // fator_vencimento, the stored due factor
  double valor_documento = 0;
  double valor_bruto = 0;
  std::string campo_livre;  // the free field (25 characters)
  TDateTime vencimento = 0; // the due date the factor is counted to when it is worked out
};

// The 44-character bar code (longer when a part is longer than its place; nothing is cut).
// With a document value: bank Z 3, "9", the stored digit cut to 1 Z 1, the stored factor Z 4,
// the value in cents Z 10 and the free field folded, upper case, S 25. Without one (0): the
// due factor worked out from `vencimento` and VALOR_BRUTO take their places and position 5
// gets the modulus-11 digit of the other 43.
std::string BoletoBarCode(const BoletoParts& parts);

// The parts of the current Q_Arquivo row (its due date: DATA_VENCIMENTO_ORIGINAL).
BoletoParts BoletoPartsOf(record::Row& item);

// ---------------------------------------------------------------------------------------------
// Fields.

// The characters of the text that are 0-9, A-Z or a-z, in their order.
std::string SomenteLetrasNumeros(const std::string& text);

// The company reference of the Bradesco and generic writers: the item's kind letter ("D" title,
// "T" transfer) and its key, trimmed, S 20.
record::Value TipoEChave();

// The bank code of a detail record: the given value at 001-003, the rest of DetailControl.
record::Record DetailControl(record::Value banco, const char* segment);

// ---------------------------------------------------------------------------------------------
// Segments. `banco` is the text at 001-003.

// J-52 of a boleto: payer, favoured party and drawer; "00" at 016-017.
record::Record SegmentoJ52(record::Value banco);
// J-52 of a PIX transfer by key (modality 45): payer and favoured party, blanks from 132; "01"
// at 016-017.
record::Record SegmentoJ52PixChave(record::Value banco);
// J-52 of a PIX QR code (modality 47): payer and favoured party, the QR code at 132-210 and the
// key at 211-240 (neither cut); "01" at 016-017.
record::Record SegmentoJ52PixQrCode(record::Value banco);

// N of a tax paid by its data, in the form of the batch modality: "16" DARF, "17" GPS, "18" DARF
// Simples, "21" DARJ, "22" GARE (also of "23" and "24"). The company reference (TipoEChave) at
// 018-037. Raises Exception for another form.
record::Record SegmentoN(record::Value banco, const std::string& forma);

// O of a bill or tax paid by its bar code; the company reference at 123-142.
record::Record SegmentoO(record::Value banco);

// W, the FGTS complement after an O: receipt code, contributor, FGTS identifier and the
// connectivity seal.
record::Record SegmentoW(record::Value banco);
// The generic writer's reduced W: the connectivity seal alone.
record::Record SegmentoWReduzido(record::Value banco);

}  // namespace kb::remittance::febraban
