// kemto-bank boleto calc FILE [--imagem DIR], kemto-bank boleto bancos, and the boleto forms:
// kemto-bank boleto pdf|visualizar|imprimir|imagem: the boleto engine on the command line. A title file is an INI file with a section per title and a
// "Propriedade=valor" line per property path (Cedente.ContaBancaria.Banco.Codigo=341); dates
// are dd/mm/yyyy and amounts have the decimal comma; ";" and "#" start comment lines; a value
// in double quotes keeps its blanks; each Instrucoes line adds one instruction line.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <span>
#include <sstream>

#include "app/commands.h"
#include "boleto/boleto.h"
#include "boleto/forms/formularios.h"
#include "platform/errors.h"
#include "platform/heap.h"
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

TitleFileReader::TitleFileReader(const std::string& path)
    // UTF-8 (with or without its signature) or UTF-16 with one; bytes that are no UTF-8 read as
    // Windows-1252.
    : path_(path), file_(std::make_unique<TextLineReader>(path, Unsigned::Utf8)) {
  boleto::RegistrarBancos();
}

TitleFileReader::~TitleFileReader() = default;

// Inlined where Read calls it: it runs for every line of the file.
[[gnu::always_inline]] inline bool TitleFileReader::NextLine(std::string_view& line) {
  std::string_view bytes;
  while (file_->Next(bytes)) {
    number_ = file_->number();
    if (file_->nul())
      throw Exception(path_ + ":" + std::to_string(number_) +
                      ": the line holds NUL bytes (a UTF-16 file without its signature?): save "
                      "the file as UTF-8");
    const size_t first = bytes.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    line = bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
    if (line[0] == ';' || line[0] == '#') continue;
    return true;
  }
  return false;
}

bool TitleFileReader::Next(BoletoTitle& title) { return Read(title, false); }

bool TitleFileReader::NextReusing(BoletoTitle& title) { return Read(title, true); }

bool TitleFileReader::Read(BoletoTitle& title, bool reusar) {
  auto onde = [&] { return path_ + ":" + std::to_string(number_) + ": "; };
  auto secao = [&](std::string_view texto) {
    if (texto.back() != ']') throw Exception(onde() + "a section name must end with ]");
    section_ = Trim(texto.substr(1, texto.size() - 2));
    section_line_ = static_cast<uint64_t>(number_);
    has_section_ = true;
  };
  std::string_view texto;
  while (!has_section_) {
    if (!NextLine(texto)) {
      if (titulo_ == 0) throw Exception(path_ + ": no [title] section: the file holds no title");
      return false;
    }
    if (texto.front() != '[') {
      if (texto.find('=') == std::string_view::npos)
        throw Exception(onde() + "expected Propriedade=valor");
      throw Exception(onde() + "a property before the first [title] section");
    }
    secao(texto);
  }
  title.secao = std::move(section_);
  title.linha = section_line_;
  // Reusing the title this reader filled last: the properties its lines set and this title's do
  // not are given their defaults once this title is read (the texts keep their room).
  std::swap(anteriores_, escritas_);
  escritas_.clear();
  if (!reusar || !title.titulo) {
    title.titulo = std::make_unique<boleto::TkbTitulo>();
    anteriores_.clear();
  }
  const std::span<const boleto::Propriedade> todas = boleto::Propriedades();
  if (escrita_em_.size() != todas.size()) escrita_em_.assign(todas.size(), 0);
  ++titulo_;
  auto indice = [&](const boleto::Propriedade* p) { return static_cast<size_t>(p - todas.data()); };
  boleto::TkbTitulo& titulo = *title.titulo;
  auto concluir = [&] {
    for (const boleto::Propriedade* p : anteriores_) {
      if (escrita_em_[indice(p)] == titulo_) continue;
      auto [padrao, nova] = padroes_.try_emplace(p);
      if (nova) padrao->second = p->Ler(boleto::TkbTitulo());
      p->Escrever(titulo, padrao->second);
    }
  };
  has_section_ = false;
  size_t linha = 0;  // the property's place in the title
  while (NextLine(texto)) {
    if (texto.front() == '[') {
      secao(texto);
      concluir();
      return true;
    }
    const size_t igual = texto.find('=');
    if (igual == std::string_view::npos) throw Exception(onde() + "expected Propriedade=valor");
    std::string_view caminho = texto.substr(0, igual);
    caminho = caminho.substr(0, caminho.find_last_not_of(' ') + 1);
    std::string_view v = texto.substr(igual + 1);
    const size_t inicio = v.find_first_not_of(' ');
    v = inicio == std::string_view::npos ? std::string_view() : v.substr(inicio);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // Title files name their properties in the same order title after title: the property of
    // this line's place in the last title is tried first.
    const boleto::Propriedade* p = linha < previstas_.size() ? previstas_[linha] : nullptr;
    if (!p || p->Caminho != caminho) {
      p = boleto::ProcurarPropriedade(caminho);
      if (linha >= previstas_.size()) previstas_.resize(linha + 1);
      previstas_[linha] = p;
    }
    ++linha;
    if (!p) throw Exception(onde() + "'" + std::string(caminho) + "' is no property of a title");
    const bool de_novo = escrita_em_[indice(p)] == titulo_;  // a line before set it too
    if (!de_novo) escritas_.push_back(p);
    escrita_em_[indice(p)] = titulo_;
    try {
      if (p->Tipo != boleto::TipoPropriedade::Linhas) {
        p->Escrever(titulo, v);
      } else {
        // Each line of a lines property adds one line (a blank one too), to none the first time.
        if (!de_novo) p->Escrever(titulo, {});
        p->Acrescentar(titulo, v);
      }
    } catch (const std::exception& e) {
      throw Exception(onde() + std::string(caminho) + ": " + e.what());
    }
  }
  concluir();
  return true;
}

