// The HTTP client on libcurl: a fresh connection for every request (so credentials changed
// between requests never meet a connection of the old ones), TLS verification always on (with
// the host checked by OpenSSL against subjectAltName alone, beside libcurl's own check, which
// would fall back to the common name), client credentials loaded by the library itself and put
// on OpenSSL's context, and the reply's body bounded as it comes.
#include "platform/http/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/system_library.h"
#include "platform/text.h"

namespace kb::http {

void TlsCredentials::ClearClientCredentials() {
  pfx.Wipe();
  pfx_file.clear();
  certificate.clear();
  certificate_file.clear();
  private_key.Wipe();
  private_key_file.clear();
  key_password.Wipe();
}

namespace {

// The routines of libcurl this client calls, from the library opened at the first request
// (set up once, as libcurl asks before any other of its calls).
struct Curl {
  SystemLibrary library{"libcurl.so.4"};
#define KB_CURL(name) KB_ROUTINE(library, curl_, name)
  KB_CURL(global_init);
  KB_CURL(easy_init);
  KB_CURL(easy_setopt);
  KB_CURL(easy_perform);
  KB_CURL(easy_getinfo);
  KB_CURL(easy_strerror);
  KB_CURL(easy_cleanup);
  KB_CURL(slist_append);
  KB_CURL(slist_free_all);
  KB_CURL(url);
  KB_CURL(url_set);
  KB_CURL(url_get);
  KB_CURL(url_cleanup);
  KB_CURL(free);
#undef KB_CURL
  Curl() { global_init(CURL_GLOBAL_DEFAULT); }
};

const Curl& CurlLibrary() {
  static const Curl curl;
  return curl;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ReadBytes(const std::string& path) {
  try {
    return ReadInputFile(path, kMaxSmallInput);
  } catch (const EInOutError& e) {
    throw crypto::ECryptoError("file cannot be read: " + path + " (" + e.what() + ")");
  }
}

// What the TLS context receives: certificate, key and chain, loaded before the request.
struct Credentials {
  crypto::Certificate cert;
  crypto::PrivateKey key;
  std::vector<X509*> chain;
  ~Credentials() {
    for (X509* c : chain) X509_free(c);
  }
};

void LoadPfx(const std::string& bytes, const std::string& password, Credentials& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()));
  if (!p12) throw crypto::ECryptoError("PFX cannot be read");
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  const int ok = PKCS12_parse(p12, password.c_str(), &key, &cert, &ca);
  PKCS12_free(p12);
  if (!ok || !key || !cert) {
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(ca, X509_free);
    throw crypto::ECryptoError("PFX cannot be opened (wrong password or damaged file)");
  }
  // Through DER into the library's types, which own what they hold.
  std::string key_der;
  {
    unsigned char* der = nullptr;
    const int n = i2d_PrivateKey(key, &der);
    key_der.assign(reinterpret_cast<char*>(der), static_cast<size_t>(n > 0 ? n : 0));
    OPENSSL_clear_free(der, static_cast<size_t>(n > 0 ? n : 0));
  }
  EVP_PKEY_free(key);
  out.key = crypto::PrivateKey::FromData(key_der);
  WipeString(key_der);
  unsigned char* cder = nullptr;
  const int cn = i2d_X509(cert, &cder);
  X509_free(cert);
  out.cert = crypto::Certificate::FromData(
      std::string(reinterpret_cast<char*>(cder), static_cast<size_t>(cn > 0 ? cn : 0)));
  OPENSSL_free(cder);
  for (int i = 0; ca && i < sk_X509_num(ca); ++i) {
    X509* c = sk_X509_value(ca, i);
    X509_up_ref(c);
    out.chain.push_back(c);
  }
  sk_X509_pop_free(ca, X509_free);
}

void LoadCredentials(const TlsCredentials& tls, Credentials& out) {
  const std::string& password = tls.key_password.Reveal();
  if (!tls.pfx.Empty() || !tls.pfx_file.empty()) {
    if (tls.pfx.Empty()) CheckPrivateFile(tls.pfx_file, "The PFX file \"" + tls.pfx_file + "\"");
    std::string bytes = tls.pfx.Empty() ? ReadBytes(tls.pfx_file) : tls.pfx.Reveal();
    LoadPfx(bytes, password, out);
    WipeString(bytes);
    return;
  }
  if (!tls.certificate.empty())
    out.cert = crypto::Certificate::FromData(tls.certificate);
  else if (!tls.certificate_file.empty())
    out.cert = crypto::Certificate::FromFile(tls.certificate_file);
  if (!tls.private_key.Empty())
    out.key = crypto::PrivateKey::FromData(tls.private_key.Reveal(), password);
  else if (!tls.private_key_file.empty())
    out.key = crypto::PrivateKey::FromFile(tls.private_key_file, password);
}

// What the TLS context of one request is given: the host the server's certificate must name,
// and the client's credentials.
struct TlsSetup {
  std::string host;  // a name, or an address without brackets; "" leaves the check to libcurl
  const Credentials* creds = nullptr;
};

// The host of an absolute URL as libcurl reads it (an IPv6 address without its brackets), or
// "" when it has none.
std::string UrlHost(const Curl& api, const std::string& url) {
  std::unique_ptr<CURLU, decltype(&::curl_url_cleanup)> u(api.url(), api.url_cleanup);
  char* host = nullptr;
  if (!u || api.url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      api.url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host)
    return "";
  std::string out = host;
  api.free(host);
  if (out.size() > 2 && out.front() == '[' && out.back() == ']') out = out.substr(1, out.size() - 2);
  return out;
}

bool IsAddress(const std::string& host) {
  unsigned char buf[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

CURLcode SslContextCallback(CURL*, void* ssl_ctx, void* userdata) {
  const auto* setup = static_cast<const TlsSetup*>(userdata);
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  if (!setup->host.empty()) {
    // The chain's verification checks the host too, by subjectAltName only: a certificate that
    // names it in its common name alone fails the handshake, before any byte of the request.
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT |
                                               X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const int ok = IsAddress(setup->host)
                       ? X509_VERIFY_PARAM_set1_ip_asc(param, setup->host.c_str())
                       : X509_VERIFY_PARAM_set1_host(param, setup->host.c_str(), 0);
    if (ok != 1) return CURLE_PEER_FAILED_VERIFICATION;
  }
  const Credentials* creds = setup->creds;
  if (!creds) return CURLE_OK;
  if (creds->cert.Loaded() &&
      SSL_CTX_use_certificate(ctx, static_cast<X509*>(creds->cert.native())) != 1)
    return CURLE_SSL_CERTPROBLEM;
  for (X509* c : creds->chain)
    if (SSL_CTX_add1_chain_cert(ctx, c) != 1) return CURLE_SSL_CERTPROBLEM;
  if (creds->key.Loaded()) {
    if (SSL_CTX_use_PrivateKey(ctx, static_cast<EVP_PKEY*>(creds->key.native())) != 1)
      return CURLE_SSL_CERTPROBLEM;
    if (creds->cert.Loaded() && SSL_CTX_check_private_key(ctx) != 1) return CURLE_SSL_CERTPROBLEM;
  }
  return CURLE_OK;
}

// A time-out of the settings [http], in milliseconds: `fallback_ms` when it is not set.
long TimeoutSettingMs(const char* key, long fallback_ms) {
  const std::string text = Trim(Settings::Instance().Get("http", key, ""));
  if (text.empty()) return fallback_ms;
  const std::optional<double> seconds = ParseSeconds(text);
  if (!seconds || *seconds <= 0 || *seconds > 3600)
    throw Exception(std::string("The setting [http] ") + key +
                    " must be a number of seconds above 0 and up to 3600, not '" + text + "'");
  return std::max(1L, static_cast<long>(*seconds * 1000 + 0.5));
}

// A failed request's kind, by libcurl's code, the system's error of the socket and whether the
// reply had begun.
TransportError Classify(CURLcode rc, long os_errno, bool begun) {
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return TransportError::kTimeout;
    case CURLE_COULDNT_CONNECT: return TransportError::kConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return TransportError::kResolve;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return TransportError::kServerCertificate;
    case CURLE_SSL_CERTPROBLEM: return TransportError::kClientCertificate;
    case CURLE_SSL_CONNECT_ERROR: return TransportError::kTls;
    case CURLE_GOT_NOTHING: return TransportError::kNoReply;
    case CURLE_PARTIAL_FILE: return TransportError::kCutShort;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      if (os_errno == ECONNRESET || os_errno == EPIPE) return TransportError::kReset;
      return begun ? TransportError::kCutShort : TransportError::kNoReply;
    case CURLE_FILESIZE_EXCEEDED: return TransportError::kTooLarge;
    default: return TransportError::kOther;
  }
}

// The reply as it comes in, and whether its body passed the bound.
struct Incoming {
  HttpClient* client;
  bool too_large = false;
};

size_t WriteBody(char* data, size_t size, size_t n, void* userdata) {
  auto* in = static_cast<Incoming*>(userdata);
  std::string& body = in->client->response_body;
  if (size * n > kMaxReplyBytes - body.size()) {
    in->too_large = true;
    return 0;  // ends the transfer
  }
  body.append(data, size * n);
  return size * n;
}

size_t WriteHeader(char* data, size_t size, size_t n, void* userdata) {
  auto* client = static_cast<Incoming*>(userdata)->client;
  std::string line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {  // a status line starts the headers of a (new) reply
    client->reply_begun = true;
    client->response_headers.clear();
    const size_t sp = line.find(' ');
    const size_t sp2 = sp == std::string::npos ? sp : line.find(' ', sp + 1);
    client->result_text = sp2 == std::string::npos ? "" : line.substr(sp2 + 1);
  } else if (!line.empty()) {
    client->response_headers.push_back(line);
  }
  return size * n;
}

}  // namespace

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

void HttpClient::Clear() {
  request_headers.clear();
  WipeString(request_body);
  mime_type.clear();
  ClearReply();
}

void HttpClient::ClearReply() {
  result_code = 0;
  result_text.clear();
  response_headers.clear();
  WipeString(response_body);
  last_error = 0;
  last_error_text.clear();
  transport_error = TransportError::kNone;
  timed_out_after_ms = 0;
  reply_begun = false;
}

void HttpClient::FailReply(TransportError kind, const std::string& text) {
  const bool begun = reply_begun;
  ClearReply();
  reply_begun = begun;
  transport_error = kind;
  last_error = CURLE_WRITE_ERROR;
  last_error_text = text;
}

std::string HttpClient::ResponseHeader(const std::string& name) const {
  const std::string want = Lower(name);
  for (const auto& line : response_headers) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string n = line.substr(0, colon);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (Lower(n) != want) continue;
    size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    return line.substr(start);
  }
  return "";
}

