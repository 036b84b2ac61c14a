// The lookups and dates of the Pag-For and Safra return readers.
#include "returns/pagfor_safra.h"

#include "platform/errors.h"
#include "platform/text.h"

namespace kb::returns::pagfor_safra {

namespace {
constexpr const char* kNaoRespondido = "   and (retorno <> 'O' or retorno is null) ";
}

const StringList& ItemLookupSql() {
  static const StringList sql = {
      "Select /*PRG# 7327*/ rownum, id_titulo_pagar_modalidade, sequencial_pagamento from "
      "kemto_fin.item_pagamento_eletronico ",
      " where sequencial_item_pagamento = :sequencial ", kNaoRespondido};
  return sql;
}

const StringList& TransferLookupSql() {
  static const StringList sql = {
      "Select /*PRG# 7327*/ rownum, sequencial_pagamento from kemto_fin.item_pagamento_transferencia ",
      " where id_item_pagamento_transf = :sequencial ", kNaoRespondido};
  return sql;
}

double Modality(const Item& item) {
  return item.id_titulo_pagar_modalidade.IsNull() ? 0 : item.id_titulo_pagar_modalidade.AsFloat();
}

namespace {

// The date's text rearranged as DDMMYYYY, the order the date conversion reads.
std::string YearFirst(const std::string& text) {
  return Utf8Copy(text, 7, 2) + Utf8Copy(text, 5, 2) + Utf8Copy(text, 1, 4);
}
std::string ShortYear(const std::string& text) {
  return Utf8Copy(text, 1, 2) + Utf8Copy(text, 3, 2) + "20" + Utf8Copy(text, 5, 2);
}

TDateTime Valid(const char* column, const std::string& text, const std::string& ddmmyyyy) {
  const std::optional<TDateTime> date = convert::DateOrEmpty(ddmmyyyy);
  if (!date) throw EConvertError(std::string(column) + ": '" + text + "' não é uma data válida");
  return *date;
}

}  // namespace

TDateTime YearFirstDate(const char* column, const std::string& text) {
  return Valid(column, text, YearFirst(text));
}
std::optional<TDateTime> YearFirstDateOrEmpty(const std::string& text) {
  return convert::DateOrEmpty(YearFirst(text));
}
TDateTime ShortYearDate(const char* column, const std::string& text) {
  return Valid(column, text, ShortYear(text));
}
std::optional<TDateTime> ShortYearDateOrEmpty(const std::string& text) {
  if (text == "000000") return std::nullopt;
  return convert::DateOrEmpty(ShortYear(text));
}

}  // namespace kb::returns::pagfor_safra
