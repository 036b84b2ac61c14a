// OpenSSL behind the library's own key, certificate and request types.
#include "platform/crypto.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <cstring>
#include <sstream>

#include "platform/files.h"
#include "platform/secret.h"

namespace kb {

void WipeString(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

void SecretString::Assign(std::string_view value) {
  Wipe();
  value_.assign(value.data(), value.size());
}

}  // namespace kb

namespace kb::crypto {

namespace {

std::string OpenSslReason() {
  std::string out;
  while (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out.empty() ? "no reason given" : out;
}

[[noreturn]] void Fail(const std::string& what) { throw ECryptoError(what + ": " + OpenSslReason()); }

struct BioDeleter {
  void operator()(BIO* b) const { BIO_free_all(b); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;

Bio MemoryBio(std::string_view data) {
  Bio bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
  if (!bio) Fail("out of memory");
  return bio;
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(n));
}

std::string ReadFileBytes(const std::string& path, const char* what) {
  try {
    return ReadInputFile(path, kMaxSmallInput);
  } catch (const EInOutError& e) {
    throw ECryptoError(std::string(what) + " file cannot be read: " + path + " (" + e.what() + ")");
  }
}

// The password callback of OpenSSL's PEM readers: the given password, or none.
int PasswordCallback(char* buf, int size, int, void* userdata) {
  const auto* password = static_cast<const std::string_view*>(userdata);
  if (!password || password->empty()) return 0;
  const int n = std::min<int>(size, static_cast<int>(password->size()));
  std::memcpy(buf, password->data(), static_cast<size_t>(n));
  return n;
}

bool LooksLikePem(std::string_view data) { return data.find("-----BEGIN") != std::string_view::npos; }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsArmour(const std::string& upper_line, const char* edge) {
  if (upper_line.find(edge) == std::string::npos) return false;
  return upper_line.find("CERTIFICATE") != std::string::npos ||
         upper_line.find("RSA PRIVATE KEY") != std::string::npos ||
         upper_line.find("PRIVATE KEY") != std::string::npos;
}

std::string DecodeBase64(const std::string& text) {
  std::string clean;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
  std::string out((clean.size() / 4 + 1) * 3, '\0');
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  int n = 0, total = 0;
  EVP_DecodeInit(ctx);
  const int rc = EVP_DecodeUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                                  reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
  total = n;
  if (rc >= 0) {
    EVP_DecodeFinal(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &n);
    total += n;
  }
  EVP_ENCODE_CTX_free(ctx);
  if (rc < 0) return {};
  out.resize(static_cast<size_t>(total));
  return out;
}

}  // namespace

std::string PemToDer(std::string_view data) {
  const std::string text(data);
  const std::string upper = Upper(text);
  if (upper.find("PROC-TYPE:") != std::string::npos) return text;
  std::istringstream lines(text);
  std::string line, body;
  bool begun = false, ended = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string u = Upper(line);
    if (!begun) {
      if (IsArmour(u, "-----BEGIN")) begun = true;
      continue;
    }
    if (IsArmour(u, "-----END")) {
      ended = true;
      break;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) {
      body.clear();  // an empty line restarts the collection
      continue;
    }
    body += line;
  }
  if (!begun || !ended) return text;
  std::string der = DecodeBase64(body);
  return der.empty() ? text : der;
}

// ---- private keys ----------------------------------------------------------------------------

struct PrivateKey::Impl {
  EVP_PKEY* pkey = nullptr;
  ~Impl() { EVP_PKEY_free(pkey); }
};

PrivateKey::PrivateKey() : impl_(std::make_unique<Impl>()) {}
PrivateKey::~PrivateKey() = default;
PrivateKey::PrivateKey(PrivateKey&&) noexcept = default;
PrivateKey& PrivateKey::operator=(PrivateKey&&) noexcept = default;
bool PrivateKey::Loaded() const { return impl_ && impl_->pkey; }
void* PrivateKey::native() const { return impl_ ? impl_->pkey : nullptr; }

PrivateKey PrivateKey::GenerateRsa(int bits) {
  PrivateKey key;
  key.impl_->pkey = EVP_RSA_gen(static_cast<unsigned>(bits));
  if (!key.impl_->pkey) Fail("RSA key cannot be generated");
  return key;
}

PrivateKey PrivateKey::FromData(std::string_view data, std::string_view password) {
  ERR_clear_error();
  PrivateKey key;
  if (LooksLikePem(data)) {
    auto bio = MemoryBio(data);
    key.impl_->pkey = PEM_read_bio_PrivateKey(bio.get(), nullptr, PasswordCallback, &password);
  } else {
    {  // encrypted PKCS#8 DER
      auto bio = MemoryBio(data);
      key.impl_->pkey = d2i_PKCS8PrivateKey_bio(bio.get(), nullptr, PasswordCallback, &password);
    }
    if (!key.impl_->pkey) {  // plain DER (PKCS#8 or PKCS#1)
      ERR_clear_error();
      const auto* p = reinterpret_cast<const unsigned char*>(data.data());
      key.impl_->pkey = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(data.size()));
    }
  }
  if (!key.impl_->pkey)
    Fail(password.empty() ? "private key cannot be read (wrong form, or it needs a password)"
                          : "private key cannot be read (wrong form or wrong password)");
  return key;
}

PrivateKey PrivateKey::FromFile(const std::string& path, std::string_view password) {
  CheckPrivateFile(path, "The private key file \"" + path + "\"");
  std::string data = ReadFileBytes(path, "private key");
  try {
    PrivateKey key = FromData(data, password);
    WipeString(data);
    return key;
  } catch (...) {
    WipeString(data);
    throw;
  }
}

std::string PrivateKey::ToPem(std::string_view password) const {
  Bio bio(BIO_new(BIO_s_mem()));
  const EVP_CIPHER* cipher = password.empty() ? nullptr : EVP_aes_256_cbc();
  if (!PEM_write_bio_PKCS8PrivateKey(bio.get(), impl_->pkey, cipher,
                                     const_cast<char*>(password.data()),
                                     static_cast<int>(password.size()), nullptr, nullptr))
    Fail("private key cannot be written");
  return BioText(bio.get());
}

std::string PrivateKey::ToDer(std::string_view password) const {
  Bio bio(BIO_new(BIO_s_mem()));
  const EVP_CIPHER* cipher = password.empty() ? nullptr : EVP_aes_256_cbc();
  if (!i2d_PKCS8PrivateKey_bio(bio.get(), impl_->pkey, cipher, const_cast<char*>(password.data()),
                               static_cast<int>(password.size()), nullptr, nullptr))
    Fail("private key cannot be written");
  return BioText(bio.get());
}

// ---- certificates ----------------------------------------------------------------------------

struct Certificate::Impl {
  X509* x509 = nullptr;
  ~Impl() { X509_free(x509); }
};

Certificate::Certificate() : impl_(std::make_unique<Impl>()) {}
Certificate::~Certificate() = default;
Certificate::Certificate(Certificate&&) noexcept = default;
Certificate& Certificate::operator=(Certificate&&) noexcept = default;
bool Certificate::Loaded() const { return impl_ && impl_->x509; }
void* Certificate::native() const { return impl_ ? impl_->x509 : nullptr; }

Certificate Certificate::FromData(std::string_view data) {
  ERR_clear_error();
  Certificate cert;
  if (LooksLikePem(data)) {
    auto bio = MemoryBio(data);
    cert.impl_->x509 = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
  } else {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    cert.impl_->x509 = d2i_X509(nullptr, &p, static_cast<long>(data.size()));
  }
  if (!cert.impl_->x509) Fail("certificate cannot be read");
  return cert;
}

Certificate Certificate::FromFile(const std::string& path) {
  return FromData(ReadFileBytes(path, "certificate"));
}

std::string Certificate::ToPem() const {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!PEM_write_bio_X509(bio.get(), impl_->x509)) Fail("certificate cannot be written");
  return BioText(bio.get());
}

std::string Certificate::ToDer() const {
  unsigned char* out = nullptr;
  const int n = i2d_X509(impl_->x509, &out);
  if (n <= 0) Fail("certificate cannot be written");
  std::string der(reinterpret_cast<char*>(out), static_cast<size_t>(n));
  OPENSSL_free(out);
  return der;
}

namespace {

std::string NameText(const X509_NAME* name) {
  char* text = X509_NAME_oneline(name, nullptr, 0);
  std::string out = text ? text : "";
  OPENSSL_free(text);
  return out;
}

void AddEntry(X509_NAME* name, const char* field, const std::string& value) {
  if (value.empty()) return;
  if (!X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                  reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0))
    Fail(std::string("certificate name field ") + field + " cannot be set");
}

struct ReqDeleter {
  void operator()(X509_REQ* r) const { X509_REQ_free(r); }
};
using Req = std::unique_ptr<X509_REQ, ReqDeleter>;

Req ReadRequest(std::string_view pem) {
  ERR_clear_error();
  auto bio = MemoryBio(pem);
  Req req(PEM_read_bio_X509_REQ(bio.get(), nullptr, nullptr, nullptr));
  if (!req) Fail("certificate request cannot be read");
  return req;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) Fail("certificate extension cannot be made");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `pubkey` named `subject`, issued by `issuer` (itself when null), signed with
X509* NewCertificate(EVP_PKEY* pubkey, X509_NAME* subject, X509* issuer, long serial,
                     int days) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // One that expired lived for a month before.
  X509_gmtime_adj(X509_getm_notBefore(cert),
                  days < 0 ? (static_cast<long>(days) - 30) * 86400 : -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), static_cast<long>(days) * 86400);
  X509_set_pubkey(cert, pubkey);
  X509_set_subject_name(cert, subject);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
  return cert;
}

