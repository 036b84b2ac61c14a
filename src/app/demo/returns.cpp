// Demo step: the Itaú return file that answers the demo payment 1 (data/demo/itau_retorno.ret:
// paid, scheduled and rejected items), read by the export ex_processar_retorno_itau on the host's
// return form; the rows are shown, summed up and written as CSV under DIR, and refused over the
// return file itself and over a link planted in DIR. The reading of a demo return file that
// every return step shares is here too.
#include <filesystem>
#include <iomanip>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "frame/data_module.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "host/return_form.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kb::app {

void DemoReadReturn(DemoContext& ctx, const std::string& file, ReturnExport reader,
                    const std::string& csv_name) {
  std::ostream& out = *ctx.out;
  DemoSession session(ctx);  // one host call: the library is let go at its end
  const std::string path = db::Connection::DataDir() + "/demo/" + file;
  out << "return file " << path << "\n";
  DemoOperation(out, [&] {
    host::TF_Processar_Retorno form(&frame::Data_Base());
    host::TF_Processar_Retorno* ref = &form;
    form.Edit2->SetText(path);
    reader(&ref);

    db::Query& q = *form.Q_Retorno;
    out << "  ID  item   TIPO  SITUACAO   IR1  IR2  VALOR_PAGAMENTO  DATA_PAGAMENTO  CAMPO_TOTAL\n";
    for (q.First(); !q.Eof(); q.Next()) {
      auto f = [&q](const char* name) { return q.FieldByName(name).AsString(); };
      out << "  " << std::setw(2) << f("ID") << "  " << PadRight(f("NUMERO_PAGAMENTO"), 5) << "  "
          << PadRight(f("TIPO"), 4) << "  " << PadRight(f("SITUACAO"), 9) << "  "
          << PadRight(f("IR1"), 3) << "  " << PadRight(f("IR2"), 3) << "  "
          << PadLeft(f("VALOR_PAGAMENTO"), 15) << "  " << PadRight(f("DATA_PAGAMENTO"), 14)
          << "  " << f("CAMPO_TOTAL") << "\n";
    }
    PrintReturnSummary(form, out);
    const std::string csv = ctx.dir + "/" + csv_name;
    WriteCsv(q, csv);
    out << "result rows written to " << csv << "\n";
  });
}

void DemoReturns(DemoContext& ctx) {
  if (!DemoStepStarts(ctx, "Itaú CNAB 240 return")) return;
  DemoReadReturn(ctx, "itau_retorno.ret", &ex_processar_retorno_itau, "retorno_itau.csv");
  // An output never replaces one of the command's inputs, nor goes through a link planted at
  // its name: both are refused before anything is written.
  std::ostream& out = *ctx.out;
  const std::string link = ctx.dir + "/retorno_link.csv";
  std::filesystem::remove(link);
  std::filesystem::create_symlink("retorno_itau.csv", link);
  for (const std::string& path : {db::Connection::DataDir() + "/demo/itau_retorno.ret", link}) {
    try {
      WriteWholeFile(path, "ID\n", FileAccess::OwnerOnly);
      out << "  written " << path << "\n";
    } catch (const EInOutError& e) {
      out << "  the rows as CSV at " << path << ": " << e.what() << "\n";
    }
  }
  std::filesystem::remove(link);
}

}  // namespace kb::app
