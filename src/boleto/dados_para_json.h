// The vocabulary of a boleto-registration web API: for each field of its JSON documents, the
// ERP dataset column that feeds it and its JSON type, in five maps. Data for a registration
// client that works with the boleto engine; nothing in the library reads it.
#pragma once

#include <span>
#include <string_view>

namespace kb::boleto {

enum TJSONTipoCampo { tpString = 0, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

struct TDeDadosParaJSON {
  std::string_view NomeColunaDataSet;  // "" when no column feeds the field
  std::string_view NomeColunaAPI;
  TJSONTipoCampo TipoDoCampoJSON;
};

// An entry of a map: its key and its item. The maps keep the order in which the entries were
// written; a key may occur more than once.
struct EntradaJSON {
  std::string_view Chave;
  TDeDadosParaJSON Item;
};

// The title, payer and beneficiary-account fields (59 entries, key = column).
std::span<const EntradaJSON> ListaCamposTitulo();
// The printing field (1 entry).
std::span<const EntradaJSON> ListaCamposImpressao();
// The beneficiary (11), account (10) and agreement (15) fields: key = API field name, the
// item's column and API name empty.
std::span<const EntradaJSON> ListaCamposCedente();
std::span<const EntradaJSON> ListaCamposConta();
std::span<const EntradaJSON> ListaCamposConvenio();

// The first entry of the key, or nullptr.
const EntradaJSON* ProcurarCampo(std::span<const EntradaJSON> lista, std::string_view chave);

}  // namespace kb::boleto
