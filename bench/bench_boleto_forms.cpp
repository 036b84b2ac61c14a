// The boleto forms: 1 000 titles of the four forms (standard form of several banks, 021, 104
// and unregistered 399) filled, and filled and rendered to PDF bytes, in pages per second. The
// floor, measured in the same run, is the barcode and digitable line of the same titles, the
// engine's own share of every boleto: BM_BoletoFormsComparison reports the three rates and how
// many times the floor the fill and the PDF cost; and, as the PDF's own floor, the deflate of
// the same pages' streams alone (pdf_vs_deflate). BM_BoletoPdfCommandLine runs the command
// line's path on the same titles: "kemto-bank boleto pdf FILE" on a title file that holds them,
// one PDF file each, in pages per second of the command's processor time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boleto/boleto.h"
#include "boleto/propriedades.h"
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
      conta.CodigoAgencia = "0" + std::to_string(100 + i % 900);  // 453 takes three digits
      conta.DigitoAgencia = std::to_string(i % 10);
      conta.PostoAgencia = "02";
      conta.NumeroConta = std::to_string(10000 + i * 37 % 90000);
      conta.DigitoConta = std::to_string(i % 7);
      t->Cedente.Nome = "Kemto Indústria e Comércio Ltda";
      t->Cedente.CodigoCedente = std::to_string(10000 + i * 13 % 90000);  // 748: five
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
      t->NossoNumero = std::to_string(1000000 + i * 7919 % 9000000);  // 004, 453, 756: seven
      t->NumeroDocumento = "NF" + std::to_string(i);
      t->Carteira = i % 2 ? "9" : "01";  // 748 and 756: one digit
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

// The page streams of each title's PDF (every FlateDecode stream, inflated), for the deflate
// floor: the compression each PDF pays, alone.
struct Correntes {
  std::vector<std::vector<std::string>> por_titulo;

  explicit Correntes(Lote& l) {
    static const std::string kMarca = "/Filter /FlateDecode /Length ";
    for (auto& t : l.titulos) {
      const std::string pdf = forms::FormularioPreenchido(*t)->RenderPdf();
      std::vector<std::string> correntes;
      std::string cru(1 << 20, '\0');
      for (size_t at = pdf.find(kMarca); at != std::string::npos; at = pdf.find(kMarca, at + 1)) {
        const size_t n = std::stoul(pdf.substr(at + kMarca.size()));
        const size_t inicio = pdf.find("stream\n", at) + 7;
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + inicio));
        z.avail_in = static_cast<uInt>(n);
        z.next_out = reinterpret_cast<Bytef*>(cru.data());
        z.avail_out = static_cast<uInt>(cru.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        correntes.emplace_back(cru.data(), z.total_out);
      }
      por_titulo.push_back(std::move(correntes));
    }
  }
};

// Each title's streams deflated again as the writer deflates them (one stream state reset for
// each, at the forms' level).
size_t Deflate(const Correntes& c) {
  static z_stream z = [] {
    z_stream s{};
    deflateInit(&s, kb::report::kFormPdfCompression);
    return s;
  }();
  std::string saida;
  size_t total = 0;
  for (const auto& correntes : c.por_titulo)
    for (const std::string& cru : correntes) {
      deflateReset(&z);
      saida.resize(deflateBound(&z, cru.size()));
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(cru.data()));
      z.avail_in = static_cast<uInt>(cru.size());
      z.next_out = reinterpret_cast<Bytef*>(saida.data());
      z.avail_out = static_cast<uInt>(saida.size());
      deflate(&z, Z_FINISH);
      total += z.total_out;
    }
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
  const Correntes correntes(l);
  kbbench::OnThisProcessor pinned;
  for (auto _ : state) {
    double piso = 0, preencher = 0, pdf = 0, deflate = 0;
    for (int round = 0; round < 3; ++round) {
      piso = std::max(piso, Rate([&] { return Piso(l); }));
      preencher = std::max(preencher, Rate([&] { return Preencher(l); }));
      pdf = std::max(pdf, Rate([&] { return Pdf(l); }));
      deflate = std::max(deflate, Rate([&] { return Deflate(correntes); }));
    }
    state.counters["floor_barcodes_per_s"] = piso;
    state.counters["fill_pages_per_s"] = preencher;
    state.counters["pdf_pages_per_s"] = pdf;
    state.counters["deflate_only_pages_per_s"] = deflate;
    state.counters["fill_vs_floor"] = piso / preencher;
    state.counters["pdf_vs_floor"] = piso / pdf;
    state.counters["pdf_vs_deflate"] = deflate / pdf;
  }
}
BENCHMARK(BM_BoletoFormsComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

// The titles as a title file: a section each, the properties that differ from a new title's.
std::string TitleFile(const Lote& l) {
  const TkbTitulo novo;
  std::string out;
  for (size_t i = 0; i < l.titulos.size(); ++i) {
    out += "[t" + std::to_string(i) + "]\n";
    for (const kb::boleto::Propriedade& p : kb::boleto::Propriedades()) {
      const std::string valor = p.Ler(*l.titulos[i]);
      if (valor == p.Ler(novo)) continue;
      size_t from = 0;
      do {  // a line each for the lines of Instrucoes
        const size_t end = valor.find('\n', from);
        out += p.Caminho + "=\"" + valor.substr(from, end - from) + "\"\n";
        from = end == std::string::npos ? end : end + 1;
      } while (from != std::string::npos);
    }
  }
  return out;
}

void BM_BoletoPdfCommandLine(benchmark::State& state) {
  namespace fs = std::filesystem;
  Lote& l = TheLote();
  const fs::path dir = fs::temp_directory_path() / ("kb_bench_pdf_" + std::to_string(::getpid()));
  const fs::path pdfs = dir / "pdf";
  fs::create_directories(pdfs);
  ::chmod(pdfs.c_str(), 0700);  // the PDF folder must be the user's own, closed to others
  std::ofstream(dir / "titulos.ini") << TitleFile(l);
  std::ofstream(dir / "kemto-bank.ini") << "[boleto]\npasta_pdf = " << pdfs.string() << "\n";
  const std::string config = "KEMTO_BANK_CONFIG=" + (dir / "kemto-bank.ini").string();
  const std::string file = (dir / "titulos.ini").string();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("KEMTO_BANK_CONFIG=", 0) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(config.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  auto run = [&] {
    for (const auto& e : fs::directory_iterator(pdfs)) fs::remove(e.path());
    char* argv[] = {const_cast<char*>(KB_KEMTO_BANK), const_cast<char*>("boleto"),
                    const_cast<char*>("pdf"), const_cast<char*>(file.c_str()), nullptr};
    const double before = kbbench::ChildrenSeconds();
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, KB_KEMTO_BANK, &quiet, nullptr, argv, env.data()) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1.0;
    return static_cast<double>(l.titulos.size()) / (kbbench::ChildrenSeconds() - before);
  };
  for (auto _ : state) {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
      const double rate = run();
      if (rate < 0) {
        state.SkipWithError("kemto-bank boleto pdf failed");
        break;
      }
      best = std::max(best, rate);
    }
    const size_t files =
        static_cast<size_t>(std::distance(fs::directory_iterator(pdfs), fs::directory_iterator()));
    if (files != l.titulos.size()) state.SkipWithError("not every title has its PDF file");
    state.counters["cli_pages_per_s"] = best;
  }
  posix_spawn_file_actions_destroy(&quiet);
  fs::remove_all(dir);
}
BENCHMARK(BM_BoletoPdfCommandLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
