// The bar-code check digit of a boleto, and the check digits of a bill's code.
#include "common/codigo_barras.h"

#include <cmath>

#include "platform/text.h"

namespace kb::common {

int DigitoCodigoBarras(const std::string& codigo_barras) {
  constexpr size_t kLength = 44;
  std::u32string code = ToU32(codigo_barras);
  // Trimmed as the ERP platform's Trim: blanks and control characters on both ends.
  while (!code.empty() && code.back() <= U' ') code.pop_back();
  size_t start = 0;
  while (start < code.size() && code[start] <= U' ') ++start;
  code = code.substr(start, kLength);
  code.resize(kLength, U'0');

  int sum = 0;
  int weight = 2;
  for (size_t pos = kLength; pos-- > 0;) {
    if (pos == 4) continue;  // position 5 holds the digit itself
    const char32_t c = code[pos];
    const int value = c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0') : 0;
    sum += value * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  const int r = sum % 11;
  return r >= 2 && r <= 9 ? 11 - r : 1;
}

long FatorVencimento(TDateTime vencimento) {
  static const TDateTime kReinicio = EncodeDate(2025, 2, 22);
  static const TDateTime kBase = EncodeDate(1997, 10, 7);
  if (vencimento >= kReinicio) return static_cast<long>(std::trunc(vencimento - kReinicio)) + 1000;
  return static_cast<long>(std::trunc(vencimento - kBase));
}

bool EhCodigoArrecadacao(std::string_view codigo) {
  size_t i = 0;
  while (i < codigo.size() && static_cast<unsigned char>(codigo[i]) <= ' ') ++i;
  return i < codigo.size() && codigo[i] == '8';
}

int DigitoArrecadacao(std::string_view digitos, char identificador) {
  if (identificador == '6' || identificador == '7') {
    int sum = 0;
    bool dobra = true;  // the rightmost digit is weighted 2
    for (size_t i = digitos.size(); i-- > 0; dobra = !dobra) {
      const int p = (digitos[i] - '0') * (dobra ? 2 : 1);
      sum += p / 10 + p % 10;
    }
    return (10 - sum % 10) % 10;
  }
  if (identificador == '8' || identificador == '9') {
    int sum = 0, weight = 2;
    for (size_t i = digitos.size(); i-- > 0; weight = weight == 9 ? 2 : weight + 1)
      sum += (digitos[i] - '0') * weight;
    const int r = sum % 11;
    return r <= 1 ? 0 : r == 10 ? 1 : 11 - r;
  }
  return -1;
}

namespace {

bool SoDigitos(std::string_view text, size_t n) {
  if (text.size() != n) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The general digit of the 44 digits: over positions 1-3 and 5-44.
bool GeralConfere(std::string_view codigo) {
  std::string outros(codigo.substr(0, 3));
  outros += codigo.substr(4);
  return DigitoArrecadacao(outros, codigo[2]) == codigo[3] - '0';
}

}  // namespace

ConferenciaArrecadacao ConfereCodigoArrecadacao(std::string_view codigo) {
  ConferenciaArrecadacao c;
  c.digitos = SoDigitos(codigo, 44);
  if (!c.digitos) return c;
  c.identificador = DigitoArrecadacao({}, codigo[2]) >= 0;
  if (c.identificador) c.geral = GeralConfere(codigo);
  return c;
}

ConferenciaArrecadacao ConfereLinhaArrecadacao(std::string_view linha) {
  ConferenciaArrecadacao c;
  c.digitos = SoDigitos(linha, 48);
  if (!c.digitos) return c;
  c.identificador = DigitoArrecadacao({}, linha[2]) >= 0;
  if (!c.identificador) return c;
  std::string codigo;
  for (size_t b = 0; b < 4; ++b) {
    const std::string_view bloco = linha.substr(b * 12, 11);
    c.blocos[b] = DigitoArrecadacao(bloco, linha[2]) == linha[b * 12 + 11] - '0';
    codigo += bloco;
  }
  c.geral = GeralConfere(codigo);
  return c;
}

bool ValorEfetivoArrecadacao(std::string_view texto, int64_t& centavos) {
  std::string valor;
  if (SoDigitos(texto, 44)) valor = texto.substr(4, 11);
  else if (SoDigitos(texto, 48)) valor = std::string(texto.substr(4, 7)) + std::string(texto.substr(12, 4));
  else return false;
  if (texto[2] != '6' && texto[2] != '8') return false;
  centavos = 0;
  for (const char c : valor) centavos = centavos * 10 + (c - '0');
  return true;
}

}  // namespace kb::common
