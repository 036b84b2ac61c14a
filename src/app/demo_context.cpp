#include <filesystem>

#include "app/demo_steps.h"
#include "frame/data_module.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "platform/db/db.h"
#include "platform/errors.h"

namespace kb::app {

DemoContext::~DemoContext() = default;

namespace {

ui::ConsoleOptions DemoOptions(const DemoContext& ctx) {
  ui::ConsoleOptions options;
  options.answer = ui::ConsoleOptions::Answer::Yes;
  options.output_dir = ctx.dir;
  return options;
}

}  // namespace

DemoConsole::DemoConsole(DemoContext& ctx)
    : console_(no_input_, *ctx.out, DemoOptions(ctx)), scope_(console_) {}

bool DemoStepStarts(DemoContext& ctx, const std::string& heading) {
  *ctx.out << "\n== " << heading << " ==\n";
  if (ctx.connection) return true;
  *ctx.out << "no demo database: skipped\n";
  return false;
}

DemoSession::DemoSession(DemoContext& ctx)
    : out_(*ctx.out), console_(ctx), library_(std::make_unique<frame::Library>()) {
  DBSync(nullptr, ctx.connection.get(), nullptr);
}

DemoSession::~DemoSession() = default;

void DemoSession::Run(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const EAbort&) {
    out_ << "the run stopped after telling why\n";
  } catch (const std::exception& e) {
    out_ << "error: " << e.what() << "\n";
  }
  LibExit();
}

std::string DemoRemittanceDirectory(DemoContext& ctx, int sequencial_conta_corrente) {
  const std::string dir = std::filesystem::absolute(ctx.dir + "/remessa").string();
  std::filesystem::create_directories(dir);
  db::Query q(&frame::Data_Base());
  q.SQL.Add("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir");
  q.SQL.Add(" WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
  q.ParamByName("dir").SetAsString(dir);
  q.ParamByName("conta").SetAsInteger(sequencial_conta_corrente);
  q.ExecSQL();
  return dir;
}

}  // namespace kb::app
