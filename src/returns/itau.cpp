// Itaú's CNAB 240 payment return reader: the file's kind is decided record by record from the
// occurrence codes, the status looks at all five codes, and every J record (J-52 too) is
// looked up.
#include "returns/cnab240.h"

namespace kb::returns {

constexpr OwnReader cnab240::kItauReader{341, "ex_processar_retorno_itau"};

namespace {

using cnab240::Destination;
using cnab240::Segment;

// A tax segment N answers the remittance's N record, whose amounts and dates stand where its
// tax form (18,2) puts them: amounts of 14 digits.
Segment TaxForm(const char* form, Pos documento, Pos pagamento, Pos vencimento, Pos data) {
  return {'N', {196, 20}, {166, 30}, {1, 3}, {}, {}, {}, {},
          documento, pagamento, vencimento, data, Destination::Account, 0, form};
}

// code, reference, fornecedor, banco, agencia, digito agencia, conta, digito conta,
// valor documento, valor pagamento, vencimento, pagamento, destination, account bank
const cnab240::Member kItau = {
    .routine = "ProcessarRetornoItau",
    .sql = cnab240::ItemLookupSql("/*PRG# 7327*/"),
    .segments = {
        // The account's check digit is 042-043: a blank and a one-character digit, or two.
        {'A', {74, 20}, {44, 30}, {21, 3}, {24, 5}, {29, 1}, {30, 12}, {42, 2},
         {120, 15}, {163, 15}, {94, 8}, {155, 8}, Destination::Account},
        {'J', {183, 20}, {62, 30}, {18, 3}, {}, {}, {}, {},
         {100, 15}, {153, 15}, {92, 8}, {145, 8}, Destination::Name},
        {'O', {175, 20}, {66, 30}, {18, 3}, {38, 4}, {}, {42, 7}, {},
         {122, 15}, {122, 15}, {96, 8}, {137, 8}, Destination::AccountOfBank, 341},
        // GPS; DARF and DARF Simples; GARE; IPVA and DPVAT.
        TaxForm("01", {44, 14}, {86, 14}, {100, 8}, {100, 8}),
        TaxForm("02", {64, 14}, {106, 14}, {120, 8}, {128, 8}),
        TaxForm("03", {64, 14}, {106, 14}, {120, 8}, {128, 8}),
        TaxForm("05", {83, 14}, {125, 14}, {139, 8}, {147, 8}),
        TaxForm("07", {67, 14}, {95, 14}, {109, 8}, {117, 8}),
        TaxForm("08", {67, 14}, {95, 14}, {109, 8}, {117, 8}),
        // Any other form: where GPS has them.
        TaxForm(nullptr, {44, 14}, {86, 14}, {100, 8}, {100, 8}),
    },
    .j52 = cnab240::J52::None,
    .reference = cnab240::Reference::Plain,
    .kind = cnab240::Kind::PerRecord,
    .status = cnab240::Status::AnyCode,
    .end = cnab240::End::PaymentOrRejected,
    .refuses_remittance = false,
    .bank = cnab240::kItauReader.bank,
    .export_name = cnab240::kItauReader.export_name,
};

}  // namespace

void ProcessarRetornoItau(ReturnForm*& form) { cnab240::Run(kItau, form); }

}  // namespace kb::returns
