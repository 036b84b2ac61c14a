// The boleto's output: the form that suits the title, the PDF file and its name, the preview,
// the printout, the two pictures, and ModuloHsbc.
#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "boleto/forms/formularios.h"
#include "boleto/titulo.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/private_folder.h"
#include "platform/report/form_report.h"
#include "platform/report/printers.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kb::boleto {

namespace forms {

Formulario EscolherFormulario(const TkbTitulo& titulo) {
  const std::string& banco = titulo.Cedente.ContaBancaria.Banco.Codigo();
  if (banco == "399" && titulo.CobrancaRegistrada == 0) return Formulario::BoletoSemRegistro;
  if (banco == "104") return Formulario::Boleto104;
  if (banco == "021") return Formulario::Boleto021;
  return Formulario::Boleto;
}

namespace {

// Each form as designed, built once (its cells, captions, rules and the logos of its banks, read
// once like every logo): every title's form is a copy of it.
const report::FormReport& Desenho(Formulario formulario) {
  switch (formulario) {
    case Formulario::Boleto021: {
      static const std::unique_ptr<const report::FormReport> desenho = CriarBoleto021();
      return *desenho;
    }
    case Formulario::Boleto104: {
      static const std::unique_ptr<const report::FormReport> desenho = CriarBoleto104();
      return *desenho;
    }
    case Formulario::BoletoSemRegistro: {
      static const std::unique_ptr<const report::FormReport> desenho = CriarBoletoSemRegistro();
      return *desenho;
    }
    case Formulario::Boleto: break;
  }
  static const std::unique_ptr<const report::FormReport> desenho = CriarBoleto();
  return *desenho;
}

}  // namespace

std::unique_ptr<report::FormReport> CriarFormulario(Formulario formulario) {
  return Desenho(formulario).Clone();
}

void Preencher(Formulario formulario, TkbTitulo& titulo, report::FormReport& form) {
  switch (formulario) {
    case Formulario::Boleto021: return PreencherBoleto021(titulo, form);
    case Formulario::Boleto104: return PreencherBoleto104(titulo, form);
    case Formulario::BoletoSemRegistro: return PreencherBoletoSemRegistro(titulo, form);
    case Formulario::Boleto: break;
  }
  PreencherBoleto(titulo, form);
}

std::unique_ptr<report::FormReport> FormularioPreenchido(TkbTitulo& titulo) {
  const Formulario formulario = EscolherFormulario(titulo);
  std::unique_ptr<report::FormReport> form = CriarFormulario(formulario);
  Preencher(formulario, titulo, *form);
  return form;
}

namespace {

// Letters and digits as they are; any other character (one per code point) "_".
std::string Seguro(std::string_view texto) {
  std::string out;
  for (size_t i = 0; i < texto.size();) {
    const char32_t c = NextChar(texto, i);
    const bool ok = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    out += ok ? static_cast<char>(c) : '_';
  }
  return out;
}

}  // namespace

std::string NomeArquivoPDF(const TkbTitulo& titulo) {
  std::string digitos;
  for (char c : DateTimeToStr(Clock::Now()))
    if (c >= '0' && c <= '9') digitos += c;
  return "Tit" + Seguro(titulo.NossoNumero) + Seguro(titulo.NumeroDocumento) + digitos + ".pdf";
}

std::string NomeLivre(const std::string& pasta, const std::string& nome) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::string>> tomados;
  std::lock_guard<std::mutex> lock(mutex);
  const size_t ponto = std::min(nome.rfind('.'), nome.size());
  const std::string base = nome.substr(0, ponto), extensao = nome.substr(ponto);
  std::string livre = nome;
  for (int n = 2; !tomados.emplace(pasta, livre).second; ++n)
    livre = base + "-" + std::to_string(n) + extensao;
  return livre;
}

namespace {

// The folder of PastaPDF, opened and checked.
CheckedFolder AbrirPastaPDF() {
  if (auto pasta = Settings::Instance().Get("boleto", "pasta_pdf"); pasta && !Trim(*pasta).empty())
    return CheckedFolder::Own(*pasta);
  return CheckedFolder::PrivateTemp();
}

// The folder of the live batch, once its first file opened it.
struct Lote {
  std::mutex mutex;
  int vivos = 0;
  std::shared_ptr<const CheckedFolder> pasta;
};

Lote& TheLote() {
  static Lote lote;
  return lote;
}

// The folder a PDF file goes to: the batch's, opened for its first file, else opened now.
std::shared_ptr<const CheckedFolder> PastaDoPDF() {
  Lote& lote = TheLote();
  std::lock_guard<std::mutex> lock(lote.mutex);
  if (lote.pasta) return lote.pasta;
  auto pasta = std::make_shared<const CheckedFolder>(AbrirPastaPDF());
  if (lote.vivos > 0) lote.pasta = pasta;
  return pasta;
}

}  // namespace

