// One-row reads of the instruction catalogue and of the collection species, shared by the
// form's choices, its additions and its confirmation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.h"

namespace kb::instructions {

struct Instrucao {
  bool existe = false;
  std::string descricao;
  std::string campo_modificacao;  // "I": the instruction changes the collection species
  std::string tipo_complemento;   // "D", "C", "V", "N"
  int64_t complemento = 0;        // 1: the instruction takes a complement
  double permissao_usuario = 0;   // 0: the user may not give it
};

// The instruction of the code typed, bound as typed: a code that is not a number finds none.
Instrucao LeInstrucao(const std::string& codigo);

struct Especie {
  bool existe = false;
  std::string descricao;
  std::string tipo;  // "CO": collection through the bank
  Variant codigo_banco;
  double percentual_mora_diaria = 0;
  double multa = 0;
};

// The species of an id: a number, or the text typed, which the database compares as a number.
Especie LeEspecie(const Variant& id);

}  // namespace kb::instructions
