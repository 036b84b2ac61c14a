// The parts of the plug-ins' blocks that are not templates.
#include "boleto/combinadores.h"

#include "platform/datetime.h"

namespace kb::boleto::regras {

namespace {

// The buffers of this thread; nesting of the blocks is a few levels deep at most.
struct Rascunhos {
  std::string textos[8];
  int em_uso = 0;
};
thread_local Rascunhos t_rascunhos;

}  // namespace

Rascunho::Rascunho() {
  Rascunhos& r = t_rascunhos;
  texto_ = r.em_uso < 8 ? &r.textos[r.em_uso] : &proprio_;
  ++r.em_uso;
  texto_->clear();
}

Rascunho::~Rascunho() { --t_rascunhos.em_uso; }

std::string_view Aparar(std::string_view v) {
  while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
  return v;
}

void Ano2::Em(const TkbTitulo&, std::string& out) { out += FormatDateTime("yy", Clock::Now()); }

}  // namespace kb::boleto::regras
