// The host's invoiced-notes form, as the ERP's host program hands it to the duplicata
// routines: the duplicata query with its base SQL text, the invoice grid's query, the shipment
// check and the alternative duplicata query, the title notes query, the amount in words, the
// raw text file of the duplicatas, the matrix printer and the special conditions asked once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/extenso.h"
#include "platform/db/db.h"
#include "platform/print/raw_text.h"
#include "platform/print/rdprint.h"
#include "platform/ui/forms.h"

namespace kb::host {

class TF_Nota_Faturada : public ui::Form {
 public:
  explicit TF_Nota_Faturada(db::Database* db, ui::Component* owner = nullptr);
  ~TF_Nota_Faturada() override;

  db::Query* Q_Impressao_Duplicata;  // rebuilt and walked by the duplicata routines
  // The base text of the duplicata query: one row per open title of an invoice ("nf"), ending
  // in its WHERE clause, so conditions can follow with "and".
  std::string sql_duplicata;
  db::Query* Q_Nota_Fiscal;          // the invoices chosen (CLAUSULA_IN key 0), by number
  db::Query* Q_VerificaMarchant;     // param SEQUENCIAL_ROMANEIO; field QUANTIDADE
  db::Query* Q_Duplicata_Marchant;   // only its text: one duplicata per invoice, its total
  db::Query* Q_Titulo_Observacao;    // the title notes (its text is set by the routine)
  common::TExtenso* Extenso1;
  print::TRDprint* RDPrintDup;       // 10 per inch, 80 columns, 36 lines, 6 per inch
  print::RawText arquivo_duplicata;  // "Dup.txt" as it is written
  std::string texto_extenso;
  std::string linha_extenso1, linha_extenso2, linha_extenso3;
  std::string condicoes_especiais;
  bool condicoes_especiais_informadas = false;

  // What the host does when the user chooses invoices (their sequencial_nota_saida) and asks
  // for their duplicatas: the list under key 0 of KEMTO.CLAUSULA_IN, and the invoice grid opened
  // on them at its first row.
  void EscolheNotas(const std::vector<double>& notas);
  // The same for titles (their sequencial_titulo_receber), under key 2.
  void EscolheTitulos(const std::vector<double>& titulos);

 private:
  db::Database* db_;
  std::unique_ptr<db::Query> q_impressao_, q_nota_, q_verifica_, q_marchant_, q_observacao_;
  std::unique_ptr<common::TExtenso> extenso_;
  std::unique_ptr<print::TRDprint> rdprint_;
};

// Fills the value list of a key of KEMTO.CLAUSULA_IN with numbers, as the host does (the list
// emptied first).
void PreencheClausulaIn(db::Database& db, int chave, const std::vector<double>& valores);

}  // namespace kb::host
