// The PIX client component and its log sink.
#include "boleto/pix/pix_cd_loc.h"

#include "boleto/pix/pix_cd_psp.h"
#include "common/rotinas.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::pix {

namespace {

// Trimmed, cut, accents folded, and every character outside printable ASCII (but line feed,
// carriage return and backspace) a blank.
std::string NormalizarTexto(const std::string& value, size_t largura) {
  const std::string folded = common::TiraAcentos(Utf8Left(Trim(value), largura));
  std::string out;
  for (size_t i = 0; i < folded.size();) {
    const char32_t c = NextChar(folded, i);
    const bool keep = (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\b';
    out += keep ? static_cast<char>(c) : ' ';
  }
  return out;
}

}  // namespace

std::string ValorLog(double valor) { return ReplaceAll(FloatToStr(valor), ",", "."); }

void TPixRecebedor::SetNome(const std::string& value) {
  if (value != fNome) fNome = NormalizarTexto(value, 25);
}

void TPixRecebedor::SetCidade(const std::string& value) {
  if (value != fCidade) fCidade = NormalizarTexto(value, 15);
}

void TPixRecebedor::SetCEP(const std::string& value) {
  if (value != fCEP) fCEP = common::SomenteNumeros(value);
}

void TPixRecebedor::SetUF(const std::string& value) {
  if (value == fUF) return;
  const std::string uf = Trim(value);
  if (!uf.empty()) {
    const std::string erro = ValidarUF(uf);
    if (!erro.empty()) throw EPixException(erro);
  }
  fUF = uf;
}

void TPixRecebedor::SetCodCategoriaComerciante(int value) {
  if (value == fCodCategoriaComerciante) return;
  if ((value != 0 && value < 100) || value > 9999)
    throw EPixException("MCC fora da Faixa, 0100-9999");
  fCodCategoriaComerciante = value;
}

void TPixRecebedor::Clear() { *this = TPixRecebedor(); }

TPixCDLoc::TPixCDLoc() = default;

TPixCDLoc::~TPixCDLoc() {
  if (fPSP) fPSP->fPixCD = nullptr;
}

void TPixCDLoc::SetPSP(TPixCDPSP* psp) {
  if (psp == fPSP) return;
  if (fPSP) fPSP->fPixCD = nullptr;
  if (psp) {
    if (psp->fPixCD && psp->fPixCD != this) psp->fPixCD->fPSP = nullptr;
    psp->fPixCD = this;
  }
  fPSP = psp;
  RegistrarLog(psp ? std::string("Atribuindo PSP: ") + psp->ClassName() + ", Nome: " + psp->Name
                   : "Atribuindo PSP: Nil");
}

void TPixCDLoc::RegistrarLog(const std::string& linha, int nivel_log) {
  bool handled = false;
  if (QuandoGravarLog) QuandoGravarLog(linha, handled);
  if (handled || NivelLog < nivel_log || ArqLOG.empty()) return;
  const std::string text = EncodeCp1252(FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Clock::Now()) +
                                        " - " + linha + "\r\n");
  // Owner-only, never through a link: above level 2 the file holds payers' names and
  // documents. A log that cannot take the line loses it; the call it tells of goes on.
  try {
    AppendToFile(ArqLOG, text);
  } catch (const EInOutError&) {
  }
}

void TPixCDLoc::VerificarPSPAtribuido() {
  if (!fPSP) RaiseLogged<EPixException>("Componente PSP não atribuido");
}

std::string TPixCDLoc::GerarQRCodeEstatico(double valor, const std::string& info_adicional,
                                           const std::string& tx_id) {
  VerificarPSPAtribuido();
  return GerarQRCodeEstatico(fPSP->ChavePIX(), valor, info_adicional, tx_id);
}

std::string TPixCDLoc::GerarQRCodeEstatico(const std::string& chave_pix, double valor,
                                           const std::string& info_adicional,
                                           const std::string& tx_id) {
  RegistrarLog("GerarQRCodeEstatico( " + ValorLog(valor) + ", " + chave_pix + ", " +
               info_adicional + ", " + tx_id + " )");
  std::string erros = ErrosDoRecebedor();
  if (Trim(chave_pix).empty()) erros += "Chave Pix não informada\r\n";
  if (DetectarTipoChave(chave_pix) == TPIXTipoChave::tchNenhuma) erros += "Chave Pix inválida\r\n";
  if (!erros.empty()) RaiseLogged<EPixException>(erros);
  TPIXQRCodeEstatico qr;
  qr.ChavePix = chave_pix;
  qr.infoAdicional = info_adicional;
  return Emitir(qr, valor, tx_id);
}

std::string TPixCDLoc::ErrosDoRecebedor() const {
  std::string erros;
  if (Trim(Recebedor.Nome()).empty()) erros += "Nome do Recebedor não informado\r\n";
  if (Trim(Recebedor.Cidade()).empty()) erros += "Cidade do Recebedor não informada\r\n";
  return erros;
}

template <typename QRCode>
std::string TPixCDLoc::Emitir(QRCode& qr, double valor, const std::string& tx_id) {
  qr.NomeRecebedor = Recebedor.Nome();
  qr.CidadeRecebedor = Recebedor.Cidade();
  qr.CEPRecebedor = Recebedor.CEP();
  qr.CodigoCategoriaComerciante = Recebedor.CodCategoriaComerciante();
  qr.Valor = RoundDecimal(valor, 4);
  qr.TxId = tx_id;
  std::string payload;
  try {
    payload = qr.QRCode();
  } catch (const EPixException& e) {
    RaiseLogged<EPixException>(e.what());
  }
  RegistrarLog("   " + payload);
  return payload;
}

std::string TPixCDLoc::GerarQRCodeDinamico(const std::string& location, const std::string& tx_id,
                                           double valor) {
  std::string linha = "GerarQRCodeDinamico( " + location;
  if (!tx_id.empty()) linha += ", " + tx_id;
  if (valor > 0) linha += ", " + ValorLog(valor);
  RegistrarLog(linha + " )");
  const std::string erros = ErrosDoRecebedor();
  if (!erros.empty()) RaiseLogged<EPixException>(erros);
  TPIXQRCodeDinamico qr;
  qr.URL = location;
  return Emitir(qr, valor, tx_id);
}

}  // namespace kb::pix
