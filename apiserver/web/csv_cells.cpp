/*
 * Turns texts into CSV cells and lines. CsvLine sends each cell through CsvCell, so callers pass
 * raw text; a cell quoted beforehand would be quoted twice.
 */
#include "apiserver/web/csv_cells.h"

std::string CsvCell(const std::string& text) {
    std::string cell = text;
    // Done before the quoting, so that the mark ends up inside the quotes: =A,B becomes "'=A,B".
    if (!cell.empty() && std::string("=+-@\t\r").find(cell[0]) != std::string::npos) {
        cell.insert(0, 1, '\'');
    }
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (char c : cell) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        line += (i == 0 ? "" : ",") + CsvCell(cells[i]);
    }
    return line + "\r\n";
}
