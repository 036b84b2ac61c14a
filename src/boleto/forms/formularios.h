// The boleto forms: the standard form TBoleto and the forms of banks 021 and 104 and of bank
// 399's unregistered titles, as positioned forms (platform/report/form_report.h) built from
// their cell tables, and the fillers that write a title into them. The title's output
// operations (TkbTitulo::Visualizar, Imprimir, GerarPDF, ImagemBoleto, ImagemFichaCompensacao)
// choose, create and fill the form; tests fill a form directly.
//
// Every form has the same four bands, printed in this order: the delivery receipt
// QRBandComprovanteEntrega (only when the title's ImprimeComprovanteEntrega is aSim), the
// payer's receipt QRSubDetail1, the registration section QRFichaRegistro (only when
// ImprimeFichaRegistro is tSim), and the compensation section bandDetalhe with the digitable
// line and the bars, which sits at the foot of the first page. A registration section that does
// not fit above it goes to a second page.
#pragma once

#include <memory>
#include <string>

#include "platform/report/form_report.h"

namespace kb::boleto {
class TkbTitulo;
}

namespace kb::boleto::forms {

enum class Formulario { Boleto, Boleto021, Boleto104, BoletoSemRegistro };

// The form of a title, by its beneficiary's bank and CobrancaRegistrada: unregistered 399
// titles, then 104, then 021, else the standard form.
Formulario EscolherFormulario(const TkbTitulo& titulo);

// New, empty forms as designed (captions at their design texts, every logo in place).
std::unique_ptr<report::FormReport> CriarBoleto();             // TBoleto
std::unique_ptr<report::FormReport> CriarBoleto021();          // TBoleto021
std::unique_ptr<report::FormReport> CriarBoleto104();          // TBoleto104
std::unique_ptr<report::FormReport> CriarBoletoSemRegistro();  // TBoletoSemRegistro
// The chosen form as designed: a copy of its design, which is built once.
std::unique_ptr<report::FormReport> CriarFormulario(Formulario formulario);

// The fillers: each writes the title into a form its Criar function made. They raise
// "Nosso Número em branco ou Inválido (...)!" for a blank or zero nosso número before any
// cell is written, the conversion error for one that is no number, and let the plug-in errors
// pass (the form then stays partly written). The only change to the title is the ChaveASBACE
// that reading its barcode sets.
// Where a filled standard form goes: to paper or a PDF file (the cells as designed), or to a
// picture of the page's pixels (ImagemBoleto, ImagemFichaCompensacao), whose PIX QR code is
// drawn with modules of whole pixels, at least two (three or more where the square gives
// them), in a square grown for it; a BR Code too long for modules of two refuses the picture,
// naming its length.
enum class Destino { Papel, Imagem };
void PreencherBoleto(TkbTitulo& titulo, report::FormReport& form,
                     Destino destino = Destino::Papel);
void PreencherBoleto021(TkbTitulo& titulo, report::FormReport& form);
void PreencherBoleto104(TkbTitulo& titulo, report::FormReport& form);
void PreencherBoletoSemRegistro(TkbTitulo& titulo, report::FormReport& form);
void Preencher(Formulario formulario, TkbTitulo& titulo, report::FormReport& form);

// The chosen form, created and filled.
std::unique_ptr<report::FormReport> FormularioPreenchido(TkbTitulo& titulo);

// The PDF file's name (no folder): "Tit" + NossoNumero + NumeroDocumento + the digits of the
// current date and time as text + ".pdf"; in the two numbers only letters and digits are kept,
// every other character becomes "_", so the name never leads out of its folder.
std::string NomeArquivoPDF(const TkbTitulo& titulo);

// A name for a PDF file in the folder that no PDF file of this process took before: the name
// itself the first time, then with "-2", "-3", ... before its extension (two titles whose
// numbers differ only in characters the name leaves out, or one title written twice in one
// second, never overwrite each other's file). Every name it gives counts as taken.
std::string NomeLivre(const std::string& pasta, const std::string& nome);

// The folder the PDF files go to: the setting [boleto] pasta_pdf (which must be the user's own
// folder, closed to other writers), else the user's private temporary folder. Raises
// EInOutError with the reason when the folder cannot be used.
std::string PastaPDF();

// A batch of PDF files (the command line's "boleto pdf"): while an object of this class lives,
// GerarPDF opens and checks the folder of PastaPDF once, for the batch's first file, and writes
// every other file of the batch into that same folder by its descriptor. A folder that cannot be
// used is not kept: each title says so in turn, as without a batch.
class LotePDF {
 public:
  LotePDF();
  ~LotePDF();
  LotePDF(const LotePDF&) = delete;
  LotePDF& operator=(const LotePDF&) = delete;
};

}  // namespace kb::boleto::forms
