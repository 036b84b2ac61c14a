// The PIX tests' world.
#include "support/pix_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/datetime.h"
#include "platform/settings.h"

namespace kbtest {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kb-pix-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Keys, settings with the client secret, tokens: the owner's only, as they must be.
  ::chmod(File(name).c_str(), 0600);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::unique_ptr<kb::pix::PixLoopbackBank> PixBankTest::bank_;
std::unique_ptr<TempDir> PixBankTest::dir_;
std::string PixBankTest::client_subject_;

void PixBankTest::SetUpTestSuite() {
  kb::pix::PixLoopbackBank::Options options;
  options.client_secret = kCanaryClientSecret;
  options.lifetime = std::chrono::minutes(5);
  bank_ = std::make_unique<kb::pix::PixLoopbackBank>(options);
  dir_ = std::make_unique<TempDir>();
  const auto key = kb::crypto::PrivateKey::GenerateRsa(2048);
  const auto cert = bank_->ca().IssueClient(key, "kemto-loopback", "KEMTO TESTES");
  client_subject_ = cert.Subject();
  dir_->Write("client.pem", cert.ToPem());
  dir_->Write("client.der", cert.ToDer());
  dir_->Write("client_key.pem", key.ToPem());
  dir_->Write("client_key.der", key.ToDer());
  dir_->Write("client_key_enc.pem", key.ToPem(kCanaryPfxPassword));
  dir_->Write("client_key_enc.der", key.ToDer(kCanaryPfxPassword));
  dir_->Write("client.pfx",
              kb::crypto::MakePfx(key, cert, {&bank_->ca().certificate()}, kCanaryPfxPassword));
}

void PixBankTest::TearDownTestSuite() {
  bank_.reset();
  dir_.reset();
}

void PixBankTest::SetUp() {
  bank_->ApplySettings(dir_->File("ca.pem"));
  bank_->ClearRequests();
  kb::Clock::SetFixed(kb::EncodeDate(2024, 3, 15) + kb::EncodeTime(10, 30, 0));
  log_file = dir_->File(std::string("pix-") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
  std::filesystem::remove(log_file);
  pix = std::make_unique<kb::pix::TPixCDLoc>();
  psp = std::make_unique<kb::pix::TPixCDPSPItau>();
  pix->ArqLOG = log_file;
  pix->NivelLog = 4;
  pix->QuandoGravarLog = [this](const std::string& line, bool&) { events.push_back(line); };
  pix->Recebedor.SetNome("Kemto Indústria e Comércio");
  pix->Recebedor.SetCidade("São Paulo");
  pix->Recebedor.SetUF("SP");
  pix->Recebedor.SetCEP("01310-100");
  pix->DadosAutomacao.NomeAplicacao = "kemto-bank";
  pix->TimeOut = 10000;
  pix->SetPSP(psp.get());
  psp->SetChavePIX(kReceiverKey);
  psp->SetClientID(bank_->options().client_id);
  psp->SetClientSecret(kCanaryClientSecret);
}

void PixBankTest::TearDown() {
  bank_->SetCertificateReply("", "");
  psp.reset();
  pix.reset();
  kb::Clock::Reset();
  for (const char* key : {"api_host", "token_host", "portal_host", "ca_bundle"})
    kb::Settings::Instance().Set("pix_itau", key, "");
  kb::Settings::Instance().Set("http", "timeout", "");
}

void PixBankTest::UseProduction() {
  pix->Ambiente = kb::pix::TPixCDAmbienteLoc::ambProducao;
  psp->SetArquivoCertificado(ClientFile("client.pem"));
  psp->SetArquivoChavePrivada(ClientFile("client_key.pem"));
}

std::string PixBankTest::EventText() const {
  std::string out;
  for (const auto& e : events) out += e + "\n";
  return out;
}

std::string PixBankTest::LogFileText() const { return ReadFile(log_file); }

std::vector<kb::http::ServerRequest> PixBankTest::Requests(const std::string& host) const {
  std::vector<kb::http::ServerRequest> out;
  for (auto& r : bank_->Requests())
    if (host.empty() || r.listener == host) out.push_back(r);
  return out;
}

}  // namespace kbtest
