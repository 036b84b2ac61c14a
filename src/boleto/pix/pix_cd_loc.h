// The PIX client component: receiver data, environment, time-out, proxy and log of the calls to
// a bank's PIX API through a linked PSP, and the BR Codes built from them. The one log sink of
// the PIX family is here: an event, then a file created owner-only (above level 2 it holds
// payers' names and documents). No credential is ever passed to either.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "boleto/pix/pix_platform.h"
#include "platform/secret.h"

namespace kb::pix {

class TPixCDPSP;

class EPixHttpException : public EPixException {
 public:
  using EPixException::EPixException;
  const char* ClassName() const override { return "EPixHttpException"; }
};

class EPSPException : public EPixException {
 public:
  using EPixException::EPixException;
  EPSPException(const std::string& message, std::string propriedade)
      : EPixException(message), Propriedade(std::move(propriedade)) {}
  const char* ClassName() const override { return "EPSPException"; }
  // The PSP's property whose lack this tells ("Propriedade %s não atribuida"), else "".
  std::string Propriedade;
};

enum class TPixCDAmbienteLoc { ambTeste = 0, ambProducao = 1, ambPreProducao = 2 };

// (line, handled): an event that sets handled keeps the line out of the file.
using TGravarLog = std::function<void(const std::string& linha, bool& handled)>;

// The receiver as the BR Code carries it; the setters normalise (and act only on a new value).
class TPixRecebedor {
 public:
  const std::string& Nome() const { return fNome; }
  const std::string& Cidade() const { return fCidade; }
  const std::string& UF() const { return fUF; }
  const std::string& CEP() const { return fCEP; }
  int CodCategoriaComerciante() const { return fCodCategoriaComerciante; }
  // Trimmed, cut to 25 (Cidade: 15) characters, accents removed, anything outside printable
  // ASCII made a blank.
  void SetNome(const std::string& value);
  void SetCidade(const std::string& value);
  void SetCEP(const std::string& value);  // digits only
  void SetUF(const std::string& value);   // trimmed; a rejected code raises EPixException
  // 0, or 100 to 9999: else EPixException "MCC fora da Faixa, 0100-9999".
  void SetCodCategoriaComerciante(int value);
  void Clear();

 private:
  std::string fCEP, fCidade;
  int fCodCategoriaComerciante = 0;
  std::string fNome, fUF;
};

struct TPixDadosAutomacao {
  std::string NomeSoftwareHouse, CNPJSoftwareHouse, NomeAplicacao, VersaoAplicacao;
  void Clear() { *this = TPixDadosAutomacao(); }
};

struct THttpProxy {
  std::string Host, Port, User;
  SecretString Pass;
  void Clear() { *this = THttpProxy(); }
};

class TPixCDLoc {
 public:
  TPixCDLoc();
  ~TPixCDLoc();  // unlinks its PSP (which it does not own)
  TPixCDLoc(const TPixCDLoc&) = delete;
  TPixCDLoc& operator=(const TPixCDLoc&) = delete;

  std::string Name = "PixCDLoc";

  TPixCDAmbienteLoc Ambiente = TPixCDAmbienteLoc::ambTeste;
  std::string ArqLOG;  // "" writes no log file
  uint8_t NivelLog = 1;
  int TimeOut = 90000;  // milliseconds; 0 leaves the HTTP client's own
  TPixRecebedor Recebedor;
  TPixDadosAutomacao DadosAutomacao;
  THttpProxy Proxy;
  TGravarLog QuandoGravarLog;

  TPixCDPSP* PSP() const { return fPSP; }
  // Links both ways (the PSP's PixCD becomes this component); nullptr unlinks.
  void SetPSP(TPixCDPSP* psp);

  // The family's log sink: the event first; then, unless handled, the file when NivelLog is at
  // least the line's level: "dd/mm/yy hh:nn:ss:zzz - " + line, CR LF, Windows-1252. A file
  // that cannot be written is passed over.
  void RegistrarLog(const std::string& linha, int nivel_log = 1);

  // Static BR Code with the linked PSP's key (EPixException "Componente PSP não atribuido"
  // without one), or with the given key. Raises EPixException listing what is missing.
  std::string GerarQRCodeEstatico(double valor, const std::string& info_adicional = "",
                                  const std::string& tx_id = "");
  std::string GerarQRCodeEstatico(const std::string& chave_pix, double valor,
                                  const std::string& info_adicional, const std::string& tx_id);
  // Dynamic BR Code for a location URL; TxID and amount go in only when given.
  std::string GerarQRCodeDinamico(const std::string& location, const std::string& tx_id = "",
                                  double valor = 0);

  // Logs "class: message" and raises the exception (for the errors the family logs first).
  template <typename E>
  [[noreturn]] void RaiseLogged(const std::string& message) {
    E e(message);
    RegistrarLog(std::string(e.ClassName()) + ": " + message);
    throw e;
  }

 private:
  friend class TPixCDPSP;
  void VerificarPSPAtribuido();
  std::string ErrosDoRecebedor() const;
  // The receiver, amount and TxId into the payload; logs and returns it.
  template <typename QRCode>
  std::string Emitir(QRCode& qr, double valor, const std::string& tx_id);
  TPixCDPSP* fPSP = nullptr;
};

// An amount as the log lines write it: shortest text with "." as decimal separator.
std::string ValorLog(double valor);

}  // namespace kb::pix
