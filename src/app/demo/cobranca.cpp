// Demo step: the boleto engine's collection files. The remittances of banks 341 and 653 (CNAB
// 400) and 104 (CNAB 240 and CNAB 400) from the title files of data/demo/cobranca/, each with
// its report (653's as `kemto-bank cobranca remessa` writes it, with its summary on the terminal),
// and the returns there read back into titles, each with its report and CSV; all under
// DIR/cobranca/, owner-only (they name the payers). Then the 341 remittance asked for in a layout
// bank 341 does not write, refused, and a 341 return with a damaged line, refused by its line.
#include <filesystem>
#include <iostream>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "boleto/boleto.h"
#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kb::app {

namespace {

namespace fs = std::filesystem;

void Escrever(const fs::path& path, const std::string& texto) {
  WriteWholeFile(path.string(), texto);  // owner-only: the reports name the payers
}

// `kemto-bank cobranca ARGS` as the terminal shows it, with its exit code.
void Cobranca(std::ostream& out, const Args& args) {
  out << "  $ kemto-bank cobranca";
  for (const std::string& a : args) out << " " << a;
  out << "\n" << std::flush;
  int rc = 1;
  try {
    rc = CmdCobranca(args);
  } catch (const std::exception& e) {
    std::cerr << "kemto-bank: " << e.what() << "\n";  // as the command line's main says it
  }
  std::cout << std::flush;
  std::cerr << std::flush;
  out << "  exit code " << rc << "\n";
}

}  // namespace

