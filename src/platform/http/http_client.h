// The HTTP client of the bank web APIs, on libcurl with OpenSSL: one request at a time, with the
// request's header lines, body and type set by the caller, and the reply's status, reason,
// header lines and body read back as they came. Redirects are not followed and bodies are not
// decoded here: the caller decides both. The server's certificate and host name are always
// verified, against the system's store or the given CA bundle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/secret.h"

namespace kb::http {

// The client's credentials on the TLS connection, as data or as file names. A PFX (PKCS#12)
// carries certificate and key together; otherwise certificate and key go apart. Certificate
// and key data may be PEM or DER; the key may be encrypted with `key_password`.
struct TlsCredentials {
  SecretString pfx;  // PKCS#12 bytes
  std::string pfx_file;
  std::string certificate;
  std::string certificate_file;
  SecretString private_key;
  std::string private_key_file;
  SecretString key_password;  // of the PFX or of the key
  std::string ca_bundle_file;  // the server's CAs; empty: the system's store

  bool HasClientCredentials() const {
    return !pfx.Empty() || !pfx_file.empty() || !certificate.empty() || !certificate_file.empty() ||
           !private_key.Empty() || !private_key_file.empty();
  }
  void ClearClientCredentials();
};

struct ProxySettings {
  std::string host, port, user;
  SecretString pass;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The request. Header lines are "Name: value" (or "Name:value") and go as written, in order;
  // "Content-Type: " + mime_type is added when a body or a type is set.
  std::vector<std::string> request_headers;
  std::string request_body;
  std::string mime_type;
  std::string user;  // basic authentication, when set
  SecretString password;

  TlsCredentials tls;
  ProxySettings proxy;
  long timeout_ms = 0;          // whole request; 0: no limit
  long connect_timeout_ms = 0;  // 0: libcurl's own

  // One request. True when an HTTP reply came back (whatever its status); false on a transport
  // failure (name, connection, TLS, time-out), described by last_error and last_error_text.
  bool Send(const std::string& method, const std::string& url);

  // The reply of the last Send.
  int result_code = 0;
  std::string result_text;  // the status line's reason
  std::vector<std::string> response_headers;  // "Name: value", as received
  std::string response_body;                  // the bytes as received
  int last_error = 0;                          // libcurl's code; 0 after a reply
  std::string last_error_text;

  // The first response header of that name (without regard to case), or "".
  std::string ResponseHeader(const std::string& name) const;

  // Empties the request (headers, body, type) and the last reply; credentials, proxy and
  // time-outs stay.
  void Clear();

 private:
  void ClearReply();
};

}  // namespace kb::http
