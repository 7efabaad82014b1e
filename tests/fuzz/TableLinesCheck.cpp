#include "TableLinesCheck.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "FuzzSupport.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/TextLines.h"
#include "platform/Paths.h"

namespace fuzz {
namespace {

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    std::abort();
}

// The table's lines as its rules see them: split after each line feed (a last line without one
// counted), trailing white space, NULs and Ctrl-Z removed.
std::vector<std::string> TrimmedLines(std::string_view bytes) {
    std::vector<std::string> lines;
    for (std::string_view line : LinesOf(bytes)) {
        while (!line.empty() && (line.back() == 0 || line.back() == 26 || IsBlank(line.back())))
            line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

// The first line holding a NUL byte, counted from 1; 0 when none does.
int FirstNulLine(std::string_view bytes) {
    const size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos) return 0;
    int line = 1;
    for (size_t i = 0; i < nul; ++i)
        line += bytes[i] == '\n';
    return line;
}

struct Table {
    const char* file;
    const char* message; // the table's message ("Invalid file ..." for an optional table)
    bool optional;       // refused whole with a box, as a missing file; the load goes on
    bool linesMayFail;   // a line its rules do not take fails the table (with its message alone)
    bool needsComma;     // a line gives an entry only when it holds a comma; else every line does
    size_t (*count)(const CDbFact&);
};

const Table kTables[] = {
    {"archives/ETFSectors.adm", "Invalid file ETFSectors.adm", false, false, false,
     [](const CDbFact& db) { return db.EtfSectorNames.size(); }},
    {"archives/Sectors.adm", "Invalid file Sectors.adm", false, true, false,
     [](const CDbFact& db) { return db.Sectors.size(); }},
    {"archives/SectorsNew.adm", "Invalid file SectorsNew.adm", false, true, false,
     [](const CDbFact& db) { return db.NewSectors.size(); }},
    {"archives/Indgroup.adm", "Invalid or corrupt file Indgroup.adm", false, true, false,
     [](const CDbFact& db) { return db.IndustryGroups.size(); }},
    {"archives/indgroupnew.adm", "Invalid or corrupt file IndgroupNew.adm", false, true, false,
     [](const CDbFact& db) { return db.NewIndustryGroups.size(); }},
    {"archives/Cmdgroup.adm", "Invalid or corrupt file Cmdgroup.adm", false, false, false,
     [](const CDbFact& db) { return db.CommodityGroupKeys.size(); }},
    {"archives/ExchangeDetail.adm", "Invalid file ExchangeDetail.adm", true, false, true,
     [](const CDbFact& db) { return db.ExchangeDetails.size(); }},
    {"archives/securitytypes.adm", "Invalid file securitytypes.adm", true, false, true,
     [](const CDbFact& db) { return db.SecurityDetails.size(); }},
};

std::string NulRefusal(const std::string& file, int line) {
    return platform::ResolvePath(Suite::Get().Path(file)) + ": line " + std::to_string(line) +
           " holds a NUL byte";
}

void CheckLoadedTable(const Table& t, std::string_view bytes) {
    const std::string file = t.file;
    size_t taken = 0;
    for (const std::string& line : TrimmedLines(bytes))
        taken += !line.empty() && (!t.needsComma || line.find(',') != std::string::npos);
    const int nulLine = FirstNulLine(bytes);

    ShownBoxes boxes;
    CDbFact db;
    bool loaded = false;
    try {
        loaded = db.Load();
    } catch (const std::exception& e) {
        Fail(file, std::string("the load raised: ") + e.what());
    }
    const size_t count = t.count(db);
    db.Unload();
    if (nulLine != 0) {
        // Refused at the first damaged line, nothing of the table taken.
        const std::string refusal = std::string(t.message) + "\n" + NulRefusal(file, nulLine);
        if (boxes.texts.size() != 1 || boxes.texts[0] != refusal)
            Fail(file, "no refusal naming the NUL line");
        if (count != 0) Fail(file, "a table holding a NUL byte gave entries");
        if (loaded != t.optional) Fail(file, "the load's result is wrong for a damaged table");
        return;
    }
    if (loaded && boxes.texts.empty() && count == taken) return; // every line read
    if (t.linesMayFail && !loaded && count == 0 && boxes.texts.size() == 1 && boxes.texts[0] == t.message)
        return; // a line the rules do not take failed the table
    Fail(file, std::to_string(taken) + " lines, " + std::to_string(count) + " entries read, " +
                   std::to_string(boxes.texts.size()) + " boxes");
}

// The remarks of market number in a footnote file without NULs, as the lines give them.
std::string ExpectedRemarks(const std::vector<std::string>& lines, int32_t number) {
    std::string result;
    for (const std::string& line : lines) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos || factsheet_text::LeadingNumber(line.c_str()) != number) continue;
        if (!result.empty()) result += ' ';
        result += line.substr(comma + 1);
    }
    return result;
}

void CheckFootnotes(const std::string& file, std::string_view bytes) {
    const int side = file == "archives/sdbnotes.adm" ? 1 : 0;
    const std::vector<std::string> lines = TrimmedLines(bytes);
    const int nulLine = FirstNulLine(bytes);
    // Markets the file speaks of, and one it may not.
    std::vector<int32_t> numbers = {17};
    for (size_t i = 0; i < lines.size() && numbers.size() < 6; ++i)
        numbers.push_back(factsheet_text::LeadingNumber(lines[i].c_str()));
    CDbFact db;
    try {
        db.Load();
    } catch (const std::exception& e) {
        Fail(file, std::string("the load raised: ") + e.what());
    }
    for (int32_t number : numbers) {
        std::string remarks, refusal;
        try {
            remarks = db.GetFootNotes(MarketIdType(number, side, 0)).str();
        } catch (const EErrort& e) {
            refusal = e.text1.str();
        }
        if (nulLine != 0) {
            if (refusal != NulRefusal(file, nulLine)) Fail(file, "no refusal naming the NUL line");
        } else if (!refusal.empty() || remarks != ExpectedRemarks(lines, number)) {
            Fail(file, "the remarks of " + std::to_string(number) + " are not those of its lines");
        }
    }
    db.Unload();
}

} // namespace

void CheckTableLines(const std::string& file, std::string_view bytes) {
    if (file == "archives/cdbnotes.adm" || file == "archives/sdbnotes.adm") {
        CheckFootnotes(file, bytes);
        return;
    }
    for (const Table& t : kTables)
        if (file == t.file) {
            CheckLoadedTable(t, bytes);
            return;
        }
    Fail(file, "no line rules known for this table");
}

} // namespace fuzz
