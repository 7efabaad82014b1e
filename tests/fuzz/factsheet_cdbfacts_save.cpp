// Fuzzes the commodity factsheet (cdbfacts.adm) through a save and a reload: the bytes replace the
// file in a demo suite, which is loaded; one market's name is changed, one market removed and one
// added, and the factsheet saved. Every line must read back (the changed ones as a load reads what
// was written, the others unchanged), and saving the same changes again must write the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "FactsheetProbe.h"
#include "FuzzSupport.h"
#include "factsheetdb/CommodityLines.h"
#include "factsheetdb/DbFact.h"

namespace {

constexpr const char* kFile = "archives/cdbfacts.adm";

[[noreturn]] void Fail(const char* what, int number) {
    std::fprintf(stderr, "%s (market %d)\n", what, number);
    std::abort();
}

std::vector<std::string> HeldLines(const CDbFact& db) {
    std::vector<std::string> lines(static_cast<size_t>(db.CommodityLineCount()));
    CString line;
    for (int n = 0; n < db.CommodityLineCount(); ++n)
        if (db.GetCommodityLine(n, line)) lines[static_cast<size_t>(n)] = line.str();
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
            db.SetFact({c.renamed, 0, 0}, 4, "Fuzzed, renamed");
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
    const std::vector<std::string> before = HeldLines(db);
    Changes c;
    for (int n = 1; n < static_cast<int>(before.size()); ++n) {
        if (before[static_cast<size_t>(n)].empty()) {
            if (c.added < 0) c.added = n;
        } else if (c.renamed < 0) {
            c.renamed = n;
        } else if (c.removed < 0) {
            c.removed = n;
        }
    }
    if (c.renamed > 0) {
        CString renamed(before[static_cast<size_t>(c.renamed)]);
        CDbFact::ReplaceCommodityField(renamed, 4, "Fuzzed, renamed");
        c.renamedLine = renamed.str();
    }
    c.addedLine = std::to_string(c.added) + ",NEW,,Added market";
    try {
        MakeChangesAndSave(db, c, true);
    } catch (const std::exception&) {
        Fail("the save failed", 0);
    }
    std::vector<std::string> expected = before;
    if (c.renamed > 0) expected[static_cast<size_t>(c.renamed)] = AsLoaded(c.renamedLine);
    if (c.removed > 0) expected[static_cast<size_t>(c.removed)].clear();
    if (c.added > 0) expected[static_cast<size_t>(c.added)] = c.addedLine;
    // (A removed market of a high number may leave the reloaded list shorter.)
    const std::vector<std::string> after = HeldLines(db);
    for (size_t n = 0; n < std::max(after.size(), expected.size()); ++n)
        if ((n < after.size() ? after[n] : std::string()) !=
            (n < expected.size() ? expected[n] : std::string()))
            Fail("a line does not read back as saved", static_cast<int>(n));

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
