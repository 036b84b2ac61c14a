// PSPs that reach their bank over mutual TLS: the certificate PSP keeps the client credentials
// and the certificate material and puts them on each connection; the Itaú PSP adds the bank's
// addresses (hosts from the settings, section [pix_itau]), the client-credentials token, its
// correlation and sandbox headers, and the request and renewal of the client certificate from a
// certificate signing request it builds itself.
#pragma once

#include <functional>
#include <string>

#include "boleto/pix/pix_cd_psp.h"

namespace kb::pix {

class TPSPCertificate : public TPixCDPSP {
 public:
  TPSPCertificate() = default;
  const char* ClassName() const override { return "TPSPCertificate"; }

  // Credentials: an equal value changes nothing; a new one clears Autenticado.
  const std::string& ClientID() const { return fClientID.Reveal(); }
  void SetClientID(const std::string& value);
  const std::string& ClientSecret() const { return fClientSecret.Reveal(); }
  void SetClientSecret(const std::string& value);
  const std::string& SenhaPFX() const { return fSenhaPFX.Reveal(); }
  void SetSenhaPFX(const std::string& value) {
    if (!fSenhaPFX.Equals(value)) fSenhaPFX.Assign(value);
  }

  // File and data of one item never coexist: setting one clears the other. File names are
  // trimmed.
  const std::string& ArquivoCertificado() const { return fArquivoCertificado; }
  void SetArquivoCertificado(const std::string& value);
  const std::string& ArquivoChavePrivada() const { return fArquivoChavePrivada; }
  void SetArquivoChavePrivada(const std::string& value);
  const std::string& ArquivoPFX() const { return fArquivoPFX; }
  void SetArquivoPFX(const std::string& value);
  const std::string& Certificado() const { return fCertificado; }
  void SetCertificado(const std::string& value);
  const std::string& ChavePrivada() const { return fChavePrivada.Reveal(); }
  void SetChavePrivada(const std::string& value);
  const std::string& PFX() const { return fPFX.Reveal(); }
  void SetPFX(const std::string& value);

  void ConfigurarHeaders(const std::string& method, const std::string& url) override;
  virtual bool DeveEnviarPFX(const std::string& method, const std::string& url);
  virtual bool DeveEnviarCertificado(const std::string& method, const std::string& url);
  virtual bool DeveEnviarChavePrivada(const std::string& method, const std::string& url);

 private:
  std::string fArquivoCertificado, fArquivoChavePrivada, fArquivoPFX;
  SecretString fSenhaPFX;
  std::string fCertificado;
  SecretString fChavePrivada, fPFX;
};

enum class TOpenSSLCredential { crePrivKey, creCertificate, crePFX, crePassword };
// (kind, answer): the event is asked for a credential the PSP lacks.
using TQuandoNecessitarCredencial = std::function<void(TOpenSSLCredential, std::string& resposta)>;

class TPixCDPSPItau : public TPSPCertificate {
 public:
  // ArquivoCA comes from the setting [pix_itau] ca_bundle ("": the system's store).
  TPixCDPSPItau();
  ~TPixCDPSPItau() override;
  const char* ClassName() const override { return "TPixCDPSPItau"; }

  std::string SandboxStatusCode;  // sent as "status_code" on every API call when set
  std::string xCorrelationID;     // "" gives each transmission a new braced GUID
  TQuandoNecessitarCredencial QuandoNecessitarCredenciais;

  std::string ObterURLAmbiente(TPixCDAmbienteLoc ambiente) override;
  void ConfigurarHeaders(const std::string& method, const std::string& url) override;
  void AjustarParametrosConsulta(const std::string& method, const std::string& endpoint) override;
  // The client-credentials grant. Raises EPixHttpException "Erro de Autenticação" (a 200 with
  // no token) or "Erro HTTP: %d, Metodo: %s, URL: %s", both logged first.
  void Autenticar() override;
  // Only in production, and never on the certificate request itself.
  bool DeveEnviarPFX(const std::string& method, const std::string& url) override;
  bool DeveEnviarCertificado(const std::string& method, const std::string& url) override;
  bool DeveEnviarChavePrivada(const std::string& method, const std::string& url) override;

  // The PEM certificate request (SHA-512) for the client id, receiver and application name.
  // Raises EPSPException naming the property that lacks (Propriedade), the private key's too.
  std::string GerarCertificadoCSR();
  // The certificate the bank returns, as received (decompressed as every reply); raises
  // EPixHttpException "Erro HTTP: ..." on any status but 200, and "A resposta do banco não
  // contém um certificado, ..." for a reply that holds none; EPSPException "Propriedade
  // TokenTemporario não atribuida", before anything is sent, when there is no bearer (no
  // temporary token given and no token held: production authenticates no other way).
  std::string SolicitarCertificado(const std::string& token_temporario);
  std::string RenovarCertificado();

  // The fixed addresses of the environment (hosts from the settings).
  std::string URLToken(TPixCDAmbienteLoc ambiente) const;
  std::string URLSolicitacao(TPixCDAmbienteLoc ambiente) const;
  std::string URLRenovacao(TPixCDAmbienteLoc ambiente) const;

 private:
  bool Producao() const;
  std::string EnviarCSR(const std::string& url);
};

// The Itaú hosts of the settings (section [pix_itau], keys api_host, token_host, portal_host),
// each defaulting to the bank's published one. Raises EPixException, naming the setting and the
// settings file, when any of the three is not an https:// address.
std::string HostItau(const std::string& key);

}  // namespace kb::pix