void SignCertificate(X509* cert, EVP_PKEY* signer) {
  if (!X509_sign(cert, signer, EVP_sha256())) {
    X509_free(cert);
    Fail("certificate cannot be signed");
  }
}

}  // namespace

std::string Certificate::Subject() const { return NameText(X509_get_subject_name(impl_->x509)); }
std::string Certificate::Issuer() const { return NameText(X509_get_issuer_name(impl_->x509)); }

// ---- certificate requests --------------------------------------------------------------------

std::string CreateCertificateSignRequest(const PrivateKey& key, const CsrSubject& subject,
                                         const std::string& digest) {
  if (!key.Loaded()) throw ECryptoError("no private key loaded for the certificate request");
  ERR_clear_error();
  Req req(X509_REQ_new());
  X509_REQ_set_version(req.get(), 0);
  X509_NAME* name = X509_REQ_get_subject_name(req.get());
  AddEntry(name, "CN", subject.common_name);
  AddEntry(name, "O", subject.organization);
  AddEntry(name, "OU", subject.organizational_unit);
  AddEntry(name, "L", subject.locality);
  AddEntry(name, "ST", subject.state);
  AddEntry(name, "C", subject.country);
  AddEntry(name, "emailAddress", subject.email);
  auto* pkey = static_cast<EVP_PKEY*>(key.native());
  if (!X509_REQ_set_pubkey(req.get(), pkey)) Fail("certificate request key cannot be set");
  const EVP_MD* md = EVP_get_digestbyname(digest.c_str());
  if (!md) throw ECryptoError("unknown digest: " + digest);
  if (!X509_REQ_sign(req.get(), pkey, md)) Fail("certificate request cannot be signed");
  Bio bio(BIO_new(BIO_s_mem()));
  if (!PEM_write_bio_X509_REQ(bio.get(), req.get())) Fail("certificate request cannot be written");
  return BioText(bio.get());
}

