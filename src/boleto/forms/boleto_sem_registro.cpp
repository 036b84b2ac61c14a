// The unregistered form of bank 399 (HSBC), TBoletoSemRegistro: the standard design with the
// header "CNR - COBRANÇA NÃO REGISTRADA", the HSBC logo drawn over the bank's name, an
// installment cell beside the due date, the beneficiary's address on the payer's receipt (whose
// rows from the document row down lie 30 pixels lower), no beneficiary-address or CIP cells,
// and the older captions "Cedente", "Sacado", "Data de Emissão". Then its filler: an
// unregistered title prints no acceptance, document species, processing date or write-off
// code, its nosso número without a check digit and the species of money "REAL".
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
  double il, it;
};

// The bank's name and, drawn after it at the same place, the logo (108 × 27, not stretched).
constexpr Identificacao kIdentificacao[] = {
    {"txtNomeBancoEntrega", 2, 5, 137, 29, 9, "imgNomeBancoEntrega", 17, 7},
    {"txtNomeBanco", 0, 5, 136, 30, 10, "imgNomeBanco", 17, 6},
    {"txtNomeBanco2", 0, 1, 136, 30, 10, "imgNomeBanco2", 17, 2},
    {"txtNomeBanco3", -1, 6, 136, 30, 10, "imgNomeBanco03", 17, 6},
};

struct Parcela {
  double legenda_top, parcela_top, parcela_h, vencimento_top, vencimento_h;
  double deducoes_top, acrescimos_top;
};
// Receipt, registration, compensation.
constexpr Parcela kParcela[] = {
    {36, 46, 17, 46, 17, 187, 236},
    {32, 43, 18, 43, 16, 155, 202},
    {37, 47, 16, 47, 16, 159, 206},
};

void Rotulo(report::FormLabel& l, double left, double top, double width, double height,
            double pontos, report::FormAlign alinhamento, bool negrito = false) {
  l.Left = left;
  l.Top = top;
  l.Width = width;
  l.Height = height;
  l.Font = {pontos, negrito};
  l.Alignment = alinhamento;
}

}  // namespace

std::unique_ptr<report::FormReport> CriarBoletoSemRegistro() {
  auto form = DesenhoPadrao("TBoletoSemRegistro", false);
  report::FormReport& f = *form;
  using report::FormAlign;
  const report::Picture logo = LogoBanco("hsbc");
  const char* bandas[] = {kBandaEntrega, kBandaRecibo, kBandaRegistro, kBandaCompensacao};
  for (int s = 0; s < 4; ++s) {
    const Identificacao& id = kIdentificacao[s];
    Rotulo(f.Label(id.rotulo), id.rl, id.rt, id.rw, id.rh, id.pontos, FormAlign::Center, true);
    Logo(f.GetBand(bandas[s]), id.logo, id.il, id.it, 108, 27, logo, false);
  }

  // The receipt: its rows from the document row down 30 lower, then its own header and
  // beneficiary block.
  report::FormBand& recibo = f.GetBand(kBandaRecibo);
  recibo.Height = 388;
  for (const auto& e : recibo.Elements()) {
    if (e->Top >= 83) e->Top += 30;
    else if (e->GetKind() == report::FormElement::Kind::Rule && e->Top + e->Height > 83)
      e->Height += 30;  // the right-hand column's rule runs on down
  }
  recibo.Remove("txtLinhaDigitavel");
  recibo.Remove("lblReciboPagador");
  recibo.Remove("txtEnderecoCedente");
  auto& cnr = recibo.Add<report::FormLabel>("lblCNR", 0, 0, 0, 0);
  // 3 pixels wider than designed: Helvetica sets the caption 2 pixels wider than the screen did.
  Rotulo(cnr, 222, 14, 288, 19, 12, FormAlign::Right);
  cnr.Caption = "CNR - COBRANÇA NÃO REGISTRADA";
  report::FormLabel& sacado = f.Label("lblReciboSacado");
  Rotulo(sacado, 406, 14, 296, 19, 12, FormAlign::Right);
  sacado.Caption = "Recibo do Sacado";
  Rotulo(f.Label("lblNomeCedente"), 2, 61, 510, 11, 6, FormAlign::Left);
  Rotulo(f.Label("txtNomeCedente"), 8, 71, 502, 15, 8.25, FormAlign::Left);
  for (auto [nome, top] : {std::pair{"txtCedenteRuaNumeroComplementoBairro", 86.0},
                           {"txtCedenteCEPEstado", 100.0}}) {
    auto& l = recibo.Add<report::FormLabel>(nome, 8, top, 475, 15);
    l.Font = {8, false};
  }
  Rotulo(f.Label("txtAgenciaCodigoCedente"), 510, 71, 179, 15, 8.25, FormAlign::Right);
  auto& uso = recibo.Add<report::FormLabel>("lbUsoBanco", 516, 86, 190, 13);
  uso.Caption = "Para Uso do Banco";
  uso.Font = report::FormFont::FromPixels(kLegenda);
  f.Label("lblBancoPagador").Caption = "banco sacado.";

  // Installment beside the due date; the beneficiary's name across its column; the captions.
  for (int s = 1; s < 4; ++s) {
    const std::string x = kSufixos[s];
    const Parcela& p = kParcela[s - 1];
    report::FormBand& band = f.GetBand(bandas[s]);
    auto& legenda = band.Add<report::FormLabel>("lblParcela" + x, 516, p.legenda_top, 80, 10);
    legenda.Caption = "Parcela";
    legenda.Font = report::FormFont::FromPixels(kLegenda);
    Rotulo(band.Add<report::FormLabel>("txtParcela" + x, 0, 0, 0, 0), 519, p.parcela_top, 78,
           p.parcela_h, 9, FormAlign::Center, true);
    auto& divisa = band.Add<report::FormRule>("", 604, p.legenda_top - 2, 1, 25);
    divisa.Pen = 1;
    Rotulo(f.Label("lblVencimento" + x), 608, p.legenda_top, 53, 10, 6, FormAlign::Left);
    Rotulo(f.Label("txtDataVencimento" + x), 615, p.vencimento_top, 98, p.vencimento_h, 9,
           FormAlign::Center, true);
    f.Label("lblOutrasDeducoes" + x).Top = p.deducoes_top;
    f.Label("lblOutrosAcrescimos" + x).Top = p.acrescimos_top;
    band.Remove("txtCIP" + x);
    band.Remove("lblCIP" + x);
    band.Remove("lnUsoBanco" + x);
    Rotulo(f.Label("lblUsoBanco" + x), 2, f.Label("lblUsoBanco" + x).Top, 129, 10, 6,
           FormAlign::Left);
    Rotulo(f.Label("txtUsoBanco" + x), 8, f.Label("txtUsoBanco" + x).Top, 117, 13, 8.25,
           FormAlign::Center);
    f.Label("lblNomeCedente" + x).Caption = "Cedente";
    f.Label("lblSacado" + x).Caption = "Sacado";
    f.Label("lblSacadoCPFCGC" + x).Caption = "CPF/CNPJ do Sacado";
    f.Label("lblDataDocumento" + x).Caption = "Data de Emissão";
    f.Label("lblAgenciaCodigoCedente" + x).Caption = "Agência/Código Cedente";
    if (s > 1) {
      band.Remove("txtEnderecoCedente" + x);
      report::FormLabel& nome = f.Label("txtNomeCedente" + x);
      Rotulo(nome, s == 2 ? 8 : 6, s == 2 ? 68 : 72, 502, 15, 8.25, FormAlign::Left);
      report::FormLabel& leg = f.Label("lblNomeCedente" + x);
      leg.Top = s == 2 ? 59 : 61;
      leg.Width = 510;
    }
  }
  f.Label("lblSacadoEntrega").Caption = "Sacado";
  f.Label("lblNomeCedenteEntrega").Caption = "Cedente";
  f.Label("lblAgenciaCodigoCedenteEntrega").Caption = "Agência/Código Cedente";
  f.Image("imgCodigoBarras3").Width = 389;
  return form;
}

