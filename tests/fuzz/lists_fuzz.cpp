// Fuzzes what the market browser reads from a user's symbol-list file and what it takes as an
// edited cell: each line's token, read as a market number or looked up as a symbol on the demo
// suite, the exported form of the line as a cell, and the edit refusal of the line. Input: the
// file's bytes; the first byte picks the side and the field the edits are tested for.
#include <cstdlib>
#include <string>

#include "Factsheet/CellEdits.h"
#include "Factsheet/ListsInOut.h"
#include "FuzzSupport.h"
#include "Util/Settings.h"
#include "factsheetdb/DbFact.h"

namespace {

struct Lists {
    Lists() {
        fuzz::Suite::Get();
        settings.Initialize();
        db.Load();
    }
    TSettings settings;
    CDbFact db;
};

Lists& Get() {
    static Lists l;
    return l;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("list", std::string("\x01") + "1234\n\nGC,Gold futures\r\n3M\nES\t mini\n17\n");
    sink.Add("edit", std::string("\x02") + "1,234,567\ntwo\r\nlines\n   \nE-mini\x7f\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Lists& l = Get();
    const int isStock = data[0] & 1, field = data[0] % 90;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t at = 0;
    while (at <= rest.size()) {
        size_t end = rest.find('\n', at);
        if (end == std::string::npos) end = rest.size();
        const std::string line = rest.substr(at, end - at + (end < rest.size() ? 1 : 0));
        at = end + 1;
        const std::string token = factsheet_browser::SymbolListToken(line);
        if (token.find_first_of(", \t\r\n") != std::string::npos) abort();
        const int number = factsheet_browser::MarketNumberOfToken(token);
        if (number < 0) abort();
        if (number == 0 && !token.empty()) (void)l.db.FindSymbol(token.c_str(), isStock, false);
        const std::string cell = factsheet_browser::ExportCellText(line);
        if (cell.find_first_of(",\r\n") != std::string::npos) abort();
        const std::string refusal = factsheet_browser::EditRefusal(line, field);
        if (refusal.empty() && line.find_first_of(",\r\n") != std::string::npos) abort();
    }
    return 0;
}
