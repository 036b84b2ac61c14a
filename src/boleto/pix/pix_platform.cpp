// The PIX platform: key types, state codes, transaction ids and the BR Code payloads.
#include "boleto/pix/pix_platform.h"

#include <cmath>
#include <cstdio>

#include "common/check_cpf_cgc.h"
#include "common/rotinas.h"
#include "platform/crypto.h"
#include "platform/format.h"

namespace kb::pix {

namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsEmail(std::string_view s) {
  if (s.size() > 77) return false;
  const size_t at = s.find('@');
  if (at == 0 || at == std::string_view::npos || s.find('@', at + 1) != std::string_view::npos)
    return false;
  const std::string_view local = s.substr(0, at), domain = s.substr(at + 1);
  for (char c : local)
    if (!IsAlnum(c) && std::string_view("._%+-!#$&'*/=?^`{|}~").find(c) == std::string_view::npos)
      return false;
  if (local.front() == '.' || local.back() == '.') return false;
  const size_t dot = domain.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 2 > domain.size()) return false;
  for (size_t i = 0; i < domain.size(); ++i) {
    const char c = domain[i];
    if (!IsAlnum(c) && c != '-' && c != '.') return false;
    if (c == '.' && (i == 0 || domain[i - 1] == '.')) return false;
  }
  return true;
}

bool IsRandomKey(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? s[i] != '-' : !IsAlnum(s[i])) return false;
  }
  return true;
}

// Only printable ASCII stays: what the QR readers of every bank app take.
std::string PrintableAscii(std::string_view s) {
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) out += c;
  }
  return out;
}

// A text field of the payload: accented letters folded to their base letters ("Indústria"
// gives "Industria"), then printable ASCII only.
std::string TextoEMV(std::string_view s) {
  return PrintableAscii(common::TiraAcentos(std::string(s)));
}

std::string Cut(std::string s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string Mcc(int code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", code > 0 && code <= 9999 ? code : 0);
  return buf;
}

std::string Referencia(const std::string& txid) {
  const std::string t = PrintableAscii(txid);
  return t.empty() ? "***" : Cut(t, 25);
}

// The fields every BR Code shares, around the merchant account field `conta`.
std::string Montar(const std::string& iniciacao, const std::string& conta, int mcc, double valor,
                   const std::string& nome, const std::string& cidade, const std::string& cep,
                   const std::string& txid) {
  std::string p = CampoEMV("00", "01");
  if (!iniciacao.empty()) p += CampoEMV("01", iniciacao);
  p += CampoEMV("26", conta);
  p += CampoEMV("52", Mcc(mcc));
  p += CampoEMV("53", "986");
  if (valor > 0) p += CampoEMV("54", ValorPix(valor));
  p += CampoEMV("58", "BR");
  p += CampoEMV("59", Cut(TextoEMV(nome), 25));
  p += CampoEMV("60", Cut(TextoEMV(cidade), 15));
  std::string digits;
  for (char c : cep)
    if (c >= '0' && c <= '9') digits += c;
  if (!digits.empty()) p += CampoEMV("61", Cut(digits, 99));
  p += CampoEMV("62", CampoEMV("05", Referencia(txid)));
  p += "6304";
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X", Crc16CcittFalse(p));
  return p + crc;
}

constexpr const char* kGui = "br.gov.bcb.pix";

}  // namespace

TPIXTipoChave DetectarTipoChave(std::string_view chave) {
  if (chave.size() == 11 && AllDigits(chave) && common::ValidaCPF(std::string(chave)))
    return TPIXTipoChave::tchCPF;
  if (chave.size() == 14 && AllDigits(chave) && common::ValidaCGC(std::string(chave)))
    return TPIXTipoChave::tchCNPJ;
  if (chave.size() == 14 && chave.substr(0, 3) == "+55" && AllDigits(chave.substr(3)))
    return TPIXTipoChave::tchCelular;
  if (IsEmail(chave)) return TPIXTipoChave::tchEmail;
  if (IsRandomKey(chave)) return TPIXTipoChave::tchAleatoria;
  return TPIXTipoChave::tchNenhuma;
}

std::string ValidarUF(std::string_view uf) {
  static const char* const kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                     "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                     "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
  for (const char* u : kUFs)
    if (uf == u) return "";
  return "UF inválida: " + std::string(uf);
}

std::string CriarTxId() {
  std::string out;
  for (char c : crypto::NewGuid())
    if (c != '{' && c != '}' && c != '-') out += c;
  return out;
}

std::string StatusCobrancaToText(TPIXStatusCobranca status) {
  switch (status) {
    case TPIXStatusCobranca::stcATIVA: return "ATIVA";
    case TPIXStatusCobranca::stcCONCLUIDA: return "CONCLUIDA";
    case TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR:
      return "REMOVIDA_PELO_USUARIO_RECEBEDOR";
    case TPIXStatusCobranca::stcREMOVIDA_PELO_PSP: return "REMOVIDA_PELO_PSP";
    case TPIXStatusCobranca::stcNENHUM: break;
  }
  return "";
}

TPIXStatusCobranca StatusCobrancaFromText(std::string_view text) {
  for (auto s : {TPIXStatusCobranca::stcATIVA, TPIXStatusCobranca::stcCONCLUIDA,
                 TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR,
                 TPIXStatusCobranca::stcREMOVIDA_PELO_PSP})
    if (StatusCobrancaToText(s) == text) return s;
  return TPIXStatusCobranca::stcNENHUM;
}

uint16_t Crc16CcittFalse(std::string_view data) {
  uint16_t crc = 0xFFFF;
  for (char ch : data) {
    crc ^= static_cast<uint16_t>(static_cast<unsigned char>(ch) << 8);
    for (int i = 0; i < 8; ++i)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

std::string ValorPix(double valor) {
  const int64_t cents = ToCents(valor);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "",
                static_cast<long long>(std::llabs(cents) / 100),
                static_cast<long long>(std::llabs(cents) % 100));
  return buf;
}

std::string CampoEMV(std::string_view id, std::string_view value) {
  if (value.size() > 99)
    throw EPixException("Campo EMV " + std::string(id) + " maior que 99 caracteres");
  char len[3];
  std::snprintf(len, sizeof len, "%02zu", value.size());
  return std::string(id) + len + std::string(value);
}

std::string TPIXQRCodeEstatico::QRCode() const {
  std::string conta = CampoEMV("00", kGui) + CampoEMV("01", ChavePix);
  const std::string info = TextoEMV(infoAdicional);
  if (!info.empty()) {
    // The whole account field holds at most 99 bytes; the information gives way to the key.
    const size_t room = conta.size() + 4 < 99 ? 99 - conta.size() - 4 : 0;
    if (room > 0) conta += CampoEMV("02", Cut(info, room));
  }
  return Montar("", conta, CodigoCategoriaComerciante, Valor, NomeRecebedor, CidadeRecebedor,
                CEPRecebedor, TxId);
}

std::string TPIXQRCodeDinamico::QRCode() const {
  std::string url = URL;
  for (const char* scheme : {"https://", "http://"})
    if (url.rfind(scheme, 0) == 0) url = url.substr(std::string_view(scheme).size());
  const std::string conta = CampoEMV("00", kGui) + CampoEMV("25", url);
  return Montar("12", conta, CodigoCategoriaComerciante, Valor, NomeRecebedor, CidadeRecebedor,
                CEPRecebedor, TxId);
}

}  // namespace kb::pix
