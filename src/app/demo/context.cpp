#include <filesystem>

#include "app/demo/steps.h"
#include "frame/data_module.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "host/payment_form.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/textfile.h"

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
    : console_(ctx), library_(std::make_unique<frame::Library>()) {
  DBSync(nullptr, ctx.connection.get(), nullptr);
}

DemoSession::~DemoSession() = default;

void DemoOperation(std::ostream& out, const std::function<void()>& work) {
  try {
    work();
  } catch (const EAbort&) {
    out << "the run stopped after telling why\n";
  } catch (const std::exception& e) {
    out << "error: " << e.what() << "\n";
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

void DemoWriteRemittance(DemoContext& ctx, const std::string& dir, int sequencial_pagamento,
                         Generator generator, const char* extension) {
  std::ostream& out = *ctx.out;
  try {
    host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
    host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(sequencial_pagamento);
    host::TF_Enviar_Pagamento_Banco* ref = &form;
    generator(&ref, &senha);
    db::Query q(&frame::Data_Base());
    q.SQL.Add("SELECT NOME_ARQUIVO, SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO");
    q.SQL.Add(" WHERE SEQUENCIAL_PAGAMENTO = :pagamento");
    q.ParamByName("pagamento").SetAsInteger(sequencial_pagamento);
    q.Open();
    const std::string name = q.FieldByName("NOME_ARQUIVO").AsString();
    const std::string path = dir + "/" + name + extension;
    out << "payment " << sequencial_pagamento << " is now " << q.FieldByName("SITUACAO").AsString()
        << " (sent), file " << path << "\n";
    if (FileExists(path)) {
      const auto lines = ReadAllLines(path);
      out << "  " << lines.size() << " records of 240 characters; the first two:\n";
      for (size_t i = 0; i < lines.size() && i < 2; ++i) out << "  " << lines[i] << "\n";
    }
  } catch (const EAbort&) {
    out << "the run stopped after telling why\n";
  } catch (const std::exception& e) {
    out << "error: " << e.what() << "\n";
  }
}

}  // namespace kb::app