std::string CsrSubjectText(std::string_view csr_pem) {
  return NameText(X509_REQ_get_subject_name(ReadRequest(csr_pem).get()));
}

bool CsrSignatureValid(std::string_view csr_pem) {
  auto req = ReadRequest(csr_pem);
  EVP_PKEY* pub = X509_REQ_get0_pubkey(req.get());
  return pub && X509_REQ_verify(req.get(), pub) == 1;
}

std::string CsrDigestName(std::string_view csr_pem) {
  auto req = ReadRequest(csr_pem);
  const X509_ALGOR* alg = nullptr;
  X509_REQ_get0_signature(req.get(), nullptr, &alg);
  int md_nid = NID_undef, pk_nid = NID_undef;
  if (!alg || !OBJ_find_sigid_algs(OBJ_obj2nid(alg->algorithm), &md_nid, &pk_nid)) return "";
  return Upper(OBJ_nid2sn(md_nid));
}

// ---- the test and demo certificate authority -------------------------------------------------

namespace {

// The certificate as the library's type (through DER); frees `cert`.
Certificate Adopt(X509* cert) {
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  X509_free(cert);
  if (n <= 0) Fail("certificate cannot be written");
  std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  return Certificate::FromData(bytes);
}

}  // namespace

CertificateAuthority::CertificateAuthority(const std::string& common_name)
    : key_(PrivateKey::GenerateRsa(2048)) {
  X509_NAME* name = X509_NAME_new();
  AddEntry(name, "C", "BR");
  AddEntry(name, "O", "kemto-bank loopback");
  AddEntry(name, "CN", common_name);
  auto* pkey = static_cast<EVP_PKEY*>(key_.native());
  X509* cert = NewCertificate(pkey, name, nullptr, serial_++, 3650);
  X509_NAME_free(name);
  AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(cert, cert, NID_subject_key_identifier, "hash");
  SignCertificate(cert, pkey);
  cert_ = Adopt(cert);
}

