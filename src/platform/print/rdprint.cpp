// The matrix printer component: its job's course (Abrir, text, pages, Setup, Fechar), its own
// error dialog for misuse, the recorder and the printer back end.
#include "platform/print/rdprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/errors.h"
#include "platform/format.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kb::print {

namespace {

const char* PitchName(TFonteTamanho f) { return f == TFonteTamanho::S12cpp ? "S12cpp" : "S10cpp"; }
const char* LppName(TTamanhoQteLPP l) { return l == TTamanhoQteLPP::Oito ? "Oito" : "Seis"; }

std::string FlagNames(TFontes f) {
  std::string out;
  if (f & negrito) out += " negrito";
  if (f & comp12) out += " comp12";
  if (f & comp17) out += " comp17";
  if (f & comp20) out += " comp20";
  return out;
}

std::string ThreeDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

// The base of a job's file names: its title with only letters, digits, "-", "_" and "."
// kept (anything else becomes "_"), never empty, never starting with a dot.
std::string FileBase(const std::string& titulo) {
  std::string out;
  for (char c : titulo) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    out += plain ? c : '_';
  }
  if (out.empty() || out[0] == '.') out = "impressao" + out;
  return out;
}

// The highest number of the files "BASE-NNN.EXT" in the folder (any extension, three digits or
// more), 0 when there is none.
int HighestNumber(const std::filesystem::path& dir, const std::string& base) {
  int highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < base.size() + 5 || name.compare(0, base.size() + 1, base + "-") != 0) continue;
    const size_t dot = name.find('.', base.size() + 1);
    if (dot == std::string::npos) continue;
    const std::string digits = name.substr(base.size() + 1, dot - base.size() - 1);
    if (digits.size() < 3 || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    highest = std::max(highest, std::stoi(digits));
  }
  return highest;
}

// A name of the job's own in the folder: "BASE-NNN.EXT", NNN one more than the highest number
// of that base there, taken by creating the file new (never through a link, never over anything
// that has the name): a job of another run writing into the same folder at the same moment
// takes the next number. The empty file holds the name until the job's file replaces it whole.
// Returns the name; raises EInOutError when the folder cannot be made or written.
std::string TakeFileName(const std::string& folder, const std::string& base, const std::string& ext) {
  const std::filesystem::path dir = OutputFolder(folder);
  for (int n = HighestNumber(dir, base) + 1;; ++n) {
    const std::string name = base + "-" + ThreeDigits(n) + ext;
    const std::string path = (dir / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST || n >= 999999999)
      throw EInOutError("Cannot create file \"" + path + "\": " + std::strerror(errno));
  }
}

// The empty file that held a name, given back when the job's file could not take it.
void GiveBackName(const std::string& folder, const std::string& name) {
  const std::string path = (std::filesystem::path(folder.empty() ? "." : folder) / name).string();
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) ::unlink(path.c_str());
}

}  // namespace

std::vector<PrintJob> PrintRecorder::Delivered() const {
  std::vector<PrintJob> out;
  for (const auto& j : jobs_)
    if (j.entregue) out.push_back(j);
  return out;
}

std::string PrintRecorder::Dump(const std::vector<PrintJob>& jobs) {
  std::ostringstream out;
  for (const auto& j : jobs) {
    out << "Trabalho " << j.numero << ": " << PitchName(j.fonte) << ", " << j.colunas
        << " colunas, " << j.linhas << " linhas, " << LppName(j.lpp) << "\n";
    for (size_t p = 0; p < j.paginas.size(); ++p) {
      out << "Pagina " << p + 1 << "\n";
      for (const auto& i : j.paginas[p].itens)
        out << i.linha << "," << i.coluna << FlagNames(i.fontes) << " [" << i.texto << "]\n";
    }
    out << "Eventos:";
    for (size_t e = 0; e < j.eventos.size(); ++e) out << (e ? "; " : " ") << j.eventos[e];
    out << "\n";
  }
  return out.str();
}

void PrinterOutput::Deliver(const PrintJob& job) {
  const std::string base = FileBase(job.titulo);
  bool empty = true;
  for (const auto& p : job.paginas)
    if (!p.itens.empty()) empty = false;
  if (empty) {
    // Nothing to print: no blank form is fed through the printer.
    NotePrintJournal("job " + base + "-" + ThreeDigits(job.numero) + " has no text: nothing sent");
    return;
  }
  const bool escp = !job.preview && job.modelo == TModelo::EscP;
  // No job's file ever replaces another's: a name of its own, after those in the folder.
  const std::string name = TakeFileName(target_.folder, base, escp ? ".prn" : ".txt");
  const std::string bytes = escp ? RenderEscP(job) : RenderTextPages(job);
  std::string path;
  try {
    // The preview is the job's text pages in the output folder; nothing goes to the printer.
    // A send that fails leaves the job's file written: only an empty file gives its name back.
    path = job.preview ? WriteRawFile(target_.folder, name, bytes)
                       : PrintRawText(target_, name, bytes);
  } catch (...) {
    GiveBackName(target_.folder, name);
    throw;
  }
  if (job.preview) NotePrintJournal("preview " + path);
  written_.push_back(path);
}

TRDprint::TRDprint(ui::Component* owner, std::string name) : Component(owner, std::move(name)) {}

TRDprint::~TRDprint() = default;

