// The PSP request pipeline: every call to a bank's PIX API goes through one HTTP client and one
// course (URL, headers, authentication, transmission with redirects and decompression, events,
// error treatment), and the PSP keeps the token state. Concrete PSPs add their addresses,
// headers and token request; endpoints add path, body and expected status.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "boleto/pix/pix_cd_loc.h"
#include "platform/datetime.h"
#include "platform/http/http_client.h"
#include "platform/json.h"
#include "platform/stringlist.h"

namespace kb::pix {

class TPixEndPointLoc;
class TPixEndPointCob;
class TPixEndPointCobV;

enum class TPSPScope {
  scCobWrite, scCobRead, scCobVWrite, scCobVRead, scLoteCobVWrite, scLoteCobVRead,
  scPixWrite, scPixRead, scWebhookWrite, scWebhookRead, scPayloadLocationWrite,
  scPayloadLocationRead
};
using TPSPScopes = std::set<TPSPScope>;

// Percent-encoding of a URL element on the Windows-1252 bytes of the text: bytes below 33 or
// above 126 and the characters " # % & + / : ; < = > ? @ [ \ ] ^ ` { | } become "%XX".
std::string EncodeURLElement(const std::string& utf8);
std::string DecodeURL(const std::string& text);

// name=value lines with their URL query form.
class TQueryParams : public StringList {
 public:
  // The lines that have a name as name=value, each side percent-encoded, joined by "&".
  std::string AsURL() const;
  // Clears, trims, drops one leading "?", percent-decodes and splits at "&".
  void SetAsURL(const std::string& text);
  // Sets (or adds) the line of that name.
  void SetValue(const std::string& name, const std::string& value);
};

// One rule a request broke, as the bank's problem lists it.
struct TPIXViolacao {
  std::string razao, propriedade, valor;
};

// The bank's problem description (RFC 7807 "problem+json"), as far as the system reads it.
struct TPIXProblema {
  std::string type;
  std::string title;
  int status = 0;
  std::string detail;
  std::string correlationId;
  std::vector<TPIXViolacao> violacoes;
  void Clear() { *this = TPIXProblema(); }
  void LoadJson(const Json& json);
  // "HTTP status - title - detail" (the parts that are set; a long detail cut), then a line
  // "  propriedade: razao (valor)" for each violation, for a message.
  std::string Texto() const;
};

class TPixCDPSP;

// Base of the endpoints: the owning PSP, its HTTP client, the problem of the last call.
class TPixEndPoint {
 public:
  explicit TPixEndPoint(TPixCDPSP* owner, std::string endpoint);
  virtual ~TPixEndPoint() = default;
  const std::string& EndPoint() const { return fpEndPoint; }
  TPIXProblema Problema;
  virtual void Clear() { Problema.Clear(); }

 protected:
  TPixCDPSP* fPSP;
  std::string fpEndPoint;
  void RegistrarLog(const std::string& linha, int nivel = 1);
  int NivelLog() const;
  // PrepararHTTP, the body as JSON text, AcessarEndPoint; then true on `expected`, or the
  // problem filled. `path_param`, when set, is the one path parameter; a revision other than 0
  // goes as the query parameter "revisao".
  bool Chamar(const std::string& method, const std::string& path_param, const Json* body,
              int expected, Json& reply, int revisao = 0);
  // The problem of a reply with the expected status that cannot serve (not JSON, or without
  // what it must carry); returns false.
  bool RespostaInutil(int code, const std::string& title, const std::string& resposta);
  // Chamar, then the reply into `schema` (its LoadJson).
  template <typename Schema>
  bool ChamarPara(Schema& schema, const std::string& method, const std::string& path_param,
                  const Json* body, int expected, int revisao = 0) {
    Json reply;
    if (!Chamar(method, path_param, body, expected, reply, revisao)) return false;
    schema.LoadJson(reply);
    return true;
  }
};

using TQuandoAcessarEndPoint =
    std::function<void(const std::string& endpoint, std::string& url, std::string& method)>;
using TQuandoReceberRespostaEndPoint =
    std::function<void(const std::string& endpoint, const std::string& url,
                       const std::string& method, int& result_code, std::string& resposta)>;
using TQuandoTransmitirHttp = std::function<void(std::string& url, std::string& method,
                                                 std::vector<std::string>& req_headers,
                                                 std::string req_body)>;
using TQuandoReceberRespostaHttp =
    std::function<void(const std::string& url, const std::string& method,
                       const std::vector<std::string>& resp_headers, int& result_code,
                       std::string& resposta)>;
using TOnAntesAutenticar = std::function<void(std::string& token, TDateTime& validade)>;
using TOnDepoisAutenticar = std::function<void(const std::string& token, TDateTime validade)>;

class TPixCDPSP {
 public:
  TPixCDPSP();
  virtual ~TPixCDPSP();  // unlinks its component
  TPixCDPSP(const TPixCDPSP&) = delete;
  TPixCDPSP& operator=(const TPixCDPSP&) = delete;

  virtual const char* ClassName() const { return "TPixCDPSP"; }
  std::string Name = "PSP";

  TPIXAPIVersion APIVersion = TPIXAPIVersion::ver262;
  TPSPScopes Scopes{TPSPScope::scCobWrite, TPSPScope::scCobRead, TPSPScope::scPixWrite,
                    TPSPScope::scPixRead};
  const std::string& ChavePIX() const { return fChavePIX; }
  // A value of no known key type raises EPixException "Chave Inválida: %s" (the key stays).
  void SetChavePIX(const std::string& value);
  TPIXTipoChave TipoChave() const { return fTipoChave; }

