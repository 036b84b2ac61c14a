// CPF and CNPJ check digits (modulus 11, written with ascending weights) and their components.
#include "frame/check_cpf_cgc.h"

#include <string_view>
#include <vector>

namespace kb::frame {

namespace {

// The digits of the text, or nothing when a character outside `allowed` and the digits is found.
bool Digits(const std::string& text, std::string_view allowed, std::vector<int>& digits) {
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c - '0');
    } else if (allowed.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// (d[0] × w[0] + ... ) modulo 11, then modulo 10.
int CheckDigit(const std::vector<int>& d, const std::vector<int>& weights) {
  int sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) sum += d[i] * weights[i];
  return sum % 11 % 10;
}

}  // namespace

bool ValidaCPF(const std::string& text) {
  std::vector<int> d;
  if (!Digits(text, " -.", d)) return false;
  if (d.empty()) return true;
  if (d.size() != 11) return false;
  const int first = CheckDigit(d, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  const std::vector<int> tail = {d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], first};
  const int second = CheckDigit(tail, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  return d[9] == first && d[10] == second;
}

bool ValidaCGC(const std::string& text) {
  std::vector<int> d;
  if (!Digits(text, " -./", d)) return false;
  if (d.empty()) return true;
  if (d.size() != 14) return false;
  const int first = CheckDigit(d, {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9});
  const int second = CheckDigit(d, {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9});
  return d[12] == first && d[13] == second;
}

void TCheckCPF::SetCPF(const std::string& cpf) {
  if (cpf == cpf_) return;
  cpf_ = cpf;
  valid_ = ValidaCPF(cpf);
}

void TCheckCGC::SetCGC(const std::string& cgc) {
  if (cgc == cgc_) return;
  cgc_ = cgc;
  valid_ = ValidaCGC(cgc);
}

}  // namespace kb::frame
