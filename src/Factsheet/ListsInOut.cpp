#include "ListsInOut.h"

#include <algorithm>
#include <climits>

namespace factsheet_browser {

std::string SymbolListToken(const std::string& line) {
    const size_t end = line.find_first_of(", \t\r\n");
    return end == std::string::npos ? line : line.substr(0, end);
}

int MarketNumberOfToken(const std::string& token) {
    if (token.empty()) return 0;
    long long value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return 0;
    }
    return static_cast<int>(value);
}

namespace {

// The characters a cell of the exported table drops: its separator and line breaks. Every one sorts
// at or before ',', so most bytes are passed by one test.
bool DroppedFromExport(char c) {
    return static_cast<unsigned char>(c) <= ',' && (c == ',' || c == '\r' || c == '\n');
}

} // namespace

std::string ExportCellText(std::string text) {
    std::erase_if(text, DroppedFromExport);
    return text;
}

void AppendExportCell(std::string& out, std::string_view text) {
    const size_t start = out.size();
    out += text;
    EndExportCell(out, start);
}

void EndExportCell(std::string& out, size_t start) {
    size_t at = start;
    while (at < out.size() && !DroppedFromExport(out[at]))
        ++at;
    if (at < out.size())
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), DroppedFromExport),
                  out.end());
    out += ',';
}

std::string ExportTableText(int rows, int cols, const std::function<std::string(int col, int row)>& cellText,
                            const std::function<bool(int row)>& rowDone) {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < cols; ++c)
            AppendExportCell(out, cellText(c, r));
        out += "\r\n";
        if (rowDone && !rowDone(r)) break;
    }
    return out;
}

std::string CsvFileName(const std::string& chosen) {
    const size_t slash = chosen.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (chosen.find('.', nameStart) != std::string::npos) return chosen;
    return chosen + ".csv";
}

} // namespace factsheet_browser
