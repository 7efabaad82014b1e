#pragma once
// The browser's lists in and out, free of widgets: the leading token of a line of a user's symbol
// list and whether it names a market number, the cell texts and lines of the exported table (comma
// separated, every line ending in a comma, CR LF line ends), and the name a CSV export is saved as.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/VectorForm.h"

namespace factsheet_browser {

// The characters before the first comma, blank, tab, carriage return or line feed of a line.
std::string SymbolListToken(const std::string& line);
// The market number a token names: a token of digits only (no sign) whose value is not 0 and fits
// an int; 0 for every other token, which is a symbol ("3M" is a symbol, not market 3).
int MarketNumberOfToken(const std::string& token);

// A cell as the export writes it: without any comma, carriage return or line feed, so that the
// text never shifts the later columns nor splits the line.
std::string ExportCellText(std::string text);
// The same appended to an export being built, followed by the comma that ends every cell.
void AppendExportCell(std::string& out, std::string_view text);
// The same for a cell text already appended to out from start on: the characters dropped from
// it, and the comma appended.
void EndExportCell(std::string& out, size_t start);
// The same for a whole line of cells already appended to out from start on, each cell followed by
// its comma at the offsets commas[0..count - 1] (in order): the characters the cells drop are
// removed, the commas kept. One pass over the line finds that nothing is dropped
// (CountDroppedFromExport, in the program's form).
void EndExportCells(std::string& out, size_t start, const size_t* commas, size_t count);
// How many characters of text a cell of the export drops (commas, carriage returns, line feeds),
// in the given form: sixteen bytes at a time (SSE2) or byte by byte (plain); the same count.
size_t CountDroppedFromExport(std::string_view text,
                              platform::VectorForm form = platform::kFastestVectorForm);
// The whole table: rows 0 (the titles) to rows - 1, columns 1 to cols - 1 (the check column is
// left out), each cell followed by a comma, each line ended by CR LF. rowDone (when given) is
// called after each row with its index and ends the export early by returning false.
std::string ExportTableText(int rows, int cols, const std::function<std::string(int col, int row)>& cellText,
                            const std::function<bool(int row)>& rowDone = {});

// The name a table is saved as: ".csv" is appended when the file's own name (after the last
// folder separator) has no dot; a dot in a folder name does not count.
std::string CsvFileName(const std::string& chosen);

} // namespace factsheet_browser
