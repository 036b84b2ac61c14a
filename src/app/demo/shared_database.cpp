// Demo step: the demo database shared with other runs. While another run holds the database's
// write lock, the Itaú run of payment 1 waits for it, then stops before it writes any file; a
// connection opened read-only (as `kemto-bank sql` opens one) lets no statement write; a send
// committed while its remittance folder is away waits for its file until the folder is back.
#include <filesystem>
#include <ostream>

#include "app/demo/steps.h"
#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/library.h"
#include "host/payment_form.h"
#include "platform/errors.h"

namespace kb::app {

namespace {

size_t FilesIn(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

}  // namespace

void DemoSharedDatabase(DemoContext& ctx) {
  std::ostream& out = *ctx.out;
  if (!DemoStepStarts(ctx, "A database shared with other runs")) return;
  DemoSession session(ctx);
  const std::string erp = ctx.dir + "/erp";
  const std::string dir = DemoRemittanceDirectory(ctx, 1);
  const size_t before = FilesIn(dir);
  try {
    auto other = db::Connection::OpenFolder(erp);
    other->StartTransaction();
    other->LockForWriting({"KEMTO_FIN.PAGAMENTO_ELETRONICO"});
    out << "another run holds the database's write lock; the Itaú run of payment 1 waits for it "
           "up to 0.2 s here (the busy_timeout setting, 5 s by default)\n";
    const int timeout = ctx.connection->BusyTimeout();
    ctx.connection->SetBusyTimeout(200);
    try {
      host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
      host::TF_Enviar_Pagamento_Banco_Senha senha;
      form.LoadPayment(1);
      host::TF_Enviar_Pagamento_Banco* ref = &form;
      ex_gera_pagamento_eletronico_itau(&ref, &senha);
      out << "the run was not stopped\n";
    } catch (const EAbort&) {
      out << "the run stopped before writing: " << FilesIn(dir) << " file(s) in " << dir
          << ", as before (" << before << ")\n";
    }
    ctx.connection->SetBusyTimeout(timeout);
    other->Rollback();

    auto reader = db::Connection::OpenFolder(erp, db::Connection::Access::ReadOnly);
    db::Database d;
    d.AttachHandle(reader.get());
    db::Query q(&d);
    q.SQL.Add("with x as (select 1 a from dual) update kemto_fis.empresa set razao_social = 'X'");
    try {
      q.ExecSQL();
      out << "the read-only connection wrote\n";
    } catch (const EDatabaseError& e) {
      out << "a read-only connection refuses a write hidden behind WITH: " << e.what() << "\n";
    }

    // A send that is committed while its folder is away: the host sends payment 1 again inside
    // its own transaction and commits it when the remittance folder has been renamed away (a
    // share not mounted). The payment is recorded as sent and waits for its file, which lies
    // whole under its hidden name; the next hand-over of the connection, the folder back, gives
    // the file its name.
    out << "payment 1 sent again inside the host's transaction; the folder " << dir
        << " goes away before the host commits\n";
    ctx.connection->StartTransaction();
    {
      host::TF_Enviar_Pagamento_Banco form(&frame::Data_Base());
      host::TF_Enviar_Pagamento_Banco_Senha senha;
      form.LoadPayment(1);
      host::TF_Enviar_Pagamento_Banco* ref = &form;
      ex_gera_pagamento_eletronico_itau(&ref, &senha);
    }
    std::filesystem::rename(dir, dir + ".fora");
    ctx.connection->Commit();
    std::filesystem::rename(dir + ".fora", dir);
    out << "the folder is back; the next hand-over (DBSync):\n";
    DBSync(nullptr, ctx.connection.get(), nullptr);
    db::Query p(&frame::Data_Base());
    p.SQL.Add("select situacao, nome_arquivo from kemto_fin.pagamento_eletronico where sequencial_pagamento = 1");
    p.Open();
    out << "payment 1: situacao " << p.Fields(0).AsString() << ", file " << p.Fields(1).AsString() << "; "
        << FilesIn(dir) << " file(s) in " << dir << "\n";
  } catch (const std::exception& e) {
    if (ctx.connection->InTransaction()) ctx.connection->Rollback();
    out << "error: " << e.what() << "\n";
  }
  LibExit();
}

}  // namespace kb::app
