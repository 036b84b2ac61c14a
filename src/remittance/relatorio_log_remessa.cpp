// The report of the remittance validation log, A4 portrait with 10 mm margins.
#include "remittance/relatorio_log_remessa.h"

#include "frame/data_module.h"

namespace kb::remittance {

TF_Relatorio_Log_Remessa_Pagfor::TF_Relatorio_Log_Remessa_Pagfor(ui::Component* owner)
    : frame::TF_Relatorio_Default(owner, "F_Relatorio_Log_Remessa_Pagfor") {
  Title = "Inconsistências Arquivo Remessa Pag-For";
  Page.orientation = report::Orientation::Portrait;
  Page.left = Page.top = Page.right = Page.bottom = 10;

  q_relatorio_ = std::make_unique<db::Query>(&frame::Data_Base());
  Q_Relatorio = q_relatorio_.get();
  Q_Relatorio->Name = "Q_Relatorio";
  Q_Relatorio->SQL.Add("SELECT L.*,");
  Q_Relatorio->SQL.Add("P.NUMERO_TITULO,");
  Q_Relatorio->SQL.Add("F.RAZAO_SOCIAL");
  Q_Relatorio->SQL.Add("FROM KEMTO_FIN.LOG_REMESSA_PAGFOR L, KEMTO_FIN.TITULO_PAGAR P, KEMTO_MAT.FORNECEDOR F");
  Q_Relatorio->SQL.Add("WHERE L.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR (+)");
  Q_Relatorio->SQL.Add("AND P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)");
  DataSet = Q_Relatorio;

  QRLabel1->Caption = "Inconsistências Arquivo Remessa Pag-For";
  report::Band& title = AddBand(report::BandKind::Title, "TitleBand1", 16);
  QRLabel2 = &title.AddLabel("QRLabel2", "", 0, 1, 120);
  QRLabel3 = &title.AddLabel("QRLabel3", "", 0, 6, 80);
  QRLabel11 = &title.AddLabel("QRLabel11", "", 100, 6, 90);
  title.AddHLine("QRShape3", 0, 13, 190);

  report::Band& header = AddBand(report::BandKind::ColumnHeader, "ColumnHeaderBand1", 6);
  for (report::Label* l : {&header.AddLabel("QRLabel4", "Chave", 0, 0, 20, report::Align::Right),
                           &header.AddLabel("QRLabel5", "Título", 24, 0, 30),
                           &header.AddLabel("QRLabel6", "Fornecedor", 56, 0, 60),
                           &header.AddLabel("QRLabel7", "Observação", 118, 0, 72)})
    l->Bold = true;

  report::Band& detail = AddBand(report::BandKind::Detail, "DetailBand1", 5);
  detail.AddField("QRDBText1", "SEQUENCIAL_TITULO_PAGAR", 0, 0, 20, report::Align::Right);
  detail.AddField("QRDBText2", "NUMERO_TITULO", 24, 0, 30);
  detail.AddField("QRDBText3", "CODIGO_FORNECEDOR", 56, 0, 12, report::Align::Right);
  detail.AddField("QRDBText4", "RAZAO_SOCIAL", 70, 0, 46);
  auto& observacao = detail.Add<report::Memo>("QRDBText5", 118, 0, 72, 5);
  observacao.DataField = "OBSERVACAO";
}

TF_Relatorio_Log_Remessa_Pagfor::~TF_Relatorio_Log_Remessa_Pagfor() = default;

}  // namespace kb::remittance