std::string PastaPDF() { return AbrirPastaPDF().path(); }

LotePDF::LotePDF() {
  Lote& lote = TheLote();
  std::lock_guard<std::mutex> lock(lote.mutex);
  ++lote.vivos;
}

LotePDF::~LotePDF() {
  Lote& lote = TheLote();
  std::lock_guard<std::mutex> lock(lote.mutex);
  if (--lote.vivos == 0) lote.pasta.reset();
}

namespace {

// The memo whose lines GerarPDF hands back: the payer's receipt's on every form.
const report::FormMemo& MemoInstrucoes(const report::FormReport& form) {
  return form.Memo("txtInstrucoes");
}

// Points the form at the first installed printer whose name, upper-cased, holds "PDF".
void SelecionarImpressoraPDF(report::FormReport& form) {
  const std::vector<std::string> impressoras = report::ThePrintSystem().Printers();
  for (size_t i = 0; i < impressoras.size(); ++i) {
    if (AnsiUpperCase(impressoras[i]).find("PDF") == std::string::npos) continue;
    if (static_cast<int>(i) != form.PrinterIndex) form.PrinterIndex = static_cast<int>(i);
    return;
  }
}

}  // namespace

}  // namespace forms

void TkbTitulo::Visualizar() {
  std::unique_ptr<report::FormReport> form = forms::FormularioPreenchido(*this);
  form->Preview.Folder = forms::PastaPDF();
  form->ShowPreview();
}

void TkbTitulo::Imprimir() { forms::FormularioPreenchido(*this)->Print(); }

std::string TkbTitulo::GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                                StringList& MensagemInstrucao) {
  const std::shared_ptr<const CheckedFolder> pasta = forms::PastaDoPDF();
  std::unique_ptr<report::FormReport> form = forms::FormularioPreenchido(*this);
  MensagemInstrucao.Clear();
  for (const std::string& linha : forms::MemoInstrucoes(*form).Lines) MensagemInstrucao.Add(linha);
  const char operacao = Operacao.empty() ? '\0' : Operacao[0];
  // The printer only matters to a form that is printed or previewed: a file alone does not ask
  // the system for its printers.
  if (OrigemGeracao != "A" && (operacao == 'I' || operacao == 'V'))
    forms::SelecionarImpressoraPDF(*form);
  form->Preview.Folder = pasta->path();
  const std::string pdf = form->RenderPdf();
  const std::string nome = forms::NomeLivre(pasta->path(), forms::NomeArquivoPDF(*this));
  const std::string arquivo = pasta->ReplaceFile(nome, pdf);
  if (operacao == 'I')
    form->Print();
  else if (operacao == 'V')
    form->ShowPreview();
  return arquivo;
}

image::Bitmap TkbTitulo::ImagemBoleto() {
  std::unique_ptr<report::FormReport> form = forms::CriarFormulario(forms::Formulario::Boleto);
  forms::PreencherBoleto(*this, *form, forms::Destino::Imagem);
  const report::PreparedForm pronto = form->Prepare();
  return report::FormRaster(pronto, 0, static_cast<int>(pronto.width),
                            static_cast<int>(pronto.height), 0, 0, pronto.width, pronto.height);
}

image::Bitmap TkbTitulo::ImagemFichaCompensacao() {
  std::unique_ptr<report::FormReport> form = forms::CriarFormulario(forms::Formulario::Boleto);
  forms::PreencherBoleto(*this, *form, forms::Destino::Imagem);
  const report::PreparedForm pronto = form->Prepare();
  // The page's last H - 719 rows, its whole width, drawn as the page's picture draws them: the
  // bars keep their whole pixels (1 narrow, 3 wide) and the page's margin before them stays as
  // their quiet zone, so a reader finds the code. The section stretched from (35, 720) to
  // (762, H) onto W pixels would make narrow bars one or two pixels and wide ones three or
  // four, and leave three pixels before the first bar: no reader reads that.
  const int w = static_cast<int>(pronto.width), h = static_cast<int>(pronto.height);
  return report::FormRaster(pronto, 0, w, h - 719, 0, 719, w, h - 719);
}

std::string TkbTitulo::ModuloHsbc(const std::string& Valor1, const std::string& Valor2,
                                  const std::string& Valor3) const {
  return FloatToStr(StrToFloat(Valor1) + StrToFloat(Valor2) + StrToFloat(Valor3));
}

}  // namespace kb::boleto
