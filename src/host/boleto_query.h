// The host's boleto query Q_Impressao_Boleto, as the ERP's invoicing forms hand it to the boleto
// routines with their matrix printer: one row per chosen title (KEMTO.CLAUSULA_IN key 1), in
// the order of the titles' keys, with every column the five boleto layouts read (a column read
// by name that the query lacks raises the dataset's error).
#pragma once

#include <memory>
#include <vector>

#include "platform/db/db.h"

namespace kb::host {

class Q_Impressao_Boleto : public db::Query {
 public:
  explicit Q_Impressao_Boleto(db::Database* db);

  // What the host does before it calls a boleto routine: the chosen titles (their
  // sequencial_titulo_receber) under key 1 of KEMTO.CLAUSULA_IN and the first boleto number
  // as the query's parameter; the query is left closed (the routine opens it).
  void EscolheTitulos(const std::vector<double>& titulos, double numero_primeiro_boleto);

 private:
  db::Database* db_;
};

}  // namespace kb::host
