// kemto-bank cobranca remessa|retorno: the boleto engine's collection files on the command line.
// A remittance is written from a title file (the titles of `boleto calc`), a return is read
// into titles; both make the collection's report: in a file beside the remittance or the
// return's CSV, or on the terminal once the whole return is read.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "boleto/boleto.h"
#include "platform/csv.h"
#include "platform/currency.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"

namespace kb::app {

namespace {

constexpr const char* kUso =
    "usage: kemto-bank cobranca remessa FILE --arquivo OUT [--layout cnab400|cnab240]\n"
    "                                [--numero N] [--data dd/mm/yyyy[ hh:nn:ss]] [--teste]\n"
    "       kemto-bank cobranca retorno RET [--csv OUT]\n";

int Uso(const std::string& motivo) {
  std::cerr << "kemto-bank cobranca: " << motivo << "\n" << kUso;
  return 2;
}

// "dd/mm/yyyy" or "dd/mm/yyyy hh:nn[:ss]", a date of the years 2000 to 2099 (the CNAB 400
// files keep two digits of the year), its year written whole.
std::optional<TDateTime> DataHora(const std::string& texto) {
  const std::string t = Trim(texto);
  const size_t espaco = t.find(' ');
  const std::string dia = t.substr(0, espaco);
  const size_t barra = dia.rfind('/');
  TDateTime data = 0;
  if (barra == std::string::npos || dia.size() - barra - 1 != 4 || !TryStrToDate(dia, data))
    return std::nullopt;
  if (const int ano = DecodeDateTime(data).year; ano < 2000 || ano > 2099) return std::nullopt;
  if (espaco == std::string::npos) return data;
  int h = 0, n = 0, s = 0;
  char resto = 0;
  const std::string hora = Trim(t.substr(espaco + 1));
  const int lidos = std::sscanf(hora.c_str(), "%d:%d:%d%c", &h, &n, &s, &resto);
  if (lidos < 2 || lidos > 3 || h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59)
    return std::nullopt;
  return data + EncodeTime(h, n, s);
}

// The report of a collection as it is made, a block at a time, written out whenever a good
// part is ready: into a file, or held back for the console.
class Relatorio {
 public:
  explicit Relatorio(HeldOutput& retido) : retido_(&retido) { texto_.reserve(kParte + 8192); }
  explicit Relatorio(OutputFile& arquivo) : arquivo_saida_(&arquivo) { texto_.reserve(kParte + 8192); }
  void Arquivo(const boleto::TkbCobranca& cobranca) {
    if (arquivo_) return;
    arquivo_ = true;
    relatorio_.Arquivo(cobranca, texto_);
  }
  void Titulo(const boleto::TkbCobranca& cobranca, const boleto::TkbTitulo& titulo) {
    Arquivo(cobranca);
    relatorio_.Titulo(titulo, texto_);
    if (texto_.size() >= kParte) Escrever();
  }
  // Writes what is left; raises EInOutError when the file took less than all of it (it then
  // still has its temporary name).
  void Concluir() {
    Escrever();
    if (arquivo_saida_) arquivo_saida_->Flush();
  }

