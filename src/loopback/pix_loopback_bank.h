// A stand-in for the Itaú PIX API on 127.0.0.1, for the demo and the tests: three HTTPS hosts
// (API, token service, developer portal), a plain-HTTP one, a silent HTTPS one that reads each
// request and never answers, a token service whose certificate names 127.0.0.1 in its common
// name only and one whose certificate has expired, with a certificate authority made at start;
// tokens for the configured
// client, locations, immediate and due-date charges, and client certificates signed from
// certificate requests. It records every request, can be told to
// answer the next matching one otherwise, and stops by itself when its lifetime is over.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/crypto.h"
#include "loopback/loopback_server.h"
#include "platform/json.h"

namespace kb::pix {

class PixLoopbackBank {
 public:
  struct Options {
    std::string client_id = "kemto-loopback";
    std::string client_secret = "loopback-secret";
    std::string temporary_token = "loopback-temporary-token";  // for certificate requests
    int expires_in = 300;
    std::string merchant_name = "KEMTO LOOPBACK";
    std::string merchant_city = "SAO PAULO";
    std::chrono::milliseconds lifetime = std::chrono::minutes(10);
  };

  explicit PixLoopbackBank(Options options);
  PixLoopbackBank() : PixLoopbackBank(Options()) {}
  ~PixLoopbackBank();

  const crypto::CertificateAuthority& ca() const { return *ca_; }
  const Options& options() const { return options_; }
  // "https://127.0.0.1:PORT" of "api", "token", "portal", "silent", "cn_only" (the token
  // service without subjectAltName), "expired" (the token service, its certificate expired);
  // "http://..." of "plain".
  std::string Origin(const std::string& host) const { return server_->Origin(host); }
  // Points the settings [pix_itau] hosts at this bank, and ca_bundle at `ca_file` (written with
  // the bank's CA certificate).
  void ApplySettings(const std::string& ca_file) const;

  std::vector<http::ServerRequest> Requests() const { return server_->Requests(); }
  void ClearRequests() { server_->ClearRequests(); }

  // The next `times` requests to `host` ("" any) whose path contains `path_part` get `response`.
  void Inject(const std::string& host, const std::string& path_part, http::ServerResponse response,
              int times = 1);
  // Asked before any route; a reply it gives is the answer.
  using Route = std::function<std::optional<http::ServerResponse>(const http::ServerRequest&)>;
  void SetRoute(Route route);

  // How certificate replies come from now on: coded as `content_encoding` says ("gzip",
  // "deflate", or "" as they are), and, when `secret` is set, with the line "Secret: " + secret
  // before the PEM (a new client secret handed out with the certificate).
  void SetCertificateReply(const std::string& content_encoding, const std::string& secret);

  // Marks an immediate charge paid (status CONCLUIDA with one payment of its amount).
  void ConcluirCobranca(const std::string& txid, const std::string& end_to_end_id);
  // The stored charge ("/cob" or "/cobv" reply), null when there is none.
  Json Cobranca(const std::string& kind, const std::string& txid) const;
  // Tokens issued so far.
  std::vector<std::string> TokensEmitidos() const;

 private:
  http::ServerResponse Handle(const http::ServerRequest& req);
  http::ServerResponse Token(const http::ServerRequest& req, bool production);
  http::ServerResponse Certificado(const http::ServerRequest& req, bool production, bool renew);
  http::ServerResponse Api(const http::ServerRequest& req, const std::string& path);
  bool Autorizado(const http::ServerRequest& req) const;
  std::string NovoLocation();

  struct Injection {
    std::string host, path_part;
    http::ServerResponse response;
    int times;
  };

  Options options_;
  std::unique_ptr<crypto::CertificateAuthority> ca_;
  mutable std::mutex mutex_;
  std::vector<Injection> injections_;
  Route route_;
  std::vector<std::string> tokens_;
  std::string certificate_encoding_, certificate_secret_;
  int64_t next_loc_id_ = 1000;
  std::map<int64_t, Json> locations_;
  std::map<std::string, Json> cobs_, cobvs_;
  std::unique_ptr<http::LoopbackServer> server_;
};

}  // namespace kb::pix
