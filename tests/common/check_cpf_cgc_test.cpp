// CPF and CNPJ checks and the validator components' assignment rule.
#include "common/check_cpf_cgc.h"

#include <gtest/gtest.h>

namespace kb::common {
namespace {

TEST(CheckCpfCgc, ValidaCPF) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case kCases[] = {
      {"529.982.247-25", true},
      {"52998224725", true},
      {" 529 982 247 25 ", true},
      {"529.982.247-24", false},  // second check digit wrong
      {"529.982.247-35", false},  // first check digit wrong
      {"111.444.777-35", true},
      {"100.000.001-08", true},   // first sum leaves 10: the digit is 0
      {"111.111.111-11", true},   // equal digits pass: the rule itself accepts them
      {"000.000.000-00", true},
      {"", true},
      {" -.- ", true},            // no digit at all
      {"529.982.247/25", false},  // a slash is not allowed in a CPF
      {"529.982.247-2X", false},
      {"5299822472", false},      // 10 digits
      {"529982247250", false},    // 12 digits
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.valid, ValidaCPF(c.text));
  }
}

TEST(CheckCpfCgc, ValidaCGC) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case kCases[] = {
      {"11.222.333/0001-81", true},
      {"11222333000181", true},
      {"11.444.777/0001-61", true},
      {"04.252.011/0001-10", true},
      {"11.222.333/0001-80", false},
      {"11.222.333/0001-91", false},
      {"00.000.000/0000-00", true},  // fourteen zeros pass the rule
      {"", true},
      {" ./- ", true},
      {"11.222.333/0001-8a", false},
      {"1122233300018", false},     // 13 digits
      {"112223330001811", false},   // 15 digits
      {"11,222,333/0001-81", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.valid, ValidaCGC(c.text));
  }
}

TEST(CheckCpfCgc, AssigningTheStoredTextChangesNothing) {
  TCheckCPF cpf;
  EXPECT_TRUE(cpf.Valid());
  cpf.SetCPF("");  // the stored empty text: Valid stays the stored true
  EXPECT_TRUE(cpf.Valid());
  cpf.SetCPF("123");
  EXPECT_FALSE(cpf.Valid());
  cpf.SetCPF("123");
  EXPECT_FALSE(cpf.Valid());
  cpf.SetCPF("529.982.247-25");
  EXPECT_TRUE(cpf.Valid());
  EXPECT_EQ("529.982.247-25", cpf.CPF());  // kept as given, punctuation included

  TCheckCGC cgc(nullptr, "CheckCGC1");
  EXPECT_EQ("CheckCGC1", cgc.Name);
  cgc.SetCGC("11.222.333/0001-80");
  EXPECT_FALSE(cgc.Valid());
  cgc.SetCGC("11.222.333/0001-80");
  EXPECT_FALSE(cgc.Valid());
  cgc.SetCGC("11.222.333/0001-81");
  EXPECT_TRUE(cgc.Valid());
  EXPECT_EQ("11.222.333/0001-81", cgc.CGC());
}

}  // namespace
}  // namespace kb::common
