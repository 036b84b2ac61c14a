// The engine's text buffer beyond its room on the stack.
#include "boleto/rascunho.h"

namespace kb::boleto {

void Rascunho::Crescer(size_t n) {
  size_t cap = cap_ * 2;
  while (cap - n_ < n) cap *= 2;
  auto heap = std::make_unique<char[]>(cap);
  std::memcpy(heap.get(), p_, n_);
  heap_ = std::move(heap);
  p_ = heap_.get();
  cap_ = cap;
}

}  // namespace kb::boleto
