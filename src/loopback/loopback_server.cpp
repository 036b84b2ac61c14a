// The loopback HTTP(S) server: a thread per listener accepting on 127.0.0.1, OpenSSL for TLS.
#include "loopback/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/errors.h"

namespace kb::http {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* DefaultReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

struct SslCtxDeleter {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};

// Reading and writing on a plain socket or a TLS session.
class Channel {
 public:
  Channel(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  long Read(char* buf, size_t n) {
    return ssl_ ? SSL_read(ssl_, buf, static_cast<int>(n)) : ::recv(fd_, buf, n, 0);
  }
  bool WriteAll(const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const long n = ssl_ ? SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done))
                          : ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
};

bool ReadRequest(Channel& ch, ServerRequest& req) {
  std::string data;
  char buf[8192];
  size_t head_end = std::string::npos;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const long n = ch.Read(buf, sizeof buf);
    if (n <= 0 || data.size() > (1 << 20)) return false;
    data.append(buf, static_cast<size_t>(n));
  }
  const std::string head = data.substr(0, head_end);
  std::string body = data.substr(head_end + 4);
  size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const size_t sp1 = request_line.find(' ');
  const size_t sp2 = request_line.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
  req.method = request_line.substr(0, sp1);
  req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  const size_t q = req.target.find('?');
  req.path = req.target.substr(0, q);
  req.query = q == std::string::npos ? "" : req.target.substr(q + 1);
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(pos, end - pos);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      req.headers.emplace_back(line.substr(0, colon), line.substr(v));
    }
    pos = end + 2;
  }
  size_t length = 0;
  const std::string cl = req.Header("Content-Length");
  if (!cl.empty()) length = std::stoul(cl);
  if (length > (16u << 20)) return false;
  while (body.size() < length) {
    const long n = ch.Read(buf, sizeof buf);
    if (n <= 0) return false;
    body.append(buf, static_cast<size_t>(n));
  }
  body.resize(length);
  req.body = std::move(body);
  return true;
}

// The status line and the headers of a reply; the length its end announces (Content-Length,
// unless the handler set one, or Transfer-Encoding: chunked).
std::string ResponseHead(const ServerResponse& r) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " +
                    (r.reason.empty() ? DefaultReason(r.status) : r.reason) + "\r\n";
  bool has_length = false;
  for (const auto& [name, value] : r.headers) {
    out += name + ": " + value + "\r\n";
    if (Lower(name) == "content-length") has_length = true;
  }
  if (r.end == ReplyEnd::kNoLastChunk)
    out += "Transfer-Encoding: chunked\r\n";
  else if (!has_length)
    out += "Content-Length: " +
           std::to_string(r.body.size() + (r.end == ReplyEnd::kWhole ? 0 : 100)) + "\r\n";
  out += "Connection: close\r\n\r\n";
  return out;
}

// What goes on the wire: the head and the body (as one chunk, for a reply without its last).
std::string ResponseText(const ServerResponse& r) {
  if (r.end != ReplyEnd::kNoLastChunk) return ResponseHead(r) + r.body;
  char size[20];
  std::snprintf(size, sizeof size, "%zx", r.body.size());
  return ResponseHead(r) + size + "\r\n" + r.body + "\r\n";
}

X509* ReadPemCert(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return x;
}

}  // namespace

std::string ServerRequest::Header(const std::string& name) const {
  const std::string want = Lower(name);
  for (const auto& [n, v] : headers)
    if (Lower(n) == want) return v;
  return "";
}

bool ServerRequest::HasHeader(const std::string& name) const {
  const std::string want = Lower(name);
  for (const auto& h : headers)
    if (Lower(h.first) == want) return true;
  return false;
}

struct LoopbackServer::Listener {
  ListenerConfig config;
  int fd = -1;
  int port = 0;
  std::unique_ptr<SSL_CTX, SslCtxDeleter> ctx;
  std::vector<std::pair<int, SSL*>> held;  // a silent listener's open connections
  void Release() {
    for (auto& [conn, ssl] : held) {
      SSL_free(ssl);
      ::close(conn);
    }
    held.clear();
  }
  ~Listener() {
    Release();
    if (fd >= 0) ::close(fd);
  }
};

