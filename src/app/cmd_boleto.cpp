// kemto-bank boleto calc FILE [--imagem DIR], kemto-bank boleto bancos, and the boleto forms:
// kemto-bank boleto pdf|visualizar|imprimir|imagem: the boleto engine on the command line. A title file is an INI file with a section per title and a
// "Propriedade=valor" line per property path (Cedente.ContaBancaria.Banco.Codigo=341); dates
// are dd/mm/yyyy and amounts have the decimal comma; ";" and "#" start comment lines; a value
// in double quotes keeps its blanks; each Instrucoes line adds one instruction line.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "app/commands.h"
#include "boleto/boleto.h"
#include "platform/errors.h"
#include "platform/image/bitmap.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/ui/console_ui.h"

namespace kb::app {

namespace {

// The file name of a title's image: its section reduced to safe characters, so a section name
// never leads out of the image folder; a name met before gets the title's number.
std::string NomeImagem(size_t numero, const std::string& secao, std::set<std::string>& usados) {
  std::string nome;
  for (char c : secao) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    nome += ok ? c : '_';
  }
  if (nome.empty() || !usados.insert(nome).second) nome += "_" + std::to_string(numero);
  return nome + ".png";
}

// Runs one computation of a title and prints its result or its error; false on an error.
template <typename Fn>
bool Linha(std::ostream& out, const char* rotulo, Fn&& fn) {
  out << "  " << rotulo;
  try {
    const std::string texto = fn();
    if (!texto.empty())
      out << std::string(24 - std::min<size_t>(Utf8Length(rotulo), 23), ' ') << texto;
    out << "\n";
    return true;
  } catch (const std::exception& e) {
    out << std::string(24 - std::min<size_t>(Utf8Length(rotulo), 23), ' ') << "error: " << e.what()
        << "\n";
    return false;
  }
}

// An assigned text in quotes (its blanks show); one the bank leaves alone, said so.
std::string Texto(const std::optional<std::string>& campo) {
  return campo ? "\"" + *campo + "\"" : std::string("(not assigned by the bank)");
}

}  // namespace

std::vector<BoletoTitle> ReadTitleFile(const std::string& path) {
  // UTF-8 (with or without its signature) or UTF-16 with one; bytes that are no UTF-8 read as
  // Windows-1252.
  const std::vector<std::string> linhas = LoadTextLines(path, Unsigned::Utf8);
  boleto::RegistrarBancos();
  std::vector<BoletoTitle> titulos;
  int numero = 0;
  for (const std::string& linha : linhas) {
    ++numero;
    const std::string onde = path + ":" + std::to_string(numero) + ": ";
    if (linha.find('\0') != std::string::npos)
      throw Exception(onde + "the line holds NUL bytes (a UTF-16 file without its signature?): "
                             "save the file as UTF-8");
    const std::string texto = Trim(linha);
    if (texto.empty() || texto[0] == ';' || texto[0] == '#') continue;
    if (texto.front() == '[') {
      if (texto.back() != ']') throw Exception(onde + "a section name must end with ]");
      titulos.push_back(
          {Trim(texto.substr(1, texto.size() - 2)), std::make_unique<boleto::TkbTitulo>()});
      continue;
    }
    const size_t igual = texto.find('=');
    if (igual == std::string::npos) throw Exception(onde + "expected Propriedade=valor");
    if (titulos.empty()) throw Exception(onde + "a property before the first [title] section");
    const std::string caminho = Trim(texto.substr(0, igual));
    std::string valor = Trim(texto.substr(igual + 1));
    if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"')
      valor = valor.substr(1, valor.size() - 2);
    const boleto::Propriedade* p = boleto::ProcurarPropriedade(caminho);
    if (!p) throw Exception(onde + "'" + caminho + "' is no property of a title");
    boleto::TkbTitulo& titulo = *titulos.back().titulo;
    try {
      // Each line of a lines property adds one line.
      (p->Tipo == boleto::TipoPropriedade::Linhas ? p->Acrescentar : p->Escrever)(titulo, valor);
    } catch (const std::exception& e) {
      throw Exception(onde + caminho + ": " + e.what());
    }
  }
  if (titulos.empty()) throw Exception(path + ": no [title] section: the file holds no title");
  return titulos;
}