namespace {

std::string NomeCedente(const TkbTitulo& t) {
  std::string nome = NomeBeneficiario(t, true, false);
  if (t.Cedente.ContaBancaria.BancoCorrespondente != "707" && !t.Cedente.NumeroCPFCGC.empty())
    nome += "      CNPJ: " + t.Cedente.NumeroCPFCGC;
  return nome;
}

constexpr const char* kLocal = "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";

void PreencherSecao(report::FormReport& f, const TkbTitulo& t, const Trabalho& w,
           const StringList& linhas, int secao) {
  const Celulas c(f, kSufixos[secao]);
  const TkbBanco& banco = t.Cedente.ContaBancaria.Banco;
  c.Texto("txtNomeBanco", banco.Nome());
  c.Texto("lblLocalPagamento", kLocal);
  c.Texto("txtCodigoBanco", banco.Codigo() + "-" + banco.Digito());
  c.Texto("txtLocalPagamento", AnsiUpperCase(t.LocalPagamento));
  c.Texto("txtParcela", t.Parcela);
  if (secao == 1) {
    c.Texto("txtCedenteRuaNumeroComplementoBairro", t.Cedente.Endereco.Rua);
    c.Texto("txtCedenteCEPEstado", t.Cedente.Endereco.Complemento);
  }
  c.Texto("txtNomeCedente", NomeCedente(t));
  c.Texto("lblInstrucoes", CabecalhoInstrucoes(t));
  Comuns regras;
  regras.especie_moeda = "REAL";
  regras.aceite_especie_processamento = false;
  regras.codigo_baixa = false;
  CelulasComuns(c, t, w, regras, linhas);
  c.Texto("txtCarteira", w.Carteira);
  ColunaValores(c, t);
  if (secao != 2) Avalista(c, t);
}

}  // namespace

void PreencherBoletoSemRegistro(TkbTitulo& t, report::FormReport& f) {
  Trabalho w = TextosIniciais(t, false);
  FormatarTextos(t, w, true);
  const StringList linhas = LinhasInstrucao(t, false, 2);
  const TkbBanco& banco = t.Cedente.ContaBancaria.Banco;
  f.ReportTitle = "Cobrança - " + t.NumeroDocumento + " - " + banco.Nome() +
                  " - Sacado: " + t.Sacado.Nome;
  report::FormBand& entrega = f.GetBand(kBandaEntrega);
  entrega.Enabled = t.ImprimeComprovanteEntrega != aNao;
  if (entrega.Enabled) {
    f.Label("txtNomeBancoEntrega").Caption = banco.Nome();
    f.Label("lblLocalPagamentoEntrega").Caption = kLocal;
    CelulasEntrega(f, t, w,
                   {banco.Codigo() + "-" + banco.Digito(), AnsiUpperCase(t.LocalPagamento),
                    NomeBeneficiario(t, true, false), "REAL"});
  }
  PreencherSecao(f, t, w, linhas, 1);
  report::FormBand& registro = f.GetBand(kBandaRegistro);
  registro.Enabled = t.ImprimeFichaRegistro != tNao;
  if (registro.Enabled) PreencherSecao(f, t, w, linhas, 2);
  PreencherSecao(f, t, w, linhas, 3);
  LinhaEBarras(t, f.Label("txtLinhaDigitavel3"), f.Image("imgCodigoBarras3"));
}

}  // namespace kb::boleto::forms
