// What the Bradesco Pag-For and Safra return readers share: their lookups of payment and
// transfer items, the modality an item lookup gives, and their dates.
#pragma once

#include <optional>
#include <string>

#include "platform/stringlist.h"
#include "returns/return_run.h"

namespace kb::returns::pagfor_safra {

// The payment item by its key, giving its modality and its payment (parameter sequencial).
const StringList& ItemLookupSql();
// The transfer item by its key, giving its payment (parameter sequencial).
const StringList& TransferLookupSql();

// The modality key the lookup gave; 0 for an item without one.
double Modality(const Item& item);

// Dates of the two layouts: YYYYMMDD (Pag-For) and DDMMYY with the years 2000 to 2099 (Safra,
// "/20" before the two-digit year). Each raises EConvertError naming the column and the text as
// the record holds it when it is not a valid date; the OrEmpty forms give no date for zeros or a
// text that does not convert.
TDateTime YearFirstDate(const char* column, const std::string& text);
std::optional<TDateTime> YearFirstDateOrEmpty(const std::string& text);
TDateTime ShortYearDate(const char* column, const std::string& text);
std::optional<TDateTime> ShortYearDateOrEmpty(const std::string& text);

}  // namespace kb::returns::pagfor_safra
