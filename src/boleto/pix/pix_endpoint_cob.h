// The charge endpoints of the public PIX API on the PSP pipeline: immediate charges ("/cob") and
// charges with a due date ("/cobv"). Bodies carry the API's own field names; amounts go as
// two-decimal texts ("10.50"), as the API requires.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boleto/pix/pix_cd_psp.h"
#include "boleto/pix/pix_endpoint_loc.h"

namespace kb::pix {

struct TPIXDevedor {
  std::string cpf, cnpj, nome;
  bool Empty() const { return cpf.empty() && cnpj.empty() && nome.empty(); }
  Json ToJson() const;
  void LoadJson(const Json& json);
};

// Modalities of the due-date charge's amounts, as the API numbers them.
enum class TPIXValoresModalidade { pvmNenhum, pvmValorFixo, pvmPercentual };
enum class TPIXJurosModalidade {
  pjmNenhum, pjmValorDiasCorridos, pjmPercentualDiaDiasCorridos, pjmPercentualMesDiasCorridos,
  pjmPercentualAnoDiasCorridos, pjmValorDiasUteis, pjmPercentualDiaDiasUteis,
  pjmPercentualMesDiasUteis, pjmPercentualAnoDiasUteis
};
enum class TPIXDescontoModalidade {
  pdmNenhum, pdmValorFixo, pdmPercentual, pdmValorDiaCorrido, pdmValorDiaUtil,
  pdmPercentualDiaCorrido, pdmPercentualDiaUtil
};

// An amount or percentage of a charge (kept as the platform's currency: four decimals).
struct TPIXModalidadeValor {
  int modalidade = 0;
  double valorPerc = 0;
};

struct TPIXDescontoDataFixa {
  TDateTime data = 0;
  double valorPerc = 0;
};

// ---- immediate charge ----

struct TPIXCobSolicitada {
  int expiracao = 0;  // seconds; 0 sends an empty "calendario": the bank's default
  TPIXDevedor devedor;
  double valorOriginal = 0;
  bool modalidadeAlteracao = false;  // the payer may change the amount
  std::string chave;
  std::string solicitacaoPagador;
  void Clear() { *this = TPIXCobSolicitada(); }
  Json ToJson() const;
};

struct TPIXPix {
  std::string endToEndId, txid;
  double valor = 0;
  TDateTime horario = 0;
  std::string infoPagador;
};

// What a created or consulted charge of either kind carries.
struct TPIXCobBase {
  std::string criacao;
  std::string txid;
  int revisao = 0;
  TPIXLocationCompleta loc;
  std::string location;
  TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM;
  TPIXDevedor devedor;
  double valorOriginal = 0;
  std::string chave, solicitacaoPagador, pixCopiaECola;
  std::vector<TPIXPix> pix;  // the payments received (a consulted charge)
  // A created charge can be paid only through its location or its copy-and-paste text.
  bool Pagavel() const;

 protected:
  void LoadBase(const Json& json);
  // Writes the shared fields around `calendario`, which the caller fills.
  Json BaseToJson(const Json& calendario) const;
};

struct TPIXCobGerada : TPIXCobBase {
  int expiracao = 0;
  bool modalidadeAlteracao = false;
  void Clear() { *this = TPIXCobGerada(); }
  void LoadJson(const Json& json);
  Json ToJson() const;
};
using TPIXCobCompleta = TPIXCobGerada;

// ---- charge with a due date ----

struct TPIXCobVSolicitada {
  TDateTime dataDeVencimento = 0;
  int validadeAposVencimento = 0;
  TPIXDevedor devedor;
  double valorOriginal = 0;
  TPIXModalidadeValor multa, juros, abatimento;
  int descontoModalidade = 0;
  double descontoValorPerc = 0;  // the discount of modalities 3 to 6
  std::vector<TPIXDescontoDataFixa> descontoDataFixa;  // modalities 1 and 2
  std::string chave, solicitacaoPagador;
  void Clear() { *this = TPIXCobVSolicitada(); }
  Json ToJson() const;
};

struct TPIXCobVGerada : TPIXCobBase {
  TDateTime dataDeVencimento = 0;
  int validadeAposVencimento = 0;
  void Clear() { *this = TPIXCobVGerada(); }
  void LoadJson(const Json& json);
  Json ToJson() const;
};

// A revision: only what is set goes.
struct TPIXCobVRevisada {
  TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM;
  void Clear() { *this = TPIXCobVRevisada(); }
  Json ToJson() const;
};

class TPixEndPointCob : public TPixEndPoint {
 public:
  explicit TPixEndPointCob(TPixCDPSP* owner) : TPixEndPoint(owner, "/cob") {}
  TPIXCobSolicitada CobSolicitada;
  TPIXCobGerada CobGerada;
  TPIXCobCompleta CobCompleta;
  void Clear() override;
  // PUT /cob/{txid}: true on 201 with a charge that names its location or its copy-and-paste
  // text (CobGerada filled); otherwise Problema tells why.
  bool CriarCobrancaImediata(const std::string& tx_id);
  // GET /cob/{txid}[?revisao=n]: true on 200 (CobCompleta filled).
  bool ConsultarCobrancaImediata(const std::string& tx_id, int revisao = 0);
};

class TPixEndPointCobV : public TPixEndPoint {
 public:
  explicit TPixEndPointCobV(TPixCDPSP* owner) : TPixEndPoint(owner, "/cobv") {}
  TPIXCobVSolicitada CobVSolicitada;
  TPIXCobVRevisada CobVRevisada;
  TPIXCobVGerada CobVGerada;
  void Clear() override;
  // PUT /cobv/{txid}: true on 201 with a charge that can be paid, as CriarCobrancaImediata.
  bool CriarCobranca(const std::string& tx_id);
  // PATCH /cobv/{txid} with CobVRevisada: true on 200.
  bool RevisarCobranca(const std::string& tx_id);
  // GET /cobv/{txid}[?revisao=n]: true on 200.
  bool ConsultarCobranca(const std::string& tx_id, int revisao = 0);
};

// RFC 3339 date-time ("2024-03-15T10:30:00.123Z") as TDateTime, as written (0 when unreadable).
TDateTime DataHoraPix(const std::string& text);
std::string DataPix(TDateTime data);  // "YYYY-MM-DD"

}  // namespace kb::pix
