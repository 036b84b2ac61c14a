// Puts back, when it goes, the globals that the base forms maintain (FormCriado and
// NomeFormAtivo), so that a test which creates a base form leaves them as it found them for the
// tests that run after it in the same process.
#pragma once

#include <string>

#include "frame/kemto.h"

namespace kbtest {

class FrameGlobalsGuard {
 public:
  FrameGlobalsGuard()
      : form_criado_(kb::frame::FormCriado), nome_form_ativo_(kb::frame::NomeFormAtivo) {}
  ~FrameGlobalsGuard() {
    kb::frame::FormCriado = form_criado_;
    kb::frame::NomeFormAtivo = nome_form_ativo_;
  }
  FrameGlobalsGuard(const FrameGlobalsGuard&) = delete;
  FrameGlobalsGuard& operator=(const FrameGlobalsGuard&) = delete;

 private:
  bool form_criado_;
  std::string nome_form_ativo_;
};

}  // namespace kbtest
