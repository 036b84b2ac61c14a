// The location endpoint: POST "/loc" creates the payload address of a dynamic QR code, GET
// "/loc/{id}" reads one back.
#pragma once

#include <cstdint>
#include <string>

#include "boleto/pix/pix_cd_psp.h"

namespace kb::pix {

// The request of a new location: the kind of charge it will serve ("cob", "cobv"; "" leaves
// it to the bank).
struct TPIXLocationCobSolicitada {
  bool IsBacen = true;
  std::string tipoCob;
  void Clear() { tipoCob.clear(); }
  Json ToJson() const;
};

// A location as the bank returns it.
struct TPIXLocationCompleta {
  bool IsBacen = true;
  int64_t id = 0;
  std::string location;
  std::string tipoCob;
  std::string criacao;
  std::string txId;
  void Clear();
  // Reads "id", "location", "tipoCob", "criacao" and the transaction id as "txid" or "txId".
  void LoadJson(const Json& json);
  Json ToJson() const;
};

class TPixEndPointLoc : public TPixEndPoint {
 public:
  // A null owner raises EPixException "Componente PSP não atribuido".
  explicit TPixEndPointLoc(TPixCDPSP* owner);

  TPIXLocationCompleta LocCompleta;
  TPIXLocationCobSolicitada LocSolicitada;
  const std::string& CopiaECola() const { return fCopiaECola; }

  void Clear() override;
  // True only on 201 with a location the reply can be read into (a reply that is not JSON, or
  // names no location, is a failure described by Problema). An untouched request is sent as
  // {"tipoCob" : "cob"}. The TxId is only logged: the request carries no transaction id.
  bool CriarLocation(const std::string& tx_id);
  // True only on 200 with a readable location; an empty id sends nothing and returns false.
  bool ConsultarLocation(const std::string& id_location);

 private:
  void MontarCopiaECola();
  // AcessarEndPoint; the reply becomes LocCompleta on `expected` when it names a location,
  // else the problem.
  bool Acessar(const std::string& method, int expected);
  std::string fCopiaECola;
};

}  // namespace kb::pix
