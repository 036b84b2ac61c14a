// The standard form's design, which the forms of banks 021 and 104 and the unregistered form of
// 399 start from and change: the four bands with every cell, caption and rule, and the logo
// images of the standard form's banks.
#pragma once

#include <memory>
#include <string>

#include "platform/report/form_report.h"

namespace kb::boleto::forms {

// The bands' names.
inline constexpr const char* kBandaEntrega = "QRBandComprovanteEntrega";
inline constexpr const char* kBandaRecibo = "QRSubDetail1";
inline constexpr const char* kBandaRegistro = "QRFichaRegistro";
inline constexpr const char* kBandaCompensacao = "bandDetalhe";

// The shift of the grid's rows in the payer's receipt and in the registration section.
inline constexpr double kDyRecibo = -1;
inline constexpr double kDyRegistro = -5;

// A form of the standard design under another class name; `logos`: with the logo images of
// the standard form's banks and the PIX QR images (the other forms have their own).
std::unique_ptr<report::FormReport> DesenhoPadrao(std::string nome, bool logos);

// The suffix of each section's names.
inline constexpr const char* kSufixos[] = {"Entrega", "", "2", "3"};

}  // namespace kb::boleto::forms