  TPixCDLoc* PixCD() const { return fPixCD; }
  void SetPixCD(TPixCDLoc* pix_cd);

  http::HttpClient& Http() { return fHttpSend; }
  TPixEndPointLoc& epLoc() { return *fepLoc; }
  TPixEndPointCob& epCob() { return *fepCob; }
  TPixEndPointCobV& epCobV() { return *fepCobV; }

  StringList URLPathParams;
  TQueryParams URLQueryParams;

  bool IsBacen = true;
  // The CA bundle the bank's server is verified against; "" uses the system's store.
  std::string ArquivoCA;
  bool Autenticado() const { return fpAutenticado; }
  TDateTime ValidadeToken() const { return fpValidadeToken; }

  TQuandoTransmitirHttp QuandoTransmitirHttp;
  TQuandoReceberRespostaHttp QuandoReceberRespostaHttp;
  TOnAntesAutenticar OnAntesAutenticar;
  TOnDepoisAutenticar OnDepoisAutenticar;

  virtual void Clear();
  virtual void Autenticar();
  virtual void VerificarValidadeToken();
  virtual void RenovarToken();
  virtual void VerificarAutenticacao();

  // The pipeline; endpoints and descendants call these.
  virtual std::string ObterURLAmbiente(TPixCDAmbienteLoc ambiente);
  virtual void ConfigurarHTTP();
  virtual void ConfigurarProxy();
  virtual void ConfigurarTimeOut();
  virtual void ConfigurarHeaders(const std::string& method, const std::string& url);
  virtual void ConfigurarAutenticacao(const std::string& method, const std::string& endpoint);
  virtual void AjustarParametrosCaminho(const std::string& method, const std::string& endpoint);
  virtual void AjustarParametrosConsulta(const std::string& method, const std::string& endpoint);
  virtual void AjustarCorpo(const std::string& method, const std::string& endpoint,
                            std::string& body);
  virtual void LimparHTTP();
  virtual void PrepararHTTP();
  virtual bool AcessarEndPoint(const std::string& method, const std::string& endpoint,
                               int& result_code, std::string& resposta);
  virtual std::string CalcularURLEndPoint(const std::string& method, const std::string& endpoint);
  virtual std::string MontarCaminhoEndPoint(const std::string& method,
                                            const std::string& endpoint);
  virtual std::string TextoEscopo(TPSPScope scope);
  virtual bool TransmitirHttp(const std::string& method, const std::string& url,
                              int& result_code, std::string& resposta);
  virtual void TratarRetornoComErro(int result_code, const std::string& resposta,
                                    TPIXProblema& problema);
  virtual void PreencherProblemaHttp(TPIXProblema& problema);

  // What failed when the last transmission got no reply ("" when one came): the failure in the
  // system's words, then the HTTP client's own in parentheses.
  std::string FalhaDeTransporte() const;
  // "Erro HTTP: %d, Metodo: %s, URL: %s" of the last transmission, followed by " - " and what
  // failed when no reply came.
  std::string MensagemErroHttp(const std::string& method, const std::string& url) const;

  // The current log level: the component's NivelLog, or 1 without one.
  int NivelLog() const;
  // To the component's log, when linked.
  void RegistrarLog(const std::string& linha, int nivel = 1);

 protected:
  // The credentials: in buffers wiped on change and release, never in a log line.
  SecretString fClientID, fClientSecret;
  bool fpAutenticado = false;
  SecretString fpToken, fpRefreshToken;
  TDateTime fpValidadeToken = 0;
  TQuandoAcessarEndPoint fpQuandoAcessarEndPoint;
  TQuandoReceberRespostaEndPoint fpQuandoReceberRespostaEndPoint;
  // While set, TransmitirHttp writes neither request nor reply body to the log (the token
  // request carries the client secret out and the token back).
  bool fpCorpoSigiloso = false;

  // Requires a linked component: EPixException "Componente PSP não atribuido" (not logged).
  TPixCDLoc& Componente() const;
  // Unlinks the component, telling its log "Removendo PSP: ..."; a descendant's destructor
  // calls it so the line names the descendant's class.
  void Desvincular();

 private:
  friend class TPixCDLoc;
  bool AutenticarPorEvento();
  // What an event changed, logged and taken.
  void AplicarMudancaDeEnvio(const std::string& novo_url, const std::string& novo_metodo,
                             std::string& url, std::string& method);
  void AplicarMudancaDeResposta(int novo_code, const std::string& novo_corpo, int& result_code,
                                std::string& resposta, const char* linha_curta);
  bool EnviarUmaVez(std::string& method, std::string& url, int& result_code);
  std::string fChavePIX;
  TPIXTipoChave fTipoChave = TPIXTipoChave::tchNenhuma;
  TPixCDLoc* fPixCD = nullptr;
  std::string fUltimaResposta;  // the last reply body, decompressed
  http::HttpClient fHttpSend;
  std::unique_ptr<TPixEndPointLoc> fepLoc;
  std::unique_ptr<TPixEndPointCob> fepCob;
  std::unique_ptr<TPixEndPointCobV> fepCobV;
};

// Request header lines with the names of those that carry a credential only.
std::string CabecalhosParaLog(const std::vector<std::string>& headers);
// A request or reply body as a log line may hold it: the value of every field whose name speaks
// of a secret, a token, a password or a "senha" becomes "****" (a "Name: value" or
// "Name=value" line, a JSON string member, a form field), and so does what lies between the
// armour lines of a PEM private key of any kind (raw or inside a JSON string), so that no
// credential a bank sends or receives (a client secret before a certificate, a token, a key)
// is written.
std::string CorpoParaLog(const std::string& body);

}  // namespace kb::pix
