// CPF and CNPJ validator components: assign a number, read Valid.
#pragma once

#include <string>

#include "platform/ui/forms.h"

namespace kb::common {

bool ValidaCPF(const std::string& text);
bool ValidaCGC(const std::string& text);

class TCheckCPF : public ui::Component {
 public:
  using ui::Component::Component;
  // Stores the number and sets Valid from its check, unless it is the text already stored.
  void SetCPF(const std::string& cpf);
  const std::string& CPF() const { return cpf_; }
  bool Valid() const { return valid_; }

 private:
  std::string cpf_;
  bool valid_ = true;
};

class TCheckCGC : public ui::Component {
 public:
  using ui::Component::Component;
  void SetCGC(const std::string& cgc);
  const std::string& CGC() const { return cgc_; }
  bool Valid() const { return valid_; }

 private:
  std::string cgc_;
  bool valid_ = true;
};

}  // namespace kb::common
