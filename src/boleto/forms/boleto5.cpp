// The standard boleto form TBoleto: its design (the grid of the compensation section, which the
// payer's receipt repeats one pixel higher and the registration section five pixels higher, and
// the delivery receipt's own smaller grid), the logos of its banks, and its filler.
#include "boleto/forms/boleto5.h"

#include "boleto/forms/formularios.h"
#include "boleto/forms/grade.h"
#include "boleto/forms/logos.h"
#include "boleto/forms/passos.h"
#include "boleto/titulo.h"
#include "platform/errors.h"
#include "platform/image/qrcode.h"
#include "platform/text.h"

namespace kb::boleto::forms {

namespace {

using report::FormAlign;
constexpr FormAlign E = FormAlign::Left;
constexpr FormAlign C = FormAlign::Center;
constexpr FormAlign D = FormAlign::Right;
constexpr FormAlign J = FormAlign::Justify;
constexpr unsigned LR = report::kFrameLeft | report::kFrameRight;
constexpr unsigned RE = kRecibo, RG = kRegistro, CO = kCompensacao, T = kTodas;
constexpr unsigned RC = kRecibo | kCompensacao, GC = kRegistro | kCompensacao;

// The grid of the payer's receipt, the registration section and the compensation section, in
// the compensation section's coordinates. Rules are 2 high (horizontal) or 1 wide (vertical)
// with a 1-pixel pen; the header's rule has a 2-pixel pen.
// clang-format off
constexpr Celula kGrade[] = {
    // Header: bank name (over the logos), bank code, digitable line or the section's title.
    {T, Tipo::Dado, "txtNomeBanco", -1, 6, 136, 28, 13, true, C, "txtNomeBanco"},
    {T, Tipo::Dado, "txtCodigoBanco", 136, 6, 84, 28, 24, true, C, "txtCodigoBanco", LR},
    {CO, Tipo::Dado, "txtLinhaDigitavel", 225, 6, 481, 28, 16, false, C, "txtLinhaDigitavel"},
    {RE, Tipo::Legenda, "lblReciboPagador", 225, 0, 481, 16, 13, false, D, "Recibo do Pagador"},
    {RE, Tipo::Dado, "txtLinhaDigitavel", 225, 16, 481, 19, 15, false, D, "txtLinhaDigitavel"},
    {RE, Tipo::Legenda, "lblReciboSacado", 225, 16, 481, 19, 15, false, D, "Recibo do Pagador"},
    {RG, Tipo::Legenda, "lblFichaRegistro", 225, 13, 481, 19, 15, false, D, "Ficha de Registro"},
    {T, Tipo::ReguaH, "", 0, 34, 718, 2, 2},
    // Payment place and due date.
    {T, Tipo::Legenda, "lblLocalPagamento", 2, 37, 510, 10, 0, false, E,
     "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"},
    {T, Tipo::Dado, "txtLocalPagamento", 8, 47, 502, 13, 0, false, E, "txtLocalPagamento"},
    {T, Tipo::Legenda, "lblVencimento", 516, 37, 190, 10, 0, false, E, "Vencimento"},
    {T, Tipo::Dado, "txtDataVencimento", 510, 47, 179, 14, 12, true, D, "txtDataVencimento"},
    {T, Tipo::ReguaH, "", 0, 60, 718, 2},
    // Beneficiary, its address, agency and beneficiary code.
    {T, Tipo::Legenda, "lblNomeCedente", 2, 65, 43, 10, 0, false, E, "Beneficiário"},
    {T, Tipo::Dado, "txtNomeCedente", 48, 63, 457, 13, 0, false, E, "txtNomeCedente"},
    {T, Tipo::Dado, "txtEnderecoCedente", 2, 76, 503, 9, 7, false, E, "txtEnderecoCedente"},
    {T, Tipo::Legenda, "lblAgenciaCodigoCedente", 516, 62, 190, 10, 0, false, E,
     "Agência/Código Beneficiário"},
    {T, Tipo::Dado, "txtAgenciaCodigoCedente", 510, 72, 179, 13, 0, false, D,
     "txtAgenciaCodigoCedente"},
    {T, Tipo::ReguaH, "", 0, 84, 718, 2},
    // Document date, number, species, acceptance, processing date, nosso número.
    {T, Tipo::Legenda, "lblDataDocumento", 2, 86, 118, 10, 0, false, E, "Data do Documento"},
    {T, Tipo::Dado, "txtDataDocumento", 8, 96, 117, 13, 0, false, C, "txtDataDocumento"},
    {T, Tipo::ReguaV, "lnDataDocumento", 126, 85, 1, 23},
    {T, Tipo::Legenda, "lblNumeroDocumento", 128, 86, 100, 10, 0, false, E, "Número do Documento"},
    {T, Tipo::Dado, "txtNumeroDocumento", 128, 96, 103, 13, 0, false, C, "txtNumeroDocumento"},
    {T, Tipo::ReguaV, "", 229, 85, 1, 23},
    {T, Tipo::Legenda, "lblEspecieDocumento", 231, 86, 77, 10, 0, false, E, "Espécie Doc."},
    {T, Tipo::Dado, "txtEspecieDocumento", 230, 96, 79, 13, 0, false, C, "txtEspecieDocumento"},
    {T, Tipo::ReguaV, "", 309, 85, 1, 23},
    {T, Tipo::Legenda, "lblAceite", 311, 86, 68, 10, 0, false, E, "Aceite"},
    {T, Tipo::Dado, "txtAceite", 310, 96, 71, 13, 0, false, C, "txtAceite"},
    {T, Tipo::ReguaV, "", 380, 85, 1, 23},
    {T, Tipo::Legenda, "lblDataProcessamento", 382, 86, 126, 10, 0, false, E,
     "Data do Processamento"},
    {T, Tipo::Dado, "txtDataProcessamento", 381, 96, 128, 13, 0, false, C, "txtDataProcessamento"},
    {T, Tipo::Legenda, "lblNossoNumero", 516, 86, 190, 10, 0, false, E, "Nosso Número"},
    {T, Tipo::Dado, "txtNossoNumero", 510, 96, 179, 13, 0, false, D, "txtNossoNumero"},
    {T, Tipo::ReguaH, "", 0, 108, 718, 2},
    // Bank use, CIP, portfolio, species, quantity and value of money, document value.
    {T, Tipo::Legenda, "lblUsoBanco", 2, 110, 91, 10, 0, false, E, "Uso do Banco"},
    {T, Tipo::Dado, "txtUsoBanco", 2, 120, 91, 13, 0, false, C, "txtUsoBanco"},
    {T, Tipo::ReguaV, "lnUsoBanco", 96, 109, 1, 23},
    {T, Tipo::Legenda, "lblCIP", 99, 110, 25, 10, 0, false, E, "CIP"},
    {T, Tipo::Dado, "txtCIP", 99, 120, 25, 13, 0, false, C, "txtCIP"},
    {T, Tipo::ReguaV, "lnCIP", 126, 109, 1, 23},
    {T, Tipo::Legenda, "lblCarteira", 128, 110, 48, 10, 0, false, E, "Carteira"},
    {T, Tipo::Dado, "txtCarteira", 128, 120, 53, 13, 0, false, C, "txtCarteira"},
    {T, Tipo::ReguaV, "lnCarteira", 177, 109, 1, 23},
    {T, Tipo::Legenda, "lblEspecieMoeda", 179, 110, 50, 10, 0, false, E, "Espécie"},
    {T, Tipo::Dado, "txtEspecieMoeda", 179, 120, 52, 13, 0, false, C, "txtEspecieMoeda"},
    {T, Tipo::ReguaV, "", 229, 109, 1, 23},
    {T, Tipo::Legenda, "lblQuantidadeMoeda", 231, 110, 148, 10, 0, false, E, "Quantidade"},
    {T, Tipo::Dado, "txtQuantidadeMoeda", 230, 120, 153, 13, 0, false, C, "txtQuantidadeMoeda"},
    {T, Tipo::ReguaV, "", 380, 109, 1, 23},
    {T, Tipo::Legenda, "lblValorMoeda", 382, 110, 126, 10, 0, false, E, "Valor"},
    {T, Tipo::Dado, "txtValorMoeda", 381, 120, 128, 13, 0, false, C, "txtValorMoeda"},
    {T, Tipo::Legenda, "lblValorDocumento", 516, 110, 190, 10, 0, false, E,
     "(=) Valor do Documento"},
    {T, Tipo::Dado, "txtValorDocumento", 510, 120, 179, 13, 12, true, D, "txtValorDocumento"},
    {T, Tipo::ReguaH, "", 0, 132, 718, 2},
    // Instructions; the right-hand column of values.
    {T, Tipo::Legenda, "lblInstrucoes", 2, 134, 508, 10, 0, false, E, "Instruções"},
    {T, Tipo::Memo, "txtInstrucoes", 8, 145, 502, 105, 9, false, J, "txtInstrucoes"},
    {T, Tipo::Legenda, "lblValorDescontoAbatimento", 516, 134, 190, 10, 0, false, E,
     "(-) Desconto/Abatimento"},
    {T, Tipo::Dado, "txtValorDescontoAbatimento", 510, 144, 179, 13, 0, false, D,
     "txtValorDescontoAbatimento"},
    {T, Tipo::ReguaH, "", 510, 156, 208, 2},
    {T, Tipo::Legenda, "lblOutrasDeducoes", 516, 158, 190, 10, 0, false, E, "(-) Outras Deduções"},
    {T, Tipo::Dado, "txtValorDescontoAbatimentoB", 510, 168, 179, 13, 0, false, D,
     "txtValorDescontoAbatimentoB"},
    {T, Tipo::ReguaH, "", 510, 180, 208, 2},
    {RE, Tipo::Legenda, "lblValorMoraMulta", 516, 182, 190, 10, 0, false, E, "(+) Mora/Multa"},
    {GC, Tipo::Legenda, "lblMoraMulta", 516, 182, 190, 10, 0, false, E, "(+) Mora/Multa"},
    {T, Tipo::Dado, "txtValorMoraMulta", 510, 191, 179, 13, 0, false, D, "txtValorMoraMulta"},
    {T, Tipo::ReguaH, "", 510, 204, 208, 2},
    {T, Tipo::Legenda, "lblOutrosAcrescimos", 516, 206, 190, 10, 0, false, E,
     "(+) Outros Acréscimos"},
    {T, Tipo::Dado, "txtValorMoraMultaB", 510, 216, 179, 13, 0, false, D, "txtValorMoraMultaB"},
    {T, Tipo::ReguaH, "", 510, 228, 208, 2},
    {T, Tipo::Legenda, "lblValorCobrado", 516, 230, 190, 10, 0, false, E, "(=) Valor Cobrado"},
    {T, Tipo::Dado, "txtValorCobrado", 510, 240, 179, 13, 0, false, D, "txtValorCobrado"},
    {T, Tipo::ReguaV, "", 510, 35, 1, 218},
    {T, Tipo::ReguaH, "", 0, 253, 718, 2},
    // Payer, its document and the write-off code; the guarantor.
    {T, Tipo::Legenda, "lblSacado", 1, 255, 30, 10, 0, false, E, "Pagador"},
    {T, Tipo::Dado, "txtSacadoNome", 32, 256, 475, 13, 0, false, E, "txtSacadoNome"},
    {T, Tipo::Dado, "txtSacadoRuaNumeroComplemento", 32, 270, 475, 13, 0, false, E,
     "txtSacadoRuaNumeroComplemento"},
    {T, Tipo::Dado, "txtSacadoCEPBairroCidadeEstado", 32, 284, 475, 13, 0, false, E,
     "txtSacadoCEPBairroCidadeEstado"},
    {T, Tipo::Legenda, "lblSacadoCPFCGC", 516, 255, 190, 10, 0, false, E, "CPF/CNPJ do Pagador"},
    {T, Tipo::Dado, "txtSacadoCPFCGC", 528, 265, 181, 13, 0, false, E, "txtSacadoCPFCGC"},
    {T, Tipo::Legenda, "lblCodigoBaixa", 516, 279, 190, 10, 0, false, E, "Código de Baixa"},
    {T, Tipo::Dado, "txtCodigoBaixa", 528, 289, 181, 13, 0, false, E, "txtCodigoBaixa"},
    {RC, Tipo::Legenda, "lblSacadoAvalista", 2, 298, 66, 10, 0, false, E, "Sacador / Avalista "},
    {RC, Tipo::Dado, "txtSacadoAvalistaNome", 70, 298, 306, 11, 8, true, E,
     "txtSacadoAvalistaNome"},
    {RC, Tipo::Dado, "txtSacadoAvalistaCPFCGC", 381, 298, 121, 11, 8, true, E,
     "txtSacadoAvalistaCPFCGC"},
    {T, Tipo::ReguaV, "", 510, 254, 1, 56},
    {T, Tipo::ReguaH, "", 0, 310, 718, 2},
    // Foot: the authentication and the bars; the receipt's cheque notice.
    {CO, Tipo::Legenda, "lblAutenticacao", 516, 312, 190, 10, 0, false, E,
     "Autenticação mecânica - Ficha de Compensação"},
    {CO, Tipo::Imagem, "imgCodigoBarras", 0, 316, 415, 49},
    {RE, Tipo::Legenda, "lblAutenticacao", 516, 312, 190, 10, 0, false, E, "Autenticação mecânica"},
    {RE, Tipo::Legenda, "lblRecebimentoCheque", 2, 313, 500, 10, 0, false, E,
     "Recebimento através do cheque núm.                             do banco"},
    {RE, Tipo::Legenda, "lblQuitacaoCheque", 2, 324, 500, 10, 0, false, E,
     "Esta quitação só terá validade após o pagamento do cheque pelo"},
    {RE, Tipo::Legenda, "lblBancoPagador", 2, 335, 500, 10, 0, false, E, "banco pagador."},
};

// The delivery receipt's grid (its names take the suffix "Entrega").
constexpr Celula kEntrega[] = {
    {T, Tipo::Dado, "txtNomeBanco", -1, 6, 136, 28, 21, true, C, "txtNomeBanco"},
    {T, Tipo::Dado, "txtCodigoBanco", 136, 6, 84, 28, 21, true, C, "txtCodigoBanco", LR},
    {T, Tipo::Legenda, "lblComprovante", 225, 12, 481, 19, 15, false, D, "Comprovante de Entrega"},
    {T, Tipo::ReguaH, "", 0, 34, 718, 2, 2},
    {T, Tipo::Legenda, "lblNomeCedente", 2, 37, 350, 10, 0, false, E, "Beneficiário"},
    {T, Tipo::Dado, "txtNomeCedente", 8, 47, 352, 13, 0, false, E, "txtNomeCedente"},
    {T, Tipo::ReguaV, "", 362, 35, 1, 101},
    {T, Tipo::Legenda, "lblAgenciaCodigoCedente", 366, 37, 142, 10, 0, false, E,
     "Agência/Código Beneficiário"},
    {T, Tipo::Dado, "txtAgenciaCodigoCedente", 364, 47, 144, 13, 0, false, C,
     "txtAgenciaCodigoCedente"},
    {T, Tipo::ReguaV, "", 510, 35, 1, 52},
    {T, Tipo::Legenda, "lblNossoNumero", 516, 37, 190, 10, 0, false, E, "Nosso Número"},
    {T, Tipo::Dado, "txtNossoNumero", 510, 47, 179, 13, 0, false, D, "txtNossoNumero"},
    {T, Tipo::ReguaH, "", 0, 61, 718, 2},
    {T, Tipo::Legenda, "lblSacado", 2, 63, 350, 10, 0, false, E, "Pagador"},
    {T, Tipo::Dado, "txtSacadoNome", 8, 73, 352, 13, 0, false, E, "txtSacadoNome"},
    {T, Tipo::Legenda, "lblVencimento", 366, 63, 142, 10, 0, false, E, "Vencimento"},
    {T, Tipo::Dado, "txtDataVencimento", 364, 73, 144, 13, 0, false, C, "txtDataVencimento"},
    {T, Tipo::Legenda, "lblValorDocumento", 516, 63, 190, 10, 0, false, E, "Valor do Documento"},
    {T, Tipo::Dado, "txtValorDocumento", 510, 73, 179, 13, 0, false, D, "txtValorDocumento"},
    {T, Tipo::ReguaH, "", 0, 86, 718, 2},
    {T, Tipo::Legenda, "lblNumeroDocumento", 2, 88, 118, 10, 0, false, E, "N. do Documento"},
    {T, Tipo::Dado, "txtNumeroDocumento", 8, 98, 114, 13, 0, false, E, "txtNumeroDocumento"},
    {T, Tipo::ReguaV, "", 124, 87, 1, 24},
    {T, Tipo::Legenda, "lblEspecieMoeda", 127, 88, 80, 10, 0, false, E, "Espécie Moeda"},
    {T, Tipo::Dado, "txtEspecieMoeda", 126, 98, 82, 13, 0, false, C, "txtEspecieMoeda"},
    {T, Tipo::ReguaV, "", 210, 87, 1, 24},
    {T, Tipo::Legenda, "lblDataProcessamento", 213, 88, 145, 10, 0, false, E, "Data Processamento"},
    {T, Tipo::Dado, "txtDataProcessamento", 212, 98, 148, 13, 0, false, C,
     "txtDataProcessamento"},
    {T, Tipo::ReguaH, "", 0, 111, 362, 2},
    {T, Tipo::Legenda, "lblLocalPagamento", 2, 113, 358, 10, 0, false, E, "Local de Pagamento"},
    {T, Tipo::Dado, "txtLocalPagamento", 8, 123, 352, 13, 0, false, E, "txtLocalPagamento"},
    {T, Tipo::ReguaH, "", 0, 136, 362, 2},
    {T, Tipo::Legenda, "", 2, 138, 200, 10, 0, false, E, "Recebi(emos) o bloqueto"},
    {T, Tipo::ReguaV, "", 206, 137, 1, 39},
    {T, Tipo::Legenda, "", 210, 138, 60, 10, 0, false, E, "Data"},
    {T, Tipo::ReguaH, "", 0, 156, 362, 2},
    {T, Tipo::Legenda, "", 2, 158, 200, 10, 0, false, E, "Assinatura"},
    {T, Tipo::Legenda, "", 210, 158, 60, 10, 0, false, E, "Data"},
    {T, Tipo::ReguaV, "", 272, 157, 1, 19},
    {T, Tipo::Legenda, "", 276, 158, 84, 10, 0, false, E, "Entregador"},
    {T, Tipo::Legenda, "", 368, 89, 346, 10, 0, false, E,
     "Motivos de não entrega(para uso da empresa entregadora)"},
    {T, Tipo::Legenda, "", 370, 104, 112, 10, 0, false, E, "(  ) Mudou-se"},
    {T, Tipo::Legenda, "", 370, 122, 112, 10, 0, false, E, "(  ) Recusado"},
    {T, Tipo::Legenda, "", 370, 140, 112, 10, 0, false, E, "(  ) Desconhecido"},
    {T, Tipo::Legenda, "", 486, 104, 112, 10, 0, false, E, "(  ) Ausente"},
    {T, Tipo::Legenda, "", 486, 122, 112, 10, 0, false, E, "(  ) Não Procurado"},
    {T, Tipo::Legenda, "", 486, 140, 112, 10, 0, false, E, "(  ) Endereço insuficiente"},
    {T, Tipo::Legenda, "", 602, 104, 112, 10, 0, false, E, "(  ) Não existe n. indicado"},
    {T, Tipo::Legenda, "", 602, 122, 112, 10, 0, false, E, "(  ) Falecido"},
    {T, Tipo::Legenda, "", 602, 140, 112, 10, 0, false, E, "(  ) Outros(anotar no verso)"},
    {T, Tipo::ReguaH, "", 0, 176, 718, 2},
};
// clang-format on

// The delivery receipt ends with a cutting line.
void LinhaDeCorte(report::FormBand& band) {
  auto& corte = band.Add<report::FormRule>("", 0, 182, 718, 2);
  corte.Dashed = true;
}

// The place of the logos in every section: left, top, width, height.
constexpr double kLogoEsquerda = 2, kLogoTopo = 3, kLogoLargura = 132, kLogoAltura = 30;

// The logo images of a section (behind its bank name label).
void Logos(report::FormBand& band, int secao, double dy) {
  for (const FamiliaLogo& f : FamiliasLogo()) {
    const char* nomes[] = {f.entrega, f.recibo, f.registro, f.compensacao};
    if (!nomes[secao]) continue;
    Logo(band, nomes[secao], kLogoEsquerda, kLogoTopo + dy, kLogoLargura, kLogoAltura,
         LogoBanco(f.arquivo));
  }
}

}  // namespace

std::unique_ptr<report::FormReport> DesenhoPadrao(std::string nome, bool logos) {
  auto form = std::make_unique<report::FormReport>(std::move(nome));
  report::FormBand& entrega = form->AddBand(kBandaEntrega, 187);
  report::FormBand& recibo = form->AddBand(kBandaRecibo, 367);
  report::FormBand& registro = form->AddBand(kBandaRegistro, 339);
  report::FormBand& detalhe =
      form->AddBand(kBandaCompensacao, 378, report::BandPlacement::FootOfFirstPage);
  if (logos) {
    Logos(entrega, 0, 0);
    Logos(recibo, 1, kDyRecibo);
    Logos(registro, 2, kDyRegistro);
    Logos(detalhe, 3, 0);
  }
  Construir({entrega, "Entrega", kTodas}, kEntrega);
  LinhaDeCorte(entrega);
  Construir({recibo, "", kRecibo, kDyRecibo}, kGrade);
  Construir({registro, "2", kRegistro, kDyRegistro}, kGrade);
  Construir({detalhe, "3", kCompensacao}, kGrade);
  if (logos) {
    // The PIX QR code stands at the same place in the three sections.
    for (auto [band, nome] : {std::pair{&recibo, "ImgQRCode"}, {&registro, "ImgQRCode2"},
                              {&detalhe, "ImgQRCode3"}}) {
      auto& qr = band->Add<report::FormImage>(nome, 381, 140, 123, 97);
      qr.Stretch = true;
      qr.Visible = false;
    }
  }
  return form;
}

std::unique_ptr<report::FormReport> CriarBoleto() {
  auto form = DesenhoPadrao("TBoleto", true);
  form->Preview = {500, 500, 0, 0, false, true, "PDF", {}};
  return form;
}

// ---- PreencherBoleto ----

namespace {

// A bank's name that stands over its logo's frame (banks 399 and 356) stays inside it: a name
// wider than the frame's inside is made a point smaller at a time until it fits (356's "Banco
// Real ABN AMRO", which ran across the frame's left line and was cut at the right, goes from
// its section's 9.75 or 15.75 points to 7.75). The inside is the frame's width less six of its
// pens, a fifteenth of its height, as the frames of data/logos are drawn.
void CaberNaMoldura(report::FormLabel& nome) {
  constexpr double kDentro = kLogoLargura - 6 * (kLogoAltura / 15);
  while (nome.Font.Size > 1 && report::FormTextWidth(nome.Caption, nome.Font) > kDentro)
    nome.Font.Size -= 1;
}

// Bank name label and logo of a section (0 delivery, 1 receipt, 2 registration, 3
// compensation).
void NomeELogo(report::FormReport& f, const TkbTitulo& t, int secao) {
  const std::string& banco = t.Cedente.ContaBancaria.Banco.Codigo();
  report::FormLabel& nome = f.Label(std::string("txtNomeBanco") + kSufixos[secao]);
  nome.Caption = t.Cedente.ContaBancaria.Banco.Nome();
  const FamiliaLogo* familia = nullptr;
  report::Picture guardada;
  for (const FamiliaLogo& fl : FamiliasLogo()) {
    const char* nomes[] = {fl.entrega, fl.recibo, fl.registro, fl.compensacao};
    if (banco == fl.banco) familia = &fl;
    if (!nomes[secao]) continue;
    report::FormImage& img = f.Image(nomes[secao]);
    if (banco == fl.banco) guardada = img.Picture;
    img.Picture = {};
  }
  if (familia) {
    const char* nomes[] = {familia->entrega, familia->recibo, familia->registro,
                           familia->compensacao};
    if (banco == "399" || banco == "356") {
      f.Image(nomes[secao]).Picture = guardada;
      CaberNaMoldura(nome);
      return;
    }
    if (!nomes[secao]) {  // 707 and 224 have no logo in the delivery receipt
      nome.Caption.clear();
      return;
    }
    report::FormImage& img = f.Image(nomes[secao]);
    img.Picture = guardada;
    if (!guardada.Empty()) {  // a site without the logo file keeps the bank's name
      nome.Caption.clear();
      img.BringToFront();
    }
    return;
  }
  if (banco == "594") {
    constexpr double kTopo[] = {5, 4, 1, 5};
    nome.Caption = "ASA";
    nome.BringToFront();
    nome.Font.Size = 19;
    nome.Top = kTopo[secao];
  } else {
    nome.Font.Size = banco == "004" ? 8 : 10;
  }
}

std::string LegendaLocal(const TkbTitulo& t, const std::string& nome_banco) {
  const std::string& banco = t.Cedente.ContaBancaria.Banco.Codigo();
  const std::string& corr = t.Cedente.ContaBancaria.BancoCorrespondente;
  if (banco == "341") return "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
  if (banco == "399") return "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
  if (banco == "409") return "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
  if (banco == "001" || banco == "329") return "Local de Pagamento";
  if (banco == "237" && (corr == "229" || corr == "707")) return "Local de Pagamento";
  return "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + nome_banco + ")";
}

std::string CodigoBanco(const TkbTitulo& t, bool entrega) {
  const TkbBanco& b = t.Cedente.ContaBancaria.Banco;
  const std::string& corr = t.Cedente.ContaBancaria.BancoCorrespondente;
  if (b.Codigo() == "237" && corr == "229") return "237-2";
  if (b.Codigo() == "094") return entrega ? "094-9" : "094-1";
  if (b.Codigo() == "237" && corr == "707") return "237-4";
  if (b.Codigo() == "748") return "748-X";
  if (b.Codigo() == "329") return "329-8";
  return b.Codigo() + "-" + b.Digito();
}

std::string LocalPagamento(const TkbTitulo& t) {
  return t.Cedente.ContaBancaria.Banco.Codigo() == "409" ? t.LocalPagamento
                                                          : AnsiUpperCase(t.LocalPagamento);
}

// The header cells every section has: name and logo, payment-place caption, bank code.
void Cabecalho(report::FormReport& f, const TkbTitulo& t, int secao) {
  const Celulas c(f, kSufixos[secao]);
  NomeELogo(f, t, secao);
  c.Texto("lblLocalPagamento", LegendaLocal(t, c.L("txtNomeBanco").Caption));
  c.Texto("txtCodigoBanco", CodigoBanco(t, secao == 0));
}

// The PIX QR code of the sections: its picture and, in a picture of the page, the side of the
// square it is drawn in (0: the cell as designed, the PDF's and the printer's).
struct QrSecao {
  report::Picture picture;
  int lado = 0;
};

// A picture of the page draws the QR code in the page's own pixels: each module a whole square
// block of pixels, as large as the square gives, at least two (the code squeezed into the
// designed cell, its modules one pixel here and two there, reads for no reader; whole blocks of
// two or more read). The square is the largest the instruction box gives at its right end, 117
// pixels (the box's height between its rules, a pixel off each); of the levels M and L the one
// whose code gets the larger modules, M when both do alike. A BR Code too long for modules of
// two pixels at L is refused.
constexpr int kLadoQrImagem = 117;
constexpr int kModuloQrImagem = 2;

int ModulosQr(std::string_view br, image::QrLevel nivel) {
  return image::QrCode(br, 1, nivel).Width();
}

// The longest BR Code the picture's square holds (the 8-bit mode's capacity depends on the
// length only).
size_t MaiorBrCodeDaImagem() {
  static const size_t maior = [] {
    size_t n = 1;
    while (ModulosQr(std::string(n + 1, 'A'), image::QrLevel::L) * kModuloQrImagem <=
           kLadoQrImagem)
      ++n;
    return n;
  }();
  return maior;
}

QrSecao QrDaImagem(const std::string& br) {
  image::Bitmap melhor;
  int k_melhor = 0;
  for (const image::QrLevel nivel : {image::QrLevel::M, image::QrLevel::L}) {
    image::Bitmap qr = image::QrCode(br, 1, nivel);
    const int k = kLadoQrImagem / qr.Width();
    if (k > k_melhor) {
      k_melhor = k;
      melhor = std::move(qr);
    }
  }
  if (k_melhor >= kModuloQrImagem)
    return {report::Picture::FromPixels(melhor.Scaled(k_melhor)), melhor.Width() * k_melhor};
  throw Exception("O BR Code do PIX tem " + std::to_string(Utf8Length(br)) +
                  " caracteres: o seu QR code não cabe legível na imagem do boleto, que desenha "
                  "cada módulo com pelo menos " + std::to_string(kModuloQrImagem) +
                  " pixels e comporta um BR Code de até " + std::to_string(MaiorBrCodeDaImagem()) +
                  " caracteres (o PDF do boleto o traz)");
}

// The PIX QR code of a section, with the memo made room for it; `dy` the section's rows above
// the compensation section's.
void QrCode(const Celulas& c, const QrSecao& qr, double dy) {
  report::FormImage& img = c.I("ImgQRCode");
  report::FormMemo& memo = c.M("txtInstrucoes");
  if (!qr.picture.Empty()) {
    img.Picture = qr.picture;
    if (qr.lado > 0) {  // one pixel of the picture a pixel of the page
      img.Width = img.Height = qr.lado;
      img.Left = 509 - qr.lado;
      img.Top = 135 + dy + (kLadoQrImagem - qr.lado) / 2;
    }
    // Square in its cell: a QR code stretched out of shape reads badly.
    img.Proportional = true;
    img.Center = true;
    img.Visible = true;
    memo.Width = 368;
    memo.Font.Size = 6;
  } else {
    img.Visible = false;
    memo.Width = 502;
    memo.Font.Size = 7;
  }
}

// The right-hand value column of the standard form.
void ColunaPadrao(const Celulas& c, const TkbTitulo& t, const Trabalho& w) {
  const std::string& banco = t.Cedente.ContaBancaria.Banco.Codigo();
  if (banco == "341" && t.CobrancaRegistrada == 0) {
    for (const char* nome : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorCobrado",
                             "txtValorMoraMultaB", "lblOutrasDeducoes", "lblOutrosAcrescimos"})
      c.Texto(nome, "");
    c.Texto("txtValorDescontoAbatimentoB", "");
    c.Texto("txtValorMoraMulta", "");
    return;
  }
  c.Texto("txtCarteira", banco == "033" && w.Carteira == "101" ? "RCR" : w.Carteira);
  ColunaValores(c, t);
}