void DemoCobranca(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  out << "\n== collection files ==\n";
  const fs::path fontes = fs::path(db::Connection::DataDir()) / "demo" / "cobranca";
  const fs::path destino = fs::path(ctx.dir) / "cobranca";
  if (!fs::is_directory(fontes)) {
    out << "no collection files in " << fontes.string() << ": skipped\n";
    return;
  }
  fs::remove_all(destino);
  fs::create_directories(destino);
  boleto::RegistrarBancos();

  struct Remessa {
    const char* titulos;
    const char* nome;
    boleto::TLayoutArquivo layout;
    bool comando = false;  // written by `kemto-bank cobranca remessa`
  };
  const Remessa kRemessas[] = {
      {"remessa_341.ini", "remessa_341", boleto::laCNAB400},
      {"remessa_653.ini", "remessa_653", boleto::laCNAB400, true},
      {"remessa_104.ini", "remessa_104_cnab240", boleto::laCNAB240},
      {"remessa_104.ini", "remessa_104_cnab400", boleto::laCNAB400},
  };
  int numero = 0;
  for (const Remessa& r : kRemessas) {
    if (r.comando) {
      const Args args = {"remessa", (fontes / r.titulos).string(), "--arquivo",
                         (destino / (std::string(r.nome) + ".rem")).string(), "--numero",
                         std::to_string(++numero)};
      Cobranca(out, args);
      continue;
    }
    try {
      boleto::TkbCobranca c;
      c.NomeArquivo = (destino / (std::string(r.nome) + ".rem")).string();
      c.NumeroArquivo = ++numero;
      c.DataArquivo = Clock::Now();
      c.LayoutArquivo = r.layout;
      c.TipoMovimento = boleto::tmRemessa;
      for (BoletoTitle& t : ReadTitleFile((fontes / r.titulos).string()))
        c.Titulos.Insert(c.Titulos.Count(), std::move(t.titulo));
      if (!c.GerarRemessa()) {
        out << "  " << r.nome << ": the bank's plug-in wrote no file\n";
        continue;
      }
      Escrever(destino / (std::string(r.nome) + ".txt"), TextoRelatorio(c));
      out << "  " << c.Titulos.Count() << " titles of bank "
          << c.Titulos[0].Cedente.ContaBancaria.Banco.Codigo() << " ("
          << (r.layout == boleto::laCNAB240 ? "CNAB 240" : "CNAB 400") << "): " << c.NomeArquivo
          << ", its report beside it\n";
    } catch (const std::exception& e) {
      out << "  " << r.nome << ": " << e.what() << "\n";
    }
  }

  // The Caixa title of both remittances as its boleto prints it, as the records register it and
  // as the returns give it back: one nosso número, 17 digits.
  try {
    std::vector<BoletoTitle> caixa = ReadTitleFile((fontes / "remessa_104.ini").string());
    boleto::TkbTitulo& t = *caixa.at(0).titulo;
    boleto::CamposBoleto campos;
    boleto::FormatarBoleto(t, campos);
    auto registro = [&](const char* nome, size_t linha, size_t de, size_t ate) {
      const std::string texto =
          ReadInputFile((destino / (std::string(nome) + ".rem")).string(), kMaxSmallInput);
      size_t inicio = 0;
      for (size_t i = 0; i < linha; ++i) inicio = texto.find('\n', inicio) + 1;
      return texto.substr(inicio + de - 1, ate - de + 1);
    };
    out << "  the Caixa title [" << caixa[0].secao << "]: its boleto prints nosso número "
        << campos.NossoNumero.value_or("") << " and its barcode " << t.CodigoBarra().Codigo
        << " carries it; registered as " << registro("remessa_104_cnab240", 2, 41, 57)
        << " (CNAB 240, segment P 041-057) and " << registro("remessa_104_cnab400", 1, 56, 72)
        << "-" << registro("remessa_104_cnab400", 1, 73, 73) << " (CNAB 400, 056-073)\n";
    // The returns' title of the same seu número.
    auto devolvido = [&](const char* nome) {
      boleto::TkbCobranca c;
      c.NomeArquivo = (fontes / (std::string(nome) + ".ret")).string();
      c.LerRetorno();
      for (int i = 0; i < c.Titulos.Count(); ++i)
        if (Trim(c.Titulos[i].SeuNumero) == t.SeuNumero)
          return c.Titulos[i].NossoNumero;
      return std::string("(not in the return)");
    };
    out << "  the Caixa title [" << caixa[0].secao << "] comes back from its returns as "
        << devolvido("retorno_104_cnab240") << " (CNAB 240, segment T 041-057) and "
        << devolvido("retorno_104_cnab400") << " (CNAB 400, 056-072)\n";
  } catch (const std::exception& e) {
    out << "  the Caixa title: " << e.what() << "\n";
  }

  for (const char* retorno :
       {"retorno_341", "retorno_653", "retorno_104_cnab240", "retorno_104_cnab400"}) {
    try {
      boleto::TkbCobranca c;
      c.NomeArquivo = (fontes / (std::string(retorno) + ".ret")).string();
      if (!c.LerRetorno()) {
        out << "  " << retorno << ": fewer than three lines, nothing read\n";
        continue;
      }
      Escrever(destino / (std::string(retorno) + ".txt"), TextoRelatorio(c));
      WriteTitulosCsv(c, (destino / (std::string(retorno) + ".csv")).string());
      out << "  return " << fs::path(c.NomeArquivo).filename().string() << " read: "
          << c.Titulos.Count() << " titles; report and CSV in "
          << (destino / (std::string(retorno) + ".txt")).string() << " and .csv\n";
    } catch (const std::exception& e) {
      out << "  " << retorno << ": " << e.what() << "\n";
    }
  }

  // What the files refuse and what they say: a layout bank 341 does not write is refused before
  // anything is written; a title the bank could not read as written (the 341 remittance with its
  // second title's due date gone) is refused by name and no file is written; a return cut before
  // its trailer is read whole and said to be cut.
  Cobranca(out, {"remessa", (fontes / "remessa_341.ini").string(), "--arquivo",
                 (destino / "remessa_341_cnab240.rem").string(), "--layout", "cnab240"});
  try {
    boleto::TkbCobranca c;
    c.NomeArquivo = (destino / "remessa_341_recusada.rem").string();
    c.DataArquivo = Clock::Now();
    for (BoletoTitle& t : ReadTitleFile((fontes / "remessa_341.ini").string()))
      c.Titulos.Insert(c.Titulos.Count(), std::move(t.titulo));
    c.Titulos[1].DataVencimento = 0;
    c.GerarRemessa();
    out << "  the title without a due date was written: a fault\n";
  } catch (const std::exception& e) {
    out << "  refused: " << e.what() << "; no remessa_341_recusada.rem written\n";
  }
  try {
    std::string ret = ReadInputFile((fontes / "retorno_341.ret").string(), kMaxSmallInput);
    ret.erase(ret.rfind('\n', ret.size() - 2) + 1);  // the trailer, the last line, goes
    const fs::path cortado = destino / "retorno_341_cortado.ret";
    Escrever(cortado, ret);
    boleto::TkbCobranca c;
    c.NomeArquivo = cortado.string();
    c.LerRetorno();
    out << "  return " << cortado.filename().string() << " read: " << c.Titulos.Count()
        << " titles\n";
    for (const std::string& aviso : c.Avisos) out << "    " << aviso << "\n";
  } catch (const std::exception& e) {
    out << "  retorno_341_cortado: " << e.what() << "\n";
  }
  // A return whose second detail was cut to 200 characters is refused by its file, line and
  // field, and leaves neither its CSV nor its report.
  try {
    std::string ret = ReadInputFile((fontes / "retorno_341.ret").string(), kMaxSmallInput);
    const size_t terceira = ret.find('\n', ret.find('\n') + 1) + 1;
    ret.erase(terceira + 200, 200);
    const fs::path danificado = destino / "retorno_341_danificado.ret";
    Escrever(danificado, ret);
    Cobranca(out, {"retorno", danificado.string(), "--csv",
                   (destino / "retorno_341_danificado.csv").string()});
  } catch (const std::exception& e) {
    out << "  retorno_341_danificado: " << e.what() << "\n";
  }
}

}  // namespace kb::app
