// The list of issued cheques (letter paper, grouped by supplier with sums) and the receipts of
// the cheques chosen in the grid (A4), on the banded report layer.
#include <memory>
#include <string>

#include "frame/data_module.h"
#include "frame/kemto.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "printing/cheque_pradone.h"

namespace kb::printing {

namespace {

// The list: one row per paid title of each movement, and one per movement paying no title.
class TF_Rel_Cheque_Emitido : public frame::TF_Relatorio_Default {
 public:
  TF_Rel_Cheque_Emitido(ui::Component* owner, const std::string& banco)
      : TF_Relatorio_Default(owner, "F_Rel_Cheque_Emitido"), Q_Relatorio(&frame::Data_Base()) {
    Page.paper = report::Paper::Letter;
    QRLabel1->Caption = "Relação Cheques Emitidos";
    QRBand4->Enabled = false;
    DataSet = &Q_Relatorio;
    // The header keeps the base report's logo, title and rule (down to 19 mm); the bank line
    // and the column titles follow below the rule, each on a line of its own, and a rule under
    // the titles closes the band, so the group headers start below it.
    report::Band& cab = *QRBand2;
    cab.Height = 33;
    cab.AddLabel("QRLabelBanco", "Banco: " + banco, 0, 21, 190);
    const char* titulos[] = {"Cta. Contabil", "No. Título", "No. Tit. Banco", "Data",
                             "Cheque",        "Favorecido", "Valor"};
    const double x[] = {0, 25, 50, 75, 95, 115, 170};
    const double largura[] = {24, 24, 24, 19, 19, 54, 20};
    for (int i = 0; i < 7; ++i)
      cab.AddLabel("QRTitulo" + std::to_string(i + 1), titulos[i], x[i], 27, largura[i],
                   i == 6 ? report::Align::Right : report::Align::Left);
    cab.AddHLine("QRShapeTitulos", 0, 31.5, 190);
    report::Band& grupo = AddBand(report::BandKind::GroupHeader, "QRGroup1", 6);
    grupo.GroupField = "Codigo_Fornecedor";
    grupo.AddLabel("QRLabelFornecedor", "Fornecedor", 0, 0, 25);
    grupo.AddField("QRDBTextRazao", "RAZAO_SOCIAL_FORNECEDOR", 25, 0, 150);
    report::Band& det = AddBand(report::BandKind::Detail, "QRBand1", 5);
    const char* campos[] = {"CODIGO_CONTA_CONTABIL", "NUMERO_TITULO", "NUMERO_TITULO_BANCO", "DATA",
                            "DOCUMENTO", "NOMINAL"};
    for (int i = 0; i < 6; ++i)
      det.AddField(std::string("QRDB") + campos[i], campos[i], x[i], 0, largura[i]);
    static_cast<report::DataText*>(det.FindItem("QRDBDATA"))->Mask = "dd/mm/yyyy";
    auto& valor = det.AddField("QRDBVALOR", "VALOR", x[6], 0, largura[6]);
    valor.Mask = "###,###,##0.00";
    valor.Alignment = report::Align::Right;
    report::Band& rodape = AddBand(report::BandKind::GroupFooter, "QRBandGrupo", 6);
    rodape.GroupField = "Codigo_Fornecedor";
    auto& soma = rodape.Add<report::SumField>("QRExprGrupo", x[6], 0, largura[6], 5);
    soma.DataField = "Valor";
    soma.Mask = "###,###,##0.00";
    soma.Alignment = report::Align::Right;
    report::Band& resumo = AddBand(report::BandKind::Summary, "QRBandResumo", 6);
    auto& total = resumo.Add<report::SumField>("QRExprTotal", x[6], 0, largura[6], 5);
    total.DataField = "Valor";
    total.Mask = "###,###,##0.00";
    total.Alignment = report::Align::Right;
    FontSize = 8;
  }
  db::Query Q_Relatorio;
};

const char* const kMesesRecibo[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",
                                    "MAIO",    "JUNHO",     "JULHO",    "AGOSTO",
                                    "SETEMBRO", "OUTUBRO",  "NOVEMBRO", "DEZEMBRO"};

// One receipt per row of Q_Recibo, A4.
class TF_Recibo_Cheque : public report::Report {
 public:
  TF_Recibo_Cheque() : Q_Recibo(&frame::Data_Base()), Extenso1(nullptr, "Extenso1") {
    Name = "F_Recibo_Cheque";
    Title = "Recibo";
    DataSet = &Q_Recibo;
    report::Band& d = AddBand(report::BandKind::Detail, "QRBand1", 140);
    d.AddLabel("QRLabelTitulo", "R E C I B O", 80, 0, 40).Bold = true;
    d.AddLabel("QRLabelNumero", "NUMERO DO CHEQUE:", 0, 10, 40);
    d.AddField("QRDBDocumento", "DOCUMENTO", 40, 10, 30);
    d.AddLabel("QRLabelBanco", "Banco: ", 90, 10, 15);
    d.AddField("QRDBBanco", "NOME_BANCO", 105, 10, 85);
    const char* rotulos[] = {"VALOR............... R$", "ACRÉSCIMOS.......... R$",
                             ".....................R$", "DESCONTOS........... R$",
                             ".....................R$", "LÍQUIDO............. R$"};
    const char* campos[] = {"VALOR_BRUTO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2",
                            "VALOR_LIQUIDO"};
    for (int i = 0; i < 6; ++i) {
      d.AddLabel(std::string("QRLabel") + campos[i], rotulos[i], 100, 18 + 6.0 * i, 50);
      auto& f = d.AddField(std::string("QRDB") + campos[i], campos[i], 150, 18 + 6.0 * i, 40);
      f.Mask = "##,###,##0.00";
      f.Alignment = report::Align::Right;
    }
    recebemos_ = &d.AddLabel("QRLabelRecebemos", "", 0, 58, 190);
    importancia_ = &d.AddLabel("QRLabelImportancia", "", 0, 66, 190);
    d.AddLabel("QRLabelReferente", "Referente a:", 0, 74, 25);
    d.AddField("QRDBRelacao", "RELACAO_TITULOS", 25, 74, 165);
    data_ = &d.AddLabel("QRLabelData", "", 0, 86, 190);
    d.AddField("QRDBRazao", "RAZAO_SOCIAL", 100, 100, 90);
    d.AddField("QRDBEndereco", "ENDERECO", 100, 106, 90);
    d.AddField("QRDBCidade", "CIDADE", 100, 112, 70);
    d.AddField("QRDBUF", "UF", 172, 112, 18);
    d.AddLabel("QRLabelCGC", "CNPJ/CPF", 100, 118, 20);
    d.AddField("QRDBCGC", "CGC", 120, 118, 70);
    d.BeforePrint = [this](report::Band&, bool&) { Preenche(); };
    BeforePrint = [this](report::Report&) {
      Q_Recibo.Close();
      Q_Recibo.Open();
    };
  }
  db::Query Q_Recibo;
  common::TExtenso Extenso1;

