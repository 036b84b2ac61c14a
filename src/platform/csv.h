// The fields of the CSV files the commands write: quoted (RFC 4180) when a field holds a
// separator, a quote or a line end; a text a spreadsheet would run as a formula is written so
// that it shows as the text it is.
#pragma once

#include <string>
#include <string_view>

namespace kb {

// A value as it stands: a number or a date the system formats itself, a column's name.
void AppendCsvField(std::string_view s, std::string& out);
std::string CsvField(std::string_view s);

// A text cell (a name, a message, a document, a code read from a bank's file). A text that
// begins with "=", "+", "-" or "@", or with a tab or a carriage return (the cells a spreadsheet
// takes for a formula, by OWASP's rule for CSV injection), gets a "'" in front, which the
// spreadsheet shows as text; any other is written as AppendCsvField writes it.
void AppendCsvText(std::string_view s, std::string& out);
std::string CsvText(std::string_view s);

}  // namespace kb
