// The HTTP client of the bank web APIs, on libcurl with OpenSSL: one request at a time, with the
// request's header lines, body and type set by the caller, and the reply's status, reason,
// header lines and body read back as they came. Redirects are not followed and bodies are not
// decoded here: the caller decides both. Only https:// addresses are taken: a request to any
// other is refused before anything is sent. The server's certificate and host name are always
// verified, against the system's store or the given CA bundle, the name (or address) in the
// certificate's subjectAltName only (RFC 2818 3.1, RFC 6125: never its common name). No
// request waits without end: a caller that sets no time-outs gets those of the settings [http]
// timeout and connect_timeout (seconds; 90 and 30 by default). No reply is taken in part: one
// cut short (closed, reset or timed out before its end) or larger than kMaxReplyBytes is a
// transport failure, without status or body.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/secret.h"

namespace kb::http {

// The client's credentials on the TLS connection, as data or as file names. A PFX (PKCS#12)
// carries certificate and key together; otherwise certificate and key go apart. Certificate
// and key data may be PEM or DER; the key may be encrypted with `key_password`. A PFX or key
// file that its group or others may read is refused (kClientCertificate, nothing sent).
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

// The most a reply's body may hold, as it comes and (for the caller that decodes it) decoded.
constexpr size_t kMaxReplyBytes = 16 * 1024 * 1024;

// What kind of failure left a request without a (whole) reply.
enum class TransportError {
  kNone,
  kTimeout,            // no whole reply within the time-out (or no connection within its own)
  kConnect,            // the connection was refused or the host cannot be reached
  kResolve,            // the host's name is not known
  kServerCertificate,  // the server's certificate did not verify, or does not name the host
  kClientCertificate,  // the client's certificate or key cannot be read or used
  kTls,                // the TLS handshake failed (the server may have refused our certificate)
  kNoReply,            // the connection ended before a reply
  kCutShort,           // the connection ended before the end of the reply
  kReset,              // the server reset the connection
  kTooLarge,           // the reply's body is larger than kMaxReplyBytes
  kOther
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
  long timeout_ms = 0;          // whole request; 0: the setting [http] timeout
  long connect_timeout_ms = 0;  // 0: the setting [http] connect_timeout

  // One request. True when a whole HTTP reply came back (whatever its status); false on a
  // transport failure (name, connection, TLS, time-out, a reply cut short or too large),
  // described by transport_error, last_error and last_error_text, with no status, headers or
  // body of the reply (what came of it is not the server's reply). Raises kb::Exception when a
  // time-out setting is not a number of seconds above 0 and up to 3600, and when the address is
  // not https:// (nothing is sent).
  bool Send(const std::string& method, const std::string& url);

  // The reply of the last Send.
  int result_code = 0;
  std::string result_text;  // the status line's reason
  std::vector<std::string> response_headers;  // "Name: value", as received
  std::string response_body;                  // the bytes as received
  int last_error = 0;                          // libcurl's code; 0 after a reply
  std::string last_error_text;                 // libcurl's own words
  TransportError transport_error = TransportError::kNone;
  long timed_out_after_ms = 0;  // with kTimeout: the limit that ended the request
  bool reply_begun = false;     // with a failure: the reply's status line had come

  // Drops the reply of the last Send as a transport failure of that kind, for a reply the
  // caller cannot take (one that decodes past kMaxReplyBytes): as Send leaves a failure.
  void FailReply(TransportError kind, const std::string& text);

  // The first response header of that name (without regard to case), or "".
  std::string ResponseHeader(const std::string& name) const;

  // Empties the request (headers, body, type) and the last reply; credentials, proxy and
  // time-outs stay.
  void Clear();

 private:
  void ClearReply();
};

}  // namespace kb::http