int PrintBoletos(const std::vector<BoletoTitle>& titulos, std::ostream& out,
                 const std::string& imagem_dir) {
  int erros = 0;
  std::set<std::string> imagens;
  for (size_t i = 0; i < titulos.size(); ++i) {
    boleto::TkbTitulo& t = *titulos[i].titulo;
    out << "[" << titulos[i].secao << "]\n";
    bool ok = Linha(out, "bank", [&] {
      return t.Cedente.ContaBancaria.Banco.Codigo() + " " + t.Cedente.ContaBancaria.Banco.Nome();
    });
    ok &= Linha(out, "nosso número and DV",
                [&] { return t.NossoNumero + " DV " + t.CalcularDigitoNossoNumero(); });
    ok &= Linha(out, "free field", [&] { return boleto::GetCampoLivreCodigoBarra(t); });
    std::optional<boleto::TkbCobCodBar> barra;
    ok &= Linha(out, "barcode", [&] {
      barra = t.CodigoBarra();
      return barra->Codigo;
    });
    if (barra) ok &= Linha(out, "digitable line", [&] { return barra->LinhaDigitavel(); });
    boleto::CamposBoleto campos;
    ok &= Linha(out, "printed texts:", [&] {
      return boleto::FormatarBoleto(t, campos) ? std::string()
                                               : std::string("(the bank prints none)");
    });
    out << "    agência/código cedente " << Texto(campos.AgenciaCodigoCedente) << "\n"
        << "    nosso número           " << Texto(campos.NossoNumero) << "\n"
        << "    carteira               " << Texto(campos.Carteira) << "\n"
        << "    espécie                " << Texto(campos.EspecieDocumento) << "\n"
        << "    uso do banco           " << Texto(campos.UsoBanco) << "\n";
    if (barra && !imagem_dir.empty()) {
      ok &= Linha(out, "bar image", [&] {
        std::filesystem::create_directories(imagem_dir);
        const std::string path = JoinPath(imagem_dir, NomeImagem(i + 1, titulos[i].secao, imagens));
        // A white margin of ten narrow bars on every side: the quiet zone a reader needs.
        image::WritePng(barra->Imagem().Bitmap.WithMargin(10), path);
        return path;
      });
    }
    if (!ok) ++erros;
  }
  return erros;
}

namespace {

int Bancos(std::ostream& out) {
  boleto::RegistrarBancos();
  out << "code  class        collection files  name\n";
  for (const boleto::PluginBanco& p : boleto::Bancos()) {
    const char* arquivos = p.arquivos == boleto::ArquivosCobranca::Falso           ? "none"
                           : p.arquivos == boleto::ArquivosCobranca::Indisponiveis ? "not available"
                           : p.GerarRemessa ? "the bank's own"
                                            : "not built yet";
    out << p.codigo << "   TkbBanco" << p.codigo << "  " << PadRight(arquivos, 16) << "  " << p.nome
        << "\n";
  }
  return 0;
}

}  // namespace

