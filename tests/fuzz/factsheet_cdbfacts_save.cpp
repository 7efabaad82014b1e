// Fuzzes the commodity factsheet (cdbfacts.adm) through a save and a reload: the bytes replace the
// file in a demo suite, which is loaded; one market's name is changed, one market removed and one
// added, and the factsheet saved. Every line must read back (the changed ones as a load reads what
// was written, the others unchanged), and saving the same changes again must write the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "FactsheetProbe.h"
#include "FuzzSupport.h"
#include "factsheetdb/CommodityLines.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

constexpr const char* kFile = "archives/cdbfacts.adm";

[[noreturn]] void Fail(const char* what, int number) {
    std::fprintf(stderr, "%s (market %d)\n", what, number);
    std::abort();
}

// The lines held, by number: as many as the file has lines, however high their numbers (a load's
// count follows its highest number, so a walk over every number would cost millions of steps).
using Lines = std::map<int, std::string>;

Lines HeldLines(const CDbFact& db) {
    Lines lines;
    db.CommodityLines.ForEachLine([&](size_t number, std::string_view line) {
        const int n = static_cast<int>(number);
        CString got;
        if (!db.GetCommodityLine(n, got) || got.str() != line) Fail("a held line is not the one read", n);
        lines.emplace(n, line);
    });
    return lines;
}

// A line as a load reads it back from the file.
std::string AsLoaded(std::string line) {
    commodity_lines::CleanText(line.data(), line.size());
    return std::string(commodity_lines::WithoutTrailingBlanks(line.data(), line.size()));
}

// One market renamed, one removed and one added: the lines they get.
struct Changes {
    int renamed = -1, removed = -1, added = -1;
    std::string renamedLine, addedLine;
};

// The changes on a loaded factsheet, then a save: the name through a fact write the first time,
// the lines that write gave afterwards.
void MakeChangesAndSave(CDbFact& db, const Changes& c, bool byFact) {
    if (c.renamed > 0) {
        if (byFact)
            db.SetFact({c.renamed, 0, 0}, fact::Name, "Fuzzed, renamed");
        else
            db.StoreCommodityLine(c.renamed, c.renamedLine, false);
    }
    if (c.removed > 0) db.StoreCommodityLine(c.removed, "", false);
    if (c.added > 0) db.StoreCommodityLine(c.added, c.addedLine, false);
    db.SaveCommodityFacts();
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    const std::string demo = fuzz::Suite::Get().Demo(kFile);
    sink.Add("demo", demo);
    std::string lf;
    for (char c : demo)
        if (c != '\r') lf.push_back(c);
    sink.Add("demo-lf", lf);
    std::string awkward = "; notes\r\n17,ES,CME,First\r\n2,US\x01,CBOT \r\n\r\n17,ES,CME,Second\n"
                          "  5,W,CBOT,Wheat,\t\r\r\n0,zero\r\n33,C,CBOT,Corn\x1a\x1a\r\n";
    awkward += std::string("40,Z\0Z,ICE", 10); // a NUL, and no line feed at the end
    sink.Add("awkward", awkward);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::UseShortStockFile();
    const std::string path = fuzz::Suite::Get().Path(kFile);
    fuzz::Suite::Get().Write(kFile, fuzz::Bytes(data, size));
    CDbFact db;
    if (!db.Load()) return 0;
    const Lines before = HeldLines(db);
    Changes c;
    for (const auto& [n, line] : before) {
        if (n < 1) continue;
        if (c.renamed < 0)
            c.renamed = n;
        else if (c.removed < 0)
            c.removed = n;
    }
    for (int n = 1; n < db.CommodityLineCount() && c.added < 0; ++n)
        if (!before.contains(n)) c.added = n;
    if (c.renamed > 0) {
        CString renamed(before.at(c.renamed));
        CDbFact::ReplaceCommodityField(renamed, 4, "Fuzzed, renamed");
        c.renamedLine = renamed.str();
    }
    c.addedLine = std::to_string(c.added) + ",NEW,,Added market";
    try {
        MakeChangesAndSave(db, c, true);
    } catch (const std::exception&) {
        Fail("the save failed", 0);
    }
    Lines expected = before;
    if (c.renamed > 0) expected[c.renamed] = AsLoaded(c.renamedLine);
    if (c.removed > 0) expected.erase(c.removed);
    if (c.added > 0) expected[c.added] = c.addedLine;
    if (const Lines after = HeldLines(db); after != expected) {
        auto [a, e] = std::mismatch(after.begin(), after.end(), expected.begin(), expected.end());
        Fail("a line does not read back as saved", a == after.end()      ? e->first
                                                   : e == expected.end() ? a->first
                                                                         : std::min(a->first, e->first));
    }

    // The same lines saved again, by this program and by a fresh one, write the same bytes.
    const std::string saved = fuzz::ReadFile(path);
    try {
        MakeChangesAndSave(db, c, false);
        if (fuzz::ReadFile(path) != saved) Fail("a second save wrote other bytes", 0);
        CDbFact fresh;
        if (!fresh.Load()) Fail("the saved file does not load", 0);
        MakeChangesAndSave(fresh, c, false);
    } catch (const std::exception&) {
        Fail("a second save failed", 0);
    }
    if (fuzz::ReadFile(path) != saved) Fail("a fresh program's save of the same lines wrote other bytes", 0);
    return 0;
}
