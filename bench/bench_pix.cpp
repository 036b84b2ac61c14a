// The PIX client: a dynamic BR Code against the bare CRC of a payload of its size, and one
// location created through the whole PSP pipeline against a bare HTTPS request to the same
// loopback bank. Each reports x_floor: its time over the floor's, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "boleto/pix/pix_cd_loc.h"
#include "boleto/pix/pix_endpoint_loc.h"
#include "loopback/pix_loopback_bank.h"
#include "boleto/pix/pix_platform.h"
#include "boleto/pix/pix_psp_itau.h"
#include "platform/http/http_client.h"
#include "platform/settings.h"

namespace {

template <typename F>
double SecondsPerCall(int n, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

void BM_PixBrCodeDinamico(benchmark::State& state) {
  kb::pix::TPIXQRCodeDinamico qr;
  qr.NomeRecebedor = "KEMTO INDUSTRIA E COMERCIO";
  qr.CidadeRecebedor = "SAO PAULO";
  qr.CEPRecebedor = "01310100";
  qr.URL = "pix.example.com/qr/v2/9d36b84f-c70b-478f-b95c-12729b90ca25";
  const std::string payload = qr.QRCode();
  const double floor = SecondsPerCall(20000, [&] {
    benchmark::DoNotOptimize(kb::pix::Crc16CcittFalse(payload));
  });
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(qr.QRCode());
  const double each =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["x_floor"] = each / floor;
}
BENCHMARK(BM_PixBrCodeDinamico);

void BM_PixLocationPipeline(benchmark::State& state) {
  kb::pix::PixLoopbackBank bank;
  const std::string ca = (std::filesystem::temp_directory_path() / "kb_bench_pix_ca.pem").string();
  bank.ApplySettings(ca);
  kb::pix::TPixCDLoc pix;
  kb::pix::TPixCDPSPItau psp;
  pix.NivelLog = 1;
  pix.Recebedor.SetNome("Kemto");
  pix.Recebedor.SetCidade("Sao Paulo");
  pix.SetPSP(&psp);
  psp.SetClientID(bank.options().client_id);
  psp.SetClientSecret(bank.options().client_secret);
  psp.epLoc().CriarLocation("");  // the token, once
  kb::http::HttpClient raw;
  raw.tls.ca_bundle_file = ca;
  const std::string url = bank.Origin("portal") + "/nada";
  const double floor = SecondsPerCall(20, [&] { raw.Send("GET", url); });
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(psp.epLoc().CriarLocation(""));
  const double each =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["x_floor"] = each / floor;
  for (const char* key : {"api_host", "token_host", "portal_host", "ca_bundle"})
    kb::Settings::Instance().Set("pix_itau", key, "");
}
BENCHMARK(BM_PixLocationPipeline)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
