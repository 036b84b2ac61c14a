// The CSV fields the commands write: quoted when they must be, and a text that a spreadsheet
// would run as a formula written so that it shows as text.
#include <gtest/gtest.h>

#include <string>

#include "platform/csv.h"

namespace kb {
namespace {

TEST(Csv, ATextThatASpreadsheetWouldRunIsWrittenAsTextAValueAsItStands) {
  struct Case {
    std::string in;
    const char* text;   // as a text cell
    const char* value;  // as a value
  };
  const Case kCases[] = {
      {"JOSE CONCEICAO", "JOSE CONCEICAO", "JOSE CONCEICAO"},
      {"", "", ""},
      {"São João, Ltda", "\"São João, Ltda\"", "\"São João, Ltda\""},
      {"diz \"oi\"", "\"diz \"\"oi\"\"\"", "\"diz \"\"oi\"\"\""},
      // What a spreadsheet takes for a formula (OWASP's list: = + - @, a tab, a carriage return).
      {"=HYPERLINK(\"http://x\",\"pagar\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"pagar\"\")\"",
       "\"=HYPERLINK(\"\"http://x\"\",\"\"pagar\"\")\""},
      {"=1+1", "'=1+1", "=1+1"},
      {"+5511999990000", "'+5511999990000", "+5511999990000"},
      {"-2+3", "'-2+3", "-2+3"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)", "@SUM(A1:A9)"},
      {"\t=1", "'\t=1", "\t=1"},
      {"\r=1", "\"'\r=1\"", "\"\r=1\""},
      // Only the first character counts; a number or a date written as a value stays one.
      {"A=1", "A=1", "A=1"},
      {"-3210,45", "\"'-3210,45\"", "\"-3210,45\""},
      {"17/03/2025", "17/03/2025", "17/03/2025"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.text, CsvText(c.in));
    EXPECT_EQ(c.value, CsvField(c.in));
    std::string out = "x,";
    AppendCsvText(c.in, out);
    EXPECT_EQ(std::string("x,") + c.text, out);
  }
}

}  // namespace
}  // namespace kb
