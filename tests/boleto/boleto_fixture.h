// Titles for the engine's tests, filled by property path as the title files are.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "boleto/boleto.h"

namespace kb::boleto::testing {

using Valores = std::initializer_list<std::pair<const char*, const char*>>;

// A new title with the properties set by path (the plug-ins registered first).
inline std::unique_ptr<TkbTitulo> Titulo(Valores valores) {
  RegistrarBancos();
  auto t = std::make_unique<TkbTitulo>();
  for (const auto& [caminho, valor] : valores) {
    const Propriedade* p = ProcurarPropriedade(caminho);
    if (!p) {
      ADD_FAILURE() << "no property " << caminho;
      continue;
    }
    p->Escrever(*t, valor);
  }
  return t;
}

// The text of an exception the call raises ("" when it raises none).
template <typename Fn>
std::string Erro(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace kb::boleto::testing
