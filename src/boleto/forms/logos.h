// The banks' logos of the boleto forms. Each logo family is a JPEG file named after it in the
// logo folder: the setting [boleto] logos when the file is there, else data/logos, which holds
// neutral marks (a frame with the bank's short name, drawn by data/logos/desenhar_logos.cpp) a
// site replaces with the logos it is licensed to print. A logo is read once per process; a
// family whose file is missing or unreadable has no picture.
#pragma once

#include <span>
#include <string>

#include "platform/report/form_report.h"

namespace kb::boleto::forms {

// A logo family of the standard form: its bank and the names of its image in each section.
// (The design of 707 and 224 had no image in the delivery receipt, whose name label the fill
// empties for them as for the other logo banks; here the receipt shows their logo too.)
struct FamiliaLogo {
  const char* banco;
  const char* arquivo;  // the file's name without ".jpg"
  const char* entrega;  // delivery receipt
  const char* recibo;   // payer's receipt
  const char* registro;
  const char* compensacao;
};

// The families of the standard form, in the design's order.
std::span<const FamiliaLogo> FamiliasLogo();

// The logo of a family file ("itau", "banestes", "caixa", "hsbc", ...).
report::Picture LogoBanco(const std::string& arquivo);

// Forgets the logos read so far (after the setting changed).
void EsquecerLogos();

}  // namespace kb::boleto::forms
