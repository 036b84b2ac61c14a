// The text routines of Rotinas, with the accent-folding table that names and addresses in every
// remittance file go through.
#include "common/rotinas.h"

#include <array>
#include <string_view>

#include "platform/text.h"

namespace kb::common {

namespace {

// The folding table of TiraAcentos, as rows of one output and the characters that give it.
// Œ gives "R" and œ gives "S" (the banks have always received them so); Ü, ü, ×, ð, š and “
// are not in the table and pass unchanged.
struct FoldRow {
  char32_t output;
  std::u32string_view inputs;
};

constexpr std::array<FoldRow, 26> kFolding = {{
    {U' ', U"\u0022\u0027\u00A3\u00A4\u00A9\u00AC\u00B1\u00B6\u00BC\u00BD\u00BE\u00BF\u00DE\u00F7"
           U"\u00FE\u201D\u2020\u2021"},
    {U'A', U"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6"},
    {U'C', U"\u00C7"},
    {U'D', U"\u00D0"},
    {U'E', U"\u00C8\u00C9\u00CA\u00CB"},
    {U'I', U"\u00A1\u00CC\u00CD\u00CE\u00CF"},
    {U'N', U"\u00D1"},
    {U'O', U"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8"},
    {U'R', U"\u0152"},
    {U'S', U"\u0153\u0160"},
    {U'U', U"\u00D9\u00DA\u00DB"},
    {U'Y', U"\u00DD\u0178"},
    {U'Z', U"\u017D"},
    {U'2', U"\u00B2"},
    {U'3', U"\u00B3"},
    {U'a', U"\u00A6\u00AA\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6"},
    {U'b', U"\u00DF"},
    {U'c', U"\u00A2\u00E7"},
    {U'e', U"\u00E8\u00E9\u00EA\u00EB"},
    {U'f', U"\u0192"},
    {U'i', U"\u00EC\u00ED\u00EE\u00EF"},
    {U'n', U"\u00F1"},
    {U'o', U"\u00A7\u00B0\u00BA\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8"},
    {U'u', U"\u00B5\u00F9\u00FA\u00FB"},
    {U'y', U"\u00A5\u00FD\u00FF"},
    {U'z', U"\u017E"},
}};

// The table as a direct map over U+0000..U+01FF, built when compiling; the few entries above are
// looked up in the table itself.
constexpr char32_t kDirect = 0x200;

constexpr std::array<char32_t, kDirect> BuildDirect() {
  std::array<char32_t, kDirect> map{};
  for (char32_t c = 0; c < kDirect; ++c) map[c] = c;
  for (const FoldRow& row : kFolding) {
    for (char32_t c : row.inputs) {
      if (c < kDirect) map[c] = row.output;
    }
  }
  return map;
}

constexpr std::array<char32_t, kDirect> kDirectFolding = BuildDirect();

char32_t Fold(char32_t c) {
  if (c < kDirect) return kDirectFolding[c];
  for (const FoldRow& row : kFolding) {
    if (row.inputs.find(c) != std::u32string_view::npos) return row.output;
  }
  return c;
}

const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                              "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

// The digits without their leading zeros, zero-padded on the left to at least `width`.
std::string DigitsAsNumber(const std::string& texto, size_t width) {
  std::string digits = SomenteNumeros(texto);
  const size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? std::string() : digits.substr(first);
  return PadLeft(digits, width, U'0');
}

}  // namespace

std::string SomenteNumeros(std::string_view texto) {
  std::string out;
  for (char c : texto) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

std::string Espacos(int quantidade) { return RepeteCaractere(U' ', quantidade); }

std::string AlinhaDireita(const std::string& texto, int largura) {
  const long blanks = static_cast<long>(largura) - static_cast<long>(Utf8Length(texto));
  return Espacos(blanks > 0 ? static_cast<int>(blanks) : 0) + TiraEspacos(texto);
}

std::string TiraEspacos(const std::string& texto) { return Trim(texto); }
std::string TiraEspacosEsquerda(const std::string& texto) { return TrimLeft(texto); }
std::string TiraEspacosDireita(const std::string& texto) { return TrimRight(texto); }

std::string RepeteCaractere(char32_t caractere, int quantidade) {
  if (quantidade <= 0) return {};
  return FromU32(std::u32string(static_cast<size_t>(quantidade), caractere));
}

std::string NomeMes(int mes) { return mes >= 1 && mes <= 12 ? kMeses[mes - 1] : ""; }

void DecompoeDataHora(TPartesDataHora& partes, TDateTime data_hora) {
  const DateParts p = DecodeDateTime(data_hora);
  partes.Ano = static_cast<uint16_t>(p.year);
  partes.Mes = static_cast<uint16_t>(p.month);
  partes.Dia = static_cast<uint16_t>(p.day);
  partes.Hora = static_cast<uint16_t>(p.hour);
  partes.Minuto = static_cast<uint16_t>(p.minute);
  partes.Segundo = static_cast<uint16_t>(p.second);
  partes.Milissegundo = static_cast<uint16_t>(p.millisecond);
}

std::string TiraAcentos(const std::string& texto) {
  std::string out;
  out.reserve(texto.size());
  AppendTiraAcentos(texto, out);
  return out;
}

void AppendTiraAcentos(std::string_view texto, std::string& out) {
  AppendMappedChars(texto, [](char32_t c) { return Fold(c); }, out);
}

std::string CNPJNumerico(const std::string& texto) { return DigitsAsNumber(texto, 14); }
std::string CEPNumerico(const std::string& texto) { return DigitsAsNumber(texto, 8); }

std::string TrocaCaractere(const std::string& texto, char32_t de, char32_t para) {
  std::u32string chars = ToU32(texto);
  for (char32_t& c : chars) {
    if (c == de) c = para;
  }
  return FromU32(chars);
}

}  // namespace kb::common
