// Fuzzes what the market browser reads from a user's symbol-list file and what it takes as an
// edited cell. The file is read through the forms' line reader (which the event calendar's copy
// uses too): every line must reach the reader's caller whole, in order, or the file must be refused
// at its first line holding a NUL byte, with an error naming that line. Each line's token is then
// read as a market number or looked up as a symbol on the demo suite, and the exported form of the
// line as a cell and the edit refusal of the line are checked. Input: the file's bytes; the first
// byte picks the side and the field the edits are tested for.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Factsheet/CellEdits.h"
#include "Factsheet/ListsInOut.h"
#include "Factsheet/TextFileLines.h"
#include "FuzzSupport.h"
#include "Util/Errors.h"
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
    // Damaged lists: a line led by a NUL byte, a zero-filled block without line feeds.
    sink.Add("nul-led", std::string("\x01") + "1234\n" + std::string(1, '\0') + "GC\nES\n");
    sink.Add("zero-block", std::string("\x03") + "17\n" + std::string(600, '\0'));
}

namespace {

// The lines of a file as a reader must hand them on: each up to and with its line feed, and a last
// line without one.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

void CheckLine(Lists& l, const std::string& line, int isStock, int field) {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Lists& l = Get();
    const int isStock = data[0] & 1, field = data[0] % 90;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = fuzz::Suite::Get().Scratch() + "list.txt";
    if (!fuzz::WriteFile(path, rest)) abort();
    const std::vector<std::string> lines = LinesOf(rest);
    // The first line holding a NUL byte, counted from 1; 0 when none does.
    size_t damaged = 0;
    for (size_t i = 0; i < lines.size() && damaged == 0; ++i)
        if (lines[i].find('\0') != std::string::npos) damaged = i + 1;

    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) abort();
    size_t handed = 0;
    std::string refused;
    try {
        factsheet_browser::ForEachTextLine(file, path, [&](CString& line) {
            if (handed >= lines.size() || line.str() != lines[handed]) abort();
            ++handed;
            CheckLine(l, line.str(), isStock, field);
        });
    } catch (const EErrort& e) {
        refused = e.text1.str();
    }
    std::fclose(file);
    if (damaged == 0) {
        // Every line read.
        if (!refused.empty() || handed != lines.size()) abort();
    } else {
        // Refused at the damaged line, every line before it read.
        if (refused != path + ": line " + std::to_string(damaged) + " holds a NUL byte") abort();
        if (handed != damaged - 1) abort();
    }
    return 0;
}
