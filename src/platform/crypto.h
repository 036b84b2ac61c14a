// OpenSSL behind the library's own types: private keys and certificates as data or files (PEM,
// DER, encrypted or not, PKCS#12), certificate signing requests, PEM to DER, GUIDs, and the
// certificate authority the loopback PIX bank and its tests make at run time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace kb::crypto {

// A key, certificate or request that cannot be read, made or signed; the text says which and
// carries OpenSSL's reason.
class ECryptoError : public Exception {
 public:
  using Exception::Exception;
};

// PEM text (a begin armour line and, after it, an end armour line) of a certificate, an RSA key
// or a private key, turned into DER: the Base64 lines after the first such begin line up to the
// first such end line, joined and decoded; an empty line in between restarts the collection.
// Anything else is returned unchanged, and so is a PEM key in the legacy encrypted form
// ("Proc-Type:" header), which has no DER form that keeps its cipher.
std::string PemToDer(std::string_view data);

class PrivateKey {
 public:
  PrivateKey();
  ~PrivateKey();
  PrivateKey(PrivateKey&&) noexcept;
  PrivateKey& operator=(PrivateKey&&) noexcept;

  // A new RSA key of `bits` bits.
  static PrivateKey GenerateRsa(int bits = 2048);
  // PEM or DER, plain or encrypted with `password` (PKCS#8, or legacy PEM). Raises ECryptoError.
  static PrivateKey FromData(std::string_view data, std::string_view password = {});
  // The same from a file, which must be its owner's only: one its group or others may read is
  // refused (EInOutError naming it and its mode).
  static PrivateKey FromFile(const std::string& path, std::string_view password = {});

  bool Loaded() const;
  // Unencrypted PKCS#8 forms, and encrypted ones (AES-256-CBC) when a password is given.
  std::string ToPem(std::string_view password = {}) const;
  std::string ToDer(std::string_view password = {}) const;

  void* native() const;  // EVP_PKEY*, for the platform's own code

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Certificate {
 public:
  Certificate();
  ~Certificate();
  Certificate(Certificate&&) noexcept;
  Certificate& operator=(Certificate&&) noexcept;

  static Certificate FromData(std::string_view pem_or_der);
  static Certificate FromFile(const std::string& path);

  bool Loaded() const;
  std::string ToPem() const;
  std::string ToDer() const;
  // "/C=BR/O=.../CN=..." (OpenSSL's one-line form).
  std::string Subject() const;
  std::string Issuer() const;

  void* native() const;  // X509*

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What a certificate request names; an empty field is left out of the subject.
struct CsrSubject {
  std::string common_name, organization, organizational_unit, locality, state, country, email;
};

// A PEM certificate signing request signed with `key`; `digest` is an OpenSSL digest name
// ("SHA512"). Raises ECryptoError.
std::string CreateCertificateSignRequest(const PrivateKey& key, const CsrSubject& subject,
                                         const std::string& digest);
// The subject of a PEM request, and whether its signature verifies with its own public key.
std::string CsrSubjectText(std::string_view csr_pem);
bool CsrSignatureValid(std::string_view csr_pem);
std::string CsrDigestName(std::string_view csr_pem);  // "SHA512", ...

// A certificate authority for the loopback bank and its tests: it signs server certificates for
// 127.0.0.1 and localhost, client certificates and certificate requests.
class CertificateAuthority {
 public:
  explicit CertificateAuthority(const std::string& common_name);
  const Certificate& certificate() const { return cert_; }
  const PrivateKey& key() const { return key_; }

  // A server certificate valid for the given DNS names and IP addresses, from an hour ago for
  // `days` days (a negative number: one that expired that many days ago).
  Certificate IssueServer(const PrivateKey& key, const std::string& common_name,
                          const std::vector<std::string>& dns,
                          const std::vector<std::string>& ips, int days = 825) const;
  // A client certificate for the key with subject CN=common_name, O=organization.
  Certificate IssueClient(const PrivateKey& key, const std::string& common_name,
                          const std::string& organization = {}) const;
  // The request's subject and public key, signed by this authority. Raises ECryptoError for a
  // request whose signature does not verify.
  Certificate SignRequest(std::string_view csr_pem, int days = 365) const;

 private:
  PrivateKey key_;
  Certificate cert_;
  mutable long serial_ = 1;
};

// A PKCS#12 file body holding the key, its certificate and the chain, protected by `password`.
std::string MakePfx(const PrivateKey& key, const Certificate& cert,
                    const std::vector<const Certificate*>& chain, std::string_view password);

// Base64 of the bytes, without line breaks.
std::string Base64Encode(std::string_view data);

// SHA-256 of the bytes, and of a plain file's whole content, as lower-case hex. The file is read
// to be checked, not as one of the command's inputs; raises EInOutError when it cannot be read.
std::string Sha256Hex(std::string_view data);
std::string FileSha256Hex(const std::string& path);

// A new random GUID (version 4) in its braced upper-case form "{8-4-4-4-12}".
std::string NewGuid();

// Inflated data that would pass the size its caller allows (a few bytes that expand without
// end, as a "zip bomb" does): inflation stops there.
class EInflateLimit : public ECryptoError {
 public:
  using ECryptoError::ECryptoError;
};

// Deflate-compressed data in a gzip, zlib or zip (first member) wrapper, inflated; raises
// ECryptoError on damaged data, EInflateLimit as soon as the inflated data would pass
// `max_size` bytes. `HasCompressionSignature` tells whether data starts with one.
bool HasCompressionSignature(std::string_view data);
std::string Inflate(std::string_view data, size_t max_size = static_cast<size_t>(-1));
// Gzip compression of data, and its zlib form (HTTP's "deflate" coding), for the loopback
// bank's replies.
std::string Gzip(std::string_view data);
std::string Deflate(std::string_view data);

}  // namespace kb::crypto