PrintOutput& TRDprint::Output() {
  if (saida_) return *saida_;
  printer_.SetTarget(Destino);
  return printer_;
}

void TRDprint::Misuse(const std::string& message) {
  if (job_) job_->eventos.push_back("Erro: " + message);
  ui::MessageDlg(message, ui::MsgDlgType::Error, ui::mbOK);
}

void TRDprint::Abrir() {
  if (state_ != State::None) return Misuse("Já existe um relatório aberto nesta impressora.");
  job_ = std::make_unique<PrintJob>();
  job_->numero = ++jobs_;
  job_->titulo = Titulo.empty() ? Name : Titulo;
  job_->fonte = FonteTamanhoPadrao;
  job_->colunas = TamanhoQteColunas;
  job_->linhas = TamanhoQteLinhas;
  job_->lpp = TamanhoQteLPP;
  job_->paginas.emplace_back();
  job_->eventos.push_back("Abrir");
  state_ = State::Open;
}

void TRDprint::Place(int linha, int coluna, const std::string& texto, TFontes fontes) {
  if (state_ == State::Abandoned) return;
  if (state_ == State::None) return Misuse("Não há relatório aberto nesta impressora.");
  if (linha < 1 || coluna < 1)
    return Misuse("Posição inválida: linha " + std::to_string(linha) + ", coluna " +
                  std::to_string(coluna) + ".");
  job_->paginas.back().itens.push_back(PrintItem{linha, coluna, texto, fontes});
}

void TRDprint::Imp(int linha, int coluna, const std::string& texto) {
  Place(linha, coluna, texto, normal);
}

void TRDprint::ImpF(int linha, int coluna, const std::string& texto, TFontes fontes) {
  Place(linha, coluna, texto, fontes);
}

void TRDprint::Novapagina() {
  if (state_ == State::Abandoned) return;
  if (state_ == State::None) return Misuse("Não há relatório aberto nesta impressora.");
  job_->paginas.emplace_back();
}

bool TRDprint::Setup() {
  if (state_ == State::Abandoned) return false;
  if (state_ == State::None) {
    Misuse("Não há relatório aberto nesta impressora.");
    return false;
  }
  ui::PrintSetup setup;
  setup.caption = job_->titulo;
  setup.pages = static_cast<int>(job_->paginas.size());
  setup.printer = Modelo == TModelo::EscP ? "ESC/P" : "Texto";
  setup.preview = Preview;
  setup.copies = Copias;
  if (!ui::Ui().PrintJobDialog(setup)) {
    job_->eventos.push_back("Setup: cancelado");
    state_ = State::Abandoned;
    return false;
  }
  job_->eventos.push_back("Setup: confirmado");
  Preview = setup.preview;
  Copias = setup.copies < 1 ? 1 : setup.copies;
  if (setup.printer == "Texto") Modelo = TModelo::Texto;
  if (setup.printer == "ESC/P") Modelo = TModelo::EscP;
  job_->da_pagina = setup.from_page;
  job_->ate_pagina = setup.to_page;
  return true;
}

void TRDprint::End() {
  std::unique_ptr<PrintJob> job = std::move(job_);
  state_ = State::None;
  Output().Ended(*job);
}

bool TRDprint::Fechar() {
  if (state_ == State::None) {
    Misuse("Não há relatório aberto nesta impressora.");
    return false;
  }
  if (state_ == State::Abandoned) {
    job_->eventos.push_back("Fechar: nada impresso");
    End();
    return false;
  }
  job_->modelo = Modelo;
  job_->preview = Preview;
  job_->copias = Copias < 1 ? 1 : Copias;
  try {
    Output().Deliver(*job_);
  } catch (const std::exception& e) {
    job_->eventos.push_back(std::string("Fechar: erro: ") + e.what());
    End();
    throw;
  }
  job_->entregue = true;
  job_->eventos.push_back("Fechar: entregue");
  End();
  return true;
}

void TRDprint::Abortar() {
  if (state_ == State::None) return;
  job_->eventos.push_back("Abortado");
  End();
}

void ConfiguraDasConfiguracoes(TRDprint& impressora) {
  const Settings& s = Settings::Instance();
  const std::string modelo = AnsiLowerCase(Trim(s.Get("printer", "model", "")));
  if (modelo.empty() || modelo == "escp") {
    impressora.Modelo = TModelo::EscP;
  } else if (modelo == "text") {
    impressora.Modelo = TModelo::Texto;
  } else {
    throw Exception("printer.model: \"" + modelo + "\" is neither \"escp\" nor \"text\"");
  }
  const std::string preview = AnsiLowerCase(Trim(s.Get("printer", "preview", "")));
  if (preview.empty() || preview == "no") {
    impressora.Preview = false;
  } else if (preview == "yes") {
    impressora.Preview = true;
  } else {
    throw Exception("printer.preview: \"" + preview + "\" is neither \"yes\" nor \"no\"");
  }
  const std::string copias = Trim(s.Get("printer", "copies", ""));
  int64_t n = 1;
  if (!copias.empty() && (!TryStrToInt(copias, n) || n < 1 || n > 99))
    throw Exception("printer.copies: \"" + copias + "\" is not a number from 1 to 99");
  impressora.Copias = static_cast<int>(n);
  impressora.Destino = RawPrinterTarget::FromSettings();
}

}  // namespace kb::print
