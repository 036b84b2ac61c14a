// Itaú's CNAB 240 payment return reader: the file's kind is decided record by record from the
// occurrence codes, the status looks at all five codes, and every J record (J-52 too) is
// looked up.
#include "returns/cnab240.h"

namespace kb::returns {

namespace {

using cnab240::Destination;

// code, reference, fornecedor, banco, agencia, digito agencia, conta, digito conta,
// valor documento, valor pagamento, vencimento, pagamento, destination, account bank
const cnab240::Member kItau = {
    "ProcessarRetornoItau",
    cnab240::ItemLookupSql("/*PRG# 7327*/"),
    {
        {'A', {74, 20}, {44, 30}, {21, 3}, {24, 5}, {29, 1}, {30, 12}, {42, 1},
         {120, 15}, {163, 15}, {94, 8}, {155, 8}, Destination::Account},
        {'J', {183, 20}, {62, 30}, {18, 3}, {}, {}, {}, {},
         {100, 15}, {153, 15}, {92, 8}, {145, 8}, Destination::Name},
        {'O', {175, 20}, {66, 30}, {18, 3}, {38, 4}, {}, {42, 7}, {},
         {122, 15}, {122, 15}, {96, 8}, {137, 8}, Destination::AccountOfBank, 341},
        {'N', {196, 20}, {166, 30}, {1, 3}, {}, {}, {}, {},
         {44, 15}, {86, 15}, {100, 8}, {100, 8}, Destination::Account},
    },
    cnab240::J52::None,
    cnab240::Reference::Plain,
    cnab240::Kind::PerRecord,
    cnab240::Status::AnyCode,
    cnab240::End::PaymentOrRejected,
    false,
};

}  // namespace

void ProcessarRetornoItau(ReturnForm*& form) { cnab240::Run(kItau, form); }

}  // namespace kb::returns