Certificate CertificateAuthority::IssueServer(const PrivateKey& key, const std::string& common_name,
                                              const std::vector<std::string>& dns,
                                              const std::vector<std::string>& ips,
                                              int days) const {
  X509_NAME* name = X509_NAME_new();
  AddEntry(name, "C", "BR");
  AddEntry(name, "CN", common_name);
  auto* issuer = static_cast<X509*>(cert_.native());
  X509* cert = NewCertificate(static_cast<EVP_PKEY*>(key.native()), name, issuer,
                              ++serial_, days);
  X509_NAME_free(name);
  std::string san;
  for (const auto& d : dns) san += (san.empty() ? "DNS:" : ",DNS:") + d;
  for (const auto& ip : ips) san += (san.empty() ? "IP:" : ",IP:") + ip;
  if (!san.empty()) AddExtension(cert, issuer, NID_subject_alt_name, san);
  AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
  SignCertificate(cert, static_cast<EVP_PKEY*>(key_.native()));
  return Adopt(cert);
}

Certificate CertificateAuthority::IssueClient(const PrivateKey& key, const std::string& common_name,
                                              const std::string& organization) const {
  X509_NAME* name = X509_NAME_new();
  AddEntry(name, "C", "BR");
  AddEntry(name, "O", organization);
  AddEntry(name, "CN", common_name);
  auto* issuer = static_cast<X509*>(cert_.native());
  X509* cert = NewCertificate(static_cast<EVP_PKEY*>(key.native()), name, issuer,
                              ++serial_, 365);
  X509_NAME_free(name);
  AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert, issuer, NID_ext_key_usage, "clientAuth");
  SignCertificate(cert, static_cast<EVP_PKEY*>(key_.native()));
  return Adopt(cert);
}

Certificate CertificateAuthority::SignRequest(std::string_view csr_pem, int days) const {
  auto req = ReadRequest(csr_pem);
  EVP_PKEY* pub = X509_REQ_get0_pubkey(req.get());
  if (!pub || X509_REQ_verify(req.get(), pub) != 1)
    throw ECryptoError("certificate request signature does not verify");
  auto* issuer = static_cast<X509*>(cert_.native());
  X509* cert = NewCertificate(pub, X509_REQ_get_subject_name(req.get()), issuer,
                              ++serial_, days);
  AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert, issuer, NID_ext_key_usage, "clientAuth");
  SignCertificate(cert, static_cast<EVP_PKEY*>(key_.native()));
  return Adopt(cert);
}

