// Demo step: collection instructions on the demo titles through the export ex_instrucao, its
// form driven by the script data/demo/instrucoes.roteiro (a new due date for one title, and a
// second title moved to Bradesco's collection species, which recomputes its fine and daily
// interest); then the instructions recorded and the fine and interest of the two titles.
#include <iomanip>
#include <sstream>

#include "app/commands.h"
#include "app/demo/steps.h"
#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/erro.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/console_ui.h"

namespace kb::app {

namespace {

void PrintRows(std::ostream& out, const StringList& sql) {
  db::Query q(&frame::Data_Base());
  q.SQL = sql;
  q.Open();
  std::vector<size_t> widths;
  for (int i = 0; i < q.FieldCount(); ++i) widths.push_back(Utf8Length(q.Fields(i).FieldName()));
  std::vector<std::vector<std::string>> rows;
  for (; !q.Eof(); q.Next()) {
    rows.emplace_back();
    for (int i = 0; i < q.FieldCount(); ++i) {
      rows.back().push_back(q.Fields(i).AsString());
      widths[i] = std::max(widths[i], Utf8Length(rows.back().back()));
    }
  }
  auto line = [&](const std::vector<std::string>& cells) {
    out << " ";
    for (size_t i = 0; i < cells.size(); ++i)
      out << " " << (i + 1 < cells.size() ? PadRight(cells[i], widths[i]) : cells[i]);
    out << "\n";
  };
  std::vector<std::string> head;
  for (int i = 0; i < q.FieldCount(); ++i) head.push_back(q.Fields(i).FieldName());
  line(head);
  for (const auto& r : rows) line(r);
}

const StringList kMultaMora{
    "SELECT SEQUENCIAL_TITULO_RECEBER TITULO, NUMERO_TITULO, CODIGO_BANCO, VALOR, MULTA, MORA_DIARIA",
    "  FROM KEMTO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1001, 1003)",
    " ORDER BY 1"};

}  // namespace

void DemoInstrucoes(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "collection instructions")) return;
  const std::string path = db::Connection::DataDir() + "/demo/instrucoes.roteiro";
  std::istringstream script;
  try {
    script.str(ReadInputFile(path, kMaxSmallInput));
  } catch (const EInOutError& e) {
    out << "no script " << path << " (" << e.what() << "): skipped\n";
    return;
  }
  DemoSession session(ctx);
  DemoOperation(out, [&] {
    out << "fine and daily interest before:\n";
    PrintRows(out, kMultaMora);
    out << "the form, driven by " << path << ":\n";
    ui::ConsoleOptions options;
    options.output_dir = ctx.dir;
    options.script = &script;
    std::istringstream no_input;
    ui::ConsoleUi console(no_input, out, options);
    frame::MostraErroNoConsole(console);
    {
      ui::ScopedUi scope(console);
      ex_instrucao(nullptr, true);
    }
    if (console.ScriptFaults() > 0)
      out << console.ScriptFaults() << " line(s) of the script did not fit the form\n";
    out << "instructions recorded (KEMTO_FIN.INSTRUCAO_TITULO):\n";
    PrintRows(out, StringList{"SELECT * FROM KEMTO_FIN.INSTRUCAO_TITULO ORDER BY 1"});
    out << "fine and daily interest after (title 1003 now collected by Bradesco):\n";
    PrintRows(out, kMultaMora);
  });
}

}  // namespace kb::app
