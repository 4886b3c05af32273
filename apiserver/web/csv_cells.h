// CSV as spreadsheets read it (RFC 4180, lines ended by CR LF). A cell with
// a comma, a double quote or a line break is quoted, its quotes doubled. A
// cell that a spreadsheet would take for a formula (beginning with =, +, -,
// @, a tab or a carriage return) gets a single quote before it, so that a
// renderer name such as "=HYPERLINK(...)" stays text when the export is
// opened; the quote is the one change made to any cell.
#pragma once

#include <string>
#include <vector>

std::string CsvCell(const std::string& text);
// The cells joined by commas, with the line's end.
std::string CsvLine(const std::vector<std::string>& cells);
