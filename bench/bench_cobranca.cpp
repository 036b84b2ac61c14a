// The collection files: a CNAB 400 remittance of 100 000 titles of bank 341 written to a file
// (TkbCobranca::GerarRemessa) and a return of 100 000 details read back into titles
// (TkbCobranca::LerRetorno), in titles per second. Each is set against its floor measured in
// the same run: the same number of 400-character lines written through the same file layer
// (temporary name, Windows-1252, CR LF, rename), and the return's lines loaded and split.
// BM_CobrancaComparison reports the rates and how many times its floor each costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boleto/boleto.h"
#include "platform/textfile.h"
#include "sizes.h"

namespace {

using kb::boleto::TkbCobranca;
using kb::boleto::TkbTitulo;

const int kTitulos = kbbench::Size(100'000, 300);

struct Arquivos {
  std::filesystem::path dir;
  TkbCobranca remessa;
  std::string retorno;              // the return file
  std::vector<std::string> linhas;  // the floor's lines

  Arquivos() {
    kb::boleto::RegistrarBancos();
    dir = std::filesystem::temp_directory_path() /
          ("kb_bench_cobranca_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    remessa.NomeArquivo = (dir / "CB.REM").string();
    remessa.NumeroArquivo = 1;
    remessa.DataArquivo = kb::EncodeDate(2025, 3, 5);
    remessa.TipoMovimento = kb::boleto::tmRemessa;
    for (int i = 0; i < kTitulos; ++i) {
      auto t = std::make_unique<TkbTitulo>();
      t->Cedente.TipoInscricao = kb::boleto::tiPessoaJuridica;
      t->Cedente.NumeroCPFCGC = "11222333000181";
      t->Cedente.Nome = "Kemto Indústria e Comércio Ltda";
      t->Cedente.ContaBancaria.Banco.SetCodigo("341");
      t->Cedente.ContaBancaria.CodigoAgencia = "0057";
      t->Cedente.ContaBancaria.NumeroConta = "12345";
      t->Cedente.ContaBancaria.DigitoConta = "6";
      t->Sacado.NumeroCPFCGC = std::to_string(10'000'000'000LL + i);
      t->Sacado.Nome = i % 3 ? "Comercial ABC Ltda" : "José Conceição";
      t->Sacado.Endereco.Rua = "Rua das Flores";
      t->Sacado.Endereco.Numero = std::to_string(i % 2000);
      t->Sacado.Endereco.Bairro = "Jardim Paulistano";
      t->Sacado.Endereco.CEP = "01310100";
      t->Sacado.Endereco.Cidade = "São Paulo";
      t->Sacado.Endereco.Estado = "SP";
      t->SeuNumero = "NF " + std::to_string(i);
      t->NossoNumero = std::to_string(10'000'000 + i);
      t->Carteira = "109";
      t->NumeroDocumento = std::to_string(i);
      t->DataDocumento = kb::EncodeDate(2025, 3, 1);
      t->DataVencimento = kb::EncodeDate(2025, 4, 1 + i % 28);
      t->ValorDocumento = kb::Currency::FromCents(100 + i * 977 % 10'000'000);
      t->ValorMoraJuros = kb::Currency::FromCents(i % 50);
      remessa.Titulos.Insert(remessa.Titulos.Count(), std::move(t));
    }
    // The return: a header, one liquidation per title, a trailer.
    std::vector<std::string> ret;
    ret.push_back(Linha({{1, "02RETORNO01COBRANCA"}, {47, "KEMTO"}, {77, "341"}, {95, "150325"},
                         {109, "00001"}}));
    for (int i = 0; i < kTitulos; ++i) {
      std::string valor = std::to_string(100 + i % 100'000);
      valor.insert(0, 13 - valor.size(), '0');
      ret.push_back(Linha({{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"},
                           {24, "12345"}, {29, "6"}, {38, "NF " + std::to_string(i)},
                           {63, std::to_string(10'000'000 + i)}, {83, "109"}, {109, "06"},
                           {153, valor}, {174, "01"}, {176, std::string(13, '0')},
                           {215, std::string(39, '0')}, {241, std::string(13, '0')},
                           {267, std::string(26, '0')}, {296, "170325"},
                           {325, "COMERCIAL ABC LTDA"}}));
    }
    ret.push_back(Linha({{1, "9"}}));
    retorno = (dir / "CB.RET").string();
    kb::WriteLinesReplacing(retorno, ret);
    linhas.assign(static_cast<size_t>(kTitulos) + 2, std::string(400, 'X'));
  }
  ~Arquivos() { std::filesystem::remove_all(dir); }

  static std::string Linha(std::initializer_list<std::pair<int, std::string>> campos) {
    std::string l(400, ' ');
    for (const auto& [pos, texto] : campos)
      l.replace(static_cast<size_t>(pos - 1), texto.size(), texto);
    return l;
  }
};

Arquivos& TheArquivos() {
  static Arquivos a;
  return a;
}

size_t Gerar(Arquivos& a) { return a.remessa.GerarRemessa() ? 1 : 0; }

size_t Ler(Arquivos& a) {
  TkbCobranca c;
  c.NomeArquivo = a.retorno;
  c.LerRetorno();
  return static_cast<size_t>(c.Titulos.Count());
}

size_t EscreverLinhas(Arquivos& a) {
  kb::WriteLinesReplacing((a.dir / "PISO.REM").string(), a.linhas);
  return a.linhas.size();
}

size_t CarregarLinhas(Arquivos& a) { return kb::LoadTextLines(a.retorno).size(); }

template <typename F>
double Rate(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(f());
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  return kTitulos / d.count();
}

// Each job and its floor in turns, three rounds, the best rate of each (the machine is shared).
void BM_CobrancaComparison(benchmark::State& state) {
  Arquivos& a = TheArquivos();
  for (auto _ : state) {
    double remessa = 0, escrita = 0, retorno = 0, carga = 0;
    for (int round = 0; round < 3; ++round) {
      remessa = std::max(remessa, Rate([&] { return Gerar(a); }));
      escrita = std::max(escrita, Rate([&] { return EscreverLinhas(a); }));
      retorno = std::max(retorno, Rate([&] { return Ler(a); }));
      carga = std::max(carga, Rate([&] { return CarregarLinhas(a); }));
    }
    state.counters["remessa_titles_per_s"] = remessa;
    state.counters["floor_lines_written_per_s"] = escrita;
    state.counters["remessa_vs_floor"] = escrita / remessa;
    state.counters["retorno_titles_per_s"] = retorno;
    state.counters["floor_lines_loaded_per_s"] = carga;
    state.counters["retorno_vs_floor"] = carga / retorno;
  }
}
BENCHMARK(BM_CobrancaComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