std::string MakePfx(const PrivateKey& key, const Certificate& cert,
                    const std::vector<const Certificate*>& chain, std::string_view password) {
  ERR_clear_error();
  STACK_OF(X509)* ca = sk_X509_new_null();
  for (const auto* c : chain) sk_X509_push(ca, static_cast<X509*>(c->native()));
  const std::string pass(password);
  PKCS12* p12 = PKCS12_create(pass.c_str(), "kemto-bank", static_cast<EVP_PKEY*>(key.native()),
                              static_cast<X509*>(cert.native()), ca, 0, 0, 0, 0, 0);
  sk_X509_free(ca);
  if (!p12) Fail("PKCS#12 file cannot be made");
  Bio bio(BIO_new(BIO_s_mem()));
  const int ok = i2d_PKCS12_bio(bio.get(), p12);
  PKCS12_free(p12);
  if (!ok) Fail("PKCS#12 file cannot be written");
  return BioText(bio.get());
}

std::string Base64Encode(std::string_view data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

namespace {

std::string Hex(const unsigned char* bytes, unsigned int n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace

std::string Sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr) != 1) Fail("no SHA-256 digest");
  return Hex(digest, len);
}

std::string FileSha256Hex(const std::string& path) {
  InputFile file(path, InputFile::Checked);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) Fail("no SHA-256 digest");
  char block[64 * 1024];
  while (const size_t got = file.Read(block, sizeof block))
    if (EVP_DigestUpdate(ctx.get(), block, got) != 1) Fail("no SHA-256 digest");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) Fail("no SHA-256 digest");
  return Hex(digest, len);
}

std::string NewGuid() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) Fail("no random bytes for a GUID");
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char text[39];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return text;
}

// ---- compression -----------------------------------------------------------------------------

namespace {

bool IsGzip(std::string_view d) {
  return d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0x1F &&
         static_cast<unsigned char>(d[1]) == 0x8B;
}
bool IsZlib(std::string_view d) {
  if (d.size() < 2) return false;
  const auto cmf = static_cast<unsigned char>(d[0]), flg = static_cast<unsigned char>(d[1]);
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}
bool IsZip(std::string_view d) { return d.size() >= 30 && d.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

std::string InflateStream(std::string_view data, int window_bits, size_t max_size) {
  z_stream zs{};
  if (inflateInit2(&zs, window_bits) != Z_OK) throw ECryptoError("inflate cannot start");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw ECryptoError("compressed data is damaged");
    }
    const size_t n = sizeof buf - zs.avail_out;
    if (n > max_size - out.size()) {
      inflateEnd(&zs);
      throw EInflateLimit("inflated data larger than " + std::to_string(max_size) + " bytes");
    }
    out.append(buf, n);
  } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw ECryptoError("compressed data is cut short");
  return out;
}

unsigned Le16(std::string_view d, size_t at) {
  return static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8);
}

}  // namespace

bool HasCompressionSignature(std::string_view data) {
  return IsGzip(data) || IsZlib(data) || IsZip(data);
}

std::string Inflate(std::string_view data, size_t max_size) {
  if (IsGzip(data)) return InflateStream(data, 16 + MAX_WBITS, max_size);
  if (IsZlib(data)) return InflateStream(data, MAX_WBITS, max_size);
  if (IsZip(data)) {
    const size_t start = 30 + Le16(data, 26) + Le16(data, 28);
    if (start > data.size()) throw ECryptoError("compressed data is cut short");
    if (Le16(data, 8) == 0) {  // stored, not deflated
      const size_t size = Le16(data, 18) | (static_cast<size_t>(Le16(data, 20)) << 16);
      const std::string_view stored = data.substr(start, size);
      if (stored.size() > max_size)
        throw EInflateLimit("inflated data larger than " + std::to_string(max_size) + " bytes");
      return std::string(stored);
    }
    return InflateStream(data.substr(start), -MAX_WBITS, max_size);
  }
  return std::string(data);
}

namespace {

// Deflate compression of data in the wrapper `window_bits` selects (zlib's convention).
std::string Compress(std::string_view data, int window_bits) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw ECryptoError("deflate cannot start");
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace

std::string Gzip(std::string_view data) { return Compress(data, 16 + MAX_WBITS); }
std::string Deflate(std::string_view data) { return Compress(data, MAX_WBITS); }

}  // namespace kb::crypto