bool HttpClient::Send(const std::string& method, const std::string& url) {
  ClearReply();
  // Credentials, tokens and payers' data go only where TLS verifies the server.
  if (Lower(url).rfind("https://", 0) != 0)
    throw Exception("The address \"" + url + "\" is not https://: refused, nothing was sent");
  const long total_ms = timeout_ms > 0 ? timeout_ms : TimeoutSettingMs("timeout", 90000);
  const long connect_ms =
      connect_timeout_ms > 0 ? connect_timeout_ms : TimeoutSettingMs("connect_timeout", 30000);

  Credentials creds;
  if (tls.HasClientCredentials()) {
    try {
      LoadCredentials(tls, creds);
    } catch (const std::exception& e) {
      last_error = CURLE_SSL_CERTPROBLEM;
      last_error_text = e.what();
      transport_error = TransportError::kClientCertificate;
      return false;
    }
  }

  const Curl* api = nullptr;
  try {
    api = &CurlLibrary();
  } catch (const Exception& e) {
    last_error = CURLE_FAILED_INIT;
    last_error_text = e.what();
    transport_error = TransportError::kOther;
    return false;
  }
  std::unique_ptr<CURL, decltype(&::curl_easy_cleanup)> curl(api->easy_init(), api->easy_cleanup);
  if (!curl) {
    last_error = CURLE_FAILED_INIT;
    last_error_text = "HTTP client cannot start";
    transport_error = TransportError::kOther;
    return false;
  }
  CURL* h = curl.get();
  char error_buffer[CURL_ERROR_SIZE] = {0};
  api->easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  api->easy_setopt(h, CURLOPT_URL, url.c_str());
  api->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  api->easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  api->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  api->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  api->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  api->easy_setopt(h, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  if (!tls.ca_bundle_file.empty()) api->easy_setopt(h, CURLOPT_CAINFO, tls.ca_bundle_file.c_str());
  TlsSetup tls_setup;
  // An HTTPS proxy's own connection goes through the same context function: there the host
  // of the URL is not the peer's name, and libcurl's check alone stands.
  if (Lower(proxy.host).rfind("https:", 0) != 0) tls_setup.host = UrlHost(*api, url);
  if (tls.HasClientCredentials()) tls_setup.creds = &creds;
  api->easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, SslContextCallback);
  api->easy_setopt(h, CURLOPT_SSL_CTX_DATA, &tls_setup);
  api->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
  api->easy_setopt(h, CURLOPT_TIMEOUT_MS, total_ms);
  api->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(connect_ms, total_ms));
  std::string proxy_address, proxy_login;
  if (!proxy.host.empty()) {
    proxy_address = proxy.host + (proxy.port.empty() ? "" : ":" + proxy.port);
    api->easy_setopt(h, CURLOPT_PROXY, proxy_address.c_str());
    if (!proxy.user.empty()) {
      api->easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
      api->easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy.pass.Reveal().c_str());
    }
  } else {
    api->easy_setopt(h, CURLOPT_PROXY, "");  // no proxy from the environment either
  }
  if (!user.empty()) {
    api->easy_setopt(h, CURLOPT_USERNAME, user.c_str());
    api->easy_setopt(h, CURLOPT_PASSWORD, password.Reveal().c_str());
  }

  const bool has_body = !request_body.empty() || method == "POST" || method == "PUT" ||
                        method == "PATCH";
  if (method == "GET" && request_body.empty()) {
    api->easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    api->easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    if (has_body) {
      api->easy_setopt(h, CURLOPT_POSTFIELDS, request_body.data());
      api->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_body.size()));
    }
    api->easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  curl_slist* headers = nullptr;
  for (const auto& line : request_headers) headers = api->slist_append(headers, line.c_str());
  std::string content_type;
  if (!mime_type.empty() || !request_body.empty()) {
    content_type = "Content-Type: " + mime_type;
    headers = api->slist_append(headers, mime_type.empty() ? "Content-Type:" : content_type.c_str());
  }
  headers = api->slist_append(headers, "Expect:");
  std::unique_ptr<curl_slist, decltype(&::curl_slist_free_all)> header_list(headers,
                                                                            api->slist_free_all);
  api->easy_setopt(h, CURLOPT_HTTPHEADER, headers);

  Incoming incoming{this};
  api->easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  api->easy_setopt(h, CURLOPT_WRITEDATA, &incoming);
  api->easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
  api->easy_setopt(h, CURLOPT_HEADERDATA, &incoming);

  const CURLcode rc = api->easy_perform(h);
  long code = 0;
  api->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  result_code = static_cast<int>(code);
  if (rc != CURLE_OK) {
    // What came of a reply cut short is not the server's reply: neither status nor body stays.
    long os_errno = 0;
    api->easy_getinfo(h, CURLINFO_OS_ERRNO, &os_errno);
    const bool begun = reply_begun;
    ClearReply();
    reply_begun = begun;
    last_error = rc;
    last_error_text = error_buffer[0] ? error_buffer : api->easy_strerror(rc);
    transport_error = incoming.too_large ? TransportError::kTooLarge : Classify(rc, os_errno, begun);
    if (transport_error == TransportError::kTooLarge)
      last_error_text = "reply body larger than " + std::to_string(kMaxReplyBytes) + " bytes";
    if (transport_error == TransportError::kTimeout) {
      // The connect time-out covers the TLS handshake too: a connection not yet made (or not
      // yet secured) ended by that one.
      curl_off_t made_us = 0;
      api->easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &made_us);
      timed_out_after_ms = made_us > 0 ? total_ms : std::min(connect_ms, total_ms);
    }
    return false;
  }
  return true;
}

}  // namespace kb::http
