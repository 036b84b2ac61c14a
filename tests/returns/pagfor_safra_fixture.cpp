// The Pag-For and Safra reader tests' items and lines.
#include "returns/pagfor_safra_fixture.h"

#include "platform/text.h"

namespace kb::returns::testing {

std::string Wide(size_t width, std::initializer_list<std::pair<int, std::string>> fields) {
  return PadRight(Line(fields), width);
}

std::string PagForHeader(const char* kind) {
  return Wide(500, {{1, "0"}, {2, "00123456"}, {10, "2"}, {11, "011222333000181"},
                    {26, "KEMTO INDUSTRIA E COMERCIO LTDA"}, {68, kind}, {495, "000001"}});
}

std::string PagForLine(const std::string& reference, const char* forma,
                       const std::vector<const char*>& codes) {
  std::string ocorrencias;
  for (const char* c : codes) ocorrencias += PadRight(c, 2);
  return Wide(500, {{1, "1"}, {2, "1"}, {3, "000390533447050"}, {18, "JOSÉ CARLOS MENDONÇA"},
                    {96, "237"}, {99, "02345"}, {104, "6"}, {105, "0000000012345"}, {118, "7"},
                    {120, reference}, {166, "20250814"}, {195, "00000100"}, {203, "00"},
                    {205, "0000000000100"}, {218, "50"}, {250, "01"}, {264, forma},
                    {266, "20250815"}, {279, ocorrencias}, {416, "NF 1"}});
}

std::string PagForTrailer() {
  return Wide(500, {{1, "9"}, {2, "000003"}, {8, "00000000000100000"}, {495, "000003"}});
}

std::string SafraHeader() {
  return Wide(400, {{1, "0"}, {2, "2"}, {3, "RETORNO"}, {10, "11"}, {12, "PAGTOS FORNECED"},
                    {395, "000001"}});
}

std::string SafraLine(const std::string& key, const char* occurrence) {
  return Wide(400, {{1, "1"}, {38, "D"}, {39, PadLeft(key, 24, U'0')}, {63, "62018473000173"},
                    {80, "NF 1"}, {108, "L"}, {109, occurrence}, {147, "140825"},
                    {153, "0000000010000"}, {218, "0000000010050"}, {247, "341"},
                    {250, "0000350"}, {260, "0000045678"}, {296, "ATACADISTA RIO CLARO LTDA"},
                    {385, "150825"}});
}

std::string SafraTrailer() { return Wide(400, {{1, "9"}, {395, "000003"}}); }

void PagForSafraReaderTest::SetUp() {
  ReturnReaderTest::SetUp();
  Script("INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
         "SEQUENCIAL_PAGAMENTO, VALOR, RETORNO) VALUES (201, 1, 5000, NULL), (202, 1, 10, 'O');"
         "INSERT INTO KEMTO_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, "
         "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, CODIGO_RASTREAMENTO) VALUES "
         "(7104, 5104, '30', '0237202403150001'), (7900, 5900, '30', '0341202403150009');");
}

}  // namespace kb::returns::testing
