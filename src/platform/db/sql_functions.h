// The conversions behind the Oracle functions of the database layer, with the ERP's national
// settings (decimal comma, dates "DD/MM/YYYY"). Pure functions.
#pragma once

#include <string>

#include "platform/datetime.h"

namespace kb::db::sql {

// A number as Oracle turns it into text: whole numbers as digits, others with the decimal
// comma and no zero before it (0.5 -> ",5").
std::string NumberToText(double x);
// A text as Oracle turns it into a number (decimal comma, blanks around allowed).
bool TextToNumber(const std::string& text, double& out);
// TO_CHAR with a number format model ("FM", "9", "0", ",", ".", "G", "D"); false when the
// model holds anything else. Too many digits give "#" characters, as Oracle.
bool FormatOracleNumber(double x, const std::string& mask, std::string& out);
// TO_CHAR / TO_DATE with a date format model ("DD", "MM", "MON", "YYYY", "YY", "RR", "HH24",
// "HH", "MI", "SS", "AM", quoted text).
std::string FormatOracleDate(TDateTime d, const std::string& mask);
bool ParseOracleDate(const std::string& text, const std::string& mask, TDateTime& out);
// The decimal value of a double to 15 significant digits.
std::string Significant15(double x);

}  // namespace kb::db::sql
