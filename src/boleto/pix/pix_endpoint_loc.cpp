// The location endpoint.
#include "boleto/pix/pix_endpoint_loc.h"

#include "platform/text.h"

namespace kb::pix {

Json TPIXLocationCobSolicitada::ToJson() const {
  Json j = Json::Object();
  if (!tipoCob.empty()) j["tipoCob"] = tipoCob;
  return j;
}

void TPIXLocationCompleta::Clear() {
  const bool bacen = IsBacen;
  *this = TPIXLocationCompleta();
  IsBacen = bacen;
}

void TPIXLocationCompleta::LoadJson(const Json& json) {
  Clear();
  id = json["id"].AsInt();
  location = json["location"].AsString();
  tipoCob = json["tipoCob"].AsString();
  criacao = json["criacao"].AsString();
  txId = json.Has("txid") ? json["txid"].AsString() : json["txId"].AsString();
}

Json TPIXLocationCompleta::ToJson() const {
  Json j = Json::Object();
  j["id"] = id;
  j["location"] = location;
  if (!tipoCob.empty()) j["tipoCob"] = tipoCob;
  if (!criacao.empty()) j["criacao"] = criacao;
  if (!txId.empty()) j["txid"] = txId;
  return j;
}

TPixEndPointLoc::TPixEndPointLoc(TPixCDPSP* owner) : TPixEndPoint(owner, "/loc") {
  LocCompleta.IsBacen = owner->IsBacen;
  LocSolicitada.IsBacen = owner->IsBacen;
}

void TPixEndPointLoc::Clear() {
  TPixEndPoint::Clear();
  LocCompleta.Clear();
  LocSolicitada.Clear();
  fCopiaECola.clear();
}

bool TPixEndPointLoc::CriarLocation(const std::string& tx_id) {
  if (NivelLog() > 1) RegistrarLog("CriarLocation( " + tx_id + " )");
  std::string body = Trim(LocSolicitada.ToJson().Dump());
  std::string sem_chaves;
  for (char c : body)
    if (c != '{' && c != '}') sem_chaves += c;
  if (Trim(sem_chaves).empty()) body = R"({"tipoCob" : "cob"})";
  fPSP->PrepararHTTP();
  fPSP->AjustarCorpo("POST", fpEndPoint, body);
  fPSP->Http().request_body = EncodeCp1252(body);
  fPSP->Http().mime_type = "application/json";
  Clear();
  if (!Acessar("POST", 201)) return false;
  MontarCopiaECola();
  return true;
}

bool TPixEndPointLoc::Acessar(const std::string& method, int expected) {
  int code = 0;
  std::string resposta;
  fPSP->AcessarEndPoint(method, fpEndPoint, code, resposta);
  if (code != expected) {
    fPSP->TratarRetornoComErro(code, resposta, Problema);
    return false;
  }
  Json reply;
  try {
    reply = Json::Parse(DecodeCp1252(resposta));
  } catch (const EJsonError&) {
  }
  if (!reply.IsObject()) return RespostaInutil(code, "Resposta ilegível do banco", resposta);
  LocCompleta.LoadJson(reply);
  // A location without its address would give a BR Code that no app can pay.
  if (Trim(LocCompleta.location).empty()) {
    LocCompleta.Clear();
    return RespostaInutil(code, "Resposta do banco sem location", resposta);
  }
  return true;
}

void TPixEndPointLoc::MontarCopiaECola() {
  TPixCDLoc* c = fPSP->PixCD();
  if (!Trim(fCopiaECola).empty() || !c || LocCompleta.location.empty() ||
      Trim(c->Recebedor.Nome()).empty() || Trim(c->Recebedor.Cidade()).empty())
    return;
  try {
    fCopiaECola = c->GerarQRCodeDinamico(LocCompleta.location, "", 0);
  } catch (const std::exception&) {
    fCopiaECola.clear();
  }
}

bool TPixEndPointLoc::ConsultarLocation(const std::string& id_location) {
  if (id_location.empty()) return false;
  if (NivelLog() > 1) RegistrarLog("ConsultarLocation( " + id_location + " )");
  Clear();
  fPSP->PrepararHTTP();
  fPSP->URLPathParams.Add(id_location);
  return Acessar("GET", 200);
}

}  // namespace kb::pix
