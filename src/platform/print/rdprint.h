// The matrix printer, in place of the ERP's printer component (TRDprint): a job is a sequence of
// pages of a character grid; text goes to a line and a column (both from 1, columns counted in
// the job's standard pitch) in that pitch or with font flags. The print dialog (Setup) goes
// through the UiDriver; closing a confirmed job (Fechar) hands it to the component's back end:
// a recorder (tests), or the printer itself, which renders the job as an ESC/P stream or as text
// pages and sends it as raw printer text. Misuse (a second Abrir, text without a job) shows the
// component's error dialog and does nothing else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/print/raw_text.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui_driver.h"

namespace kb::print {

// Characters per inch of the standard pitch.
enum class TFonteTamanho { S10cpp, S12cpp };
// Lines per inch.
enum class TTamanhoQteLPP { Seis, Oito };
// What the printer is sent: an ESC/P stream (Epson and compatible matrix printers) or plain
// text pages (any text printer).
enum class TModelo { EscP, Texto };

// Font flags of ImpF; comp12, comp17 and comp20 are 12, 17 and 20 characters per inch (the
// narrowest of several wins).
enum TFonte : unsigned {
  normal = 0,
  negrito = 1u << 0,
  comp12 = 1u << 1,
  comp17 = 1u << 2,
  comp20 = 1u << 3,
};
using TFontes = unsigned;

// A text placed on a page.
struct PrintItem {
  int linha = 0;
  int coluna = 0;
  std::string texto;
  TFontes fontes = normal;
};

struct PrintPage {
  std::vector<PrintItem> itens;
};

// One job, from Abrir to its end.
struct PrintJob {
  int numero = 0;         // the component's jobs, from 1
  std::string titulo;     // the component's Titulo, else its Name
  // The page settings as they were at Abrir.
  TFonteTamanho fonte = TFonteTamanho::S10cpp;
  int colunas = 80;
  int linhas = 66;
  TTamanhoQteLPP lpp = TTamanhoQteLPP::Seis;
  std::vector<PrintPage> paginas;  // one at Abrir; Novapagina adds one
  // What it went out with, as the print dialog left them.
  TModelo modelo = TModelo::EscP;
  bool preview = false;
  int copias = 1;
  int da_pagina = 0;  // 0: from the first
  int ate_pagina = 0; // 0: to the last
  // "Abrir", "Setup: confirmado" / "Setup: cancelado", "Fechar: entregue" / "Fechar: nada
  // impresso" / "Fechar: erro: ...", "Abortado", "Erro: <the component's message>".
  std::vector<std::string> eventos;
  bool entregue = false;
};

// Where jobs go.
class PrintOutput {
 public:
  virtual ~PrintOutput() = default;
  // A confirmed job being closed: print it, or show it when preview was chosen. Raises when it
  // cannot; the job then counts as not delivered.
  virtual void Deliver(const PrintJob& job) = 0;
  // Every job at its end, delivered or not, with its events.
  virtual void Ended(const PrintJob&) {}
};

// The recorder: keeps every job, its pages and its events; delivers nothing anywhere.
class PrintRecorder : public PrintOutput {
 public:
  void Deliver(const PrintJob&) override {}
  void Ended(const PrintJob& job) override { jobs_.push_back(job); }
  const std::vector<PrintJob>& Jobs() const { return jobs_; }
  // The jobs delivered.
  std::vector<PrintJob> Delivered() const;
  void Clear() { jobs_.clear(); }
  // The jobs as text, one line for each setting, page, item and event (a golden's form):
  //   "Trabalho 1: S12cpp, 82 colunas, 24 linhas, Seis"
  //   "Pagina 1"
  //   "2,67 negrito comp12 [15/04/2024]"
  //   "Eventos: Abrir; Setup: confirmado; Fechar: entregue"
  static std::string Dump(const std::vector<PrintJob>& jobs);