constexpr LugarNome kComEndereco[] = {{}, {61, 74, 48, 63}, {59, 72, 48, 61}, {63, 76, 48, 65}};
constexpr LugarNome kSemEndereco[] = {{}, {71, 74, 8, 61}, {68, 72, 8, 59}, {72, 76, 8, 61}};

// The receipt, registration and compensation sections of the standard form.
void PreencherSecao(report::FormReport& f, TkbTitulo& t, const Trabalho& w, const StringList& linhas,
           const QrSecao& qr, int secao) {
  const Celulas c(f, kSufixos[secao]);
  const std::string& banco = t.Cedente.ContaBancaria.Banco.Codigo();
  Cabecalho(f, t, secao);
  QrCode(c, qr, secao == 1 ? kDyRecibo : secao == 2 ? kDyRegistro : 0);
  report::FormLabel& local = c.L("txtLocalPagamento");
  local.Caption = LocalPagamento(t);
  local.Font.Size = banco == "001" ? 7 : 8;
  c.Texto("txtNomeCedente", NomeBeneficiario(t, true, true));
  PosicionarEndereco(f, c.Sufixo(), t.Cedente.EnderecoCedente, kComEndereco[secao],
                     kSemEndereco[secao]);
  if (secao == 1) CabecalhoRecibo(c, t);
  c.Texto("lblInstrucoes", CabecalhoInstrucoes(t));
  Comuns regras;
  regras.especie_documento = banco == "399" ? "PD" : w.EspecieDocumento;
  regras.especie_moeda = banco == "399" ? "REAL" : "R$";
  regras.codigo_baixa = !(banco == "399" && t.CobrancaRegistrada == 0);
  CelulasComuns(c, t, w, regras, linhas);
  ColunaPadrao(c, t, w);
  if (secao != 2) Avalista(c, t);
}

