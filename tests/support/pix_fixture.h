// The PIX tests' world: the loopback bank with its CA, the settings pointed at it, a client key
// and certificate of the bank's CA in every form (PEM, DER, encrypted, PFX) in a folder of the
// test's own, a component linked to an Itaú PSP, a log file and the clock fixed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boleto/pix/pix_cd_loc.h"
#include "loopback/pix_loopback_bank.h"
#include "boleto/pix/pix_psp_itau.h"
#include "platform/crypto.h"

namespace kbtest {

// A folder under the system's temporary folder, removed with everything in it when it goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The file of that name holding the bytes, its owner's only (mode 0600).
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

// Canary values: none may ever show in a log line or event.
// The client secret holds characters the form body must percent-encode (é as Windows-1252).
constexpr const char* kCanaryClientSecret = "CANARY-s3cr3t+/&=é";
constexpr const char* kCanaryClientSecretEncoded = "CANARY-s3cr3t%2B%2F%26%3D%E9";
constexpr const char* kCanaryPfxPassword = "CANARY-pfx-pass-91b2";
constexpr const char* kReceiverKey = "123e4567-e12b-12d1-a456-426655440000";

class PixBankTest : public ::testing::Test {
 protected:
  // The bank is shared by the tests of one suite (a CA and three hosts take a moment to make).
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static kb::pix::PixLoopbackBank& bank() { return *bank_; }
  static const TempDir& dir() { return *dir_; }

  // The client's files: "client.pem", "client_key.pem", "client_key.der",
  // "client_key_enc.pem", "client_key_enc.der" (password kCanaryPfxPassword), "client.pfx".
  static std::string ClientFile(const std::string& name) { return dir_->File(name); }
  static const std::string& ClientSubject() { return client_subject_; }

  // Every line RegistrarLog received (the event), in order.
  std::string EventText() const;
  std::string LogFileText() const;

  // Requests the bank recorded since the test began, optionally on one host.
  std::vector<kb::http::ServerRequest> Requests(const std::string& host = "") const;

  // Production with the client certificate files, or the sandbox.
  void UseProduction();

  std::unique_ptr<kb::pix::TPixCDLoc> pix;
  std::unique_ptr<kb::pix::TPixCDPSPItau> psp;
  std::vector<std::string> events;
  std::string log_file;

 private:
  static std::unique_ptr<kb::pix::PixLoopbackBank> bank_;
  static std::unique_ptr<TempDir> dir_;
  static std::string client_subject_;
};

}  // namespace kbtest
