// Fuzzes the reader of the known-ETF reference file. Whatever the text, reading it and checking
// its rows must not fail. Every line is read or the file refused: a text holding a NUL byte is
// refused at its first line that holds one, and a text that reads gives one row per line that is
// not empty. Rows that keep the rules, written back as lines, read back to the same rows and still
// keep them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Util/Text.h"
#include "etfsector/KnownEtfSectorTable.h"

namespace {

std::string Lines(const std::vector<KnownEtfSectorTable::Row>& rows, const char* eol) {
    std::string text;
    for (const auto& r : rows)
        text += std::to_string(r.number) + "," + r.symbol + "," + std::to_string(r.code) + eol;
    return text;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    const auto& rows = KnownEtfSectorTable::BuiltInRows();
    sink.Add("built-in", Lines(rows, "\n"));
    sink.Add("built-in-crlf", Lines(rows, "\r\n"));
    std::vector<KnownEtfSectorTable::Row> shorter(rows.begin(), rows.begin() + rows.size() / 2);
    sink.Add("half", Lines(shorter, "\n"));
    // Damaged: a NUL-led line, a zero-filled block at the end.
    const std::string text = Lines(rows, "\r\n");
    sink.Add("nul-led", text.substr(0, 40) + std::string(1, '\0') + text.substr(40));
    sink.Add("zero-block", text + std::string(700, '\0'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<KnownEtfSectorTable::Row> rows;
    const std::string why = KnownEtfSectorTable::ParseReference(text, rows);
    // The first line holding a NUL, and the lines that are not empty (trailing blanks, NULs and
    // Ctrl-Z aside).
    size_t nulLine = 0, lines = 0, lineNumber = 0;
    for (std::string_view line : fuzz::LinesOf(text)) {
        ++lineNumber;
        if (nulLine == 0 && line.find('\0') != std::string_view::npos) nulLine = lineNumber;
        while (!line.empty() && (line.back() == 0 || line.back() == 26 || IsBlank(line.back())))
            line.remove_suffix(1);
        lines += !line.empty();
    }
    if (nulLine != 0) {
        // Refused at that line, or at a bad line before it.
        const size_t refusedAt = why.rfind("line ", 0) == 0 ? std::strtoul(why.c_str() + 5, nullptr, 10) : 0;
        if (refusedAt == 0 || refusedAt > nulLine ||
            (refusedAt == nulLine && why != "line " + std::to_string(nulLine) + " holds a NUL byte")) {
            std::fprintf(stderr, "a text holding a NUL byte on line %zu is not refused there: %s\n", nulLine,
                         why.c_str());
            std::abort();
        }
        return 0;
    }
    if (!why.empty()) return 0;
    if (rows.size() != lines) {
        std::fprintf(stderr, "%zu lines gave %zu rows\n", lines, rows.size());
        std::abort();
    }
    if (!KnownEtfSectorTable::CheckRows(rows).empty()) return 0;
    std::vector<KnownEtfSectorTable::Row> again;
    if (!KnownEtfSectorTable::ParseReference(Lines(rows, "\r\n"), again).empty() ||
        again.size() != rows.size() || !KnownEtfSectorTable::CheckRows(again).empty()) {
        std::fprintf(stderr, "rows that keep the rules do not read back\n");
        std::abort();
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (again[i].number != rows[i].number || again[i].symbol != rows[i].symbol ||
            again[i].code != rows[i].code) {
            std::fprintf(stderr, "row %zu reads back differently\n", i);
            std::abort();
        }
    return 0;
}
