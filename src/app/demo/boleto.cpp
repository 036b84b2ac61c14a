// Demo step: the boleto engine on the demo's title files (data/demo/boletos/*.ini, a few banks
// each): every title's nosso-número digit, free field, barcode, digitable line and printed texts
// in DIR/boletos/codigos.txt, and its bar image as DIR/boletos/NN_title.png.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "boleto/boleto.h"
#include "platform/db/db.h"
#include "platform/files.h"

namespace kb::app {

void DemoBoleto(DemoContext& ctx) {
  namespace fs = std::filesystem;
  std::ostream& out = *ctx.out;
  out << "\n== boleto engine ==\n";
  const fs::path fontes = fs::path(db::Connection::DataDir()) / "demo" / "boletos";
  const fs::path destino = fs::path(ctx.dir) / "boletos";
  std::vector<fs::path> arquivos;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fontes, ec))
    if (entry.path().extension() == ".ini") arquivos.push_back(entry.path());
  std::sort(arquivos.begin(), arquivos.end());
  if (arquivos.empty()) {
    out << "no title files in " << fontes.string() << ": skipped\n";
    return;
  }
  fs::remove_all(destino);
  fs::create_directories(destino);
  std::ostringstream codigos;
  int titulos = 0, erros = 0;
  for (const fs::path& arquivo : arquivos) {
    try {
      const std::vector<BoletoTitle> lidos = ReadTitleFile(arquivo.string());
      codigos << "# " << arquivo.filename().string() << "\n";
      erros += PrintBoletos(lidos, codigos, destino.string());
      for (const BoletoTitle& t : lidos) {
        ++titulos;
        std::string linha;
        try {
          linha = t.titulo->CodigoBarra().LinhaDigitavel();
        } catch (const std::exception& e) {
          linha = std::string("error: ") + e.what();
        }
        out << "  " << t.titulo->Cedente.ContaBancaria.Banco.Codigo() << "  " << linha << "  ("
            << t.secao << ")\n";
      }
    } catch (const std::exception& e) {
      out << "  " << arquivo.filename().string() << ": " << e.what() << "\n";
      ++erros;
    }
  }
  WriteWholeFile((destino / "codigos.txt").string(), codigos.str(), FileAccess::Shared);
  out << titulos << " boletos of " << arquivos.size() << " title files";
  if (erros) out << ", " << erros << " with errors";
  out << ": digits, barcodes and printed texts in " << (destino / "codigos.txt").string()
      << ", bar images beside it\n";
}

}  // namespace kb::app
