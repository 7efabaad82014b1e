// Fuzzes the reader of the known-ETF reference file. Whatever the text, reading it and checking
// its rows must not fail; rows that keep the rules, written back as lines, read back to the same
// rows and still keep them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<KnownEtfSectorTable::Row> rows;
    if (!KnownEtfSectorTable::ParseReference(text, rows).empty()) return 0;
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