 private:
  static constexpr size_t kParte = 64 * 1024;
  void Escrever() {
    if (arquivo_saida_) arquivo_saida_->Write(texto_);
    else retido_->Write(texto_);
    texto_.clear();
  }
  HeldOutput* retido_ = nullptr;
  OutputFile* arquivo_saida_ = nullptr;
  boleto::RelatorioEmTexto relatorio_;
  std::string texto_;
  bool arquivo_ = false;
};

// The report's file beside the remittance or the return's CSV: its name with ".txt" for its
// extension ("remessa_341.rem" gives "remessa_341.txt"; "remessa.txt" gives
// "remessa.relatorio.txt").
std::string ArquivoDoRelatorio(const std::string& remessa) {
  const std::filesystem::path p(remessa);
  std::filesystem::path relatorio = p;
  relatorio.replace_extension(".txt");
  if (relatorio == p) relatorio.replace_extension(".relatorio.txt");
  return relatorio.string();
}

// The sum of the titles' amounts, as the report shows an amount ("1.234,56").
std::string Total(Currency total) { return FormatFloat("#,##0.00", total.ToDouble()); }

int Remessa(const Args& args) {
  if (args.size() < 2) return Uso("the title file is missing");
  if (const std::string duas = RepeatedOption(args); !duas.empty())
    return Uso(duas + " is given twice");
  bool layout_pedido = false;
  boleto::TkbCobranca cobranca;
  cobranca.LayoutArquivo = boleto::laCNAB400;
  cobranca.TipoMovimento = boleto::tmRemessa;
  cobranca.NumeroArquivo = 1;
  cobranca.DataArquivo = Clock::Now();
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool com_valor = i + 1 < args.size();
    if (a == "--teste") {
      cobranca.TipoMovimento = boleto::tmRemessaTeste;
    } else if (a == "--arquivo" && com_valor) {
      cobranca.NomeArquivo = args[++i];
    } else if (a == "--layout" && com_valor) {
      layout_pedido = true;
      const std::string layout = AnsiLowerCase(args[++i]);
      if (layout == "cnab400")
        cobranca.LayoutArquivo = boleto::laCNAB400;
      else if (layout == "cnab240")
        cobranca.LayoutArquivo = boleto::laCNAB240;
      else
        return Uso("--layout takes cnab400 or cnab240");
    } else if (a == "--numero" && com_valor) {
      int64_t n = 0;
      if (!TryStrToInt(args[++i], n) || n < 0 || n > 2147483647)
        return Uso("--numero takes a whole number");
      cobranca.NumeroArquivo = static_cast<int>(n);
    } else if (a == "--data" && com_valor) {
      const auto data = DataHora(args[++i]);
      if (!data)
        return Uso("--data takes a date dd/mm/yyyy (2000 to 2099) or dd/mm/yyyy hh:nn:ss");
      cobranca.DataArquivo = *data;
    } else {
      return Uso(UntakenWord(a, {"--arquivo", "--layout", "--numero", "--data"}));
    }
  }
  if (cobranca.NomeArquivo.empty()) return Uso("--arquivo OUT is missing");
  // The title file is never the remittance's OUT, nor OUT a path that is no plain file; nor is
  // the report's file beside it.
  NoteInput(args[1]);
  CheckOutputPath(cobranca.NomeArquivo);
  const std::string arquivo_relatorio = ArquivoDoRelatorio(cobranca.NomeArquivo);
  CheckOutputPath(arquivo_relatorio);
  // What a run of the same files that was stopped (a kill, Ctrl-C) left under their temporary
  // names goes first: never a file a live run is writing.
  RemoveStoppedPartials(cobranca.NomeArquivo);
  RemoveStoppedPartials(arquivo_relatorio);
  // A layout asked for is the one written, or the remittance is not written: the first title's
  // bank says which layouts its plug-in writes.
  if (layout_pedido) {
    TitleFileReader primeiro(args[1]);
    BoletoTitle t;
    if (primeiro.Next(t)) {
      const std::string banco = t.titulo->Cedente.ContaBancaria.Banco.Codigo();
      const boleto::TLayoutArquivo escrito = boleto::LayoutDaRemessa(banco, cobranca.LayoutArquivo);
      auto nome = [](boleto::TLayoutArquivo l) { return l == boleto::laCNAB240 ? "cnab240" : "cnab400"; };
      if (escrito != boleto::laOutro && escrito != cobranca.LayoutArquivo)
        return Uso(std::string("--layout ") + nome(cobranca.LayoutArquivo) +
                   ": bank " + banco + " writes its remittance in " + nome(escrito) + " only");
    }
  }
  // The titles as the file describes them, one at a time: each is written, then reported into
  // the report's file. The report is made before the remittance takes its name, so a title it
  // cannot report leaves no file; it takes its own name once the remittance has its.
  TitleFileReader arquivo(args[1]);
  BoletoTitle atual;
  OutputFile relatorio_saida(arquivo_relatorio);  // owner-only: it names the payers
  Relatorio relatorio(relatorio_saida);
  int titulos = 0, dados = 0;
  Currency total;
  bool gerou = false;
  try {
    gerou = cobranca.GerarRemessa(
        [&]() -> const boleto::TkbTitulo* {
          if (!arquivo.NextReusing(atual)) return nullptr;
          ++dados;
          return atual.titulo.get();
        },
        [&](const boleto::TkbTitulo& t) {
          relatorio.Titulo(cobranca, t);
          total += t.ValorDocumento;
          ++titulos;
        },
        [&] { relatorio.Concluir(); });
  } catch (const boleto::TituloRecusado& e) {
    // The title the bank refused, by its place in the title file (the titles are written as
    // they are read: the one refused is the last one read).
    if (e.indice != dados - 1) throw;
    throw Exception(std::string(e.what()) + " - título " + std::to_string(dados) + " de " +
                    args[1] + ": [" + atual.secao + "], linha " + std::to_string(atual.linha));
  }
  if (!gerou) {
    std::cerr << "kemto-bank cobranca: the bank's plug-in writes no remittance of this layout; "
                 "no file written\n";
    return 1;
  }
  try {
    relatorio_saida.Commit();
  } catch (const EInOutError& e) {
    std::cerr << "kemto-bank cobranca: the remittance of " << titulos << " titles is written to "
              << cobranca.NomeArquivo << ", but not its report: " << e.what() << "\n";
    return 1;
  }
  std::cout << "remittance of " << titulos << " titles, total " << Total(total) << ", written to "
            << cobranca.NomeArquivo << "\nreport: " << arquivo_relatorio << "\n";
  return 0;
}

void CsvCabecalho(std::string& out) {
  out +=
      "banco,nosso_numero,seu_numero,carteira,ocorrencia,ocorrencia_banco,motivo,"
      "vencimento,credito,valor_documento,despesa_cobranca,abatimento,desconto,juros,iof,"
      "outros_creditos,outras_despesas,sacado_documento,sacado_nome\n";
}

void CsvLinha(const boleto::TkbTitulo& t, std::string& out);

int Retorno(const Args& args) {
  if (args.size() < 2) return Uso("the return file is missing");
  if (const std::string duas = RepeatedOption(args); !duas.empty())
    return Uso(duas + " is given twice");
  std::string csv;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--csv" && i + 1 < args.size())
      csv = args[++i];
    else
      return Uso(UntakenWord(args[i], {"--csv"}));
  }
  // The return is never one of the outputs, nor an output a path that is no plain file. With a
  // CSV the report goes to its file beside it; what stopped runs of the two left goes first.
  NoteInput(args[1]);
  const std::string relatorio_nome = csv.empty() ? std::string() : ArquivoDoRelatorio(csv);
  if (!csv.empty()) {
    CheckOutputPath(csv);
    CheckOutputPath(relatorio_nome);
    RemoveStoppedPartials(csv);
    RemoveStoppedPartials(relatorio_nome);
  }
  boleto::RegistrarBancos();
  boleto::TkbCobranca cobranca;
  cobranca.NomeArquivo = args[1];
  // The CSV and the report take their names once the whole return is read, and the terminal
  // sees the report only then: a return that fails (a damaged line) leaves neither, and prints
  // nothing but its error. Owner-only: the lines name the payers with their documents.
  std::unique_ptr<OutputFile> arquivo_csv, arquivo_relatorio;
  std::unique_ptr<HeldOutput> retido;
  std::optional<Relatorio> relatorio;
  std::string linhas_csv;
  if (!csv.empty()) {
    arquivo_csv = std::make_unique<OutputFile>(csv, FileAccess::OwnerOnly);
    arquivo_relatorio = std::make_unique<OutputFile>(relatorio_nome, FileAccess::OwnerOnly);
    relatorio.emplace(*arquivo_relatorio);
    CsvCabecalho(linhas_csv);
  } else {
    retido = std::make_unique<HeldOutput>();
    relatorio.emplace(*retido);
  }
  int titulos = 0;
  const bool leu = cobranca.LerRetorno([&](std::unique_ptr<boleto::TkbTitulo>& t) {
    relatorio->Titulo(cobranca, *t);
    if (arquivo_csv) {
      CsvLinha(*t, linhas_csv);
      if (linhas_csv.size() >= 64 * 1024) {
        arquivo_csv->Write(linhas_csv);
        linhas_csv.clear();
      }
    }
    ++titulos;
  });
  if (!leu) {
    std::cerr << "kemto-bank cobranca: " << cobranca.NomeArquivo
              << " has fewer than three lines: nothing read\n";
    return 1;
  }
  relatorio->Arquivo(cobranca);  // a return without titles has its file's block
  relatorio->Concluir();
  const std::string resumo =
      "return of " + std::to_string(titulos) + " titles read from " + cobranca.NomeArquivo;
  if (arquivo_csv) {
    arquivo_csv->Write(linhas_csv);
    arquivo_csv->Commit();
    try {
      arquivo_relatorio->Commit();
    } catch (const EInOutError& e) {
      std::cerr << "kemto-bank cobranca: the CSV of " << titulos << " titles is written to " << csv
                << ", but not the report: " << e.what() << "\n";
      return 1;
    }
    std::cout << resumo << ", CSV written to " << csv << "\nreport: " << relatorio_nome << "\n";
  } else {
    retido->CopyTo([](std::string_view bloco) {
      std::cout.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    });
    std::cout << resumo << "\n";
  }
  if (!std::cout.flush()) throw EInOutError("Cannot write the report to the standard output");
  // A return read with a reservation (a file cut before its trailer): said, with the exit code
  // of a partial read.
  for (const std::string& aviso : cobranca.Avisos)
    std::cerr << "kemto-bank cobranca: " << cobranca.NomeArquivo << ": " << aviso << "\n";
  return cobranca.Avisos.Empty() ? 0 : 4;
}