LoopbackServer::LoopbackServer(std::vector<ListenerConfig> listeners, Handler handler,
                               std::chrono::milliseconds lifetime)
    : handler_(std::move(handler)), deadline_(std::chrono::steady_clock::now() + lifetime) {
  for (auto& config : listeners) {
    auto l = std::make_unique<Listener>();
    l->config = std::move(config);
    if (l->config.tls) {
      l->ctx.reset(SSL_CTX_new(TLS_server_method()));
      X509* cert = ReadPemCert(l->config.certificate_pem);
      BIO* kbio = BIO_new_mem_buf(l->config.private_key_pem.data(),
                                  static_cast<int>(l->config.private_key_pem.size()));
      EVP_PKEY* key = PEM_read_bio_PrivateKey(kbio, nullptr, nullptr, nullptr);
      BIO_free(kbio);
      const bool ok = l->ctx && cert && key && SSL_CTX_use_certificate(l->ctx.get(), cert) == 1 &&
                      SSL_CTX_use_PrivateKey(l->ctx.get(), key) == 1;
      X509_free(cert);
      EVP_PKEY_free(key);
      if (!ok) throw Exception("loopback server: certificate of '" + l->config.name + "' unusable");
      if (!l->config.client_ca_pem.empty()) {
        X509* ca = ReadPemCert(l->config.client_ca_pem);
        if (!ca) throw Exception("loopback server: client CA of '" + l->config.name + "' unusable");
        X509_STORE_add_cert(SSL_CTX_get_cert_store(l->ctx.get()), ca);
        SSL_CTX_add_client_CA(l->ctx.get(), ca);
        X509_free(ca);
        SSL_CTX_set_verify(l->ctx.get(), SSL_VERIFY_PEER, nullptr);
      }
    }
    l->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (l->fd < 0 || ::bind(l->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(l->fd, 16) != 0 ||
        ::getsockname(l->fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw Exception("loopback server: no port for '" + l->config.name + "'");
    l->port = ntohs(addr.sin_port);
    listeners_.push_back(std::move(l));
  }
  for (auto& l : listeners_) threads_.emplace_back([this, ptr = l.get()] { Serve(*ptr); });
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Stop() {
  stopping_ = true;
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

int LoopbackServer::Port(const std::string& name) const {
  for (const auto& l : listeners_)
    if (l->config.name == name) return l->port;
  throw Exception("loopback server: no listener '" + name + "'");
}

std::string LoopbackServer::Origin(const std::string& name) const {
  for (const auto& l : listeners_)
    if (l->config.name == name)
      return std::string(l->config.tls ? "https" : "http") + "://127.0.0.1:" +
             std::to_string(l->port);
  throw Exception("loopback server: no listener '" + name + "'");
}

std::vector<ServerRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void LoopbackServer::Serve(Listener& listener) {
  // A client that leaves while its reply is written (as one that refuses a body too large does)
  // must not end the process: TLS writes on a closed connection raise SIGPIPE in the thread
  // that writes, and this one holds it off, so the write fails instead.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  while (!stopping_ && std::chrono::steady_clock::now() < deadline_) {
    pollfd p{listener.fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (HandleConnection(listener, fd)) ::close(fd);
  }
  // Its time is over: the port closes, so a client that comes later is refused at once.
  listener.Release();
  ::close(listener.fd);
  listener.fd = -1;
}

bool LoopbackServer::HandleConnection(Listener& listener, int fd) {
  SSL* ssl = nullptr;
  ServerRequest req;
  req.listener = listener.config.name;
  if (listener.ctx) {
    ssl = SSL_new(listener.ctx.get());
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {  // a client that refused our certificate, or sent a bad one
      ERR_clear_error();
      SSL_free(ssl);
      return true;
    }
    if (X509* peer = SSL_get1_peer_certificate(ssl)) {
      if (SSL_get_verify_result(ssl) == X509_V_OK) {
        char* text = X509_NAME_oneline(X509_get_subject_name(peer), nullptr, 0);
        req.client_subject = text ? text : "";
        OPENSSL_free(text);
      }
      X509_free(peer);
    }
  }
  Channel ch(fd, ssl);
  if (ReadRequest(ch, req)) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(req);
    }
    if (listener.config.silent) {
      listener.held.emplace_back(fd, ssl);
      return false;
    }
    ServerResponse resp;
    try {
      resp = handler_(req);
    } catch (const std::exception& e) {
      resp = ServerResponse{500, "", {{"Content-Type", "text/plain"}}, e.what()};
    }
    ch.WriteAll(ResponseText(resp));
    if (resp.end == ReplyEnd::kStall) {
      listener.held.emplace_back(fd, ssl);
      return false;
    }
    if (resp.end == ReplyEnd::kReset) {
      // Closed at once with nothing left to send: the kernel answers with a reset.
      const linger now{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
      SSL_free(ssl);
      ERR_clear_error();
      return true;
    }
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ERR_clear_error();
  return true;
}

}  // namespace kb::http
