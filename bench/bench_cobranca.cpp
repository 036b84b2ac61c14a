// The collection files on the command line's whole path, in titles per second: `cobranca
// remessa` (a title file of bank 341 in; the CNAB 400 file and the report out) and `cobranca
// retorno` (a return of one liquidation per title in; the CSV and its report beside it out),
// each run as the command runs (its report to a file). Each is set against its floor measured in the same
// run: reading the input file's lines and writing the same lines the command writes to its file
// (the remittance's records; the return's lines) through the same file layer. Besides, the
// memory each command takes above what the process held when it began, per title, measured in a
// child process of its own. Runs at several sizes show the growth is linear.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands.h"
#include "boleto/boleto.h"
#include "platform/files.h"
#include "platform/textfile.h"
#include "processor.h"
#include "sizes.h"

namespace {

namespace fs = std::filesystem;

// The files of one size: the title file, the return, and where the commands write.
struct Arquivos {
  int titulos;
  fs::path dir;
  // relatorio: what a command says on the console; relatorio_remessa and relatorio_retorno: the
  // collection's reports, which `cobranca remessa` writes beside its file and `cobranca retorno`
  // beside its CSV.
  std::string titulos_ini, remessa, retorno, csv, relatorio, relatorio_remessa, relatorio_retorno,
      piso, piso_texto;

  explicit Arquivos(int n) : titulos(n) {
    dir = fs::temp_directory_path() /
          ("kb_bench_cobranca_" + std::to_string(::getpid()) + "_" + std::to_string(n));
    fs::create_directories(dir);
    titulos_ini = (dir / "titulos.ini").string();
    remessa = (dir / "CB0503.REM").string();
    relatorio_remessa = (dir / "CB0503.txt").string();
    retorno = (dir / "CB0503.RET").string();
    csv = (dir / "retorno.csv").string();
    relatorio_retorno = (dir / "retorno.txt").string();
    relatorio = (dir / "relatorio.txt").string();
    piso = (dir / "PISO.TXT").string();
    piso_texto = (dir / "piso.txt").string();
    EscreverTitulos();
    EscreverRetorno();
  }
  ~Arquivos() { fs::remove_all(dir); }
  Arquivos(const Arquivos&) = delete;
  Arquivos& operator=(const Arquivos&) = delete;

