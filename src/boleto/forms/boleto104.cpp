// The form of bank 104 (CAIXA), TBoleto104: the standard design in the bank's own layout. Every
// section carries the CAIXA logo and no bank-name text; the payer's receipt (23 pixels higher)
// always carries the digitable line and, at its foot, the bank's customer-service notice; the
// cells have the bank's captions, there is no CIP cell, the document-date column is narrower,
// the instruction memos are narrower and smaller. Then its filler.
#include "boleto/forms/boleto5.h"
#include "boleto/forms/formularios.h"
#include "boleto/forms/grade.h"
#include "boleto/forms/logos.h"
#include "boleto/forms/passos.h"
#include "boleto/titulo.h"
#include "platform/text.h"

namespace kb::boleto::forms {

namespace {

struct Identificacao {
  const char* rotulo;
  double rl, rt, rw, rh, pontos;
  const char* logo;
  double il, it, iw, ih;
};

// Bank name label and logo of each section (delivery, receipt, registration, compensation).
constexpr Identificacao kIdentificacao[] = {
    {"txtNomeBancoEntrega", 3, 15, 137, 16, 9, "imgNomeBancoEntrega", 3, 3, 136, 32},
    {"txtNomeBanco", 0, 10, 136, 19, 10, "imgNomeBanco", 1, 2, 134, 32},
    {"txtNomeBanco2", 0, 1, 136, 30, 10, "imgNomeBanco2", 1, -1, 132, 32},
    {"txtNomeBanco3", 0, 10, 136, 19, 10, "imgNomeBanco3", 1, 2, 132, 32},
};

// The bank's captions, in the receipt, registration and compensation sections.
constexpr std::pair<const char*, const char*> kLegendas[] = {
    {"lblLocalPagamento", "Local de Pagamento"},
    {"lblEspecieMoeda", "Espécie Moeda"},
    {"lblQuantidadeMoeda", "Quantidade Moeda "},
    {"lblValorMoeda", "xValor"},
    {"lblValorDescontoAbatimento", "(-) Desconto"},
    {"lblOutrasDeducoes", "(-) Outras Deduções/Abatimentos"},
};

void Mover(report::FormElement& e, double left, double width) {
  e.Left = left;
  e.Width = width;
}

}  // namespace

std::unique_ptr<report::FormReport> CriarBoleto104() {
  auto form = DesenhoPadrao("TBoleto104", false);
  report::FormReport& f = *form;
  f.Preview = {500, 500, 0, 0, false, true, "PDF", {}};
  f.GetBand(kBandaRecibo).Height = 390;
  f.GetBand(kBandaCompensacao).Height = 380;
  const report::Picture logo = LogoBanco("caixa");
  const char* bandas[] = {kBandaEntrega, kBandaRecibo, kBandaRegistro, kBandaCompensacao};
  for (int s = 0; s < 4; ++s) {
    const Identificacao& id = kIdentificacao[s];
    report::FormLabel& nome = f.Label(id.rotulo);
    nome.Left = id.rl;
    nome.Top = id.rt;
    nome.Width = id.rw;
    nome.Height = id.rh;
    nome.Font = {id.pontos, true};
    Logo(f.GetBand(bandas[s]), id.logo, id.il, id.it, id.iw, id.ih, logo);
  }
  f.Label("lblLocalPagamentoEntrega").Caption = "Local de Pagamento";

  // The receipt: the digitable line always, the caption at the top right, the bank's notice.
  report::FormBand& recibo = f.GetBand(kBandaRecibo);
  recibo.Remove("txtLinhaDigitavel");
  recibo.Remove("lblReciboPagador");
  auto& linha = recibo.Add<report::FormLabel>("txtLinhaDigitavel4", 224, 16, 481, 19);
  linha.Font = {12, false};
  linha.Alignment = report::FormAlign::Center;
  report::FormLabel& sacado = f.Label("lblReciboSacado");
  sacado.Left = 581;
  sacado.Top = 1;
  sacado.Width = 125;
  sacado.Height = 19;
  sacado.Font = {9, false};
  auto& sac = recibo.Add<report::FormMemo>("QRMemo1", 43, 343, 633, 36);
  sac.Font = {7, false};
  sac.Alignment = report::FormAlign::Center;
  sac.Lines.Add("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)");
  sac.Lines.Add("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492");
  sac.Lines.Add("Ouvidoria: 0800 725 7474 - www.caixa.gov.br");

  for (const char* s : {"", "2", "3"}) {
    const std::string x = s;
    for (auto [nome, texto] : kLegendas) f.Label(nome + x).Caption = texto;
    f.Label(x.empty() ? "lblValorMoraMulta" : "lblMoraMulta" + x).Caption = "(+) Mora/Multa/Juros";
    // No CIP; the document date narrower, the columns after it further left.
    report::FormBand& band = f.Label("txtCIP" + x).Band();
    band.Remove("txtCIP" + x);
    band.Remove("lblCIP" + x);
    band.Remove("lnCIP" + x);
    f.Label("txtDataDocumento" + x).Width = 100;
    f.Label("lblDataDocumento" + x).Width = 100;
    f.Rule("lnDataDocumento" + x).Left = 111;
    Mover(f.Label("lblNumeroDocumento" + x), 114, 114);
    Mover(f.Label("txtNumeroDocumento" + x), 113, 116);
    Mover(f.Label("txtUsoBanco" + x), 2, 107);
    f.Rule("lnUsoBanco" + x).Left = 111;
    Mover(f.Label("lblCarteira" + x), 114, 55);
    Mover(f.Label("txtCarteira" + x), 113, 57);
    f.Rule("lnCarteira" + x).Left = 170;
    Mover(f.Label("lblEspecieMoeda" + x), 173, 54);
    Mover(f.Label("txtEspecieMoeda" + x), 172, 55);
    report::FormMemo& memo = f.Memo("txtInstrucoes" + x);
    memo.Width = 500;
    memo.Font.Size = 6;
  }
  report::FormImage& barras = f.Image("imgCodigoBarras3");
  barras.Left = 21;
  barras.Width = 413;
  barras.Height = 50;
  return form;
}

namespace {

constexpr LugarNome kComEndereco[] = {{}, {61, 74, 48, 63}, {59, 72, 48, 61}, {63, 76, 48, 65}};
constexpr LugarNome kSemEndereco[] = {{}, {71, 74, 8, 61}, {68, 72, 8, 59}, {72, 76, 8, 61}};

std::string Cabecalho(const TkbTitulo& t, int secao) {
  if (t.Cedente.ContaBancaria.BoletoResponsabilidade != "S")
    return "Instruções (Texto de Responsabilidade do Beneficiário)";
  return secao == 2 ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                    : "Instruções (Texto de Responsabilidade do Sacador/Avalista)";
}

void PreencherSecao(report::FormReport& f, const TkbTitulo& t, const Trabalho& w,
           const StringList& linhas, int secao) {
  const Celulas c(f, kSufixos[secao]);
  const TkbBanco& banco = t.Cedente.ContaBancaria.Banco;
  c.Texto("txtNomeBanco", "");
  c.Texto("lblLocalPagamento", "Local de Pagamento");
  c.Texto("txtCodigoBanco", banco.Codigo() + "-" + banco.Digito());
  c.Texto("txtLocalPagamento", AnsiUpperCase(t.LocalPagamento));
  c.Texto("txtNomeCedente", NomeBeneficiario(t, true, true));
  PosicionarEndereco(f, c.Sufixo(), t.Cedente.EnderecoCedente, kComEndereco[secao],
                     kSemEndereco[secao]);
  c.Texto("lblInstrucoes", Cabecalho(t, secao));
  Comuns regras;
  regras.especie_documento = w.EspecieDocumento;
  CelulasComuns(c, t, w, regras, linhas);
  c.Texto("txtCarteira", w.Carteira);
  ColunaValores(c, t);
  if (secao != 2) Avalista(c, t);
}

}  // namespace

void PreencherBoleto104(TkbTitulo& t, report::FormReport& f) {
  Trabalho w = TextosIniciais(t);
  FormatarTextos(t, w, false);
  const StringList linhas = LinhasInstrucao(t, false, 3);
  f.ReportTitle = TituloRelatorio(t);
  const TkbBanco& banco = t.Cedente.ContaBancaria.Banco;
  report::FormBand& entrega = f.GetBand(kBandaEntrega);
  entrega.Enabled = t.ImprimeComprovanteEntrega != aNao;
  if (entrega.Enabled) {
    f.Label("txtNomeBancoEntrega").Caption.clear();
    f.Label("lblLocalPagamentoEntrega").Caption = "Local de Pagamento";
    CelulasEntrega(f, t, w,
                   {banco.Codigo() + "-" + banco.Digito(), AnsiUpperCase(t.LocalPagamento),
                    NomeBeneficiario(t, true, false)});
  }
  PreencherSecao(f, t, w, linhas, 1);
  report::FormBand& registro = f.GetBand(kBandaRegistro);
  registro.Enabled = t.ImprimeFichaRegistro != tNao;
  if (registro.Enabled) PreencherSecao(f, t, w, linhas, 2);
  PreencherSecao(f, t, w, linhas, 3);
  LinhaEBarras(t, f.Label("txtLinhaDigitavel3"), f.Image("imgCodigoBarras3"));
  f.Label("txtLinhaDigitavel4").Caption = f.Label("txtLinhaDigitavel3").Caption;
}

}  // namespace kb::boleto::forms
