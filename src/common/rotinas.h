// Rotinas: the plain text routines that prepare names, numbers and dates for bank files and
// printed documents. No state, no database; lengths count characters; a blank is U+0020 only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace kb::common {

struct TPartesDataHora {
  uint16_t Ano = 0;
  uint16_t Mes = 0;
  uint16_t Dia = 0;
  uint16_t Hora = 0;
  uint16_t Minuto = 0;
  uint16_t Segundo = 0;
  uint16_t Milissegundo = 0;
};

// Only the characters "0" to "9", in their order.
std::string SomenteNumeros(std::string_view texto);
// `quantidade` blanks; empty for 0 or less.
std::string Espacos(int quantidade);
// Blanks, then TiraEspacos(texto); the count of blanks is the width minus the length of the text
// before trimming. Never cuts.
std::string AlinhaDireita(const std::string& texto, int largura);
std::string TiraEspacos(const std::string& texto);
std::string TiraEspacosEsquerda(const std::string& texto);
std::string TiraEspacosDireita(const std::string& texto);
// `quantidade` copies of the character; empty for 0 or less.
std::string RepeteCaractere(char32_t caractere, int quantidade);
// "Janeiro" to "Dezembro"; an empty text for a month outside 1 to 12.
std::string NomeMes(int mes);
void DecompoeDataHora(TPartesDataHora& partes, TDateTime data_hora);
// Folds accented letters and a few symbols to one ASCII character each (the text keeps its
// length); every character outside the folding table is copied unchanged.
std::string TiraAcentos(const std::string& texto);
// TiraAcentos of the text, appended to `out`.
void AppendTiraAcentos(std::string_view texto, std::string& out);
// The digits as a number of at least 14 (CNPJ) or 8 (CEP) digits; never cut.
std::string CNPJNumerico(const std::string& texto);
std::string CEPNumerico(const std::string& texto);
std::string TrocaCaractere(const std::string& texto, char32_t de, char32_t para);

}  // namespace kb::common
