// The form of bank 021 (BANESTES), TBoleto021: the standard design with the bank's one logo in
// every section in place of the bank-name labels, the per-bank logos and the PIX QR images; a
// "CHAVE ASBACE" line under the instructions of the receipt, registration and compensation
// sections (the 25-digit free field of the barcode printed on the same page), with the
// instruction memos shortened to make room for it. Then its filler.
#include "boleto/forms/boleto5.h"
#include "boleto/forms/formularios.h"
#include "boleto/forms/grade.h"
#include "boleto/forms/logos.h"
#include "boleto/forms/passos.h"
#include "boleto/titulo.h"
#include "platform/text.h"

namespace kb::boleto::forms {

namespace {

struct Lugar {
  const char* nome;
  double left, top, width, height;
};

// The logo of each section (delivery, receipt, registration, compensation).
constexpr Lugar kLogos[] = {
    {"imgNomeBancoEntregaBanestes", 2, 3, 136, 32},
    {"imgNomeBancoBanestes1", 2, 2, 131, 32},
    {"imgNomeBancoBanestes2", 1, 0, 132, 28},
    {"imgNomeBancoBanestes3", 4, 5, 128, 26},
};
// The key line and the shortened memo of the receipt, registration and compensation sections.
constexpr Lugar kChaves[] = {
    {"txtChaveASBACE1", 5, 240, 504, 12},
    {"txtChaveASBACE2", 5, 236, 504, 12},
    {"txtChaveASBACE3", 5, 239, 504, 12},
};
constexpr Lugar kMemos[] = {
    {"txtInstrucoes", 7, 144, 502, 96},
    {"txtInstrucoes2", 8, 140, 502, 96},
    {"txtInstrucoes3", 8, 145, 502, 95},
};

}  // namespace

std::unique_ptr<report::FormReport> CriarBoleto021() {
  auto form = DesenhoPadrao("TBoleto021", false);
  form->Preview = {500, 500, 0, 0, false, true, "PDF", {}};
  const report::Picture logo = LogoBanco("banestes");
  const char* bandas[] = {kBandaEntrega, kBandaRecibo, kBandaRegistro, kBandaCompensacao};
  for (int s = 0; s < 4; ++s) {
    report::FormBand& band = form->GetBand(bandas[s]);
    band.Remove(std::string("txtNomeBanco") + kSufixos[s]);
    const Lugar& l = kLogos[s];
    Logo(band, l.nome, l.left, l.top, l.width, l.height, logo);
    if (s == 0) continue;
    const Lugar& k = kChaves[s - 1];
    auto& chave = band.Add<report::FormLabel>(k.nome, k.left, k.top, k.width, k.height);
    chave.Caption = "CHAVE ASBACE";
    chave.Font = {6, true};
    chave.Transparent = false;
    const Lugar& m = kMemos[s - 1];
    report::FormMemo& memo = form->Memo(m.nome);
    memo.Left = m.left;
    memo.Top = m.top;
    memo.Width = m.width;
    memo.Height = m.height;
  }
  report::FormLabel& pagador = form->Label("lblReciboPagador");
  pagador.Left = 224;
  pagador.Top = 0;
  pagador.Width = 481;
  pagador.Height = 19;
  return form;
}

namespace {

constexpr LugarNome kComEndereco[] = {{}, {61, 74, 48, 63}, {59, 72, 48, 61}, {}};
constexpr LugarNome kSemEndereco[] = {{}, {71, 74, 8, 61}, {68, 72, 8, 59}, {72, 76, 8, 61}};

void PreencherSecao(report::FormReport& f, TkbTitulo& t, const Trabalho& w, const StringList& linhas,
           int secao) {
  const Celulas c(f, kSufixos[secao]);
  const TkbBanco& banco = t.Cedente.ContaBancaria.Banco;
  c.Texto("txtCodigoBanco", banco.Codigo() + "-" + banco.Digito());
  report::FormLabel& local = c.L("txtLocalPagamento");
  local.Font.Size = 8;
  local.Caption = AnsiUpperCase(t.LocalPagamento);
  // The correspondents' texts go on the registration section only.
  c.Texto("txtNomeCedente", NomeBeneficiario(t, secao == 2, secao == 2));
  // The compensation section never shows the beneficiary's address.
  PosicionarEndereco(f, c.Sufixo(), secao == 3 ? std::string() : t.Cedente.EnderecoCedente,
                     kComEndereco[secao], kSemEndereco[secao]);
  if (secao == 1) CabecalhoRecibo(c, t);
  c.Texto("lblInstrucoes", CabecalhoInstrucoes(t));
  Comuns regras;
  regras.especie_documento = w.EspecieDocumento;
  CelulasComuns(c, t, w, regras, linhas);
  c.Texto("txtCarteira", w.Carteira);
  f.Label("txtChaveASBACE" + std::string(secao == 1 ? "1" : c.Sufixo())).Caption =
      "CHAVE ASBACE: " + t.ChaveASBACE;
  ColunaValores(c, t);
  if (secao != 2) Avalista(c, t);
}

}  // namespace

void PreencherBoleto021(TkbTitulo& t, report::FormReport& f) {
  Trabalho w = TextosIniciais(t);
  FormatarTextos(t, w, false);
  const StringList linhas = LinhasInstrucao(t, false, 0);
  f.ReportTitle = TituloRelatorio(t);
  t.CodigoBarra();  // sets ChaveASBACE, which the key cells print
  const TkbBanco& banco = t.Cedente.ContaBancaria.Banco;
  report::FormBand& entrega = f.GetBand(kBandaEntrega);
  entrega.Enabled = t.ImprimeComprovanteEntrega != aNao;
  if (entrega.Enabled)
    CelulasEntrega(f, t, w,
                   {banco.Codigo() + "-" + banco.Digito(), AnsiUpperCase(t.LocalPagamento),
                    NomeBeneficiario(t, false, false)});
  PreencherSecao(f, t, w, linhas, 1);
  report::FormBand& registro = f.GetBand(kBandaRegistro);
  registro.Enabled = t.ImprimeFichaRegistro != tNao;
  if (registro.Enabled) PreencherSecao(f, t, w, linhas, 2);
  PreencherSecao(f, t, w, linhas, 3);
  LinhaEBarras(t, f.Label("txtLinhaDigitavel3"), f.Image("imgCodigoBarras3"));
}

}  // namespace kb::boleto::forms
