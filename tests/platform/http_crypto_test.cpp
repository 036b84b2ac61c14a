// JSON values, keys and certificates, PEM to DER, inflation, and the HTTP client's own rules
// (no redirect followed, no body decoded, transport failures reported, no reply taken in part
// or past its bound, the server named in subjectAltName) on a loopback server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "platform/crypto.h"
#include "platform/http/http_client.h"
#include "loopback/loopback_server.h"
#include "platform/json.h"
#include "platform/settings.h"

namespace kb {
namespace {

TEST(Json, KeepsMemberOrderAndReadsLeniently) {
  Json j = Json::Parse(R"({"z":1,"a":{"b":[1,"2",3.5]},"s":"São","n":null,"big":"12"})");
  EXPECT_EQ(R"({"z":1,"a":{"b":[1,"2",3.5]},"s":"São","n":null,"big":"12"})", j.Dump());
  EXPECT_EQ(2, j["a"]["b"].At(1).AsInt());
  EXPECT_EQ(12, j["big"].AsInt());
  const Json& read = j;  // reading through a const value adds nothing
  EXPECT_EQ("", read["missing"]["deeper"].AsString());
  EXPECT_TRUE(j["n"].IsNull());
  EXPECT_EQ(0, Json("12x").AsInt());
  j["a"] = 5;
  j["new"]["inner"] = "x";
  EXPECT_EQ(R"({"z":1,"a":5,"s":"São","n":null,"big":"12","new":{"inner":"x"}})", j.Dump());
  EXPECT_THROW(Json::Parse("{\"a\":"), EJsonError);
}

// A reply nested deeper than any the system reads is refused as no JSON, however deep: it
// once exhausted the stack of the recursive reading.
TEST(Json, NestingDeeperThanAnyReplyIsRefused) {
  auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
  };
  EXPECT_EQ(nested(512), Json::Parse(nested(512)).Dump());
  EXPECT_THROW(Json::Parse(nested(513)), EJsonError);
  EXPECT_THROW(Json::Parse(nested(200000)), EJsonError);
  EXPECT_THROW(Json::Parse("{\"a\":" + nested(300000) + "}"), EJsonError);
  // Brackets inside strings are text, not nesting.
  const std::string texto = "[\"" + std::string(2000, '[') + "\\\"{\"]";
  EXPECT_EQ(1u, Json::Parse(texto).Size());
}

TEST(Crypto, PemToDer) {
  crypto::CertificateAuthority ca("test CA");
  const std::string pem = ca.certificate().ToPem(), der = ca.certificate().ToDer();
  const std::string key_pem = ca.key().ToPem();
  std::string crlf;
  for (char c : pem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Case {
    const char* what;
    std::string in, want;
  };
  const Case cases[] = {
      {"certificate", pem, der},
      {"with text before and CR LF", "Bag Attributes\r\n" + crlf, der},
      {"private key", key_pem, ca.key().ToDer()},
      {"an empty line restarts", "-----BEGIN CERTIFICATE-----\nAAAA\n\n" + pem.substr(pem.find('\n') + 1), der},
      {"DER stays", der, der},
      {"no end line stays", "-----BEGIN CERTIFICATE-----\nAAAA\n", "-----BEGIN CERTIFICATE-----\nAAAA\n"},
      {"legacy encrypted key stays",
       "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n\nAAAA\n"
       "-----END RSA PRIVATE KEY-----\n",
       "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n\nAAAA\n"
       "-----END RSA PRIVATE KEY-----\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, crypto::PemToDer(c.in));
  }
}

TEST(Crypto, KeysInEveryFormAndWrongPasswords) {
  const auto key = crypto::PrivateKey::GenerateRsa(2048);
  const std::string der = key.ToDer();
  for (const auto& data : {key.ToPem(), key.ToDer(), key.ToPem("pw"), key.ToDer("pw")}) {
    EXPECT_EQ(der, crypto::PrivateKey::FromData(data, "pw").ToDer());
  }
  EXPECT_THROW(crypto::PrivateKey::FromData(key.ToPem("pw"), "wrong"), crypto::ECryptoError);
  EXPECT_THROW(crypto::PrivateKey::FromData(key.ToDer("pw")), crypto::ECryptoError);
  EXPECT_THROW(crypto::PrivateKey::FromData("not a key"), crypto::ECryptoError);
  EXPECT_THROW(crypto::PrivateKey::FromFile("/nonexistent/key.pem"), crypto::ECryptoError);
  EXPECT_THROW(crypto::Certificate::FromData("junk"), crypto::ECryptoError);
}

TEST(Crypto, CsrAndGuid) {
  const auto key = crypto::PrivateKey::GenerateRsa(2048);
  crypto::CsrSubject subject;
  subject.common_name = "client-id";
  subject.organization = "Empresa Ação";
  subject.country = "BR";
  const std::string csr = crypto::CreateCertificateSignRequest(key, subject, "SHA512");
  EXPECT_TRUE(crypto::CsrSignatureValid(csr));
  EXPECT_EQ("SHA512", crypto::CsrDigestName(csr));
  EXPECT_EQ("/CN=client-id/O=Empresa A\\xC3\\xA7\\xC3\\xA3o/C=BR", crypto::CsrSubjectText(csr));
  EXPECT_THROW(crypto::CreateCertificateSignRequest(crypto::PrivateKey(), subject, "SHA512"),
               crypto::ECryptoError);
  const std::string g = crypto::NewGuid();
  EXPECT_EQ(38u, g.size());
  EXPECT_EQ('{', g.front());
  EXPECT_EQ('4', g[15]);
}

TEST(Crypto, InflatesGzipAndZlib) {
  const std::string text(5000, 'x');
  EXPECT_EQ(text, crypto::Inflate(crypto::Gzip(text)));
  uLongf size = compressBound(text.size());
  std::string z(size, '\0');
  ASSERT_EQ(Z_OK, compress(reinterpret_cast<Bytef*>(z.data()), &size,
                           reinterpret_cast<const Bytef*>(text.data()), text.size()));
  z.resize(size);
  EXPECT_TRUE(crypto::HasCompressionSignature(z));
  EXPECT_EQ(text, crypto::Inflate(z));
  EXPECT_FALSE(crypto::HasCompressionSignature("{\"a\":1}"));
  EXPECT_THROW(crypto::Inflate(crypto::Gzip(text).substr(0, 12)), crypto::ECryptoError);
  // Bounded: a few bytes that inflate past the bound stop there.
  EXPECT_EQ(text, crypto::Inflate(crypto::Gzip(text), text.size()));
  EXPECT_THROW(crypto::Inflate(crypto::Gzip(text), text.size() - 1), crypto::EInflateLimit);
  EXPECT_THROW(crypto::Inflate(z, 100), crypto::EInflateLimit);
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest()
      : ca_("test CA"),
        key_(crypto::PrivateKey::GenerateRsa(2048)),
        cert_(ca_.IssueServer(key_, "127.0.0.1", {"localhost"}, {"127.0.0.1"})),
        server_({{"s", true, cert_.ToPem(), key_.ToPem(), ""},
                 {"silent", true, cert_.ToPem(), key_.ToPem(), "", true},
                 {"cn_only", true, ca_.IssueServer(key_, "127.0.0.1", {}, {}).ToPem(),
                  key_.ToPem(), ""},
                 {"dns_only", true, ca_.IssueServer(key_, "127.0.0.1", {"localhost"}, {}).ToPem(),
                  key_.ToPem(), ""},
                 {"plain", false, "", "", ""}},
                [](const http::ServerRequest& r) {
                  const std::pair<const char*, http::ReplyEnd> ends[] = {
                      {"/short", http::ReplyEnd::kShortBody},
                      {"/reset", http::ReplyEnd::kReset},
                      {"/chunk", http::ReplyEnd::kNoLastChunk},
                      {"/stall", http::ReplyEnd::kStall}};
                  for (const auto& [path, end] : ends)
                    if (r.path == path) {
                      http::ServerResponse cut{200, "", {}, "{\"inteiro\":true}"};
                      cut.end = end;
                      return cut;
                    }
                  if (r.path == "/big")
                    return http::ServerResponse{200, "", {},
                                                std::string(http::kMaxReplyBytes + 1, 'x')};
                  if (r.path == "/moved")
                    return http::ServerResponse{302, "", {{"Location", "/elsewhere"}}, "x"};
                  if (r.path == "/gz")
                    return http::ServerResponse{200, "", {{"Content-Encoding", "gzip"}},
                                                crypto::Gzip("plain")};
                  return http::ServerResponse{200, "Tudo Certo", {{"X-Echo", r.Header("X-In")}},
                                              r.method + ":" + r.body};
                },
                std::chrono::seconds(60)) {
    // Each test of this fixture runs in a process of its own under ctest, side by side with the
    // others, and each has a CA of its own: the file name must be the process's own.
    ca_file_ = ::testing::TempDir() + "kb_http_ca_" + std::to_string(::getpid()) + ".pem";
    FILE* f = std::fopen(ca_file_.c_str(), "wb");
    const std::string pem = ca_.certificate().ToPem();
    std::fwrite(pem.data(), 1, pem.size(), f);
    std::fclose(f);
  }
  ~HttpClientTest() override { std::remove(ca_file_.c_str()); }
  crypto::CertificateAuthority ca_;
  crypto::PrivateKey key_;
  crypto::Certificate cert_;
  http::LoopbackServer server_;
  std::string ca_file_;
};

TEST_F(HttpClientTest, SendsAsWrittenAndReadsTheReplyAsItCame) {
  http::HttpClient c;
  c.tls.ca_bundle_file = ca_file_;
  c.request_headers = {"X-In:sem espaco"};
  c.request_body = "corpo";
  c.mime_type = "text/plain";
  ASSERT_TRUE(c.Send("PATCH", server_.Origin("s") + "/x")) << c.last_error_text;
  EXPECT_EQ(200, c.result_code);
  EXPECT_EQ("Tudo Certo", c.result_text);
  EXPECT_EQ("PATCH:corpo", c.response_body);
  EXPECT_EQ("sem espaco", c.ResponseHeader("x-echo"));
  EXPECT_EQ("text/plain", server_.Requests().back().Header("Content-Type"));

  ASSERT_TRUE(c.Send("GET", server_.Origin("s") + "/moved"));
  EXPECT_EQ(302, c.result_code);  // the caller decides on redirects
  EXPECT_EQ("/elsewhere", c.ResponseHeader("Location"));
  ASSERT_TRUE(c.Send("GET", server_.Origin("s") + "/gz"));
  EXPECT_EQ(crypto::Gzip("plain"), c.response_body);  // and on decoding
}

TEST_F(HttpClientTest, TransportFailuresAreReportedByKind) {
  using http::TransportError;
  http::HttpClient c;
  const auto fails = [&](const std::string& url, TransportError kind) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(c.Send("GET", url));
    EXPECT_EQ(0, c.result_code);
    EXPECT_NE(0, c.last_error);
    EXPECT_FALSE(c.last_error_text.empty());
    EXPECT_EQ(static_cast<int>(kind), static_cast<int>(c.transport_error));
  };
  // The server's CA is unknown to the system's store.
  fails(server_.Origin("s") + "/x", TransportError::kServerCertificate);
  c.tls.ca_bundle_file = ca_file_;
  fails("https://nao-existe.invalid/x", TransportError::kResolve);
  // Client credentials that cannot be read never reach the wire.
  c.tls.private_key.Assign("not a key");
  fails(server_.Origin("s") + "/x", TransportError::kClientCertificate);
  EXPECT_TRUE(server_.Requests().empty());
  c.tls.ClearClientCredentials();
  // A closed port.
  server_.Stop();
  fails(server_.Origin("s") + "/x", TransportError::kConnect);
}

// A server that reads the request and never answers: the settings' time-out ends the wait, or
// the caller's own.
TEST_F(HttpClientTest, NoRequestWaitsWithoutEnd) {
  auto& settings = Settings::Instance();
  settings.Set("http", "timeout", "0,3");
  http::HttpClient c;
  c.tls.ca_bundle_file = ca_file_;
  EXPECT_FALSE(c.Send("POST", server_.Origin("silent") + "/espera"));
  EXPECT_EQ(static_cast<int>(http::TransportError::kTimeout), static_cast<int>(c.transport_error));
  EXPECT_EQ(300, c.timed_out_after_ms);
  ASSERT_EQ(1u, server_.Requests().size());  // it got the request
  c.timeout_ms = 200;
  EXPECT_FALSE(c.Send("GET", server_.Origin("silent") + "/espera"));
  EXPECT_EQ(200, c.timed_out_after_ms);
  c.timeout_ms = 0;
  for (const char* bad : {"0", "-1", "abc", "4000"}) {
    SCOPED_TRACE(bad);
    settings.Set("http", "timeout", bad);
    try {
      c.Send("GET", server_.Origin("silent") + "/espera");
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string("The setting [http] timeout must be a number of seconds above 0 and "
                            "up to 3600, not '") + bad + "'",
                e.what());
    }
  }
  settings.Set("http", "timeout", "");
}

// A reply cut short is no reply: neither its status nor what came of its body is given, and
// the failure says how it was cut. So is a body past the bound.
TEST_F(HttpClientTest, AReplyCutShortOrTooLargeIsNoReply) {
  using http::TransportError;
  http::HttpClient c;
  c.tls.ca_bundle_file = ca_file_;
  struct Case {
    const char* path;
    TransportError kind;
  };
  const Case cases[] = {
      {"/short", TransportError::kCutShort},   // fewer bytes than its Content-Length
      {"/reset", TransportError::kReset},      // the connection reset
      {"/chunk", TransportError::kCutShort},   // chunked without the last chunk
      {"/stall", TransportError::kTimeout},    // stopped mid-body until the time-out
      {"/big", TransportError::kTooLarge},     // one byte past the bound
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    // Only the stalled body waits for its time-out; the others have all the time a loaded
    // machine needs to take 16 MB.
    c.timeout_ms = k.kind == TransportError::kTimeout ? 500 : 60000;
    EXPECT_FALSE(c.Send("GET", server_.Origin("s") + k.path));
    EXPECT_EQ(static_cast<int>(k.kind), static_cast<int>(c.transport_error)) << c.last_error_text;
    EXPECT_EQ(0, c.result_code);
    EXPECT_EQ("", c.result_text);
    EXPECT_EQ("", c.response_body);
    EXPECT_TRUE(c.response_headers.empty());
    EXPECT_FALSE(c.last_error_text.empty());
  }
  // The whole reply of the same server still serves.
  ASSERT_TRUE(c.Send("GET", server_.Origin("s") + "/x")) << c.last_error_text;
  EXPECT_EQ("GET:", c.response_body);
}

// Only https:// is spoken: a plain address is refused before anything is sent, whatever the
// case of its scheme.
TEST_F(HttpClientTest, PlainHttpIsRefusedBeforeAnythingIsSent) {
  http::HttpClient c;
  c.tls.ca_bundle_file = ca_file_;
  c.request_headers = {"Authorization: Bearer segredo"};
  for (const std::string& url : {server_.Origin("plain") + "/x", "HTTP" + server_.Origin("plain").substr(4) + "/x"}) {
    SCOPED_TRACE(url);
    try {
      c.Send("POST", url);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ("The address \"" + url + "\" is not https://: refused, nothing was sent",
                std::string(e.what()));
    }
  }
  EXPECT_TRUE(server_.Requests().empty());
}

// A client key or PFX file that its group or others may read is refused before the connection,
// naming the file and its mode; the owner's own serves.
TEST_F(HttpClientTest, KeyAndPfxFilesOthersMayReadAreRefused) {
  const auto key = crypto::PrivateKey::GenerateRsa(2048);
  const auto cert = ca_.IssueClient(key, "cliente");
  const std::string base = ::testing::TempDir() + "kb_http_key_" + std::to_string(::getpid());
  const auto write = [](const std::string& path, const std::string& bytes, unsigned mode) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ::chmod(path.c_str(), mode);
  };
  for (const bool pfx : {false, true}) {
    for (const unsigned mode : {0600u, 0640u, 0604u}) {
      const std::string file = base + (pfx ? ".pfx" : ".pem");
      SCOPED_TRACE(file + " " + std::to_string(mode));
      write(file, pfx ? crypto::MakePfx(key, cert, {}, "pw") : key.ToPem(), mode);
      http::HttpClient c;
      c.tls.ca_bundle_file = ca_file_;
      if (pfx) {
        c.tls.pfx_file = file;
        c.tls.key_password.Assign("pw");
      } else {
        c.tls.certificate = cert.ToDer();
        c.tls.private_key_file = file;
      }
      server_.ClearRequests();
      const bool sent = c.Send("GET", server_.Origin("s") + "/x");
      std::remove(file.c_str());
      if (mode == 0600u) {
        EXPECT_TRUE(sent) << c.last_error_text;
        continue;
      }
      EXPECT_FALSE(sent);
      EXPECT_EQ(static_cast<int>(http::TransportError::kClientCertificate),
                static_cast<int>(c.transport_error));
      char octal[8];
      std::snprintf(octal, sizeof octal, "%04o", mode);
      EXPECT_EQ(std::string(pfx ? "The PFX file \"" : "The private key file \"") + file +
                    "\" may be read by other users (mode " + octal +
                    "): refused; make it its owner's only (chmod 600)",
                c.last_error_text);
      EXPECT_TRUE(server_.Requests().empty());
    }
  }
}

// The server's certificate must name the host in subjectAltName: a common name alone, or a
// name for an address, is refused in the handshake, before the request is sent.
TEST_F(HttpClientTest, TheServerIsNamedInSubjectAltNameOnly) {
  http::HttpClient c;
  c.tls.ca_bundle_file = ca_file_;
  for (const char* listener : {"cn_only", "dns_only"}) {
    SCOPED_TRACE(listener);
    EXPECT_FALSE(c.Send("POST", server_.Origin(listener) + "/as/token.oauth2"));
    EXPECT_EQ(static_cast<int>(http::TransportError::kServerCertificate),
              static_cast<int>(c.transport_error))
        << c.last_error_text;
  }
  // By name, where the certificate names it.
  const std::string port = std::to_string(server_.Port("dns_only"));
  ASSERT_TRUE(c.Send("GET", "https://localhost:" + port + "/x")) << c.last_error_text;
  EXPECT_FALSE(c.Send("GET", "https://localhost:" + std::to_string(server_.Port("cn_only")) + "/x"));
  ASSERT_EQ(1u, server_.Requests().size());
  EXPECT_EQ("dns_only", server_.Requests()[0].listener);
}

}  // namespace
}  // namespace kb