namespace {

// The forms' sub-commands: each title of the file in turn, its error in its place; -1 for
// words it does not know.
int Formularios(const Args& args) {
  const std::string& acao = args[0];
  std::string operacao, origem, saida;
  bool ficha = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const bool valor = i + 1 < args.size();
    if (acao == "pdf" && args[i] == "--operacao" && valor)
      operacao = args[++i];
    else if (acao == "pdf" && args[i] == "--origem" && valor)
      origem = args[++i];
    else if (acao == "imagem" && args[i] == "--saida" && valor)
      saida = args[++i];
    else if (acao == "imagem" && args[i] == "--ficha")
      ficha = true;
    else
      return -1;
  }
  if (acao == "imagem" && saida.empty()) return -1;
  const std::vector<BoletoTitle> titulos = ReadTitleFile(args[1]);
  std::istringstream sem_entrada;
  ui::ConsoleOptions opcoes;
  opcoes.answer = ui::ConsoleOptions::Answer::Yes;
  ui::ConsoleUi console(sem_entrada, std::cout, opcoes);
  ui::ScopedUi escopo(console);
  int erros = 0;
  std::set<std::string> imagens;
  for (size_t i = 0; i < titulos.size(); ++i) {
    boleto::TkbTitulo& t = *titulos[i].titulo;
    std::cout << "[" << titulos[i].secao << "]\n";
    try {
      if (acao == "pdf") {
        StringList linhas;
        const std::string arquivo = t.GerarPDF(operacao, origem, linhas);
        std::cout << "  PDF " << arquivo << "\n";
        for (const std::string& linha : linhas) std::cout << "    " << linha << "\n";
      } else if (acao == "visualizar") {
        t.Visualizar();
      } else if (acao == "imprimir") {
        t.Imprimir();
        std::cout << "  printed\n";
      } else {
        // One title: OUT as given; more: the section's name before the extension.
        std::string destino = saida;
        if (titulos.size() > 1) {
          const std::filesystem::path p(saida);
          std::string nome = NomeImagem(i + 1, titulos[i].secao, imagens);
          nome = nome.substr(0, nome.size() - 4);
          destino = (p.parent_path() / (p.stem().string() + "_" + nome + p.extension().string()))
                        .string();
        }
        // Owner-only: the page shows the payer's name, document and address.
        image::WritePng(ficha ? t.ImagemFichaCompensacao() : t.ImagemBoleto(), destino,
                        FileAccess::OwnerOnly);
        std::cout << "  image " << destino << "\n";
      }
    } catch (const std::exception& e) {
      std::cout << "  error: " << e.what() << "\n";
      ++erros;
    }
  }
  return erros == 0 ? 0 : 1;
}

}  // namespace

int CmdBoleto(const Args& args) {
  const char* kUso =
      "usage: kemto-bank boleto calc FILE [--imagem DIR]   compute the boletos of a title file\n"
      "       kemto-bank boleto bancos                     list the bank plug-ins\n"
      "       kemto-bank boleto pdf FILE [--operacao V|I] [--origem A]\n"
      "                                                    each title's boleto as a PDF file\n"
      "       kemto-bank boleto visualizar FILE            preview each title's boleto\n"
      "       kemto-bank boleto imprimir FILE              print each title's boleto\n"
      "       kemto-bank boleto imagem FILE --saida OUT.png [--ficha]\n"
      "                                                    the page (or the compensation\n"
      "                                                    section) as a 1-bit PNG\n";
  if (WantsHelp(args)) {
    std::cout << kUso;
    return 0;
  }
  if (args.size() == 1 && args[0] == "bancos") return Bancos(std::cout);
  if (args.size() >= 2 && (args[0] == "pdf" || args[0] == "visualizar" ||
                           args[0] == "imprimir" || args[0] == "imagem")) {
    const int rc = Formularios(args);
    if (rc >= 0) return rc;
    std::cerr << kUso;
    return 2;
  }
  if (args.empty() || args[0] != "calc" || (args.size() != 2 && args.size() != 4) ||
      (args.size() == 4 && args[2] != "--imagem")) {
    std::cerr << kUso;
    return 2;
  }
  const std::vector<BoletoTitle> titulos = ReadTitleFile(args[1]);
  const int erros = PrintBoletos(titulos, std::cout, args.size() == 4 ? args[3] : std::string());
  return erros == 0 ? 0 : 1;
}

}  // namespace kb::app
