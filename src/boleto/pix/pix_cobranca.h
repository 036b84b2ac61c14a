// The PIX charges of a boleto title: the routines that take the title's PIX settings and charge
// data as records, build a client and an Itaú PSP for the one call, create or read a location,
// an immediate charge or a charge with a due date, and return the BR Code to print. Only bank
// 341 is served: for any other bank the routines that call the bank return empty results.
#pragma once

#include <string>

#include "boleto/pix/pix_cd_loc.h"
#include "boleto/pix/pix_endpoint_cob.h"
#include "boleto/pix/pix_psp_itau.h"
#include "boleto/titulo.h"
#include "platform/datetime.h"
#include "platform/secret.h"

namespace kb::pix {

struct TConfiguracaoPix {
  std::string ChavePIX;
  std::string RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
  int Ambiente = 0;  // ordinal of TPixCDAmbienteLoc
  int TimeOut = 0;   // milliseconds; 0 leaves the HTTP client's own
  double CodigoBanco = 0;
  std::string ClientID;
  SecretString ClientSecret;
  std::string ArqChavePrivada, ArqCertificado;
  std::string ArqPFX;  // key and certificate in one file, in place of the two
  SecretString SenhaPFX;  // of the PFX or of the key file
  // The log of the calls ("" none) and its level.
  std::string ArqLOG;
  int NivelLog = 1;
};

struct TCobranca {
  std::string CompradorDocumento, CompradorNome;
  TDateTime Vencimento = 0;
  int DiasPagarAposVenc = 0;
  double ValorOriginal = 0;
  int MultaModaliade = 0;
  double MultaValorPerc = 0;
  int JurosModaliade = 0;
  double JurosValorPerc = 0;
  int DescontoModaliade = 0;
  double DescontoValorPerc = 0;
  int TempoExpiracao = 0;
  bool AlterarValor = false;
  std::string QR_TXID, QR_IDLOCATION, QR_LOCATION;
};

struct TDadosQrCode {
  std::string idLocation, Location, QrCode, IdTX;
  // Why a routine's result is empty: the bank refused, did not answer, gave a reply that cannot
  // be paid or read, or (a consultation) has no such location ("" when it created or read, or
  // when the bank is not served).
  std::string Falha;
  // A consultation the bank answered with HTTP 404: it has no such location (Falha says so).
  bool NaoEncontrado = false;
  bool Empty() const {
    return idLocation.empty() && Location.empty() && QrCode.empty() && IdTX.empty();
  }
};

struct TDadosPagamento {
  std::string endToEndId;
  double Valor = 0;
  TDateTime DataHora = 0;
  TPIXStatusCobranca Status = TPIXStatusCobranca::stcNENHUM;
  std::string Retorno;  // the charge as JSON
  // Why the charge was not read, as TDadosQrCode's ("" when it was, or when nothing was asked).
  std::string Falha;
  bool NaoEncontrado = false;
};

// The payment of a consulted immediate charge.
class TPagamentoPix {
 public:
  std::string endToEndId;
  double Valor = 0;
  TDateTime DataHora = 0;
  TPIXStatusCobranca Status = TPIXStatusCobranca::stcNENHUM;
  std::string Retorno;
};

// What ConsultarCobrancaImediataTXId of a title returns; the caller owns it.
class TConsultaImediata {
 public:
  boleto::TQrCodePIX QrCodePIX;
  TPIXCobCompleta CobCompleta;
  TPagamentoPix DadosPagamento;
  std::string ConsultaJson;  // the transaction id the location query returned
  std::string RetornoJson;   // the full charge as JSON
};

// The client and its PSP for one call, configured from the settings record. Servido() is true
// when the PSP was linked (bank 341).
class TPixChamada {
 public:
  explicit TPixChamada(const TConfiguracaoPix& config);
  ~TPixChamada();
  TPixChamada(const TPixChamada&) = delete;
  TPixChamada& operator=(const TPixChamada&) = delete;
  bool Servido() const { return servido_; }
  TPixCDLoc& Cliente() { return cliente_; }
  TPixCDPSPItau& PSP() { return psp_; }

 private:
  TPixCDLoc cliente_;
  TPixCDPSPItau psp_;
  bool servido_ = false;
};

// The receiver into the client (its normalising setters); for bank 341 links the PSP and gives
// it the key ("Chave Inválida: %s" for a key of no known type), the credentials, the key,
// certificate and PFX files and their password; then the environment and time-out. True when
// the PSP was linked.
bool ConfigurarPixCDLoc(const TConfiguracaoPix& config, TPixCDLoc& cliente, TPixCDPSPItau& psp);

// True at once for an empty QR_TXID; else the PATCH withdrawing the charge (status
// REMOVIDA_PELO_USUARIO_RECEBEDOR); false when the bank refuses it or the bank is not served.
bool CancelarCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
// The creating routines below return an empty result, with Falha set, when the bank refuses
// the request, does not answer or answers with nothing that can be paid.
// A new charge with a due date under a new transaction id.
TDadosQrCode CriarCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
// The stored immediate charge's QR when it is still active, else a new charge.
TDadosQrCode CriarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
// The QR of the stored charge (QR_TXID and QR_LOCATION) rebuilt by the client; no request.
TDadosQrCode RefazerQrCodeCobranca(const TConfiguracaoPix& config, const TCobranca& cobranca,
                                   TPixCDLoc& cliente);
TDadosQrCode CriarLocationPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
// The stored location read back; an empty result, with Falha (and NaoEncontrado for a 404),
// when the bank was not reached, answered with an error or has no such location.
TDadosQrCode ConsultarLocationPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
// The QR of the stored location, built here whatever the bank; no client, no request.
TDadosQrCode MontarQrCodeLocation(const TConfiguracaoPix& config, const TCobranca& cobranca);
// True at once for an empty QR_TXID; else GET /cob/{txid}: the charge into `completa`, its
// status, JSON and first payment (when concluded) into `pagamento`; false, with the reason in
// `pagamento.Falha`, when the charge was not read.
bool ConsultarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca,
                                  TDadosPagamento& pagamento, TPIXCobCompleta& completa);

}  // namespace kb::pix
