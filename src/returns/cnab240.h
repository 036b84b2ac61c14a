// The CNAB 240 payment return design that the generic, Banco do Brasil, Bradesco, Banco Real,
// Itaú and Santander readers share: batch headers give the payment form, details are chosen by
// segment, each chosen detail costs one item lookup, each matched detail one result row. A
// reader is a row of data: its segment table and the few rules that are its own.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "returns/return_run.h"

namespace kb::returns::cnab240 {

// Where a segment's destination summary (CAMPO_TOTAL) and account fields come from.
enum class Destination {
  Account,        // bank/agency-digit/account-digit
  Name,           // bank/supplier
  AccountOfBank,  // the account form and the agency and account fields only when BANCO is
                  // the segment's account_bank (a bill of that bank); else bank/supplier
};

// The fields one segment gives to a result row.
struct Segment {
  char code;  // position 14
  Pos reference, fornecedor, banco;
  Pos agencia, digito_agencia, conta_corrente, digito_conta_corrente;
  Pos valor_documento, valor_pagamento;
  Pos vencimento, pagamento;
  Destination destination;
  int account_bank = 0;
  // When set, the row holds only for records with this text at 18,2 (a tax segment's form);
  // the first row of the table that fits the record is taken.
  const char* form = nullptr;
};

// Which J records are passed over as J-52.
enum class J52 {
  BlankMovement,  // "52" at 18,2 with a blank position 15
  Any,            // "52" at 18,2, whatever position 15 holds
  None,           // every J record is looked up
};

// How the reference becomes the number looked up, and what NUMERO_PAGAMENTO shows.
enum class Reference {
  Digits,       // digits only; no digits is not found; NUMERO_PAGAMENTO the digits
  DigitsValue,  // digits only, 0 when none; NUMERO_PAGAMENTO the number in its shortest form
  Plain,        // the trimmed text as it stands; NUMERO_PAGAMENTO the trimmed text
};

// How the file's kind (tipo_arquivo_retorno and Label8) is decided.
enum class Kind {
  Payments,   // 0 before the first record, never changed
  PerRecord,  // 1 at the start; each chosen detail sets it from its codes (Itaú)
  Sticky,     // 1 at the start; 0 from the first chosen detail with a "00" on (Santander)
};

// How a row's status is decided once its payment date is not zero.
enum class Status {
  FirstCode,          // IR1: "00" paid, "BD" scheduled (AGENDAMENTO 1), else rejected;
                      // AGENDAMENTO written; a blank payment date counts as zero
  FirstCodeNoAgenda,  // IR1: "00" or "BD" OK, else rejected; AGENDAMENTO never written
  AnyCode,            // any code "00" paid, any code "BD" scheduled, else rejected
};

// How b_processa ends.
enum class End {
  Enabled,             // always enabled
  PaymentOrRejected,   // enabled when a record carried "00", else only when a row was rejected
};

struct Member {
  const char* routine;          // "ProcessarRetornoItau"
  std::vector<std::string> sql;  // the item lookup, one entry a line
  std::vector<Segment> segments;
  J52 j52;
  Reference reference;
  Kind kind;
  Status status;
  End end;
  bool refuses_remittance;      // "1" at 143 of the file header: a remittance file
  // The bank whose files the member reads (0: any bank) and the member's export, which a
  // bank's register row may name for its returns.
  int bank = 0;
  const char* export_name = "";
  // For the member of any bank: the banks that have a reader of their own, whose files it
  // refuses (ReturnRun::CheckBank).
  std::span<const OwnReader* const> own_readers = {};
};

// The bank and the export of the CNAB 240 readers of one bank that have files of their own,
// each defined beside its reader (itau.cpp, santander.cpp, hsbc.cpp).
extern const OwnReader kItauReader, kSantanderReader, kHsbcReader;

// The warning for a file that is not in the CNAB 240 layout.
inline constexpr const char* kMsgLeiaute =
    "Atenção! O arquivo não é um arquivo de retorno no leiaute CNAB 240!";

// The whole run of one member over the host's form.
void Run(const Member& member, ReturnForm*& form);

// The three lines of the item lookup with the reader's tag ("/*PRG #8027*/").
std::vector<std::string> ItemLookupSql(const char* tag);
// For an item lookup of ItemLookupSql, the same items over a range of keys (parameters
// primeiro and ultimo; the key as the first column, then the lookup's columns); empty for any
// other text.
StringList ItemRangeSql(const std::vector<std::string>& lookup);

// True when the line is a CNAB 240 file header: a bank code, batch "0000", record type "0".
inline bool IsFileHeader(const Record& header) { return IsCnab240FileHeader(header); }

// True when the line is a CNAB 240 detail: a bank code and record type "3".
inline bool IsDetail(const Record& line) { return line.Digits(1, 3) && line.Is(8, "3"); }

// The CNAB 240 layout of a reader whose payment records are the details of these segments, each
// code named once in the order given ("AJONN": "segmentos A, J, O ou N"), told by `is_record`.
Layout LayoutOfSegments(std::string_view segment_codes, std::function<bool(const Record&)> is_record);

// Where a CNAB 240 file header names its bank, and the company's agency and account.
inline constexpr BankField kBancoDoArquivo{{1, 3}};
inline constexpr AccountField kContaDoArquivo{{53, 5}, {59, 12}};

}  // namespace kb::returns::cnab240
