// The boleto engine: the barcode and digitable line of 1 000 000 titles of mixed banks (1 000
// titles over all 32 plug-ins, each computed a thousand times), in titles per second, and as
// the floor the check digits alone in the same run: for each title the general digit over its
// 43 characters and the three modulus-10 digits of its line, on texts prepared beforehand, by
// the engine's digit routines (which read digit texts eight characters at a time).
// BM_BoletoComparison reports both rates and the ratio floor / titles (how many times the
// whole computation costs what its digits cost).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boleto/boleto.h"
#include "processor.h"
#include "sizes.h"

namespace {

using kb::boleto::TkbTitulo;

constexpr int kTitulos = 1000;
const int kVezes = kbbench::Size(1000, 2);  // 1 000 000 computations

struct Carteira {
  std::vector<std::unique_ptr<TkbTitulo>> titulos;
  // The floor's inputs: each code without its digit, and its three line fields.
  std::vector<std::string> sem_digito, campo1, campo2, campo3;

  Carteira() {
    kb::boleto::RegistrarBancos();
    const auto bancos = kb::boleto::Bancos();
    for (int i = 0; i < kTitulos; ++i) {
      auto t = std::make_unique<TkbTitulo>();
      auto& conta = t->Cedente.ContaBancaria;
      conta.Banco.SetCodigo(bancos[static_cast<size_t>(i) % bancos.size()].codigo);
      conta.CodigoAgencia = "0" + std::to_string(100 + i % 900);  // 453 takes three digits
      conta.DigitoAgencia = std::to_string(i % 10);
      conta.PostoAgencia = "02";
      conta.NumeroConta = std::to_string(10000 + i * 37 % 90000);
      conta.DigitoConta = std::to_string(i % 7);
      conta.TipoContrato = "12";
      conta.NumeroContrato = "1234567";
      conta.DigitoContrato = "8";
      t->Cedente.CodigoCedente = std::to_string(10000 + i * 13 % 90000);  // 748: five
      t->Cedente.DigitoCodigoCedente = std::to_string(i % 9);
      t->Cedente.CodigoConvenio = i % 3 ? "1234567" : "123456";
      t->Cedente.CodigoEmpresaBanco = "87654321";
      t->NossoNumero = std::to_string(1000000 + i * 7919 % 9000000);  // 004, 453, 756: seven
      t->Carteira = i % 2 ? "9" : "01";  // 748 and 756: one digit
      t->Parcela = "1";
      t->DataJuliana = "0535";
      t->DataVencimento = kb::EncodeDate(2025, 1 + i % 12, 1 + i % 28);
      t->ValorDocumento = kb::Currency::FromCents(100 + i * 977 % 10000000);
      const std::string codigo = t->CodigoBarra().Codigo;
      sem_digito.push_back(codigo.substr(0, 4) + codigo.substr(5));
      campo1.push_back(codigo.substr(0, 4) + codigo.substr(19, 5));
      campo2.push_back(codigo.substr(24, 10));
      campo3.push_back(codigo.substr(34, 10));
      titulos.push_back(std::move(t));
    }
  }
};

Carteira& TheCarteira() {
  static Carteira carteira;
  return carteira;
}

size_t Titulos(Carteira& c) {
  size_t total = 0;
  for (int vez = 0; vez < kVezes; ++vez)
    for (auto& t : c.titulos) {
      const kb::boleto::TkbCobCodBar barra = t->CodigoBarra();
      total += barra.LinhaDigitavel().size() + barra.Codigo.size();
    }
  return total;
}

size_t Digitos(Carteira& c) {
  size_t total = 0;
  for (int vez = 0; vez < kVezes; ++vez)
    for (size_t i = 0; i < c.sem_digito.size(); ++i)
      total += static_cast<size_t>(
          kb::boleto::Modulo11Resto(c.sem_digito[i], 9) + kb::boleto::Modulo10(c.campo1[i]) +
          kb::boleto::Modulo10(c.campo2[i]) + kb::boleto::Modulo10(c.campo3[i]));
  return total;
}

// Items per second of the thread's processor time.
template <typename F>
double Rate(F&& f) {
  const double start = kbbench::ThreadSeconds();
  benchmark::DoNotOptimize(f());
  const double seconds = kbbench::ThreadSeconds() - start;
  return kTitulos * static_cast<double>(kVezes) / seconds;
}

// Both loops in turns on one processor, three rounds, the best rate of each (the machine is
// shared).
void BM_BoletoComparison(benchmark::State& state) {
  Carteira& c = TheCarteira();
  kbbench::OnThisProcessor pinned;
  for (auto _ : state) {
    double titulos = 0, digitos = 0;
    for (int round = 0; round < 3; ++round) {
      titulos = std::max(titulos, Rate([&] { return Titulos(c); }));
      digitos = std::max(digitos, Rate([&] { return Digitos(c); }));
    }
    state.counters["titles_per_s"] = titulos;
    state.counters["digits_only_per_s"] = digitos;
    state.counters["digits_vs_titles"] = digitos / titulos;
  }
}
BENCHMARK(BM_BoletoComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BoletoTitles(benchmark::State& state) {
  Carteira& c = TheCarteira();
  for (auto _ : state) benchmark::DoNotOptimize(Titulos(c));
  state.SetItemsProcessed(state.iterations() * kTitulos * kVezes);
}
BENCHMARK(BM_BoletoTitles)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BoletoDigitsOnly(benchmark::State& state) {
  Carteira& c = TheCarteira();
  for (auto _ : state) benchmark::DoNotOptimize(Digitos(c));
  state.SetItemsProcessed(state.iterations() * kTitulos * kVezes);
}
BENCHMARK(BM_BoletoDigitsOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
