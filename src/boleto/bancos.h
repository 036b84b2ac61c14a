// The rules of the banks that branch on the title's data, each in its bank's source; the table
// of the 32 plug-ins (bancos.cpp) refers to them.
#pragma once

#include <string>

#include "boleto/rascunho.h"
#include "boleto/registro.h"
#include "platform/datetime.h"

namespace kb::boleto {

class TkbTitulo;

// The operations of a hand-written plug-in.
#define KB_REGRAS_BANCO(ns)                                \
  namespace ns {                                           \
  std::string Digito(const TkbTitulo& t);                  \
  void CampoLivre(const TkbTitulo& t, Rascunho& out);      \
  void Formatar(const TkbTitulo& t, CamposBoleto& campos); \
  }
KB_REGRAS_BANCO(banco001)
KB_REGRAS_BANCO(banco033)
KB_REGRAS_BANCO(banco104)
KB_REGRAS_BANCO(banco237)
KB_REGRAS_BANCO(banco399)
KB_REGRAS_BANCO(banco748)
KB_REGRAS_BANCO(banco756)
#undef KB_REGRAS_BANCO

namespace banco399 {
// Published by the 399 plug-in, called by nothing in the engine: the day of the year followed
// by the year's last digit (2025-02-22 gives 535).
int DataJuliano(TDateTime DT);
}  // namespace banco399

}  // namespace kb::boleto
