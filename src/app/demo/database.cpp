// Demo step: a fresh demo database in DIR/erp (schema and demo data), opened as the host would.
#include <ostream>

#include "app/demo/steps.h"
#include "platform/db/db.h"

namespace kb::app {

void DemoDatabase(DemoContext& ctx) {
  std::string dir = ctx.dir + "/erp";
  db::Connection::RemoveFolder(dir);
  db::Connection::CreateFolder(dir, true).reset();
  ctx.connection = db::Connection::OpenFolder(dir);
  db::Database database;
  database.AttachHandle(ctx.connection.get());
  db::Query q(&database);
  q.SQL.Add("select codigo_empresa, razao_social, cgc from kemto_fis.empresa order by codigo_empresa");
  q.Open();
  std::ostream& out = *ctx.out;
  out << "\n== Database ==\n"
      << "demo database in " << dir << " (main.db and one file per schema)\n";
  for (; !q.Eof(); q.Next())
    out << "  company " << q.Fields(0).AsString() << ": " << q.Fields(1).AsString() << ", CNPJ "
        << q.Fields(2).AsString() << "\n";
  out << "  inspect it with: kemto-bank sql " << dir << " \"select * from kemto_fis.empresa\"\n";
}

}  // namespace kb::app
