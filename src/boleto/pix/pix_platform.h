// The PIX platform under the PIX client: key types, the state-code check, transaction ids, charge
// statuses, and the static and dynamic BR Codes (the EMV merchant-presented QR code payload as
// the Banco Central's BR Code manual defines it: ID-length-value fields, CRC-16/CCITT-FALSE).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace kb::pix {

// Configuration and data errors of the PIX family.
class EPixException : public Exception {
 public:
  using Exception::Exception;
  virtual const char* ClassName() const { return "EPixException"; }
};

enum class TPIXTipoChave { tchNenhuma, tchEmail, tchCPF, tchCNPJ, tchCelular, tchAleatoria };
enum class TPIXAPIVersion { ver262 };

// The key's type: an 11-digit valid CPF, a 14-digit valid CNPJ, "+55" and 11 digits (a phone),
// an e-mail address, or a random key (36 characters, hyphens at 9, 14, 19 and 24, ASCII letters
// and digits elsewhere); tchNenhuma for anything else.
TPIXTipoChave DetectarTipoChave(std::string_view chave);

// The error text for a state code that is not one of the 27 units of the federation ("" when it
// is one).
std::string ValidarUF(std::string_view uf);

// 32 hexadecimal digits of a new GUID, without braces and hyphens.
std::string CriarTxId();

enum class TPIXStatusCobranca {
  stcNENHUM,
  stcATIVA,
  stcCONCLUIDA,
  stcREMOVIDA_PELO_USUARIO_RECEBEDOR,
  stcREMOVIDA_PELO_PSP
};
// "ATIVA", "CONCLUIDA", ...; "" for stcNENHUM; an unknown text reads as stcNENHUM.
std::string StatusCobrancaToText(TPIXStatusCobranca status);
TPIXStatusCobranca StatusCobrancaFromText(std::string_view text);

// The CRC the BR Code closes with: polynomial 0x1021, initial 0xFFFF, no reflection, no final xor.
uint16_t Crc16CcittFalse(std::string_view data);

// An amount in the two-decimal text of the PIX API and of the BR Code ("10.50"), rounded half
// away from zero.
std::string ValorPix(double valor);

// A BR Code payload. Fields longer than the format allows are cut (name 25, city 15 characters;
// the additional information so the account field keeps within 99), a text field has its
// accented letters folded and keeps only printable ASCII, and the result ends with field 63,
// the CRC of everything before it.
struct TPIXQRCodeEstatico {
  std::string NomeRecebedor, CidadeRecebedor, CEPRecebedor;
  std::string ChavePix;
  double Valor = 0;  // 0: the payer types the amount
  std::string infoAdicional;
  std::string TxId;  // "" gives "***"
  int CodigoCategoriaComerciante = 0;  // 0 gives "0000"
  std::string QRCode() const;
};

struct TPIXQRCodeDinamico {
  std::string NomeRecebedor, CidadeRecebedor, CEPRecebedor;
  std::string URL;  // the location, without its scheme ("https://" is dropped)
  double Valor = 0;
  std::string TxId;  // "" gives "***"
  int CodigoCategoriaComerciante = 0;
  std::string QRCode() const;
};

// One field of a BR Code as ID, length and value ("5303986"); raises EPixException when the value
// is longer than 99 bytes.
std::string CampoEMV(std::string_view id, std::string_view value);

}  // namespace kb::pix
