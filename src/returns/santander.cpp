// Santander's CNAB 240 payment return reader: refuses a remittance file, decides the file's
// kind from the first paid record on, and has its own positions for segments I, O and N.
#include "returns/cnab240.h"

namespace kb::returns {

constexpr OwnReader cnab240::kSantanderReader{33, "ex_processar_retorno_santander"};

namespace {

using cnab240::Destination;

// code, reference, fornecedor, banco, agencia, digito agencia, conta, digito conta,
// valor documento, valor pagamento, vencimento, pagamento, destination, account bank
const cnab240::Member kSantander = {
    .routine = "ProcessarRetornoSantander",
    .sql = {"select rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade ",
            "     , sequencial_pagamento                                        ",
            " from kemto_fin.item_pagamento_eletronico                          ",
            "where sequencial_item_pagamento = :sequencial                      ",
            "   and (retorno <> 'O' or retorno is null)                       "},
    .segments = {
        {'A', {74, 20}, {44, 30}, {21, 3}, {24, 5}, {29, 1}, {30, 12}, {42, 1},
         {120, 15}, {163, 15}, {94, 8}, {155, 8}, Destination::Account},
        {'I', {136, 20}, {33, 40}, {1, 3}, {}, {}, {}, {},
         {113, 15}, {113, 15}, {128, 8}, {128, 8}, Destination::Name},
        {'J', {183, 20}, {62, 30}, {1, 3}, {}, {}, {}, {},
         {100, 15}, {153, 15}, {92, 8}, {145, 8}, Destination::Name},
        {'O', {123, 20}, {62, 30}, {1, 3}, {}, {}, {}, {},
         {108, 15}, {108, 15}, {92, 8}, {100, 8}, Destination::Name},
        {'N', {18, 20}, {58, 30}, {1, 3}, {}, {}, {}, {},
         {96, 15}, {96, 15}, {88, 8}, {88, 8}, Destination::Account},
    },
    .j52 = cnab240::J52::BlankMovement,
    .reference = cnab240::Reference::Digits,
    .kind = cnab240::Kind::Sticky,
    // "BD" confirms a scheduled payment here as in every CNAB 240 return: such a row is "OK",
    // never "REJEITADO" (a rejected row would have the title paid again).
    .status = cnab240::Status::AnyCode,
    .end = cnab240::End::PaymentOrRejected,
    .refuses_remittance = true,
    .bank = cnab240::kSantanderReader.bank,
    .export_name = cnab240::kSantanderReader.export_name,
};

}  // namespace

void ProcessarRetornoSantander(ReturnForm*& form) { cnab240::Run(kSantander, form); }

}  // namespace kb::returns