 private:
  void Preenche() {
    recebemos_->Caption =
        "Recebemos de " + UpperCaseAscii(Q_Recibo.FieldByName("RAZAO_SOCIAL_EMPRESA").AsString());
    importancia_->Caption = "A Importância de :" +
                            UpperCaseAscii(Extenso1.GetExtenso(Q_Recibo.FieldByName("LIQUIDO").AsFloat()));
    const std::string t = DateToStr(Q_Recibo.FieldByName("DATA").AsDateTime());
    const int mes = static_cast<int>(StrToIntDef(t.substr(3, 2), 0));
    data_->Caption = UpperCaseAscii(Q_Recibo.FieldByName("CIDADE_EMPRESA").AsString()) + ", " +
                     t.substr(0, 2) + " de " + (mes >= 1 && mes <= 12 ? kMesesRecibo[mes - 1] : "") +
                     " de " + t.substr(6, 4);
  }
  report::Label* recebemos_;
  report::Label* importancia_;
  report::Label* data_;
};

}  // namespace

TF_Relatorio_Recibo::TF_Relatorio_Recibo(ui::Component* owner)
    : TF_Print_Form(owner, "F_Relatorio_Recibo") {
  Caption = "Impressão de Recibos";
  PrintDialog1->AllowPageNumbers = true;
  B_Visualiza->OnClick = [this] { B_ImprimeClick(false); };
  B_Imprime->OnClick = [this] { B_ImprimeClick(true); };
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
}

void TF_Relatorio_Recibo::B_ImprimeClick(bool imprime) {
  if (!PrintDialog1->Execute()) return;
  TF_Impressao_Cheque_Pradone& f = *F_Impressao_Cheque_Pradone;
  db::Query& t = f.TB_Work_Cheque;
  std::string chaves;
  int atual = t.RecNo();
  int64_t conta = t.FieldByName("sequencial_conta_corrente").AsInteger();
  for (int recno : f.DBGrid1->SelectedRows) {
    if (recno < 1 || recno > t.RecordCount()) continue;
    t.SetRecNo(recno);
    if (!chaves.empty()) chaves += ",";
    chaves += std::to_string(t.FieldByName("sequencial_movimento_bancario").AsInteger());
  }
  if (atual >= 1) t.SetRecNo(atual);
  if (imprime && !PrintDialog1->Execute()) return;
  TF_Recibo_Cheque recibo;
  if (chaves.empty()) return;
  const bool so_com_banco = frame::ValorConfiguracao("obrigatorio_banco_pagar").AsInteger() == 1;
  recibo.Q_Recibo.SQL.SetText(
      "SELECT M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.DATA, "
      "SUM(P.VALOR_BRUTO) VALOR_BRUTO, SUM(P.ACRESCIMO1) ACRESCIMO1, SUM(P.ACRESCIMO2) ACRESCIMO2, "
      "SUM(P.DESCONTO1) DESCONTO1, SUM(P.DESCONTO2) DESCONTO2, SUM(P.VALOR_LIQUIDO) VALOR_LIQUIDO, "
      "M.VALOR LIQUIDO, KEMTO_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR) RAZAO_SOCIAL, "
      "F.ENDERECO || ' ' || F.NUMERO_ENDERECO ENDERECO, F.UF, F.CIDADE, F.CGC, "
      "E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CIDADE CIDADE_EMPRESA, "
      "KEMTO_FIN.F_TITULOS_PAGOS_CHEQUE(M.SEQUENCIAL_MOVIMENTO_BANCARIO) RELACAO_TITULOS, "
      "B.CODIGO_BANCO || ' - ' || B.NOME NOME_BANCO "
      "FROM KEMTO_FIN.MOVIMENTO_BANCARIO M JOIN KEMTO_FIN.PAGAMENTO_TITULO P "
      "ON P.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO "
      "JOIN KEMTO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
      "LEFT JOIN KEMTO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
      "JOIN KEMTO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA "
      "JOIN KEMTO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE "
      "JOIN KEMTO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
      "JOIN KEMTO_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO "
      "WHERE T.CODIGO_EMPRESA = :empresa AND M.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAl_conta_corrente "
      "AND (T.ORIGEM = 'F' OR NVL(T.CODIGO_ESPECIE, ' ') <> 'REC') " +
      std::string(so_com_banco ? "AND T.CODIGO_BANCO IS NOT NULL " : "") +
      "AND M.SEQUENCIAL_MOVIMENTO_BANCARIO IN (" + chaves + ") "
      "GROUP BY M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.DATA, "
      "M.VALOR, KEMTO_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), F.ENDERECO, "
      "F.NUMERO_ENDERECO, F.UF, F.CIDADE, F.CGC, E.RAZAO_SOCIAL, E.CIDADE, B.CODIGO_BANCO, B.NOME "
      "UNION ALL "
      "SELECT M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.DATA, "
      "M.VALOR, 0, 0, 0, 0, M.VALOR, M.VALOR, M.NOMINAL, NULL, NULL, NULL, NULL, "
      "E.RAZAO_SOCIAL, E.CIDADE, "
      "KEMTO_FIN.F_TITULOS_PAGOS_CHEQUE(M.SEQUENCIAL_MOVIMENTO_BANCARIO), "
      "B.CODIGO_BANCO || ' - ' || B.NOME "
      "FROM KEMTO_FIN.MOVIMENTO_BANCARIO M "
      "JOIN KEMTO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :empresa "
      "JOIN KEMTO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE "
      "JOIN KEMTO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
      "JOIN KEMTO_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO "
      "WHERE M.SEQUENCIAL_MOVIMENTO_BANCARIO IN (" + chaves + ") AND NOT EXISTS (SELECT 1 FROM "
      "KEMTO_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_MOVIMENTO_BANCARIO = "
      "M.SEQUENCIAL_MOVIMENTO_BANCARIO AND P.SEQUENCIAL_TITULO_PAGAR > 0) "
      "ORDER BY DOCUMENTO, DATA");
  recibo.Q_Recibo.ParamByName("empresa").SetValue(frame::EmpresaAtual());
  recibo.Q_Recibo.ParamByName("SEQUENCIAl_conta_corrente").SetAsInteger(conta);
  recibo.Q_Recibo.Open();
  recibo.Print();
}

void TF_Impressao_Cheque_Pradone::MostraRelacao() {
  TF_Rel_Cheque_Emitido rel(this, Edit2->Text);
  db::Query& q = rel.Q_Relatorio;
  // The keys are the form's own integers; an empty list opens the list without rows.
  const std::string chaves = movimentos_impressos.empty() ? "NULL" : movimentos_impressos;
  q.SQL.SetText(
      "SELECT M.Documento documento, NVL(C.CODIGO_CONTA_CONTABIL, F.CODIGO_CONTA_CONTABIL) "
      "Codigo_Conta_Contabil, NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) RAZAO_SOCIAL_FORNECEDOR, "
      "NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) Codigo_Fornecedor, M.nominal, "
      "P.Valor_Liquido valor, T.Sequencial_Titulo_Pagar, T.Numero_Titulo, T.Numero_Titulo_Banco, "
      "T.Data_Vencimento, M.Data "
      "FROM KEMTO_FIN.MOVIMENTO_BANCARIO M JOIN KEMTO_FIN.PAGAMENTO_TITULO P "
      "ON P.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO "
      "JOIN KEMTO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
      "LEFT JOIN KEMTO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR AND "
      "T.CODIGO_CLIENTE IS NULL "
      "LEFT JOIN KEMTO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
      "WHERE M.SEQUENCIAL_MOVIMENTO_BANCARIO IN (" + chaves + ") "
      "UNION ALL "
      "SELECT M.Documento, '0', M.NOMINAL, 0, M.nominal, M.Valor, 0, NULL, NULL, NULL, M.Data "
      "FROM KEMTO_FIN.MOVIMENTO_BANCARIO M WHERE M.SEQUENCIAL_MOVIMENTO_BANCARIO IN (" + chaves +
      ") AND NOT EXISTS (SELECT 1 FROM KEMTO_FIN.PAGAMENTO_TITULO P WHERE "
      "P.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO AND "
      "P.SEQUENCIAL_TITULO_PAGAR > 0) "
      "ORDER BY Data, Codigo_Fornecedor, Documento ");
  q.Open();
  rel.FontSize = 8;
  rel.Preview();
}

void TF_Impressao_Cheque_Pradone::b_relacaoClick() {
  // Outside a run the list covers the account's rows still to print, at most the range.
  movimentos_impressos.clear();
  for (const ChequePendente& c : ConsultaCheques()) {
    if (!movimentos_impressos.empty()) movimentos_impressos += ",";
    movimentos_impressos += std::to_string(c.movimento);
  }
  MostraRelacao();
}

void TF_Impressao_Cheque_Pradone::SpeedButton2Click() {
  if (DBGrid1->SelectedRows.empty()) {
    ui::MessageDlg("ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !",
                   ui::MsgDlgType::Information, ui::mbOK);
    throw EAbort();
  }
  auto dialogo = ui::CreateForm<TF_Relatorio_Recibo>(this);
  dialogo->ShowModal();
}

}  // namespace kb::printing