// A CSV line of a title: its fields trimmed of blanks, the dates as dd/mm/yyyy (none empty), the
// amounts with the decimal comma and two decimals, without thousands ("1234,50"). A text cell
// (a code, a number or a name from the bank's file) is never run by a spreadsheet as a formula.
void CsvLinha(const boleto::TkbTitulo& t, std::string& out) {
  static const auto ocorrencias = boleto::NomesEnum<boleto::TTipoOcorrencia>();
  bool primeiro = true;
  auto campo = [&](std::string_view v) {
    if (!primeiro) out += ',';
    primeiro = false;
    AppendCsvText(v, out);
  };
  auto aparado = [&](std::string_view v) {
    const size_t a = v.find_first_not_of(' ');
    campo(a == std::string_view::npos ? std::string_view()
                                      : v.substr(a, v.find_last_not_of(' ') - a + 1));
  };
  // A date is digits and slashes: no field to quote, written in place.
  auto data = [&](TDateTime d) {
    if (!primeiro) out += ',';
    primeiro = false;
    if (d != 0) AppendDateStr(out, d);
  };
  auto valor = [&](Currency v) {
    // Whole cents (as a return's amounts are) written straight; any other as the platform
    // rounds it.
    const int64_t raw = v.Raw();
    if (raw % 100 != 0 || raw <= -100'000'000'000'000 || raw >= 100'000'000'000'000) {
      if (!primeiro) out += ',';
      primeiro = false;
      AppendCsvField(FloatToStrF2(v.ToDouble(), 2), out);
      return;
    }
    const int64_t cents = raw / 100;
    uint64_t m = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    // The field with its separator and its quotes (the decimal comma makes it a quoted field),
    // built from its end and appended at once.
    char texto[32];
    char* const fim = texto + sizeof texto;
    char* p = fim;
    *--p = '"';
    *--p = static_cast<char>('0' + m % 10);
    *--p = static_cast<char>('0' + m / 10 % 10);
    *--p = ',';
    m /= 100;
    do {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m);
    if (cents < 0) *--p = '-';
    *--p = '"';
    if (!primeiro) *--p = ',';
    primeiro = false;
    out.append(p, static_cast<size_t>(fim - p));
  };
  campo(t.Cedente.ContaBancaria.Banco.Codigo());
  aparado(t.NossoNumero);
  aparado(t.SeuNumero);
  aparado(t.Carteira);
  campo(ocorrencias[static_cast<size_t>(t.TipoOcorrencia)]);
  campo(t.OcorrenciaOriginal);
  aparado(t.MotivoRejeicaoComando);
  data(t.DataVencimento);
  data(t.DataCredito);
  valor(t.ValorDocumento);
  valor(t.ValorDespesaCobranca);
  valor(t.ValorAbatimento);
  valor(t.ValorDesconto);
  valor(t.ValorMoraJuros);
  valor(t.ValorIOF);
  valor(t.ValorOutrosCreditos);
  valor(t.ValorOutrasDespesas);
  aparado(t.Sacado.NumeroCPFCGC);
  aparado(t.Sacado.Nome);
  out += '\n';
}

}  // namespace

std::string TextoRelatorio(const boleto::TkbCobranca& cobranca) {
  std::string texto;
  for (const std::string& linha : cobranca.Relatorio()) {
    texto += ReplaceAll(linha, "\r\n", "\n");
    texto += "\n";
  }
  return texto;
}

void WriteTitulosCsv(const boleto::TkbCobranca& cobranca, const std::string& path) {
  std::string texto;
  CsvCabecalho(texto);
  for (int i = 0; i < cobranca.Titulos.Count(); ++i) CsvLinha(cobranca.Titulos[i], texto);
  // Owner-only: the lines name the payers with their documents.
  WriteWholeFile(path, texto, FileAccess::OwnerOnly);
}

int CmdCobranca(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kUso;
    return 0;
  }
  if (!args.empty() && args[0] == "remessa") return Remessa(args);
  if (!args.empty() && args[0] == "retorno") return Retorno(args);
  return Uso(args.empty() ? "remessa or retorno is required"
                          : "unknown sub-command '" + args[0] + "'");
}

}  // namespace kb::app
