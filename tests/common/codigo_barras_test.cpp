// The check digit of a boleto bar code.
#include "common/codigo_barras.h"

#include <gtest/gtest.h>

#include <string>

namespace kb::common {
namespace {

// 44 zeros with `digit` at the 1-based position.
std::string With(size_t position, char digit) {
  std::string code(44, '0');
  code[position - 1] = digit;
  return code;
}

TEST(CodigoBarras, WeightsAndRemainders) {
  struct Case {
    std::string code;
    int digit;
  };
  const Case kCases[] = {
      // A published Banco do Brasil bar code, its digit 3 at position 5.
      {"00193373700000001000500940144816060680935031", 3},
      {std::string(44, '0'), 1},  // r = 0
      {With(44, '1'), 9},         // weight 2: r = 2
      {With(44, '5'), 1},         // r = 10 gives 1, not 11 - 10
      {With(44, '6'), 1},         // r = 1
      {With(37, '1'), 2},         // weight 9
      {With(36, '1'), 9},         // the weights start again at 2
      {With(6, '1'), 3},          // weight 8
      {With(4, '1'), 2},          // weight 9: position 5 is left out of the run
      {With(1, '1'), 7},          // weight 4
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.digit, DigitoCodigoBarras(c.code));
  }
}

TEST(CodigoBarras, CodeIsTrimmedCutAndCompleted) {
  const std::string code = "00193373700000001000500940144816060680935031";
  // Whatever stands at position 5 is ignored.
  std::string other = code;
  other[4] = '9';
  EXPECT_EQ(3, DigitoCodigoBarras(other));
  EXPECT_EQ(3, DigitoCodigoBarras("  " + code + " \r\n"));
  EXPECT_EQ(3, DigitoCodigoBarras(code + "99999"));  // only the first 44 count
  // 43 digits: a "0" is added at position 44, so the 1 keeps weight 3 at position 43.
  EXPECT_EQ(8, DigitoCodigoBarras(std::string(42, '0') + "1"));
  EXPECT_EQ(1, DigitoCodigoBarras(""));
  // A character that is not a digit counts as 0.
  EXPECT_EQ(DigitoCodigoBarras(With(44, '0')), DigitoCodigoBarras(With(44, 'X')));
}

}  // namespace
}  // namespace kb::common
