// The host's invoiced-notes form: its members and the host's SQL behind them.
#include "host/nota_faturada.h"

namespace kb::host {

namespace {

// The columns every duplicata query gives, from the invoice "nf", the title "t" and the
// customer "c".
const char* const kColunasDuplicata =
    "select nf.data_emissao data_emissao, nf.nota_saida nota_saida, %VALOR% valor,\r\n"
    "       t.numero_titulo numero_titulo, t.data_vencimento data_vencimento,\r\n"
    "       c.razao_social razao_social,\r\n"
    "       concat(c.endereco, nvl2(c.numero, concat(' ', c.numero), null)) endereco,\r\n"
    "       c.cidade descricao, c.uf uf, c.cep cep, c.cgc cgc,\r\n"
    "       c.inscricao_estadual inscricao_estadual,\r\n"
    "       t.sequencial_titulo_receber sequencial_titulo_receber\r\n";

std::string Colunas(const std::string& valor) {
  std::string s = kColunasDuplicata;
  s.replace(s.find("%VALOR%"), 7, valor);
  return s;
}

}  // namespace

void PreencheClausulaIn(db::Database& db, int chave, const std::vector<double>& valores) {
  db::Query limpa(&db);
  limpa.SQL = {"delete from KEMTO.CLAUSULA_IN where CHAVE = :chave"};
  limpa.ParamByName("chave").SetAsInteger(chave);
  limpa.ExecSQL();
  db::Query insere(&db);
  insere.SQL = {"insert into KEMTO.CLAUSULA_IN (CHAVE, NUMERO) values (:chave, :numero)"};
  for (double v : valores) {
    insere.ParamByName("chave").SetAsInteger(chave);
    insere.ParamByName("numero").SetAsFloat(v);
    insere.ExecSQL();
  }
}

TF_Nota_Faturada::TF_Nota_Faturada(db::Database* db, ui::Component* owner)
    : ui::Form(owner, "F_Nota_Faturada"), db_(db) {
  Caption = "Notas Faturadas";

  q_impressao_ = std::make_unique<db::Query>(db);
  Q_Impressao_Duplicata = q_impressao_.get();
  Q_Impressao_Duplicata->Name = "Q_Impressao_Duplicata";

  // Titles of the invoices, each title its duplicata.
  sql_duplicata = Colunas("t.valor") +
                  "  from KEMTO_MAT.NOTA_SAIDA nf\r\n"
                  "  join KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER rt\r\n"
                  "    on rt.sequencial_nota_saida = nf.sequencial_nota_saida\r\n"
                  "  join KEMTO_FIN.TITULO_RECEBER t\r\n"
                  "    on t.sequencial_titulo_receber = rt.sequencial_titulo_receber\r\n"
                  "  join KEMTO_FIN.CLIENTE c on c.codigo_cliente = t.codigo_cliente\r\n"
                  " where t.data_baixa is null\r\n";

  q_nota_ = std::make_unique<db::Query>(db);
  Q_Nota_Fiscal = q_nota_.get();
  Q_Nota_Fiscal->Name = "Q_Nota_Fiscal";
  Q_Nota_Fiscal->SQL = {
      "select nf.sequencial_nota_saida, nf.nota_saida, nf.data_emissao, nf.sequencial_romaneio,",
      "       nf.valor_total, c.razao_social",
      "  from KEMTO_MAT.NOTA_SAIDA nf",
      "  join KEMTO_FIN.CLIENTE c on c.codigo_cliente = nf.codigo_cliente",
      " where nf.sequencial_nota_saida in (select NUMERO from KEMTO.CLAUSULA_IN where CHAVE = 0)",
      " order by nf.nota_saida"};

  q_verifica_ = std::make_unique<db::Query>(db);
  Q_VerificaMarchant = q_verifica_.get();
  Q_VerificaMarchant->Name = "Q_VerificaMarchant";
  Q_VerificaMarchant->SQL = {
      "select count(*) QUANTIDADE",
      "  from KEMTO_VEN.PEDIDO p",
      "  join KEMTO_FIN.REPRESENTANTE r on r.codigo_representante = p.codigo_representante",
      " where p.sequencial_romaneio = :SEQUENCIAL_ROMANEIO",
      "   and r.duplicata_por_nota = 'S'"};

  // Orders whose titles belong to the order, not to an invoice: one duplicata per invoice, for
  // its total, under the order's first open title.
  q_marchant_ = std::make_unique<db::Query>(db);
  Q_Duplicata_Marchant = q_marchant_.get();
  Q_Duplicata_Marchant->Name = "Q_Duplicata_Marchant";
  Q_Duplicata_Marchant->SQL.SetText(
      Colunas("nf.valor_total") +
      "  from KEMTO_MAT.NOTA_SAIDA nf\r\n"
      "  join KEMTO_FIN.TITULO_RECEBER t\r\n"
      "    on t.sequencial_titulo_receber =\r\n"
      "       (select min(rt.sequencial_titulo_receber)\r\n"
      "          from KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER rt\r\n"
      "          join KEMTO_FIN.TITULO_RECEBER t2\r\n"
      "            on t2.sequencial_titulo_receber = rt.sequencial_titulo_receber\r\n"
      "         where rt.sequencial_pedido = nf.sequencial_pedido\r\n"
      "           and t2.data_baixa is null)\r\n"
      "  join KEMTO_FIN.CLIENTE c on c.codigo_cliente = nf.codigo_cliente\r\n"
      " where nf.sequencial_pedido is not null\r\n");

  q_observacao_ = std::make_unique<db::Query>(db);
  Q_Titulo_Observacao = q_observacao_.get();
  Q_Titulo_Observacao->Name = "Q_Titulo_Observacao";

  extenso_ = std::make_unique<common::TExtenso>(this, "Extenso1");
  Extenso1 = extenso_.get();

  rdprint_ = std::make_unique<print::TRDprint>(this, "RDPrintDup");
  RDPrintDup = rdprint_.get();
  RDPrintDup->FonteTamanhoPadrao = print::TFonteTamanho::S10cpp;
  RDPrintDup->TamanhoQteColunas = 80;
  RDPrintDup->TamanhoQteLinhas = 36;
  RDPrintDup->TamanhoQteLPP = print::TTamanhoQteLPP::Seis;

  Created();
}

TF_Nota_Faturada::~TF_Nota_Faturada() = default;

void TF_Nota_Faturada::EscolheNotas(const std::vector<double>& notas) {
  PreencheClausulaIn(*db_, 0, notas);
  Q_Nota_Fiscal->Close();
  Q_Nota_Fiscal->Open();
}

void TF_Nota_Faturada::EscolheTitulos(const std::vector<double>& titulos) {
  PreencheClausulaIn(*db_, 2, titulos);
}

}  // namespace kb::host
