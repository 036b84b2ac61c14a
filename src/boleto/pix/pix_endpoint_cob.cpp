// The charge endpoints "/cob" and "/cobv".
#include "boleto/pix/pix_endpoint_cob.h"

#include <cstdio>

#include "platform/format.h"
#include "platform/text.h"

namespace kb::pix {

namespace {

// Percentages and amounts alike: two decimals.
Json Valor(double v) { return Json(ValorPix(RoundDecimal(v, 4))); }

Json ModalidadeValor(const TPIXModalidadeValor& m) {
  Json j = Json::Object();
  j["modalidade"] = m.modalidade;
  j["valorPerc"] = Valor(m.valorPerc);
  return j;
}

std::vector<TPIXPix> LerPix(const Json& list) {
  std::vector<TPIXPix> out;
  for (const auto& p : list.Items()) {
    TPIXPix pix;
    pix.endToEndId = p["endToEndId"].AsString();
    pix.txid = p["txid"].AsString();
    pix.valor = p["valor"].AsDouble();
    pix.horario = DataHoraPix(p["horario"].AsString());
    pix.infoPagador = p["infoPagador"].AsString();
    out.push_back(pix);
  }
  return out;
}

Json PixJson(const std::vector<TPIXPix>& list) {
  Json out = Json::Array();
  for (const auto& p : list) {
    Json j = Json::Object();
    j["endToEndId"] = p.endToEndId;
    if (!p.txid.empty()) j["txid"] = p.txid;
    j["valor"] = Valor(p.valor);
    if (p.horario != 0) j["horario"] = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", p.horario);
    if (!p.infoPagador.empty()) j["infoPagador"] = p.infoPagador;
    out.Push(j);
  }
  return out;
}

void Opcional(Json& j, const char* name, const std::string& value) {
  if (!value.empty()) j[name] = value;
}

}  // namespace

TDateTime DataHoraPix(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
  if (n < 3 || !IsValidDate(y, mo, d)) return 0;
  const size_t dot = text.find('.');
  if (dot != std::string::npos && n == 6) {
    std::string frac;
    for (size_t i = dot + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
      frac += text[i];
    frac = (frac + "000").substr(0, 3);
    ms = std::stoi(frac);
  }
  if (h > 23 || mi > 59 || s > 59) return EncodeDate(y, mo, d);
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

std::string DataPix(TDateTime data) { return FormatDateTime("yyyy-mm-dd", data); }

Json TPIXDevedor::ToJson() const {
  Json j = Json::Object();
  if (!cpf.empty()) j["cpf"] = cpf;
  if (!cnpj.empty()) j["cnpj"] = cnpj;
  if (!nome.empty()) j["nome"] = nome;
  return j;
}

void TPIXDevedor::LoadJson(const Json& json) {
  cpf = json["cpf"].AsString();
  cnpj = json["cnpj"].AsString();
  nome = json["nome"].AsString();
}

Json TPIXCobSolicitada::ToJson() const {
  Json j = Json::Object();
  // The API requires the calendar; an empty one leaves the expiry to the bank's default.
  j["calendario"] = Json::Object();
  if (expiracao > 0) j["calendario"]["expiracao"] = expiracao;
  if (!devedor.Empty()) j["devedor"] = devedor.ToJson();
  j["valor"]["original"] = Valor(valorOriginal);
  if (modalidadeAlteracao) j["valor"]["modalidadeAlteracao"] = 1;
  j["chave"] = chave;
  Opcional(j, "solicitacaoPagador", solicitacaoPagador);
  return j;
}

bool TPIXCobBase::Pagavel() const {
  return !Trim(location).empty() || !Trim(pixCopiaECola).empty();
}

void TPIXCobBase::LoadBase(const Json& json) {
  criacao = json["calendario"]["criacao"].AsString();
  txid = json["txid"].AsString();
  revisao = static_cast<int>(json["revisao"].AsInt());
  loc.LoadJson(json["loc"]);
  location = json["location"].AsString();
  if (location.empty()) location = loc.location;
  status = StatusCobrancaFromText(json["status"].AsString());
  devedor.LoadJson(json["devedor"]);
  valorOriginal = json["valor"]["original"].AsDouble();
  chave = json["chave"].AsString();
  solicitacaoPagador = json["solicitacaoPagador"].AsString();
  pixCopiaECola = json["pixCopiaECola"].AsString();
  pix = LerPix(json["pix"]);
}

Json TPIXCobBase::BaseToJson(const Json& calendario) const {
  Json j = Json::Object();
  Opcional(j["calendario"], "criacao", criacao);
  for (const auto& [k, v] : calendario.Members()) j["calendario"][k] = v;
  j["txid"] = txid;
  j["revisao"] = revisao;
  j["loc"] = loc.ToJson();
  j["location"] = location;
  j["status"] = StatusCobrancaToText(status);
  if (!devedor.Empty()) j["devedor"] = devedor.ToJson();
  j["valor"]["original"] = Valor(valorOriginal);
  j["chave"] = chave;
  Opcional(j, "solicitacaoPagador", solicitacaoPagador);
  Opcional(j, "pixCopiaECola", pixCopiaECola);
  if (!pix.empty()) j["pix"] = PixJson(pix);
  return j;
}

void TPIXCobGerada::LoadJson(const Json& json) {
  Clear();
  LoadBase(json);
  expiracao = static_cast<int>(json["calendario"]["expiracao"].AsInt());
  modalidadeAlteracao = json["valor"]["modalidadeAlteracao"].AsInt() == 1;
}

Json TPIXCobGerada::ToJson() const {
  Json calendario = Json::Object();
  calendario["expiracao"] = expiracao;
  Json j = BaseToJson(calendario);
  if (modalidadeAlteracao) j["valor"]["modalidadeAlteracao"] = 1;
  return j;
}

Json TPIXCobVSolicitada::ToJson() const {
  Json j = Json::Object();
  j["calendario"]["dataDeVencimento"] = DataPix(dataDeVencimento);
  j["calendario"]["validadeAposVencimento"] = validadeAposVencimento;
  if (!devedor.Empty()) j["devedor"] = devedor.ToJson();
  Json& valor = j["valor"];
  valor["original"] = Valor(valorOriginal);
  if (multa.modalidade != 0) valor["multa"] = ModalidadeValor(multa);
  if (juros.modalidade != 0) valor["juros"] = ModalidadeValor(juros);
  if (abatimento.modalidade != 0) valor["abatimento"] = ModalidadeValor(abatimento);
  if (descontoModalidade != 0) {
    Json& desconto = valor["desconto"];
    desconto["modalidade"] = descontoModalidade;
    if (!descontoDataFixa.empty()) {
      Json datas = Json::Array();
      for (const auto& d : descontoDataFixa) {
        Json item = Json::Object();
        item["data"] = DataPix(d.data);
        item["valorPerc"] = Valor(d.valorPerc);
        datas.Push(item);
      }
      desconto["descontoDataFixa"] = datas;
    } else {
      desconto["valorPerc"] = Valor(descontoValorPerc);
    }
  }
  j["chave"] = chave;
  Opcional(j, "solicitacaoPagador", solicitacaoPagador);
  return j;
}

void TPIXCobVGerada::LoadJson(const Json& json) {
  Clear();
  LoadBase(json);
  const Json& cal = json["calendario"];
  dataDeVencimento = DataHoraPix(cal["dataDeVencimento"].AsString());
  validadeAposVencimento = static_cast<int>(cal["validadeAposVencimento"].AsInt());
}

Json TPIXCobVGerada::ToJson() const {
  Json calendario = Json::Object();
  calendario["dataDeVencimento"] = DataPix(dataDeVencimento);
  calendario["validadeAposVencimento"] = validadeAposVencimento;
  return BaseToJson(calendario);
}

Json TPIXCobVRevisada::ToJson() const {
  Json j = Json::Object();
  if (status != TPIXStatusCobranca::stcNENHUM) j["status"] = StatusCobrancaToText(status);
  return j;
}

void TPixEndPointCob::Clear() {
  TPixEndPoint::Clear();
  CobGerada.Clear();
  CobCompleta.Clear();
}

bool TPixEndPointCob::CriarCobrancaImediata(const std::string& tx_id) {
  if (NivelLog() > 1) RegistrarLog("CriarCobrancaImediata( " + tx_id + " )");
  const Json body = CobSolicitada.ToJson();
  if (!ChamarPara(CobGerada, "PUT", tx_id, &body, 201)) return false;
  if (!CobGerada.Pagavel()) return RespostaInutil(201, "Resposta do banco sem location", "");
  return true;
}

bool TPixEndPointCob::ConsultarCobrancaImediata(const std::string& tx_id, int revisao) {
  if (NivelLog() > 1)
    RegistrarLog("ConsultarCobrancaImediata( " + tx_id + ", " + std::to_string(revisao) + " )");
  return !tx_id.empty() && ChamarPara(CobCompleta, "GET", tx_id, nullptr, 200, revisao);
}

void TPixEndPointCobV::Clear() {
  TPixEndPoint::Clear();
  CobVGerada.Clear();
}

bool TPixEndPointCobV::CriarCobranca(const std::string& tx_id) {
  if (NivelLog() > 1) RegistrarLog("CriarCobranca( " + tx_id + " )");
  const Json body = CobVSolicitada.ToJson();
  if (!ChamarPara(CobVGerada, "PUT", tx_id, &body, 201)) return false;
  if (!CobVGerada.Pagavel()) return RespostaInutil(201, "Resposta do banco sem location", "");
  return true;
}

bool TPixEndPointCobV::RevisarCobranca(const std::string& tx_id) {
  if (NivelLog() > 1) RegistrarLog("RevisarCobranca( " + tx_id + " )");
  const Json body = CobVRevisada.ToJson();
  return ChamarPara(CobVGerada, "PATCH", tx_id, &body, 200);
}

bool TPixEndPointCobV::ConsultarCobranca(const std::string& tx_id, int revisao) {
  if (NivelLog() > 1)
    RegistrarLog("ConsultarCobranca( " + tx_id + ", " + std::to_string(revisao) + " )");
  return !tx_id.empty() && ChamarPara(CobVGerada, "GET", tx_id, nullptr, 200, revisao);
}

}  // namespace kb::pix
