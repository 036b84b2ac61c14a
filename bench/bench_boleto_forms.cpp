// The boleto forms: 1 000 titles of the four forms (standard form of several banks, 021, 104
// and unregistered 399) filled, and filled and rendered to PDF bytes, in pages per second. The
// floor, measured in the same run, is the barcode and digitable line of the same titles, the
// engine's own share of every boleto: BM_BoletoFormsComparison reports the three rates and how
// many times the floor the fill and the PDF cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boleto/boleto.h"
#include "boleto/forms/formularios.h"
#include "platform/report/form_report.h"
#include "processor.h"
#include "sizes.h"

namespace {

using kb::boleto::TkbTitulo;
namespace forms = kb::boleto::forms;

const int kTitulos = kbbench::Size(1000, 20);

struct Lote {
  std::vector<std::unique_ptr<TkbTitulo>> titulos;

  Lote() {
    kb::boleto::RegistrarBancos();
    const char* bancos[] = {"341", "237", "001", "748", "756", "594", "021", "104", "399", "033"};
    for (int i = 0; i < kTitulos; ++i) {
      auto t = std::make_unique<TkbTitulo>();
      auto& conta = t->Cedente.ContaBancaria;
      conta.Banco.SetCodigo(bancos[i % 10]);
      conta.CodigoAgencia = std::to_string(1000 + i % 8000);
      conta.DigitoAgencia = std::to_string(i % 10);
      conta.PostoAgencia = "02";
      conta.NumeroConta = std::to_string(10000 + i * 37 % 90000);
      conta.DigitoConta = std::to_string(i % 7);
      t->Cedente.Nome = "Kemto Indústria e Comércio Ltda";
      t->Cedente.CodigoCedente = std::to_string(100000 + i * 13 % 900000);
      t->Cedente.DigitoCodigoCedente = std::to_string(i % 9);
      t->Cedente.CodigoConvenio = "1234567";
      t->Cedente.EnderecoCedente = "Rua das Indústrias, 400 - Jundiaí/SP";
      t->Sacado.Nome = "Comercial São Jorge Ltda " + std::to_string(i);
      t->Sacado.TipoInscricao = kb::boleto::tiPessoaJuridica;
      t->Sacado.NumeroCPFCGC = "12345678000190";
      t->Sacado.Endereco.Rua = "Avenida Brasil";
      t->Sacado.Endereco.Numero = std::to_string(i);
      t->Sacado.Endereco.Cidade = "Campinas";
      t->Sacado.Endereco.CEP = "13010000";
      t->NossoNumero = std::to_string(10000000 + i * 7919 % 90000000);
      t->NumeroDocumento = "NF" + std::to_string(i);
      t->Carteira = i % 2 ? "109" : "17";
      t->Parcela = "1";
      t->DataJuliana = "0535";
      t->CobrancaRegistrada = i % 10 == 8 ? 0 : 1;  // the 399 titles take the unregistered form
      t->DataDocumento = kb::EncodeDate(2025, 1 + i % 12, 1);
      t->DataVencimento = kb::EncodeDate(2025, 1 + i % 12, 1 + i % 28);
      t->ValorDocumento = kb::Currency::FromCents(100 + i * 977 % 10000000);
      t->GeraObsevacaoPadraoVariaveis = 1;
      t->ValorMoraJuros = kb::Currency::FromCents(15);
      t->Instrucoes.Add("Não receber após 30 dias do vencimento.");
      if (i % 10 == 0) {
        t->EmissaoQrCode.Gerar = 1;
        t->QRCodePix.QrCode =
            "00020126360014br.gov.bcb.pix0114112223330001815204000053039865406100.005802BR"
            "5915KEMTO INDUSTRIA6007JUNDIAI62070503***6304ABCD";
      }
      titulos.push_back(std::move(t));
    }
  }
};

Lote& TheLote() {
  static Lote lote;
  return lote;
}

size_t Piso(Lote& l) {
  size_t total = 0;
  for (auto& t : l.titulos) total += t->CodigoBarra().LinhaDigitavel().size();
  return total;
}

size_t Preencher(Lote& l) {
  size_t total = 0;
  for (auto& t : l.titulos) total += forms::FormularioPreenchido(*t)->ReportTitle.size();
  return total;
}

size_t Pdf(Lote& l) {
  size_t total = 0;
  for (auto& t : l.titulos) total += forms::FormularioPreenchido(*t)->RenderPdf().size();
  return total;
}

// Items per second of the thread's processor time.
template <typename F>
double Rate(F&& f) {
  const double start = kbbench::ThreadSeconds();
  benchmark::DoNotOptimize(f());
  const double seconds = kbbench::ThreadSeconds() - start;
  return kTitulos / seconds;
}

// The three loops in turns on one processor, three rounds, the best rate of each (the machine
// is shared).
void BM_BoletoFormsComparison(benchmark::State& state) {
  Lote& l = TheLote();
  kbbench::OnThisProcessor pinned;
  for (auto _ : state) {
    double piso = 0, preencher = 0, pdf = 0;
    for (int round = 0; round < 3; ++round) {
      piso = std::max(piso, Rate([&] { return Piso(l); }));
      preencher = std::max(preencher, Rate([&] { return Preencher(l); }));
      pdf = std::max(pdf, Rate([&] { return Pdf(l); }));
    }
    state.counters["floor_barcodes_per_s"] = piso;
    state.counters["fill_pages_per_s"] = preencher;
    state.counters["pdf_pages_per_s"] = pdf;
    state.counters["fill_vs_floor"] = piso / preencher;
    state.counters["pdf_vs_floor"] = piso / pdf;
  }
}
BENCHMARK(BM_BoletoFormsComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