void Entrega(report::FormReport& f, const TkbTitulo& t, const Trabalho& w) {
  const std::string& banco = t.Cedente.ContaBancaria.Banco.Codigo();
  NomeELogo(f, t, 0);
  f.Label("lblLocalPagamentoEntrega").Caption =
      LegendaLocal(t, f.Label("txtNomeBancoEntrega").Caption);
  CelulasEntrega(f, t, w,
                 {CodigoBanco(t, true), LocalPagamento(t), NomeBeneficiario(t, true, false),
                  banco == "399" ? "REAL" : "R$"});
}

}  // namespace

void PreencherBoleto(TkbTitulo& t, report::FormReport& f, Destino destino) {
  Trabalho w = TextosIniciais(t);
  FormatarTextos(t, w, true);
  const StringList linhas = LinhasInstrucao(t, true, 3);
  f.ReportTitle = TituloRelatorio(t);
  QrSecao qr;
  if (t.EmissaoQrCode.Gerar == 1 && !t.QRCodePix.QrCode.empty())
    qr = destino == Destino::Imagem
             ? QrDaImagem(t.QRCodePix.QrCode)
             : QrSecao{report::Picture::FromPixels(image::QrCode(t.QRCodePix.QrCode))};

  report::FormBand& entrega = f.GetBand(kBandaEntrega);
  entrega.Enabled = t.ImprimeComprovanteEntrega != aNao;
  if (entrega.Enabled) Entrega(f, t, w);
  PreencherSecao(f, t, w, linhas, qr, 1);
  report::FormBand& registro = f.GetBand(kBandaRegistro);
  registro.Enabled = t.ImprimeFichaRegistro != tNao;
  if (registro.Enabled) PreencherSecao(f, t, w, linhas, qr, 2);
  PreencherSecao(f, t, w, linhas, qr, 3);
  LinhaEBarras(t, f.Label("txtLinhaDigitavel3"), f.Image("imgCodigoBarras3"));
}

}  // namespace kb::boleto::forms
