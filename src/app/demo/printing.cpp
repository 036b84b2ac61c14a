// Demo step: boletos and duplicatas of the demo titles 101-103, written into DIR/print: the
// five boleto layouts (Banco do Brasil as the matrix printer's ESC/P stream, the others as text
// pages), the Durvalese duplicatas on the matrix printer (text pages) and the Marquesina
// duplicatas as the raw printer text "Dup.txt"; after each, the titles' new state.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "exports/exports.h"
#include "frame/data_module.h"
#include "host/boleto_query.h"
#include "host/nota_faturada.h"
#include "platform/errors.h"
#include "platform/print/raw_text.h"
#include "platform/print/rdprint.h"
#include "platform/settings.h"

namespace kb::app {

namespace {

// The [printer] settings for the step: the output folder, written only (never a spooler);
// what was set before comes back afterwards, and the print journal goes to the step's output.
class DemoPrinter {
 public:
  DemoPrinter(const std::string& folder, std::ostream& out) {
    for (const char* key : {"output_dir", "target"})
      before_.emplace_back(key, Settings::Instance().Get("printer", key, ""));
    Settings::Instance().Set("printer", "output_dir", folder);
    Settings::Instance().Set("printer", "target", "file");
    print::SetPrintJournal([&out](const std::string& line) { out << "  " << line << "\n"; });
  }
  ~DemoPrinter() {
    print::SetPrintJournal(nullptr);
    for (const auto& [key, value] : before_) Settings::Instance().Set("printer", key, value);
  }

 private:
  std::vector<std::pair<std::string, std::string>> before_;
};

struct BoletoDemo {
  const char* titulo;  // the job's title: its file's name
  exports::ExportBoleto exporta;
  print::TModelo modelo;
  double primeiro;
};

const BoletoDemo kBoletos[] = {
    {"boleto_banco_do_brasil", ex_imprime_boletos_nota_saida_banco_do_brasil,
     print::TModelo::EscP, 1000},
    {"boleto_bradesco", ex_imprime_boletos_nota_saida_bradesco, print::TModelo::Texto, 2000},
    {"boleto_credinosp", ex_imprime_boletos_nota_saida_credinosp, print::TModelo::Texto, 3000},
    {"boleto_real", ex_imprime_boletos_nota_saida_real, print::TModelo::Texto, 4000},
    {"boleto_morelho", ex_impressao_boleto_morelho, print::TModelo::Texto, 5000},
};

const std::vector<double> kTitulos = {101, 102, 103};

}  // namespace

void DemoPrinting(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "Boletos and duplicatas on the matrix printer and as raw printer text"))
    return;
  DemoSession session(ctx);
  const std::string folder = std::filesystem::absolute(ctx.dir + "/print").string();
  std::filesystem::remove_all(folder);
  DemoPrinter printer(folder, out);
  out << "titles 101, 102 and 103; printer files in " << folder << "\n";
  DemoOperation(out, [&] {
    for (const BoletoDemo& b : kBoletos) {
      out << b.titulo << ", first boleto number " << b.primeiro << ":\n";
      host::Q_Impressao_Boleto q(&frame::Data_Base());
      q.EscolheTitulos(kTitulos, b.primeiro);
      print::TRDprint rd(nullptr, "RDprint1");
      print::ConfiguraDasConfiguracoes(rd);
      rd.Modelo = b.modelo;
      rd.Titulo = b.titulo;
      db::DataSet* boletos = &q;
      print::TRDprint* impressora = &rd;
      b.exporta(&boletos, &impressora);
      PrintTitles(frame::Data_Base(), kTitulos, out);
    }

    out << "duplicatas (Durvalese) on the matrix printer, one job per title:\n";
    host::TF_Nota_Faturada durvalese(&frame::Data_Base());
    print::ConfiguraDasConfiguracoes(*durvalese.RDPrintDup);
    durvalese.RDPrintDup->Modelo = print::TModelo::Texto;
    durvalese.RDPrintDup->Titulo = "duplicata_durvalese";
    durvalese.EscolheTitulos(kTitulos);
    host::TF_Nota_Faturada* ref = &durvalese;
    ex_impressao_duplicata_durvalese(&ref);
    PrintTitles(frame::Data_Base(), kTitulos, out);

    out << "duplicatas (Marquesina) of invoices 123 and 124 as raw printer text:\n";
    db::Query volta(&frame::Data_Base());
    volta.SQL = {"update KEMTO_FIN.TITULO_RECEBER set situacao_duplicata = 'G'"};
    volta.ExecSQL();
    out << "  (the duplicata state of every title set back to G)\n";
    host::TF_Nota_Faturada marquesina(&frame::Data_Base());
    marquesina.EscolheNotas({501, 502});
    ref = &marquesina;
    ex_impressao_duplicata_marquesina(&ref);
    PrintTitles(frame::Data_Base(), kTitulos, out);
  });
}

}  // namespace kb::app
