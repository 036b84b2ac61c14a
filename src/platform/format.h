// Number text as the ERP's platform writes and reads it, with Brazilian settings
// (decimal ",", thousands "."). Rounding to a mask is half away from zero on the decimal value:
// the double is first taken to 15 significant digits, so 1.115 gives "1,12" and 2.675 "2,68".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

constexpr char kDecimalSeparator = ',';
constexpr char kThousandSeparator = '.';

// FormatFloat of the ERP's platform: masks such as "0", "0.00", "000000000000000", "#,##0.00",
// "#0", with ";" sections for negative and zero.
std::string FormatFloat(const std::string& mask, double value);
// Shortest text of a number: up to 15 significant digits, decimal comma, no thousands.
std::string FloatToStr(double value);
// The same, appended to `out`.
void AppendFloatToStr(std::string& out, double value);
std::string IntToStr(int64_t value);
// Fixed-point text with the given decimals ("1234,50"), rounded as FormatFloat.
std::string FloatToStrF2(double value, int decimals);
// The number format of the regional settings: thousands separators and the given decimals
// ("1.234,56"; with no decimals "1.000"), rounded as FormatFloat.
std::string FormatNumber(double value, int decimals);
// The currency format of the regional settings: "R$ 1.234,56", "-R$ 1.234,56".
std::string FormatCurrency(double value, int decimals = 2);

// Whole cents as a clerk reads an amount, with the thousands separators and two decimals:
// 123456 is "1.234,56", -50 is "-0,50".
std::string CentsAsAmount(int64_t cents);
// The same, appended to `out` (no text made on the way: a report writes one per title).
void AppendCentsAsAmount(std::string& out, int64_t cents);
// The same of a text of whole cents of any length (an optional "-", then digits), as a total
// past the 64 bits of int64_t is kept: "1241975297821914" is "12.419.752.978.219,14".
std::string CentsAsAmount(std::string_view cents);

// Text to number with the decimal comma (a "." is not a decimal separator); blanks around the
// text are allowed. Raise EConvertError("'x' is not a valid floating point value" /
// "'x' is not a valid integer value").
double StrToFloat(const std::string& text);
int64_t StrToInt(const std::string& text);
bool TryStrToFloat(std::string_view text, double& out);
bool TryStrToInt(const std::string& text, int64_t& out);
int64_t StrToIntDef(const std::string& text, int64_t fallback);

// The value × 100 rounded to whole cents as above (for amounts in bank records).
int64_t ToCents(double value);
// The decimal value rounded half away from zero to the given decimals.
double RoundDecimal(double value, int decimals);

}  // namespace kb