std::vector<BoletoTitle> ReadTitleFile(const std::string& path) {
  TitleFileReader file(path);
  std::vector<BoletoTitle> titulos;
  BoletoTitle t;
  while (file.Next(t)) titulos.push_back(std::move(t));
  return titulos;
}

int PrintBoletos(const std::vector<BoletoTitle>& titulos, std::ostream& out,
                 const std::string& imagem_dir, std::vector<std::string>* com_erro) {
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
    if (!ok) {
      ++erros;
      if (com_erro) com_erro->push_back(titulos[i].secao);
    }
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

// What was wrong with the words of a sub-command, said with the usage; exit code 2.
int Uso(const std::string& motivo, const char* uso) {
  std::cerr << "kemto-bank boleto: " << motivo << "\n" << uso;
  return 2;
}

// The forms' sub-commands: each title of the file in turn; a title's error is said on standard
// error, naming its section. A word that is not the sub-command's, or a value it does not take,
// is a usage error.
int Formularios(const Args& args, const char* uso) {
  const std::string& acao = args[0];
  std::string operacao, origem, saida;
  bool ficha = false;
  if (const std::string duas = RepeatedOption(args); !duas.empty())
    return Uso(duas + " is given twice", uso);
  for (size_t i = 2; i < args.size(); ++i) {
    const bool valor = i + 1 < args.size();
    if (acao == "pdf" && args[i] == "--operacao" && valor) {
      operacao = args[++i];
      // V previews, I prints: any other letter would be taken as neither, in silence.
      if (operacao != "V" && operacao != "I") return Uso("--operacao takes V or I", uso);
    } else if (acao == "pdf" && args[i] == "--origem" && valor) {
      origem = args[++i];
      if (origem != "A") return Uso("--origem takes A", uso);
    } else if (acao == "imagem" && args[i] == "--saida" && valor) {
      saida = args[++i];
    } else if (acao == "imagem" && args[i] == "--ficha") {
      ficha = true;
    } else {
      auto recusa = [&](std::initializer_list<const char*> com_valor) {
        return Uso(UntakenWord(args[i], com_valor) + " for boleto " + acao, uso);
      };
      return acao == "pdf"      ? recusa({"--operacao", "--origem"})
             : acao == "imagem" ? recusa({"--saida"})
                                : recusa({});
    }
  }
  if (acao == "imagem" && saida.empty()) return Uso("boleto imagem needs --saida OUT.png", uso);
  // The whole file is read first to check it, so that a fault in it is said before any title is
  // done; then again a title at a time, each done before the next is read: a file of thousands
  // of titles is never held whole.
  size_t total = 0;
  {
    TitleFileReader verificar(args[1]);
    BoletoTitle t;
    while (verificar.NextReusing(t)) ++total;
  }
  TitleFileReader arquivo(args[1]);
  BoletoTitle atual;
  std::istringstream sem_entrada;
  ui::ConsoleOptions opcoes;
  opcoes.answer = ui::ConsoleOptions::Answer::Yes;
  ui::ConsoleUi console(sem_entrada, std::cout, opcoes);
  ui::ScopedUi escopo(console);
  int erros = 0;
  std::set<std::string> imagens;
  // A PDF file per title: one folder opened and checked for them all, and the memory of one
  // page kept for the next.
  boleto::forms::LotePDF lote;
  if (acao == "pdf") KeepFreedMemoryForTheBatch();
  for (size_t i = 0; arquivo.Next(atual); ++i) {
    boleto::TkbTitulo& t = *atual.titulo;
    std::cout << "[" << atual.secao << "]\n";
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
        if (total > 1) {
          const std::filesystem::path p(saida);
          std::string nome = NomeImagem(i + 1, atual.secao, imagens);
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
      std::cout.flush();
      std::cerr << "kemto-bank boleto: [" << atual.secao << "] " << e.what() << "\n";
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
                           args[0] == "imprimir" || args[0] == "imagem"))
    return Formularios(args, kUso);
  if (args.empty()) return Uso("a sub-command is required", kUso);
  if (args[0] == "bancos") return Uso(UntakenWord(args[1], {}) + " for boleto bancos", kUso);
  if (args[0] == "pdf" || args[0] == "visualizar" || args[0] == "imprimir" ||
      args[0] == "imagem" || args[0] == "calc") {
    if (args.size() == 1) return Uso("boleto " + args[0] + " needs a title FILE", kUso);
  } else {
    return Uso("unknown sub-command '" + args[0] + "'", kUso);
  }
  // calc FILE [--imagem DIR]: the first word it does not take.
  const size_t fim = args.size() > 3 && args[2] == "--imagem" ? 4 : 2;
  if (args.size() > fim)
    return Uso(UntakenWord(args[fim], {"--imagem"}) + " for boleto calc", kUso);
  const std::vector<BoletoTitle> titulos = ReadTitleFile(args[1]);
  std::vector<std::string> com_erro;
  const int erros = PrintBoletos(titulos, std::cout, args.size() == 4 ? args[3] : std::string(),
                                 &com_erro);
  if (erros > 0) {
    // Each error stands in its title's place above; standard error says which titles had one.
    std::string secoes;
    for (const std::string& s : com_erro) secoes += (secoes.empty() ? "" : ", ") + s;
    std::cout.flush();
    std::cerr << "kemto-bank boleto: " << erros << " title(s) had an error: " << secoes << "\n";
  }
  return erros == 0 ? 0 : 1;
}

}  // namespace kb::app
