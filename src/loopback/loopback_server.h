// A small HTTP/1.1 server on 127.0.0.1 for the demo and the tests of the web-API clients: each
// listener has a port of its own (HTTPS with its certificate, or plain HTTP), may ask clients for
// a certificate of a given CA, records every request it reads, answers through one handler, and
// stops by itself when its lifetime is over. It serves one connection at a time per listener.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kb::http {

struct ServerRequest {
  std::string listener;  // the listener's name
  std::string method;
  std::string target;  // as in the request line
  std::string path;    // target before "?"
  std::string query;   // after "?", as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string client_subject;  // the verified client certificate's subject, or ""

  // The first header of that name (without regard to case), or "".
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

// How a reply ends on the wire. Every way but kWhole sends the status, the headers and the
// body, then cuts the reply short, as the clients' tests of a reply that is not the whole
// reply need it: kShortBody announces 100 bytes more than the body (Content-Length) and closes
// the connection; kReset announces them too and resets the connection (TCP RST, no TLS
// close); kNoLastChunk sends the body as one chunk and closes without the last chunk; kStall
// announces 100 bytes more and holds the connection open, without a word more, until the
// server stops.
enum class ReplyEnd { kWhole, kShortBody, kReset, kNoLastChunk, kStall };

struct ServerResponse {
  int status = 200;
  std::string reason;  // "" gives the usual one
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  ReplyEnd end = ReplyEnd::kWhole;
};

struct ListenerConfig {
  std::string name;
  bool tls = true;
  std::string certificate_pem;  // the server's certificate and key (TLS only)
  std::string private_key_pem;
  std::string client_ca_pem;  // when set, clients are asked for a certificate of this CA
  // A server that does not answer: it accepts each connection, reads and records its request,
  // and holds the connection open without a reply until the server stops.
  bool silent = false;
};

class LoopbackServer {
 public:
  using Handler = std::function<ServerResponse(const ServerRequest&)>;

  // Binds every listener to a free port of 127.0.0.1 and starts serving. Raises
  // kb::Exception when a port cannot be had.
  LoopbackServer(std::vector<ListenerConfig> listeners, Handler handler,
                 std::chrono::milliseconds lifetime = std::chrono::minutes(10));
  ~LoopbackServer();  // stops
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port(const std::string& listener) const;
  // "https://127.0.0.1:PORT" (or "http://...").
  std::string Origin(const std::string& listener) const;

  std::vector<ServerRequest> Requests() const;
  void ClearRequests();
  void Stop();

 private:
  struct Listener;
  void Serve(Listener& listener);
  // False when the connection is held open (a silent listener's, or a reply that stalls).
  bool HandleConnection(Listener& listener, int fd);

  Handler handler_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<ServerRequest> requests_;
  std::vector<std::thread> threads_;
};

}  // namespace kb::http