 private:
  std::vector<PrintJob> jobs_;
};

// The printer itself: renders a job by its model and sends it to the raw printer target; a
// preview is written as text pages and not sent. Files are named after the job's title and a
// number one more than the highest of that title in the output folder ("RDprint1-001.prn",
// "...-002.txt"), the name taken by creating the file new, so that no job's file ever replaces
// another's, of this run or of another run writing into the same folder at the same time.
class PrinterOutput : public PrintOutput {
 public:
  explicit PrinterOutput(RawPrinterTarget target = {}) : target_(std::move(target)) {}
  void Deliver(const PrintJob& job) override;
  const RawPrinterTarget& target() const { return target_; }
  void SetTarget(RawPrinterTarget target) { target_ = std::move(target); }
  // The files written, in order.
  const std::vector<std::string>& Written() const { return written_; }

 private:
  RawPrinterTarget target_;
  std::vector<std::string> written_;
};

// ESC/P bytes of a job: reset, line spacing, page length, standard pitch; on each page every
// text at its line (line feeds from the top of the form) and at its absolute horizontal
// position (1/60 inch from the column in the standard pitch), with bold and pitch switched on
// and back off around it; a form feed ends each page. The chosen pages, times the copies.
std::string RenderEscP(const PrintJob& job);
// Text pages of a job in Windows-1252 with CR LF: each page its lines (at least the page's
// line count), each text at its column in the standard pitch; the chosen pages, times the copies.
std::string RenderTextPages(const PrintJob& job);

class TRDprint : public ui::Component {
 public:
  explicit TRDprint(ui::Component* owner = nullptr, std::string name = "RDprint1");
  ~TRDprint() override;
  std::string ClassName() const override { return "TRDprint"; }

  // Page settings, taken by Abrir for the job it opens.
  TFonteTamanho FonteTamanhoPadrao = TFonteTamanho::S10cpp;
  int TamanhoQteColunas = 80;
  int TamanhoQteLinhas = 66;
  TTamanhoQteLPP TamanhoQteLPP = TTamanhoQteLPP::Seis;
  // Delivery settings, read by Setup (as the dialog's first choices) and by Fechar; they may be
  // changed while a job is open.
  TModelo Modelo = TModelo::EscP;
  RawPrinterTarget Destino;   // where the printer itself sends a job
  int Copias = 1;
  bool Preview = false;
  std::string Titulo;         // the job's title (dialog caption, file names); empty: Name

  // The back end; none set: the printer itself (PrinterOutput on Destino). Not owned.
  void SetSaida(PrintOutput* saida) { saida_ = saida; }

  // Opens a job (misuse when one is open).
  void Abrir();
  // Text at a line and column in the standard pitch, or with font flags.
  void Imp(int linha, int coluna, const std::string& texto);
  void ImpF(int linha, int coluna, const std::string& texto, TFontes fontes);
  void Novapagina();
  // The print dialog: true when confirmed; a cancel abandons the job.
  bool Setup();
  // Closes the job: delivers it when it was not abandoned. True when delivered (printed, or
  // shown in preview); false after an abandoned job (nothing happens) or without a job. A
  // delivery that fails raises, with the job closed.
  bool Fechar();
  // Ends an open or abandoned job without delivering it (a routine that meets an error inside
  // a job), so that the next Abrir is not refused. Nothing without a job.
  void Abortar();

  bool JobOpen() const { return job_ != nullptr; }
  // The files the printer itself wrote.
  const std::vector<std::string>& Written() const { return printer_.Written(); }

 private:
  enum class State { None, Open, Abandoned };
  void Misuse(const std::string& message);
  void Place(int linha, int coluna, const std::string& texto, TFontes fontes);
  void End();
  PrintOutput& Output();

  State state_ = State::None;
  std::unique_ptr<PrintJob> job_;
  int jobs_ = 0;
  PrintOutput* saida_ = nullptr;
  PrinterOutput printer_;
};

// Sets the delivery settings from the [printer] settings: model ("escp", the default, or
// "text"), preview ("yes"/"no"), copies, and the raw printer target. Raises kb::Exception for a
// value it does not know.
void ConfiguraDasConfiguracoes(TRDprint& impressora);

}  // namespace kb::print