  // Titles of bank 341 as a clerk's title file describes them (the demo's properties).
  void EscreverTitulos() const {
    std::ofstream f(titulos_ini, std::ios::binary);
    std::string s;
    for (int i = 0; i < titulos; ++i) {
      const bool pessoa = i % 3 != 0;
      s += "[nf_" + std::to_string(i) + "]\n";
      s += "Cedente.TipoInscricao=tiPessoaJuridica\n"
           "Cedente.NumeroCPFCGC=11222333000181\n"
           "Cedente.Nome=Kemto Indústria e Comércio Ltda\n"
           "Cedente.ContaBancaria.Banco.Codigo=341\n"
           "Cedente.ContaBancaria.CodigoAgencia=0057\n"
           "Cedente.ContaBancaria.NumeroConta=12345\n"
           "Cedente.ContaBancaria.DigitoConta=6\n";
      s += pessoa ? "Sacado.TipoInscricao=tiPessoaFisica\nSacado.NumeroCPFCGC=" +
                        std::to_string(10'000'000'000LL + i) + "\nSacado.Nome=José Conceição\n"
                  : "Sacado.TipoInscricao=tiPessoaJuridica\nSacado.NumeroCPFCGC=" +
                        std::to_string(12'345'678'000'000LL + i) +
                        "\nSacado.Nome=Comercial ABC Ltda\n";
      s += "Sacado.Endereco.Rua=Rua das Flores\n"
           "Sacado.Endereco.Numero=" + std::to_string(i % 2000) + "\n"
           "Sacado.Endereco.Complemento=Apto 12\n"
           "Sacado.Endereco.Bairro=Jardim Paulistano\n"
           "Sacado.Endereco.CEP=01310100\n"
           "Sacado.Endereco.Cidade=São Paulo\n"
           "Sacado.Endereco.Estado=SP\n";
      s += "SeuNumero=NF " + std::to_string(i) + "/1\n";
      s += "NumeroDocumento=" + std::to_string(i) + "/1\n";
      s += "NossoNumero=" + std::to_string(10'000'000 + i) + "\n";
      s += "Carteira=109\n"
           "EspecieDocumento=edDuplicataMercantil\n"
           "AceiteDocumento=adSim\n"
           "DataDocumento=01/03/2025\n";
      s += "DataVencimento=" + std::to_string(10 + i % 18) + "/04/2025\n";
      s += "ValorDocumento=" + std::to_string(100 + i % 100'000) + "," +
           std::to_string(10 + i % 90) + "\n";
      s += "ValorMoraJuros=0,05\n\n";
      if (s.size() > 1 << 20) {
        f << s;
        s.clear();
      }
    }
    f << s;
  }

  // A return of bank 341: a header, one liquidation per title, a trailer.
  void EscreverRetorno() const {
    std::vector<std::string> ret;
    ret.push_back(Linha({{1, "02RETORNO01COBRANCA"}, {47, "KEMTO"}, {77, "341"}, {95, "150325"},
                         {109, "00001"}}));
    for (int i = 0; i < titulos; ++i) {
      std::string valor = std::to_string(100 + i % 100'000);
      valor.insert(0, 13 - valor.size(), '0');
      ret.push_back(Linha({{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"},
                           {24, "12345"}, {29, "6"}, {38, "NF " + std::to_string(i) + "/1"},
                           {63, std::to_string(10'000'000 + i)}, {83, "109"}, {109, "06"},
                           {153, valor}, {174, "01"}, {176, std::string(13, '0')},
                           {215, std::string(39, '0')}, {241, std::string(13, '0')},
                           {267, std::string(26, '0')}, {296, "170325"},
                           {325, "COMERCIAL ABC LTDA"}}));
    }
    ret.push_back(Linha({{1, "9"}, {395, std::to_string(1'000'000 + titulos + 2).substr(1)}}));
    kb::WriteLinesReplacing(retorno, ret);
  }

  static std::string Linha(std::initializer_list<std::pair<int, std::string>> campos) {
    std::string l(400, ' ');
    for (const auto& [pos, texto] : campos)
      l.replace(static_cast<size_t>(pos - 1), texto.size(), texto);
    return l;
  }
};

// The command as the command line runs it, its report (the console) written to a file. Every
// run writes new files, as a clerk's remittance of the day has a name of its own (a file written
// over another is flushed to the disk at once by some file systems: that is not this work).
int Comando(const Arquivos& a, const std::string& saida, const kb::app::Args& args) {
  std::remove(saida.c_str());
  std::remove(a.relatorio.c_str());
  std::ofstream relatorio(a.relatorio, std::ios::binary);
  std::streambuf* console = std::cout.rdbuf(relatorio.rdbuf());
  int status = 1;
  try {
    status = kb::app::CmdCobranca(args);
  } catch (...) {
    std::cout.rdbuf(console);
    throw;
  }
  std::cout.rdbuf(console);
  return status;
}

int Remessa(const Arquivos& a) {
  std::remove(a.relatorio_remessa.c_str());
  return Comando(
      a, a.remessa,
      {"remessa", a.titulos_ini, "--arquivo", a.remessa, "--numero", "1", "--data", "05/03/2025"});
}

int Retorno(const Arquivos& a) {
  std::remove(a.relatorio_retorno.c_str());
  return Comando(a, a.csv, {"retorno", a.retorno, "--csv", a.csv});
}

// A floor: the input's lines read as the library reads text files, then `linhas` written as the
// bank files are, and `textos` as the command writes its report and CSV (their bytes, in parts).
size_t Piso(const Arquivos& a, const std::string& entrada, const std::vector<std::string>& linhas,
            std::initializer_list<const std::string*> textos = {}) {
  kb::TextFileReader f;
  f.Reset(entrada);
  std::string linha;
  size_t n = 0;
  while (f.ReadLn(linha)) n += linha.size();
  std::remove(a.piso.c_str());
  kb::WriteLinesReplacing(a.piso, linhas);
  for (const std::string* texto : textos) {
    std::remove(a.piso_texto.c_str());
    kb::OutputFile saida(a.piso_texto, kb::FileAccess::Shared);
    constexpr size_t kParte = 64 * 1024;
    for (size_t i = 0; i < texto->size(); i += kParte)
      saida.Write(std::string_view(*texto).substr(i, kParte));
    saida.Commit();
  }
  return n;
}

std::string Bytes(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The best of a job's runs: in seconds of the clock, and of the processor time the process used
// (what the job did, without the time other programs had the processor).
struct Tempo {
  double parede = 1e9, cpu = 1e9;
};

double CpuDoProcesso() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
void Medir(Tempo& tempo, F&& f) {
  const double cpu = CpuDoProcesso();
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(f());
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  tempo.parede = std::min(tempo.parede, d.count());
  tempo.cpu = std::min(tempo.cpu, CpuDoProcesso() - cpu);
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
int64_t Status(const char* nome) {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha))
    if (linha.rfind(nome, 0) == 0) return std::stoll(linha.substr(linha.find(':') + 1)) * 1024;
  return -1;
}

// The memory `f` takes at its peak above what the process held when it began, run in a child
// of this process: once, so that the code it runs is in the child's memory as in a process that
// runs it, then, its memory freed back and its peak reset to what it holds, again, measured; -1
// when it could not be measured.
template <typename F>
int64_t PicoAcimaDoInicio(F&& f) {
  int canal[2];
  if (::pipe(canal) != 0) return -1;
  std::cout.flush();
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(canal[0]);
    f();
    ::malloc_trim(0);
    int64_t pico = -1;
    if (std::ofstream("/proc/self/clear_refs") << "5") {
      const int64_t inicio = Status("VmRSS");
      f();
      pico = Status("VmHWM") - inicio;
    }
    (void)!::write(canal[1], &pico, sizeof pico);
    ::_exit(0);
  }
  ::close(canal[1]);
  int64_t pico = -1;
  if (filho < 0 || ::read(canal[0], &pico, sizeof pico) != sizeof pico) pico = -1;
  ::close(canal[0]);
  if (filho > 0) ::waitpid(filho, nullptr, 0);
  return pico;
}

void BM_CobrancaComandoComparison(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Arquivos a(n);
  if (Remessa(a) != 0 || Retorno(a) != 0) {
    state.SkipWithError("the commands failed");
    return;
  }
  for (auto _ : state) {
    // Memory first, while this process holds little of its own.
    const int64_t pico_remessa = PicoAcimaDoInicio([&] { return Remessa(a); });
    const int64_t pico_retorno = PicoAcimaDoInicio([&] { return Retorno(a); });
    // What the commands write, for their floors.
    Remessa(a);
    const std::vector<std::string> linhas_remessa = kb::ReadAllLines(a.remessa);
    const std::string relatorio_remessa = Bytes(a.relatorio_remessa);
    Retorno(a);
    const std::vector<std::string> linhas_retorno = kb::ReadAllLines(a.retorno);
    const std::string relatorio_retorno = Bytes(a.relatorio_retorno), csv = Bytes(a.csv);
    // Each command and its floors in turns, the best time of each (the machine is shared), on
    // one processor: five rounds, more for a small file (a run of a few milliseconds is easily
    // caught by another program), so that every size is timed over some hundred milliseconds;
    // one in a smoke run.
    // The floor of a command is its input read and what it writes written (the bank file's
    // lines, the report, the CSV); the file floor leaves the report and the CSV out: the input
    // read and the bank file's lines written (for the return, its own lines written again).
    Tempo remessa, piso_remessa, arquivo_remessa, retorno, piso_retorno, arquivo_retorno;
    {
      kbbench::OnThisProcessor um;
      const int rounds = kbbench::Smoke() ? 1 : std::max(5, 100'000 / n);
      for (int round = 0; round < rounds; ++round) {
        Medir(remessa, [&] { return Remessa(a); });
        Medir(piso_remessa,
              [&] { return Piso(a, a.titulos_ini, linhas_remessa, {&relatorio_remessa}); });
        Medir(arquivo_remessa, [&] { return Piso(a, a.titulos_ini, linhas_remessa); });
        Medir(retorno, [&] { return Retorno(a); });
        Medir(piso_retorno, [&] { return Piso(a, a.retorno, {}, {&relatorio_retorno, &csv}); });
        Medir(arquivo_retorno, [&] { return Piso(a, a.retorno, linhas_retorno); });
      }
    }
    state.counters["cobranca_remessa_titles_per_s"] = n / remessa.parede;
    state.counters["cobranca_remessa_vs_floor"] = remessa.parede / piso_remessa.parede;
    state.counters["cobranca_remessa_cpu_vs_floor"] = remessa.cpu / piso_remessa.cpu;
    state.counters["cobranca_remessa_vs_file_floor"] = remessa.parede / arquivo_remessa.parede;
    state.counters["cobranca_retorno_titles_per_s"] = n / retorno.parede;
    state.counters["cobranca_retorno_vs_floor"] = retorno.parede / piso_retorno.parede;
    state.counters["cobranca_retorno_cpu_vs_floor"] = retorno.cpu / piso_retorno.cpu;
    state.counters["cobranca_retorno_vs_file_floor"] = retorno.parede / arquivo_retorno.parede;
    state.counters["cobranca_remessa_peak_bytes_per_title"] =
        static_cast<double>(pico_remessa) / n;
    state.counters["cobranca_retorno_peak_bytes_per_title"] =
        static_cast<double>(pico_retorno) / n;
  }
}
// The sizes: 1 000 and 20 000 titles (a few seconds), or those of KB_BENCH_COBRANCA_TITULOS
// ("1000,10000,100000,200000") to see the growth over a wider range; 300 in a smoke run.
const int kRegistrado = [] {
  std::vector<int64_t> tamanhos = {1'000, 20'000};
  if (kbbench::Smoke()) tamanhos = {300};
  if (const char* lista = std::getenv("KB_BENCH_COBRANCA_TITULOS"); lista && *lista) {
    tamanhos.clear();
    for (const char* p = lista; *p;) {
      char* fim = nullptr;
      const long long n = std::strtoll(p, &fim, 10);
      if (fim == p) break;
      if (n > 0) tamanhos.push_back(n);
      p = *fim == ',' ? fim + 1 : fim;
    }
  }
  auto* b = benchmark::RegisterBenchmark("BM_CobrancaComandoComparison",
                                         BM_CobrancaComandoComparison);
  for (const int64_t n : tamanhos) b->Arg(n);
  b->Iterations(1)->Unit(benchmark::kMillisecond);
  return 0;
}();

// A title of n instruction lines read from its title file: each line adds one line, so the time
// a line stays the same from 2 000 to 20 000 lines.
void BM_TitleFileInstructionLines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string caminho =
      (std::filesystem::temp_directory_path() / ("kb_bench_instrucoes_" +
                                                 std::to_string(::getpid()) + ".ini"))
          .string();
  std::string texto =
      "[itau]\nCedente.ContaBancaria.Banco.Codigo=341\nNossoNumero=12345678\n"
      "DataVencimento=22/02/2025\nValorDocumento=1,00\n";
  for (int i = 0; i < n; ++i) texto += "Instrucoes=linha " + std::to_string(i) + "\n";
  kb::WriteWholeFile(caminho, texto, kb::FileAccess::Shared);
  for (auto _ : state) {
    const std::vector<kb::app::BoletoTitle> titulos = kb::app::ReadTitleFile(caminho);
    if (titulos.size() != 1 || titulos[0].titulo->Instrucoes.Count() != static_cast<size_t>(n))
      state.SkipWithError("the instruction lines were not all read");
  }
  std::remove(caminho.c_str());
  state.counters["time_per_instruction_line"] = benchmark::Counter(
      static_cast<double>(n),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TitleFileInstructionLines)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
