// The return reader benchmarks' database folder.
#include "return_bench.h"

#include <unistd.h>

#include <filesystem>

namespace kbbench {

ReturnItemsFolder::ReturnItemsFolder(const std::string& name, int items, int bank) {
  dir = (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
            .string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  connection = kb::db::Connection::CreateFolder(dir + "/erp", false);
  data_module = std::make_unique<kb::frame::TDataModule_Library>();
  kb::frame::DataModule_Library = data_module.get();
  data_module->Sync(connection.get());

  connection->StartTransaction();
  connection->ExecScript(
      "INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (1, " +
      std::to_string(bank) + ", '0501');"
      "INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, "
      "NUMERO_CONTA) VALUES (1, 1, '12345');"
      "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
      "SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (1, '2025-08-15 00:00:00', 1, 'E')");
  kb::db::Query insert(&kb::frame::Data_Base());
  insert.SQL = {"insert into KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO",
                "  (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR,",
                "   ID_TITULO_PAGAR_MODALIDADE)",
                "values (:item, 1, :titulo, :modalidade)"};
  for (int item = 1; item <= items; ++item) {
    insert.ParamByName("item").SetAsInteger(item);
    insert.ParamByName("titulo").SetAsInteger(500000 + item);
    insert.ParamByName("modalidade").SetAsInteger(700000 + item);
    insert.ExecSQL();
  }
  connection->Commit();
}

void ReturnItemsFolder::SentFrom(int bank) {
  connection->ExecScript("UPDATE KEMTO_FIN.AGENCIA SET CODIGO_BANCO = " + std::to_string(bank) +
                         " WHERE SEQUENCIAL_AGENCIA = 1");
}

ReturnItemsFolder::~ReturnItemsFolder() {
  kb::frame::DataModule_Library = nullptr;
  data_module.reset();
  connection.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace kbbench
