// CPF and CNPJ check digits (modulus 11, written with ascending weights) and their components.
#include "common/check_cpf_cgc.h"

#include <string_view>

namespace kb::common {

namespace {

// The digits of a number, as many as it has (at most kMax of them kept).
struct Digits {
  static constexpr size_t kMax = 14;
  int d[kMax] = {};
  size_t count = 0;
};

// Reads the digits of the text; false when a character outside `allowed` and the digits is found.
bool ReadDigits(std::string_view text, std::string_view allowed, Digits& digits) {
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (digits.count < Digits::kMax) digits.d[digits.count] = c - '0';
      ++digits.count;
    } else if (allowed.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// (d[0] × w[0] + ... ) modulo 11, then modulo 10.
template <size_t N>
int CheckDigit(const int* d, const int (&weights)[N]) {
  int sum = 0;
  for (size_t i = 0; i < N; ++i) sum += d[i] * weights[i];
  return sum % 11 % 10;
}

}  // namespace

bool ValidaCPF(const std::string& text) {
  Digits digits;
  if (!ReadDigits(text, " -.", digits)) return false;
  if (digits.count == 0) return true;
  if (digits.count != 11) return false;
  const int* d = digits.d;
  constexpr int kWeights[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const int first = CheckDigit(d, kWeights);
  const int tail[] = {d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], first};
  const int second = CheckDigit(tail, kWeights);
  return d[9] == first && d[10] == second;
}

bool ValidaCGC(const std::string& text) {
  Digits digits;
  if (!ReadDigits(text, " -./", digits)) return false;
  if (digits.count == 0) return true;
  if (digits.count != 14) return false;
  const int* d = digits.d;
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

}  // namespace kb::common
